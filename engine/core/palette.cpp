#include "engine/core/palette.h"

#include <cstdint>

#include "engine/core/fractal_state.h"

namespace vexmira {

namespace {

constexpr Rgb kYellowish{128, 128, 0};
constexpr Rgb kMagentaish{128, 0, 128};
constexpr Rgb kCyanish{0, 128, 128};

// Weights u and 86 - u sum to 86 while the divisor is 85, so a block's ends
// overshoot slightly and a bright component can wrap past 255 on purpose.
std::uint8_t MixComponent(int p, int q, int u, int offset)
{
    const std::int32_t s = u * p + (86 - u) * q;
    return static_cast<std::uint8_t>((s / 85 + offset) & 0xFF);
}

Rgb Mix(const Rgb& p, const Rgb& q, int u, int offset)
{
    return Rgb{MixComponent(p.r, q.r, u, offset), MixComponent(p.g, q.g, u, offset), MixComponent(p.b, q.b, u, offset)};
}

// Writes the blocks in order: block n runs over entries 85*n + 1 .. 85*n + 85,
// mixing blocks[n].first (weight u) with blocks[n].second (weight 86 - u).
template <std::size_t N>
void BuildBlocks(FractalState& state, const Rgb (&blocks)[N][2], int offset)
{
    for (int u = 1; u <= 85; ++u) {
        for (std::size_t n = 0; n < N; ++n)
            state.m_palette[85 * n + u] = Mix(blocks[n][0], blocks[n][1], u, offset);
    }
}

}  // namespace

void BuildPalette256(FractalState& state, int offset)
{
    const Rgb blocks[3][2] = {
        {state.m_base1, state.m_base2},
        {state.m_base3, state.m_base1},
        {state.m_base2, state.m_base3},
    };
    BuildBlocks(state, blocks, offset);
}

void BuildPalette511(FractalState& state, int offset)
{
    const Rgb blocks[6][2] = {
        {state.m_base1, kYellowish}, {kMagentaish, state.m_base1}, {state.m_base3, kMagentaish},
        {kCyanish, state.m_base3},   {state.m_base2, kCyanish},    {kYellowish, state.m_base2},
    };
    BuildBlocks(state, blocks, offset);
}

}  // namespace vexmira
