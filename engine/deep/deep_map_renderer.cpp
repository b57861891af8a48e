#include "engine/deep/deep_map_renderer.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <limits>
#include <new>
#include <vector>

#include <mpfr.h>

#include "engine/deep/deep_float_exp.h"
#include "engine/deep/deep_reference_orbit.h"

namespace vexmira {

namespace {

using namespace float_exp;

// A positive real as mantissa in [1, 2) (0 for zero) and exponent: the
// skip radii, which reach any depth.
struct Size {
    double mantissa = 0.0;
    std::int64_t exp = kZeroExp;
};

Size SizeOf(double mantissa, std::int64_t exp)
{
    if (!(mantissa > 0.0))
        return {};
    const int e = Exponent(mantissa);
    return {mantissa * Pow2(-e), exp + e};
}

Size Abs(const FloatExpComplex& z)
{
    if (IsZero(z))
        return {};
    return SizeOf(std::sqrt(z.re * z.re + z.im * z.im), z.exp);
}

Size Times(const Size& a, const Size& b)
{
    if (a.mantissa == 0.0 || b.mantissa == 0.0)
        return {};
    return SizeOf(a.mantissa * b.mantissa, a.exp + b.exp);
}

Size Over(const Size& a, const Size& b)
{
    if (a.mantissa == 0.0 || b.mantissa == 0.0)
        return {};
    return SizeOf(a.mantissa / b.mantissa, a.exp - b.exp);
}

bool Below(const Size& a, const Size& b)
{
    if (b.mantissa == 0.0)
        return false;
    if (a.mantissa == 0.0)
        return true;
    return a.exp != b.exp ? a.exp < b.exp : a.mantissa < b.mantissa;
}

// a - b, or 0 where b is not below a.
Size Minus(const Size& a, const Size& b)
{
    if (!Below(b, a))
        return {};
    if (b.mantissa == 0.0)
        return a;
    const std::int64_t d = b.exp - a.exp;  // <= 0
    if (d < -120)
        return a;
    return SizeOf(a.mantissa - b.mantissa * Pow2(static_cast<int>(d)), a.exp);
}

FloatExpReal Squared(const Size& r)
{
    if (r.mantissa == 0.0)
        return {};
    const double s = r.mantissa * r.mantissa;
    const int e = Exponent(s);
    return {s * Pow2(-e), 2 * r.exp + e};
}

double ToDoubleClamped(const FloatExpReal& r)
{
    if (r.mantissa == 0.0 || r.exp < -1022)
        return 0.0;
    return r.mantissa * Pow2Clamped(r.exp);
}

// A skip may start at step m only while the orbit stays well inside the
// escape disc after it (|Z(m+1)| <= 10), so that no pixel near it escapes
// within the block.
constexpr double kSkipLimit2 = 100.0;
// Differences held in doubles between these bounds (their squares stay in
// range), as mantissa and exponent outside them.
constexpr std::int64_t kSmallExp = -480;
constexpr std::int64_t kLargeExp = 400;
constexpr std::int64_t kTinyExp = -400;
constexpr std::int64_t kHugeExp = 400;

bool InDoubleRange(std::int64_t exp)
{
    return exp >= kSmallExp && exp < kLargeExp;
}

}  // namespace

// The reference orbit Z(0) = 0, Z(k+1) = Z(k)^2 + C of the window's centre
// C, and the tables of merged linear steps. One step from m maps a pixel's
// difference d to 2 Z(m) d + dc, leaving out d^2: below R = 2^-53 |Z(m)|,
// d^2 is under 2^-54 of the linear term. Merging x then y gives
// A = A_y A_x, B = A_y B_x + B_y, and a radius within which d stays inside
// y's after x: R = min(R_x, (R_y - |B_x| dcMax) / |A_x|), dcMax the largest
// |dc| of the picture.
class DeepMapOrbit {
public:
    struct Skip {
        FloatExpComplex a;
        FloatExpComplex b;
        FloatExpReal radius2;  // R^2; mantissa 0 where no skip is allowed
        double radius2Double;  // R^2 as a double, 0 below its range
        Size radius;
    };

    bool Compute(mpfr_srcptr cRe, mpfr_srcptr cIm, long bits, int maxLength, const std::atomic<bool>* cancel,
                 const OrbitProgress* progress)
    {
        mpfr_t x, y, s, d, xy;
        mpfr_inits2(bits, x, y, s, d, xy, static_cast<mpfr_ptr>(nullptr));
        mpfr_set_zero(x, 1);
        mpfr_set_zero(y, 1);
        bool ok = true;
        try {
            m_z.reserve(static_cast<std::size_t>(std::min(maxLength, 1 << 20)));
            for (;;) {
                const FloatExpComplex z = FromMpfr(x, y);
                m_z.push_back(z);
                double re = 0.0;
                double im = 0.0;
                ToDouble(z, re, im);
                m_zDouble.push_back(re);
                m_zDouble.push_back(im);
                const int k = Length() - 1;
                if (progress != nullptr)
                    (*progress)(k);
                if (k + 1 >= maxLength || (k > 0 && re * re + im * im > 10000.0))
                    break;
                if (cancel != nullptr && cancel->load(std::memory_order_relaxed)) {
                    ok = false;
                    break;
                }
                // x^2 - y^2 as (x + y)(x - y).
                mpfr_add(s, x, y, MPFR_RNDN);
                mpfr_sub(d, x, y, MPFR_RNDN);
                mpfr_mul(xy, x, y, MPFR_RNDN);
                mpfr_mul(x, s, d, MPFR_RNDN);
                mpfr_add(x, x, cRe, MPFR_RNDN);
                mpfr_mul_2ui(y, xy, 1, MPFR_RNDN);
                mpfr_add(y, y, cIm, MPFR_RNDN);
            }
        } catch (const std::bad_alloc&) {
            ok = false;
        }
        mpfr_clears(x, y, s, d, xy, static_cast<mpfr_ptr>(nullptr));
        return ok;
    }

    bool BuildSkips(const Size& dcMax)
    {
        try {
            const int steps = Length() - 1;
            if (steps <= 0)
                return true;
            std::vector<Skip> level(steps);
            for (int m = 0; m < steps; ++m) {
                Skip& s = level[m];
                const FloatExpComplex& z = m_z[m];
                const double nextRe = ZRe(m + 1);
                const double nextIm = ZIm(m + 1);
                s.a = IsZero(z) ? z : FloatExpComplex{z.re, z.im, z.exp + 1};
                s.b = FromDouble(1.0, 0.0);
                if (IsZero(z) || Tiny(m) || nextRe * nextRe + nextIm * nextIm > kSkipLimit2) {
                    s.radius = {};
                } else {
                    const Size r = Abs(z);
                    s.radius = {r.mantissa, r.exp - 53};
                }
                Finish(s);
            }
            m_skips.push_back(std::move(level));
            for (;;) {
                const std::vector<Skip>& lower = m_skips.back();
                const int blocks = static_cast<int>(lower.size()) / 2;
                if (blocks == 0)
                    break;
                std::vector<Skip> upper(blocks);
                for (int b = 0; b < blocks; ++b) {
                    const Skip& x = lower[2 * b];
                    const Skip& y = lower[2 * b + 1];
                    Skip& s = upper[b];
                    s.a = Mul(y.a, x.a);
                    s.b = Add(Mul(y.a, x.b), y.b);
                    if (x.radius.mantissa == 0.0 || y.radius.mantissa == 0.0) {
                        s.radius = {};
                    } else {
                        const Size within = Over(Minus(y.radius, Times(Abs(x.b), dcMax)), Abs(x.a));
                        s.radius = Below(within, x.radius) ? within : x.radius;
                    }
                    Finish(s);
                }
                m_skips.push_back(std::move(upper));
            }
        } catch (const std::bad_alloc&) {
            return false;
        }
        return true;
    }

    int Length() const { return static_cast<int>(m_z.size()); }
    const FloatExpComplex& Z(int m) const { return m_z[m]; }
    double ZRe(int m) const { return m_zDouble[2 * m]; }
    double ZIm(int m) const { return m_zDouble[2 * m + 1]; }
    bool Tiny(int m) const { return m_z[m].exp < kTinyExp; }
    bool Huge(int m) const { return m_z[m].exp > kHugeExp; }
    int Levels() const { return static_cast<int>(m_skips.size()); }
    const Skip* SkipAt(int level, int block) const
    {
        const std::vector<Skip>& l = m_skips[level];
        return block < static_cast<int>(l.size()) ? &l[block] : nullptr;
    }

private:
    static void Finish(Skip& s)
    {
        s.radius2 = Squared(s.radius);
        s.radius2Double = ToDoubleClamped(s.radius2);
    }

    std::vector<FloatExpComplex> m_z;
    std::vector<double> m_zDouble;
    std::vector<std::vector<Skip>> m_skips;
};

namespace {

// One pixel: its step on the reference and its own count, its difference
// (as mantissa and exponent while small, else in doubles), and its dc.
struct MapWalk {
    int m;
    int n;
    bool small;
    FloatExpComplex delta;
    double dr;
    double di;
    FloatExpComplex dc;
    double dcr;  // dc in doubles (0 below their range, where it no longer
    double dci;  // counts beside a difference in the double range)
    long long index;
};

// Where the difference d is held from here: doubles when it and the
// reference fit, mantissa and exponent otherwise.
[[gnu::always_inline]] inline void Keep(MapWalk& p, const FloatExpComplex& d, bool hugeReference)
{
    if (InDoubleRange(d.exp) && !hugeReference) {
        p.small = false;
        ToDouble(d, p.dr, p.di);
    } else {
        p.small = true;
        p.delta = d;
    }
}

template <class Fits>
int LongestSkip(const DeepMapOrbit& orbit, int m, int stepsLeft, Fits fits)
{
    const int top = orbit.Levels() - 1;
    int level = m == 0 ? top : std::min(std::countr_zero(static_cast<unsigned>(m)), top);
    for (; level >= 0; --level) {
        if (stepsLeft < (1 << level))
            continue;
        const DeepMapOrbit::Skip* skip = orbit.SkipAt(level, m >> level);
        if (skip != nullptr && fits(*skip))
            return level;
    }
    return -1;
}

// One move of a pixel: a step, a skip, or a move back to the reference's
// start. The escape step, 0 for a pixel inside at the limit, -1 to go on.
template <bool kSkipTables>
int Move(MapWalk& p, const DeepMapOrbit& orbit, int maxIter, std::uint64_t& work, double& escapeNorm)
{
    const int m = p.m;
    if (!p.small) {
        const double zr = orbit.ZRe(m) + p.dr;
        const double zi = orbit.ZIm(m) + p.di;
        const double zz = zr * zr + zi * zi;
        if (p.n > 0 && zz > 10000.0) {
            escapeNorm = zz;
            return p.n;
        }
        if (p.n >= maxIter)
            return 0;
        const double dd = p.dr * p.dr + p.di * p.di;
        if (m != 0 && (m == orbit.Length() - 1 || orbit.Tiny(m) || zz < dd)) {
            p.m = 0;
            Keep(p, FromDouble(zr, zi), orbit.Huge(0));
            return -1;
        }
        ++work;
        if constexpr (kSkipTables) {
            const DeepMapOrbit::Skip* first = orbit.SkipAt(0, m);
            if (first != nullptr && dd < first->radius2Double) {
                const int level = LongestSkip(orbit, m, maxIter - p.n,
                                              [dd](const DeepMapOrbit::Skip& s) { return dd < s.radius2Double; });
                if (level >= 0) {
                    const DeepMapOrbit::Skip& s = *orbit.SkipAt(level, m >> level);
                    p.m += 1 << level;
                    p.n += 1 << level;
                    Keep(p, Add(Mul(s.a, FromDouble(p.dr, p.di)), Mul(s.b, p.dc)), orbit.Huge(p.m));
                    return -1;
                }
            }
        }
        const double ar = orbit.ZRe(m);
        const double ai = orbit.ZIm(m);
        const double nr = 2.0 * (ar * p.dr - ai * p.di) + (p.dr * p.dr - p.di * p.di) + p.dcr;
        const double ni = 2.0 * (ar * p.di + ai * p.dr) + 2.0 * p.dr * p.di + p.dci;
        ++p.m;
        ++p.n;
        const double nn = nr * nr + ni * ni;
        if (nn < std::ldexp(1.0, 2 * kSmallExp) || nn >= std::ldexp(1.0, 2 * kLargeExp) || orbit.Huge(p.m)) {
            p.small = true;
            p.delta = FromDouble(nr, ni);
        } else {
            p.dr = nr;
            p.di = ni;
        }
        return -1;
    }
    const FloatExpComplex z = Add(orbit.Z(m), p.delta);
    if (p.n > 0 && z.exp >= 5) {
        double re = 0.0;
        double im = 0.0;
        ToDouble(z, re, im);
        if (re * re + im * im > 10000.0) {
            escapeNorm = re * re + im * im;
            return p.n;
        }
    }
    if (p.n >= maxIter)
        return 0;
    const FloatExpReal dd = Norm(p.delta);
    if (m != 0 && (m == orbit.Length() - 1 || orbit.Tiny(m) || Less(Norm(z), dd))) {
        p.m = 0;
        Keep(p, z, orbit.Huge(0));
        return -1;
    }
    ++work;
    if constexpr (kSkipTables) {
        const int level =
            LongestSkip(orbit, m, maxIter - p.n, [&dd](const DeepMapOrbit::Skip& s) { return Less(dd, s.radius2); });
        if (level >= 0) {
            const DeepMapOrbit::Skip& s = *orbit.SkipAt(level, m >> level);
            p.m += 1 << level;
            p.n += 1 << level;
            Keep(p, Add(Mul(s.a, p.delta), Mul(s.b, p.dc)), orbit.Huge(p.m));
            return -1;
        }
    }
    // d' = 2 Z(m) d + d^2 + dc.
    const FloatExpComplex& zm = orbit.Z(m);
    const FloatExpComplex twoZ{zm.re, zm.im, IsZero(zm) ? kZeroExp : zm.exp + 1};
    const FloatExpComplex next = Add(Add(Mul(twoZ, p.delta), Sqr(p.delta)), p.dc);
    ++p.m;
    ++p.n;
    Keep(p, next, orbit.Huge(p.m));
    return -1;
}

class MpfrNumbers {
public:
    MpfrNumbers(long bits, int count) : m_vars(static_cast<std::size_t>(count))
    {
        for (mpfr_t& v : m_vars)
            mpfr_init2(v, bits);
    }
    ~MpfrNumbers()
    {
        for (mpfr_t& v : m_vars)
            mpfr_clear(v);
    }
    MpfrNumbers(const MpfrNumbers&) = delete;
    MpfrNumbers& operator=(const MpfrNumbers&) = delete;
    mpfr_ptr operator[](int n) { return m_vars[static_cast<std::size_t>(n)]; }

private:
    std::vector<mpfr_t> m_vars;
};

}  // namespace

DeepMapRenderer::DeepMapRenderer() = default;
DeepMapRenderer::~DeepMapRenderer() = default;

bool DeepMapRenderer::Prepare(const DeepView& view, int width, int height, int maxIter, std::string* error,
                              const std::atomic<bool>* cancel, const OrbitProgress* progress)
{
    m_orbit.reset();
    const auto fail = [error](const std::string& text) {
        if (error)
            *error = text;
        return false;
    };
    if (width < 1 || height < 1)
        return fail("the grid must be at least 1x1");
    if (maxIter < 0)
        return fail("the iteration limit must not be negative");
    // The Julia renderer's reading of the view: its checks, and a precision
    // that holds the grid's resolution at twice the depth, which keeps the
    // reference exact well past what the map needs.
    {
        DeepRenderer check;
        if (!check.Prepare(view, width, height, 0, error))
            return false;
    }
    const long bits = WorkingPrecisionBits(view);
    if (bits == 0)
        return fail("the window is too deep to compute");

    const auto started = std::chrono::steady_clock::now();
    enum { kXMin, kXMax, kYMin, kYMax, kMidX, kMidY, kT, kD };
    MpfrNumbers v(bits, 8);
    mpfr_set_str(v[kXMin], view.xMin.c_str(), 10, MPFR_RNDN);
    mpfr_set_str(v[kXMax], view.xMax.c_str(), 10, MPFR_RNDN);
    mpfr_set_str(v[kYMin], view.yMin.c_str(), 10, MPFR_RNDN);
    mpfr_set_str(v[kYMax], view.yMax.c_str(), 10, MPFR_RNDN);
    mpfr_add(v[kMidX], v[kXMin], v[kXMax], MPFR_RNDN);
    mpfr_div_2ui(v[kMidX], v[kMidX], 1, MPFR_RNDN);
    mpfr_add(v[kMidY], v[kYMin], v[kYMax], MPFR_RNDN);
    mpfr_div_2ui(v[kMidY], v[kMidY], 1, MPFR_RNDN);

    // Grid steps as mantissa * 2^exp with one shared exponent, and the
    // offset of point (0, 0) from the centre in grid steps.
    mpfr_sub(v[kD], v[kXMax], v[kXMin], MPFR_RNDN);
    mpfr_div_si(v[kD], v[kD], width, MPFR_RNDN);
    long ex = 0;
    const double mx = mpfr_get_d_2exp(&ex, v[kD], MPFR_RNDN);
    mpfr_sub(v[kT], v[kXMin], v[kMidX], MPFR_RNDN);
    mpfr_div(v[kT], v[kT], v[kD], MPFR_RNDN);
    m_originX = mpfr_get_d(v[kT], MPFR_RNDN);
    mpfr_sub(v[kD], v[kYMax], v[kYMin], MPFR_RNDN);
    mpfr_div_si(v[kD], v[kD], height, MPFR_RNDN);
    long ey = 0;
    const double my = mpfr_get_d_2exp(&ey, v[kD], MPFR_RNDN);
    mpfr_sub(v[kT], v[kYMin], v[kMidY], MPFR_RNDN);
    mpfr_div(v[kT], v[kT], v[kD], MPFR_RNDN);
    m_originY = mpfr_get_d(v[kT], MPFR_RNDN);
    const long e = std::max(ex, ey);
    m_stepExp = e;
    m_stepX = ex - e < -1000 ? 0.0 : mx * Pow2(static_cast<int>(ex - e));
    m_stepY = ey - e < -1000 ? 0.0 : my * Pow2(static_cast<int>(ey - e));

    const int length = maxIter < std::numeric_limits<int>::max() ? std::max(maxIter + 1, 2) : maxIter;
    auto orbit = std::make_unique<DeepMapOrbit>();
    if (!orbit->Compute(v[kMidX], v[kMidY], bits, length, cancel, progress))
        return fail(cancel != nullptr && cancel->load(std::memory_order_relaxed)
                        ? "cancelled"
                        : "not enough memory for the reference orbit");
    // The largest |dc| of the picture: the half diagonal, with a grid step's
    // margin for the points between grid points.
    const double halfX = (std::fabs(m_originX) + 1.0) * std::fabs(m_stepX);
    const double halfY = (std::fabs(m_originY) + 1.0) * std::fabs(m_stepY);
    const Size dcMax = SizeOf(std::sqrt(halfX * halfX + halfY * halfY), m_stepExp);
    if (!orbit->BuildSkips(dcMax))
        return fail("not enough memory for the reference orbit");
    mpfr_free_cache();
    m_orbit = std::move(orbit);
    m_nWidth = width;
    m_nHeight = height;
    m_nMaxIter = maxIter;
    m_nBits = bits;
    m_referenceSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    return true;
}

bool DeepMapRenderer::EscapeSteps(int rowBegin, int rowEnd, const SampleRecords& out, DeepStats* stats,
                                  const std::atomic<bool>* cancel) const
{
    static constexpr double kZero[1] = {0.0};
    return EscapeStepsAt(rowBegin, rowEnd, kZero, kZero, out, stats, cancel);
}

bool DeepMapRenderer::EscapeStepsAt(int rowBegin, int rowEnd, std::span<const double> fx, std::span<const double> fy,
                                    const SampleRecords& out, DeepStats* stats, const std::atomic<bool>* cancel) const
{
    if (!Prepared() || rowEnd <= rowBegin || fx.empty() || fy.empty())
        return true;
    return m_bSkipTables ? Walk<true>(rowBegin, rowEnd, fx, fy, out, stats, cancel)
                         : Walk<false>(rowBegin, rowEnd, fx, fy, out, stats, cancel);
}

template <bool kSkipTables>
bool DeepMapRenderer::Walk(int rowBegin, int rowEnd, std::span<const double> fx, std::span<const double> fy,
                           const SampleRecords& out, DeepStats* stats, const std::atomic<bool>* cancel) const
{
    const DeepMapOrbit& orbit = *m_orbit;
    const long long columns = static_cast<long long>(m_nWidth + 1) * static_cast<long long>(fx.size());
    const long long total = columns * (rowEnd - rowBegin) * static_cast<long long>(fy.size());
    long long next = 0;
    std::uint64_t work = 0;
    std::uint64_t iterations = 0;

    const auto start = [&](long long index, MapWalk& p) {
        const long long row = index / columns;
        const long long column = index % columns;
        const int j = rowBegin + static_cast<int>(row / static_cast<long long>(fy.size()));
        const double offsetY = fy[static_cast<std::size_t>(row % static_cast<long long>(fy.size()))];
        const int i = static_cast<int>(column / static_cast<long long>(fx.size()));
        const double offsetX = fx[static_cast<std::size_t>(column % static_cast<long long>(fx.size()))];
        p.m = 0;
        p.n = 0;
        p.dc = Normalise((m_originX + i + offsetX) * m_stepX, (m_originY + j + offsetY) * m_stepY, m_stepExp);
        ToDouble(p.dc, p.dcr, p.dci);
        // Every orbit starts at 0, the reference's start: d = 0. The first
        // step makes d = dc, so the pixel starts where dc is held.
        p.small = !InDoubleRange(p.dc.exp) || orbit.Huge(0);
        p.dr = 0.0;
        p.di = 0.0;
        p.delta = {0.0, 0.0, kZeroExp};
        p.index = index;
    };

    constexpr int kInFlight = 4;
    MapWalk walks[kInFlight];
    int open = 0;
    while (open < kInFlight && next < total)
        start(next++, walks[open++]);
    constexpr int kRoundsPerCancelLook = 256;
    int roundsToCancelLook = kRoundsPerCancelLook;
    while (open > 0) {
        if (cancel != nullptr && --roundsToCancelLook == 0) {
            if (cancel->load(std::memory_order_relaxed))
                return false;
            roundsToCancelLook = kRoundsPerCancelLook;
        }
        for (int w = 0; w < open;) {
            double escapeNorm = 0.0;
            const int k = Move<kSkipTables>(walks[w], orbit, m_nMaxIter, work, escapeNorm);
            if (k < 0) {
                ++w;
                continue;
            }
            const long long index = walks[w].index;
            out.steps[index] = k;
            if (out.escapeNorm != nullptr)
                out.escapeNorm[index] = escapeNorm;
            // The derivative with respect to c is not carried through the
            // skips: the map is never drawn with a colouring that reads it.
            if (out.derivativeLog2 != nullptr)
                out.derivativeLog2[index] = 0.0;
            iterations += k == 0 ? static_cast<std::uint64_t>(m_nMaxIter) : static_cast<std::uint64_t>(k);
            if (next < total) {
                start(next++, walks[w]);
                ++w;
            } else {
                walks[w] = walks[--open];
            }
        }
    }
    if (stats) {
        stats->pixels += static_cast<std::uint64_t>(total);
        stats->iterations += iterations;
        stats->steps += work;
    }
    return true;
}

}  // namespace vexmira
