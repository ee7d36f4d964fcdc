/*
 * Builds the stock view window: a left tab holding a product class tree, a one-field search and a
 * group of option buttons, beside a product grid. Every way of choosing products ends in
 * ShowProducts. ShowProducts remembers the query in m_shown and runs it, with stock count and
 * stock value totalled in the footer. When BooksChanged fires, the remembered query runs again and
 * the cursor goes back to the product it was on. On opening, the tree is filled with its signals
 * blocked, and then the base's first refresh lists every product.
 */
#include "StockViewWindows.h"

#include "common/FixedComboBox.h"
#include "common/LxError.h"
#include "common/Prompt.h"
#include "common/ToolIcons.h"
#include "db/BooksChanged.h"
#include "masterdata/MasterDataUi.h"
#include "masterdata/Products.h"
#include "reports/StockQueries.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// These are column titles, not field names; they must match the titles given to the count and
// value columns below.
const QString kStockSum = QStringLiteral("库存数量,库存金额");
} // namespace

TfrmViewStock::TfrmViewStock(QWidget* parent) : TfrmBaseQueryNotLeftManager(parent)
{
    setObjectName(QStringLiteral("frmViewStock"));
    setWindowTitle(QStringLiteral("查看商品库存"));
    btnView->hide();
    // The view button is disabled as well as hidden, so a double-click on a row opens nothing.
    btnView->setEnabled(false);

    // This window builds its own left tab and inserts it into the splitter BaseLeft that the base
    // provides.
    pgLeft = new QTabWidget(BaseLeft);
    pgLeft->setObjectName(QStringLiteral("pgLeft"));
    pgLeft->setMinimumWidth(200);
    tsLeft = new QWidget;
    tsLeft->setObjectName(QStringLiteral("tsLeft"));
    pgLeft->addTab(tsLeft, ToolIcon(QStringLiteral("search"), 16), QStringLiteral("信息查询"));
    auto* left = new QVBoxLayout(tsLeft);
    left->setContentsMargins(10, 12, 10, 10);
    left->setSpacing(6);

    tvSpClass = new QTreeWidget(tsLeft);
    tvSpClass->setObjectName(QStringLiteral("tvSpClass"));
    tvSpClass->setHeaderHidden(true);
    tvSpClass->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tvSpClass->setAccessibleName(QStringLiteral("商品类别"));
    tvSpClass->setMinimumHeight(140);
    left->addWidget(tvSpClass, 1);
    left->addSpacing(4);

    auto* fieldLabel = new QLabel(QStringLiteral("查询字段 "), tsLeft);
    cbbField = new TFixedComboBox(tsLeft);
    cbbField->setObjectName(QStringLiteral("cbbField"));
    cbbField->addItems(stockview::SearchFields());
    cbbField->setCurrentIndex(0); // 商品编码: a search always has its field
    fieldLabel->setBuddy(cbbField);
    auto* keyLabel = new QLabel(QStringLiteral("查询内容"), tsLeft);
    edtKey = new QLineEdit(tsLeft);
    edtKey->setObjectName(QStringLiteral("edtKey"));
    edtKey->setClearButtonEnabled(true);
    keyLabel->setBuddy(edtKey);
    cbxLike = new QCheckBox(QStringLiteral("精确查询"), tsLeft);
    cbxLike->setObjectName(QStringLiteral("cbxLike"));
    btnSearch = new QPushButton(ToolIcon(QStringLiteral("search"), 16), QStringLiteral("查询(&S)"), tsLeft);
    btnSearch->setObjectName(QStringLiteral("btnSearch"));
    btnSearch->setAutoDefault(false);
    btnSearch->setMinimumHeight(28);
    left->addWidget(fieldLabel);
    left->addWidget(cbbField);
    left->addWidget(keyLabel);
    left->addWidget(edtKey);
    left->addWidget(cbxLike);
    left->addWidget(btnSearch);
    left->addSpacing(8);

    RadioGroup1 = new QGroupBox(QStringLiteral("其它选项"), tsLeft);
    RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
    auto* options = new QVBoxLayout(RadioGroup1);
    auto* group = new QButtonGroup(RadioGroup1);
    // Each option keeps a function that builds its query at click time. Because clicked fires even
    // on the already checked button, clicking it again reruns the query.
    auto option = [&](const QString& name, const QString& text, std::function<ReportQuery()> query) {
        auto* b = new QRadioButton(text, RadioGroup1);
        b->setObjectName(name);
        options->addWidget(b);
        group->addButton(b);
        connect(b, &QRadioButton::clicked, this, [this, query] { ShowProducts(query()); });
        return b;
    };
    btnZero = option(QStringLiteral("btnZero"), QStringLiteral("查看库存等于0的商品"), stockview::ZeroStock);
    btnLow = option(QStringLiteral("btnLow"), QStringLiteral("查看库存低于下限的商品"), stockview::BelowLow);
    btnHigh = option(QStringLiteral("btnHigh"), QStringLiteral("查看库存高于上限的商品"), stockview::AboveHigh);
    btnStop = option(QStringLiteral("btnStop"), QStringLiteral("查看已停用的商品"), stockview::Stopped);
    btnStart = option(QStringLiteral("btnStart"), QStringLiteral("查看正在启用的商品"), stockview::Started);
    btnAll = option(QStringLiteral("btnAll"), QStringLiteral("查看全部商品库存"), stockview::All);
    left->addWidget(RadioGroup1);

    // The pane goes in front of the grid body. Only the grid stretches on resize, and the pane
    // starts 240 pixels wide.
    BaseLeft->insertWidget(0, pgLeft);
    BaseLeft->setStretchFactor(0, 0);
    BaseLeft->setStretchFactor(1, 1);
    BaseLeft->setSizes({240, 1000});

    // SpCode is the column that the books-changed refresh and PrintRecord look up.
    DBGrid->addColumn(QStringLiteral("SpCode"), QStringLiteral("商品编码"), ColumnFormat::Text);
    DBGrid->addColumn(QStringLiteral("SpName"), QStringLiteral("商品名称"), ColumnFormat::Text);
    DBGrid->addColumn(QStringLiteral("SpKg"), QStringLiteral("型格型号"), ColumnFormat::Text);
    DBGrid->addColumn(QStringLiteral("SpClass"), QStringLiteral("所属类别"), ColumnFormat::Text);
    DBGrid->addColumn(QStringLiteral("SpDw"), QStringLiteral("计量单位"), ColumnFormat::Text);
    DBGrid->addHiddenColumn(QStringLiteral("SpPrice"));
    DBGrid->addHiddenColumn(QStringLiteral("SpOutPrice"));
    DBGrid->addColumn(QStringLiteral("SpNote"), QStringLiteral("商品描述"), ColumnFormat::Text);
    DBGrid->addColumn(QStringLiteral("SpCount"), QStringLiteral("库存数量"), ColumnFormat::Count);
    for (const char* hidden : {"InputDate", "LastModDate", "OperMan"})
        DBGrid->addHiddenColumn(QLatin1String(hidden));
    DBGrid->addColumn(QStringLiteral("SpState"), QStringLiteral("状态"), ColumnFormat::Text);
    DBGrid->addColumn(QStringLiteral("SpCosPrice"), QStringLiteral("平均成本"), ColumnFormat::Price);
    for (const char* hidden : {"SpLow", "SpHi"})
        DBGrid->addHiddenColumn(QLatin1String(hidden));
    DBGrid->addColumn(QStringLiteral("SpValue"), QStringLiteral("库存金额"), ColumnFormat::Money);

    connect(btnSearch, &QPushButton::clicked, this, &TfrmViewStock::btnSearchClick);
    connect(
        tvSpClass, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* node) { tvSpClassChange(node); });
    // Stock moves with every posting in any window: the products shown are
    // read again, the cursor staying on its product.
    // A report keeps the rows of its last run, so the products are run again.
    connect(&BooksChanged::instance(), &BooksChanged::changed, this, [this] {
        // There is nothing to rerun before the first query, or while the data set is closed, as it
        // is after a failed run.
        if (!m_shown || !DBGrid->dataSet()->Active())
            return;
        // The product and row are read before the rerun replaces the rows. Locate gets both, and
        // is skipped when there was no current product.
        const QVariant product = DBGrid->value(QStringLiteral("SpCode"));
        const int row = DBGrid->currentRow();
        ShowProducts(*m_shown);
        if (product.isValid())
            DBGrid->Locate(QStringLiteral("SpCode"), product, row);
    });
}

TfrmViewStock::~TfrmViewStock() = default;

void TfrmViewStock::FormShow()
{
    // The tree starts on its root, which lists every product: the base's
    // opening refresh does that once.
    BuildClassTree();
    TfrmBaseQueryNotLeftManager::FormShow();
}

void TfrmViewStock::BuildClassTree()
{
    // A failed read shows the error and still fills the tree, from an empty list.
    QStringList names;
    try {
        names = SpClasses::Names();
    } catch (const LxError& e) {
        ShowError(e.message());
    }
    // Signals are blocked so that filling the tree does not fire currentItemChanged and run a
    // query for each node before the base's opening refresh.
    QSignalBlocker block(tvSpClass);
    FillClassTree(tvSpClass, names);
}

void TfrmViewStock::ShowProducts(const ReportQuery& query)
{
    RunOptions options;
    options.sumCaptions = kStockSum;
    // The query is stored before it runs, so a books change reruns even a query that failed.
    m_shown = query;
    QString error;
    if (!RunReport(query, options, &error))
        ShowError(error);
}

void TfrmViewStock::RefreshRecord()
{
    ShowProducts(stockview::All());
}

void TfrmViewStock::tvSpClassChange(QTreeWidgetItem* node)
{
    if (!node)
        return;
    // A null current item shows nothing. A node with a parent is a class and lists that class
    // only; the top node lists every product.
    ShowProducts(node->parent() ? stockview::OfClass(node->text(0)) : stockview::All());
}

void TfrmViewStock::btnSearchClick()
{
    try {
        // Building the search query can throw LxError. The message is shown, and the grid keeps
        // its previous rows.
        ShowProducts(stockview::Search(cbbField->currentText(), edtKey->text(), cbxLike->isChecked()));
    } catch (const LxError& e) {
        ShowError(e.message());
    }
}

void TfrmViewStock::PrintRecord()
{
    // btnPrintClick has already checked for rows; this check also returns quietly when the current
    // row's product code is blank.
    if (DBGrid->value(QStringLiteral("SpCode")).toString().trimmed().isEmpty())
        return;
    PrintReportKind(btStockView, QString());
}
