#ifndef VEXMIRA_TESTS_SUPPORT_DEEP_TRUTH_H
#define VEXMIRA_TESTS_SUPPORT_DEEP_TRUTH_H

// The truth the deep precision is checked against: direct iteration in MPFR
// (no perturbation, no tables), points on the Julia set found by iterating
// backwards, and the tally of a fast path's samples against that truth.
// Shared by the tests and the benchmarks, so it does without GoogleTest.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <mpfr.h>

#include "engine/view/plane.h"

namespace vexmira::deep_truth {

// Decimal text of x with `digits` significant digits, as "-0.ddd...e-123".
std::string Text(mpfr_srcptr x, std::size_t digits);

// `steps` steps of z -> +-sqrt(z - C) backwards from start, with branches
// drawn from `seed`. Each backward step about halves the distance to the
// Julia set, so about 3.4 steps per decimal digit reach a point of the set.
void IterateBackwards(const char* cx, const char* cy, double startRe, double startIm, int steps, std::uint32_t seed,
                      long bits, mpfr_ptr re, mpfr_ptr im);

// A point within about 10^-digits of the Julia set of C.
void PointOnSet(const char* cx, const char* cy, int digits, std::uint32_t seed, long bits, mpfr_ptr re, mpfr_ptr im);

// The Misiurewicz point of the map whose orbit of 0 lands after `preperiod`
// steps on a cycle of `period`, near (startRe, startIm): Newton's method
// on z(preperiod + period) - z(preperiod) = 0 in c, at `bits`. False when
// it does not settle.
bool MisiurewiczPoint(const char* startRe, const char* startIm, int preperiod, int period, long bits, mpfr_ptr re,
                      mpfr_ptr im);

// The view of width 10^log10Width (and height 2/3 of it unless given)
// centred on (re, im), every number written with enough digits.
DeepView ViewAround(mpfr_srcptr re, mpfr_srcptr im, int log10Width, const char* cx, const char* cy,
                    double heightRatio = 2.0 / 3.0);

// The escape step of the point xMin + (i + fx) (xMax - xMin) / width,
// yMin + (j + fy) (yMax - yMin) / height, by direct iteration at `bits`:
// of its orbit under the view's C, or for the map (FractalSet::Mandelbrot)
// of the orbit of 0 with the point as c.
class DirectIterator {
public:
    DirectIterator(const DeepView& view, int width, int height, long bits, FractalSet set = FractalSet::Julia);
    ~DirectIterator();
    DirectIterator(const DirectIterator&) = delete;
    DirectIterator& operator=(const DirectIterator&) = delete;

    int Steps(int i, int j, int maxIter, double fx = 0.0, double fy = 0.0);

    // The same point's escape step, |z|^2 at the escape, and log2 of
    // |dz/dz0| there in units of the grid step (the geometric mean of the
    // two steps): dz/dz0 is the product of 2 z over the steps before the
    // escape, each factor's size taken from the MPFR value. All 0 for a
    // point that stays inside.
    struct Record {
        int step = 0;
        double escapeNorm = 0.0;
        double derivativeLog2 = 0.0;
    };
    Record Escape(int i, int j, int maxIter, double fx = 0.0, double fy = 0.0);

private:
    int m_nWidth;
    int m_nHeight;
    bool m_bMap;
    mpfr_t m_xMin, m_yMin, m_dx, m_dy, m_cx, m_cy, m_x, m_y, m_xx, m_yy, m_t;
};

// A fast path's samples set beside the truth's, one at a time, and the
// verdict. Perturbation in doubles can end an orbit one step early or late
// where |z|^2 lands within rounding of the escape radius; such a near miss
// (a step next to the truth's, never escaping counting as the step after
// the limit) is allowed on at most 1 sample in 1000, so below 1000 samples
// on none. Any other difference is a fault: a misplaced sample, a stale
// reference, a lost digit. The deep tests see no near miss in their
// sampled views nor in the grid's colours, and one in the 3185 pixels of
// the renderer's file 1e-30 deep (its centre, a point of the set).
class Comparison {
public:
    // Samples whose limit is maxIter.
    explicit Comparison(int maxIter) : m_nMaxIter(maxIter) {}

    // The escape step of grid point (i + fx, j + fy), as DirectIterator
    // numbers it.
    void AddSteps(int got, int truth, int i, int j, double fx = 0.0, double fy = 0.0);

    // The colour (0xBBGGRR) of grid point (i, j), whose truth escapes at
    // truthStep; colourOf(step) is the colour of a step.
    template <typename ColourOf>
    void AddStepColour(std::uint32_t got, int truthStep, ColourOf colourOf, int i, int j)
    {
        Kind kind = got == colourOf(truthStep) ? Kind::Same : Kind::Miss;
        for (const int step : NextSteps(truthStep)) {
            if (kind == Kind::Miss && step >= 0 && got == colourOf(step))
                kind = Kind::NearMiss;
        }
        Record(kind, [&] {
            return ColourMiss(got, colourOf(truthStep), i, j) + " (step " + std::to_string(truthStep) + ")";
        });
    }

    // A colour that mixes several samples (supersampling): it has no step
    // next to the truth's, so any difference is a miss.
    void AddColour(std::uint32_t got, std::uint32_t truth, int i, int j);

    bool Acceptable() const { return m_nMisses == 0 && m_nNearMisses <= NearMissesAllowed(); }
    int NearMissesAllowed() const { return m_nSamples / kSamplesPerNearMiss; }
    // "60 samples: 1 a step off the truth (0 allowed), 0 further off" and
    // the first differences, one a line.
    std::string Report() const;

private:
    enum class Kind { Same, NearMiss, Miss };
    static constexpr int kSamplesPerNearMiss = 1000;
    static constexpr std::size_t kReported = 10;

    // The steps next to `step` (-1 where there is none).
    std::vector<int> NextSteps(int step) const;
    static std::string ColourMiss(std::uint32_t got, std::uint32_t truth, int i, int j);

    template <typename Describe>
    void Record(Kind kind, Describe describe)
    {
        ++m_nSamples;
        if (kind == Kind::Same)
            return;
        ++(kind == Kind::NearMiss ? m_nNearMisses : m_nMisses);
        if (m_differences.size() < kReported)
            m_differences.push_back((kind == Kind::NearMiss ? "a step off: " : "") + describe());
    }

    int m_nMaxIter;
    int m_nSamples = 0;
    int m_nNearMisses = 0;
    int m_nMisses = 0;
    std::vector<std::string> m_differences;
};

}  // namespace vexmira::deep_truth

#endif
