/*
 * Implements Money's fixed-point conversions, arithmetic and display, along with helpers that
 * format plain doubles and write amounts in Chinese capitals. Every amount is held as int64
 * ten-thousandths. Text enters through parseRaw's strict grammar and doubles through
 * roundedDecimalText, and both end in fromRaw, which enforces ±kMaxRaw. Output goes through
 * roundRaw and then applyMask, which groups thousands when the mask's integer part has a comma and
 * drops the minus sign when every shown digit is zero. Failures either clear *ok or throw
 * MoneyRangeError through notANumber or throwOutOfRange.
 */
#include "Money.h"

#include <QLocale>
#include <algorithm>
#include <cmath>

namespace {

// Decimal digits of |value| rounded half away from zero to `decimals`
// places, taken from the shortest decimal text that reads back as the same
// double, so 2.675 rounds to 2.68 as the operator expects.
QString roundedDecimalText(double value, int decimals)
{
    // Only the magnitude is formatted, and callers restore the sign, so rounding up the magnitude
    // is rounding half away from zero.
    const double a = std::fabs(value);
    QString s = QString::number(a, 'f', 17);
    // Shortest round-trip representation first.
    for (int prec = 1; prec <= 17; ++prec) {
        const QString t = QString::number(a, 'g', prec);
        if (t.toDouble() == a) {
            s = t;
            break;
        }
    }
    // 'g' switches to exponent form for some magnitudes (0.00001 gives "1e-05"), which the split
    // at '.' cannot read, so fixed notation is used instead.
    if (s.contains(QLatin1Char('e')) || s.contains(QLatin1Char('E')))
        s = QString::number(a, 'f', 17);
    QString intPart = s.section(QLatin1Char('.'), 0, 0);
    QString frac = s.section(QLatin1Char('.'), 1, 1);
    if (intPart.isEmpty())
        intPart = QStringLiteral("0");
    // Only the first dropped digit decides the rounding. Fractions shorter than decimals are
    // padded with zeros.
    const bool roundUp = frac.size() > decimals && frac.at(decimals) >= QLatin1Char('5');
    frac = frac.left(decimals).leftJustified(decimals, QLatin1Char('0'));
    QString digits = intPart + frac;
    // The carry runs right to left across the integer and fraction digits together. Example: 9.995
    // at 2 decimals gives digits "999", the carry turns them into "000", a '1' is prepended to
    // make "1000", and the result is "10.00".
    if (roundUp) {
        int i = digits.size() - 1;
        while (i >= 0) {
            if (digits[i] == QLatin1Char('9')) {
                digits[i] = QLatin1Char('0');
                --i;
            } else {
                digits[i] = QChar(digits[i].unicode() + 1);
                break;
            }
        }
        if (i < 0)
            digits.prepend(QLatin1Char('1'));
    }
    const int intLen = digits.size() - decimals;
    QString out = digits.left(intLen);
    if (decimals > 0)
        out += QLatin1Char('.') + digits.mid(intLen);
    return out;
}

// `raw` rounded half away from zero to `decimals` places (0..4), unchecked:
// a display may show 100000000000 for the largest amount.
int64_t roundRaw(int64_t raw, int decimals)
{
    // p is 10^(4 - decimals), and a negative decimals counts as 0.
    if (decimals >= 4)
        return raw;
    int64_t p = 1;
    for (int i = std::max(decimals, 0); i < 4; ++i)
        p *= 10;
    // C++ division truncates toward zero, so q and r take raw's sign. Doubling |r| and comparing
    // it with p rounds half away from zero. Example: raw −25000 (−2.5) at 0 decimals gives q −2
    // and r −5000; 10000 ≥ p, so the result is −30000.
    const int64_t q = raw / p;
    const int64_t r = raw % p;
    if (2 * (r < 0 ? -r : r) >= p)
        return (q + (raw < 0 ? -1 : 1)) * p;
    return q * p;
}

// Only text with a '.' is trimmed: "3.5000" becomes "3.5" and "12.0000" becomes "12", while "120"
// stays as it is.
QString withoutTrailingZeros(QString s)
{
    if (s.contains(QLatin1Char('.'))) {
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(QLatin1Char('.')))
            s.chop(1);
    }
    return s;
}

// Built once, on first use, as "±99,999,999,999.9999".
const QString& rangeText()
{
    static const QString text = QStringLiteral("±") + Money::max().format(QStringLiteral("#,##0.0000"));
    return text;
}

// With ok: sets it false and returns zero. Without ok: throws, quoting at most 40 characters of
// the input.
Money notANumber(bool* ok, const QString& what)
{
    if (ok) {
        *ok = false;
        return {};
    }
    throw MoneyRangeError(QStringLiteral("“%1”不是 %2 以内的数值。").arg(what.left(40), rangeText()));
}

bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Reads strict decimal text (already trimmed); false when it is not such a
// number or lies outside the range.
bool parseRaw(QStringView t, int64_t* out)
{
    // The grammar is an optional sign, digits with optional thousands commas, then optionally '.'
    // and digits, and nothing else. Example: "1,234.5" gives whole "1234" and frac "5", so raw is
    // 12345000.
    qsizetype i = 0;
    const qsizetype n = t.size();
    bool negative = false;
    if (i < n && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-')))
        negative = t[i++] == QLatin1Char('-');
    QString whole;
    int groupLen = 0;
    bool grouped = false;
    for (; i < n && (isAsciiDigit(t[i]) || t[i] == QLatin1Char(',')); ++i) {
        if (t[i] == QLatin1Char(',')) {
            // The first group holds one to three digits, every later one three.
            if (groupLen == 0 || groupLen > 3 || (grouped && groupLen != 3))
                return false;
            grouped = true;
            groupLen = 0;
        } else {
            whole += t[i];
            ++groupLen;
        }
    }
    // The last group must also have three digits, so "1,23" fails and "12,345" passes. Digits
    // without any comma are never grouped.
    if (grouped && groupLen != 3)
        return false;
    QString frac;
    if (i < n && t[i] == QLatin1Char('.'))
        for (++i; i < n && isAsciiDigit(t[i]); ++i)
            frac += t[i];
    // Leftover text (a letter, an exponent, a second '.') fails, and so does text with no digits
    // at all, such as "-" or ".". "5." and ".5" both pass.
    if (i != n || (whole.isEmpty() && frac.isEmpty()))
        return false;
    // Leading zeros are stripped first, so "000000000001" is not rejected by the length test
    // below.
    while (whole.size() > 1 && whole.startsWith(QLatin1Char('0')))
        whole.remove(0, 1);
    // More than 11 whole digits is beyond kMaxRaw, and this test also keeps toLongLong and the
    // multiplication within int64.
    if (whole.size() > 11)
        return false;
    // Example: "0.12345" takes "1234" and then rounds up on the fifth digit '5', giving 1235. The
    // sign is applied afterwards, so rounding is half away from zero.
    int64_t raw = whole.toLongLong() * Money::kScale + frac.left(4).leftJustified(4, QLatin1Char('0')).toLongLong();
    if (frac.size() > 4 && frac[4] >= QLatin1Char('5'))
        ++raw;
    // Example: "99999999999.99995" rounds to a raw of 10^15, which is above kMaxRaw, so it fails.
    if (raw > Money::kMaxRaw)
        return false;
    *out = negative ? -raw : raw;
    return true;
}

// A comma goes before each digit where the count of remaining digits is a multiple of three:
// "1234567" becomes "1,234,567".
QString groupThousands(const QString& intDigits)
{
    QString out;
    const int n = intDigits.size();
    for (int i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            out += QLatin1Char(',');
        out += intDigits[i];
    }
    return out;
}

// Only the mask's comma and '.' matter here, because callers have already rounded the text. A
// negative value whose shown digits are all zero loses its sign: FormatFloat("0.00", −0.001) gives
// "0.00".
QString applyMask(const QString& mask, bool negative, QString text)
{
    const int dot = mask.indexOf(QLatin1Char('.'));
    const QString intMask = dot < 0 ? mask : mask.left(dot);
    if (intMask.contains(QLatin1Char(','))) {
        const QString intPart = text.section(QLatin1Char('.'), 0, 0);
        const QString rest
            = text.contains(QLatin1Char('.')) ? QLatin1Char('.') + text.section(QLatin1Char('.'), 1) : QString();
        text = groupThousands(intPart) + rest;
    }
    bool allZero = true;
    for (QChar c : text)
        if (c.isDigit() && c != QLatin1Char('0'))
            allZero = false;
    return (negative && !allZero) ? QLatin1Char('-') + text : text;
}

} // namespace

void Money::throwOutOfRange()
{
    throw MoneyRangeError(QStringLiteral("金额或数量超出范围（%1）。").arg(rangeText()));
}

Money Money::fromDouble(double value, bool* ok)
{
    // 1e11 and beyond is out of range anyway; checking first also keeps
    // huge values from being written out digit by digit.
    if (!std::isfinite(value) || std::fabs(value) >= 1e11)
        return notANumber(ok, QString::number(value, 'g', 17));
    // The text always has exactly 4 decimals, so removing the '.' yields raw ten-thousandths.
    // Example: 1.23456 becomes "1.2346", which is 12346.
    QString t = roundedDecimalText(value, 4);
    const int64_t raw = t.remove(QLatin1Char('.')).toLongLong();
    // Example: the largest double below 1e11 rounds up to 100000000000.0000, a raw of 10^15, which
    // is out of range.
    if (raw > kMaxRaw)
        return notANumber(ok, QString::number(value, 'g', 17));
    if (ok)
        *ok = true;
    return fromRaw(value < 0 ? -raw : raw);
}

// Blank text without ok returns zero. Blank text with ok goes to notANumber, so *ok becomes false.
Money Money::parse(const QString& text, bool* ok)
{
    const QString t = text.trimmed();
    int64_t raw = 0;
    if (!parseRaw(t, &raw)) {
        if (t.isEmpty() && !ok)
            return {};
        return notANumber(ok, t);
    }
    if (ok)
        *ok = true;
    return fromRaw(raw);
}

Money Money::fromVariant(const QVariant& v, bool* ok)
{
    if (ok)
        *ok = true;
    if (v.isNull() || !v.isValid())
        return {};
    constexpr int64_t maxWhole = kMaxRaw / kScale;
    switch (v.typeId()) {
    case QMetaType::QString:
        return parse(v.toString(), ok);
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong: {
        const qlonglong n = v.toLongLong();
        if (n > maxWhole || n < -maxWhole)
            return notANumber(ok, v.toString());
        return fromRaw(n * kScale);
    }
    // Unsigned values are compared while still unsigned, because converting a value above the
    // int64 range to signed would wrap.
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        if (v.toULongLong() > qulonglong(maxWhole))
            return notANumber(ok, v.toString());
        return fromRaw(qint64(v.toULongLong()) * kScale);
    default: {
        bool good = false;
        const double d = v.toDouble(&good);
        if (!good)
            return notANumber(ok, v.toString());
        return fromDouble(d, ok);
    }
    }
}

// The sign is worked out separately and the magnitudes are multiplied. The negations cannot
// overflow, because fromRaw keeps |raw| ≤ kMaxRaw. Example: 2.5 × 1.5 gives a 25000, hi 1, lo
// 5000, low 125000000, and r = 25000 + 12500 = 37500, which is 3.75.
Money Money::times(Money quantity) const
{
    const bool negative = (m_raw < 0) != (quantity.m_raw < 0);
    const uint64_t a = uint64_t(m_raw < 0 ? -m_raw : m_raw);
    const uint64_t b = uint64_t(quantity.m_raw < 0 ? -quantity.m_raw : quantity.m_raw);
    // The exact product a * b (scale 10^8) can need 100 bits. With
    // b = hi * 10^4 + lo the result is a * hi + a * lo / 10^4: a * hi is
    // checked against the limit before it is formed, and a * lo stays below
    // 10^15 * 10^4 < 2^64.
    const uint64_t hi = b / kScale;
    const uint64_t lo = b % kScale;
    if (hi != 0 && a > uint64_t(kMaxRaw) / hi)
        throwOutOfRange();
    const uint64_t low = a * lo;
    uint64_t r = a * hi + low / kScale;
    // The rounding is done on the magnitude. Example: 0.0001 × 0.5 leaves a remainder of 5000, so
    // r becomes 1, and the result is 0.0001 rather than 0.
    if (2 * (low % kScale) >= uint64_t(kScale))
        ++r;
    if (r > uint64_t(kMaxRaw))
        throwOutOfRange();
    return fromRaw(negative ? -int64_t(r) : int64_t(r));
}

// Without an ok flag, fromDouble throws MoneyRangeError on a quantity that is not finite or is out
// of range.
Money Money::times(double quantity) const
{
    return times(fromDouble(quantity));
}

Money Money::rounded(int decimals) const
{
    return fromRaw(roundRaw(m_raw, decimals));
}

// Example: raw 12345678 with "#,##0.00" has d 2. roundRaw gives 12345700, which is "1234" plus
// ".57", and the mask turns it into "1,234.57".
QString Money::format(const QString& mask) const
{
    const int d = MaskDecimals(mask);
    const int64_t r = roundRaw(m_raw, d);
    const int64_t a = r < 0 ? -r : r;
    QString text = QString::number(a / kScale);
    if (d > 0) {
        // rightJustified puts back the leading zeros: a raw remainder of 500 becomes "0500", which
        // shows as .05.
        const QString frac = QString::number(a % kScale).rightJustified(4, QLatin1Char('0'));
        text += QLatin1Char('.') + frac.left(d);
    }
    return applyMask(mask, r < 0, text);
}

QString Money::toString() const
{
    return withoutTrailingZeros(format(QStringLiteral("0.0000")));
}

// Counts the consecutive '0' or '#' characters right after the first '.': "#,##0.0000" gives 4,
// and "0.00%" gives 2 because counting stops at '%'.
int MaskDecimals(const QString& mask)
{
    const int dot = mask.indexOf(QLatin1Char('.'));
    if (dot < 0)
        return 0;
    int n = 0;
    for (int i = dot + 1; i < mask.size(); ++i) {
        const QChar c = mask[i];
        if (c == QLatin1Char('0') || c == QLatin1Char('#'))
            ++n;
        else
            break;
    }
    return n;
}

// Does not pass through Money, so there is no range limit. A value that is not finite gives empty
// text.
QString FormatFloat(const QString& mask, double value)
{
    if (!std::isfinite(value))
        return QString();
    const int d = MaskDecimals(mask);
    return applyMask(mask, value < 0, roundedDecimalText(value, d));
}

QString NumberText(double value)
{
    return withoutTrailingZeros(FormatFloat(QStringLiteral("0.0000"), value));
}

// Rounds to 2 decimals and pairs each digit, from the right, with units[0], units[1], and so on.
// Example: 1234.5 becomes "1234.50", whose digits "123450" map to 0分, 5角, 4元 and onward. Zero
// digits keep their unit, so 100 comes out with a 零 before each lower unit.
QString SmallToBig(double amount)
{
    if (!std::isfinite(amount))
        return kSmallToBigInvalid;
    if (std::fabs(amount) >= 1e12)
        return kSmallToBigTooLarge;
    static const QString digits = QStringLiteral("零壹贰叁肆伍陆柒捌玖");
    static const QString units = QStringLiteral("分角元拾佰千万拾佰千亿十佰千");
    const QString text = roundedDecimalText(amount, 2);
    QString plain = text;
    plain.remove(QLatin1Char('.'));
    // There are 14 place units, 12 whole digits plus 2 decimals. A value such as 999999999999.995
    // passes the 1e12 test but rounds to 15 digits and is caught here.
    if (plain.size() > units.size())
        return kSmallToBigTooLarge;
    QString out;
    int place = 0;
    for (int i = plain.size() - 1; i >= 0; --i) {
        out.prepend(units[place]);
        out.prepend(digits[plain[i].digitValue()]);
        ++place;
    }
    // The digits come from the magnitude, so the sign is added here as a prefix.
    if (amount < 0)
        out.prepend(QStringLiteral("负"));
    return out;
}
