// Awkward text fed into every box of every editor, entry window, password
// dialog, settings page and search pane: quotes, LIKE wildcards, an SQL
// fragment, 10,000 characters, control characters, full-width digits,
// characters outside the basic plane and nothing at all. Whatever a window
// does with it must be one of: store it as the box held it (blanks around
// trimmed), or refuse it with a message that says why; never crash, never
// show the database's own words, never touch another row, never cut a digit
// of a number without saying so. All cases share one account set, put back
// from a copy whenever a case changed it.
#include "BookDump.h"
#include "ScriptedPrompt.h"
#include "TestEnv.h"
#include "bills/BillListWindows.h"
#include "bills/BillStore.h"
#include "bills/Posting.h"
#include "bills/TfrmBaseBillInput.h"
#include "common/DBGridEh.h"
#include "common/LxDataSet.h"
#include "db/Tdm.h"
#include "maintenance/TfrmSysSet.h"
#include "masterdata/EmployeeWindows.h"
#include "masterdata/FeeItemWindows.h"
#include "masterdata/FeeItems.h"
#include "masterdata/PickDialogs.h"
#include "masterdata/ProductWindows.h"
#include "masterdata/Products.h"
#include "masterdata/TradingUnitWindows.h"
#include "masterdata/TradingUnits.h"
#include "money/Money.h"
#include "security/OperatorWindows.h"
#include "security/Password.h"
#include "security/TfrmGetPassWord.h"
#include "security/TfrmLogin.h"
#include "settings/RunTime.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QtTest>
#include <functional>
#include <memory>
#include <optional>

namespace {

// ---------------------------------------------------------------- values

struct Bad {
    // Names the data row; text is what gets pasted into the box.
    const char* tag;
    QString text;
};

// Built once on first call; every text box case runs over all of these values.
const QList<Bad>& textValues()
{
    static const QList<Bad> values = {
        {"single quote", QStringLiteral("O'Brien")},
        {"double quote", QStringLiteral("say \"hi\"")},
        {"percent", QStringLiteral("100%")},
        {"underscore", QStringLiteral("a_b")},
        {"sql", QStringLiteral("' OR 1=1 --")},
        {"10000 chars", QString(10000, QChar(0x957F))},
        {"tab", QStringLiteral("a\tb")},
        {"newline", QStringLiteral("a\nb")},
        {"x01", QStringLiteral("a\x01z")},
        {"x7f", QStringLiteral("a\x7fz")},
        {"full-width digits", QStringLiteral("１２３")},
        {"emoji", QStringLiteral("😀")},
        {"4-byte char", QStringLiteral("𠀀")},
        {"blanks around", QStringLiteral("  x  ")},
        {"empty", QString()},
    };
    return values;
}

// Numbers as an operator might paste them into a quantity, price or amount.
const QList<Bad>& numberValues()
{
    // Cases pick this list instead of textValues when the box is numeric: a price box, or a grid
    // cell whose editor has a validator.
    static const QList<Bad> values = {
        {"full-width digits", QStringLiteral("１２３")},
        {"exponent", QStringLiteral("1e30")},
        {"double minus", QStringLiteral("--1")},
        {"10000 digits", QString(10000, QLatin1Char('7'))},
        {"17 characters", QStringLiteral("12345678901.23456")}, // longer than a 16-character box
        {"negative", QStringLiteral("-5")},
        {"empty", QString()},
    };
    return values;
}

// Rows the searches run over: each holds what one of the values looks for,
// and the decoys are what a wildcard would wrongly find.
const QStringList kSearchSeeds = {QStringLiteral("O'Brien"), QStringLiteral("100%"), QStringLiteral("1000"),
    QStringLiteral("a_b"), QStringLiteral("aXb"), QStringLiteral("say \"hi\""), QStringLiteral("１２３")};

// Rows inserted by Books; windows pick them as handler, unit, product and fee, and postedBill uses
// them.
const QString kEmployee = QStringLiteral("张伟");
const QString kCustomer = QStringLiteral("KH01");
const QString kSupplier = QStringLiteral("GY01");
const QString kProduct = QStringLiteral("P001");
const QString kFee = QStringLiteral("运费");

// ---------------------------------------------------------------- the books

// The one account set of the run, with the rows every window needs, and the
// copy it is put back from.
struct Books {
    // Default arguments: the template set, connected.
    TestEnv env;
    // A file copy of the set as set up, which restore puts back.
    QString pristineFile;
    QString pristineDump;
    // Highest rowid of each table once set-up is done, so added() sees only rows a case inserted.
    QHash<QString, qint64> lastRowid;

    Books()
    {
        // Set before the seeding, so the inserts below are not flushed one by one.
        env.exec(QStringLiteral("PRAGMA synchronous=OFF"));
        rt().CurUserCode = QStringLiteral("admin");
        rt().CurUserName = QStringLiteral("超级管理员");
        rt().NoOutStock = 0;
        rt().IfZeroStock = 0;
        env.exec("INSERT INTO ZlEmployee(EmpCode,EmpName,EmpSex,EmpState) VALUES('E01',?,'男性','在职')", {kEmployee});
        env.exec("INSERT INTO ZlCustom(CusCode,CusName,CusType,CusState,YsMoney,YfMoney) "
                 "VALUES(?,'恒通商贸','客户','启用',0,0)",
            {kCustomer});
        env.exec("INSERT INTO ZlCustom(CusCode,CusName,CusType,CusState,YsMoney,YfMoney) "
                 "VALUES(?,'华东纸业','供应商','启用',0,0)",
            {kSupplier});
        env.exec("INSERT INTO ZlSpClass(ClsName) VALUES('文具')");
        env.exec("INSERT INTO ZlSpInfo(SpCode,SpName,SpKg,SpClass,SpDw,SpPrice,SpOutPrice,SpCount,SpState) "
                 "VALUES(?,'晨光中性笔','0.5mm','文具','支',12.5,18,100,'启用')",
            {kProduct});
        env.exec("INSERT INTO ZlFeeClass(FeeName) VALUES(?)", {kFee});
        // Every company column starts as the same placeholder, so a save shows up as a changed
        // ZlCompany row.
        env.exec(
            "INSERT INTO ZlCompany(CompanyName,CompanyMan,CompanyAddr,CompanyPhone,CompanyFax,CompanyYB,CompanyEMail,"
            "CompanyURL,CompanyNote) VALUES('原值','原值','原值','原值','原值','原值','原值','原值','原值')");
        // Business bills the collection and payment lines settle.
        postedBill(btSXCH, kCustomer);
        postedBill(btCKJH, kSupplier);
        // Search seeds: one row per text in every searched table.
        for (int i = 0; i < kSearchSeeds.size(); ++i) {
            const QString s = kSearchSeeds[i];
            const QString n = QString::number(i + 1);
            env.exec("INSERT INTO ZlEmployee(EmpCode,EmpName,EmpSex,EmpState) VALUES(?,?,'男性','在职')", {"S" + n, s});
            env.exec(
                "INSERT INTO ZlCustom(CusCode,CusName,CusType,CusState,YsMoney,YfMoney) VALUES(?,?,'客户','启用',0,0)",
                {"S" + n, s});
            env.exec("INSERT INTO ZlSpInfo(SpCode,SpName,SpKg,SpClass,SpDw,SpPrice,SpOutPrice,SpCount,SpState) "
                     "VALUES(?,?,'-','文具','支',1,1,0,'启用')",
                {"S" + n, s});
            // A draft of every bill kind carries the seed text in its handler column, which the
            // bill lists search as 经手人.
            for (const BillKind& k : BillKinds())
                env.exec(QStringLiteral("INSERT INTO %1(BillCode,dDate,%2,IsSH) VALUES(?,?,?,0)")
                             .arg(QLatin1String(k.table), QLatin1String(k.manColumn)),
                    {QStringLiteral("S%1.%2").arg(QLatin1String(k.prefix), n),
                        QDate::currentDate().toString(Qt::ISODate), s});
        }
        // Taken after all seeding, so rows added by the constructor never count as a case's rows.
        for (const QString& t : tables())
            lastRowid.insert(
                t, env.scalar(QStringLiteral("SELECT COALESCE(MAX(rowid),0) FROM %1").arg(t)).toLongLong());
        pristineDump = DumpBooks(env.db());
        pristineFile = env.home() + QStringLiteral("pristine.MDB");
        // The connection is closed before the file is copied, so the copy is made while nothing
        // holds the set open.
        env.data().Disconnect();
        if (!QFile::copy(env.setPath(), pristineFile))
            qFatal("cannot copy the books");
        reconnect();
    }

    // The sweep needs no flush to disk after every save; it would be most of
    // its time.
    void reconnect()
    {
        env.data().ConnToDB();
        env.exec(QStringLiteral("PRAGMA synchronous=OFF"));
    }

    // qFatal ends the whole run, because no case is meaningful without these bills.
    void postedBill(TBillType kind, const QString& unit)
    {
        Bill b;
        b.kind = kind;
        b.header.code = QString::fromLatin1(BillKindOf(kind).prefix) + QStringLiteral("20261201-00001");
        b.header.date = QDate(2026, 12, 1);
        b.header.man = kEmployee;
        b.header.unitCode = unit;
        b.header.unitName = QStringLiteral("单位");
        BillLine l;
        l.sh = 1;
        l.item = kProduct;
        l.itemName = QStringLiteral("晨光中性笔");
        l.quantity = QStringLiteral("2");
        l.price = QStringLiteral("10");
        b.lines << l;
        if (!InsertBill(BooksContext::current(), b).ok() || !post(BooksContext::current(), kind, b.header.code).ok())
            qFatal("business bill not posted");
    }

    // All user tables; SQLite's own sqlite_* tables are left out.
    QStringList tables() const
    {
        QStringList out;
        QSqlQuery q(env.db());
        q.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite%'"));
        while (q.next())
            out << q.value(0).toString();
        return out;
    }

    // The stored value of `column` in the row a case added to `table`, if any.
    std::optional<QVariant> added(
        const QString& table, const QString& column, const QString& where = {}, const QVariantList& values = {}) const
    {
        // The rowid bound fills the first '?'; `values` bind to any '?' in `where`. Example:
        // added("ZlEmployee","EmpName") runs SELECT EmpName FROM ZlEmployee WHERE rowid > N, with
        // N the rowid recorded at set-up (0 for a table not recorded).
        QVariantList binds{lastRowid.value(table)};
        binds << values;
        QSqlQuery q(env.db());
        q.prepare(QStringLiteral("SELECT %1 FROM %2 WHERE rowid > ? %3").arg(column, table, where));
        for (const QVariant& v : binds)
            q.addBindValue(v);
        if (!q.exec())
            qFatal("cannot read back %s.%s", qPrintable(table), qPrintable(column));
        // Only the first new row is read; nullopt means the case added none.
        return q.next() ? std::optional<QVariant>(q.value(0)) : std::nullopt;
    }

    // `seen`: the dump the case ended with, when it took one.
    void restore(const QString& seen)
    {
        // When the books match the set-up dump, the copy and reconnect are skipped; passing the
        // case's own dump saves dumping a second time.
        if ((seen.isEmpty() ? DumpBooks(env.db()) : seen) == pristineDump)
            return;
        // Disconnect before replacing the file and reconnect after, since the data module holds
        // the old file open.
        env.data().Disconnect();
        QFile::remove(env.setPath());
        if (!QFile::copy(pristineFile, env.setPath()))
            qFatal("cannot put the books back");
        reconnect();
    }
};

// Rows of each table in a dump, for telling which tables a case changed.
QHash<QString, QSet<QString>> rowsByTable(const QString& dump)
{
    // A "## name" line starts a table; every other non-empty line is a row of the last named
    // table. Rows are kept in sets, so row order does not count as a change.
    QHash<QString, QSet<QString>> out;
    QString table;
    for (const QString& line : dump.split(QLatin1Char('\n'))) {
        if (line.startsWith(QStringLiteral("## ")))
            table = line.mid(3);
        else if (!line.isEmpty())
            out[table].insert(line);
    }
    return out;
}

// Tables whose rows a case changed.
QStringList changedTables(const QString& before, const QString& after)
{
    // Table names from both dumps are joined. A table found in only one dump compares against an
    // empty set, so its appearing or vanishing also counts as a change.
    const auto a = rowsByTable(before), b = rowsByTable(after);
    QStringList out;
    QSet<QString> names(a.keyBegin(), a.keyEnd());
    names.unite(QSet<QString>(b.keyBegin(), b.keyEnd()));
    for (const QString& t : names)
        if (a.value(t) != b.value(t))
            out << t;
    out.sort();
    return out;
}

// With `lines`, tab, CR and LF pass, as in a memo; any other control character counts.
bool hasControl(const QString& text, bool lines)
{
    for (QChar c : text)
        if (c.category() == QChar::Other_Control && !(lines && (c == u'\n' || c == u'\r' || c == u'\t')))
            return true;
    return false;
}

// A 10,000-character value becomes its first 40 characters plus "…(10000)". Control characters are
// replaced by a visible mark, so a failure message stays on one line.
QString shortText(const QString& s)
{
    QString t = s.size() > 40 ? s.left(40) + QStringLiteral("…(%1)").arg(s.size()) : s;
    for (QChar& c : t)
        if (c.category() == QChar::Other_Control)
            c = QChar(0x2423);
    return t;
}

// What one case did, for the common verdict.
struct Outcome {
    // The value the data row fed into the box.
    QString fed;
    QString held; // what the box held when the window acted on it
    std::optional<QString> stored; // read back; nullopt when nothing was stored
    // The box takes a number: it is judged by its parsed value, not its text.
    bool numeric = false;
    bool lines = false; // a memo: line breaks and tabs belong to the text
    bool lookup = false; // a search or check: nothing is stored
    bool secret = false; // only a hash is kept, never shown
    QStringList mayChange; // tables the case may change
};

// The database's own words, which never belong in a message to the operator.
const QStringList kLeaks = {QStringLiteral("SQL"), QStringLiteral("syntax"), QStringLiteral("no such"),
    QStringLiteral("near \""), QStringLiteral("constraint"), QStringLiteral("Parameter count")};

// Checks run in order: the messages, the script, the box's hold, the changed tables. Lookups stop
// there; a store is then checked for its value.
void judge(const Outcome& o, const ScriptedPrompt& prompt, const QString& before, const QString& after)
{
    // Every message shown is checked, including those of lookups and refusals.
    for (const ScriptedPrompt::Shown& s : prompt.shown) {
        for (const QString& leak : kLeaks)
            QVERIFY2(!s.text.contains(leak, Qt::CaseInsensitive),
                qPrintable(QStringLiteral("database text shown: ") + s.text));
        // A message that repeats a page of what was typed says nothing clearly.
        QVERIFY2(s.text.size() <= 300,
            qPrintable(QStringLiteral("message of %1 characters: %2").arg(s.text.size()).arg(shortText(s.text))));
    }
    // problems lists prompts that the script did not expect or answered wrongly.
    QVERIFY2(prompt.problems.isEmpty(), qPrintable(prompt.problems.join(QLatin1Char('|'))));

    // Fed "12345678901.23456" into a 16-character box, the box holds "12345678901.2345"; this
    // check fails on that cut.
    if (o.numeric) // a number is taken whole or not at all
        QVERIFY2(o.held == o.fed || o.held.isEmpty(),
            qPrintable(QStringLiteral("the box cut the number to %1").arg(shortText(o.held))));
    else // a text box may refuse what does not fit, keeping what it shows
        QVERIFY2(o.fed.startsWith(o.held) || o.held.isEmpty(),
            qPrintable(QStringLiteral("the box changed the text to ") + shortText(o.held)));

    // A case may only change the tables its Outcome names.
    const QStringList changed = changedTables(before, after);
    for (const QString& t : changed)
        QVERIFY2(o.mayChange.contains(t), qPrintable(QStringLiteral("table %1 changed").arg(t)));
    if (o.lookup)
        return;

    // Only warning or error icons count as a refusal that was explained.
    const auto warned = [&] {
        for (const ScriptedPrompt::Shown& s : prompt.shown)
            if (s.icon == Prompt::Icon::Warning || s.icon == Prompt::Icon::Error)
                return true;
        return false;
    };
    // Nothing stored: the window must have warned, and no table may differ.
    if (!o.stored) {
        QVERIFY2(
            warned(), qPrintable(QStringLiteral("refused without a word: ") + prompt.texts().join(QLatin1Char('|'))));
        QVERIFY2(changed.isEmpty(), "refused, yet the books changed");
        return;
    }
    // An emptied number box must store zero.
    if (o.numeric && o.held.isEmpty()) { // an empty price box is no price
        QCOMPARE(Money::parse(*o.stored).raw(), 0);
        return;
    }
    // The stored number must equal the held text parsed the same way; a held text that does not
    // parse must not have been stored.
    if (o.numeric) {
        bool ok = false;
        const Money typed = Money::parse(o.held, &ok);
        QVERIFY2(ok, qPrintable(QStringLiteral("stored although %1 is not a number").arg(shortText(o.held))));
        QCOMPARE(Money::parse(*o.stored).raw(), typed.raw());
        return;
    }
    // Texts are stored trimmed and otherwise unchanged: "  x  " must come back as "x".
    QVERIFY2(*o.stored == o.held.trimmed(),
        qPrintable(QStringLiteral("stored %1 for %2").arg(shortText(*o.stored), shortText(o.held))));
    // Secrets are exempt: for them the stored value is the held text, reconstructed from a hash
    // check.
    QVERIFY2(o.secret || !hasControl(*o.stored, o.lines),
        qPrintable(QStringLiteral("control character stored: ") + shortText(*o.stored)));
}

// insert() instead of setText(), so maxLength and any validator act as they do on a paste.
void put(QWidget* box, const QString& text)
{
    if (auto* le = qobject_cast<QLineEdit*>(box)) {
        le->clear();
        le->insert(text); // as pasted: the box's length limit and validator apply
    } else if (auto* pe = qobject_cast<QPlainTextEdit*>(box)) {
        pe->clear();
        pe->insertPlainText(text);
    } else if (auto* cb = qobject_cast<QComboBox*>(box)) {
        // A combo without a line edit gives null here, and the recursion then ends in qFatal.
        put(cb->lineEdit(), text);
    } else {
        qFatal("no text box");
    }
}

// Empty for any widget other than the three kinds put() fills.
QString heldBy(QWidget* box)
{
    if (auto* le = qobject_cast<QLineEdit*>(box))
        return le->text();
    if (auto* pe = qobject_cast<QPlainTextEdit*>(box))
        return pe->toPlainText();
    if (auto* cb = qobject_cast<QComboBox*>(box))
        return cb->currentText();
    return {};
}

// A missing control stops the whole run, so a renamed box cannot pass silently.
template <class T> T* child(QObject* w, const QString& name)
{
    T* c = w->findChild<T*>(name);
    if (!c)
        qFatal("no child %s in %s", qPrintable(name), qPrintable(w->objectName()));
    return c;
}

// Row name "target / tag", with the target as the second column.
void addRows(const QByteArray& target, const QList<Bad>& values)
{
    for (const Bad& v : values)
        QTest::newRow(target + " / " + v.tag) << v.text << QString::fromLatin1(target);
}

// ---------------------------------------------------------------- master-data editors

// An editor with what it needs besides the box under test: (control, text)
// pairs, and a step for choices that are not typed.
struct EditorKind {
    // The name that data rows and the editors case match on.
    const char* name;
    const char* table;
    // Each field names a control, its column and whether it is a memo.
    std::span<const TextField> fields;
    std::function<std::unique_ptr<TfrmBaseBaseInfoInput>()> make;
    // Boxes filled with valid text before the box under test, so the record is otherwise complete.
    QList<QPair<const char*, QString>> base;
    // Sets choices that are not typed, such as a radio button or a combo pick; it may be empty.
    std::function<void(QWidget*)> choose;
};

// The unit editor checks btnKh; the product editor picks the 文具 class that Books inserted.
const QList<EditorKind>& editorKinds()
{
    static const QList<EditorKind> kinds = {
        {"employee", "ZlEmployee", Employees::kTextFields, [] { return std::make_unique<TfrmEditEmployee>(); },
            {{"edtCode", QStringLiteral("NEW1")}, {"edtName", QStringLiteral("新职员")}}, {}},
        {"unit", "ZlCustom", TradingUnits::kTextFields, [] { return std::make_unique<TfrmEditCustom>(); },
            {{"edtCode", QStringLiteral("NEW1")}, {"edtName", QStringLiteral("新单位")}},
            [](QWidget* d) { child<QRadioButton>(d, QStringLiteral("btnKh"))->setChecked(true); }},
        {"class", "ZlSpClass", SpClasses::kTextFields, [] { return std::make_unique<TfrmEditSpClass>(); },
            {{"edtCode", QStringLiteral("新类别")}}, {}},
        {"product", "ZlSpInfo", Products::kTextFields, [] { return std::make_unique<TfrmEditSp>(); },
            {{"edtCode", QStringLiteral("NEW1")}, {"edtName", QStringLiteral("新商品")},
                {"edtKg", QStringLiteral("A4")}},
            [](QWidget* d) {
                auto* cls = child<QComboBox>(d, QStringLiteral("cbbCls"));
                cls->setCurrentIndex(cls->findText(QStringLiteral("文具")));
            }},
        {"fee", "ZlFeeClass", FeeItems::kTextFields, [] { return std::make_unique<TfrmEditFeeClass>(); },
            {{"edtCode", QStringLiteral("新费用")}}, {}},
    };
    return kinds;
}

// The product editor's price boxes: numbers, not texts.
const QList<QPair<const char*, const char*>> kPriceBoxes = {{"edtPrices", "SpPrice"}, {"edtOutPrice", "SpOutPrice"}};

// ---------------------------------------------------------------- bill entry windows

// The grid column of a line field, by line shape: quantity, price, amount and
// note columns as the windows lay them out.
const char* lineColumn(const BillKind& k, int column)
{
    // Maps a grid column to the line table's column for each shape. Example: Trade column 6 gives
    // SpPrice. Columns not listed give nullptr, and billEntries then fails its QVERIFY.
    switch (k.shape) {
    case LineShape::Trade:
        return column == 5 ? "SpQty" : column == 6 ? "SpPrice" : column == 8 ? "SpNote" : nullptr;
    case LineShape::Warehouse:
        return column == 5 ? "SpQty" : column == 6 ? "SpNote" : nullptr;
    case LineShape::Fee:
        return column == 2 ? "FeeMoney" : column == 3 ? "FeeNote" : nullptr;
    case LineShape::Settlement:
        return column == 6 ? "ThisGet" : column == 7 ? "GetNote" : nullptr;
    }
    return nullptr;
}

// Kinds that keep their balance in YfMoney are dealt with the supplier; every other kind with the
// customer.
QString unitOf(const BillKind& k)
{
    return k.balanceColumn && QLatin1String(k.balanceColumn) == QLatin1String("YfMoney") ? kSupplier : kCustomer;
}

// A scripted pick: the row whose `field` is `value`, then 选中.
std::function<int(QDialog*)> pickRow(const QString& field, const QString& value)
{
    // Pick dialogs name their grid gdGrid or DBGrid. fetchAll() makes rows beyond the first fetch
    // searchable. The last matching row is made current, then 选中 is pressed.
    return [=](QDialog* d) {
        auto* grid = d->findChild<DBGridEh*>(QStringLiteral("gdGrid"));
        if (!grid)
            grid = d->findChild<DBGridEh*>(QStringLiteral("DBGrid"));
        grid->dataSet()->fetchAll();
        const int c = grid->dataSet()->fieldIndex(field);
        for (int r = 0; r < grid->dataSet()->rowCount(); ++r)
            if (grid->dataSet()->index(r, c).data(Qt::EditRole).toString() == value)
                grid->setCurrentRow(r);
        d->findChild<QPushButton*>(QStringLiteral("btnSelect"))->click();
        return d->result();
    };
}

// A new bill of the kind, complete but for the box under test: handler,
// unit, one line.
std::unique_ptr<TfrmBaseBillInput> newBill(const BillKind& k, ScriptedPrompt& prompt)
{
    // The window a bill list would open, with a new bill, shown so visibility checks work.
    auto w = TfrmBillList::MakeEntryWindow(k.type, nullptr);
    w->NewBill();
    w->show();
    w->edtEmp->setText(kEmployee);
    if (k.hasUnit()) {
        // The pick is scripted before the click, because the click runs the pick dialog modally.
        prompt.dialog(pickRow(QStringLiteral("CusCode"), unitOf(k)));
        child<QPushButton>(w.get(), QStringLiteral("btnSelectCustom"))->click();
    }
    w->strGrid->setCurrentCell(0, 1);
    switch (k.shape) {
    case LineShape::Trade:
        w->FillSpToGrid(kProduct, QString::fromUtf8(k.pickCode));
        // Quantity 2 in column 5, the SpQty column of both goods shapes.
        w->setCell(1, 5, QStringLiteral("2"));
        break;
    case LineShape::Warehouse:
        w->FillSpToGrid(kProduct, QString::fromUtf8(k.pickCode));
        w->setCell(1, 5, QStringLiteral("2"));
        break;
    case LineShape::Fee:
        w->FillSpToGrid(kFee, {});
        // Fee amount 3 in column 2, the FeeMoney column.
        w->setCell(1, 2, QStringLiteral("3"));
        break;
    case LineShape::Settlement:
        // A collection settles the posted shipment and a payment the posted purchase, both created
        // by Books.
        prompt.dialog(pickRow(QStringLiteral("单据编号"),
            QString::fromLatin1(BillKindOf(k.type == btSXSK ? btSXCH : btCKJH).prefix)
                + QStringLiteral("20261201-00001")));
        w->btnSelectSPClick();
        // Settles 1 in column 6, the ThisGet column.
        w->setCell(1, 6, QStringLiteral("1"));
        break;
    }
    return w;
}

// The header boxes the operator types into on a new bill.
QList<QLineEdit*> headerBoxes(TfrmBaseBillInput* w)
{
    // Editable, visible header boxes only; spin box editors and the grid's cell editors are left
    // out.
    QList<QLineEdit*> out;
    for (QLineEdit* le : w->findChildren<QLineEdit*>())
        if (!le->isReadOnly() && le->isVisibleTo(w) && !qobject_cast<QAbstractSpinBox*>(le->parentWidget())
            && !w->strGrid->isAncestorOf(le))
            out << le;
    return out;
}

QLineEdit* openCell(TfrmBaseBillInput* w, int line, int column)
{
    w->gotoCell(line, column, true);
    return qobject_cast<QLineEdit*>(w->strGrid->indexWidget(w->strGrid->model()->index(line - 1, column)));
}

// ---------------------------------------------------------------- search panes

// A window with a search box: how to open it (a list is shown; a pick
// dialog runs modally and is searched from inside), the field chosen, its
// column in the grid and the button that searches.
using Work = std::function<void(QWidget*)>;
// A search window: how to open it, the field caption to choose, the field read from the grid and
// the search button.
struct SearchList {
    const char* name;
    std::function<void(ScriptedPrompt&, const Work&)> open;
    const char* caption;
    const char* field;
    const char* button;
};

// The list lives only while `work` runs and is destroyed on return.
template <class List> std::function<void(ScriptedPrompt&, const Work&)> shownList()
{
    return [](ScriptedPrompt&, const Work& work) {
        List w;
        w.show();
        work(&w);
    };
}

// `work` runs inside the modal dialog; returning Rejected closes it without a pick.
template <class Pick> std::function<void(ScriptedPrompt&, const Work&)> runPick(const std::function<void(Pick&)>& run)
{
    return [run](ScriptedPrompt& prompt, const Work& work) {
        Pick d;
        prompt.dialog([&](QDialog* dialog) {
            work(dialog);
            return int(QDialog::Rejected);
        });
        run(d);
    };
}

const QList<SearchList>& searchLists()
{
    // Filled on the first call only, since it is completed by appending below.
    static QList<SearchList> lists;
    if (lists.isEmpty()) {
        lists = {
            {"employees", shownList<TfrmZlEmployee>(), "姓名", "EmpName", "btnSearch"},
            {"units", shownList<TfrmZlCustom>(), "单位名称", "CusName", "btnSearch"},
            {"products", shownList<TfrmZlSp>(), "商品名称", "SpName", "btnSearch"},
            {"employee pick", runPick<TfrmSelectEmp>([](TfrmSelectEmp& d) { d.Execute(); }), "姓名", "EmpName",
                "btnFind"},
            {"unit pick", runPick<TfrmSelectCustom>([](TfrmSelectCustom& d) { d.Execute(); }), "往来单位名称",
                "CusName", "btnFind"},
            {"product pick", runPick<TfrmSelectSp>([](TfrmSelectSp& d) { d.ShowSpInfo(QStringLiteral("SX")); }),
                "商品名称", "商品名称", "btnFind"},
        };
        // One bill list per kind, searched by handler.
        for (const BillKind& k : BillKinds())
            lists.append({k.table,
                [t = k.type](ScriptedPrompt&, const Work& work) {
                    TfrmBillList w(t);
                    w.show();
                    work(&w);
                },
                "经手人", k.manColumn, "btnSearch"});
    }
    return lists;
}

// fetchAll() first, so all rows count, not just the first fetch.
QStringList columnOf(DBGridEh* grid, const QString& field)
{
    LxDataSet* ds = grid->dataSet();
    ds->fetchAll();
    const int c = ds->fieldIndex(field);
    QStringList out;
    for (int r = 0; r < ds->rowCount(); ++r)
        out << ds->index(r, c).data(Qt::EditRole).toString();
    return out;
}

// ---------------------------------------------------------------- settings and operators

const QList<QPair<const char*, const char*>> kCompanyBoxes = {
    {"edtName", "CompanyName"},
    {"edtAddr", "CompanyAddr"},
    {"edtMan", "CompanyMan"},
    {"edtPhone", "CompanyPhone"},
    {"edtFax", "CompanyFax"},
    {"edtEmail", "CompanyEMail"},
    {"edtYB", "CompanyYB"},
    {"edtURL", "CompanyURL"},
    {"edtNote", "CompanyNote"},
};

// The operator editor's boxes: the column each fills, and whether it keeps
// only a hash of what was typed.
struct OperatorBox {
    const char* box;
    const char* column;
    // The stored column holds a hash, so only VerifyPassword can tell what was typed.
    bool hashed;
};
// edtPwd2, the confirmation box, is not listed; operatorEditor fills it with what edtPwd1 held.
const QList<OperatorBox> kOperatorBoxes = {
    {"edtCode", "UserCode", false},
    {"edtName", "UserName", false},
    {"edtPwd1", "UserPassWord", true},
    {"cbbWen", "UserWenTi", false},
    {"edtTi", "UserDaan", true},
    {"mmNote", "UserNote", false},
};

} // namespace

// Every case starts from the books as set up; cleanup() puts them back whenever a case changed
// them.
class TestBadInput : public QObject {
    Q_OBJECT

    std::unique_ptr<Books> m_books;
    // Always the set-up dump, since every case starts from restored books.
    QString m_before;
    // The administrator's password hash as set-up left it; init() puts it back.
    QString m_adminHash;

    Books& books() { return *m_books; }
    // Kept in m_after, so cleanup can reuse it instead of dumping again.
    QString dump() { return m_after = DumpBooks(m_books->env.db()); }
    QString m_after;

private slots:
    void initTestCase()
    {
        m_books = std::make_unique<Books>();
        m_adminHash = rt().CurUserPwd;
    }
    // A case may change the current operator's runtime values, so they are reset before each case.
    void init()
    {
        rt().CurUserCode = QStringLiteral("admin");
        rt().CurUserName = QStringLiteral("超级管理员");
        rt().CurUserPwd = m_adminHash;
        m_before = books().pristineDump;
    }
    void cleanup()
    {
        // Deferred deletes run first, so windows of the case are gone before the file is swapped.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // m_after is empty when the case took no dump, and restore then dumps itself.
        books().restore(m_after);
        m_after.clear();
    }
    void cleanupTestCase() { m_books.reset(); }

    // ---- master-data editors: every typed box of each editor, adding a record

    void editors_data()
    {
        // Rows: each editor × each text field × each text value, then the two price boxes × each
        // number value.
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("editor");
        QTest::addColumn<QString>("box");
        for (const EditorKind& e : editorKinds())
            for (const TextField& f : e.fields)
                for (const Bad& v : textValues())
                    QTest::newRow(QByteArray(e.name) + " " + f.control + " / " + v.tag)
                        << v.text << e.name << f.control;
        for (const auto& [box, column] : kPriceBoxes)
            for (const Bad& v : numberValues())
                QTest::newRow(QByteArray("product ") + box + " / " + v.tag) << v.text << "product" << box;
    }
    void editors()
    {
        QFETCH(QString, value);
        QFETCH(QString, editor);
        QFETCH(QString, box);
        const EditorKind* kind = nullptr;
        for (const EditorKind& e : editorKinds())
            if (editor == QLatin1String(e.name))
                kind = &e;
        QVERIFY(kind);
        Outcome o;
        o.fed = value;
        o.mayChange = {QLatin1String(kind->table)};
        QString column;
        // The column and memo flag come from the text field; a price box gives its column and
        // marks the case numeric instead.
        for (const TextField& f : kind->fields)
            if (box == QLatin1String(f.control)) {
                column = QLatin1String(f.column);
                o.lines = f.lines;
            }
        for (const auto& [b, c] : kPriceBoxes)
            if (box == QLatin1String(b)) {
                column = QLatin1String(c);
                o.numeric = true;
            }

        ScriptedPrompt prompt;
        auto ed = kind->make();
        prompt.dialog([&](QDialog* d) {
            d->show();
            // The base boxes are filled first and the target last, so a target that is also a base
            // box holds the bad value.
            for (const auto& [name, text] : kind->base)
                put(child<QWidget>(d, QLatin1String(name)), text);
            if (kind->choose)
                kind->choose(d);
            QWidget* target = child<QWidget>(d, box);
            put(target, value);
            o.held = heldBy(target);
            child<QPushButton>(d, QStringLiteral("btnSave"))->click();
            // Rejected either way; a save the dialog accepted has already stored the row.
            return int(QDialog::Rejected);
        });
        ed->AddRecord();
        // The value is read back from the first row added after set-up.
        if (const auto v = books().added(QLatin1String(kind->table), column))
            o.stored = v->toString();
        judge(o, prompt, m_before, dump());
    }

    // ---- bill entry windows: header boxes and grid cells of a new bill

    void billEntries_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("box");
        QTest::addColumn<int>("column");
        // Absorbs any messages while the windows are built only to list their boxes.
        ScriptedPrompt prompt;
        for (const BillKind& k : BillKinds()) {
            auto w = TfrmBillList::MakeEntryWindow(k.type, nullptr);
            w->NewBill();
            w->show();
            for (QLineEdit* le : headerBoxes(w.get()))
                for (const Bad& v : textValues())
                    QTest::newRow(QByteArray(k.table) + " " + le->objectName().toLatin1() + " / " + v.tag)
                        << v.text << int(k.type) << le->objectName() << -1;
            for (int c = 1; c < w->strGrid->columnCount(); ++c) {
                if (!(w->strGrid->item(0, c)->flags() & Qt::ItemIsEditable))
                    continue;
                QLineEdit* editor = openCell(w.get(), 1, c);
                QVERIFY(editor);
                const bool numeric = editor->validator() != nullptr;
                for (const Bad& v : numeric ? numberValues() : textValues())
                    QTest::newRow(QByteArray(k.table) + " column " + QByteArray::number(c) + " / " + v.tag)
                        << v.text << int(k.type) << QString() << c;
            }
        }
    }
    void billEntries()
    {
        QFETCH(QString, value);
        QFETCH(int, kind);
        QFETCH(QString, box);
        QFETCH(int, column);
        const BillKind& k = BillKindOf(TBillType(kind));
        ScriptedPrompt prompt;
        auto w = newBill(k, prompt);
        // Building the bill must pass silently, or the case would judge set-up messages.
        QVERIFY2(prompt.problems.isEmpty() && !prompt.pending(), qPrintable(prompt.problems.join('|')));
        QVERIFY2(prompt.shown.isEmpty(), qPrintable(prompt.texts().join('|')));
        Outcome o;
        o.fed = value;
        o.mayChange = {QLatin1String(k.table), QLatin1String(k.lineTable)};

        // Column 1 is the only editable column routed here; lineColumn lists no column 1.
        if (column == 1) {
            // The code cell of an empty line: Enter looks the text up and,
            // finding no product, opens the pick searching for it.
            o.lookup = true;
            QLineEdit* editor = openCell(w.get(), 2, 1);
            QVERIFY(editor);
            put(editor, value);
            o.held = editor->text();
            QString searched;
            prompt.dialog([&](QDialog* d) {
                searched = child<QLineEdit>(d, QStringLiteral("edtKey"))->text();
                return int(QDialog::Rejected);
            });
            QTest::keyClick(editor, Qt::Key_Return);
            QCoreApplication::processEvents();
            // The pick opens searching the trimmed text.
            QCOMPARE(searched, o.held.trimmed());
            // The pick was rejected, so the cell stays empty.
            QCOMPARE(w->cell(2, 1), QString());
            judge(o, prompt, m_before, dump());
            return;
        }

        QWidget* target = nullptr;
        QString stored;
        if (column < 0) {
            target = child<QLineEdit>(w.get(), box);
            put(target, value);
            o.held = heldBy(target);
        } else {
            QLineEdit* editor = openCell(w.get(), 1, column);
            QVERIFY(editor);
            o.numeric = editor->validator() != nullptr;
            put(editor, value);
            o.held = editor->text();
        }
        // Answers no to the question whether to post after saving.
        prompt.no(); // not posted now
        w->btnSave->click();

        const QString table = QLatin1String(k.table);
        // Only a stored bill is read back; otherwise judge expects a warning.
        if (const auto code = books().added(table, QStringLiteral("BillCode"))) {
            QString headerColumn;
            // Code and source-code boxes map to their columns, and the remark box to the kind's
            // remark column if it has one; any other header box maps to the note column.
            if (box == QStringLiteral("edtCode"))
                headerColumn = QStringLiteral("BillCode");
            else if (box == QStringLiteral("edtDBillCode"))
                headerColumn = QStringLiteral("DBillCode");
            else if (box == QStringLiteral("edtRemark") && k.remarkColumn)
                headerColumn = QLatin1String(k.remarkColumn);
            else if (!box.isEmpty())
                headerColumn = QLatin1String(k.noteColumn);
            if (column < 0) {
                QVERIFY2(!headerColumn.isEmpty(), qPrintable(box));
                o.stored = books().added(table, headerColumn)->toString();
            } else {
                const char* lc = lineColumn(k, column);
                QVERIFY(lc);
                o.stored = books()
                               .env
                               .scalar(QStringLiteral("SELECT %1 FROM %2 WHERE BillCode=? AND SH=1")
                                           .arg(QLatin1String(lc), QLatin1String(k.lineTable)),
                                   {code->toString()})
                               .toString();
            }
        }
        judge(o, prompt, m_before, dump());
    }

    // ---- search panes of the master-data and bill lists

    void searches_data()
    {
        // The extra row has 20,000 characters of three UTF-8 bytes each, 60,000 bytes in all.
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("list");
        for (const SearchList& l : searchLists()) {
            for (const Bad& v : textValues())
                QTest::newRow(QByteArray(l.name) + " / " + v.tag) << v.text << l.name;
            // Longer than the database takes as a LIKE pattern (50,000 bytes).
            QTest::newRow(QByteArray(l.name) + " / 20000 wide chars") << QString(20000, QChar(0x957F)) << l.name;
        }
    }
    void searches()
    {
        QFETCH(QString, value);
        QFETCH(QString, list);
        const SearchList* l = nullptr;
        for (const SearchList& s : searchLists())
            if (list == QLatin1String(s.name))
                l = &s;
        QVERIFY(l);
        ScriptedPrompt prompt;
        Outcome o;
        o.fed = value;
        o.lookup = true;
        // The column before and after searching; the expected hits are worked out from `all`.
        QStringList all, found;
        bool ran = false;
        l->open(prompt, [&](QWidget* w) {
            ran = true;
            auto* grid = w->findChild<DBGridEh*>();
            QVERIFY(grid);
            all = columnOf(grid, QString::fromUtf8(l->field));
            auto* field = child<QComboBox>(w, QStringLiteral("cbbField"));
            field->showPopup();
            field->hidePopup();
            field->setCurrentIndex(field->findText(QString::fromUtf8(l->caption)));
            QVERIFY(field->currentIndex() >= 0);
            auto* key = child<QLineEdit>(w, QStringLiteral("edtKey"));
            put(key, value);
            o.held = key->text();
            child<QPushButton>(w, QLatin1String(l->button))->click();
            found = columnOf(grid, QString::fromUtf8(l->field));
        });
        QVERIFY(ran);
        QVERIFY2(all.size() >= kSearchSeeds.size(), "the seeds are not listed");

        // The key is plain text: a row is found when its field holds it.
        const QString k = o.held.trimmed();
        QStringList expected;
        for (const QString& s : all)
            if (k.isEmpty() || s.contains(k, Qt::CaseInsensitive))
                expected << s;
        // Both lists are sorted, so only which rows were found is compared, not their order.
        found.sort();
        expected.sort();
        QCOMPARE(found, expected);
        judge(o, prompt, m_before, dump());
    }

    // ---- the settings dialog's company page

    void companySettings_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("box");
        for (const auto& [box, column] : kCompanyBoxes)
            for (const Bad& v : textValues())
                QTest::newRow(QByteArray(box) + " / " + v.tag) << v.text << box;
    }
    void companySettings()
    {
        QFETCH(QString, value);
        QFETCH(QString, box);
        QString column;
        for (const auto& [b, c] : kCompanyBoxes)
            if (box == QLatin1String(b))
                column = QLatin1String(c);
        ScriptedPrompt prompt;
        TfrmSysSet dlg;
        dlg.show();
        auto* target = child<QLineEdit>(&dlg, box);
        put(target, value);
        Outcome o;
        o.fed = value;
        o.held = target->text();
        o.mayChange = {QStringLiteral("ZlCompany")};
        child<QPushButton>(&dlg, QStringLiteral("btnSave"))->click();
        const QString after = dump();
        // No change in the dump means nothing was stored, and judge then requires a warning.
        if (after != m_before)
            o.stored = books().env.scalar(QStringLiteral("SELECT %1 FROM ZlCompany").arg(column)).toString();
        judge(o, prompt, m_before, after);
    }

    // ---- operators: the editor adding one, the own password, login and recovery

    void operatorEditor_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("box");
        for (const OperatorBox& b : kOperatorBoxes)
            addRows(b.box, textValues());
    }
    void operatorEditor()
    {
        QFETCH(QString, value);
        QFETCH(QString, box);
        const OperatorBox* ob = nullptr;
        for (const OperatorBox& b : kOperatorBoxes)
            if (box == QLatin1String(b.box))
                ob = &b;
        QVERIFY(ob);
        ScriptedPrompt prompt;
        Outcome o;
        o.fed = value;
        // Only the note box is a memo, where line breaks and tabs belong to the text.
        o.lines = box == QStringLiteral("mmNote");
        o.secret = ob->hashed;
        o.mayChange = {QStringLiteral("ZlUserInfo"), QStringLiteral("ZlUserModule")};
        TfrmEditUser ed;
        prompt.dialog([&](QDialog* d) {
            d->show();
            // Valid values go into the required boxes first; the target is filled after, so the
            // bad value replaces its default.
            put(child<QWidget>(d, QStringLiteral("edtCode")), QStringLiteral("op9"));
            put(child<QWidget>(d, QStringLiteral("edtName")), QStringLiteral("测试员"));
            put(child<QWidget>(d, QStringLiteral("cbbWen")), QStringLiteral("我的生日是多少"));
            put(child<QWidget>(d, QStringLiteral("edtTi")), QStringLiteral("0101"));
            QWidget* target = child<QWidget>(d, box);
            put(target, value);
            o.held = heldBy(target);
            // The confirmation box gets whatever the password box held, so a mismatch never causes
            // the refusal.
            if (box == QStringLiteral("edtPwd1"))
                put(child<QWidget>(d, QStringLiteral("edtPwd2")), o.held);
            child<QPushButton>(d, QStringLiteral("btnSave"))->click();
            return d->result();
        });
        ed.AddUser();
        // For hashed columns the stored value becomes the trimmed text when the hash verifies, so
        // judge compares as for plain text; any other hash fails.
        if (const auto v = books().added(QStringLiteral("ZlUserInfo"), QLatin1String(ob->column)))
            o.stored = !ob->hashed                      ? v->toString()
                : VerifyPassword(o.held, v->toString()) ? o.held.trimmed()
                                                        : QStringLiteral("(another hash)");
        judge(o, prompt, m_before, dump());
        // A stored password must also fit the login box unchanged.
        if (o.stored && ob->hashed && box == QStringLiteral("edtPwd1")) {
            // What was stored can be typed into the login box again.
            TfrmLogin login;
            put(login.edtPassWord, o.held);
            QCOMPARE(login.edtPassWord->text(), o.held);
        }
    }

    void ownPassword_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("box");
        addRows("edtOldPWD", textValues());
        addRows("edtNewPWD", textValues());
    }
    void ownPassword()
    {
        QFETCH(QString, value);
        QFETCH(QString, box);
        ScriptedPrompt prompt;
        TfrmModPWD dlg;
        dlg.show();
        Outcome o;
        o.fed = value;
        o.mayChange = {QStringLiteral("ZlUserInfo")};
        const bool newBox = box == QStringLiteral("edtNewPWD");
        // Start from a change that would pass; only the target box then differs.
        put(dlg.edtOldPWD, QString()); // the template's administrator has an empty password
        put(dlg.edtNewPWD, QStringLiteral("n1"));
        put(dlg.edtNewPWD2, QStringLiteral("n1"));
        auto* target = child<QLineEdit>(&dlg, box);
        put(target, value);
        o.held = target->text();
        // The confirmation copies the new box, so the two always agree.
        if (newBox)
            put(dlg.edtNewPWD2, o.held);
        // Bad text in the old-password box is only checked against the hash, never stored.
        o.lookup = !newBox;
        o.secret = true;
        dlg.btnSave->click();
        const QString after = dump();
        // The new password is judged only when the dump changed.
        if (newBox && after != m_before) {
            const QString hash
                = books()
                      .env.scalar(QStringLiteral("SELECT UserPassWord FROM ZlUserInfo WHERE UserCode='admin'"))
                      .toString();
            o.stored = VerifyPassword(o.held, hash) ? o.held.trimmed() : QStringLiteral("(another hash)");
        }
        judge(o, prompt, m_before, after);
        if (o.stored) {
            TfrmLogin login;
            put(login.edtPassWord, o.held);
            QVERIFY2(login.edtPassWord->text() == o.held, "the new password cannot be typed at the login");
        }
    }

    // Login and password recovery only look up what was typed.
    void loginAndRecovery_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("box");
        for (const char* box : {"login edtCode", "login edtPassWord", "recovery edtUserCode", "recovery edtTi"})
            addRows(box, textValues());
    }
    void loginAndRecovery()
    {
        QFETCH(QString, value);
        QFETCH(QString, box);
        ScriptedPrompt prompt;
        Outcome o;
        o.fed = value;
        o.lookup = true;
        // "login edtCode" gives the box name "edtCode".
        const QString name = box.section(QLatin1Char(' '), 1);
        if (box.startsWith(QStringLiteral("login"))) {
            TfrmLogin dlg;
            dlg.show();
            // Both boxes start valid but with a wrong password, so no case logs in; only the
            // target box holds the bad value.
            put(dlg.edtCode, QStringLiteral("admin"));
            put(dlg.edtPassWord, QStringLiteral("wrong"));
            auto* target = child<QLineEdit>(&dlg, name);
            put(target, value);
            o.held = target->text();
            dlg.btnLogin->click();
        } else {
            TfrmGetPassWord dlg;
            dlg.show();
            // As for login: a wrong answer, so recovery only looks things up.
            put(dlg.edtUserCode, QStringLiteral("admin"));
            put(dlg.edtTi, QStringLiteral("wrong"));
            auto* target = child<QLineEdit>(&dlg, name);
            put(target, value);
            o.held = target->text();
            dlg.btnYes->click();
        }
        judge(o, prompt, m_before, dump());
    }
};

QTEST_MAIN(TestBadInput)
#include "test_badinput.moc"
