#ifndef VEXMIRA_ENGINE_RENDER_GRID_RENDERER_H
#define VEXMIRA_ENGINE_RENDER_GRID_RENDERER_H

#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/fractal_state.h"
#include "engine/core/julia_renderer.h"
#include "engine/deep/deep_map_renderer.h"
#include "engine/deep/deep_renderer.h"
#include "engine/kernels/escape_kernels.h"
#include "engine/render/colouring.h"
#include "engine/render/grid_image.h"
#include "engine/render/linear_light.h"
#include "engine/view/plane.h"

namespace vexmira {

class WorkerPool;

// Thrown by GridRenderer's Render and RenderRows when the cancel flag stopped
// a picture before all of it was computed.
class RenderCancelled : public std::exception {
public:
    const char* what() const noexcept override;
};

// Computes the picture of a state into memory, point for point the same as
// the drawing routine paints it (palette strip included unless left out).
// The drag flag is not looked at: whether to show the result is the caller's
// decision. Rows are independent of each other, so the work is split into
// bands of rows that the threads of a pool take in turn; the pool and the
// buffers are kept from one picture to the next.
//
// Every precision and every supersampling goes through one band routine:
// the start values (or the deep reference orbits) of a picture are prepared
// before the threads start, the threads only compute escape steps into
// memory that is already there and hand them to the colouring (the palette's
// bands unless SetColouring chose another). Running out of
// memory or threads throws std::bad_alloc or std::system_error from the
// preparation, before any task starts; the renderer stays usable. So does a
// cancel (SetCancelFlag).
class GridRenderer {
public:
    GridRenderer();
    ~GridRenderer();
    GridRenderer(const GridRenderer&) = delete;
    GridRenderer& operator=(const GridRenderer&) = delete;

    // The picture of the state's window and C in the state's own (single)
    // arithmetic, or of the plane set with SetPlane. Both return the number
    // of iterations run (an escaping point counts its escape step, a point
    // that stays inside counts m_nMaxIter).
    std::uint64_t Render(const FractalState& state, GridImage& image, bool withStrip = true);

    // Rows rowBegin..rowEnd-1 only, into out: (rowEnd - rowBegin) rows of
    // W + 1 colours, row rowBegin first.
    std::uint64_t RenderRows(const FractalState& state, int rowBegin, int rowEnd, std::uint32_t* out,
                             bool withStrip = true);

    // The same with the window, C and precision of plane; the grid size, the
    // palette, the inside colour and the limit still come from the state.
    // A deep plane must hold numbers CheckDecimal accepts and a window that is
    // neither empty nor reversed; otherwise std::invalid_argument.
    std::uint64_t Render(const FractalState& state, const Plane& plane, GridImage& image, bool withStrip = true);
    std::uint64_t RenderRows(const FractalState& state, const Plane& plane, int rowBegin, int rowEnd,
                             std::uint32_t* out, bool withStrip = true);

    // The same, and each pixel's record into the arrays of pixels that are
    // not null (laid out as out, without the palette strip): the escape
    // loops then fill those fields whatever the colouring reads, and the
    // colours stay the same. With supersampling a pixel's record is that of
    // its sample at the grid point (n odd) or the nearest above and to the
    // right of it (n even): records of different samples do not average.
    std::uint64_t RenderRows(const FractalState& state, const Plane& plane, int rowBegin, int rowEnd,
                             std::uint32_t* out, bool withStrip, const SampleRecords& pixels);

    // task(n) for n = 0..count-1 on the renderer's threads, for work that
    // goes with the picture (such as encoding a band just computed).
    void RunTasks(int count, const std::function<void(int)>& task);

    // A flag the caller owns and sets from any thread to stop the picture
    // being computed: while it is true, the deep reference orbits stop
    // within a step, deep pixels within a few thousand moves, and tasks not
    // yet started skip their work; Render and RenderRows then throw
    // RenderCancelled, and what they wrote of the picture is not to be
    // used. A picture whose every row was computed returns as usual. Clear
    // the flag before the next picture. Null (the start): no flag.
    void SetCancelFlag(const std::atomic<bool>* flag) { m_pCancel = flag; }

    // 0 or less: one thread per available core.
    void SetThreadCount(int threads);
    int ThreadCount() const { return m_nThreads; }

    // The plane that Render and RenderRows without one use instead of the
    // state's window and C; none (the start) keeps the state's.
    void SetPlane(const std::optional<Plane>& plane) { m_plane = plane; }
    const std::optional<Plane>& GetPlane() const { return m_plane; }

    // 1 (the default): each pixel is its grid point. From 2 to 8: each pixel
    // is the mean, in linear light, of n x n samples spread evenly over the
    // grid cell centred on its grid point; the palette strip stays as it is.
    void SetSupersample(int n) { m_nSupersample = n < 1 ? 1 : n; }
    int Supersample() const { return m_nSupersample; }

    // How samples become colours. Null (the start): the colouring the
    // state names (m_colouring), made anew whenever that changes; any other
    // is kept for every state until the next call.
    void SetColouring(std::unique_ptr<Colouring> colouring);
    const Colouring& GetColouring() const { return *m_pColouring; }

    // Hears of the deep reference orbits' progress (see OrbitProgress) while
    // a deep picture prepares them; empty (the start): nothing is told.
    void SetOrbitProgress(OrbitProgress progress) { m_orbitProgress = std::move(progress); }

    // Told the number of grid rows of each task of rows that RenderRows has
    // finished, on the pool thread that finished it: several threads may
    // call it at once. Empty (the start): nothing is told.
    using RowsDone = std::function<void(int rows)>;
    void SetRowsDone(RowsDone rowsDone) { m_rowsDone = std::move(rowsDone); }

    // Starts with StartupKernel(); the kernel must run on this machine.
    void SetKernel(const EscapeKernel& kernel) { m_pKernel = &kernel; }
    const EscapeKernel& Kernel() const { return *m_pKernel; }

    // The deep pictures' figures, added up since the last reset: the time
    // spent on reference orbits and the perturbation work per pixel.
    struct DeepFigures {
        double referenceSeconds = 0.0;
        std::uint64_t steps = 0;
        std::uint64_t pixels = 0;
        long precisionBits = 0;  // of the last deep picture
    };
    const DeepFigures& DeepTotals() const { return m_deepTotals; }
    void ResetDeepTotals() { m_deepTotals = {}; }

private:
    void Prepare(const FractalState& state, const Plane& plane, int rowBegin, int rowEnd);
    void PrepareColumns(const Plane& plane, int width);
    void PrepareRows(const Plane& plane, int height, int rowBegin, int rowEnd);
    void PrepareDeep(const Plane& plane, int width, int height, int maxIter);
    bool DeepPrepared(FractalSet set) const;
    void PrepareScratch(std::size_t samplesPerTask, bool withSteps);
    SampleRecords ScratchRecords(int thread, std::int32_t* steps);
    // The records of the samples of grid rows rowBegin + first ..
    // rowBegin + first + count - 1: n x n per grid point (n the
    // supersampling), sample row j * n + b and sample column i * n + a for
    // grid point (i, j), row after row. False when a cancel stopped it
    // before every record was written.
    bool ComputeSamples(const Plane& plane, int columns, int maxIter, int rowBegin, int first, int count,
                        const SampleRecords& out, DeepStats* stats) const;
    bool Cancelled() const { return m_pCancel != nullptr && m_pCancel->load(std::memory_order_relaxed); }
    // Each grid point's record among those of its samples.
    void CopyPixelRecords(const SampleRecords& samples, const SampleRecords& pixels, int rows, int columns) const;
    static void PaintStrip(const FractalState& state, int rowBegin, int rowEnd, std::uint32_t* out);

    const EscapeKernel* m_pKernel;
    int m_nThreads;
    int m_nSupersample = 1;
    std::unique_ptr<WorkerPool> m_pool;
    std::optional<Plane> m_plane;
    const std::atomic<bool>* m_pCancel = nullptr;

    std::unique_ptr<Colouring> m_pColouring;
    bool m_bOwnColouring = false;  // set by SetColouring, not the state's
    ColouringKind m_colouringKind = ColouringKind::Bands;
    // The fields the loops fill for the picture being computed: the
    // colouring's and those the caller asked of each pixel.
    SampleField m_fields = SampleField::None;
    // Log2 of the current picture's grid step (the geometric mean of the
    // two), which the derivative's records are measured in.
    double m_log2Step = 0.0;
    OrbitProgress m_orbitProgress;
    RowsDone m_rowsDone;

    // Start values of the sample columns, kept while the window's width, the
    // grid width, the precision and the supersampling stay; and of the sample
    // rows of the current band. Single precision holds its real parts as
    // floats, double precision as doubles; both hold imaginary parts as
    // doubles.
    struct ColumnKey {
        Precision precision = Precision::Single;
        double xMin = 0.0;
        double xMax = 0.0;
        int width = -1;
        int supersample = 0;
    };
    ColumnKey m_columnsFor;
    bool m_bColumnsPrepared = false;
    std::vector<float> m_startX;
    std::vector<double> m_startXDouble;
    std::vector<double> m_startY;

    // The deep reference orbits, kept while the view, the grid and the limit
    // stay.
    struct DeepKey {
        DeepView view;
        int width = -1;
        int height = -1;
        int maxIter = -1;
        FractalSet set = FractalSet::Julia;
    };
    DeepRenderer m_deep;
    DeepMapRenderer m_deepMap;
    DeepKey m_deepFor;
    std::vector<double> m_sampleOffsets;  // (a + 1/2)/n - 1/2 for a = 0..n-1

    // The records of one task's samples, one set of arrays per thread of the
    // pool, picked by the thread's number: no two tasks share one. The steps
    // are only used when supersampling (otherwise they go into the output,
    // where their colours replace them), the other fields only when the
    // colouring reads them.
    struct Scratch {
        std::vector<std::int32_t> steps;
        std::vector<double> escapeNorm;
        std::vector<double> derivativeLog2;
    };
    std::vector<Scratch> m_scratch;

    DeepFigures m_deepTotals;
    LinearLight m_light;
};

}  // namespace vexmira

#endif
