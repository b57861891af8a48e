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

#include "engine/fractal_state.h"
#include "engine/grid_image.h"
#include "engine/plane.h"

// Computes pictures on a thread of its own, one at a time. A newer request
// cancels the one running: the computation goes by bands of rows and looks
// for a newer request between them, and the bands are sized to take a few
// hundredths of a second each, so that a cancel and the end of the program
// do not wait for a long picture. Only the newest request's picture is ever
// handed out.
class CPictureWorker : public QObject {
    Q_OBJECT

public:
    struct Picture {
        std::uint64_t number = 0;
        vexmira::FractalState state;
        vexmira::Plane plane;
        vexmira::GridImage grid;
    };

    explicit CPictureWorker(QObject* parent = nullptr);
    // Cancels what is running and waits for the thread: at most one band.
    ~CPictureWorker() override;
    CPictureWorker(const CPictureWorker&) = delete;
    CPictureWorker& operator=(const CPictureWorker&) = delete;

    // Starts computing state's picture and returns its number; a request
    // still running or waiting is dropped.
    std::uint64_t Request(const vexmira::FractalState& state);
    // The same with the window and C of plane.
    std::uint64_t Request(const vexmira::FractalState& state, const vexmira::Plane& plane);

    // Drops the request running or waiting.
    void Cancel();

    // Waits at most timeout for picture number and takes it; nothing when it
    // is not finished by then or a newer request has replaced it.
    std::optional<Picture> Wait(std::uint64_t number, std::chrono::milliseconds timeout);

    // Takes picture number when it is finished, without waiting.
    std::optional<Picture> Take(std::uint64_t number) { return Wait(number, std::chrono::milliseconds(0)); }

signals:
    // Emitted from the worker thread: reach it through queued connections.
    void progressed(quint64 number, int percent);
    void finished(quint64 number);

private:
    void Run();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_done;
    struct Pending {
        vexmira::FractalState state;
        vexmira::Plane plane;
    };
    std::optional<Pending> m_pending;
    std::atomic<std::uint64_t> m_nNewest{0};
    std::optional<Picture> m_finished;
    bool m_bStopping = false;
    std::atomic<bool> m_bStop{false};
    std::thread m_thread;
};

#endif
