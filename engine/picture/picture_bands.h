#ifndef VEXMIRA_ENGINE_PICTURE_PICTURE_BANDS_H
#define VEXMIRA_ENGINE_PICTURE_PICTURE_BANDS_H

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/fractal_state.h"
#include "engine/image/image_format.h"
#include "engine/render/grid_renderer.h"
#include "engine/view/plane.h"

namespace vexmira {

// Where the bytes of a picture file go, in order; false when a write failed.
using ByteSink = std::function<bool(const void* data, std::size_t size)>;

// One thread that writes each encoded band while the next is computed;
// started once per run, as a thread per band (or per frame) would cost more
// than small bands gain.
class BandWriter {
public:
    BandWriter();
    ~BandWriter();
    BandWriter(const BandWriter&) = delete;
    BandWriter& operator=(const BandWriter&) = delete;

    // Starts a picture: no write has failed yet. Only after Finish().
    void Begin();
    // Waits until the band before is written, then hands this one over to
    // go to sink; the bytes and the sink must stay untouched until the next
    // Start() or Finish(). False once a write of the picture has failed.
    bool Start(const ByteSink& sink, const std::vector<std::uint8_t>& bytes);
    // Waits until every band handed over is written.
    bool Finish();

private:
    void Loop();

    std::mutex m_mutex;
    const ByteSink* m_pSink = nullptr;
    std::condition_variable m_changed;
    const std::vector<std::uint8_t>* m_pPending = nullptr;
    bool m_bOk = true;
    bool m_bStopping = false;
    std::thread m_thread;  // last: starts once the rest is ready
};

// What one picture adds to the renderer's --stats figures.
struct PictureTotals {
    std::uint64_t iterations = 0;
    std::chrono::steady_clock::duration computeTime{};
};

enum class PictureEnd { Done, Failed, Stopped };

// The picture of state and plane, computed by renderer (its kernel,
// threads, supersampling and colouring as the caller set them) and encoded
// band by band into sink, so that memory stays bounded at any size; one
// file's bytes, with comment as a PNG's Comment. rowsDone hears, after
// each step of rows, how many of the picture's rows are done, and stops the
// picture by returning false (Stopped). progressRows: the rows of the whole
// run, of which a step is at most a hundredth. Failed: a write failed or
// memory ran out while encoding. A cancel of the renderer's flag throws
// RenderCancelled, as its RenderRows does.
PictureEnd WritePictureBands(GridRenderer& renderer, BandWriter& writer, const FractalState& state, const Plane& plane,
                             ImageFormat format, bool strip, const std::string& comment, const ByteSink& sink,
                             const std::function<bool(std::uint64_t rowsDone)>& rowsDone, std::uint64_t progressRows,
                             PictureTotals& totals);

}  // namespace vexmira

#endif
