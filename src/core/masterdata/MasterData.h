#pragma once
#include "db/Transaction.h"
#include "bills/BillKinds.h"

#include <QObject>
#include <QSqlQuery>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <optional>
#include <span>

// Pieces shared by the master-data rules (employees, trading units, product
// classes, products, fee items): what a refused entry looks like, the text
// widths of the columns, and the look-ups that decide whether a record is
// still named on a bill.

// The first entry an editor refuses: the warning to show and the control
// (by objectName) that gets the focus; a combo box drops its list instead.
struct InputFailure {
    QString message;
    QString control;
    bool dropDown = false; // combo box: show its list
    bool selectAll = false; // edit box: select the text it holds
};
using CheckResult = std::optional<InputFailure>;

// A text entry of an editor: the column it fills, the edit control, the
// caption the operator sees and the column's width in characters. A memo
// (`lines`) may hold line breaks and tabs; no entry holds other control
// characters, which print as nothing and make equal-looking codes differ.
struct TextField {
    const char* column;
    const char* control;
    const char* caption;
    int width;
    bool lines = false;
};

// A statement with its bound values, run as one query. The SQL text is made
// of fixed pieces only; everything the operator typed sits in `binds`.
struct BoundQuery {
    QString sql;
    QVariantMap binds;
};

namespace md {

// Runs a statement on the open account set; throws LxError with the
// database's own message on failure.
QSqlQuery run(const QString& sql, const QVariantMap& binds = {});
QSqlQuery run(const BoundQuery& q);
// Runs a DELETE; throws LxError when it removed nothing, so a record that
// vanished in the meantime is never reported as deleted.
void removeRow(const QString& sql, const QVariantMap& binds);
// True when the statement returns at least one row.
bool exists(const QString& sql, const QVariantMap& binds = {});
// Tdm::HaveValue on the open account set; throws LxError without one.
bool haveValue(const QString& table, const QString& column, const QString& value);

// The first of `fields` whose value (looked up by control name in `values`)
// is longer than its column, "<caption>不能超过N个字符。", or holds a control
// character, "<caption>不能包含控制字符。".
CheckResult checkTexts(std::span<const TextField> fields, const QVariantMap& values);
// Throws LxError with the message of a refused check: the writes run the
// editor's checks themselves, so no caller stores what an editor refuses.
void require(const CheckResult& check);

// The writes of one change as a unit: the data module's transaction guard,
// so the master-data windows and the bills share one idea of "busy".
using Transaction = ::Transaction;

// Deletes one record together with the rules that may forbid it: inside one
// transaction `refusal` is asked again (the record may have changed since
// the operator answered the question) and the DELETE runs only when it has
// nothing to say. Throws LxError with the refusal, a database failure, or
// when nothing was deleted.
void removeChecked(const std::function<QString()>& refusal, const QString& sql, const QVariantMap& binds);

// True when any of the bill columns (from the bill-kind catalogue) holds `value`.
bool namedOnBills(const QList<BillColumn>& uses, const QString& value);

// Map a search-field caption of a fixed list to its column; empty when the
// caption is not on the list.
struct SearchField {
    const char* caption;
    const char* column;
};
QString columnFor(std::span<const SearchField> fields, const QString& caption);

// LIKE pattern that finds `key` anywhere, the key matching itself literally
// (percent signs and underscores typed by the operator are plain text).
QString containsPattern(const QString& key);

} // namespace md

// Tells open windows that a master table was changed by an editor or a
// deletion, so lists and pick dialogs can show the change without the
// operator refreshing by hand.
class MasterDataEvents : public QObject {
    Q_OBJECT
public:
    static MasterDataEvents& instance();
    // Also announces the change of the books (a single statement commits
    // on its own, outside any transaction guard).
    void notify(const QString& table);
signals:
    void changed(const QString& table);
};
