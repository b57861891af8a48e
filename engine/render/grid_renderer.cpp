#include "engine/render/grid_renderer.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstddef>
#include <stdexcept>

#include "engine/core/julia_renderer.h"
#include "engine/render/worker_pool.h"

namespace vexmira {

namespace {

// Points per task: small enough that the threads finish together, large
// enough that taking a task costs nothing next to computing it.
constexpr long long kPointsPerTask = 8192;

// Beyond this the colour table would cost more to build than it saves.
constexpr int kMaxColourTable = 1 << 16;

// The colour table depends on these members only.
bool SameColours(const FractalState& a, const FractalState& b)
{
    return a.m_nMaxIter == b.m_nMaxIter && a.m_nColors == b.m_nColors && a.m_inside == b.m_inside &&
           a.m_palette == b.m_palette;
}

// Doubles compared bit for bit: -0 and 0 give different start values in
// single precision's sums.
bool SameBits(double a, double b)
{
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

// Sample a of n sits this many grid steps from its grid point.
double SampleOffset(int a, int n)
{
    return (a + 0.5) / n - 0.5;
}

}  // namespace

const char* RenderCancelled::what() const noexcept
{
    return "the picture was cancelled";
}

GridRenderer::GridRenderer() : m_pKernel(StartupKernel().kernel), m_nThreads(AvailableCores()) {}

GridRenderer::~GridRenderer() = default;

void GridRenderer::SetThreadCount(int threads)
{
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
    return Render(state, m_plane ? *m_plane : PlaneOf(state, Precision::Single), image, withStrip);
}

std::uint64_t GridRenderer::RenderRows(const FractalState& state, int rowBegin, int rowEnd, std::uint32_t* out,
                                       bool withStrip)
{
    return RenderRows(state, m_plane ? *m_plane : PlaneOf(state, Precision::Single), rowBegin, rowEnd, out, withStrip);
}

std::uint64_t GridRenderer::Render(const FractalState& state, const Plane& plane, GridImage& image, bool withStrip)
{
    image.columns = state.m_nWidth + 1;
    image.rows = state.m_nHeight + 1;
    image.pixels.resize(static_cast<std::size_t>(image.columns) * image.rows);
    return RenderRows(state, plane, 0, image.rows, image.pixels.data(), withStrip);
}

void GridRenderer::PrepareColours(const FractalState& state)
{
    if (m_bColoursPrepared && SameColours(state, m_coloursFor))
        return;
    m_bColoursPrepared = false;
    const GridSteps steps = ComputeGridSteps(state);
    const int entries = std::clamp(state.m_nMaxIter, 0, kMaxColourTable) + 1;
    m_colourOfStep.resize(entries);
    for (int k = 0; k < entries; ++k)
        m_colourOfStep[k] = PointColour(state, steps, k);
    m_coloursFor = state;
    m_bColoursPrepared = true;
}

void GridRenderer::PrepareColumns(const Plane& plane, int width)
{
    const int n = m_nSupersample;
    const ColumnKey key{plane.precision, plane.xMin, plane.xMax, width, n};
    if (m_bColumnsPrepared && key.precision == m_columnsFor.precision && SameBits(key.xMin, m_columnsFor.xMin) &&
        SameBits(key.xMax, m_columnsFor.xMax) && key.width == m_columnsFor.width &&
        key.supersample == m_columnsFor.supersample)
        return;
    m_bColumnsPrepared = false;
    const std::size_t samples = static_cast<std::size_t>(width + 1) * n;
    // Sample a of column i sits SampleOffset(a, n) grid steps from it, in the
    // arithmetic of grid points: single precision across, or double.
    if (plane.precision == Precision::Single) {
        const float xMin = static_cast<float>(plane.xMin);
        const GridSteps steps = ComputeGridSteps(xMin, static_cast<float>(plane.xMax), 0.0f, 0.0f, width, 1, 256);
        m_startX.resize(samples);
        for (int i = 0; i <= width; ++i) {
            for (int a = 0; a < n; ++a) {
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
    m_startY.resize(static_cast<std::size_t>(rows) * n);
    if (plane.precision == Precision::Single) {
        const float yMin = static_cast<float>(plane.yMin);
        const GridSteps steps = ComputeGridSteps(0.0f, 0.0f, yMin, static_cast<float>(plane.yMax), 1, height, 256);
        for (int j = 0; j < rows; ++j) {
            for (int b = 0; b < n; ++b) {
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

void GridRenderer::PrepareDeep(const Plane& plane, int width, int height, int maxIter)
{
    const int n = m_nSupersample;
    m_sampleOffsets.resize(n);
    for (int a = 0; a < n; ++a)
        m_sampleOffsets[a] = SampleOffset(a, n);
    const DeepView& view = plane.digits;
    if (m_deep.Prepared() && m_deepFor.width == width && m_deepFor.height == height && m_deepFor.maxIter == maxIter &&
        SameDigits(m_deepFor.view, view))
        return;
    // A cancelled or refused preparation leaves m_deep unprepared, so the
    // key cannot make a half-computed orbit look valid.
    m_deepFor.width = -1;
    std::string error;
    if (!m_deep.Prepare(view, width, height, maxIter, &error, m_pCancel)) {
        if (Cancelled())
            throw RenderCancelled();
        throw std::invalid_argument(error);
    }
    m_deepFor.view = view;
    m_deepFor.width = width;
    m_deepFor.height = height;
    m_deepFor.maxIter = maxIter;
    m_deepTotals.referenceSeconds += m_deep.ReferenceSeconds();
    m_deepTotals.precisionBits = m_deep.PrecisionBits();
}

void GridRenderer::PrepareScratch(std::size_t samplesPerTask)
{
    if (m_nScratchSlots != m_nThreads) {
        m_scratch.clear();
        m_scratchBusy.reset();
        m_nScratchSlots = 0;
        m_scratch.resize(m_nThreads);
        m_scratchBusy = std::make_unique<std::atomic<bool>[]>(m_nThreads);
        m_nScratchSlots = m_nThreads;
    }
    for (auto& buffer : m_scratch) {
        if (buffer.size() < samplesPerTask)
            buffer.resize(samplesPerTask);
    }
}

std::vector<std::int32_t>& GridRenderer::TakeScratch()
{
    // No more tasks run at once than there are threads, so one of the slots
    // is always free.
    for (;;) {
        for (int slot = 0; slot < m_nScratchSlots; ++slot) {
            bool expected = false;
            if (m_scratchBusy[slot].compare_exchange_strong(expected, true, std::memory_order_acquire))
                return m_scratch[slot];
        }
    }
}

void GridRenderer::GiveBackScratch(const std::vector<std::int32_t>& buffer)
{
    const auto slot = &buffer - m_scratch.data();
    m_scratchBusy[slot].store(false, std::memory_order_release);
}

void GridRenderer::Prepare(const FractalState& state, const Plane& plane, int rowBegin, int rowEnd)
{
    if (!m_pool)
        m_pool = std::make_unique<WorkerPool>(m_nThreads);
    PrepareColours(state);
    if (plane.precision == Precision::Deep) {
        PrepareDeep(plane, state.m_nWidth, state.m_nHeight, state.m_nMaxIter);
    } else {
        PrepareColumns(plane, state.m_nWidth);
        PrepareRows(plane, state.m_nHeight, rowBegin, rowEnd);
    }
}

bool GridRenderer::ComputeSteps(const Plane& plane, int columns, int maxIter, int rowBegin, int first, int count,
                                std::int32_t* steps, DeepStats* stats) const
{
    const int n = m_nSupersample;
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
                                  maxIter};
            m_pKernel->run(band, steps);
            break;
        }
        case Precision::Double: {
            const EscapeBandDouble band{
                m_startXDouble.data(), startY, sampleColumns, count * n, plane.cx, plane.cy, maxIter};
            m_pKernel->runDouble(band, steps);
            break;
        }
        case Precision::Deep:
            if (n == 1)
                return m_deep.EscapeSteps(rowBegin + first, rowBegin + first + count, steps, stats, m_pCancel);
            return m_deep.EscapeStepsAt(rowBegin + first, rowBegin + first + count, m_sampleOffsets, m_sampleOffsets,
                                        steps, stats, m_pCancel);
    }
    return true;
}

std::uint64_t GridRenderer::RenderRows(const FractalState& state, const Plane& plane, int rowBegin, int rowEnd,
                                       std::uint32_t* out, bool withStrip)
{
    if (rowEnd <= rowBegin)
        return 0;
    const int n = m_nSupersample;
    const int columns = state.m_nWidth + 1;
    const int rows = rowEnd - rowBegin;
    const long long samplesPerRow = static_cast<long long>(columns) * n * n;
    const int rowsPerTask = static_cast<int>(std::max<long long>(1, kPointsPerTask / samplesPerRow));
    const int tasks = (rows + rowsPerTask - 1) / rowsPerTask;
    Prepare(state, plane, rowBegin, rowEnd);
    if (n > 1)
        PrepareScratch(static_cast<std::size_t>(rowsPerTask) * samplesPerRow);

    const GridSteps steps = ComputeGridSteps(state);
    const int maxIter = state.m_nMaxIter;
    const std::uint64_t insideCount = static_cast<std::uint64_t>(std::max(maxIter, 0));
    const std::uint32_t* colours = m_colourOfStep.data();
    const std::uint32_t tableEnd = static_cast<std::uint32_t>(m_colourOfStep.size());
    const auto colourOf = [&](std::uint32_t k) {
        return k < tableEnd ? colours[k] : PointColour(state, steps, static_cast<int>(k));
    };
    std::atomic<std::uint64_t> iterations{0};
    std::atomic<std::uint64_t> deepSteps{0};
    std::atomic<std::uint64_t> deepPixels{0};
    std::atomic<bool> cut{false};

    m_pool->Run(tasks, [&](int task) {
        if (Cancelled()) {
            cut.store(true, std::memory_order_relaxed);
            return;
        }
        const int first = task * rowsPerTask;
        const int count = std::min(rowsPerTask, rows - first);
        std::uint32_t* block = out + static_cast<std::size_t>(first) * columns;
        DeepStats deepStats;
        std::uint64_t sum = 0;
        if (n == 1) {
            // The escape steps go into the output first and are replaced
            // there by their colours: no buffer of their own.
            std::int32_t* escapeSteps = reinterpret_cast<std::int32_t*>(block);
            if (!ComputeSteps(plane, columns, maxIter, rowBegin, first, count, escapeSteps, &deepStats)) {
                cut.store(true, std::memory_order_relaxed);
                return;
            }
            const std::size_t points = static_cast<std::size_t>(count) * columns;
            for (std::size_t p = 0; p < points; ++p) {
                const std::uint32_t k = static_cast<std::uint32_t>(escapeSteps[p]);
                sum += k == 0 ? insideCount : k;
                block[p] = colourOf(k);
            }
        } else {
            std::vector<std::int32_t>& scratch = TakeScratch();
            if (!ComputeSteps(plane, columns, maxIter, rowBegin, first, count, scratch.data(), &deepStats)) {
                GiveBackScratch(scratch);
                cut.store(true, std::memory_order_relaxed);
                return;
            }
            const int sampleColumns = columns * n;
            for (int j = 0; j < count; ++j) {
                std::uint32_t* row = block + static_cast<std::size_t>(j) * columns;
                for (int i = 0; i < columns; ++i) {
                    LinearLight::Sum light{};
                    for (int b = 0; b < n; ++b) {
                        const std::int32_t* cell =
                            scratch.data() + static_cast<std::size_t>(j * n + b) * sampleColumns + i * n;
                        for (int a = 0; a < n; ++a) {
                            const std::uint32_t k = static_cast<std::uint32_t>(cell[a]);
                            sum += k == 0 ? insideCount : k;
                            m_light.Add(colourOf(k), light);
                        }
                    }
                    row[i] = m_light.Mean(light, n * n);
                }
            }
            GiveBackScratch(scratch);
        }
        iterations.fetch_add(sum, std::memory_order_relaxed);
        deepSteps.fetch_add(deepStats.steps, std::memory_order_relaxed);
        deepPixels.fetch_add(deepStats.pixels, std::memory_order_relaxed);
    });

    // The pool has joined every task, so its stores are seen here.
    if (cut.load(std::memory_order_relaxed))
        throw RenderCancelled();
    m_deepTotals.steps += deepSteps.load();
    m_deepTotals.pixels += deepPixels.load();
    if (withStrip)
        PaintStrip(state, rowBegin, rowEnd, out);
    return iterations.load();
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
