#pragma once
#include <QDate>
#include <QString>
#include <QVariant>

// Small text and date helpers shared by every part of the program.

// The trimmed text is a valid date in the short date format (yyyy-MM-dd;
// also accepted: yyyy/M/d and yyyy-M-d, as operators type them).
bool IsValidDate(const QString& text);
// Parses a date typed by the operator with the same rules; invalid QDate otherwise.
QDate ParseShortDate(const QString& text);
// The short date format the program shows and stores business dates in.
inline constexpr const char* kShortDateFormat = "yyyy-MM-dd";
inline constexpr const char* kTimestampFormat = "yyyy-MM-dd HH:mm:ss";
QString CurrentTimestamp();

QDate LastDayOfMonth(const QDate& date);

// The upper-cased text before the first "WHERE" (any letter case), or the
// text unchanged when it has none. A plain text cut: it knows nothing of
// subqueries, literals or names containing "where", so lists never build
// their SQL with it; they keep a base statement and conditions apart
// (ListQuery::setBase, setConditions).
QString CutBeforeWhere(const QString& sql);

// Text before / after the first occurrence of a one-character separator;
// empty when the separator does not occur.
QString TextBefore(const QString& text, QChar separator);
QString TextAfter(const QString& text, QChar separator);

// SQL text literal: enclosing single quotes, inner quotes doubled. Only for
// fixed texts of the program; operator input goes through bound parameters.
QString QuotedStr(const QString& text);

// Double-quoted SQL identifier. Callers pass names from fixed lists only.
QString QuotedIdent(const QString& name);

// True for the numeric value types a query or the program hands over
// (floating or integer), whatever the value.
bool IsNumberType(const QVariant& v);

// Escapes % _ and \ so the text matches itself in a LIKE ... ESCAPE '\'.
QString LikeEscape(const QString& text);

// Why a typed text may not be stored in a column `width` characters wide:
// "<caption>不能超过N个字符。", or "<caption>不能包含控制字符。" for a
// character that prints as nothing and makes equal-looking texts differ
// (line breaks and tabs belong to a memo, `lines`). Empty when it may.
QString TextRefusal(const QString& caption, const QString& text, int width, bool lines = false);

// A typed text for a message: at most `length` characters, the rest shown
// as "…", so a pasted page never fills a message box.
QString ShortenedText(const QString& text, int length = 20);
