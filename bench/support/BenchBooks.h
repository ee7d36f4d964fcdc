#pragma once
// The program's books as the benchmarks set them up: a copy of a large set
// opened as the account set, and a 19-line sales shipment stored in it.
#include "bills/BillStore.h"
#include "common/Common.h"
#include "common/LxError.h"
#include "db/Sql.h"
#include "db/Tdm.h"
#include "money/Money.h"
#include "settings/RunTime.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace bench {

// Copies `set` into `home` and opens the copy as the program's account set,
// so what a benchmark stores never reaches the original.
inline void OpenCopyOf(const QString& set, const QTemporaryDir& home)
{
    QDir(home.path()).mkpath(QStringLiteral("data"));
    const QString target = home.filePath(QStringLiteral("data/bench.MDB"));
    if (!QFile::copy(set, target))
        throw LxError(QStringLiteral("cannot copy ") + set);
    QFile(target).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    rt().AppPath = WithTrailingSeparator(home.path());
    rt().CurAccountSet = QStringLiteral("bench");
    rt().CurUserName = QStringLiteral("bench");
    new Tdm(qApp);
    dm()->DataModuleCreate();
}

// A draft sales shipment `code` of 19 lines: the set's first customer and
// first 19 products at their sales price, `quantity` of each.
inline void StoreSalesDraft(const QString& code, const QString& quantity)
{
    Bill b;
    b.kind = btSXCH;
    b.header.code = code;
    b.header.date = QDate::currentDate();
    b.header.man = QStringLiteral("bench");
    QSqlQuery u = sql::run(
        QStringLiteral("SELECT CusCode, CusName FROM ZlCustom WHERE CusType='客户' ORDER BY CusCode LIMIT 1"));
    if (!u.next())
        throw LxError(QStringLiteral("the set has no customer"));
    b.header.unitCode = u.value(0).toString();
    b.header.unitName = u.value(1).toString();
    QSqlQuery p = sql::run(
        QStringLiteral("SELECT SpCode, SpName, SpKg, SpDw, SpOutPrice FROM ZlSpInfo ORDER BY SpCode LIMIT 19"));
    while (p.next()) {
        BillLine l;
        l.sh = int(b.lines.size()) + 1;
        l.item = p.value(0).toString();
        l.itemName = p.value(1).toString();
        l.model = p.value(2).toString();
        l.unit = p.value(3).toString();
        l.quantity = quantity;
        l.price = Money::fromVariant(p.value(4)).toString();
        b.lines << l;
    }
    if (b.lines.size() != kMaxBillLines)
        throw LxError(QStringLiteral("the set has fewer than 19 products"));
    const BillResult r = InsertBill(BooksContext::current(), b);
    if (!r.ok())
        throw LxError(r.message);
}

} // namespace bench
