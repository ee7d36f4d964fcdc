/*
 * Small shared helpers: dates typed with loose separators, month ends, cutting and quoting SQL
 * text, LIKE escaping, checks on text before it is stored, and shortening text for messages.
 */
#include "Common.h"

#include <QDateTime>
#include <QRegularExpression>

QDate ParseShortDate(const QString& text)
{
    const QString t = text.trimmed();
    // Four-digit year, then one- or two-digit month and day; each separator may be -, / or ., and
    // the two need not match.
    static const QRegularExpression re(QStringLiteral("^(\\d{4})[-/.](\\d{1,2})[-/.](\\d{1,2})$"));
    const auto m = re.match(t);
    if (!m.hasMatch())
        return {};
    // QDate rejects impossible values such as month 13 or day 31 of a 30-day month, so text that
    // matches the pattern can still yield an invalid date.
    return QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
}

bool IsValidDate(const QString& text)
{
    return ParseShortDate(text).isValid();
}

QString CurrentTimestamp()
{
    return QDateTime::currentDateTime().toString(QLatin1String(kTimestampFormat));
}

QDate LastDayOfMonth(const QDate& date)
{
    if (!date.isValid())
        return {};
    // daysInMonth follows leap years, so February gives 28 or 29.
    return QDate(date.year(), date.month(), date.daysInMonth());
}

QString CutBeforeWhere(const QString& sql)
{
    const QString upper = sql.toUpper();
    // Both the search and the returned prefix use the upper-cased copy, so any letter case matches
    // and the result comes back upper-cased.
    const int at = upper.indexOf(QLatin1String("WHERE"));
    return at < 0 ? sql : upper.left(at);
}

QString TextBefore(const QString& text, QChar separator)
{
    const int at = text.indexOf(separator);
    // A separator at index 0 also gives an empty result, the same as a missing separator.
    return at < 0 ? QString() : text.left(at);
}

QString TextAfter(const QString& text, QChar separator)
{
    const int at = text.indexOf(separator);
    return at < 0 ? QString() : text.mid(at + 1);
}

QString QuotedStr(const QString& text)
{
    QString s = text;
    s.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + s + QLatin1Char('\'');
}

QString QuotedIdent(const QString& name)
{
    QString s = name;
    s.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + s + QLatin1Char('"');
}

QString LikeEscape(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('\\'))
            out += QLatin1Char('\\');
        out += c;
    }
    return out;
}

QString TextRefusal(const QString& caption, const QString& text, int width, bool lines)
{
    // The length counts UTF-16 code units, so a character outside the Basic Multilingual Plane
    // counts as two.
    if (text.size() > width)
        return QStringLiteral("%1不能超过%2个字符。").arg(caption).arg(width);
    for (QChar c : text) {
        if (lines && (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QLatin1Char('\t')))
            continue;
        // With `lines` false, newline, carriage return and tab fall into this category and are
        // refused.
        if (c.category() == QChar::Other_Control)
            return QStringLiteral("%1不能包含控制字符。").arg(caption);
    }
    return {};
}

QString ShortenedText(const QString& text, int length)
{
    // The ellipsis comes after `length` characters, so the result can be length + 1 characters
    // long.
    return text.size() <= length ? text : text.left(length) + QStringLiteral("…");
}

bool IsNumberType(const QVariant& v)
{
    // Strings of digits, bools and null variants count as not numeric here.
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}
