/*
 * GridRenderer computes escape steps over a grid of (width+1)×(height+1) points on worker threads
 * and turns them into packed colours. Render sizes the image and hands every row to RenderRows,
 * which either takes the supersampled path or builds column and row start values and a
 * step-to-colour table. It caches those between calls, keyed on the state of the previous call, so
 * bands of one picture reuse them. Tasks of whole rows run on a worker pool created on first use.
 * When m_doublePlane is set it supplies the window and C instead of the state; iteration counts
 * are summed over tasks and returned.
 */
#include "grid_renderer.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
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

// The start values of the columns and the colour table depend on these
// members only; the bands of one picture share them, so they are built once
// per picture. Floats are compared bit for bit (-0 and 0 are kept apart).
bool SameColumns(const FractalState& a, const FractalState& b)
{
    // Only the x range and width are checked: row starts are recomputed on every call, so the
    // height and y range need not match.
    return std::bit_cast<std::uint32_t>(a.m_xMin) == std::bit_cast<std::uint32_t>(b.m_xMin) &&
           std::bit_cast<std::uint32_t>(a.m_xMax) == std::bit_cast<std::uint32_t>(b.m_xMax) && a.m_nWidth == b.m_nWidth;
}

bool SameColours(const FractalState& a, const FractalState& b)
{
    return a.m_nMaxIter == b.m_nMaxIter && a.m_nColors == b.m_nColors && a.m_inside == b.m_inside &&
           a.m_palette == b.m_palette;
}

}  // namespace

// The pool is not built here; the first RunTasks or RenderRows builds it with m_nThreads threads.
GridRenderer::GridRenderer() : m_pKernel(StartupKernel().kernel), m_nThreads(AvailableCores()) {}

GridRenderer::~GridRenderer() = default;

void GridRenderer::SetThreadCount(int threads)
{
    // Zero or a negative count asks for every available core. A changed count drops the pool so
    // the next run builds one of the new size; an unchanged count keeps the running pool.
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
    // Grid points, not pixels: a width of 640 gives 641 columns, stored row after row in pixels.
    image.columns = state.m_nWidth + 1;
    image.rows = state.m_nHeight + 1;
    image.pixels.resize(static_cast<std::size_t>(image.columns) * image.rows);
    return RenderRows(state, 0, image.rows, image.pixels.data(), withStrip);
}

void GridRenderer::PrepareColours(const FractalState& state)
{
    const GridSteps steps = ComputeGridSteps(state);
    // One entry per step 0..maxIter, clamped: maxIter 500 gives 501 entries, 100000 gives 65537, a
    // negative limit gives 1. Steps past the table are coloured point by point with PointColour.
    const int entries = std::clamp(state.m_nMaxIter, 0, kMaxColourTable) + 1;
    m_colourOfStep.resize(entries);
    for (int k = 0; k < entries; ++k)
        m_colourOfStep[k] = PointColour(state, steps, k);
}

std::uint64_t GridRenderer::RenderRows(const FractalState& state, int rowBegin, int rowEnd, std::uint32_t* out,
                                       bool withStrip)
{
    // An empty or reversed band computes nothing and reports 0 iterations.
    if (rowEnd <= rowBegin)
        return 0;
    if (m_nSupersample > 1) {
        const std::uint64_t iterations = RenderRowsSupersampled(state, rowBegin, rowEnd, out);
        if (withStrip)
            PaintStrip(state, rowBegin, rowEnd, out);
        return iterations;
    }
    const GridSteps steps = ComputeGridSteps(state);
    const int columns = state.m_nWidth + 1;
    const int rows = rowEnd - rowBegin;
    // This must read m_preparedFor before it is overwritten below: compare first, then record.
    const bool sameColumns = m_bPrepared && SameColumns(state, m_preparedFor);
    if (!m_bPrepared || !SameColours(state, m_preparedFor))
        PrepareColours(state);
    // Recorded after preparing, so the next band of the same picture skips the column starts and
    // the colour table.
    m_preparedFor = state;
    m_bPrepared = true;
    // Row starts cover this band only: entry j belongs to row rowBegin + j.
    m_startY.resize(rows);
    if (m_doublePlane) {
        const DoubleGridSteps d = ComputeGridSteps(*m_doublePlane, state.m_nWidth, state.m_nHeight);
        if (!sameColumns) {
            m_startXDouble.resize(columns);
            for (int i = 0; i < columns; ++i)
                m_startXDouble[i] = StartX(*m_doublePlane, d, i);
        }
        for (int j = 0; j < rows; ++j)
            m_startY[j] = StartY(*m_doublePlane, d, rowBegin + j);
    } else {
        if (!sameColumns) {
            m_startX.resize(columns);
            for (int i = 0; i < columns; ++i)
                m_startX[i] = StartX(state, steps, i);
        }
        for (int j = 0; j < rows; ++j)
            m_startY[j] = StartY(state, steps, rowBegin + j);
    }

    if (!m_pool)
        m_pool = std::make_unique<WorkerPool>(m_nThreads);
    // With 641 columns, 8192/641 gives 12 rows per task, and 480 rows make 40 tasks; rows wider
    // than 8192 points get one row per task.
    const int rowsPerTask = static_cast<int>(std::max<long long>(1, kPointsPerTask / columns));
    const int tasks = (rows + rowsPerTask - 1) / rowsPerTask;
    std::atomic<std::uint64_t> iterations{0};

    m_pool->Run(tasks, [&](int task) {
        const int first = task * rowsPerTask;
        const int count = std::min(rowsPerTask, rows - first);
        // A task's rows are contiguous in out, starting first rows into the band.
        std::uint32_t* block = out + static_cast<std::size_t>(first) * columns;
        // The escape steps go into the output first and are replaced there
        // by their colours: no buffer of their own.
        std::int32_t* escapeSteps = reinterpret_cast<std::int32_t*>(block);
        if (m_doublePlane) {
            const EscapeBandDouble band{m_startXDouble.data(), m_startY.data() + first, columns,         count,
                                        m_doublePlane->cx,     m_doublePlane->cy,       state.m_nMaxIter};
            m_pKernel->runDouble(band, escapeSteps);
        } else {
            const EscapeBand band{m_startX.data(), m_startY.data() + first, columns, count, state.m_cx,
                                  state.m_cy,      state.m_nMaxIter};
            m_pKernel->run(band, escapeSteps);
        }

        const std::size_t points = static_cast<std::size_t>(count) * columns;
        const std::uint32_t* colours = m_colourOfStep.data();
        const std::uint32_t tableEnd = static_cast<std::uint32_t>(m_colourOfStep.size());
        std::uint64_t sum = 0;
        for (std::size_t n = 0; n < points; ++n) {
            // The unsigned cast sends negative steps past tableEnd to PointColour, and the int
            // cast gives back their original value.
            const std::uint32_t k = static_cast<std::uint32_t>(escapeSteps[n]);
            // A step of 0 counts as the full limit (a negative limit as 0); any other step counts
            // as itself.
            sum += k == 0 ? static_cast<std::uint64_t>(std::max(state.m_nMaxIter, 0)) : k;
            block[n] = k < tableEnd ? colours[k] : PointColour(state, steps, static_cast<int>(k));
        }
        // One atomic add per task rather than per point keeps the threads off a shared counter.
        iterations.fetch_add(sum, std::memory_order_relaxed);
    });

    if (withStrip)
        PaintStrip(state, rowBegin, rowEnd, out);
    return iterations.load();
}

std::uint64_t GridRenderer::RenderRowsSupersampled(const FractalState& state, int rowBegin, int rowEnd,
                                                   std::uint32_t* out)
{
    // n samples along each axis, n*n per grid point.
    const int n = m_nSupersample;
    const GridSteps steps = ComputeGridSteps(state);
    const int columns = state.m_nWidth + 1;
    const int rows = rowEnd - rowBegin;
    // Sample a of a column sits ((a + 1/2)/n - 1/2) grid steps from it, in the
    // arithmetic of grid points: single precision across and double down, or
    // double throughout in the double mode.
    const auto offset = [n](int a) { return (a + 0.5) / n - 0.5; };
    // Samples are stored point by point: column i's samples sit at i*n .. i*n+n-1, rows likewise.
    m_sampleY.resize(static_cast<std::size_t>(rows) * n);
    if (m_doublePlane) {
        const DoubleGridSteps d = ComputeGridSteps(*m_doublePlane, state.m_nWidth, state.m_nHeight);
        m_sampleXDouble.resize(static_cast<std::size_t>(columns) * n);
        for (int i = 0; i < columns; ++i) {
            for (int a = 0; a < n; ++a)
                m_sampleXDouble[static_cast<std::size_t>(i) * n + a] = StartX(*m_doublePlane, d, i) + offset(a) * d.dx;
        }
        for (int j = 0; j < rows; ++j) {
            for (int b = 0; b < n; ++b)
                m_sampleY[static_cast<std::size_t>(j) * n + b] =
                    StartY(*m_doublePlane, d, rowBegin + j) + offset(b) * d.dy;
        }
    } else {
        m_sampleX.resize(static_cast<std::size_t>(columns) * n);
        for (int i = 0; i < columns; ++i) {
            for (int a = 0; a < n; ++a)
                m_sampleX[static_cast<std::size_t>(i) * n + a] =
                    StartX(state, steps, i) + static_cast<float>(offset(a)) * steps.dx;
        }
        for (int j = 0; j < rows; ++j) {
            for (int b = 0; b < n; ++b)
                m_sampleY[static_cast<std::size_t>(j) * n + b] =
                    StartY(state, steps, rowBegin + j) + offset(b) * static_cast<double>(steps.dy);
        }
    }
    // The colour table now belongs to this state, which need not be the one
    // recorded for the plain path: that path builds everything anew.
    PrepareColours(state);
    // Clearing the flag makes the next plain call rebuild the column starts, the table and the
    // recorded state.
    m_bPrepared = false;

    const long long samplesPerRow = static_cast<long long>(columns) * n * n;
    // With 641 columns and n = 2 a row holds 2564 samples, so 8192/2564 gives 3 rows per task.
    const int rowsPerTask = static_cast<int>(std::max<long long>(1, kPointsPerTask / samplesPerRow));
    const int tasks = (rows + rowsPerTask - 1) / rowsPerTask;
    std::atomic<std::uint64_t> iterations{0};

    RunTasks(tasks, [&](int task) {
        const int first = task * rowsPerTask;
        const int count = std::min(rowsPerTask, rows - first);
        const int sampleColumns = columns * n;
        // Each task has its own step buffer, since out holds one colour per grid point rather than
        // one per sample.
        std::vector<std::int32_t> escapeSteps(static_cast<std::size_t>(sampleColumns) * count * n);
        const double* sampleY = m_sampleY.data() + static_cast<std::size_t>(first) * n;
        if (m_doublePlane) {
            const EscapeBandDouble band{m_sampleXDouble.data(), sampleY,           sampleColumns,   count * n,
                                        m_doublePlane->cx,      m_doublePlane->cy, state.m_nMaxIter};
            m_pKernel->runDouble(band, escapeSteps.data());
        } else {
            const EscapeBand band{m_sampleX.data(), sampleY,    sampleColumns,   count * n,
                                  state.m_cx,       state.m_cy, state.m_nMaxIter};
            m_pKernel->run(band, escapeSteps.data());
        }

        const std::uint32_t tableEnd = static_cast<std::uint32_t>(m_colourOfStep.size());
        std::uint64_t sum = 0;
        for (int j = 0; j < count; ++j) {
            std::uint32_t* row = out + static_cast<std::size_t>(first + j) * columns;
            for (int i = 0; i < columns; ++i) {
                LinearLight::Sum light{};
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
                // The n*n colours are averaged in linear light through m_light, not as packed
                // values.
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
    // The strip's width comes from PaletteStripColumns and is cut to the grid's columns.
    const int stripColumns = std::min(half, columns);
    // A band that starts at or below kPaletteStripRows paints nothing; one that ends earlier
    // paints only its own rows.
    const int stripEnd = std::min(rowEnd, kPaletteStripRows);
    for (int j = rowBegin; j < stripEnd; ++j) {
        // out points at row rowBegin, so grid row j sits j - rowBegin rows in.
        std::uint32_t* row = out + static_cast<std::size_t>(j - rowBegin) * columns;
        // Rows 0 to 10 take palette entries from index half onward, the later strip rows from
        // index 0.
        const int base = j <= 10 ? half : 0;
        for (int c = 0; c < stripColumns; ++c)
            row[c] = state.m_palette[base + c].ToColorRef();
    }
}

}  // namespace vexmira
