#ifndef VEXMIRA_UI_PICTURE_EXPORT_H
#define VEXMIRA_UI_PICTURE_EXPORT_H

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include <QObject>

#include "engine/core/fractal_state.h"
#include "engine/view/plane.h"

class CAtomicFile;

// Writes the picture of a view to a PNG file on a thread of its own, through
// the renderer's own band path, so that the file is the one vexmira-render
// writes for the same view text: bounded memory at any size, the view text
// as the PNG's Comment. Cancel stops it within one step of rows; a file that
// is not finished is never named.
class CPictureExport : public QObject {
    Q_OBJECT

public:
    struct Picture {
        vexmira::FractalState state;  // its grid is the picture's size less one
        vexmira::Plane plane;
        int supersample = 1;
        bool strip = true;
    };
    enum class Result { Running, Done, Cancelled, WriteFailed, OutOfMemory };

    // The Comment of the picture: its view text.
    static std::string Comment(const Picture& picture);

    CPictureExport(Picture picture, std::unique_ptr<CAtomicFile> file, QObject* parent = nullptr);
    // Cancels what is running and waits for the thread.
    ~CPictureExport() override;
    CPictureExport(const CPictureExport&) = delete;
    CPictureExport& operator=(const CPictureExport&) = delete;

    void Start();
    void Cancel();
    // Waits until the thread has ended.
    void Wait();
    // Rows written so far, 0 to 100.
    int Percent() const;
    Result GetResult() const { return m_result.load(); }
    // The system error code of a failed write.
    int WriteError() const { return m_nWriteError; }

signals:
    // Sent once, from the thread, when the export has ended in any way.
    void finished();

private:
    void Run();

    Picture m_picture;
    std::unique_ptr<CAtomicFile> m_pFile;
    std::atomic<bool> m_bCancel{false};
    std::atomic<std::uint64_t> m_nRowsDone{0};
    std::atomic<Result> m_result{Result::Running};
    int m_nWriteError = 0;
    std::thread m_thread;
};

#endif
