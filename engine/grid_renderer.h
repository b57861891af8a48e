#ifndef VEXMIRA_ENGINE_GRID_RENDERER_H
#define VEXMIRA_ENGINE_GRID_RENDERER_H

#include <cstdint>
#include <vector>

#include "fractal_state.h"
#include "grid_image.h"

namespace vexmira {

// Computes the picture of a state into memory, point for point the same as
// the drawing routine paints it (palette strip included unless left out).
// The drag flag is not looked at: whether to show the result is the caller's
// decision. Rows are independent of each other, so the work can be split
// into bands of rows.
class GridRenderer {
public:
    GridRenderer();

    // Both return the number of iterations run (an escaping point counts its
    // escape step, a point that stays inside counts m_nMaxIter).
    std::uint64_t Render(const FractalState& state, GridImage& image, bool withStrip = true);

    // Rows rowBegin..rowEnd-1 only, into out: (rowEnd - rowBegin) rows of
    // W + 1 colours, row rowBegin first.
    std::uint64_t RenderRows(const FractalState& state, int rowBegin, int rowEnd, std::uint32_t* out,
                             bool withStrip = true);

private:
    static void PaintStrip(const FractalState& state, int rowBegin, int rowEnd, std::uint32_t* out);

    std::vector<float> m_startX;
};

}  // namespace vexmira

#endif
