/*
 * Computes the reference results the deep tests compare against: decimal text of MPFR numbers,
 * points near a Julia set found by random backward iteration, Misiurewicz parameters found by
 * Newton's method, views centred on such points, and escape steps by plain MPFR iteration.
 * ViewAround turns a point into a DeepView of decimal strings, which DirectIterator parses back at
 * its own precision and iterates one grid point per call. Comparison then tallies a fast path's
 * steps or colours against those results and writes the report. DirectIterator reuses its MPFR
 * scratch values on every call, so calls on one instance must not overlap.
 */
#include "deep_truth.h"

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <random>
#include <sstream>

namespace vexmira::deep_truth {

std::string Text(mpfr_srcptr x, std::size_t digits)
{
    // Zero is answered before mpfr_get_str is called.
    if (mpfr_zero_p(x))
        return "0";
    mpfr_exp_t e = 0;
    // mpfr_get_str gives the digits with no point and sets e so that the value is 0.digits × 10^e;
    // for 1.5 at 3 digits it gives "150" and e = 1, so the result is "0.150e1".
    char* s = mpfr_get_str(nullptr, &e, 10, digits, x, MPFR_RNDN);
    std::string text = s;
    mpfr_free_str(s);
    // The sign is moved in front of the "0." prefix, so "-150" becomes "-0.150e1".
    const bool negative = text[0] == '-';
    if (negative)
        text.erase(0, 1);
    return std::string(negative ? "-" : "") + "0." + text + "e" + std::to_string(static_cast<long>(e));
}

void IterateBackwards(const char* cx, const char* cy, double startRe, double startIm, int steps, std::uint32_t seed,
                      long bits, mpfr_ptr re, mpfr_ptr im)
{
    mpfr_t cr, ci, a, b, r;
    mpfr_inits2(bits, cr, ci, a, b, r, static_cast<mpfr_ptr>(nullptr));
    mpfr_set_str(cr, cx, 10, MPFR_RNDN);
    mpfr_set_str(ci, cy, 10, MPFR_RNDN);
    mpfr_set_d(re, startRe, MPFR_RNDN);
    mpfr_set_d(im, startIm, MPFR_RNDN);
    std::mt19937 random(seed);
    for (int n = 0; n < steps; ++n) {
        // w = z - C; sqrt(w) = sqrt((|w| + a) / 2) + i sign(b) sqrt((|w| - a) / 2).
        mpfr_sub(a, re, cr, MPFR_RNDN);
        mpfr_sub(b, im, ci, MPFR_RNDN);
        mpfr_hypot(r, a, b, MPFR_RNDN);
        // The root's imaginary part takes the sign of b; where b is zero the sign is 0, so the
        // imaginary part stays non-negative.
        const int signB = mpfr_sgn(b);
        // r is at least |a|, so both (r + a) / 2 and (r - a) / 2 are non-negative before their
        // square roots.
        mpfr_add(re, r, a, MPFR_RNDN);
        mpfr_div_2ui(re, re, 1, MPFR_RNDN);
        mpfr_sqrt(re, re, MPFR_RNDN);
        mpfr_sub(im, r, a, MPFR_RNDN);
        mpfr_div_2ui(im, im, 1, MPFR_RNDN);
        mpfr_sqrt(im, im, MPFR_RNDN);
        if (signB < 0)
            mpfr_neg(im, im, MPFR_RNDN);
        // One random bit picks between the two preimages ±sqrt(w), so the same seed always yields
        // the same point.
        if (random() & 1) {
            mpfr_neg(re, re, MPFR_RNDN);
            mpfr_neg(im, im, MPFR_RNDN);
        }
    }
    mpfr_clears(cr, ci, a, b, r, static_cast<mpfr_ptr>(nullptr));
}

void PointOnSet(const char* cx, const char* cy, int digits, std::uint32_t seed, long bits, mpfr_ptr re, mpfr_ptr im)
{
    // 3.4 steps per digit plus a margin of 40; for 10 digits that is 34 + 40 = 74 steps.
    IterateBackwards(cx, cy, 0.3, 0.2, static_cast<int>(digits * 3.4) + 40, seed, bits, re, im);
}

bool MisiurewiczPoint(const char* startRe, const char* startIm, int preperiod, int period, long bits, mpfr_ptr re,
                      mpfr_ptr im)
{
    // Complex numbers as pairs; h = z(k+p) - z(k) and h' = dz(k+p) - dz(k),
    // with z' = z^2 + c and dz' = 2 z dz + 1 from z = dz = 0.
    mpfr_t zr, zi, dr, di, hr, hi, gr, gi, t, u, n;
    mpfr_inits2(bits, zr, zi, dr, di, hr, hi, gr, gi, t, u, n, static_cast<mpfr_ptr>(nullptr));
    mpfr_set_str(re, startRe, 10, MPFR_RNDN);
    mpfr_set_str(im, startIm, 10, MPFR_RNDN);
    bool settled = false;
    // At most 200 Newton rounds; the loop also ends as soon as a round settles.
    for (int round = 0; round < 200 && !settled; ++round) {
        // Each round reruns the orbit of 0 from scratch at the current c.
        mpfr_set_zero(zr, 1);
        mpfr_set_zero(zi, 1);
        mpfr_set_zero(dr, 1);
        mpfr_set_zero(di, 1);
        for (int step = 1; step <= preperiod + period; ++step) {
            // dz = 2 z dz + 1
            mpfr_mul(t, zr, dr, MPFR_RNDN);
            mpfr_mul(u, zi, di, MPFR_RNDN);
            mpfr_sub(t, t, u, MPFR_RNDN);
            mpfr_mul(u, zr, di, MPFR_RNDN);
            mpfr_mul(n, zi, dr, MPFR_RNDN);
            mpfr_add(u, u, n, MPFR_RNDN);
            mpfr_mul_2ui(dr, t, 1, MPFR_RNDN);
            mpfr_add_ui(dr, dr, 1, MPFR_RNDN);
            mpfr_mul_2ui(di, u, 1, MPFR_RNDN);
            // z = z^2 + c
            mpfr_sqr(t, zr, MPFR_RNDN);
            mpfr_sqr(u, zi, MPFR_RNDN);
            mpfr_sub(t, t, u, MPFR_RNDN);
            mpfr_mul(u, zr, zi, MPFR_RNDN);
            mpfr_add(zr, t, re, MPFR_RNDN);
            mpfr_mul_2ui(zi, u, 1, MPFR_RNDN);
            mpfr_add(zi, zi, im, MPFR_RNDN);
            // Keeps z and dz at the preperiod, to be subtracted from their values one period
            // later.
            if (step == preperiod) {
                mpfr_set(hr, zr, MPFR_RNDN);
                mpfr_set(hi, zi, MPFR_RNDN);
                mpfr_set(gr, dr, MPFR_RNDN);
                mpfr_set(gi, di, MPFR_RNDN);
            }
        }
        mpfr_sub(hr, zr, hr, MPFR_RNDN);
        mpfr_sub(hi, zi, hi, MPFR_RNDN);
        mpfr_sub(gr, dr, gr, MPFR_RNDN);
        mpfr_sub(gi, di, gi, MPFR_RNDN);
        // step = h / h' = h conj(h') / |h'|^2
        mpfr_sqr(n, gr, MPFR_RNDN);
        mpfr_sqr(t, gi, MPFR_RNDN);
        mpfr_add(n, n, t, MPFR_RNDN);
        // A zero derivative stops the search; the function then returns false.
        if (mpfr_zero_p(n))
            break;
        mpfr_mul(t, hr, gr, MPFR_RNDN);
        mpfr_mul(u, hi, gi, MPFR_RNDN);
        mpfr_add(t, t, u, MPFR_RNDN);
        mpfr_div(t, t, n, MPFR_RNDN);
        mpfr_mul(u, hi, gr, MPFR_RNDN);
        // zr serves as scratch here, since the next round resets it.
        mpfr_mul(zr, hr, gi, MPFR_RNDN);
        mpfr_sub(u, u, zr, MPFR_RNDN);
        mpfr_div(u, u, n, MPFR_RNDN);
        mpfr_sub(re, re, t, MPFR_RNDN);
        mpfr_sub(im, im, u, MPFR_RNDN);
        // Settled once the step is below the precision's last bits.
        const long limit = mpfr_get_exp(re) > mpfr_get_exp(im) ? mpfr_get_exp(re) : mpfr_get_exp(im);
        settled = (mpfr_zero_p(t) || mpfr_get_exp(t) < limit - bits + 8) &&
                  (mpfr_zero_p(u) || mpfr_get_exp(u) < limit - bits + 8);
    }
    mpfr_clears(zr, zi, dr, di, hr, hi, gr, gi, t, u, n, static_cast<mpfr_ptr>(nullptr));
    return settled;
}

DeepView ViewAround(mpfr_srcptr re, mpfr_srcptr im, int log10Width, const char* cx, const char* cy, double heightRatio)
{
    // Thirty digits beyond the width's own; a width of 10^-40 gives 70 digits and 233 + 64 = 297
    // bits.
    const std::size_t digits = static_cast<std::size_t>(-log10Width) + 30;
    const long bits = static_cast<long>(digits * 3.33) + 64;
    mpfr_t w, h, t;
    mpfr_inits2(bits, w, h, t, static_cast<mpfr_ptr>(nullptr));
    mpfr_set_str(w, ("1e" + std::to_string(log10Width)).c_str(), 10, MPFR_RNDN);
    // The height is taken from the full width, before the halving below.
    mpfr_mul_d(h, w, heightRatio, MPFR_RNDN);
    DeepView view;
    // Halved so that the bounds are the centre plus and minus half the extent.
    mpfr_div_2ui(w, w, 1, MPFR_RNDN);
    mpfr_div_2ui(h, h, 1, MPFR_RNDN);
    mpfr_sub(t, re, w, MPFR_RNDN);
    view.xMin = Text(t, digits);
    mpfr_add(t, re, w, MPFR_RNDN);
    view.xMax = Text(t, digits);
    mpfr_sub(t, im, h, MPFR_RNDN);
    view.yMin = Text(t, digits);
    mpfr_add(t, im, h, MPFR_RNDN);
    view.yMax = Text(t, digits);
    view.cx = cx;
    view.cy = cy;
    mpfr_clears(w, h, t, static_cast<mpfr_ptr>(nullptr));
    return view;
}

DirectIterator::DirectIterator(const DeepView& view, int width, int height, long bits, FractalSet set)
    : m_nWidth(width), m_nHeight(height), m_bMap(set == FractalSet::Mandelbrot)
{
    mpfr_inits2(bits, m_xMin, m_yMin, m_dx, m_dy, m_cx, m_cy, m_x, m_y, m_xx, m_yy, m_t,
                static_cast<mpfr_ptr>(nullptr));
    mpfr_set_str(m_xMin, view.xMin.c_str(), 10, MPFR_RNDN);
    mpfr_set_str(m_yMin, view.yMin.c_str(), 10, MPFR_RNDN);
    // The span xMax - xMin is kept rather than xMax, since each point needs only xMin and the
    // span.
    mpfr_set_str(m_dx, view.xMax.c_str(), 10, MPFR_RNDN);
    mpfr_sub(m_dx, m_dx, m_xMin, MPFR_RNDN);
    mpfr_set_str(m_dy, view.yMax.c_str(), 10, MPFR_RNDN);
    mpfr_sub(m_dy, m_dy, m_yMin, MPFR_RNDN);
    mpfr_set_str(m_cx, view.cx.c_str(), 10, MPFR_RNDN);
    mpfr_set_str(m_cy, view.cy.c_str(), 10, MPFR_RNDN);
}

DirectIterator::~DirectIterator()
{
    mpfr_clears(m_xMin, m_yMin, m_dx, m_dy, m_cx, m_cy, m_x, m_y, m_xx, m_yy, m_t, static_cast<mpfr_ptr>(nullptr));
}

int DirectIterator::Steps(int i, int j, int maxIter, double fx, double fy)
{
    // x = xMin + (i + fx) * (xMax - xMin) / W: the offsets are binary
    // fractions in the tests, so i + fx is exact.
    mpfr_mul_d(m_x, m_dx, i + fx, MPFR_RNDN);
    mpfr_div_si(m_x, m_x, m_nWidth, MPFR_RNDN);
    mpfr_add(m_x, m_x, m_xMin, MPFR_RNDN);
    mpfr_mul_d(m_y, m_dy, j + fy, MPFR_RNDN);
    mpfr_div_si(m_y, m_y, m_nHeight, MPFR_RNDN);
    mpfr_add(m_y, m_y, m_yMin, MPFR_RNDN);
    if (m_bMap) {
        // The point is c, and the orbit starts at 0.
        mpfr_swap(m_x, m_cx);
        mpfr_swap(m_y, m_cy);
        mpfr_set_zero(m_x, 1);
        mpfr_set_zero(m_y, 1);
    }
    // |z|^2 is compared with the bailout in MPFR: its doubles would put
    // points within rounding of 10000 on one side, as the fast paths once
    // did.
    mpfr_sqr(m_xx, m_x, MPFR_RNDN);
    mpfr_sqr(m_yy, m_y, MPFR_RNDN);
    // k is the number of iterations done; the start point itself is never tested against the
    // bailout.
    for (int k = 1; k <= maxIter; ++k) {
        mpfr_mul(m_t, m_x, m_y, MPFR_RNDN);
        mpfr_sub(m_x, m_xx, m_yy, MPFR_RNDN);
        mpfr_add(m_x, m_x, m_cx, MPFR_RNDN);
        mpfr_mul_2ui(m_y, m_t, 1, MPFR_RNDN);
        mpfr_add(m_y, m_y, m_cy, MPFR_RNDN);
        mpfr_sqr(m_xx, m_x, MPFR_RNDN);
        mpfr_sqr(m_yy, m_y, MPFR_RNDN);
        mpfr_add(m_t, m_xx, m_yy, MPFR_RNDN);
        // Strictly greater, so a point with |z|^2 exactly 10000 iterates on.
        if (mpfr_cmp_ui(m_t, 10000) > 0)
            return k;
    }
    // 0 means no escape within maxIter.
    return 0;
}

DirectIterator::Record DirectIterator::Escape(int i, int j, int maxIter, double fx, double fy)
{
    mpfr_mul_d(m_x, m_dx, i + fx, MPFR_RNDN);
    mpfr_div_si(m_x, m_x, m_nWidth, MPFR_RNDN);
    mpfr_add(m_x, m_x, m_xMin, MPFR_RNDN);
    mpfr_mul_d(m_y, m_dy, j + fy, MPFR_RNDN);
    mpfr_div_si(m_y, m_y, m_nHeight, MPFR_RNDN);
    mpfr_add(m_y, m_y, m_yMin, MPFR_RNDN);
    // log2 |dz| = the sum of log2 |2 z_k| = k + the sum of log2 |z_k|^2 / 2.
    double log2Product = 0.0;
    // mpfr_get_d_2exp splits v into a mantissa in [0.5, 1) and a binary exponent, so the logarithm
    // works for values far outside the range of a double.
    const auto log2Of = [](mpfr_srcptr v) {
        long e = 0;
        const double m = mpfr_get_d_2exp(&e, v, MPFR_RNDN);
        return static_cast<double>(e) + std::log2(m);
    };
    mpfr_sqr(m_xx, m_x, MPFR_RNDN);
    mpfr_sqr(m_yy, m_y, MPFR_RNDN);
    mpfr_add(m_t, m_xx, m_yy, MPFR_RNDN);
    for (int k = 1; k <= maxIter; ++k) {
        // Adds log2 |z|^2 of the point before this step, which is the factor this step contributes
        // to dz.
        log2Product += log2Of(m_t);
        mpfr_mul(m_t, m_x, m_y, MPFR_RNDN);
        mpfr_sub(m_x, m_xx, m_yy, MPFR_RNDN);
        mpfr_add(m_x, m_x, m_cx, MPFR_RNDN);
        mpfr_mul_2ui(m_y, m_t, 1, MPFR_RNDN);
        mpfr_add(m_y, m_y, m_cy, MPFR_RNDN);
        mpfr_sqr(m_xx, m_x, MPFR_RNDN);
        mpfr_sqr(m_yy, m_y, MPFR_RNDN);
        mpfr_add(m_t, m_xx, m_yy, MPFR_RNDN);
        if (mpfr_cmp_ui(m_t, 10000) > 0) {
            const double norm = mpfr_get_d(m_t, MPFR_RNDN);
            // The grid steps' geometric mean: (dx / W * dy / H)^(1/2).
            mpfr_div_si(m_xx, m_dx, m_nWidth, MPFR_RNDN);
            mpfr_div_si(m_yy, m_dy, m_nHeight, MPFR_RNDN);
            const double log2Step = 0.5 * (log2Of(m_xx) + log2Of(m_yy));
            // With k = 3, a sum of 4 and a grid step of 2^-100, derivativeLog2 is 3 + 2 - 100 =
            // -95.
            return {k, norm, static_cast<double>(k) + 0.5 * log2Product + log2Step};
        }
    }
    // A point that never escapes gives the all-zero record.
    return {};
}

namespace {

// "3" or "3 + 0.125": the offsets are binary fractions, shown in full.
std::string Coordinate(int n, double f)
{
    if (f == 0.0)
        return std::to_string(n);
    std::ostringstream text;
    // A negative offset prints with a minus sign, so (3, -0.25) gives "3 - 0.25".
    text << n << (f < 0.0 ? " - " : " + ") << std::abs(f);
    return text.str();
}

}  // namespace

std::vector<int> Comparison::NextSteps(int step) const
{
    // Never escaping (0) sits after the limit.
    if (step == 0)
        return {m_nMaxIter, -1};
    // With a limit of 100, step 1 gives {-1, 2}, step 100 gives {99, 0} and step 0 gives {100,
    // -1}.
    return {step > 1 ? step - 1 : -1, step < m_nMaxIter ? step + 1 : 0};
}

void Comparison::AddSteps(int got, int truth, int i, int j, double fx, double fy)
{
    const std::vector<int> next = NextSteps(truth);
    const Kind kind = got == truth                                             ? Kind::Same
                      : std::find(next.begin(), next.end(), got) != next.end() ? Kind::NearMiss
                                                                               : Kind::Miss;
    // The description is only built when Record keeps it, that is, for one of the first few
    // differences.
    Record(kind, [&] {
        return "point (" + Coordinate(i, fx) + ", " + Coordinate(j, fy) + "): " + std::to_string(got) +
               " steps, direct iteration " + std::to_string(truth);
    });
}

std::string Comparison::ColourMiss(std::uint32_t got, std::uint32_t truth, int i, int j)
{
    std::ostringstream text;
    // std::hex and the fill persist, but setw applies only to the next value, so it is given again
    // for truth; 0xff prints as 0x0000ff.
    text << "point (" << i << ", " << j << "): colour 0x" << std::hex << std::setw(6) << std::setfill('0') << got
         << ", from direct iteration 0x" << std::setw(6) << truth;
    return text.str();
}

void Comparison::AddColour(std::uint32_t got, std::uint32_t truth, int i, int j)
{
    Record(got == truth ? Kind::Same : Kind::Miss, [&] { return ColourMiss(got, truth, i, j); });
}

std::string Comparison::Report() const
{
    std::string text = std::to_string(m_nSamples) + " samples: " + std::to_string(m_nNearMisses) +
                       " a step off the truth (" + std::to_string(NearMissesAllowed()) + " allowed), " +
                       std::to_string(m_nMisses) + " further off";
    for (const std::string& difference : m_differences)
        text += "\n  " + difference;
    // More differences were counted than were kept, so the list ends with "...".
    if (m_nNearMisses + m_nMisses > static_cast<int>(m_differences.size()))
        text += "\n  ...";
    return text;
}

}  // namespace vexmira::deep_truth
