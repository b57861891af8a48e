#include "grid_renderer.h"

#include <algorithm>
#include <cstddef>

#include "julia_renderer.h"

namespace vexmira {

GridRenderer::GridRenderer() = default;

std::uint64_t GridRenderer::Render(const FractalState& state, GridImage& image, bool withStrip)
{
    image.columns = state.m_nWidth + 1;
    image.rows = state.m_nHeight + 1;
    image.pixels.resize(static_cast<std::size_t>(image.columns) * image.rows);
    return RenderRows(state, 0, image.rows, image.pixels.data(), withStrip);
}

std::uint64_t GridRenderer::RenderRows(const FractalState& state, int rowBegin, int rowEnd, std::uint32_t* out,
                                       bool withStrip)
{
    const GridSteps steps = ComputeGridSteps(state);
    const int columns = state.m_nWidth + 1;
    m_startX.resize(columns);
    for (int i = 0; i < columns; ++i)
        m_startX[i] = StartX(state, steps, i);

    std::uint64_t iterations = 0;
    for (int j = rowBegin; j < rowEnd; ++j) {
        std::uint32_t* row = out + static_cast<std::size_t>(j - rowBegin) * columns;
        const double y0 = StartY(state, steps, j);
        for (int i = 0; i < columns; ++i) {
            const int k = EscapeStepReference(m_startX[i], y0, state.m_cx, state.m_cy, state.m_nMaxIter);
            row[i] = PointColour(state, steps, k);
            iterations += k == 0 ? state.m_nMaxIter : k;
        }
    }

    if (withStrip)
        PaintStrip(state, rowBegin, rowEnd, out);
    return iterations;
}

void GridRenderer::PaintStrip(const FractalState& state, int rowBegin, int rowEnd, std::uint32_t* out)
{
    const int columns = state.m_nWidth + 1;
    // The strip is painted last and covers the picture; clip it to the grid
    // for pictures smaller than the strip.
    const int half = PaletteStripColumns(state);
    const int stripColumns = std::min(half, columns);
    const int stripEnd = std::min(rowEnd, kPaletteStripRows);
    for (int j = rowBegin; j < stripEnd; ++j) {
        std::uint32_t* row = out + static_cast<std::size_t>(j - rowBegin) * columns;
        const int base = j <= 10 ? half : 0;
        for (int c = 0; c < stripColumns; ++c)
            row[c] = state.m_palette[base + c].ToColorRef();
    }
}

}  // namespace vexmira
