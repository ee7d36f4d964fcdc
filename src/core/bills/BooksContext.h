#pragma once
#include <QDateTime>
#include <QString>

#include <functional>

class Tdm;

// What a change to the books needs besides the bill itself: where the books
// are, who makes the change, the switch that changes the posting rule, and
// the clock that stamps it. The core's bill and posting calls take it as an
// argument and read no run-time state of their own, so a caller (a window,
// the demo-set builder, a test) says each of these once and plainly.
struct BooksContext {
    Tdm* data = nullptr; // the open account set
    QString operatorCode; // whose rights a posting is checked against
    QString operatorName; // stamped on what is stored (OperMan)
    int ifZeroStock = 0; // 1: a stock that would end at 0 or below is written as 0
    std::function<QDateTime()> clock = [] { return QDateTime::currentDateTime(); };

    // The stamp of a change made now ("yyyy-MM-dd HH:mm:ss").
    QString timestamp() const;

    // The running program's: its open account set, the operator who logged
    // in and the switch from the settings, as they are at this moment.
    static BooksContext current();
};
