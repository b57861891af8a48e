#ifndef VEXMIRA_ENGINE_DEEP_DEEP_RENDERER_H
#define VEXMIRA_ENGINE_DEEP_DEEP_RENDERER_H

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/sample_record.h"
#include "engine/view/plane.h"

namespace vexmira {

// Counts added up by DeepRenderer::EscapeSteps*. Add the counts of calls
// made on several threads; the mean work per pixel is steps / pixels.
struct DeepStats {
    std::uint64_t pixels = 0;
    // Iterations as GridRenderer counts them: an escaping point its escape
    // step, a point that stays inside the limit.
    std::uint64_t iterations = 0;
    // Work done: one per perturbation step and one per skip over a block of
    // steps (however long).
    std::uint64_t steps = 0;
};

// The iteration limit of "--max-iter auto": 200 at the default window's
// width (3.6) or wider, and 10 more per decimal digit of zoom beyond it,
// that is 200 + 10 * log10(3.6 / (xMax - xMin)), rounded (10,200 at a
// width of 3.6e-1000, about 100,200 at 1e-10000). Escaping points near the
// set need about 3.3 steps per digit for C = i; the factor leaves room for
// slower C. At most 1,000,000; 200 for a view that is not valid.
int AutoMaxIter(const DeepView& view);

// The bits of the working precision of a view: enough to tell apart grid
// points of grids up to 65536 points across (the narrower side's width over
// 2^16), doubled because an orbit that passes close to 0 squares the
// distances that matter, plus 64 bits of margin and the bits of the integer
// part of the largest coordinate. 0 for a view that is not valid. Every
// number is rounded to this precision, and only to it.
long WorkingPrecisionBits(const DeepView& view);

// Told the step number of each value of a reference orbit as soon as it is
// computed, on the thread computing it: the orbit from the window's centre
// counts 0, 1, 2, ... and then the critical orbit from 0 again.
using OrbitProgress = std::function<void(int step)>;

class DeepReferenceOrbit;
struct FloatExpComplex;
struct PixelWalk;

// Escape steps of grid points of a deep view, by perturbation around
// reference orbits computed in MPFR: one from the window's centre and one
// from the critical point 0, onto which pixels move when they come closer to
// 0 than to their reference or when the reference ends. Blocks of steps
// where a pixel's difference stays small are skipped through tables of
// merged linear steps. Differences are held as a mantissa with a separate
// exponent, so no depth underflows.
class DeepRenderer {
public:
    DeepRenderer();
    ~DeepRenderer();
    DeepRenderer(const DeepRenderer&) = delete;
    DeepRenderer& operator=(const DeepRenderer&) = delete;

    // Reads the view and computes the reference orbits for a grid of
    // (width + 1) x (height + 1) points and the limit maxIter (>= 0). On
    // refusal (a malformed number, an empty or reversed window, a grid
    // smaller than 1 x 1, a view too deep to compute) returns false with one
    // line in *error, and the renderer stays unprepared. The same when
    // *cancel (when not null) is found true while the orbits are computed:
    // it is looked at before every step of them, as an orbit at great depths
    // can take minutes; *progress (when not null) hears of every step. Not
    // thread-safe; call before the EscapeSteps* functions, which need a
    // successful Prepare.
    bool Prepare(const DeepView& view, int width, int height, int maxIter, std::string* error,
                 const std::atomic<bool>* cancel = nullptr, const OrbitProgress* progress = nullptr);

    bool Prepared() const { return m_main != nullptr; }
    int Width() const { return m_nWidth; }
    int Height() const { return m_nHeight; }
    int MaxIter() const { return m_nMaxIter; }
    long PrecisionBits() const { return m_nBits; }
    // Wall time of the reference orbits' computation in the last Prepare.
    double ReferenceSeconds() const { return m_referenceSeconds; }
    // The bytes the two reference orbits hold (0 before Prepare).
    std::size_t OrbitBytes() const;

    // On (the start): pixels skip blocks of steps through the reference
    // orbits' tables wherever their difference is small enough. Off: every
    // step is taken one by one, slower and meant for checking the tables.
    // Set it before the EscapeSteps* calls, not while they run.
    void SetSkipTables(bool on) { m_bSkipTables = on; }
    bool SkipTables() const { return m_bSkipTables; }

    // On (the start): a pixel that enters a region known never to escape
    // (about an attracting cycle, or in a Siegel disc) stops there as
    // inside. Off: it is walked to the limit, for checking those regions.
    // Set it before the EscapeSteps* calls, not while they run.
    void SetTraps(bool on) { m_bTraps = on; }

    // Escape steps (1..maxIter, 0 = never escaped) of grid points (i, j),
    // i = 0..width, j = rowBegin..rowEnd-1 (0 <= rowBegin <= rowEnd <=
    // height + 1), row after row from rowBegin, into out[(j - rowBegin) *
    // (width + 1) + i]. Adds to *stats when it is not null. Const and safe
    // to call from several threads at once; allocates nothing. Stops early
    // and returns false when *cancel (when not null) is found true, leaving
    // part of out unwritten and *stats as it was; true otherwise. The
    // records' form fills the fields whose arrays are there (see
    // SampleRecords); the bare form the steps alone.
    bool EscapeSteps(int rowBegin, int rowEnd, const SampleRecords& out, DeepStats* stats,
                     const std::atomic<bool>* cancel = nullptr) const;
    bool EscapeSteps(int rowBegin, int rowEnd, std::int32_t* out, DeepStats* stats,
                     const std::atomic<bool>* cancel = nullptr) const;

    // The same for points between the grid points, as supersampling needs:
    // the points x = xMin + (i + fx[a]) * dx, y = yMin + (j + fy[b]) * dy with
    // dx = (xMax - xMin) / width, dy = (yMax - yMin) / height, for
    // j = rowBegin..rowEnd-1, b = 0..fy.size()-1, i = 0..width,
    // a = 0..fx.size()-1, into
    // out[(((j - rowBegin) * fy.size() + b) * (width + 1) + i) * fx.size() + a].
    // The offsets are fractions of a grid step (typically within -1..1).
    // EscapeSteps is this with fx = fy = {0}.
    bool EscapeStepsAt(int rowBegin, int rowEnd, std::span<const double> fx, std::span<const double> fy,
                       const SampleRecords& out, DeepStats* stats, const std::atomic<bool>* cancel = nullptr) const;
    bool EscapeStepsAt(int rowBegin, int rowEnd, std::span<const double> fx, std::span<const double> fy,
                       std::int32_t* out, DeepStats* stats, const std::atomic<bool>* cancel = nullptr) const;

    // Points that never escape, as the cells of a grid: pixels that enter
    // one are inside at once. Cell (i, j) covers x0 + [i, i + 1) / inverseCell,
    // y0 + [j, j + 1) / inverseCell; side 0: none.
    struct Trap {
        double x0 = 0.0;
        double y0 = 0.0;
        double inverseCell = 0.0;
        int side = 0;
        std::vector<std::uint8_t> inside;  // side x side, row after row
    };

private:
    // About the attracting cycle of C, or in the Siegel disc about its
    // fixed point, found from the end of the critical orbit.
    static Trap FindTrap(const DeepReferenceOrbit& critical, double cx, double cy);

    // EscapeStepsAt's loop over the pixels, with or without the skip tables
    // and the trap.
    template <bool kSkipTables, bool kTrap>
    bool Walk(int rowBegin, int rowEnd, std::span<const double> fx, std::span<const double> fy,
              const SampleRecords& out, DeepStats* stats, const std::atomic<bool>* cancel) const;

    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_nMaxIter = 0;
    long m_nBits = 0;
    double m_referenceSeconds = 0.0;
    bool m_bSkipTables = true;
    bool m_bTraps = true;
    // Offset of grid point (0, 0) from the main reference in grid steps,
    // and the grid steps as m_stepX * 2^m_stepExpX and m_stepY *
    // 2^m_stepExpY. The exponents are one shared exponent unless the sides
    // differ by more than a double's range (a window some 1e300 times wider
    // than high): each side then keeps its own.
    double m_originX = 0.0;
    double m_originY = 0.0;
    double m_stepX = 0.0;
    double m_stepY = 0.0;
    std::int64_t m_stepExpX = 0;
    std::int64_t m_stepExpY = 0;
    std::unique_ptr<DeepReferenceOrbit> m_main;
    std::unique_ptr<DeepReferenceOrbit> m_critical;
    Trap m_trap;
};

}  // namespace vexmira

#endif
