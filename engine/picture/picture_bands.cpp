#include "engine/picture/picture_bands.h"

#include <algorithm>

#include "engine/image/image_encoder.h"

namespace vexmira {

namespace {

// Points a step of a band holds at least per thread, so that the threads
// share each step's tasks evenly.
constexpr int kBusyPoints = 1 << 16;

}  // namespace

// Rows per band: memory stays bounded however large the picture is, and
// computing one band overlaps writing the one before. A PPM band is about
// 1 MiB of colours: every byte of the buffers is touched, and fresh pages
// cost more than the extra hand-overs. A PNG band is about 4 MiB, so that
// it splits into enough pieces of deflate input to keep every thread busy.
// An OpenEXR band holds each pixel's record and raw channels as well (about
// 48 bytes a pixel in all), so it keeps to the PPM's number of pixels.
int BandRows(int columns, ImageFormat format)
{
    const std::size_t budget = std::size_t(format == ImageFormat::Png ? 4 : 1) << 20;
    return static_cast<int>(std::max<std::size_t>(1, budget / (sizeof(std::uint32_t) * columns)));
}

BandWriter::BandWriter() : m_thread([this] { Loop(); }) {}

BandWriter::~BandWriter()
{
    {
        std::lock_guard lock(m_mutex);
        m_bStopping = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

void BandWriter::Begin()
{
    std::lock_guard lock(m_mutex);
    m_bOk = true;
}

bool BandWriter::Start(const ByteSink& sink, const std::vector<std::uint8_t>& bytes)
{
    return StartJob([&sink, &bytes] { return sink(bytes.data(), bytes.size()); });
}

bool BandWriter::StartJob(std::function<bool()> job)
{
    if (!Finish())
        return false;
    {
        std::lock_guard lock(m_mutex);
        m_job = std::move(job);
    }
    m_changed.notify_all();
    return true;
}

bool BandWriter::Finish()
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return !m_job; });
    return m_bOk;
}

void BandWriter::Loop()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return m_bStopping || m_job; });
        if (!m_job)
            return;
        const std::function<bool()>& job = m_job;
        lock.unlock();
        const bool ok = job();
        lock.lock();
        m_bOk = m_bOk && ok;
        m_job = nullptr;
        m_changed.notify_all();
    }
}

PictureEnd ComputePictureBands(GridRenderer& renderer, BandWriter& writer, const FractalState& state,
                               const Plane& plane, ImageFormat format, const PictureRows& job,
                               const std::function<bool(std::uint64_t rowsDone)>& rowsDone, const BandTaker& takeBand,
                               PictureTotals& totals)
{
    const int columns = state.m_nWidth + 1;
    const int rows = job.gridEnd - job.gridBegin;
    const int bandRows = std::min(rows, BandRows(columns, format));
    std::vector<std::uint32_t> colours(static_cast<std::size_t>(bandRows) * columns);
    std::vector<std::int32_t> steps(job.records ? colours.size() : 0);
    std::vector<double> escapeNorm(steps.size());
    std::vector<double> derivativeLog2(steps.size());
    const SampleRecords bandRecords =
        job.records ? SampleRecords{steps.data(), escapeNorm.data(), derivativeLog2.data()} : SampleRecords{};
    writer.Begin();
    // However this picture ends, an exception included, the writer lets go
    // of what it was handed before that goes.
    struct WaitForWriter {
        BandWriter& writer;
        ~WaitForWriter() { writer.Finish(); }
    } waitForWriter{writer};

    // Progress moves at least every percent of the run: a band is computed in
    // steps of that many rows, but of no fewer than keep every thread busy.
    const auto busyRows = static_cast<std::uint64_t>(std::max(1, kBusyPoints * renderer.ThreadCount() / columns));
    const int stepRows = static_cast<int>(std::min<std::uint64_t>(
        static_cast<std::uint64_t>(bandRows), std::max<std::uint64_t>((job.progressRows + 99) / 100, busyRows)));

    // The file starts with the top row (grid row H), so bands go downwards.
    int band = 0;
    for (int top = job.gridEnd; top > job.gridBegin; top -= bandRows, band ^= 1) {
        const int bottom = std::max(job.gridBegin, top - bandRows);
        for (int stepTop = top; stepTop > bottom; stepTop -= stepRows) {
            const int stepBottom = std::max(bottom, stepTop - stepRows);
            const auto start = std::chrono::steady_clock::now();
            const std::size_t offset = static_cast<std::size_t>(stepBottom - bottom) * columns;
            totals.iterations += renderer.RenderRows(state, plane, stepBottom, stepTop, colours.data() + offset,
                                                     job.strip, bandRecords.From(static_cast<long long>(offset)));
            totals.computeTime += std::chrono::steady_clock::now() - start;
            if (!rowsDone(static_cast<std::uint64_t>(job.gridEnd - stepBottom)))
                return PictureEnd::Stopped;
        }
        if (!takeBand(band, colours.data(), bandRecords, top - bottom))
            return PictureEnd::Failed;
    }
    return writer.Finish() ? PictureEnd::Done : PictureEnd::Failed;
}

PictureEnd WritePictureBands(GridRenderer& renderer, BandWriter& writer, const FractalState& state, const Plane& plane,
                             ImageFormat format, const PictureRows& job, const std::string& comment,
                             const ByteSink& sink, const std::function<bool(std::uint64_t rowsDone)>& rowsDone,
                             PictureTotals& totals)
{
    const auto encoder = ImageEncoder::Create(format, state.m_nWidth + 1, job.gridEnd - job.gridBegin, comment);
    const TaskRunner runOnRenderer = [&renderer](int count, const std::function<void(int)>& task) {
        renderer.RunTasks(count, task);
    };
    // Two encoded bands: one being written while the next is computed and
    // encoded into the other.
    std::vector<std::uint8_t> encoded[2];
    const auto takeBand = [&](int band, const std::uint32_t* colours, const SampleRecords&, int rows) {
        return encoder->EncodeBand(colours, rows, runOnRenderer, encoded[band]) && writer.Start(sink, encoded[band]);
    };
    return ComputePictureBands(renderer, writer, state, plane, format, job, rowsDone, takeBand, totals);
}

PictureEnd WritePictureBands(GridRenderer& renderer, BandWriter& writer, const FractalState& state, const Plane& plane,
                             ImageFormat format, bool strip, const std::string& comment, const ByteSink& sink,
                             const std::function<bool(std::uint64_t rowsDone)>& rowsDone, std::uint64_t progressRows,
                             PictureTotals& totals)
{
    const PictureRows job{0, state.m_nHeight + 1, strip, progressRows, false};
    return WritePictureBands(renderer, writer, state, plane, format, job, comment, sink, rowsDone, totals);
}

}  // namespace vexmira
