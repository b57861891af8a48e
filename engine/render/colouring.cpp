#include "engine/render/colouring.h"

#include <algorithm>
#include <cmath>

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

// log2 of the escape limit on |z|^2, R^2 = 10000.
constexpr double kLog2EscapeLimitNorm = 13.287712379549449;

int ColourStep(const FractalState& state)
{
    return ComputeGridSteps(0.0f, 0.0f, 0.0f, 0.0f, 1, 1, state.m_nColors).colourStep;
}

}  // namespace

double SmoothEscapeCount(int step, double escapeNorm)
{
    // log|z| / log R = log2|z|^2 / log2 R^2.
    return static_cast<double>(step) + 1.0 - std::log2(std::log2(escapeNorm) / kLog2EscapeLimitNorm);
}

double Log2Distance(double escapeNorm, double derivativeLog2)
{
    // |z| ln|z| = 2^(L/2) * (L/2) ln 2 with L = log2 |z|^2.
    const double l = std::log2(escapeNorm);
    return 0.5 * l + std::log2(0.5 * l * 0.6931471805599453) - derivativeLog2;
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

void SmoothColouring::Colour(const SampleRecords& samples, std::size_t count, std::uint32_t* out) const
{
    for (std::size_t p = 0; p < count; ++p) {
        const int k = samples.steps[p];
        out[p] = k == 0 ? m_inside : m_loop.At(m_colourStep * (SmoothEscapeCount(k, samples.escapeNorm[p]) - 1.0));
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
    for (std::size_t p = 0; p < count; ++p) {
        if (samples.steps[p] == 0) {
            out[p] = m_inside;
            continue;
        }
        const double d = Log2Distance(samples.escapeNorm[p], samples.derivativeLog2[p]);
        // Not a number (a record out of range) counts as on the set too.
        out[p] = d >= ink ? m_loop.At(scale * d) : m_inside;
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
