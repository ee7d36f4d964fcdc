#pragma once
#include "masterdata/MasterData.h"

#include <QIcon>
#include <QObject>
#include <QString>

class QComboBox;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;
class TfrmBaseBaseInfoInput;
class TfrmBaseBaseInfoManager;

// Small pieces the master-data windows share.

// Sets the maximum length of every line edit of `fields` in `window`, so a
// text longer than its column cannot be typed or pasted.
void LimitTextFields(QWidget* window, std::span<const TextField> fields);

// A combo box of fixed choices that takes no typed characters.
QComboBox* FixedChoices(const QStringList& items, const QString& name, QWidget* parent);

// Pictures of the class trees: the root that stands for all, and one class.
QIcon TreeIcon(bool root);
// Refills a product-class tree: the root "所有类别" standing for every
// product (also while there is no class yet), one child per class name in
// the order given, root expanded and current. Returns the root.
QTreeWidgetItem* FillClassTree(QTreeWidget* tree, const QStringList& names);

// Shows the check's warning on the editor and ends the save silently.
[[noreturn]] void RefuseInput(TfrmBaseBaseInfoInput* editor, const InputFailure& failure);
