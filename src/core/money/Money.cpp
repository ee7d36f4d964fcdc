#include "Money.h"

#include <QLocale>
#include <cmath>

namespace {

// Decimal digits of |value| rounded half away from zero to `decimals`
// places, taken from the shortest decimal text that reads back as the same
// double, so 2.675 rounds to 2.68 as the operator expects.
QString roundedDecimalText(double value, int decimals)
{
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
    if (s.contains(QLatin1Char('e')) || s.contains(QLatin1Char('E')))
        s = QString::number(a, 'f', 17);
    QString intPart = s.section(QLatin1Char('.'), 0, 0);
    QString frac = s.section(QLatin1Char('.'), 1, 1);
    if (intPart.isEmpty())
        intPart = QStringLiteral("0");
    const bool roundUp = frac.size() > decimals && frac.at(decimals) >= QLatin1Char('5');
    frac = frac.left(decimals).leftJustified(decimals, QLatin1Char('0'));
    QString digits = intPart + frac;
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

int64_t roundDiv(int64_t value, int64_t divisor)
{
    const int64_t q = value / divisor;
    const int64_t r = value % divisor;
    if (2 * std::llabs(r) >= divisor)
        return q + (value < 0 ? -1 : 1);
    return q;
}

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

QString applyMask(const QString& mask, bool negative, QString text)
{
    const int dot = mask.indexOf(QLatin1Char('.'));
    const QString intMask = dot < 0 ? mask : mask.left(dot);
    if (intMask.contains(QLatin1Char(','))) {
        const QString intPart = text.section(QLatin1Char('.'), 0, 0);
        const QString rest = text.contains(QLatin1Char('.')) ? QLatin1Char('.') + text.section(QLatin1Char('.'), 1) : QString();
        text = groupThousands(intPart) + rest;
    }
    bool allZero = true;
    for (QChar c : text)
        if (c.isDigit() && c != QLatin1Char('0'))
            allZero = false;
    return (negative && !allZero) ? QLatin1Char('-') + text : text;
}

} // namespace

Money Money::fromDouble(double value)
{
    if (!std::isfinite(value))
        return {};
    QString t = roundedDecimalText(value, 4);
    Money m = fromRaw(t.remove(QLatin1Char('.')).toLongLong());
    return value < 0 ? -m : m;
}

Money Money::parse(const QString& text, bool* ok)
{
    QString t = text.trimmed();
    t.remove(QLatin1Char(','));
    bool good = false;
    const double v = t.toDouble(&good);
    if (ok)
        *ok = good && std::isfinite(v);
    if (!good || !std::isfinite(v))
        return {};
    return fromDouble(v);
}

Money Money::fromVariant(const QVariant& v)
{
    if (v.isNull() || !v.isValid())
        return {};
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok ? fromDouble(d) : Money{};
}

Money Money::times(double quantity) const
{
    // Work in decimal: quantity to 6 places, then back to 4.
    const Money q6 = fromDouble(quantity * 100.0); // quantity with 6 decimals as raw/100
    const __int128 prod = static_cast<__int128>(m_raw) * q6.raw(); // scale 10^4 * 10^6
    const __int128 div = static_cast<__int128>(1000000);
    __int128 q = prod / div;
    const __int128 r = prod % div;
    if (2 * (r < 0 ? -r : r) >= div)
        q += (prod < 0 ? -1 : 1);
    return fromRaw(static_cast<int64_t>(q));
}

Money Money::rounded(int decimals) const
{
    if (decimals >= 4)
        return *this;
    if (decimals < 0)
        decimals = 0;
    int64_t p = 1;
    for (int i = decimals; i < 4; ++i)
        p *= 10;
    return fromRaw(roundDiv(m_raw, p) * p);
}

QString Money::format(const QString& mask) const
{
    const int d = MaskDecimals(mask);
    const Money r = rounded(d);
    const int64_t a = std::llabs(r.raw());
    QString text = QString::number(a / kScale);
    if (d > 0) {
        const QString frac = QString::number(a % kScale).rightJustified(4, QLatin1Char('0'));
        text += QLatin1Char('.') + frac.left(d);
    }
    return applyMask(mask, r.raw() < 0, text);
}

QString Money::toString() const
{
    QString s = format(QStringLiteral("0.0000"));
    if (s.contains(QLatin1Char('.'))) {
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(QLatin1Char('.')))
            s.chop(1);
    }
    return s;
}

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

QString FormatFloat(const QString& mask, double value)
{
    if (!std::isfinite(value))
        return QString();
    const int d = MaskDecimals(mask);
    return applyMask(mask, value < 0, roundedDecimalText(value, d));
}

QString SmallToBig(double amount)
{
    static const QString digits = QStringLiteral("零壹贰叁肆伍陆柒捌玖");
    static const QString units = QStringLiteral("分角元拾佰千万拾佰千亿十佰千");
    const QString text = roundedDecimalText(amount, 2);
    QString plain = text;
    plain.remove(QLatin1Char('.'));
    if (plain.size() > units.size())
        return kSmallToBigTooLarge;
    QString out;
    int place = 0;
    for (int i = plain.size() - 1; i >= 0; --i) {
        out.prepend(units[place]);
        out.prepend(digits[plain[i].digitValue()]);
        ++place;
    }
    if (amount < 0)
        out.prepend(QStringLiteral("负"));
    return out;
}
