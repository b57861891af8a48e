/*
 * Exact decimal text arithmetic on GMP integers: each input string is read into a Decimal, a
 * mantissa times a power of ten, worked on, and written back as text. Sums align both operands to
 * the smaller exponent, so no digit is lost; halving multiplies by 5 and lowers the exponent; only
 * MulDiv and Rounded round, half away from zero, through RoundDown. Text drops trailing zeros, so
 * equal values computed at different exponents come out as the same string. Each Decimal owns its
 * mpz_t and clears it on destruction, and copy assignment is deleted.
 */
#include "engine/deep/decimal_text.h"

#include <climits>
#include <cmath>

#include <gmp.h>

#include "engine/view/plane.h"

namespace vexmira {
namespace decimal_text {

namespace {

// mantissa * 10^exponent.
class Decimal {
public:
    Decimal() { mpz_init(m_mantissa); }
    explicit Decimal(const std::string& text) : Decimal() { Read(text); }
    ~Decimal() { mpz_clear(m_mantissa); }
    // The copy makes its own mantissa with mpz_init_set, so both objects own, and later clear,
    // separate integers.
    Decimal(const Decimal& other) : m_exponent(other.m_exponent) { mpz_init_set(m_mantissa, other.m_mantissa); }
    Decimal& operator=(const Decimal&) = delete;

    mpz_t m_mantissa;
    long m_exponent = 0;

    // Lowers the exponent to e (<= m_exponent), keeping the value.
    void Align(long e)
    {
        // A higher e is ignored; e.g. 25e-1 aligned to -3 becomes 2500e-3, the same value.
        if (e >= m_exponent)
            return;
        mpz_t scale;
        mpz_init(scale);
        mpz_ui_pow_ui(scale, 10, static_cast<unsigned long>(m_exponent - e));
        mpz_mul(m_mantissa, m_mantissa, scale);
        mpz_clear(scale);
        m_exponent = e;
    }

    std::string Text() const
    {
        if (mpz_sgn(m_mantissa) == 0)
            return "0";
        // With no buffer, mpz_get_str allocates through GMP's allocator, so the string is freed
        // with GMP's own free function and its size including the terminator.
        char* raw = mpz_get_str(nullptr, 10, m_mantissa);
        std::string digits(raw);
        void (*release)(void*, std::size_t) = nullptr;
        mp_get_memory_functions(nullptr, nullptr, &release);
        release(raw, digits.size() + 1);
        std::string sign;
        if (digits[0] == '-') {
            sign = "-";
            digits.erase(0, 1);
        }
        long exponent = m_exponent;
        // Trailing zeros move into the exponent, but one digit is always kept.
        while (digits.size() > 1 && digits.back() == '0') {
            digits.pop_back();
            ++exponent;
        }
        const long count = static_cast<long>(digits.size());
        const long leading = exponent + count - 1;  // power of ten of the first digit
        // Positional when the first digit lies from 10^-6 to 10^20: digits 125 at exponent -2 give
        // leading 0 and "1.25"; digit 5 at exponent -8 gives leading -8 and "5e-8".
        if (leading >= -6 && leading <= 20) {
            if (exponent >= 0)
                return sign + digits + std::string(static_cast<std::size_t>(exponent), '0');
            if (leading >= 0)
                return sign + digits.substr(0, static_cast<std::size_t>(leading + 1)) + "." +
                       digits.substr(static_cast<std::size_t>(leading + 1));
            // e.g. digit 5 at exponent -3: leading -3, two zeros after the point, "0.005".
            return sign + "0." + std::string(static_cast<std::size_t>(-leading - 1), '0') + digits;
        }
        std::string text = sign + digits.substr(0, 1);
        if (count > 1)
            text += "." + digits.substr(1);
        return text + "e" + std::to_string(leading);
    }

private:
    // Text as ReadDecimal reads it; the arithmetic's own results may pass
    // its length limits and are read whole all the same.
    void Read(const std::string& text)
    {
        DecimalParts parts;
        ReadDecimal(text, parts);
        const auto first = parts.digits.find_first_not_of('0');
        // No nonzero digit reads as zero with exponent 0, so mpz_set_str never gets an empty
        // string.
        if (first == std::string::npos) {
            mpz_set_ui(m_mantissa, 0);
            m_exponent = 0;
            return;
        }
        mpz_set_str(m_mantissa, parts.digits.c_str() + first, 10);
        if (parts.negative)
            mpz_neg(m_mantissa, m_mantissa);
        m_exponent = parts.exponent - parts.fraction;
    }
};

Decimal Sum(const std::string& a, const std::string& b, bool subtract)
{
    Decimal x(a);
    Decimal y(b);
    // Aligning to the smaller exponent only appends zeros, so the sum is exact: 15e-1 plus 2e1
    // runs as 15e-1 + 200e-1 = 215e-1.
    const long e = x.m_exponent < y.m_exponent ? x.m_exponent : y.m_exponent;
    x.Align(e);
    y.Align(e);
    if (subtract)
        mpz_sub(x.m_mantissa, x.m_mantissa, y.m_mantissa);
    else
        mpz_add(x.m_mantissa, x.m_mantissa, y.m_mantissa);
    return x;
}

// x.m_mantissa / divisor, rounded half away from zero: (2|m| + d) / 2d with
// the sign put back. Destroys divisor's value.
void RoundDown(Decimal& x, mpz_t divisor)
{
    // Floor of (2|m| + d) / 2d is |m| / d rounded half up; e.g. m = -7, d = 2 gives (14 + 2) / 4 =
    // 4, so -3.5 becomes -4.
    const int sign = mpz_sgn(x.m_mantissa);
    mpz_abs(x.m_mantissa, x.m_mantissa);
    mpz_mul_ui(x.m_mantissa, x.m_mantissa, 2);
    mpz_add(x.m_mantissa, x.m_mantissa, divisor);
    mpz_mul_ui(divisor, divisor, 2);
    mpz_fdiv_q(x.m_mantissa, x.m_mantissa, divisor);
    if (sign < 0)
        mpz_neg(x.m_mantissa, x.m_mantissa);
}

}  // namespace

int Compare(const std::string& a, const std::string& b)
{
    // Only the sign of the exact difference is used, so texts of different form but equal value
    // compare equal.
    const Decimal difference = Sum(a, b, true);
    return mpz_sgn(difference.m_mantissa);
}

std::string Add(const std::string& a, const std::string& b)
{
    return Sum(a, b, false).Text();
}

std::string Subtract(const std::string& a, const std::string& b)
{
    return Sum(a, b, true).Text();
}

std::string Half(const std::string& a)
{
    Decimal x(a);
    // Five times the mantissa at one lower exponent is exactly half: 3 becomes 15e-1, 1.5.
    mpz_mul_ui(x.m_mantissa, x.m_mantissa, 5);
    --x.m_exponent;
    return x.Text();
}

std::string MulDiv(const std::string& a, long numerator, long denominator, long quantum)
{
    Decimal x(a);
    mpz_mul_si(x.m_mantissa, x.m_mantissa, numerator);
    // When the product divides exactly the result keeps its own exponent, which may be finer than
    // the quantum.
    if (mpz_divisible_ui_p(x.m_mantissa, static_cast<unsigned long>(denominator)) != 0) {
        mpz_divexact_ui(x.m_mantissa, x.m_mantissa, static_cast<unsigned long>(denominator));
        return x.Text();
    }
    // The quotient of mantissa / denominator scaled to the quantum: the
    // mantissa gains zeros down to the quantum, or the denominator gains
    // them when the number already has finer digits.
    mpz_t divisor;
    mpz_init_set_ui(divisor, static_cast<unsigned long>(denominator));
    // e.g. 1 / 3 with quantum -5: the mantissa becomes 100000e-5, and RoundDown gives (200000 + 3)
    // / 6 = 33333, so "0.33333".
    if (x.m_exponent > quantum) {
        x.Align(quantum);
    } else if (x.m_exponent < quantum) {
        mpz_t scale;
        mpz_init(scale);
        mpz_ui_pow_ui(scale, 10, static_cast<unsigned long>(quantum - x.m_exponent));
        mpz_mul(divisor, divisor, scale);
        mpz_clear(scale);
    }
    RoundDown(x, divisor);
    mpz_clear(divisor);
    x.m_exponent = quantum;
    return x.Text();
}

std::string Rounded(const std::string& a, long quantum)
{
    Decimal x(a);
    // A number already in whole multiples of 10^quantum comes back unchanged.
    if (x.m_exponent >= quantum)
        return x.Text();
    mpz_t divisor;
    mpz_init(divisor);
    mpz_ui_pow_ui(divisor, 10, static_cast<unsigned long>(quantum - x.m_exponent));
    RoundDown(x, divisor);
    mpz_clear(divisor);
    x.m_exponent = quantum;
    return x.Text();
}

std::string Fixed(const std::string& a, long decimals)
{
    // Text dropped trailing zeros, so Align restores exponent -decimals before the digits are laid
    // out; e.g. 0.5 to 2 decimals gives mantissa 50, padded to 050, then "0.50".
    Decimal x(Rounded(a, -decimals));
    x.Align(-decimals);
    char* raw = mpz_get_str(nullptr, 10, x.m_mantissa);
    std::string digits(raw);
    void (*release)(void*, std::size_t) = nullptr;
    mp_get_memory_functions(nullptr, nullptr, &release);
    release(raw, digits.size() + 1);
    const bool negative = digits[0] == '-';
    if (negative)
        digits.erase(0, 1);
    // Pads with zeros so that at least one digit stands before the point.
    if (static_cast<long>(digits.size()) <= decimals)
        digits.insert(0, static_cast<std::size_t>(decimals) + 1 - digits.size(), '0');
    if (decimals > 0)
        digits.insert(digits.size() - static_cast<std::size_t>(decimals), ".");
    return (negative ? "-" : "") + digits;
}

double Ratio(const std::string& a, const std::string& b)
{
    const Decimal x(a);
    const Decimal y(b);
    if (mpz_sgn(y.m_mantissa) == 0)
        return mpz_sgn(x.m_mantissa) == 0 ? std::nan("") : std::copysign(HUGE_VAL, mpz_sgn(x.m_mantissa));
    long xBits = 0;
    long yBits = 0;
    // Each mantissa comes as a double of magnitude in [0.5, 1) and a power of two, so neither
    // double overflows however long the integer.
    const double mx = mpz_get_d_2exp(&xBits, x.m_mantissa);
    const double my = mpz_get_d_2exp(&yBits, y.m_mantissa);
    // The powers of two and of ten together, so that neither overflows on
    // its own when the two mantissas differ greatly in length.
    const double log2Scale =
        static_cast<double>(xBits - yBits) + static_cast<double>(x.m_exponent - y.m_exponent) * std::log2(10.0);
    return mx / my * std::exp2(log2Scale);
}

long Magnitude(const std::string& a)
{
    const Decimal x(a);
    if (mpz_sgn(x.m_mantissa) == 0)
        return LONG_MIN / 4;
    // sizeinbase may count one digit too many.
    long digits = static_cast<long>(mpz_sizeinbase(x.m_mantissa, 10));
    mpz_t power;
    mpz_init(power);
    mpz_ui_pow_ui(power, 10, static_cast<unsigned long>(digits - 1));
    if (mpz_cmpabs(x.m_mantissa, power) < 0)
        --digits;
    mpz_clear(power);
    // e.g. mantissa 42 at exponent -4 (0.0042): two digits, 42 is not below 10, so -4 + 2 - 1 =
    // -3.
    return x.m_exponent + digits - 1;
}

std::string Normalised(const std::string& a)
{
    // Reading and writing back once drops leading and trailing zeros and picks the positional or
    // scientific form.
    return Decimal(a).Text();
}

}  // namespace decimal_text
}  // namespace vexmira
