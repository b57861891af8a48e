#ifndef VEXMIRA_UI_PICTURE_WORKER_H
#define VEXMIRA_UI_PICTURE_WORKER_H

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <thread>

#include <QObject>
#include <QString>

#include "engine/core/fractal_state.h"
#include "engine/render/grid_image.h"
#include "engine/view/plane.h"

namespace vexmira {
class GridRenderer;
}

// Computes pictures on a thread of its own, one at a time. A newer request
// cancels the one running at once: the renderer's cancel flag stops it
// within milliseconds, even in the middle of a deep picture's reference
// orbits, which can take minutes. The computation also goes by bands of
// rows sized to take a few hundredths of a second each, for the progress.
// Only the newest request's picture is ever handed out.
class CPictureWorker : public QObject {
    Q_OBJECT

public:
    struct Picture {
        std::uint64_t number = 0;
        vexmira::FractalState state;
        // The window, C and precision the picture was computed with.
        vexmira::Plane plane;
        vexmira::GridImage grid;
    };

    explicit CPictureWorker(QObject* parent = nullptr);
    // Cancels what is running and waits for the thread, which stops within
    // milliseconds.
    ~CPictureWorker() override;
    CPictureWorker(const CPictureWorker&) = delete;
    CPictureWorker& operator=(const CPictureWorker&) = delete;

    // Starts computing the picture of state with the window, C and
    // precision of plane (the grid, palette and limit still come from the
    // state) and returns its number; a request still running or waiting is
    // dropped.
    std::uint64_t Request(const vexmira::FractalState& state, const vexmira::Plane& plane);
    // The state's own window and C in single precision.
    std::uint64_t Request(const vexmira::FractalState& state);

    // Drops the request running or waiting.
    void Cancel();

    // Waits at most timeout for picture number and takes it; nothing when it
    // is not finished by then, has failed, or a newer request has replaced it.
    std::optional<Picture> Wait(std::uint64_t number, std::chrono::milliseconds timeout);

    // Takes picture number when it is finished, without waiting.
    std::optional<Picture> Take(std::uint64_t number) { return Wait(number, std::chrono::milliseconds(0)); }

signals:
    // Emitted from the worker thread: reach it through queued connections.
    // The computation of picture number has begun.
    void started(quint64 number);
    void progressed(quint64 number, int percent);
    void finished(quint64 number);
    // The renderer refused the newest request's view or ran out of memory:
    // no picture comes for it. message is the engine's reason, in English.
    void failed(quint64 number, QString message);

private:
    struct Job {
        vexmira::FractalState state;
        vexmira::Plane plane;
    };

    void Run();
    // The picture of job, or nothing when a newer request came first.
    std::optional<Picture> Compute(vexmira::GridRenderer& renderer, const Job& job, std::uint64_t number);
    void Fail(std::uint64_t number, const char* reason);

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_done;
    std::optional<Job> m_pending;
    std::atomic<std::uint64_t> m_nNewest{0};
    std::optional<Picture> m_finished;
    std::uint64_t m_nFailed = 0;
    bool m_bStopping = false;
    // Set with every change of m_nNewest and at the end, cleared when Run
    // takes the next request: true while the picture being computed is no
    // longer wanted. The renderer reads it as its cancel flag.
    std::atomic<bool> m_bCancel{false};
    std::thread m_thread;
};

#endif
