#include "engine/deep/map_feature.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <mpfr.h>

#include "engine/deep/decimal_text.h"
#include "engine/view/plane.h"

namespace vexmira {

namespace {

// The longest orbits searched for a Misiurewicz point's return, and its
// longest cycle: the search costs their product.
constexpr int kMisiurewiczSteps = 2000;
constexpr int kMisiurewiczPeriod = 16;
constexpr int kNewtonRounds = 100;

// A complex number of MPFR, freed on every path.
class Complex {
public:
    explicit Complex(long bits)
    {
        mpfr_init2(re, bits);
        mpfr_init2(im, bits);
        mpfr_set_zero(re, 1);
        mpfr_set_zero(im, 1);
    }
    Complex(const Complex& other)
    {
        mpfr_init2(re, mpfr_get_prec(other.re));
        mpfr_init2(im, mpfr_get_prec(other.im));
        Set(other);
    }
    Complex& operator=(const Complex&) = delete;
    ~Complex()
    {
        mpfr_clear(re);
        mpfr_clear(im);
    }
    void Set(const Complex& other)
    {
        mpfr_set(re, other.re, MPFR_RNDN);
        mpfr_set(im, other.im, MPFR_RNDN);
    }

    mpfr_t re;
    mpfr_t im;
};

// Scratch numbers for the operations below.
struct Scratch {
    explicit Scratch(long bits) { mpfr_inits2(bits, a, b, c, d, static_cast<mpfr_ptr>(nullptr)); }
    ~Scratch() { mpfr_clears(a, b, c, d, static_cast<mpfr_ptr>(nullptr)); }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    mpfr_t a, b, c, d;
};

// dz <- 2 z dz + 1, then z <- z^2 + c.
void Step(Complex& z, Complex& dz, const Complex& c, Scratch& s)
{
    mpfr_mul(s.a, z.re, dz.re, MPFR_RNDN);
    mpfr_mul(s.b, z.im, dz.im, MPFR_RNDN);
    mpfr_sub(s.a, s.a, s.b, MPFR_RNDN);
    mpfr_mul(s.b, z.re, dz.im, MPFR_RNDN);
    mpfr_mul(s.c, z.im, dz.re, MPFR_RNDN);
    mpfr_add(s.b, s.b, s.c, MPFR_RNDN);
    mpfr_mul_2ui(dz.re, s.a, 1, MPFR_RNDN);
    mpfr_add_ui(dz.re, dz.re, 1, MPFR_RNDN);
    mpfr_mul_2ui(dz.im, s.b, 1, MPFR_RNDN);
    mpfr_sqr(s.a, z.re, MPFR_RNDN);
    mpfr_sqr(s.b, z.im, MPFR_RNDN);
    mpfr_sub(s.a, s.a, s.b, MPFR_RNDN);
    mpfr_mul(s.b, z.re, z.im, MPFR_RNDN);
    mpfr_add(z.re, s.a, c.re, MPFR_RNDN);
    mpfr_mul_2ui(z.im, s.b, 1, MPFR_RNDN);
    mpfr_add(z.im, z.im, c.im, MPFR_RNDN);
}

// |a|^2 into out.
void Norm(mpfr_ptr out, const Complex& a, Scratch& s)
{
    mpfr_sqr(out, a.re, MPFR_RNDN);
    mpfr_sqr(s.d, a.im, MPFR_RNDN);
    mpfr_add(out, out, s.d, MPFR_RNDN);
}

// c <- c - h / g; the size of the step, as log2, into *log2Step.
bool NewtonStep(Complex& c, const Complex& h, const Complex& g, Scratch& s, double* log2Step)
{
    Norm(s.c, g, s);
    if (mpfr_zero_p(s.c))
        return false;
    mpfr_mul(s.a, h.re, g.re, MPFR_RNDN);
    mpfr_mul(s.b, h.im, g.im, MPFR_RNDN);
    mpfr_add(s.a, s.a, s.b, MPFR_RNDN);
    mpfr_div(s.a, s.a, s.c, MPFR_RNDN);
    mpfr_mul(s.b, h.im, g.re, MPFR_RNDN);
    mpfr_mul(s.d, h.re, g.im, MPFR_RNDN);
    mpfr_sub(s.b, s.b, s.d, MPFR_RNDN);
    mpfr_div(s.b, s.b, s.c, MPFR_RNDN);
    mpfr_sub(c.re, c.re, s.a, MPFR_RNDN);
    mpfr_sub(c.im, c.im, s.b, MPFR_RNDN);
    if (!mpfr_number_p(c.re) || !mpfr_number_p(c.im))
        return false;
    const long ea = mpfr_zero_p(s.a) ? -(1L << 40) : mpfr_get_exp(s.a);
    const long eb = mpfr_zero_p(s.b) ? -(1L << 40) : mpfr_get_exp(s.b);
    *log2Step = static_cast<double>(std::max(ea, eb));
    return true;
}

// Newton's method on h(c) = z(k + p) - z(k) (k = 0: z(p), a component's
// centre) from c; true when the steps fell below the precision.
bool Newton(Complex& c, int preperiod, int period, long bits, Scratch& s)
{
    for (int round = 0; round < kNewtonRounds; ++round) {
        Complex z(bits), dz(bits), zk(bits), dzk(bits);
        for (int n = 1; n <= preperiod + period; ++n) {
            Step(z, dz, c, s);
            if (n == preperiod) {
                zk.Set(z);
                dzk.Set(dz);
            }
        }
        mpfr_sub(z.re, z.re, zk.re, MPFR_RNDN);
        mpfr_sub(z.im, z.im, zk.im, MPFR_RNDN);
        mpfr_sub(dz.re, dz.re, dzk.re, MPFR_RNDN);
        mpfr_sub(dz.im, dz.im, dzk.im, MPFR_RNDN);
        if (mpfr_zero_p(z.re) && mpfr_zero_p(z.im))
            return true;
        double log2Step = 0.0;
        if (!NewtonStep(c, z, dz, s, &log2Step))
            return false;
        if (log2Step < -static_cast<double>(bits) + 12.0)
            return true;
    }
    return false;
}

// Whether |a - b| < radius |da - db|: the linear image of the disc around
// c reaches across the difference.
bool Surrounds(const Complex& a, const Complex& da, const Complex& b, const Complex& db, mpfr_srcptr radius2,
               Complex& t, Scratch& s)
{
    mpfr_sub(t.re, a.re, b.re, MPFR_RNDN);
    mpfr_sub(t.im, a.im, b.im, MPFR_RNDN);
    mpfr_t left;
    mpfr_init2(left, mpfr_get_prec(t.re));
    Norm(left, t, s);
    mpfr_sub(t.re, da.re, db.re, MPFR_RNDN);
    mpfr_sub(t.im, da.im, db.im, MPFR_RNDN);
    Norm(s.a, t, s);
    mpfr_mul(s.a, s.a, radius2, MPFR_RNDN);
    const bool inside = mpfr_less_p(left, s.a) != 0;
    mpfr_clear(left);
    return inside;
}

// Whether the orbit of 0 under c comes back to 0 (within half the
// precision's digits) in steps steps or fewer.
bool ReachesZero(const Complex& c, int steps, long bits, Scratch& s)
{
    Complex z(bits), dz(bits);
    for (int n = 1; n <= steps; ++n) {
        Step(z, dz, c, s);
        Norm(s.c, z, s);
        if (mpfr_zero_p(s.c) || mpfr_get_exp(s.c) < -bits / 2)
            return true;
    }
    return false;
}

std::string Text(mpfr_srcptr x, long bits)
{
    if (mpfr_zero_p(x))
        return "0";
    mpfr_exp_t exponent = 0;
    const auto digits = static_cast<std::size_t>(static_cast<double>(bits) * 0.30103) + 1;
    char* raw = mpfr_get_str(nullptr, &exponent, 10, digits, x, MPFR_RNDN);
    std::string mantissa(raw);
    mpfr_free_str(raw);
    std::string sign;
    if (mantissa[0] == '-') {
        sign = "-";
        mantissa.erase(0, 1);
    }
    return decimal_text::Normalised(sign + "0." + mantissa + "e" + std::to_string(exponent));
}

struct Candidate {
    bool found = false;
    int preperiod = 0;
    int period = 0;
};

}  // namespace

MapFeature FindMapFeature(const std::string& cx, const std::string& cy, const std::string& radius, int maxIter)
{
    MapFeature none;
    for (const std::string* text : {&cx, &cy, &radius}) {
        if (!CheckDecimal(*text).empty())
            return none;
    }
    if (decimal_text::Compare(radius, "0") <= 0)
        return none;
    // Bits below the radius, and those of C's own digits.
    const long depth = static_cast<long>(-static_cast<double>(decimal_text::Magnitude(radius)) * 3.33);
    const long bits = std::max(128L, depth + 64 + 64);
    Scratch s(bits);
    Complex pointer(bits);
    mpfr_set_str(pointer.re, cx.c_str(), 10, MPFR_RNDN);
    mpfr_set_str(pointer.im, cy.c_str(), 10, MPFR_RNDN);
    mpfr_t radius2;
    mpfr_init2(radius2, bits);
    mpfr_set_str(radius2, radius.c_str(), 10, MPFR_RNDN);
    mpfr_sqr(radius2, radius2, MPFR_RNDN);

    // The orbit of 0 with dz/dc, as far as the search needs it.
    Candidate centre;
    Candidate misiurewicz;
    {
        std::vector<Complex> zs;
        std::vector<Complex> dzs;
        const int steps = std::max(1, std::min(maxIter, 1 << 20));
        Complex z(bits), dz(bits), t(bits);
        Complex zero(bits);
        zs.reserve(static_cast<std::size_t>(std::min(steps, kMisiurewiczSteps)) + 1);
        dzs.reserve(zs.capacity());
        zs.push_back(z);
        dzs.push_back(dz);
        for (int n = 1; n <= steps && !(centre.found && (misiurewicz.found || n > kMisiurewiczSteps)); ++n) {
            Step(z, dz, pointer, s);
            Norm(s.a, z, s);
            if (mpfr_cmp_ui(s.a, 10000) > 0)
                break;
            if (!centre.found && Surrounds(z, dz, zero, zero, radius2, t, s))
                centre = {true, 0, n};
            if (n <= kMisiurewiczSteps) {
                zs.push_back(z);
                dzs.push_back(dz);
                for (int p = 1; !misiurewicz.found && p <= kMisiurewiczPeriod && n - p >= 1; ++p) {
                    if (Surrounds(z, dz, zs[n - p], dzs[n - p], radius2, t, s))
                        misiurewicz = {true, n - p, p};
                }
            }
        }
    }

    // Each candidate refined; the nearer one within twice the radius wins.
    MapFeature best;
    mpfr_t bestDistance;
    mpfr_init2(bestDistance, bits);
    mpfr_mul_ui(bestDistance, radius2, 4, MPFR_RNDN);
    for (const Candidate& candidate : {centre, misiurewicz}) {
        if (!candidate.found)
            continue;
        Complex c(pointer);
        if (!Newton(c, candidate.preperiod, candidate.period, bits, s))
            continue;
        // The orbit of a component's centre repeats from 0 on, so it
        // solves a Misiurewicz point's equation too: such a point is left
        // to the centre's search.
        if (candidate.preperiod > 0 && ReachesZero(c, candidate.preperiod + candidate.period, bits, s))
            continue;
        Complex d(bits);
        mpfr_sub(d.re, c.re, pointer.re, MPFR_RNDN);
        mpfr_sub(d.im, c.im, pointer.im, MPFR_RNDN);
        Norm(s.c, d, s);
        if (mpfr_less_p(s.c, bestDistance) == 0)
            continue;
        mpfr_set(bestDistance, s.c, MPFR_RNDN);
        best = {true, candidate.preperiod, candidate.period, Text(c.re, bits), Text(c.im, bits)};
    }
    mpfr_clears(radius2, bestDistance, static_cast<mpfr_ptr>(nullptr));
    mpfr_free_cache();
    return best;
}

}  // namespace vexmira
