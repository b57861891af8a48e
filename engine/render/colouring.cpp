#include "engine/render/colouring.h"

#include <algorithm>
#include <cmath>

#include "engine/kernels/escape_kernels.h"

namespace vexmira {

namespace {

// Beyond this the colour table would cost more to build than it saves.
constexpr int kMaxColourTable = 1 << 16;

// The colour table depends on these members only.
bool SameColours(const FractalState& a, const FractalState& b)
{
    return a.m_nMaxIter == b.m_nMaxIter && a.m_nColors == b.m_nColors && a.m_inside == b.m_inside &&
           a.m_palette == b.m_palette;
}

}  // namespace

void BandsColouring::Prepare(const FractalState& state)
{
    if (m_bPrepared && SameColours(state, m_state))
        return;
    m_bPrepared = false;
    const GridSteps steps = ComputeGridSteps(state);
    const int entries = std::clamp(state.m_nMaxIter, 0, kMaxColourTable) + 1;
    m_colourOfStep.resize(entries);
    for (int k = 0; k < entries; ++k)
        m_colourOfStep[k] = PointColour(state, steps, k);
    m_state = state;
    m_steps = steps;
    m_bPrepared = true;
}

void BandsColouring::Colour(const SampleRecords& samples, std::size_t count, std::uint32_t* out) const
{
    const std::uint32_t* colours = m_colourOfStep.data();
    const std::uint32_t tableEnd = static_cast<std::uint32_t>(m_colourOfStep.size());
    for (std::size_t p = 0; p < count; ++p) {
        const std::uint32_t k = static_cast<std::uint32_t>(samples.steps[p]);
        out[p] = k < tableEnd ? colours[k] : PointColour(m_state, m_steps, static_cast<int>(k));
    }
}

namespace {

// The escape limit on |z|^2, R^2 = 10000, and its log2 as Log2Reference
// gives it (the correctly rounded value), so that a sample that just left
// the disc has nu = step + 1 exactly.
constexpr double kEscapeLimitNorm = 10000.0;
constexpr double kLog2EscapeLimitNorm = 13.287712379549449;
// Multiplied by rather than divided by: a division costs as much as the
// rest of the loop. Exact at the limit and its square (1 and 2).
constexpr double kInverseLog2EscapeLimitNorm = 1.0 / kLog2EscapeLimitNorm;

// The colourings take their logarithms this many samples at a time, a
// vector at a time, into buffers on the stack.
constexpr std::size_t kChunk = 256;

int ColourStep(const FractalState& state)
{
    return ComputeGridSteps(0.0f, 0.0f, 0.0f, 0.0f, 1, 1, state.m_nColors).colourStep;
}

}  // namespace

double SmoothEscapeCount(int step, double escapeNorm)
{
    // log|z| / log R = log2|z|^2 / log2 R^2.
    return static_cast<double>(step) + 1.0 - Log2Reference(Log2Reference(escapeNorm) * kInverseLog2EscapeLimitNorm);
}

double Log2Distance(double escapeNorm, double derivativeLog2)
{
    // |z| ln|z| = 2^(L/2) * (L/2) ln 2 with L = log2 |z|^2.
    const double l = Log2Reference(escapeNorm);
    return 0.5 * l + Log2Reference(0.5 * l * 0.6931471805599453) - derivativeLog2;
}

void PaletteLoop::Prepare(const FractalState& state)
{
    const int n = std::clamp(state.m_nColors, 1, kPaletteEntries);
    m_entries.resize(static_cast<std::size_t>(n) + 1);
    for (int k = 0; k <= n; ++k) {
        const Rgb& c = state.m_palette[k == n ? 0 : k];
        m_entries[k] = std::uint64_t{c.r} | (std::uint64_t{c.g} << 20) | (std::uint64_t{c.b} << 40);
    }
    m_inverseSize = 1.0 / n;
    m_fixedSize = 256.0 * n;
    m_fixedLast = 256LL * n - 1;
}

void SmoothColouring::Prepare(const FractalState& state)
{
    m_loop.Prepare(state);
    m_colourStep = ColourStep(state);
    m_inside = state.m_inside.ToColorRef();
}

// Each sample as SmoothEscapeCount gives it, the logarithms taken a chunk
// at a time.
void SmoothColouring::Colour(const SampleRecords& samples, std::size_t count, std::uint32_t* out) const
{
    const PaletteTable table = m_loop.Table();
    double l[kChunk];
    for (std::size_t first = 0; first < count; first += kChunk) {
        const std::size_t n = std::min(kChunk, count - first);
        const std::int32_t* steps = samples.steps + first;
        const double* norm = samples.escapeNorm + first;
        // Samples inside have no norm: any valid number does.
        for (std::size_t p = 0; p < n; ++p)
            l[p] = steps[p] == 0 ? kEscapeLimitNorm : norm[p];
        m_log2(l, l, n);
        for (std::size_t p = 0; p < n; ++p)
            l[p] = l[p] * kInverseLog2EscapeLimitNorm;
        m_log2(l, l, n);
        // The palette's colours overwrite the steps when out is the steps.
        bool inside[kChunk];
        for (std::size_t p = 0; p < n; ++p) {
            const int k = steps[p];
            const double nu = static_cast<double>(k) + 1.0 - l[p];
            inside[p] = k == 0;
            l[p] = m_colourStep * (nu - 1.0);
        }
        std::uint32_t* colours = out + first;
        m_palette(table, l, colours, n);
        for (std::size_t p = 0; p < n; ++p)
            colours[p] = inside[p] ? m_inside : colours[p];
    }
}

void DistanceColouring::Prepare(const FractalState& state)
{
    m_loop.Prepare(state);
    m_colourStep = ColourStep(state);
    m_inside = state.m_inside.ToColorRef();
}

void DistanceColouring::Colour(const SampleRecords& samples, std::size_t count, std::uint32_t* out) const
{
    const double scale = m_colourStep * kDistanceBands;
    const double ink = std::log2(kInkDistance);
    const PaletteTable table = m_loop.Table();
    // Each sample as Log2Distance gives it, the logarithms taken a chunk at
    // a time.
    double l[kChunk];
    double g[kChunk];
    for (std::size_t first = 0; first < count; first += kChunk) {
        const std::size_t n = std::min(kChunk, count - first);
        const std::int32_t* steps = samples.steps + first;
        const double* norm = samples.escapeNorm + first;
        const double* derivative = samples.derivativeLog2 + first;
        for (std::size_t p = 0; p < n; ++p)
            l[p] = steps[p] == 0 ? kEscapeLimitNorm : norm[p];
        m_log2(l, l, n);
        for (std::size_t p = 0; p < n; ++p)
            g[p] = 0.5 * l[p] * 0.6931471805599453;
        m_log2(g, g, n);
        bool inside[kChunk];
        for (std::size_t p = 0; p < n; ++p) {
            const double d = 0.5 * l[p] + g[p] - derivative[p];
            // Not a number (a record out of range) counts as on the set too.
            inside[p] = !(steps[p] != 0 && d >= ink);
            l[p] = scale * d;
        }
        std::uint32_t* colours = out + first;
        m_palette(table, l, colours, n);
        for (std::size_t p = 0; p < n; ++p)
            colours[p] = inside[p] ? m_inside : colours[p];
    }
}

std::unique_ptr<Colouring> MakeColouring(ColouringKind kind)
{
    switch (kind) {
        case ColouringKind::Smooth:
            return std::make_unique<SmoothColouring>();
        case ColouringKind::Distance:
            return std::make_unique<DistanceColouring>();
        case ColouringKind::Bands:
            break;
    }
    return std::make_unique<BandsColouring>();
}

}  // namespace vexmira
