/*
 * One thread, started in the constructor and joined in the destructor, waits on m_wake for a
 * pending job. It computes that job in bands sized by timing and publishes the picture in
 * m_finished under the mutex. Every Request or Cancel raises m_nNewest and sets m_bCancel, so the
 * running computation stops, and any result or failure whose number is no longer the newest is
 * dropped. Wait and Take wake on m_done and hand out a finished picture at most once.
 */
#include "picture_worker.h"

#include <algorithm>
#include <cstddef>
#include <exception>

#include "engine/render/grid_renderer.h"

namespace {

// How long one band should take: short enough for a prompt cancel and a
// progress that moves, long enough to keep the renderer's threads busy.
constexpr std::chrono::milliseconds kBandTime(30);
// The first band's size, used before any band has been timed; every later band is sized from the
// previous one's speed.
constexpr int kFirstBandRows = 4;

}  // namespace

CPictureWorker::CPictureWorker(QObject* parent) : QObject(parent)
{
    m_thread = std::thread([this] { Run(); });
}

CPictureWorker::~CPictureWorker()
{
    {
        // Stopping and cancelling are set together under the lock, so Run either leaves its wait
        // or has its current picture stopped by the renderer.
        const std::lock_guard lock(m_mutex);
        m_bStopping = true;
        m_bCancel = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

std::uint64_t CPictureWorker::Request(const vexmira::FractalState& state)
{
    return Request(state, vexmira::PlaneOf(state, vexmira::Precision::Single));
}

std::uint64_t CPictureWorker::Request(const vexmira::FractalState& state, const vexmira::Plane& plane)
{
    std::uint64_t number = 0;
    {
        const std::lock_guard lock(m_mutex);
        // Numbers start at 1 and grow by one with each request or cancel; a pending job that Run
        // has not taken yet is simply overwritten.
        number = m_nNewest.load() + 1;
        m_nNewest = number;
        m_pending = Job{state, plane};
        // A picture finished under an older number is discarded here, so no Wait can take it
        // afterwards.
        m_finished.reset();
        m_bCancel = true;
    }
    m_wake.notify_all();
    return number;
}

void CPictureWorker::Cancel()
{
    const std::lock_guard lock(m_mutex);
    // Raising the number without a job makes a Wait on the old number return empty, and makes Run
    // discard what it is computing.
    m_nNewest = m_nNewest.load() + 1;
    m_pending.reset();
    m_finished.reset();
    m_bCancel = true;
}

std::optional<CPictureWorker::Picture> CPictureWorker::Wait(std::uint64_t number, std::chrono::milliseconds timeout)
{
    std::unique_lock lock(m_mutex);
    m_done.wait_for(lock, timeout, [&] {
        // Wait ends early when the picture is in, when this number failed, or when a newer number
        // replaced it; only the first of these yields a picture.
        return (m_finished && m_finished->number == number) || m_nFailed == number || m_nNewest != number;
    });
    if (!m_finished || m_finished->number != number)
        return std::nullopt;
    // Moved out and cleared, so a second Wait for the same number gets nothing.
    std::optional<Picture> picture = std::move(m_finished);
    m_finished.reset();
    return picture;
}

void CPictureWorker::Run()
{
    vexmira::GridRenderer renderer;
    renderer.SetCancelFlag(&m_bCancel);
    for (;;) {
        Job job;
        std::uint64_t number = 0;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_bStopping || m_pending.has_value(); });
            if (m_bStopping)
                return;
            job = std::move(*m_pending);
            m_pending.reset();
            // When a job is pending, m_nNewest is its number, because every raise either sets or
            // clears m_pending; this is the number Request returned.
            number = m_nNewest;
            // Cleared only here, under the lock, so a cancel set by a request that arrived during
            // the previous picture is not lost: that request's job is already in m_pending.
            m_bCancel = false;
        }
        emit started(number);
        std::optional<Picture> picture;
        try {
            picture = Compute(renderer, job, number);
        } catch (const vexmira::RenderCancelled&) {
            // A cancelled picture is dropped silently; any newer request is already pending.
            continue;
        } catch (const std::exception& e) {
            // A view the engine refuses (std::invalid_argument) or no memory
            // for the picture: the renderer stays usable for the next one.
            Fail(number, e.what());
            continue;
        }
        if (!picture)
            continue;
        {
            const std::lock_guard lock(m_mutex);
            // A request or cancel that came after the computation ended makes this picture stale.
            if (m_nNewest != number)
                continue;
            m_finished = std::move(picture);
        }
        m_done.notify_all();
        emit finished(number);
    }
}

std::optional<CPictureWorker::Picture> CPictureWorker::Compute(vexmira::GridRenderer& renderer, const Job& job,
                                                               std::uint64_t number)
{
    const vexmira::FractalState& state = job.state;
    Picture picture{number, state, job.plane, {}};
    vexmira::GridImage& grid = picture.grid;
    // The grid has one more column and one more row than the state's width and height.
    grid.columns = state.m_nWidth + 1;
    grid.rows = state.m_nHeight + 1;
    grid.pixels.resize(static_cast<std::size_t>(grid.columns) * grid.rows);
    int rowsPerBand = kFirstBandRows;
    int row = 0;
    int percent = 0;
    while (row < grid.rows) {
        if (m_bCancel)
            return std::nullopt;
        const int end = std::min(grid.rows, row + rowsPerBand);
        const auto start = std::chrono::steady_clock::now();
        renderer.RenderRows(state, job.plane, row, end,
                            grid.pixels.data() + static_cast<std::size_t>(row) * grid.columns);
        const auto took =
            std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
        row = end;
        // The next band gets as many rows as the last one's speed allows
        // in kBandTime, growing by two at most: the rows of the inside of
        // a set cost far more than the rows above it.
        const double scale = static_cast<double>(std::chrono::microseconds(kBandTime).count()) /
                             static_cast<double>(std::max<long long>(took.count(), 1));
        // If 4 rows take 10 ms, the scale is 3 and 12 rows are clamped to 8. If 4 rows take 120
        // ms, the scale is 0.25 and the next band is 1 row.
        rowsPerBand = std::clamp(static_cast<int>(rowsPerBand * scale), 1, rowsPerBand * 2);
        const int now = static_cast<int>(100LL * row / grid.rows);
        // Progress is sent only when the whole percent changes, and never after the last band,
        // which ends with finished instead.
        if (now != percent && row < grid.rows) {
            percent = now;
            emit progressed(number, percent);
        }
    }
    return picture;
}

void CPictureWorker::Fail(std::uint64_t number, const char* reason)
{
    {
        const std::lock_guard lock(m_mutex);
        // A failure of a request that has already been replaced is neither recorded nor signalled.
        if (m_nNewest != number)
            return;
        m_nFailed = number;
    }
    m_done.notify_all();
    emit failed(number, QString::fromUtf8(reason));
}
