#include "grid_renderer.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>

#include "julia_renderer.h"
#include "worker_pool.h"

namespace vexmira {

namespace {

// Points per task: small enough that the threads finish together, large
// enough that taking a task costs nothing next to computing it.
constexpr long long kPointsPerTask = 8192;

// Beyond this the colour table would cost more to build than it saves.
constexpr int kMaxColourTable = 1 << 16;

}  // namespace

GridRenderer::GridRenderer() : m_kernel(StartupKernel().kernel), m_threads(AvailableCores()) {}

GridRenderer::~GridRenderer() = default;

void GridRenderer::SetThreadCount(int threads)
{
    const int wanted = threads > 0 ? threads : AvailableCores();
    if (wanted != m_threads) {
        m_threads = wanted;
        m_pool.reset();
    }
}

std::uint64_t GridRenderer::Render(const FractalState& state, GridImage& image, bool withStrip)
{
    image.columns = state.m_nWidth + 1;
    image.rows = state.m_nHeight + 1;
    image.pixels.resize(static_cast<std::size_t>(image.columns) * image.rows);
    return RenderRows(state, 0, image.rows, image.pixels.data(), withStrip);
}

void GridRenderer::PrepareColours(const FractalState& state)
{
    const GridSteps steps = ComputeGridSteps(state);
    const int entries = std::clamp(state.m_nMaxIter, 0, kMaxColourTable) + 1;
    m_colourOfStep.resize(entries);
    for (int k = 0; k < entries; ++k)
        m_colourOfStep[k] = PointColour(state, steps, k);
}

std::uint64_t GridRenderer::RenderRows(const FractalState& state, int rowBegin, int rowEnd, std::uint32_t* out,
                                       bool withStrip)
{
    if (rowEnd <= rowBegin)
        return 0;
    if (m_supersample > 1) {
        const std::uint64_t iterations = RenderRowsSupersampled(state, rowBegin, rowEnd, out);
        if (withStrip)
            PaintStrip(state, rowBegin, rowEnd, out);
        return iterations;
    }
    const GridSteps steps = ComputeGridSteps(state);
    const int columns = state.m_nWidth + 1;
    const int rows = rowEnd - rowBegin;
    m_startX.resize(columns);
    for (int i = 0; i < columns; ++i)
        m_startX[i] = StartX(state, steps, i);
    m_startY.resize(rows);
    for (int j = 0; j < rows; ++j)
        m_startY[j] = StartY(state, steps, rowBegin + j);
    PrepareColours(state);

    if (!m_pool)
        m_pool = std::make_unique<WorkerPool>(m_threads);
    const int rowsPerTask = static_cast<int>(std::max<long long>(1, kPointsPerTask / columns));
    const int tasks = (rows + rowsPerTask - 1) / rowsPerTask;
    std::atomic<std::uint64_t> iterations{0};

    m_pool->Run(tasks, [&](int task) {
        const int first = task * rowsPerTask;
        const int count = std::min(rowsPerTask, rows - first);
        std::uint32_t* block = out + static_cast<std::size_t>(first) * columns;
        EscapeBand band;
        band.startX = m_startX.data();
        band.startY = m_startY.data() + first;
        band.columns = columns;
        band.rows = count;
        band.cx = state.m_cx;
        band.cy = state.m_cy;
        band.maxIter = state.m_nMaxIter;
        // The escape steps go into the output first and are replaced there
        // by their colours: no buffer of their own.
        std::int32_t* escapeSteps = reinterpret_cast<std::int32_t*>(block);
        m_kernel->run(band, escapeSteps);

        const std::size_t points = static_cast<std::size_t>(count) * columns;
        const std::uint32_t* colours = m_colourOfStep.data();
        const std::uint32_t tableEnd = static_cast<std::uint32_t>(m_colourOfStep.size());
        std::uint64_t sum = 0;
        for (std::size_t n = 0; n < points; ++n) {
            const std::uint32_t k = static_cast<std::uint32_t>(escapeSteps[n]);
            sum += k == 0 ? static_cast<std::uint64_t>(std::max(state.m_nMaxIter, 0)) : k;
            block[n] = k < tableEnd ? colours[k] : PointColour(state, steps, static_cast<int>(k));
        }
        iterations.fetch_add(sum, std::memory_order_relaxed);
    });

    if (withStrip)
        PaintStrip(state, rowBegin, rowEnd, out);
    return iterations.load();
}

std::uint64_t GridRenderer::RenderRowsSupersampled(const FractalState& state, int rowBegin, int rowEnd,
                                                   std::uint32_t* out)
{
    const int n = m_supersample;
    const GridSteps steps = ComputeGridSteps(state);
    const int columns = state.m_nWidth + 1;
    const int rows = rowEnd - rowBegin;
    // Sample a of a column sits ((a + 1/2)/n - 1/2) grid steps from it, in the
    // arithmetic of grid points: single precision across, double down.
    m_startX.resize(static_cast<std::size_t>(columns) * n);
    for (int i = 0; i < columns; ++i) {
        const float x0 = StartX(state, steps, i);
        for (int a = 0; a < n; ++a)
            m_startX[static_cast<std::size_t>(i) * n + a] = x0 + static_cast<float>((a + 0.5) / n - 0.5) * steps.dx;
    }
    m_startY.resize(static_cast<std::size_t>(rows) * n);
    for (int j = 0; j < rows; ++j) {
        const double y0 = StartY(state, steps, rowBegin + j);
        for (int b = 0; b < n; ++b)
            m_startY[static_cast<std::size_t>(j) * n + b] = y0 + ((b + 0.5) / n - 0.5) * static_cast<double>(steps.dy);
    }
    PrepareColours(state);

    if (!m_pool)
        m_pool = std::make_unique<WorkerPool>(m_threads);
    const long long samplesPerRow = static_cast<long long>(columns) * n * n;
    const int rowsPerTask = static_cast<int>(std::max<long long>(1, kPointsPerTask / samplesPerRow));
    const int tasks = (rows + rowsPerTask - 1) / rowsPerTask;
    std::atomic<std::uint64_t> iterations{0};

    m_pool->Run(tasks, [&](int task) {
        const int first = task * rowsPerTask;
        const int count = std::min(rowsPerTask, rows - first);
        const int sampleColumns = columns * n;
        EscapeBand band;
        band.startX = m_startX.data();
        band.startY = m_startY.data() + static_cast<std::size_t>(first) * n;
        band.columns = sampleColumns;
        band.rows = count * n;
        band.cx = state.m_cx;
        band.cy = state.m_cy;
        band.maxIter = state.m_nMaxIter;
        std::vector<std::int32_t> escapeSteps(static_cast<std::size_t>(band.columns) * band.rows);
        m_kernel->run(band, escapeSteps.data());

        const std::uint32_t tableEnd = static_cast<std::uint32_t>(m_colourOfStep.size());
        std::uint64_t sum = 0;
        for (int j = 0; j < count; ++j) {
            std::uint32_t* row = out + static_cast<std::size_t>(first + j) * columns;
            for (int i = 0; i < columns; ++i) {
                std::array<double, 3> light{};
                for (int b = 0; b < n; ++b) {
                    const std::int32_t* cell =
                        escapeSteps.data() + static_cast<std::size_t>(j * n + b) * sampleColumns + i * n;
                    for (int a = 0; a < n; ++a) {
                        const std::uint32_t k = static_cast<std::uint32_t>(cell[a]);
                        sum += k == 0 ? static_cast<std::uint64_t>(std::max(state.m_nMaxIter, 0)) : k;
                        m_light.Add(k < tableEnd ? m_colourOfStep[k] : PointColour(state, steps, static_cast<int>(k)),
                                    light);
                    }
                }
                row[i] = m_light.Mean(light, n * n);
            }
        }
        iterations.fetch_add(sum, std::memory_order_relaxed);
    });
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
