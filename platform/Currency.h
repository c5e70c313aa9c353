#pragma once
// Money as Jet keeps it: a 64-bit integer of ten-thousandths. Never a double.
#include <QMetaType>
#include <QString>
#include <QStringView>
#include <compare>
#include <cstdint>
#include <climits>
#include <optional>

class Currency {
public:
    static constexpr std::int64_t Scale = 10000;

    constexpr Currency() = default;
    static constexpr Currency fromRaw(std::int64_t raw) { Currency c; c.m_raw = raw; return c; }
    static constexpr Currency fromCents(std::int64_t cents) { return fromRaw(cents * 100); }
    static constexpr Currency fromUnits(std::int64_t units) { return fromRaw(units * Scale); }
    // Rounds half to even at the fourth decimal, as Jet's conversion to currency does.
    static Currency fromDouble(double value);
    // "1234.5", "-1,234.50", "$12", "(12.00)" and "12.00CR" are read; anything else is nullopt.
    static std::optional<Currency> tryParse(QStringView text);
    // Like tryParse, but an unreadable text is zero.
    static Currency parse(QStringView text);
    // Why tryParse refuses a text: a number beyond the currency's range (written out or as
    // "1e20"), or no number at all. None when it reads.
    enum class Refusal { None, NotANumber, TooLarge };
    static Refusal refusalOf(QStringView text);
    static constexpr Currency largest() { return fromRaw(INT64_MAX); }

    constexpr std::int64_t raw() const { return m_raw; }
    double toDouble() const { return double(m_raw) / double(Scale); }
    // Shortest plain form: "1234.5", "-0.01", "0".
    QString toString() const;
    // Rounded half to even to the given number of decimals (0 to 4).
    Currency rounded(int decimals) const;
    constexpr bool isZero() const { return m_raw == 0; }

    // The one checked sum: nullopt when it lies beyond the currency range. The operators use it
    // and raise 6 (Overflow) instead of ever giving a wrapped value.
    static constexpr std::optional<Currency> checkedAdd(Currency a, Currency b)
    {
        std::int64_t sum = 0;
        if (__builtin_add_overflow(a.m_raw, b.m_raw, &sum)) return std::nullopt;
        return fromRaw(sum);
    }
    // value * numerator / denominator exactly, rounded once, half to even, to the given number
    // of decimals (0 to 4): shares of an amount, percentages. Raises 6 (Overflow) when the
    // result does not fit and 11 (Division by zero) for a zero denominator.
    static Currency mulDiv(Currency value, Currency numerator, Currency denominator, int decimals = 4);

    constexpr Currency operator-() const
    {
        if (m_raw == INT64_MIN) overflowed();
        return fromRaw(-m_raw);
    }
    constexpr Currency& operator+=(Currency o)
    {
        const std::optional<Currency> sum = checkedAdd(*this, o);
        if (!sum) overflowed();
        return *this = *sum;
    }
    constexpr Currency& operator-=(Currency o)
    {
        std::int64_t difference = 0;
        if (__builtin_sub_overflow(m_raw, o.m_raw, &difference)) overflowed();
        m_raw = difference;
        return *this;
    }
    friend constexpr Currency operator+(Currency a, Currency b) { return a += b; }
    friend constexpr Currency operator-(Currency a, Currency b) { return a -= b; }
    friend constexpr Currency operator*(Currency a, std::int64_t n)
    {
        std::int64_t product = 0;
        if (__builtin_mul_overflow(a.m_raw, n, &product)) overflowed();
        return fromRaw(product);
    }
    friend constexpr auto operator<=>(Currency, Currency) = default;
    friend constexpr bool operator==(Currency, Currency) = default;

private:
    [[noreturn]] static void overflowed();   // raises AppError 6
    std::int64_t m_raw = 0;
};

Q_DECLARE_METATYPE(Currency)
