#pragma once
#include <QString>
#include <QVariant>
#include <compare>
#include <cstdint>

// Fixed-point amount in ten-thousandths of a yuan: the books never add up
// binary fractions. Stock counts use the same form.
class Money {
public:
    static constexpr int64_t kScale = 10000;

    constexpr Money() = default;
    static constexpr Money fromRaw(int64_t tenThousandths) { Money m; m.m_raw = tenThousandths; return m; }
    // Rounds half away from zero to 4 decimals.
    static Money fromDouble(double value);
    // Cell and edit-box text: "3.456" -> 3.456; blank or non-numeric -> 0
    // (ok, when given, tells whether the text was a number).
    static Money parse(const QString& text, bool* ok = nullptr);
    // A stored REAL (Null reads as 0).
    static Money fromVariant(const QVariant& v);

    constexpr int64_t raw() const { return m_raw; }
    double toDouble() const { return double(m_raw) / kScale; }
    // What goes into the database: a REAL already rounded to 4 decimals.
    QVariant toVariant() const { return QVariant(toDouble()); }
    bool isZero() const { return m_raw == 0; }

    Money operator+(Money o) const { return fromRaw(m_raw + o.m_raw); }
    Money operator-(Money o) const { return fromRaw(m_raw - o.m_raw); }
    Money operator-() const { return fromRaw(-m_raw); }
    Money& operator+=(Money o) { m_raw += o.m_raw; return *this; }
    Money& operator-=(Money o) { m_raw -= o.m_raw; return *this; }
    // Price times quantity, rounded half away from zero to 4 decimals.
    Money times(double quantity) const;
    // Rounded to the given number of decimals (0..4), half away from zero.
    Money rounded(int decimals) const;

    auto operator<=>(const Money&) const = default;

    // Shown with a display mask such as "0.00", "0." or "#,##0.0000".
    QString format(const QString& mask) const;
    // Plain text with up to 4 decimals, no trailing zeros ("3.5", "12").
    QString toString() const;

private:
    int64_t m_raw = 0;
};

// Number of decimals a display mask shows ("0.00" -> 2, "0." -> 0).
int MaskDecimals(const QString& mask);
// Formats a floating value (quantities) with a display mask, rounding half
// away from zero on the decimal value the operator sees.
QString FormatFloat(const QString& mask, double value);

// The amount in Chinese financial capitals as printed on bills:
// 1234.5 -> 壹千贰佰叁拾肆元伍角零分. Amounts of 10^12 yuan or more have no
// place unit; they give the text kSmallToBigTooLarge.
QString SmallToBig(double amount);
inline const QString kSmallToBigTooLarge = QStringLiteral("金额超出大写范围");
