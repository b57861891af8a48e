/*
 * Runs one export on the thread that Start launches. Run hands the renderer's band writer a sink
 * onto the atomic file and reports rows through an atomic counter that Percent reads. It then maps
 * the outcome onto Result, drops the file and emits finished. Cancel only raises a flag that both
 * the renderer and the progress callback read. The destructor cancels and then joins, so the
 * thread ends before the object goes.
 */
#include "picture_export.h"

#include <new>
#include <system_error>

#include "app/file_io.h"
#include "engine/picture/picture_bands.h"
#include "engine/render/grid_renderer.h"
#include "engine/view/view_text.h"

std::string CPictureExport::Comment(const Picture& picture)
{
    return vexmira::ViewText(vexmira::ViewOptionsOf(picture.state, picture.plane, picture.supersample, picture.strip));
}

CPictureExport::CPictureExport(Picture picture, std::unique_ptr<CAtomicFile> file, QObject* parent)
    : QObject(parent), m_picture(std::move(picture)), m_pFile(std::move(file))
{
}

CPictureExport::~CPictureExport()
{
    Cancel();
    Wait();
}

void CPictureExport::Start()
{
    m_thread = std::thread([this] { Run(); });
}

void CPictureExport::Cancel()
{
    m_bCancel = true;
}

void CPictureExport::Wait()
{
    if (m_thread.joinable())
        m_thread.join();
}

int CPictureExport::Percent() const
{
    // The picture has m_nHeight + 1 rows: a height of 479 gives 480 rows, and 240 rows done reads
    // as 50.
    const auto rows = static_cast<std::uint64_t>(m_picture.state.m_nHeight) + 1;
    return static_cast<int>(m_nRowsDone.load() * 100 / rows);
}

void CPictureExport::Run()
{
    Result result = Result::Cancelled;
    try {
        vexmira::GridRenderer renderer;
        renderer.SetSupersample(m_picture.supersample);
        renderer.SetCancelFlag(&m_bCancel);
        vexmira::BandWriter writer;
        const vexmira::ByteSink sink = [this](const void* data, std::size_t size) {
            return m_pFile->Write(data, size);
        };
        vexmira::PictureTotals totals;
        const auto rows = static_cast<std::uint64_t>(m_picture.state.m_nHeight) + 1;
        const vexmira::PictureEnd end = vexmira::WritePictureBands(
            renderer, writer, m_picture.state, m_picture.plane, vexmira::ImageFormat::Png, m_picture.strip,
            Comment(m_picture), sink,
            [this](std::uint64_t rowsDone) {
                // Returning false ends the band loop, so a Cancel is seen at the next step of rows
                // even where the renderer does not check its flag.
                m_nRowsDone = rowsDone;
                return !m_bCancel.load();
            },
            rows, totals);
        // Commit happens only when every band was written and no cancel arrived after the last
        // row. A failed band path with no system error recorded on the file is reported as lack of
        // memory.
        if (end == vexmira::PictureEnd::Done && !m_bCancel)
            result = m_pFile->Commit() ? Result::Done : Result::WriteFailed;
        else if (end == vexmira::PictureEnd::Failed)
            result = m_pFile->Error() != 0 ? Result::WriteFailed : Result::OutOfMemory;
    } catch (const vexmira::RenderCancelled&) {
        result = Result::Cancelled;
    } catch (const std::bad_alloc&) {
        result = Result::OutOfMemory;
    } catch (const std::system_error&) {
        result = Result::OutOfMemory;
    }
    // The error code is read while the file still exists, since m_pFile is empty from the next
    // line on.
    m_nWriteError = m_pFile->Error();
    // An unfinished file goes with its temporary name.
    m_pFile.reset();
    // The result is stored before finished is sent, so a slot that calls GetResult sees the
    // outcome rather than Running.
    m_result = result;
    emit finished();
}
