/*
 * Fills a BooksContext from the running program's open account set, logged-in operator and stock
 * switch.
 */
#include "BooksContext.h"

#include "common/Common.h"
#include "db/Tdm.h"
#include "settings/RunTime.h"

QString BooksContext::timestamp() const
{
    return clock().toString(QLatin1String(kTimestampFormat));
}

BooksContext BooksContext::current()
{
    // The clock keeps its default, the current date and time.
    BooksContext c;
    c.data = dm();
    c.operatorCode = rt().CurUserCode;
    c.operatorName = rt().CurUserName;
    c.ifZeroStock = rt().IfZeroStock;
    return c;
}
