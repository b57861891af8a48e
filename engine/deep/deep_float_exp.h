#ifndef VEXMIRA_ENGINE_DEEP_DEEP_FLOAT_EXP_H
#define VEXMIRA_ENGINE_DEEP_DEEP_FLOAT_EXP_H

#include <bit>
#include <cmath>
#include <cstdint>

namespace vexmira {

// A complex number as a pair of double mantissas sharing one binary
// exponent: (re + i im) * 2^exp. Its range has no practical limit, so the
// differences of deep pixels (1e-10000 and smaller) neither underflow nor
// lose digits. Normalised values have max(|re|, |im|) in [1, 2); zero has
// re = im = 0 and exp = kZeroExp.
struct FloatExpComplex {
    double re = 0.0;
    double im = 0.0;
    std::int64_t exp = 0;
};

namespace float_exp {

constexpr std::int64_t kZeroExp = -(std::int64_t{1} << 60);
// Values below 2^kMinExp count as 0: far below any precision the renderer
// works at, and repeated squaring cannot overflow the exponent from there.
constexpr std::int64_t kMinExp = -(std::int64_t{1} << 50);

// 2^e as a double, for -1022 <= e <= 1023.
inline double Pow2(int e)
{
    return std::bit_cast<double>(static_cast<std::uint64_t>(e + 1023) << 52);
}

// 2^e, 0 below the normal range and a huge value above it.
inline double Pow2Clamped(std::int64_t e)
{
    if (e < -1022)
        return 0.0;
    if (e > 1023)
        return std::bit_cast<double>(static_cast<std::uint64_t>(2046) << 52);
    return Pow2(static_cast<int>(e));
}

// The binary exponent of a normal positive double.
inline int Exponent(double v)
{
    return static_cast<int>((std::bit_cast<std::uint64_t>(v) >> 52) & 0x7ff) - 1023;
}

inline FloatExpComplex Normalise(double re, double im, std::int64_t exp)
{
    const double m = std::fabs(re) > std::fabs(im) ? std::fabs(re) : std::fabs(im);
    if (m == 0.0)
        return {0.0, 0.0, kZeroExp};
    int e = Exponent(m);
    if (e == -1023) {
        // Subnormal: bring it into the normal range first.
        re *= Pow2(600);
        im *= Pow2(600);
        exp -= 600;
        e = Exponent(std::fabs(re) > std::fabs(im) ? std::fabs(re) : std::fabs(im));
    }
    if (exp + e < kMinExp)
        return {0.0, 0.0, kZeroExp};
    const double scale = Pow2(-e);
    return {re * scale, im * scale, exp + e};
}

inline FloatExpComplex FromDouble(double re, double im)
{
    return Normalise(re, im, 0);
}

inline bool IsZero(const FloatExpComplex& a)
{
    return a.exp == kZeroExp;
}

// The value as doubles: 0 below the double range (beyond it cannot occur
// for the sizes the renderer converts).
inline void ToDouble(const FloatExpComplex& a, double& re, double& im)
{
    if (a.exp < -1022) {
        // Two steps keep mantissas in range down to the subnormals.
        if (a.exp < -1074 - 2) {
            re = 0.0;
            im = 0.0;
            return;
        }
        const double s = Pow2(static_cast<int>(a.exp) + 60);
        re = a.re * s * Pow2(-60);
        im = a.im * s * Pow2(-60);
        return;
    }
    const double s = Pow2Clamped(a.exp);
    re = a.re * s;
    im = a.im * s;
}

inline FloatExpComplex Mul(const FloatExpComplex& a, const FloatExpComplex& b)
{
    if (IsZero(a) || IsZero(b))
        return {0.0, 0.0, kZeroExp};
    return Normalise(a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re, a.exp + b.exp);
}

inline FloatExpComplex Sqr(const FloatExpComplex& a)
{
    if (IsZero(a))
        return a;
    return Normalise(a.re * a.re - a.im * a.im, 2.0 * a.re * a.im, 2 * a.exp);
}

inline FloatExpComplex Add(const FloatExpComplex& a, const FloatExpComplex& b)
{
    if (IsZero(a))
        return b;
    if (IsZero(b))
        return a;
    const std::int64_t d = a.exp - b.exp;
    if (d >= 0) {
        if (d > 120)
            return a;
        const double s = Pow2(-static_cast<int>(d));
        return Normalise(a.re + b.re * s, a.im + b.im * s, a.exp);
    }
    if (d < -120)
        return b;
    const double s = Pow2(static_cast<int>(d));
    return Normalise(a.re * s + b.re, a.im * s + b.im, b.exp);
}

// |a|^2 as mantissa in [1, 2) (0 for zero) and exponent.
struct FloatExpReal {
    double mantissa = 0.0;
    std::int64_t exp = kZeroExp;
};

inline FloatExpReal Norm(const FloatExpComplex& a)
{
    if (IsZero(a))
        return {};
    const double n = a.re * a.re + a.im * a.im;  // in [1, 8)
    const int e = Exponent(n);
    return {n * Pow2(-e), 2 * a.exp + e};
}

inline bool Less(const FloatExpReal& a, const FloatExpReal& b)
{
    if (a.exp != b.exp)
        return a.exp < b.exp;
    return a.mantissa < b.mantissa;
}

}  // namespace float_exp
}  // namespace vexmira

#endif
