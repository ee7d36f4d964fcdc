#pragma once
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
    bool dropDown = false;  // combo box: show its list
    bool selectAll = false; // edit box: select the text it holds
};
using CheckResult = std::optional<InputFailure>;

// A text entry of an editor: the column it fills, the edit control, the
// caption the operator sees and the column's width in characters.
struct TextField {
    const char* column;
    const char* control;
    const char* caption;
    int width;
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
// Checks and deletes in one transaction, so nothing can start using the
// record between the two: `refusal` gives the reason not to delete (empty:
// delete), thrown as LxError; the DELETE must remove exactly one row.
void removeChecked(const std::function<QString()>& refusal, const QString& sql, const QVariantMap& binds);
// True when the statement returns at least one row.
bool exists(const QString& sql, const QVariantMap& binds = {});

// The first of `fields` whose value (looked up by control name in `values`)
// is longer than its column: "<caption>不能超过N个字符。".
CheckResult checkWidths(std::span<const TextField> fields, const QVariantMap& values);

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
    void notify(const QString& table) { emit changed(table); }
signals:
    void changed(const QString& table);
};
