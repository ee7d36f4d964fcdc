/*
 * A quick-start dialog with a "不再提示" check box and two buttons. Both buttons go through
 * saveHelpTip, which sets rt().HelpTip and writes SysSet/HelpTip to SysSet.ini, and then accept.
 * Closing saves the box's state. "现在就去学习" saves 1 whatever the box shows, then opens Help.html
 * from the program home in TfrmHelp.
 */
#include "app/TfrmHelpTip.h"

#include "app/TfrmHelp.h"
#include "common/LxIcons.h"
#include "common/Prompt.h"
#include "settings/RunTime.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

TfrmHelpTip::TfrmHelpTip(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmHelpTip"));
    setWindowTitle(QStringLiteral("快速入门"));
    setWindowIcon(AppIcon());

    auto* icon = new QLabel(this);
    icon->setPixmap(GlyphIcon(QStringLiteral("?"), QColor(0xC2, 0x7C, 0x0E)).pixmap(48, 48));
    icon->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    auto* text = new QLabel(this);
    text->setObjectName(QStringLiteral("lbTip"));
    text->setWordWrap(true);
    text->setTextFormat(Qt::RichText);
    text->setText(
        QStringLiteral("<p style='font-size:16px; font-weight:bold; color:#144ABA;'>您知道吗...</p>"
                       "<p>岚序进销存精简版帮您记好每一笔进货、销售和库存，以及与客户、供应商之间的往来账款。</p>"
                       "<p>第一次使用时，建议按这个顺序：先在【系统管理】中填写公司信息，"
                       "再到【基础资料】里建好往来单位和商品，然后就可以开采购入库单、销售出库单了。"
                       "单据保存后经过“审核”，库存和应收应付才会变化。</p>"
                       "<p>快速入门里有一步一步的说明，只需几分钟就能读完。</p>"));
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("pnlTip"));
    // A plain QWidget paints a stylesheet background and border only with this attribute.
    panel->setAttribute(Qt::WA_StyledBackground);
    // The #pnlTip selector keeps the style on the panel itself rather than on the labels inside
    // it.
    panel->setStyleSheet(
        QStringLiteral("#pnlTip { background:#FFFFFF; border:1px solid #C9D9EF; border-radius:6px; }"));
    auto* panelLayout = new QHBoxLayout(panel);
    panelLayout->setContentsMargins(16, 14, 16, 14);
    panelLayout->setSpacing(14);
    panelLayout->addWidget(icon);
    panelLayout->addWidget(text, 1);

    btnTip = new QCheckBox(QStringLiteral("不再提示"), this);
    btnTip->setObjectName(QStringLiteral("btnTip"));
    btnClose = new QPushButton(QStringLiteral("关闭(&C)"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnGo = new QPushButton(QStringLiteral("现在就去学习"), this);
    btnGo->setObjectName(QStringLiteral("btnGo"));
    // Enter triggers "现在就去学习".
    btnGo->setDefault(true);
    for (QPushButton* b : {btnGo, btnClose})
        b->setMinimumWidth(100);

    auto* row = new QHBoxLayout;
    row->addWidget(btnTip);
    row->addStretch();
    row->addWidget(btnGo);
    row->addWidget(btnClose);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 18, 18, 14);
    layout->setSpacing(14);
    layout->addWidget(panel);
    layout->addLayout(row);
    setFixedWidth(460);

    connect(btnClose, &QPushButton::clicked, this, &TfrmHelpTip::btnCloseClick);
    connect(btnGo, &QPushButton::clicked, this, &TfrmHelpTip::btnGoClick);
}

void TfrmHelpTip::saveHelpTip(int value)
{
    // The run-time value changes first, so the choice holds for this run even when the write
    // fails.
    rt().HelpTip = value;
    QString error;
    // A failed write only warns; the dialog still closes.
    if (!WriteSysSetValue(QStringLiteral("SysSet"), QStringLiteral("HelpTip"), value, &error))
        ShowWarning(QStringLiteral("“不再提示”的选择未能保存。") + error);
}

void TfrmHelpTip::btnCloseClick()
{
    // An unchecked box saves 0, which undoes an earlier 1.
    saveHelpTip(btnTip->isChecked() ? 1 : 0);
    accept();
}

void TfrmHelpTip::btnGoClick()
{
    // Going to the help counts as "不再提示", whatever the check box shows.
    saveHelpTip(1);
    accept();
    // The page path is AppPath with "Help.html" appended directly; a missing file gives ShowPage's
    // warning.
    TfrmHelp::ShowPage(rt().AppPath + QStringLiteral("Help.html"));
}
