/*
 * Holds helpers shared by the master-data windows. They cap line-edit lengths by object name,
 * build fixed-choice combo boxes, supply tree icons, rebuild a product-class tree under a single
 * root, and route a failed input check to the editor's warning.
 */
#include "MasterDataUi.h"

#include "common/FixedComboBox.h"
#include "common/LxError.h"
#include "common/Prompt.h"
#include "forms/TfrmBaseBaseInfoManager.h"
#include "forms/TfrmBaseInput.h"
#include "masterdata/Products.h"

#include <QApplication>
#include <QComboBox>
#include <QStyle>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>
#include <QTreeWidget>

void LimitTextFields(QWidget* window, std::span<const TextField> fields)
{
    // Fields whose control name matches no line edit in the window are skipped silently.
    for (const TextField& f : fields)
        if (auto* le = window->findChild<QLineEdit*>(QLatin1String(f.control)))
            le->setMaxLength(f.width);
}

QComboBox* FixedChoices(const QStringList& items, const QString& name, QWidget* parent)
{
    auto* cb = new TFixedComboBox(parent);
    cb->setObjectName(name);
    cb->setEditable(false);
    cb->addItems(items);
    return cb;
}

QIcon TreeIcon(bool root)
{
    return QApplication::style()->standardIcon(root ? QStyle::SP_DirOpenIcon : QStyle::SP_DirClosedIcon);
}

QTreeWidgetItem* FillClassTree(QTreeWidget* tree, const QStringList& names)
{
    // clear() and setCurrentItem may emit currentItemChanged; TfrmSelectSp blocks the tree's
    // signals around this call and then loads the root itself.
    tree->clear();
    auto* root = new QTreeWidgetItem(tree, {SpClasses::kRoot});
    root->setIcon(0, TreeIcon(true));
    for (const QString& name : names)
        (new QTreeWidgetItem(root, {name}))->setIcon(0, TreeIcon(false));
    root->setExpanded(true);
    tree->setCurrentItem(root);
    return root;
}

void RefuseInput(TfrmBaseBaseInfoInput* editor, const InputFailure& failure)
{
    // findChild returns nullptr when no child has that object name, and Warn then receives
    // nullptr.
    QWidget* control = editor->findChild<QWidget*>(failure.control);
    editor->Warn(failure.message, control);
}
