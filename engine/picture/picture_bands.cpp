#include "engine/picture/picture_bands.h"

#include <algorithm>

#include "engine/image/image_encoder.h"

namespace vexmira {

namespace {

// Rows per band: memory stays bounded however large the picture is, and
// computing one band overlaps writing the one before. A PPM band is about
// 1 MiB of colours: every byte of the buffers is touched, and fresh pages
// cost more than the extra hand-overs. A PNG band is about 4 MiB, so that
// it splits into enough pieces of deflate input to keep every thread busy.
// Points a step of a band holds at least per thread, so that the threads
// share each step's tasks evenly.
constexpr int kBusyPoints = 1 << 16;

int BandRows(int columns, ImageFormat format)
{
    const std::size_t budget = std::size_t(format == ImageFormat::Png ? 4 : 1) << 20;
    return static_cast<int>(std::max<std::size_t>(1, budget / (sizeof(std::uint32_t) * columns)));
}

}  // namespace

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
    if (!Finish())
        return false;
    {
        std::lock_guard lock(m_mutex);
        m_pSink = &sink;
        m_pPending = &bytes;
    }
    m_changed.notify_all();
    return true;
}

bool BandWriter::Finish()
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_pPending == nullptr; });
    return m_bOk;
}

void BandWriter::Loop()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return m_bStopping || m_pPending != nullptr; });
        if (m_pPending == nullptr)
            return;
        const std::vector<std::uint8_t>* bytes = m_pPending;
        const ByteSink* sink = m_pSink;
        lock.unlock();
        const bool ok = (*sink)(bytes->data(), bytes->size());
        lock.lock();
        m_bOk = m_bOk && ok;
        m_pPending = nullptr;
        m_changed.notify_all();
    }
}

PictureEnd WritePictureBands(GridRenderer& renderer, BandWriter& writer, const FractalState& state, const Plane& plane,
                             ImageFormat format, bool strip, const std::string& comment, const ByteSink& sink,
                             const std::function<bool(std::uint64_t rowsDone)>& rowsDone, std::uint64_t progressRows,
                             PictureTotals& totals)
{
    const int columns = state.m_nWidth + 1;
    const int rows = state.m_nHeight + 1;
    const auto encoder = ImageEncoder::Create(format, columns, rows, comment);
    const TaskRunner runOnRenderer = [&renderer](int count, const std::function<void(int)>& task) {
        renderer.RunTasks(count, task);
    };
    const int bandRows = std::min(rows, BandRows(columns, format));
    std::vector<std::uint32_t> colours(static_cast<std::size_t>(bandRows) * columns);
    // Two encoded bands: one being written while the next is computed and
    // encoded into the other.
    std::vector<std::uint8_t> encoded[2];
    writer.Begin();
    // However this picture ends, an exception included, the writer lets go
    // of the bytes and the sink before they go.
    struct WaitForWriter {
        BandWriter& writer;
        ~WaitForWriter() { writer.Finish(); }
    } waitForWriter{writer};

    // Progress moves at least every percent of the run: a band is computed in
    // steps of that many rows, but of no fewer than keep every thread busy.
    const auto busyRows = static_cast<std::uint64_t>(std::max(1, kBusyPoints * renderer.ThreadCount() / columns));
    const int stepRows = static_cast<int>(std::min<std::uint64_t>(
        static_cast<std::uint64_t>(bandRows), std::max<std::uint64_t>((progressRows + 99) / 100, busyRows)));

    // The file starts with the top row (grid row H), so bands go downwards.
    int band = 0;
    for (int top = rows; top > 0; top -= bandRows, band ^= 1) {
        const int bottom = std::max(0, top - bandRows);
        for (int stepTop = top; stepTop > bottom; stepTop -= stepRows) {
            const int stepBottom = std::max(bottom, stepTop - stepRows);
            const auto start = std::chrono::steady_clock::now();
            totals.iterations +=
                renderer.RenderRows(state, plane, stepBottom, stepTop,
                                    colours.data() + static_cast<std::size_t>(stepBottom - bottom) * columns, strip);
            totals.computeTime += std::chrono::steady_clock::now() - start;
            if (!rowsDone(static_cast<std::uint64_t>(rows - stepBottom)))
                return PictureEnd::Stopped;
        }
        if (!encoder->EncodeBand(colours.data(), top - bottom, runOnRenderer, encoded[band]))
            return PictureEnd::Failed;
        if (!writer.Start(sink, encoded[band]))
            return PictureEnd::Failed;
    }
    return writer.Finish() ? PictureEnd::Done : PictureEnd::Failed;
}

}  // namespace vexmira
