#ifndef VEXMIRA_ENGINE_JULIA_RENDERER_H
#define VEXMIRA_ENGINE_JULIA_RENDERER_H

#include <cstdint>

#include "fractal_state.h"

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

// Starting value of column i: i*dx is rounded to single precision, and so is
// the sum, because the real part is held as a float.
inline float StartX(const FractalState& state, const GridSteps& steps, int i)
{
    const float offset = static_cast<float>(i) * steps.dx;
    return state.m_xMin + offset;
}

// Starting value of row j: the imaginary part is carried in double.
inline double StartY(const FractalState& state, const GridSteps& steps, int j)
{
    return static_cast<double>(state.m_yMin) + static_cast<double>(j) * static_cast<double>(steps.dy);
}

// The literal per-point loop: the step (1..maxIter) at which the orbit of
// (x0, y0) left the disc of radius 100, or 0 when it never did. The real
// part is rounded to single precision after every step; the imaginary part
// and the escape sum stay in double. Kept plain on purpose: it is the
// reference every faster kernel is checked against.
int EscapeStepReference(float x0, double y0, float cx, float cy, int maxIter);

// The double mode of the headless renderer: the window and C held as
// doubles and nothing rounded to single precision anywhere.
// Its defaults are the default window and C as typed, not their single
// precision roundings, so that leaving an option out equals typing its default.
struct DoublePlane {
    double xMin = -1.8;
    double xMax = 1.8;
    double yMin = -1.2;
    double yMax = 1.2;
    double cx = 0.36;
    double cy = 0.1;
};

// The plane of a state, every value as the state holds it.
DoublePlane PlaneOf(const FractalState& state);

struct DoubleGridSteps {
    double dx = 0.0;
    double dy = 0.0;
};

DoubleGridSteps ComputeGridSteps(const DoublePlane& plane, int width, int height);

inline double StartX(const DoublePlane& plane, const DoubleGridSteps& steps, int i)
{
    return plane.xMin + static_cast<double>(i) * steps.dx;
}

inline double StartY(const DoublePlane& plane, const DoubleGridSteps& steps, int j)
{
    return plane.yMin + static_cast<double>(j) * steps.dy;
}

// The per-point loop of the double mode: x' = x*x - y*y + cx,
// y' = (2*x)*y + cy, escape when x'*x' + y'*y' > 10000, all in double.
int EscapeStepReferenceDouble(double x0, double y0, double cx, double cy, int maxIter);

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
