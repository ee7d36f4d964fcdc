/*
 * Builds the home page module window. On the left is a fixed-width column of clickable navigation
 * labels; on the right are a strip of figure buttons, a title and a stacked widget with one page
 * of shortcut buttons per area. Every button opens a main-menu item by objectName through
 * openMenuItem, so enabling and rights come from the main window's menu rather than from here.
 * Choosing a label, or changing the stacked page, runs choose, which keeps the title and the
 * highlighted label in step. The figures are read at construction and again on each BooksChanged
 * signal, and the page refuses to close.
 */
#include "app/TfrmUI.h"

#include "app/TfrmMain.h"
#include "common/LxIcons.h"
#include "common/Prompt.h"
#include "common/LxError.h"
#include "db/BooksChanged.h"
#include "db/Tdm.h"
#include "reports/LedgerReports.h"
#include "security/Rights.h"
#include "settings/RunTime.h"

#include <QAction>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// setChosen swaps between these two styles; both use the same left padding, so the text does not
// shift when a label is chosen.
const QString kChosenStyle = QStringLiteral("color:#144ABA; background:#FFFFFF; padding-left:22px;"
                                            " border-top-left-radius:6px; border-bottom-left-radius:6px;");
const QString kNormalStyle = QStringLiteral("color:#FFFFFF; background:transparent; padding-left:22px;");

// name is the button's objectName, menuItem the main-menu objectName it opens, glyph the text
// GlyphIcon draws as its icon, hint its tooltip.
struct PageButton {
    const char* name;
    const char* caption;
    const char* menuItem;
    const char* glyph;
    const char* hint;
};

// One navigation label plus one stacked page; color tints every glyph icon on that page.
struct Area {
    const char* label;
    const char* caption;
    const char* page;
    QColor color;
    const char* intro;
    std::initializer_list<PageButton> buttons;
};
} // namespace

TNavLabel::TNavLabel(const QString& text, QWidget* parent) : QLabel(text, parent)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setFixedHeight(38);
    QFont f = font();
    f.setPixelSize(15);
    setFont(f);
    // Applies the normal style and font at once, so a new label never shows unstyled.
    setChosen(false);
}

void TNavLabel::setChosen(bool chosen)
{
    m_chosen = chosen;
    setAutoFillBackground(chosen); // the chosen label is opaque, the others transparent
    setStyleSheet(chosen ? kChosenStyle : kNormalStyle);
    QFont f = font();
    f.setBold(chosen);
    setFont(f);
}

void TNavLabel::mousePressEvent(QMouseEvent* event)
{
    // clicked fires on the press, not on release.
    QLabel::mousePressEvent(event);
    emit clicked();
}

void TNavLabel::keyPressEvent(QKeyEvent* event)
{
    // Return, Enter and Space act like a click for keyboard users, and the key is consumed; other
    // keys go to QLabel.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
        emit clicked();
        return;
    }
    QLabel::keyPressEvent(event);
}

TfrmUI::TfrmUI(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmUI"));
    setWindowTitle(QStringLiteral("软件首页"));

    // The order of areas fixes both the navigation order and the stacked page indices: base 0,
    // purchase and sales 1, money 2, stock 3, system 4.
    const Area areas[] = {
        {"lbBase", "基础资料", "tsBase", QColor(0x2F, 0x8F, 0x5B),
            "先建好职员、往来单位、商品分类与商品资料，单据录入时就可以直接选用。",
            {{"btn3", "公司职员信息管理", "mmEmp", "员", "经手人、业务员等公司职员"},
                {"btn4", "往来单位管理", "mmCustom", "客", "客户、供应商及其应收应付余额"},
                {"btn5", "商品分类管理", "mmSpClass", "类", "商品的分类与类别"},
                {"btn6", "商品资料管理", "mmSpInfo", "商", "商品编码、规格、单位与价格"},
                {"btn7", "费用项目管理", "mmFeeClass", "费", "日常收入与支出的项目"}}},
        {"lbBus", "进销管理", "tsBus", QColor(0x2B, 0x6C, 0xC4),
            "采购进货、退货给供应商，销售出库、客户退货；单据审核后库存与往来账款随即变化。",
            {{"btn8", "采购入库管理", "mmCKJH", "购", "向供应商采购进货"},
                {"btn9", "采购退货管理", "mmCKTH", "退", "退货给供应商"},
                {"btn10", "销售出库管理", "mmSXCH", "销", "卖给客户的出库单"},
                {"btn11", "销售退货管理", "mmSXTH", "返", "客户退回的商品"}}},
        {"lbMoney", "财务管理", "tsMoney", QColor(0xC2, 0x7C, 0x0E),
            "记录日常收入与支出，向客户收款、向供应商付款并冲销对应的业务单据。",
            {{"btn12", "收入单据管理", "mmSRDJ", "收", "日常收入"},
                {"btn13", "支出单据管理", "mmZCDJ", "支", "日常支出"},
                {"btn14", "销售收款管理", "mmSXSK", "款", "向客户收款"},
                {"btn15", "采购付款管理", "mmCKFK", "付", "向供应商付款"}}},
        {"lbStock", "仓库管理", "tsStock", QColor(0x7A, 0x4F, 0xB5),
            "采购和销售以外的入库、出库，以及定期盘点调整账面库存。",
            {{"btn16", "其它入库单管理", "mmRKDJ", "入", "赠品、调拨等其它入库"},
                {"btn17", "其它出库单管理", "mmCKDJ", "出", "损耗、领用等其它出库"},
                {"btn18", "库存盘点单管理", "mmKCPD", "盘", "按实盘数量调整库存"}}},
        {"lbSys", "系统管理", "tsSys", QColor(0x55, 0x65, 0x7A), "设置显示格式与业务规则，管理操作员及其权限。",
            {{"btn19", "系统参数设置", "mmSysSet", "设", "公司信息、显示格式与业务规则"},
                {"btn20", "系统操作员管理", "mmOperMan", "权", "操作员与功能权限"}}},
    };

    // Navigation panel.
    auto* nav = new QWidget(this);
    nav->setObjectName(QStringLiteral("pnlNav"));
    nav->setAttribute(Qt::WA_StyledBackground);
    nav->setStyleSheet(QStringLiteral("#pnlNav { background:#5B98DD; }"));
    nav->setFixedWidth(180);
    auto* navLayout = new QVBoxLayout(nav);
    navLayout->setContentsMargins(12, 0, 0, 16);
    navLayout->setSpacing(4);
    auto* navTitle = new QLabel(QStringLiteral("功能导航"), nav);
    navTitle->setObjectName(QStringLiteral("lbNavTitle"));
    navTitle->setFixedHeight(52);
    navTitle->setStyleSheet(QStringLiteral("color:#FFFFFF; font-size:17px; font-weight:bold; padding-left:10px;"));
    navLayout->addWidget(navTitle);

    lbTitle = new QLabel(this);
    lbTitle->setObjectName(QStringLiteral("lbTitle"));
    lbTitle->setStyleSheet(QStringLiteral("color:#144ABA; font-size:22px; font-weight:bold;"));
    PageUi = new QStackedWidget(this);
    PageUi->setObjectName(QStringLiteral("PageUi"));
    PageUi->setFocusPolicy(Qt::StrongFocus);

    // Filled by position as the areas are walked, so this list and areas must keep the same count
    // and order.
    TNavLabel** targets[] = {&lbBase, &lbBus, &lbMoney, &lbStock, &lbSys};
    int n = 0;
    for (const Area& a : areas) {
        auto* label = new TNavLabel(QString::fromUtf8(a.caption), nav);
        label->setObjectName(QString::fromLatin1(a.label));
        *targets[n++] = label;
        m_labels << label;
        navLayout->addWidget(label);

        auto* page = new QWidget(PageUi);
        page->setObjectName(QString::fromLatin1(a.page));
        auto* pageLayout = new QVBoxLayout(page);
        pageLayout->setContentsMargins(0, 0, 0, 0);
        pageLayout->setSpacing(18);
        auto* intro = new QLabel(QString::fromUtf8(a.intro), page);
        intro->setWordWrap(true);
        intro->setStyleSheet(QStringLiteral("color:#555555; font-size:13px;"));
        pageLayout->addWidget(intro);
        auto* grid = new QGridLayout;
        grid->setHorizontalSpacing(18);
        grid->setVerticalSpacing(18);
        int i = 0;
        for (const PageButton& b : a.buttons) {
            auto* btn = new QToolButton(page);
            btn->setObjectName(QString::fromLatin1(b.name));
            btn->setText(QString::fromUtf8(b.caption));
            btn->setToolTip(QString::fromUtf8(b.hint));
            btn->setIcon(GlyphIcon(QString::fromUtf8(b.glyph), a.color));
            btn->setIconSize(QSize(48, 48));
            btn->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
            btn->setFixedSize(136, 104);
            btn->setAutoRaise(true);
            btn->setStyleSheet(QStringLiteral(
                "QToolButton { font-size:13px; color:#333333; border:1px solid #D5E1F2; border-radius:8px;"
                " background:#FFFFFF; padding-top:8px; }"
                "QToolButton:hover { border-color:#5B98DD; background:#F2F7FE; }"
                "QToolButton:pressed { background:#E2ECFA; }"
                "QToolButton:focus { border:2px solid #5B98DD; }"));
            const QString item = QString::fromLatin1(b.menuItem);
            connect(btn, &QToolButton::clicked, this, [this, item] { openMenuItem(item); });
            // Four buttons per row: i = 4 lands at row 1, column 0, so the fifth base button
            // starts a second row.
            grid->addWidget(btn, i / 4, i % 4);
            ++i;
        }
        // The stretch on the empty fifth column keeps the buttons packed to the left.
        grid->setColumnStretch(4, 1);
        pageLayout->addLayout(grid);
        pageLayout->addStretch();
        PageUi->addWidget(page);
        // Maps each page back to its label so that pageChanged can highlight it.
        m_pageLabel.insert(page, label);
        // setCurrentWidget raises currentChanged only when the page actually changes; the explicit
        // choose covers clicking the label of the page already shown.
        connect(label, &TNavLabel::clicked, this, [this, label, page] {
            PageUi->setCurrentWidget(page);
            choose(label);
        });
    }

    // These two labels have no page; they sit in m_labels only so that choose can highlight them
    // and clear the others.
    lbSerices = new TNavLabel(QStringLiteral("问题反馈"), nav);
    lbSerices->setObjectName(QStringLiteral("lbSerices"));
    lbOut = new TNavLabel(QStringLiteral("退出系统"), nav);
    lbOut->setObjectName(QStringLiteral("lbOut"));
    m_labels << lbSerices << lbOut;
    navLayout->addWidget(lbSerices);
    navLayout->addWidget(lbOut);
    navLayout->addStretch();
    connect(lbSerices, &TNavLabel::clicked, this, [this] {
        choose(lbSerices);
        clickMenuItem(QStringLiteral("N26"));
    });
    connect(lbOut, &TNavLabel::clicked, this, [this] {
        lbTitle->setText(lbOut->text());
        // The title is set before the main window runs its leaving question; if leaving is
        // declined, the label stays chosen.
        clickMenuItem(QStringLiteral("mmOut"));
        choose(lbOut);
    });
    connect(PageUi, &QStackedWidget::currentChanged, this, &TfrmUI::pageChanged);

    auto* content = new QWidget(this);
    content->setObjectName(QStringLiteral("pnlContent"));
    content->setAttribute(Qt::WA_StyledBackground);
    content->setStyleSheet(QStringLiteral("#pnlContent { background:#F7FAFE; }"));
    auto* contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(32, 20, 32, 20);
    contentLayout->setSpacing(10);
    contentLayout->addWidget(makeFigures(content));
    contentLayout->addWidget(lbTitle);
    auto* rule = new QFrame(content);
    rule->setFrameShape(QFrame::HLine);
    rule->setStyleSheet(QStringLiteral("color:#C9D9EF;"));
    contentLayout->addWidget(rule);
    contentLayout->addWidget(PageUi, 1);
    // Empty when the company name is blank; otherwise the name is followed by a full-width space.
    const QString who
        = rt().CompanyName.trimmed().isEmpty() ? QString() : rt().CompanyName.trimmed() + QStringLiteral("　");
    auto* footer = new QLabel(
        who + QStringLiteral("操作员：") + rt().CurUserName + QStringLiteral("　　按 F1 打开快速入门"), content);
    footer->setObjectName(QStringLiteral("lbFooter"));
    footer->setStyleSheet(QStringLiteral("color:#7A8CA5;"));
    contentLayout->addWidget(footer);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(nav);
    layout->addWidget(content, 1);
}

QWidget* TfrmUI::makeFigures(QWidget* parent)
{
    auto* strip = new QWidget(parent);
    strip->setObjectName(QStringLiteral("pnlFigures"));
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 4, 0, 8);
    row->setSpacing(12);
    struct Figure {
        QToolButton** button;
        const char* name;
        const char* caption;
        const char* menuItem;
        const char* color;
    };
    const Figure figures[] = {
        {&btnTodaySales, "btnTodaySales", "今日销售", "mmDaySaleReport", "#2F6FD0"},
        {&btnMonthSales, "btnMonthSales", "本月销售", "mmMonthSaleReport", "#2F6FD0"},
        {&btnMonthProfit, "btnMonthProfit", "本月毛利", "mmGrossProfit", "#1E9E63"},
        {&btnReceivable, "btnReceivable", "应收账款", "mmYSCount", "#C77C12"},
        {&btnPayable, "btnPayable", "应付账款", "mmYfCount", "#C77C12"},
        {&btnStockValue, "btnStockValue", "库存金额", "mmStockValue", "#6A4FC2"},
        {&btnBelowLow, "btnBelowLow", "低于下限", "mmViewStock", "#C8423B"},
    };
    for (const Figure& f : figures) {
        auto* b = new QToolButton(strip);
        b->setObjectName(QString::fromLatin1(f.name));
        b->setAccessibleName(QString::fromUtf8(f.caption));
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        b->setMinimumSize(128, 70);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        b->setAutoRaise(true);
        b->setStyleSheet(QStringLiteral(
            "QToolButton { border:1px solid #D5E1F2; border-left:4px solid %1; border-radius:6px; background:#FFFFFF;"
            " color:%1; font-size:20px; font-weight:bold; text-align:left; padding:6px 10px; }"
            "QToolButton:hover { background:#F2F7FE; }"
            "QToolButton:focus { border:2px solid #5B98DD; border-left:4px solid %1; }")
                             .arg(QLatin1String(f.color)));
        // caption and menuItem are kept as properties because refreshFigures reads them back from
        // the buttons.
        b->setProperty("caption", QString::fromUtf8(f.caption));
        b->setProperty("menuItem", QString::fromLatin1(f.menuItem));
        const QString item = QString::fromLatin1(f.menuItem);
        connect(b, &QToolButton::clicked, this, [this, item] { openMenuItem(item); });
        row->addWidget(b);
        *f.button = b;
    }
    // Connected before the first read, so every later change to the books refreshes the figures.
    connect(&BooksChanged::instance(), &BooksChanged::changed, this, &TfrmUI::refreshFigures);
    refreshFigures();
    return strip;
}

void TfrmUI::refreshFigures()
{
    const auto showFigure = [](QToolButton* b, const QString& value) {
        const QString caption = b->property("caption").toString();
        // The caption and the value sit on two lines of the one button.
        b->setText(caption + QLatin1Char('\n') + value);
        b->setToolTip(QStringLiteral("打开") + caption + QStringLiteral("的报表"));
    };
    const QList<QToolButton*> all
        = {btnTodaySales, btnMonthSales, btnMonthProfit, btnReceivable, btnPayable, btnStockValue, btnBelowLow};
    try {
        // Any std::exception from reading the figures, or from a rights check, lands in the outer
        // catch, and every button then shows a dash.
        const HomeFigures h = ReadHomeFigures(QDate::currentDate());
        // The figure of a report the operator may not open is not shown
        // either: gross profit and stock value tell what the goods cost.
        const auto money = [](Money m) { return QStringLiteral("¥") + m.format(QStringLiteral("#,##0.00")); };
        const auto show = [&](QToolButton* b, const QString& value) {
            bool allowed = false;
            try {
                // An LxError from the rights check counts as no right, and that one figure shows
                // the no-right text instead of its value.
                allowed = MayUseMenuItem(dm()->db(), rt().CurUserCode, b->property("menuItem").toString());
            } catch (const LxError&) {
            }
            showFigure(b, allowed ? value : QStringLiteral("无权查看"));
        };
        show(btnTodaySales, money(h.todaySales));
        show(btnMonthSales, money(h.monthSales));
        show(btnMonthProfit, money(h.monthProfit));
        show(btnReceivable, money(h.receivable));
        show(btnPayable, money(h.payable));
        show(btnStockValue, money(h.stockValue));
        // The last button shows a count of goods rather than money.
        show(btnBelowLow, QStringLiteral("%1 种商品").arg(h.belowLow));
    } catch (const std::exception&) {
        // No open set (or one that cannot be read): the page still works.
        for (QToolButton* b : all)
            showFigure(b, QStringLiteral("—"));
    }
}

QToolButton* TfrmUI::button(const QString& objectName) const
{
    // Recursive search that returns the first match, or nullptr.
    return findChild<QToolButton*>(objectName);
}

void TfrmUI::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The first show only: the stacked widget takes focus, and the purchase and sales label is
    // clicked, which selects page 1 and highlights its label.
    if (m_shown)
        return;
    m_shown = true;
    PageUi->setFocus();
    emit lbBus->clicked();
}

void TfrmUI::closeEvent(QCloseEvent* event)
{
    // The home page stays until the program ends.
    event->ignore();
}

void TfrmUI::choose(TNavLabel* label)
{
    lbTitle->setText(label->text());
    // Exactly one label ends up chosen: the one passed in.
    for (TNavLabel* l : m_labels)
        l->setChosen(l == label);
}

void TfrmUI::pageChanged(int index)
{
    // Labels without a page are not in the map, and an index of -1 gives a null widget, so both
    // are ignored.
    if (TNavLabel* label = m_pageLabel.value(PageUi->widget(index)))
        choose(label);
}

void TfrmUI::clickMenuItem(const QString& objectName)
{
    // Quietly does nothing when the main window or the item is missing, unlike openMenuItem, which
    // gives a message.
    if (TfrmMain* main = TfrmMain::MainForm())
        if (QAction* item = main->menuItem(objectName))
            item->trigger();
}

void TfrmUI::openMenuItem(const QString& objectName)
{
    TfrmMain* main = TfrmMain::MainForm();
    QAction* item = main ? main->menuItem(objectName) : nullptr;
    if (!item)
        return;
    // An enabled item runs. A disabled item that is not available reports that the feature is not
    // yet provided; an available one that is still disabled was turned off by rights, which gets a
    // warning.
    if (item->isEnabled())
        item->trigger();
    else if (!TfrmMain::isAvailable(item))
        ShowInfo(QStringLiteral("该功能将在后续版本中提供"));
    else
        ShowWarning(QStringLiteral("没有权限"));
}
