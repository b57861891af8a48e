#ifndef VEXMIRA_ENGINE_GRID_RENDERER_H
#define VEXMIRA_ENGINE_GRID_RENDERER_H

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "escape_kernels.h"
#include "fractal_state.h"
#include "grid_image.h"
#include "julia_renderer.h"
#include "linear_light.h"

namespace vexmira {

class WorkerPool;

// Computes the picture of a state into memory, point for point the same as
// the drawing routine paints it (palette strip included unless left out).
// The drag flag is not looked at: whether to show the result is the caller's
// decision. Rows are independent of each other, so the work is split into
// bands of rows that the threads of a pool take in turn; the pool and the
// buffers are kept from one picture to the next.
class GridRenderer {
public:
    GridRenderer();
    ~GridRenderer();
    GridRenderer(const GridRenderer&) = delete;
    GridRenderer& operator=(const GridRenderer&) = delete;

    // Both return the number of iterations run (an escaping point counts its
    // escape step, a point that stays inside counts m_nMaxIter).
    std::uint64_t Render(const FractalState& state, GridImage& image, bool withStrip = true);

    // Rows rowBegin..rowEnd-1 only, into out: (rowEnd - rowBegin) rows of
    // W + 1 colours, row rowBegin first.
    std::uint64_t RenderRows(const FractalState& state, int rowBegin, int rowEnd, std::uint32_t* out,
                             bool withStrip = true);

    // task(n) for n = 0..count-1 on the renderer's threads, for work that
    // goes with the picture (such as encoding a band just computed).
    void RunTasks(int count, const std::function<void(int)>& task);

    // 0 or less: one thread per available core.
    void SetThreadCount(int threads);
    int ThreadCount() const { return m_nThreads; }

    // With a plane, the double mode: its window and C replace the state's
    // and every step is computed in double (the grid size, the palette and
    // the limit still come from the state). Without, the state's own
    // arithmetic. Starts without.
    void SetDoublePlane(const std::optional<DoublePlane>& plane)
    {
        m_doublePlane = plane;
        m_bPrepared = false;
    }
    const std::optional<DoublePlane>& GetDoublePlane() const { return m_doublePlane; }
    // 1 (the default): each pixel is its grid point. From 2 to 8: each pixel
    // is the mean, in linear light, of n x n samples spread evenly over the
    // grid cell centred on its grid point; the palette strip stays as it is.
    void SetSupersample(int n) { m_nSupersample = n < 1 ? 1 : n; }
    int Supersample() const { return m_nSupersample; }

    // Starts with StartupKernel(); the kernel must run on this machine.
    void SetKernel(const EscapeKernel& kernel) { m_pKernel = &kernel; }
    const EscapeKernel& Kernel() const { return *m_pKernel; }

private:
    std::uint64_t RenderRowsSupersampled(const FractalState& state, int rowBegin, int rowEnd, std::uint32_t* out);
    static void PaintStrip(const FractalState& state, int rowBegin, int rowEnd, std::uint32_t* out);
    void PrepareColours(const FractalState& state);

    const EscapeKernel* m_pKernel;
    int m_nThreads;
    int m_nSupersample = 1;
    std::unique_ptr<WorkerPool> m_pool;
    std::optional<DoublePlane> m_doublePlane;
    std::vector<float> m_startX;
    std::vector<double> m_startXDouble;
    std::vector<double> m_startY;
    std::vector<std::uint32_t> m_colourOfStep;  // index: escape step, 0 for inside
    FractalState m_preparedFor;                 // the state the column starts and m_colourOfStep were built for
    bool m_bPrepared = false;
    // Sample start values of the supersampled path, kept apart from the
    // column starts above so that neither path rebuilds the other's.
    std::vector<float> m_sampleX;
    std::vector<double> m_sampleXDouble;
    std::vector<double> m_sampleY;
    LinearLight m_light;
};

}  // namespace vexmira

#endif
