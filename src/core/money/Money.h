#pragma once
#include <QString>
#include <QVariant>
#include <compare>
#include <cstdint>
#include <stdexcept>

// Thrown when an amount or a quantity would leave the range Money can hold,
// or when a conversion without an `ok` flag meets something that is not a
// number. The books never carry on with a wrapped or zeroed value.
class MoneyRangeError : public std::range_error {
public:
    explicit MoneyRangeError(const QString& message) : std::range_error(message.toStdString()) { }
    QString message() const { return QString::fromUtf8(what()); }
};

// Fixed-point amount in ten-thousandths of a yuan: the books never add up
// binary fractions. Stock counts use the same form.
class Money {
public:
    static constexpr int64_t kScale = 10000;
    // 11 whole digits and 4 decimals: 15 significant digits. Every decimal of
    // at most 15 significant digits survives the trip through a double, so a
    // value written to a REAL column reads back as exactly the same amount.
    // With more digits that no longer holds for every amount (DBL_DIG is 15).
    static constexpr int64_t kMaxRaw = 999'999'999'999'999;

    constexpr Money() = default;
    // Throws MoneyRangeError when |tenThousandths| exceeds kMaxRaw.
    static constexpr Money fromRaw(int64_t tenThousandths)
    {
        if (tenThousandths > kMaxRaw || tenThousandths < -kMaxRaw)
            throwOutOfRange();
        Money m;
        m.m_raw = tenThousandths;
        return m;
    }
    // 99,999,999,999.9999, the largest amount; -max() the smallest.
    static constexpr Money max() { return fromRaw(kMaxRaw); }
    // Rounds half away from zero to 4 decimals. A value that is not finite or
    // lies outside the range: *ok false and 0, or MoneyRangeError without ok.
    static Money fromDouble(double value, bool* ok = nullptr);
    // Cell and edit-box text: blanks around, an optional sign, digits with
    // thousands separators only in groups of three, at most one '.'; more
    // than 4 decimals round half away from zero; no exponents. *ok tells
    // whether the text was such a number within range (0 when not). Without
    // ok a blank text reads as 0 and anything else that is not a number in
    // range throws MoneyRangeError.
    static Money parse(const QString& text, bool* ok = nullptr);
    // A stored value: Null reads as 0, numbers and numeric text convert as
    // above; anything else or out of range: *ok false, or MoneyRangeError.
    static Money fromVariant(const QVariant& v, bool* ok = nullptr);

    constexpr int64_t raw() const { return m_raw; }
    double toDouble() const { return double(m_raw) / kScale; }
    // What goes into the database: a REAL already rounded to 4 decimals.
    QVariant toVariant() const { return QVariant(toDouble()); }
    bool isZero() const { return m_raw == 0; }

    // Arithmetic throws MoneyRangeError when the result leaves the range.
    Money operator+(Money o) const { return fromRaw(m_raw + o.m_raw); }
    Money operator-(Money o) const { return fromRaw(m_raw - o.m_raw); }
    Money operator-() const { return fromRaw(-m_raw); }
    Money& operator+=(Money o) { return *this = *this + o; }
    Money& operator-=(Money o) { return *this = *this - o; }
    // Price times quantity, the exact decimal product rounded half away from
    // zero to 4 decimals.
    Money times(Money quantity) const;
    // The same with the quantity first rounded to 4 decimals as fromDouble.
    Money times(double quantity) const;
    // Rounded to the given number of decimals (0..4), half away from zero.
    Money rounded(int decimals) const;

    auto operator<=>(const Money&) const = default;

    // Shown with a display mask such as "0.00", "0." or "#,##0.0000".
    QString format(const QString& mask) const;
    // Plain text with up to 4 decimals, no trailing zeros ("3.5", "12").
    QString toString() const;

private:
    [[noreturn]] static void throwOutOfRange();
    int64_t m_raw = 0;
};

// Number of decimals a display mask shows ("0.00" -> 2, "0." -> 0).
int MaskDecimals(const QString& mask);
// Formats a floating value (quantities) with a display mask, rounding half
// away from zero on the decimal value the operator sees.
QString FormatFloat(const QString& mask, double value);
// Plain text of a stored number as Money::toString shows it (up to 4
// decimals, no trailing zeros), for any finite value: a list or a report
// shows whatever the file holds, even beyond the range of Money. Empty for
// a value that is not finite.
QString NumberText(double value);

// The amount in Chinese financial capitals as printed on bills:
// 1234.5 -> 壹千贰佰叁拾肆元伍角零分. Amounts of 10^12 yuan or more have no
// place unit; they give the text kSmallToBigTooLarge. A value that is not a
// number at all (NaN, infinity) gives kSmallToBigInvalid.
QString SmallToBig(double amount);
inline const QString kSmallToBigTooLarge = QStringLiteral("金额超出大写范围");
inline const QString kSmallToBigInvalid = QStringLiteral("金额无效");
