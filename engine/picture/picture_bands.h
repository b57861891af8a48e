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
#include "engine/core/sample_record.h"
#include "engine/image/image_format.h"
#include "engine/render/grid_renderer.h"
#include "engine/view/plane.h"

namespace vexmira {

// Where the bytes of a picture file go, in order; false when a write failed.
using ByteSink = std::function<bool(const void* data, std::size_t size)>;

// Rows of a band of a picture columns wide: the unit in which pictures are
// computed, encoded and written (and the renderer's strips joined, so that
// the join's bytes are a single run's).
int BandRows(int columns, ImageFormat format);

// One thread that writes each encoded band (or the renderer's row of a
// pyramid's tiles) while the next is computed; started once per run, as a
// thread per band (or per frame) would cost more than small bands gain.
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
    // The same for any writing: job runs on the writer's thread and says
    // whether it succeeded; what it reads must stay untouched until the next
    // StartJob() or Finish().
    bool StartJob(std::function<bool()> job);
    // Waits until every band handed over is written.
    bool Finish();

private:
    void Loop();

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::function<bool()> m_job;  // empty: nothing to write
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

// Which rows of a picture are computed, and how.
struct PictureRows {
    // Grid rows gridBegin..gridEnd-1: all of them, or a strip of the picture.
    int gridBegin = 0;
    int gridEnd = 0;
    bool strip = false;  // with the palette strip
    // The rows of the whole run, of which a step of rows is at most a
    // hundredth, so that progress moves at least every percent.
    std::uint64_t progressRows = 0;
    // Each pixel's record as well, for a band taker that needs it.
    bool records = false;
};

// Takes band number band (0 or 1 in turn, so that what it hands on of one
// band may stay in use while the next is computed): its rows of colours,
// the top one last, and their records when asked for. False: the picture
// failed.
using BandTaker = std::function<bool(int band, const std::uint32_t* colours, const SampleRecords& records, int rows)>;

// The rows of state and plane, computed by renderer (its kernel, threads,
// supersampling and colouring as the caller set them) band by band from the
// top, each band handed to takeBand; writer (begun here) is waited for
// however the picture ends. rowsDone hears, after each step of rows, how
// many of the rows are done, and stops the picture by returning false
// (Stopped). Failed: takeBand or the writer failed. A cancel of the
// renderer's flag throws RenderCancelled, as its RenderRows does.
PictureEnd ComputePictureBands(GridRenderer& renderer, BandWriter& writer, const FractalState& state,
                               const Plane& plane, ImageFormat format, const PictureRows& job,
                               const std::function<bool(std::uint64_t rowsDone)>& rowsDone, const BandTaker& takeBand,
                               PictureTotals& totals);

// The rows of job encoded band by band into sink, so that memory stays
// bounded at any size; one file's bytes, with comment as a PNG's Comment.
// Failed also when memory ran out while encoding.
PictureEnd WritePictureBands(GridRenderer& renderer, BandWriter& writer, const FractalState& state, const Plane& plane,
                             ImageFormat format, const PictureRows& job, const std::string& comment,
                             const ByteSink& sink, const std::function<bool(std::uint64_t rowsDone)>& rowsDone,
                             PictureTotals& totals);

// The whole picture of state and plane so encoded; progressRows: the rows
// of the whole run.
PictureEnd WritePictureBands(GridRenderer& renderer, BandWriter& writer, const FractalState& state, const Plane& plane,
                             ImageFormat format, bool strip, const std::string& comment, const ByteSink& sink,
                             const std::function<bool(std::uint64_t rowsDone)>& rowsDone, std::uint64_t progressRows,
                             PictureTotals& totals);

}  // namespace vexmira

#endif
