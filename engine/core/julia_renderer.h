#ifndef VEXMIRA_ENGINE_CORE_JULIA_RENDERER_H
#define VEXMIRA_ENGINE_CORE_JULIA_RENDERER_H

#include <cstdint>

#include "engine/core/fractal_state.h"

namespace vexmira {

// Where the renderer paints: one call paints logical grid point (i, j),
// column i = 0..W, row j = 0..H with row 0 at the bottom, in one colour
// given as R + 256*G + 65536*B.
class PixelSink {
public:
    virtual ~PixelSink() = default;
    virtual void SetPixel(int i, int j, std::uint32_t colorRef) = 0;
};

// Per-picture constants of the grid walk, computed once per picture and
// rounded to single precision as the state is.
struct GridSteps {
    float dx = 0.0f;
    float dy = 0.0f;
    int colourStep = 10;
};

GridSteps ComputeGridSteps(const FractalState& state);

// The same from a window of floats, the grid size and the palette size.
GridSteps ComputeGridSteps(float xMin, float xMax, float yMin, float yMax, int width, int height, int colours);

// Starting value of column i: i*dx is rounded to single precision, and so is
// the sum, because the real part is held as a float.
inline float StartX(float xMin, const GridSteps& steps, int i)
{
    const float offset = static_cast<float>(i) * steps.dx;
    return xMin + offset;
}

inline float StartX(const FractalState& state, const GridSteps& steps, int i)
{
    return StartX(state.m_xMin, steps, i);
}

// Starting value of row j: the imaginary part is carried in double.
inline double StartY(float yMin, const GridSteps& steps, int j)
{
    return static_cast<double>(yMin) + static_cast<double>(j) * static_cast<double>(steps.dy);
}

inline double StartY(const FractalState& state, const GridSteps& steps, int j)
{
    return StartY(state.m_yMin, steps, j);
}

// The literal per-point loop: the step (1..maxIter) at which the orbit of
// (x0, y0) left the disc of radius 100, or 0 when it never did. The real
// part is rounded to single precision after every step; the imaginary part
// and the escape sum stay in double. Kept plain on purpose: it is the
// reference every faster kernel is checked against.
int EscapeStepReference(float x0, double y0, float cx, float cy, int maxIter);

// The per-point loop of the double mode: x' = x*x - y*y + cx,
// y' = (2*x)*y + cy, escape when x'*x' + y'*y' > 10000, all in double.
int EscapeStepReferenceDouble(double x0, double y0, double cx, double cy, int maxIter);

// The same loops for the Mandelbrot set, whose points are the constants c:
// the orbit of 0 under z -> z^2 + c, the first step giving c itself. In
// single precision c's real part is a float (a column's start value) and its
// imaginary part a double (a row's), as the Julia loop holds its start.
int MapEscapeStepReference(float cx, double cy, int maxIter);
int MapEscapeStepReferenceDouble(double cx, double cy, int maxIter);
// MapEscapeStepReference's loop, and |z|^2 at the escape step into norm
// (left as it was for a point that never escaped), for the map's records.
int MapEscapeStepNorm(float cx, double cy, int maxIter, double& norm);

// Colour of a point that escaped at step k >= 1, or the inside colour for 0.
inline std::uint32_t PointColour(const FractalState& state, const GridSteps& steps, int escapeStep)
{
    if (escapeStep == 0)
        return state.m_inside.ToColorRef();
    return state.m_palette[(steps.colourStep * escapeStep) % state.m_nColors].ToColorRef();
}

// The drawing routine: nothing while a drag is open; otherwise every grid
// point, columns in the outer loop and rows inside, then the palette strip
// over the lower left corner.
void DrawJulia(const FractalState& state, PixelSink& sink);

// The palette strip alone: m_nColors / 2 columns and 22 rows, the second
// half of the palette in rows 0..10 and the first half in rows 11..21.
void DrawPaletteStrip(const FractalState& state, PixelSink& sink);
int PaletteStripColumns(const FractalState& state);
inline constexpr int kPaletteStripRows = 22;

}  // namespace vexmira

#endif
