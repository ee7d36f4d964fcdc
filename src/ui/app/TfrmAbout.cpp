/*
 * Builds the about box: the program's icon, its name, the version that buildinfo.h supplies, a
 * short description with the support mail address, and an OK button. The button accepts the
 * dialog. The constructor is the file's only code.
 */
#include "app/TfrmAbout.h"

#include "buildinfo.h"
#include "common/LxIcons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TfrmAbout::TfrmAbout(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("关于"));
    setWindowIcon(AppIcon());

    auto* icon = new QLabel(this);
    // Drawn at a fixed 64×64 beside the text.
    icon->setPixmap(AppIcon().pixmap(64, 64));
    icon->setAlignment(Qt::AlignTop);

    auto* name = new QLabel(QStringLiteral("岚序进销存精简版"), this);
    name->setStyleSheet(QStringLiteral("font-size:18px; font-weight:bold; color:#144ABA;"));
    // Only this label and the OK button are kept as members and given object names.
    lbl1 = new QLabel(QStringLiteral("岚序进销存    版本：") + QLatin1String(LANXU_VERSION), this);
    lbl1->setObjectName(QStringLiteral("lbl1"));
    // Mouse selection lets the operator copy the version.
    lbl1->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* about = new QLabel(QStringLiteral("适合小商店、小商户使用的进货、销售、库存与往来账款管理软件。\n"
                                            "问题与建议请发送电子邮件至 ")
            + QLatin1String(LANXU_SUPPORT_MAIL),
        this);
    about->setWordWrap(true);
    about->setStyleSheet(QStringLiteral("color:#555555;"));
    about->setTextInteractionFlags(Qt::TextSelectableByMouse);

    btnOK = new QPushButton(QStringLiteral("确定(&Y)"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnOK->setMinimumWidth(88);
    // Clicking closes the dialog with QDialog::Accepted.
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);

    auto* text = new QVBoxLayout;
    text->setSpacing(8);
    text->addWidget(name);
    text->addWidget(lbl1);
    text->addWidget(about);
    auto* top = new QHBoxLayout;
    top->setSpacing(16);
    top->addWidget(icon);
    // Stretch 1 gives the text column all the width the icon does not take.
    top->addLayout(text, 1);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(btnOK);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 14);
    layout->setSpacing(16);
    layout->addLayout(top);
    layout->addLayout(row);
    // Only the width is fixed; the word-wrapped description decides the height, so the height
    // depends on this 420.
    setFixedWidth(420);
}
