/*
 * Renders a Julia set into a PixelSink. ComputeGridSteps derives the per-picture step sizes, and
 * StartX and StartY give each grid point's start value. EscapeStepReference iterates that point,
 * and PointColour turns its escape step into a palette entry or the inside colour. DrawJulia then
 * paints the palette strip over the lower left corner. The Mandelbrot variants reuse the same
 * loops, with the orbit starting at 0 and c as the point.
 */
#include "engine/core/julia_renderer.h"

namespace vexmira {

GridSteps ComputeGridSteps(const FractalState& state)
{
    return ComputeGridSteps(state.m_xMin, state.m_xMax, state.m_yMin, state.m_yMax, state.m_nWidth, state.m_nHeight,
                            state.m_nColors);
}

GridSteps ComputeGridSteps(float xMin, float xMax, float yMin, float yMax, int width, int height, int colours)
{
    GridSteps steps;
    steps.dx = (xMax - xMin) / static_cast<float>(width);
    steps.dy = (yMax - yMin) / static_cast<float>(height);
    // A 256-colour palette advances 10 entries per escape step; any other size advances 20. For
    // example, step 30 with 256 colours picks entry 300 % 256 = 44.
    steps.colourStep = colours == 256 ? 10 : 20;
    return steps;
}

int EscapeStepReference(float x0, double y0, float cx, float cy, int maxIter)
{
    float x = x0;
    double y = y0;
    for (int k = 1; k <= maxIter; ++k) {
        // The step is computed in double, but storing xn back into the float x at the end of the
        // step rounds the real part to single precision every step.
        const double xd = x;
        const double xn = xd * xd - y * y + static_cast<double>(cx);
        const double yn = 2.0 * xd * y + static_cast<double>(cy);
        // 10000 is the square of the escape radius 100. The test runs on the new value before it
        // is stored, so the returned k counts the escaping step itself.
        if (xn * xn + yn * yn > 10000.0)
            return k;
        x = static_cast<float>(xn);
        y = yn;
    }
    return 0;
}

int EscapeStepReferenceDouble(double x0, double y0, double cx, double cy, int maxIter)
{
    double x = x0;
    double y = y0;
    for (int k = 1; k <= maxIter; ++k) {
        const double xn = x * x - y * y + cx;
        const double yn = 2.0 * x * y + cy;
        if (xn * xn + yn * yn > 10000.0)
            return k;
        x = xn;
        y = yn;
    }
    return 0;
}

int MapEscapeStepNorm(float cx, double cy, int maxIter, double& norm)
{
    float x = 0.0f;
    double y = 0.0;
    for (int k = 1; k <= maxIter; ++k) {
        const double xd = x;
        const double xn = xd * xd - y * y + static_cast<double>(cx);
        const double yn = 2.0 * xd * y + cy;
        const double escapeNorm = xn * xn + yn * yn;
        if (escapeNorm > 10000.0) {
            norm = escapeNorm;
            return k;
        }
        x = static_cast<float>(xn);
        y = yn;
    }
    return 0;
}

int MapEscapeStepReference(float cx, double cy, int maxIter)
{
    double norm = 0.0;
    return MapEscapeStepNorm(cx, cy, maxIter, norm);
}

int MapEscapeStepReferenceDouble(double cx, double cy, int maxIter)
{
    return EscapeStepReferenceDouble(0.0, 0.0, cx, cy, maxIter);
}

void DrawJulia(const FractalState& state, PixelSink& sink)
{
    if (state.m_bDragging != 0)
        return;
    const GridSteps steps = ComputeGridSteps(state);
    // Both loops use <=, so W + 1 columns and H + 1 rows are painted, matching the sink's range
    // 0..W by 0..H.
    for (int i = 0; i <= state.m_nWidth; ++i) {
        const float x0 = StartX(state, steps, i);
        for (int j = 0; j <= state.m_nHeight; ++j) {
            const int k = EscapeStepReference(x0, StartY(state, steps, j), state.m_cx, state.m_cy, state.m_nMaxIter);
            sink.SetPixel(i, j, PointColour(state, steps, k));
        }
    }
    DrawPaletteStrip(state, sink);
}

int PaletteStripColumns(const FractalState& state)
{
    return state.m_nColors / 2;
}

void DrawPaletteStrip(const FractalState& state, PixelSink& sink)
{
    const int half = PaletteStripColumns(state);
    for (int c = 0; c < half; ++c) {
        for (int r = 0; r <= 10; ++r) {
            // With 256 colours, half is 128, so columns 0..127 show entries 128..255 in the lower
            // band and entries 0..127 in the upper band.
            sink.SetPixel(c, r, state.m_palette[half + c].ToColorRef());
            sink.SetPixel(c, r + 11, state.m_palette[c].ToColorRef());
        }
    }
}

}  // namespace vexmira
