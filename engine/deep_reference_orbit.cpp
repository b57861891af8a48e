/*
 * Computes the orbit Z(n+1) = Z(n)^2 + c in MPFR at a given precision and stores each point twice:
 * as an extended-exponent complex and as an interleaved re, im pair of doubles. Compute then calls
 * BuildSkips, which builds a tower of linear skips. Level 0 has one skip per step, and each higher
 * level merges adjacent pairs of the level below. Compute clears all three containers first, so
 * they always describe one orbit.
 */
#include "deep_reference_orbit.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace vexmira {

namespace {

using namespace float_exp;

// A pixel may skip step m only if the orbit stays well inside the escape
// disc after it: |Z(m+1)| <= 10, so z = Z + d cannot leave the disc of
// radius 100 during a skip.
constexpr double kSkipLimit2 = 100.0;

// Both parts take the larger of the two binary exponents, and the other mantissa is scaled down:
// er = 5, ei = 2 keeps mr and multiplies mi by 2^-3. A part more than 1000 places lower becomes 0,
// and a zero part plays no role in choosing the exponent.
FloatExpComplex FromMpfr(mpfr_srcptr re, mpfr_srcptr im)
{
    long er = 0;
    long ei = 0;
    const double mr = mpfr_zero_p(re) ? 0.0 : mpfr_get_d_2exp(&er, re, MPFR_RNDN);
    const double mi = mpfr_zero_p(im) ? 0.0 : mpfr_get_d_2exp(&ei, im, MPFR_RNDN);
    if (mr == 0.0 && mi == 0.0)
        return {0.0, 0.0, kZeroExp};
    if (mr == 0.0)
        return Normalise(0.0, mi, ei);
    if (mi == 0.0)
        return Normalise(mr, 0.0, er);
    const long e = std::max(er, ei);
    const long dr = er - e;
    const long di = ei - e;
    return Normalise(dr < -1000 ? 0.0 : mr * Pow2(static_cast<int>(dr)),
                     di < -1000 ? 0.0 : mi * Pow2(static_cast<int>(di)), e);
}

// Moves the double's own binary exponent into the 64-bit exponent, so a quotient of two mantissas
// is normalised again; zero gives the default value.
FloatExpReal RealOf(double mantissa, std::int64_t exp)
{
    if (mantissa == 0.0)
        return {};
    const int e = Exponent(mantissa);
    return {mantissa * Pow2(-e), exp + e};
}

// Exponents below -1022 give 0, so a radius too small for double reads as zero in the double copy.
double ToDoubleClamped(const FloatExpReal& r)
{
    if (r.mantissa == 0.0 || r.exp < -1022)
        return 0.0;
    return r.mantissa * Pow2Clamped(r.exp);
}

FloatExpReal Min(const FloatExpReal& a, const FloatExpReal& b)
{
    return Less(a, b) ? a : b;
}

}  // namespace

bool DeepReferenceOrbit::Compute(mpfr_srcptr startRe, mpfr_srcptr startIm, mpfr_srcptr cRe, mpfr_srcptr cIm, long bits,
                                 int maxLength)
{
    m_z.clear();
    m_zDouble.clear();
    m_skips.clear();
    mpfr_t x, y, xx, yy, xy, norm;
    mpfr_inits2(bits, x, y, xx, yy, xy, norm, static_cast<mpfr_ptr>(nullptr));
    mpfr_set(x, startRe, MPFR_RNDN);
    mpfr_set(y, startIm, MPFR_RNDN);
    bool ok = true;
    try {
        // At most 2^20 points are reserved, so a huge maxLength does not allocate everything up
        // front.
        m_z.reserve(static_cast<std::size_t>(std::min(maxLength, 1 << 20)));
        m_zDouble.reserve(m_z.capacity() * 2);
        for (;;) {
            const FloatExpComplex z = FromMpfr(x, y);
            m_z.push_back(z);
            double re = 0.0;
            double im = 0.0;
            ToDouble(z, re, im);
            m_zDouble.push_back(re);
            m_zDouble.push_back(im);
            if (static_cast<int>(m_z.size()) >= maxLength)
                break;
            // The first point is never tested, so the start alone cannot end the orbit; any later
            // point with |Z|^2 above 10000 in double ends it and is still kept.
            if (m_z.size() > 1 && re * re + im * im > 10000.0)
                break;
            // x is overwritten before y is formed, so the old product x*y is saved in xy first.
            mpfr_sqr(xx, x, MPFR_RNDN);
            mpfr_sqr(yy, y, MPFR_RNDN);
            mpfr_mul(xy, x, y, MPFR_RNDN);
            mpfr_sub(x, xx, yy, MPFR_RNDN);
            mpfr_add(x, x, cRe, MPFR_RNDN);
            mpfr_mul_2ui(y, xy, 1, MPFR_RNDN);
            mpfr_add(y, y, cIm, MPFR_RNDN);
        }
        BuildSkips();
    } catch (const std::bad_alloc&) {
        m_z.clear();
        m_zDouble.clear();
        m_skips.clear();
        ok = false;
    }
    mpfr_clears(x, y, xx, yy, xy, norm, static_cast<mpfr_ptr>(nullptr));
    return ok;
}

void DeepReferenceOrbit::BuildSkips()
{
    const int steps = Length() - 1;  // step m goes from Z(m) to Z(m+1)
    if (steps <= 0)
        return;
    std::vector<Skip> level(steps);
    for (int m = 0; m < steps; ++m) {
        Skip& s = level[m];
        const FloatExpComplex& z = m_z[m];
        const double nextRe = ZRe(m + 1);
        const double nextIm = ZIm(m + 1);
        // A step gets no skip (coefficient 0, radius 0) when Z(m) is zero, when Tiny(m) holds, or
        // when |Z(m+1)| exceeds 10.
        if (IsZero(z) || Tiny(m) || nextRe * nextRe + nextIm * nextIm > kSkipLimit2) {
            s.a = {0.0, 0.0, kZeroExp};
            s.radius2 = {};
            s.radius2Double = 0.0;
            continue;
        }
        // The coefficient is 2 Z(m), the derivative of z^2 at Z(m), made by raising the exponent
        // by one; the squared radius is |Z(m)|^2 shifted down by 106 places.
        s.a = {z.re, z.im, z.exp + 1};
        // R = 2^-53 |Z(m)|: the square d^2 is then below 2^-54 of 2 Z d.
        const FloatExpReal n = Norm(z);
        s.radius2 = {n.mantissa, n.exp - 106};
        s.radius2Double = ToDoubleClamped(s.radius2);
    }
    m_skips.push_back(std::move(level));
    // Each pass merges entries 2b and 2b+1 of the top level, and an odd last entry is not carried
    // up. With 5 steps the levels hold 5, 2 and 1 entries, the last one covering steps 0 to 3. The
    // loop stops after a level of one entry.
    for (;;) {
        // This is read afresh on each pass, because the push_back below may move the levels.
        const std::vector<Skip>& lower = m_skips.back();
        const int blocks = static_cast<int>(lower.size()) / 2;
        if (blocks == 0)
            break;
        std::vector<Skip> upper(blocks);
        for (int b = 0; b < blocks; ++b) {
            const Skip& x = lower[2 * b];
            const Skip& y = lower[2 * b + 1];
            Skip& s = upper[b];
            if (x.radius2.mantissa == 0.0 || y.radius2.mantissa == 0.0) {
                s.a = {0.0, 0.0, kZeroExp};
                s.radius2 = {};
                s.radius2Double = 0.0;
                continue;
            }
            // Applying x and then y multiplies d by A_x and then by A_y. The pair holds only where
            // d lies within x's radius and A_x d within y's, hence the minimum.
            s.a = Mul(y.a, x.a);
            // (R_y / |A_x|)^2 = R_y^2 / |A_x|^2.
            const FloatExpReal ax = Norm(x.a);
            const FloatExpReal ry = RealOf(y.radius2.mantissa / ax.mantissa, y.radius2.exp - ax.exp);
            s.radius2 = Min(x.radius2, ry);
            s.radius2Double = ToDoubleClamped(s.radius2);
        }
        m_skips.push_back(std::move(upper));
    }
}

}  // namespace vexmira
