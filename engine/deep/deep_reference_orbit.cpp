#include "engine/deep/deep_reference_orbit.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <limits>
#include <memory>
#include <new>
#include <system_error>
#include <thread>

namespace vexmira {

namespace {

using namespace float_exp;

// A pixel may skip step m only if the orbit stays well inside the escape
// disc after it: |Z(m+1)| <= 10, so z = Z + d cannot leave the disc of
// radius 100 during a skip.
constexpr double kSkipLimit2 = 100.0;
// |Z|^2 from which the margin to the bailout is kept: below it a pixel
// whose |z|^2 is near the bailout differs from Z by as much as Z itself,
// and the margin would not make its doubles any finer.
constexpr double kMarginFrom = 2500.0;

FloatExpReal RealOf(double mantissa, std::int64_t exp)
{
    if (mantissa == 0.0)
        return {};
    const int e = Exponent(mantissa);
    return {mantissa * Pow2(-e), exp + e};
}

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

FloatExpComplex FromMpfr(mpfr_srcptr re, mpfr_srcptr im)
{
    long er = 0;
    long ei = 0;
    const double mr = mpfr_zero_p(re) ? 0.0 : mpfr_get_d_2exp(&er, re, MPFR_RNDN);
    const double mi = mpfr_zero_p(im) ? 0.0 : mpfr_get_d_2exp(&ei, im, MPFR_RNDN);
    if (mr == 0.0 && mi == 0.0)
        return {0.0, 0.0, float_exp::kZeroExp};
    if (mr == 0.0)
        return float_exp::Normalise(0.0, mi, ei);
    if (mi == 0.0)
        return float_exp::Normalise(mr, 0.0, er);
    const long e = std::max(er, ei);
    const long dr = er - e;
    const long di = ei - e;
    return float_exp::Normalise(dr < -1000 ? 0.0 : mr * float_exp::Pow2(static_cast<int>(dr)),
                                di < -1000 ? 0.0 : mi * float_exp::Pow2(static_cast<int>(di)), e);
}

double DeepReferenceOrbit::Log2Abs(const FloatExpComplex& z)
{
    if (IsZero(z))
        return -std::numeric_limits<double>::infinity();
    return static_cast<double>(z.exp) + 0.5 * std::log2(z.re * z.re + z.im * z.im);
}

double DeepReferenceOrbit::NextScale(double scale, const FloatExpComplex& z)
{
    return scale + std::max(Log2Abs(z) + 1.0, scale);
}

double DeepReferenceOrbit::Log2Scale(int m) const
{
    if (!m_cycleScales.empty() && m >= m_scaleCycleStart)
        return m_cycleScales[(m - m_scaleCycleStart) % m_period];
    double scale = m_scaleMarks[m / kScaleMark];
    for (int n = m / kScaleMark * kScaleMark + 1; n <= m; ++n)
        scale = NextScale(scale, Z(n - 1));
    return scale;
}

FloatExpComplex DeepReferenceOrbit::WideZ(int i) const
{
    const auto at = std::lower_bound(m_wideZ.begin(), m_wideZ.end(), i,
                                     [](const std::pair<int, FloatExpComplex>& w, int n) { return w.first < n; });
    return at->second;
}

namespace {

// The two multiplications of a step, (x + y)(x - y) and x y, are
// independent: at large precisions a second thread takes x y while the
// first takes the other. Below kParallelBits the handing over costs more
// than it saves (measured: a multiplication at 16,000 bits takes about
// 20 us, a wake-up of a waiting thread several).
constexpr long kParallelBits = 16'000;

class SecondMultiplier {
public:
    SecondMultiplier() : m_thread([this] { Run(); }) {}
    ~SecondMultiplier()
    {
        m_state.store(kQuit, std::memory_order_release);
        m_state.notify_one();
        m_thread.join();
    }
    SecondMultiplier(const SecondMultiplier&) = delete;
    SecondMultiplier& operator=(const SecondMultiplier&) = delete;

    // out = a b on the second thread; a and b are only read until Wait.
    void Start(mpfr_ptr out, mpfr_srcptr a, mpfr_srcptr b)
    {
        m_out = out;
        m_a = a;
        m_b = b;
        m_state.store(kWork, std::memory_order_release);
        m_state.notify_one();
    }
    // Throws std::bad_alloc when the multiplication ran out of memory.
    void Wait()
    {
        int state = AwaitChange(kWork);
        if (state == kFailed) {
            m_state.store(kIdle, std::memory_order_relaxed);
            throw std::bad_alloc();
        }
    }

private:
    enum { kIdle, kWork, kFailed, kQuit };

    // The state once it is no longer `from`: a short spin first, as the
    // other thread is usually about to change it, then a sleep.
    int AwaitChange(int from)
    {
        for (int spin = 0; spin < 4096; ++spin) {
            const int state = m_state.load(std::memory_order_acquire);
            if (state != from)
                return state;
        }
        for (;;) {
            m_state.wait(from, std::memory_order_acquire);
            const int state = m_state.load(std::memory_order_acquire);
            if (state != from)
                return state;
        }
    }

    void Run()
    {
        for (;;) {
            if (AwaitChange(kIdle) == kQuit)
                return;
            int done = kIdle;
            try {
                mpfr_mul(m_out, m_a, m_b, MPFR_RNDN);
            } catch (...) {
                done = kFailed;
            }
            // A quit asked for during the work (the first thread ended by
            // an exception) ends the thread here.
            int expected = kWork;
            if (!m_state.compare_exchange_strong(expected, done, std::memory_order_acq_rel))
                return;
            m_state.notify_one();
        }
    }

    std::atomic<int> m_state{kIdle};
    mpfr_ptr m_out = nullptr;
    mpfr_srcptr m_a = nullptr;
    mpfr_srcptr m_b = nullptr;
    std::thread m_thread;
};

}  // namespace

bool DeepReferenceOrbit::Compute(mpfr_srcptr startRe, mpfr_srcptr startIm, mpfr_srcptr cRe, mpfr_srcptr cIm, long bits,
                                 double log2Scale, int maxLength, const std::atomic<bool>* cancel,
                                 const std::function<void(int)>* progress)
{
    Clear();
    // The precision of each step follows the finest difference that still
    // matters there: a difference s at step k becomes about |2 Z(k)| s at
    // step k + 1, or s^2 where Z(k) is closer to 0 than s (the square
    // folds the neighbourhood of 0). Z needs its magnitude's bits plus
    // log2(1 / s) plus a margin, never more than `bits`: deep orbits shed
    // most of their bits as they expand, and cost a fraction of a
    // full-precision orbit.
    const auto bitsFor = [bits](double log2Magnitude, double scale) {
        const double wanted = std::max(log2Magnitude, 0.0) - scale + kMarginBits;
        const long rounded = (static_cast<long>(std::max(wanted, 0.0)) / kPrecisionQuantum + 1) * kPrecisionQuantum;
        return std::clamp(rounded, static_cast<long>(MPFR_PREC_MIN) + 64, bits);
    };
    long prec = bitsFor(8.0, log2Scale);
    mpfr_t x, y, xx, yy, xy;
    mpfr_inits2(prec, x, y, xx, yy, xy, static_cast<mpfr_ptr>(nullptr));
    mpfr_set(x, startRe, MPFR_RNDN);
    mpfr_set(y, startIm, MPFR_RNDN);
    // The last kMaxPeriod values (x then y) at the precision they were
    // computed in. An orbit that repeats one of them bit for bit at the same
    // precision is continued by copying the cycle, which is what iterating
    // at that precision would give: an attracting cycle (the rabbit), or the
    // exact cycle of a preperiodic C such as i.
    std::vector<mpfr_t> recent(2 * kMaxPeriod);
    std::vector<double> recentScales(kMaxPeriod);  // their scales
    for (mpfr_t& r : recent)
        mpfr_init2(r, bits);
    // Longer cycles are found by Brent's method: one value kept and compared
    // with every later one, replaced whenever the distance reaches the next
    // power of two, so that a cycle of any length is seen within twice its
    // length once the orbit is on it.
    mpfr_t kept[2];
    mpfr_inits2(bits, kept[0], kept[1], static_cast<mpfr_ptr>(nullptr));
    int keptAt = -1;
    int keptDistance = kMaxPeriod;
    int precisionSince = 0;  // the step from which every value has `prec` bits
    bool lookForCycles = true;
    std::unique_ptr<SecondMultiplier> second;
    // On a busy machine the second thread may wait long for a processor:
    // the steps in two threads are timed in rounds, and a round where they
    // took more than kSlowerShare of what one thread would take leaves the
    // next steps to one thread, twice as many after each such round in a
    // row.
    constexpr int kRoundSteps = 8;
    constexpr int kFirstRest = 256;
    constexpr int kLongestRest = 1 << 16;
    constexpr double kSlowerShare = 0.85;
    int roundLeft = kRoundSteps;
    int restLeft = 0;
    int rest = kFirstRest;
    double ownSeconds = 0.0;
    double pairSeconds = 0.0;
    const auto step = [&] {
        // x^2 - y^2 as (x + y)(x - y): two multiplications a step
        // instead of three.
        const bool paired = second != nullptr && prec >= kParallelBits && restLeft == 0;
        if (restLeft > 0)
            --restLeft;
        if (paired) {
            using Clock = std::chrono::steady_clock;
            const Clock::time_point started = Clock::now();
            second->Start(xy, x, y);
            mpfr_add(xx, x, y, MPFR_RNDN);
            mpfr_sub(yy, x, y, MPFR_RNDN);
            mpfr_mul(xx, xx, yy, MPFR_RNDN);
            const Clock::time_point own = Clock::now();
            second->Wait();
            mpfr_swap(x, xx);
            ownSeconds += std::chrono::duration<double>(own - started).count();
            pairSeconds += std::chrono::duration<double>(Clock::now() - started).count();
            if (--roundLeft == 0) {
                // One thread takes about twice the time of its own half.
                if (pairSeconds > kSlowerShare * 2.0 * ownSeconds) {
                    restLeft = rest;
                    rest = std::min(2 * rest, kLongestRest);
                } else {
                    rest = kFirstRest;
                }
                roundLeft = kRoundSteps;
                ownSeconds = 0.0;
                pairSeconds = 0.0;
            }
        } else {
            mpfr_add(xx, x, y, MPFR_RNDN);
            mpfr_sub(yy, x, y, MPFR_RNDN);
            mpfr_mul(xy, x, y, MPFR_RNDN);
            mpfr_mul(x, xx, yy, MPFR_RNDN);
        }
        mpfr_add(x, x, cRe, MPFR_RNDN);
        mpfr_mul_2ui(y, xy, 1, MPFR_RNDN);
        mpfr_add(y, y, cIm, MPFR_RNDN);
    };
    bool ok = true;
    double scale = log2Scale;
    try {
        if (prec >= kParallelBits) {
            try {
                second = std::make_unique<SecondMultiplier>();
            } catch (const std::system_error&) {
                // No second thread: one does both multiplications.
            }
        }
        m_plain.reserve(static_cast<std::size_t>(std::min(maxLength, 1 << 20)));
        m_wide.reserve(m_plain.capacity() / 64 + 1);
        Push(FromMpfr(x, y), scale);
        if (progress != nullptr)
            (*progress)(0);
        for (;;) {
            // Z(k) is stored and x, y hold it.
            const int k = Length() - 1;
            const double re = ZRe(k);
            const double im = ZIm(k);
            if (k + 1 >= maxLength)
                break;
            if (k > 0 && re * re + im * im > 10000.0)
                break;
            // A step at the deepest precisions takes milliseconds, so one
            // look per step answers a cancel at once and costs nothing.
            if (cancel != nullptr && cancel->load(std::memory_order_relaxed)) {
                ok = false;
                break;
            }
            int period = 0;
            if (lookForCycles) {
                for (int p = 1; p <= kMaxPeriod && p <= k; ++p) {
                    const int slot = (k - p) % kMaxPeriod;
                    if (ZRe(k - p) == re && ZIm(k - p) == im && mpfr_equal_p(recent[2 * slot], x) &&
                        mpfr_equal_p(recent[2 * slot + 1], y) && mpfr_get_prec(recent[2 * slot]) == prec) {
                        period = p;
                        break;
                    }
                }
                if (period > 0) {
                    // The rest repeats the cycle exactly: the values from
                    // k - period on, the scales (which were copied with
                    // them) from k + 1 - period, so the stored turn is
                    // the last `period` steps.
                    for (int n = k + 1 - period; n <= k; ++n)
                        m_cycleScales.push_back(n == k ? scale : recentScales[n % kMaxPeriod]);
                    m_scaleCycleStart = k + 1 - period;
                    StoreTurns(period, std::min(kDirectSteps, maxLength - 1));
                    m_length = maxLength;
                    break;
                }
                if (keptAt >= precisionSince && ZRe(keptAt) == re && ZIm(keptAt) == im && mpfr_equal_p(kept[0], x) &&
                    mpfr_equal_p(kept[1], y)) {
                    // A longer cycle at one precision: copied while the
                    // precision that the scales ask for stays the same,
                    // the scales followed as iterating would follow them.
                    // Where the precision would change, x and y are brought
                    // to the value where the copy stops and iterating goes
                    // on from there.
                    // Where the copy reaches the end, the values read the
                    // turn from keptAt (Z(k) is Z(keptAt)) and the scales
                    // follow from their marks; where it stops short, the
                    // values are stored as copies.
                    const int cycle = k - keptAt;
                    const int first = k;
                    const auto zAt = [&](int n) { return Z(keptAt + (n - keptAt) % cycle); };
                    int end = Length();
                    for (double s = scale; end < maxLength; ++end) {
                        s = NextScale(s, zAt(end - 1));
                        if (bitsFor(8.0, s) != prec)
                            break;
                    }
                    if (end >= maxLength) {
                        double s = scale;
                        for (int n = Length(); n < maxLength; ++n) {
                            s = NextScale(s, zAt(n - 1));
                            if (n % kScaleMark == 0)
                                m_scaleMarks.push_back(s);
                        }
                        Truncate(k);
                        StoreTurns(cycle, std::min(kDirectSteps, maxLength - 1));
                        m_length = maxLength;
                        break;
                    }
                    for (int n = Length(); n < end; ++n) {
                        scale = NextScale(scale, Z(n - 1));
                        Push(Z(n - cycle), scale);
                    }
                    for (int n = (Length() - 1 - first) % cycle; n > 0; --n)
                        step();
                    lookForCycles = false;
                    continue;
                }
                const int slot = k % kMaxPeriod;
                recentScales[slot] = scale;
                mpfr_set_prec(recent[2 * slot], mpfr_get_prec(x));
                mpfr_set_prec(recent[2 * slot + 1], mpfr_get_prec(y));
                mpfr_set(recent[2 * slot], x, MPFR_RNDN);
                mpfr_set(recent[2 * slot + 1], y, MPFR_RNDN);
                if (keptAt < 0 || k - keptAt >= keptDistance) {
                    if (keptAt >= 0)
                        keptDistance *= 2;
                    keptAt = k;
                    mpfr_set_prec(kept[0], mpfr_get_prec(x));
                    mpfr_set_prec(kept[1], mpfr_get_prec(y));
                    mpfr_set(kept[0], x, MPFR_RNDN);
                    mpfr_set(kept[1], y, MPFR_RNDN);
                }
            }

            scale = NextScale(scale, Z(k));
            const long next = bitsFor(8.0, scale);
            if (next != prec) {
                prec = next;
                precisionSince = k + 1;
                mpfr_prec_round(x, prec, MPFR_RNDN);
                mpfr_prec_round(y, prec, MPFR_RNDN);
                mpfr_set_prec(xx, prec);
                mpfr_set_prec(yy, prec);
                mpfr_set_prec(xy, prec);
            }
            step();
            Push(FromMpfr(x, y), scale);
            if (const PlainStep& z = m_plain.back(); z.re * z.re + z.im * z.im >= kMarginFrom)
                KeepRadiusMargin(k + 1, x, y);
            if (progress != nullptr)
                (*progress)(k + 1);
        }
        if (ok) {
            // An orbit on a cycle used little of what was reserved.
            if (m_plain.size() < m_plain.capacity() / 2) {
                m_plain.shrink_to_fit();
                m_wide.shrink_to_fit();
            }
            BuildSkips();
        } else {
            Clear();
        }
    } catch (const std::bad_alloc&) {
        Clear();
        ok = false;
    }
    second.reset();
    for (mpfr_t& r : recent)
        mpfr_clear(r);
    mpfr_clears(kept[0], kept[1], static_cast<mpfr_ptr>(nullptr));
    mpfr_clears(x, y, xx, yy, xy, static_cast<mpfr_ptr>(nullptr));
    return ok;
}

void DeepReferenceOrbit::KeepRadiusMargin(int m, mpfr_srcptr x, mpfr_srcptr y)
{
    // x^2 + y^2 exactly at twice the precision, then less 10000: rounded
    // once, to far below the pixels' differences.
    const mpfr_prec_t prec = 2 * std::max(mpfr_get_prec(x), mpfr_get_prec(y)) + 8;
    mpfr_t a, b;
    mpfr_inits2(prec, a, b, static_cast<mpfr_ptr>(nullptr));
    mpfr_sqr(a, x, MPFR_RNDN);
    mpfr_sqr(b, y, MPFR_RNDN);
    mpfr_add(a, a, b, MPFR_RNDN);
    mpfr_sub_ui(a, a, 10000, MPFR_RNDN);
    FloatExpComplex margin{0.0, 0.0, kZeroExp};
    if (!mpfr_zero_p(a)) {
        long e = 0;
        const double mantissa = mpfr_get_d_2exp(&e, a, MPFR_RNDN);
        margin = Normalise(mantissa, 0.0, e);
    }
    mpfr_clears(a, b, static_cast<mpfr_ptr>(nullptr));
    m_radiusMargins.emplace_back(m, margin);
}

void DeepReferenceOrbit::Push(const FloatExpComplex& z, double scale)
{
    if (m_length % kScaleMark == 0)
        m_scaleMarks.push_back(scale);
    PushValue(z);
    ++m_length;
}

void DeepReferenceOrbit::PushValue(const FloatExpComplex& z)
{
    const int i = static_cast<int>(m_plain.size());
    m_anyHuge = m_anyHuge || z.exp > kHugeExp;
    double re = 0.0;
    double im = 0.0;
    ToDouble(z, re, im);
    m_plain.push_back({re, im, 0.0});
    if (i % 64 == 0)
        m_wide.push_back(0);
    // Most values are their doubles exactly; the others (too near 0, or one
    // part far below the other) are kept aside.
    const FloatExpComplex back = FromDouble(re, im);
    if (std::bit_cast<std::uint64_t>(back.re) != std::bit_cast<std::uint64_t>(z.re) ||
        std::bit_cast<std::uint64_t>(back.im) != std::bit_cast<std::uint64_t>(z.im) || back.exp != z.exp) {
        m_wide.back() |= std::uint64_t{1} << (i % 64);
        m_wideZ.emplace_back(i, z);
    }
}

void DeepReferenceOrbit::StoreTurns(int period, int limit)
{
    while (static_cast<int>(m_plain.size()) + period <= limit) {
        for (int j = 0; j < period; ++j)
            PushValue(Z(static_cast<int>(m_plain.size()) - period));
    }
    m_cycleStart = static_cast<int>(m_plain.size()) - period;
    m_period = period;
}

void DeepReferenceOrbit::Truncate(int stored)
{
    m_plain.resize(static_cast<std::size_t>(stored));
    m_wide.resize(static_cast<std::size_t>(stored + 63) / 64);
    if (stored % 64 != 0)
        m_wide.back() &= (std::uint64_t{1} << (stored % 64)) - 1;
    while (!m_wideZ.empty() && m_wideZ.back().first >= stored)
        m_wideZ.pop_back();
}

void DeepReferenceOrbit::Clear()
{
    m_radiusMargins.clear();
    m_plain.clear();
    m_wide.clear();
    m_wideZ.clear();
    m_blocks.clear();
    m_skips.clear();
    m_packed.clear();
    m_scaleMarks.clear();
    m_cycleScales.clear();
    m_length = 0;
    m_anyHuge = false;
    m_cycleStart = std::numeric_limits<int>::max();
    m_scaleCycleStart = std::numeric_limits<int>::max();
    m_period = 1;
}

std::size_t DeepReferenceOrbit::StoredBytes() const
{
    std::size_t bytes = m_plain.capacity() * sizeof(PlainStep) + m_wide.capacity() * sizeof(std::uint64_t) +
                        m_wideZ.capacity() * sizeof(m_wideZ[0]) +
                        (m_cycleScales.capacity() + m_scaleMarks.capacity()) * sizeof(double) +
                        m_radiusMargins.capacity() * sizeof(m_radiusMargins[0]);
    for (const std::vector<Skip>& level : m_skips)
        bytes += level.capacity() * sizeof(Skip);
    for (const std::vector<PackedSkip>& level : m_packed)
        bytes += level.capacity() * sizeof(PackedSkip);
    return bytes;
}

DeepReferenceOrbit::Skip DeepReferenceOrbit::SingleStep(int m) const
{
    const FloatExpComplex z = Z(m);
    const double nextRe = ZRe(m + 1);
    const double nextIm = ZIm(m + 1);
    if (IsZero(z) || Tiny(m) || nextRe * nextRe + nextIm * nextIm > kSkipLimit2)
        return {{0.0, 0.0, kZeroExp}, {}, 0.0};
    // R = 2^-53 |Z(m)|, so R^2 = |Z(m)|^2 2^-106: for |d| < R the square
    // d^2 is below 2^-54 of the linear term 2 Z d.
    const FloatExpReal n = Norm(z);
    const FloatExpReal radius2{n.mantissa, n.exp - 106};
    return {{z.re, z.im, z.exp + 1}, radius2, ToDoubleClamped(radius2)};
}

bool DeepReferenceOrbit::Pack(const Skip& s, PackedSkip& p)
{
    const auto fits = [](std::int64_t e) {
        return e > std::numeric_limits<std::int32_t>::min() && e <= std::numeric_limits<std::int32_t>::max();
    };
    if (!(IsZero(s.a) || fits(s.a.exp)) || !(s.radius2.mantissa == 0.0 || fits(s.radius2.exp)))
        return false;
    p = {s.a.re,
         s.a.im,
         s.radius2.mantissa,
         s.radius2Double,
         IsZero(s.a) ? kPackedZero : static_cast<std::int32_t>(s.a.exp),
         s.radius2.mantissa == 0.0 ? 0 : static_cast<std::int32_t>(s.radius2.exp)};
    // Bit for bit what was packed, or kept whole.
    const Skip back = Unpack(p);
    const auto same = [](double a, double b) {
        return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
    };
    return same(back.a.re, s.a.re) && same(back.a.im, s.a.im) && back.a.exp == s.a.exp &&
           same(back.radius2.mantissa, s.radius2.mantissa) && back.radius2.exp == s.radius2.exp &&
           same(back.radius2Double, s.radius2Double);
}

void DeepReferenceOrbit::BuildSkips()
{
    const int steps = Length() - 1;  // step m goes from Z(m) to Z(m+1)
    if (steps < 0)
        return;
    const bool cycle = m_cycleStart < m_length;
    if (!cycle)
        m_cycleStart = m_length;
    constexpr double kInfinity = std::numeric_limits<double>::infinity();
    const int stored = std::min(static_cast<int>(m_plain.size()), steps);
    for (int m = 0; m < stored; ++m)
        m_plain[m].otherBelow = Tiny(m) || Huge(m + 1) ? kInfinity : SingleStep(m).radius2Double;
    if (cycle) {
        m_lastPlain = m_plain[Stored(steps)];
        m_lastPlain.otherBelow = kInfinity;
    } else {
        m_plain[steps].otherBelow = kInfinity;
    }
    if (steps == 0)
        return;
    m_blocks.push_back({steps, cycle ? m_cycleStart : steps, m_period});
    m_blocks.back().packed = false;
    m_skips.emplace_back();
    m_packed.emplace_back();
    const auto block = [this](int level, int b) { return level == 0 ? SingleStep(b) : *SkipAt(level, b); };
    for (int level = 1;; ++level) {
        Blocks blocks;
        blocks.count = m_blocks.back().count / 2;
        if (blocks.count == 0)
            break;
        blocks.direct = blocks.count;
        if (cycle) {
            // Blocks starting at or after the cycle's start repeat every
            // lcm(P, 2^level) steps.
            const long long size = 1LL << level;
            blocks.direct = static_cast<int>(std::min<long long>(blocks.count, (m_cycleStart + size - 1) >> level));
            blocks.period = m_period >> std::min(std::countr_zero(static_cast<unsigned>(m_period)), level);
        }
        const int stored = std::min(blocks.count, blocks.direct + blocks.period);
        std::vector<PackedSkip> packed(static_cast<std::size_t>(stored));
        std::vector<Skip> whole;
        for (int b = 0; b < stored; ++b) {
            const Skip x = block(level - 1, 2 * b);
            const Skip y = block(level - 1, 2 * b + 1);
            Skip s;
            if (x.radius2.mantissa == 0.0 || y.radius2.mantissa == 0.0) {
                s.a = {0.0, 0.0, kZeroExp};
                s.radius2 = {};
                s.radius2Double = 0.0;
            } else {
                s.a = Mul(y.a, x.a);
                // (R_y / |A_x|)^2 = R_y^2 / |A_x|^2.
                const FloatExpReal ax = Norm(x.a);
                const FloatExpReal ry = RealOf(y.radius2.mantissa / ax.mantissa, y.radius2.exp - ax.exp);
                s.radius2 = Min(x.radius2, ry);
                s.radius2Double = ToDoubleClamped(s.radius2);
            }
            if (blocks.packed && !Pack(s, packed[b])) {
                blocks.packed = false;
                whole.reserve(packed.size());
                for (int done = 0; done < b; ++done)
                    whole.push_back(Unpack(packed[done]));
                packed = {};
            }
            if (!blocks.packed)
                whole.push_back(s);
        }
        m_blocks.push_back(blocks);
        m_packed.push_back(std::move(packed));
        m_skips.push_back(std::move(whole));
    }
}

}  // namespace vexmira
