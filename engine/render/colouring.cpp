#include "engine/render/colouring.h"

#include <algorithm>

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

}  // namespace vexmira
