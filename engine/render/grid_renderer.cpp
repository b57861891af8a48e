/*
 * Computes the grid picture a band of rows at a time: Prepare caches what depends only on the
 * plane and state (column starts, row starts, or the deep renderer's orbit) and readies the
 * colouring. RenderRows then splits the band into tasks on the worker pool. Each task fills escape
 * records into its thread's scratch, or straight into the output when there is no supersampling,
 * then colours them and averages each pixel's samples in linear light. Iteration and deep counts
 * are summed across tasks, a cancelled run throws RenderCancelled, and the palette strip is
 * painted over the result last.
 */
#include "engine/render/grid_renderer.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstddef>
#include <stdexcept>

#include "engine/core/julia_renderer.h"
#include "engine/render/worker_pool.h"

namespace vexmira {

namespace {

// Points per task: small enough that the threads finish together, large
// enough that taking a task costs nothing next to computing it.
constexpr long long kPointsPerTask = 8192;

// Doubles compared bit for bit: -0 and 0 give different start values in
// single precision's sums.
bool SameBits(double a, double b)
{
    // Two NaNs with the same bits also compare equal here, so a NaN bound still finds its cached
    // columns.
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

// Sample a of n sits this many grid steps from its grid point.
double SampleOffset(int a, int n)
{
    // For n = 2 the offsets are -0.25 and +0.25; for n = 3 they are -1/3, 0 and +1/3; for n = 1
    // the single sample sits on its point (0).
    return (a + 0.5) / n - 0.5;
}

// Log2 of the geometric mean of the grid's two steps, in the plane's own
// arithmetic; the deep renderer measures its derivatives itself.
double Log2GridStep(const Plane& plane, int width, int height)
{
    // The colour count 256 passed here does not affect dx or dy. For example, dx = 2^-10 and dy =
    // 2^-12 give -11.
    if (plane.precision == Precision::Single) {
        const GridSteps steps =
            ComputeGridSteps(static_cast<float>(plane.xMin), static_cast<float>(plane.xMax),
                             static_cast<float>(plane.yMin), static_cast<float>(plane.yMax), width, height, 256);
        return 0.5 * (std::log2(std::fabs(static_cast<double>(steps.dx))) +
                      std::log2(std::fabs(static_cast<double>(steps.dy))));
    }
    if (plane.precision == Precision::Double) {
        const DoubleGridSteps steps = ComputeGridSteps(plane, width, height);
        return 0.5 * (std::log2(std::fabs(steps.dx)) + std::log2(std::fabs(steps.dy)));
    }
    return 0.0;
}

}  // namespace

const char* RenderCancelled::what() const noexcept
{
    return "the picture was cancelled";
}

GridRenderer::GridRenderer()
    : m_pKernel(StartupKernel().kernel), m_nThreads(AvailableCores()), m_pColouring(std::make_unique<BandsColouring>())
{
}

GridRenderer::~GridRenderer() = default;

void GridRenderer::SetColouring(std::unique_ptr<Colouring> colouring)
{
    // A caller-supplied colouring is kept whatever kind the state asks for. Null returns to bands
    // and lets Prepare switch by m_colouringKind again, which is why the kind is reset to match
    // the fresh BandsColouring.
    m_bOwnColouring = colouring != nullptr;
    m_pColouring = colouring ? std::move(colouring) : std::make_unique<BandsColouring>();
    m_colouringKind = ColouringKind::Bands;
}

void GridRenderer::SetThreadCount(int threads)
{
    // Zero or a negative count means every available core. A changed count drops the pool, and the
    // next RunTasks or Prepare rebuilds it at the new size.
    const int wanted = threads > 0 ? threads : AvailableCores();
    if (wanted != m_nThreads) {
        m_nThreads = wanted;
        m_pool.reset();
    }
}

void GridRenderer::RunTasks(int count, const std::function<void(int)>& task)
{
    if (!m_pool)
        m_pool = std::make_unique<WorkerPool>(m_nThreads);
    m_pool->Run(count, task);
}

std::uint64_t GridRenderer::Render(const FractalState& state, GridImage& image, bool withStrip)
{
    // Without a plane set on the renderer, the state's own single-precision plane is used.
    return Render(state, m_plane ? *m_plane : PlaneOf(state, Precision::Single), image, withStrip);
}

std::uint64_t GridRenderer::RenderRows(const FractalState& state, int rowBegin, int rowEnd, std::uint32_t* out,
                                       bool withStrip)
{
    return RenderRows(state, m_plane ? *m_plane : PlaneOf(state, Precision::Single), rowBegin, rowEnd, out, withStrip);
}

std::uint64_t GridRenderer::Render(const FractalState& state, const Plane& plane, GridImage& image, bool withStrip)
{
    // The grid has W + 1 by H + 1 points, so both edges of the view are sampled.
    image.columns = state.m_nWidth + 1;
    image.rows = state.m_nHeight + 1;
    image.pixels.resize(static_cast<std::size_t>(image.columns) * image.rows);
    return RenderRows(state, plane, 0, image.rows, image.pixels.data(), withStrip);
}

void GridRenderer::PrepareColumns(const Plane& plane, int width)
{
    const int n = m_nSupersample;
    const ColumnKey key{plane.precision, plane.xMin, plane.xMax, width, n};
    // The columns depend only on the x range, width, precision and supersampling, so a repeat
    // render of a new y range or new rows reuses them.
    if (m_bColumnsPrepared && key.precision == m_columnsFor.precision && SameBits(key.xMin, m_columnsFor.xMin) &&
        SameBits(key.xMax, m_columnsFor.xMax) && key.width == m_columnsFor.width &&
        key.supersample == m_columnsFor.supersample)
        return;
    // Cleared first so that if a resize throws, the old key is not taken as describing the partly
    // rebuilt starts.
    m_bColumnsPrepared = false;
    // Column starts are stored by sample, index i * n + a, so sample column s of a band is entry
    // s.
    const std::size_t samples = static_cast<std::size_t>(width + 1) * n;
    // Sample a of column i sits SampleOffset(a, n) grid steps from it, in the
    // arithmetic of grid points: single precision across, or double.
    if (plane.precision == Precision::Single) {
        const float xMin = static_cast<float>(plane.xMin);
        const GridSteps steps = ComputeGridSteps(xMin, static_cast<float>(plane.xMax), 0.0f, 0.0f, width, 1, 256);
        m_startX.resize(samples);
        for (int i = 0; i <= width; ++i) {
            for (int a = 0; a < n; ++a) {
                // With n = 1 the offset is zero and is left out, so each start is StartX's value
                // unchanged.
                m_startX[static_cast<std::size_t>(i) * n + a] =
                    n == 1 ? StartX(xMin, steps, i)
                           : StartX(xMin, steps, i) + static_cast<float>(SampleOffset(a, n)) * steps.dx;
            }
        }
    } else if (plane.precision == Precision::Double) {
        const DoubleGridSteps steps = ComputeGridSteps(plane, width, 1);
        m_startXDouble.resize(samples);
        for (int i = 0; i <= width; ++i) {
            for (int a = 0; a < n; ++a) {
                m_startXDouble[static_cast<std::size_t>(i) * n + a] =
                    n == 1 ? StartX(plane, steps, i) : StartX(plane, steps, i) + SampleOffset(a, n) * steps.dx;
            }
        }
    }
    m_columnsFor = key;
    m_bColumnsPrepared = true;
}

void GridRenderer::PrepareRows(const Plane& plane, int height, int rowBegin, int rowEnd)
{
    const int n = m_nSupersample;
    const int rows = rowEnd - rowBegin;
    if (plane.precision == Precision::Deep)
        return;
    // Row starts cover only rows rowBegin..rowEnd-1 (index (j - rowBegin) * n + b) and are rebuilt
    // on every call, unlike the columns.
    m_startY.resize(static_cast<std::size_t>(rows) * n);
    if (plane.precision == Precision::Single) {
        const float yMin = static_cast<float>(plane.yMin);
        const GridSteps steps = ComputeGridSteps(0.0f, 0.0f, yMin, static_cast<float>(plane.yMax), 1, height, 256);
        for (int j = 0; j < rows; ++j) {
            for (int b = 0; b < n; ++b) {
                // The grid point's y is computed in float, as the grid itself is; the sample
                // offset is then added in double.
                const double y = StartY(yMin, steps, rowBegin + j);
                m_startY[static_cast<std::size_t>(j) * n + b] =
                    n == 1 ? y : y + SampleOffset(b, n) * static_cast<double>(steps.dy);
            }
        }
    } else {
        const DoubleGridSteps steps = ComputeGridSteps(plane, 1, height);
        for (int j = 0; j < rows; ++j) {
            for (int b = 0; b < n; ++b) {
                const double y = StartY(plane, steps, rowBegin + j);
                m_startY[static_cast<std::size_t>(j) * n + b] = n == 1 ? y : y + SampleOffset(b, n) * steps.dy;
            }
        }
    }
}

bool GridRenderer::DeepPrepared(FractalSet set) const
{
    // Mandelbrot planes use m_deepMap, every other set uses m_deep; each keeps its own prepared
    // state.
    return set == FractalSet::Mandelbrot ? m_deepMap.Prepared() : m_deep.Prepared();
}

void GridRenderer::PrepareDeep(const Plane& plane, int width, int height, int maxIter)
{
    const int n = m_nSupersample;
    // Rebuilt even when the orbit below is reused, because the supersampling is not part of the
    // deep key.
    m_sampleOffsets.resize(n);
    for (int a = 0; a < n; ++a)
        m_sampleOffsets[a] = SampleOffset(a, n);
    const DeepView& view = plane.digits;
    // Skips recomputing the reference work only when set, size, iteration limit and digits all
    // match the last successful preparation.
    if (DeepPrepared(plane.set) && m_deepFor.set == plane.set && m_deepFor.width == width &&
        m_deepFor.height == height && m_deepFor.maxIter == maxIter && SameDigits(m_deepFor.view, view))
        return;
    // A cancelled or refused preparation leaves the deep renderer unprepared,
    // so the key cannot make a half-computed orbit look valid.
    m_deepFor.width = -1;
    std::string error;
    // A progress pointer is passed only when a callback is set.
    const OrbitProgress* progress = m_orbitProgress ? &m_orbitProgress : nullptr;
    const bool map = plane.set == FractalSet::Mandelbrot;
    if (!(map ? m_deepMap.Prepare(view, width, height, maxIter, &error, m_pCancel, progress)
              : m_deep.Prepare(view, width, height, maxIter, &error, m_pCancel, progress))) {
        // A false return is a cancellation if the cancel flag is set; otherwise it is a refusal,
        // whose message becomes invalid_argument.
        if (Cancelled())
            throw RenderCancelled();
        throw std::invalid_argument(error);
    }
    m_deepFor.view = view;
    m_deepFor.width = width;
    m_deepFor.height = height;
    m_deepFor.maxIter = maxIter;
    m_deepFor.set = plane.set;
    // Reference time accumulates over every preparation, while the precision reports only the
    // latest.
    m_deepTotals.referenceSeconds += map ? m_deepMap.ReferenceSeconds() : m_deep.ReferenceSeconds();
    m_deepTotals.precisionBits = map ? m_deepMap.PrecisionBits() : m_deep.PrecisionBits();
}

void GridRenderer::PrepareScratch(std::size_t samplesPerTask, bool withSteps)
{
    const SampleField fields = m_fields;
    // One scratch set per pool thread; RunOnThreads passes the thread index that picks it, so
    // tasks on one thread reuse its buffers.
    m_scratch.resize(m_pool->Threads());
    // Buffers only grow, so a smaller picture keeps the larger allocation. Steps get a scratch
    // buffer only when supersampling, since with n = 1 they are written into the output.
    const auto grow = [samplesPerTask](auto& buffer, bool wanted) {
        if (wanted && buffer.size() < samplesPerTask)
            buffer.resize(samplesPerTask);
    };
    for (Scratch& scratch : m_scratch) {
        grow(scratch.steps, withSteps);
        grow(scratch.escapeNorm, Wants(fields, SampleField::EscapeNorm));
        grow(scratch.derivativeLog2, Wants(fields, SampleField::Derivative));
    }
}

SampleRecords GridRenderer::ScratchRecords(int thread, std::int32_t* steps)
{
    const SampleField fields = m_fields;
    Scratch& scratch = m_scratch[thread];
    const auto wanted = [](std::vector<double>& buffer, bool wants) { return wants ? buffer.data() : nullptr; };
    // Fields the colouring and caller do not want come back null, which CopyPixelRecords and the
    // kernels take as not wanted.
    return {steps != nullptr ? steps : scratch.steps.data(),
            wanted(scratch.escapeNorm, Wants(fields, SampleField::EscapeNorm)),
            wanted(scratch.derivativeLog2, Wants(fields, SampleField::Derivative))};
}

void GridRenderer::Prepare(const FractalState& state, const Plane& plane, int rowBegin, int rowEnd)
{
    if (!m_pool)
        m_pool = std::make_unique<WorkerPool>(m_nThreads);
    // The colouring is remade only when it is not caller-owned and the state asks for a different
    // kind.
    if (!m_bOwnColouring && state.m_colouring != m_colouringKind) {
        m_pColouring = MakeColouring(state.m_colouring);
        m_colouringKind = state.m_colouring;
    }
    // The kernel is handed over before Prepare on every render, so a kernel changed between
    // pictures reaches the colouring too.
    m_pColouring->UseKernel(*m_pKernel);
    m_pColouring->Prepare(state);
    m_log2Step = Log2GridStep(plane, state.m_nWidth, state.m_nHeight);
    if (plane.precision == Precision::Deep) {
        PrepareDeep(plane, state.m_nWidth, state.m_nHeight, state.m_nMaxIter);
    } else {
        PrepareColumns(plane, state.m_nWidth);
        PrepareRows(plane, state.m_nHeight, rowBegin, rowEnd);
    }
}

bool GridRenderer::ComputeSamples(const Plane& plane, int columns, int maxIter, int rowBegin, int first, int count,
                                  const SampleRecords& out, DeepStats* stats) const
{
    const int n = m_nSupersample;
    // Each grid column holds n sample columns and each grid row n sample rows, hence count * n
    // rows below.
    const int sampleColumns = columns * n;
    // Deep bands have no row starts: the deep renderer places its own points.
    const double* startY =
        plane.precision == Precision::Deep ? nullptr : m_startY.data() + static_cast<std::size_t>(first) * n;
    switch (plane.precision) {
        case Precision::Single: {
            const EscapeBand band{m_startX.data(),
                                  startY,
                                  sampleColumns,
                                  count * n,
                                  static_cast<float>(plane.cx),
                                  static_cast<float>(plane.cy),
                                  maxIter,
                                  plane.set == FractalSet::Mandelbrot,
                                  m_log2Step};
            m_pKernel->run(band, out);
            break;
        }
        case Precision::Double: {
            const EscapeBandDouble band{m_startXDouble.data(),
                                        startY,
                                        sampleColumns,
                                        count * n,
                                        plane.cx,
                                        plane.cy,
                                        maxIter,
                                        plane.set == FractalSet::Mandelbrot,
                                        m_log2Step};
            m_pKernel->runDouble(band, out);
            break;
        }
        case Precision::Deep:
            if (plane.set == FractalSet::Mandelbrot) {
                // With n = 1 the single offset {0} puts the sample on the grid point itself.
                static constexpr double kZero[1] = {0.0};
                const std::span<const double> offsets =
                    n == 1 ? std::span<const double>(kZero) : std::span<const double>(m_sampleOffsets);
                return m_deepMap.EscapeStepsAt(rowBegin + first, rowBegin + first + count, offsets, offsets, out, stats,
                                               m_pCancel);
            }
            // For non-Mandelbrot sets without supersampling, EscapeSteps is used and no offsets
            // are passed.
            if (n == 1)
                return m_deep.EscapeSteps(rowBegin + first, rowBegin + first + count, out, stats, m_pCancel);
            return m_deep.EscapeStepsAt(rowBegin + first, rowBegin + first + count, m_sampleOffsets, m_sampleOffsets,
                                        out, stats, m_pCancel);
    }
    // The single and double kernels have no failure path; only the deep renderer reports false,
    // when cancelled.
    return true;
}

std::uint64_t GridRenderer::RenderRows(const FractalState& state, const Plane& plane, int rowBegin, int rowEnd,
                                       std::uint32_t* out, bool withStrip)
{
    return RenderRows(state, plane, rowBegin, rowEnd, out, withStrip, SampleRecords{});
}

std::uint64_t GridRenderer::RenderRows(const FractalState& state, const Plane& plane, int rowBegin, int rowEnd,
                                       std::uint32_t* out, bool withStrip, const SampleRecords& pixels)
{
    if (rowEnd <= rowBegin)
        return 0;
    const int n = m_nSupersample;
    const int columns = state.m_nWidth + 1;
    const int rows = rowEnd - rowBegin;
    // Example: width 1023 gives 1024 columns; with n = 2 a row holds 4096 samples, so 8192 / 4096
    // = 2 rows per task, and 769 rows make 385 tasks. Rows wider than 8192 samples still get one
    // row per task.
    const long long samplesPerRow = static_cast<long long>(columns) * n * n;
    const int rowsPerTask = static_cast<int>(std::max<long long>(1, kPointsPerTask / samplesPerRow));
    const int tasks = (rows + rowsPerTask - 1) / rowsPerTask;
    Prepare(state, plane, rowBegin, rowEnd);
    // The fields written are those the colouring reads plus any the caller's pixel records ask
    // for.
    m_fields = m_pColouring->Fields();
    if (pixels.escapeNorm != nullptr)
        m_fields = m_fields | SampleField::EscapeNorm;
    if (pixels.derivativeLog2 != nullptr)
        m_fields = m_fields | SampleField::Derivative;
    // Each thread's scratch holds one task's samples: rowsPerTask * samplesPerRow.
    PrepareScratch(static_cast<std::size_t>(rowsPerTask) * samplesPerRow, n > 1);

    const int maxIter = state.m_nMaxIter;
    // A negative limit counts as 0 for inside points.
    const std::uint64_t insideCount = static_cast<std::uint64_t>(std::max(maxIter, 0));
    const Colouring& colouring = *m_pColouring;
    std::atomic<std::uint64_t> iterations{0};
    std::atomic<std::uint64_t> deepSteps{0};
    std::atomic<std::uint64_t> deepPixels{0};
    std::atomic<bool> cut{false};

    m_pool->RunOnThreads(tasks, [&](int task, int thread) {
        if (Cancelled()) {
            // Once cancelled, every remaining task returns at once, leaving its rows unwritten.
            cut.store(true, std::memory_order_relaxed);
            return;
        }
        const int first = task * rowsPerTask;
        const int count = std::min(rowsPerTask, rows - first);
        // Output rows are relative to rowBegin: task row first lands at out + first * columns.
        std::uint32_t* block = out + static_cast<std::size_t>(first) * columns;
        // Without supersampling the escape steps go into the output first
        // and are replaced there by their colours: no buffer of their own.
        const SampleRecords samples = ScratchRecords(thread, n == 1 ? reinterpret_cast<std::int32_t*>(block) : nullptr);
        DeepStats deepStats;
        if (!ComputeSamples(plane, columns, maxIter, rowBegin, first, count, samples, &deepStats)) {
            cut.store(true, std::memory_order_relaxed);
            return;
        }
        const std::size_t sampleCount = static_cast<std::size_t>(count) * columns * n * n;
        // Written without a branch so that the compiler vectorises it: an
        // inside point counts the limit.
        std::uint64_t sum = 0;
        std::uint64_t inside = 0;
        for (std::size_t p = 0; p < sampleCount; ++p) {
            const std::uint32_t k = static_cast<std::uint32_t>(samples.steps[p]);
            sum += k;
            inside += k == 0;
        }
        // Example: 10 samples, 3 inside, escaped steps summing to 40 and a limit of 500 give 40 +
        // 3 * 500 = 1540.
        sum += inside * insideCount;
        // Done before colouring, because Colour may overwrite the steps in place.
        CopyPixelRecords(samples, pixels.From(static_cast<long long>(first) * columns), count, columns);
        if (n == 1) {
            colouring.Colour(samples, sampleCount, block);
        } else {
            // The samples' colours replace their steps, and each pixel is
            // the mean of its own.
            std::uint32_t* colours = reinterpret_cast<std::uint32_t*>(samples.steps);
            colouring.Colour(samples, sampleCount, colours);
            const int sampleColumns = columns * n;
            for (int j = 0; j < count; ++j) {
                std::uint32_t* row = block + static_cast<std::size_t>(j) * columns;
                for (int i = 0; i < columns; ++i) {
                    LinearLight::Sum light{};
                    for (int b = 0; b < n; ++b) {
                        // Sample row j * n + b and sample column i * n start the n by n cell of
                        // pixel (i, j).
                        const std::uint32_t* cell =
                            colours + static_cast<std::size_t>(j * n + b) * sampleColumns + i * n;
                        for (int a = 0; a < n; ++a)
                            m_light.Add(cell[a], light);
                    }
                    // The n * n colours are summed in linear light and their mean converted back,
                    // rather than averaging packed bytes.
                    row[i] = m_light.Mean(light, n * n);
                }
            }
        }
        // Relaxed order suffices: the totals are read only after the pool has joined every task.
        iterations.fetch_add(sum, std::memory_order_relaxed);
        deepSteps.fetch_add(deepStats.steps, std::memory_order_relaxed);
        deepPixels.fetch_add(deepStats.pixels, std::memory_order_relaxed);
        // Called from within the task on the pool thread that ran it, once per task with that
        // task's row count.
        if (m_rowsDone)
            m_rowsDone(count);
    });

    // The pool has joined every task, so its stores are seen here.
    if (cut.load(std::memory_order_relaxed))
        throw RenderCancelled();
    // Deep totals grow only for renders that were not cancelled, since the throw comes first.
    m_deepTotals.steps += deepSteps.load();
    m_deepTotals.pixels += deepPixels.load();
    // Painted after the colours, so the strip overwrites the picture where they overlap.
    if (withStrip)
        PaintStrip(state, rowBegin, rowEnd, out);
    return iterations.load();
}

void GridRenderer::CopyPixelRecords(const SampleRecords& samples, const SampleRecords& pixels, int rows,
                                    int columns) const
{
    const int n = m_nSupersample;
    const std::size_t sampleColumns = static_cast<std::size_t>(columns) * n;
    // The sample of each cell at (or next above and right of) its centre.
    const int centre = n / 2;
    const auto copy = [&](auto* from, auto* to) {
        if (to == nullptr)
            return;
        for (int j = 0; j < rows; ++j) {
            // Row j's centre sample row is j * n + centre, and within it pixel i's sample is
            // centre + i * n.
            const auto* row = from + (static_cast<std::size_t>(j) * n + centre) * sampleColumns + centre;
            auto* pixel = to + static_cast<std::size_t>(j) * columns;
            for (int i = 0; i < columns; ++i)
                pixel[i] = row[static_cast<std::size_t>(i) * n];
        }
    };
    // Each field is copied only when the caller supplied a buffer for it.
    copy(samples.steps, pixels.steps);
    copy(samples.escapeNorm, pixels.escapeNorm);
    copy(samples.derivativeLog2, pixels.derivativeLog2);
}

void GridRenderer::PaintStrip(const FractalState& state, int rowBegin, int rowEnd, std::uint32_t* out)
{
    const int columns = state.m_nWidth + 1;
    // The strip is painted last and covers the picture; clip it to the grid
    // for pictures smaller than the strip.
    const int half = PaletteStripColumns(state);
    const int stripColumns = std::min(half, columns);
    // Grid row 0 is the picture's bottom, so the strip covers the lowest kPaletteStripRows rows
    // that fall inside this band.
    const int stripEnd = std::min(rowEnd, kPaletteStripRows);
    for (int j = rowBegin; j < stripEnd; ++j) {
        std::uint32_t* row = out + static_cast<std::size_t>(j - rowBegin) * columns;
        // Rows 0 to 10 draw palette entries from half onward, and the rows above them draw from
        // entry 0.
        const int base = j <= 10 ? half : 0;
        for (int c = 0; c < stripColumns; ++c)
            row[c] = state.m_palette[base + c].ToColorRef();
    }
}

}  // namespace vexmira
