#include "render_command.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <new>
#include <optional>
#include <ostream>
#include <span>
#include <stdexcept>
#include <string>
#include <system_error>

#include "engine/deep/plane_sequence.h"
#include "engine/image/image_encoder.h"
#include "engine/kernels/escape_kernels.h"
#include "engine/picture/picture_bands.h"
#include "engine/render/grid_renderer.h"
#include "engine/view/message_text.h"
#include "engine/view/view_text.h"
#include "engine/view/zoom_sequence.h"
#include "exr_writer.h"
#include "interrupt_cleanup.h"
#include "output_file.h"
#include "pyramid_layout.h"
#include "render_options.h"
#include "strip_join.h"

namespace vexmira {

namespace {

// "vexmira-render: 42%" on stderr. On a terminal the line is rewritten in
// place and only shown once the render has taken a second; asked for with
// --progress it shows from the start, elsewhere as one line per tenth.
class ProgressLine {
public:
    ProgressLine(std::ostream& err, bool asked, bool terminal)
        : m_err(err), m_bEnabled(asked || terminal), m_bTerminal(terminal), m_delay(asked ? 0 : 1)
    {
    }

    // A terminal's line follows every percent. Elsewhere a line comes at
    // every tenth, and at any new percent once a second has passed since the
    // last line, so that a slow render still shows it moves.
    void Update(std::uint64_t done, std::uint64_t total)
    {
        if (!m_bEnabled || total == 0)
            return;
        const int percent = static_cast<int>(done * 100 / total);
        const auto now = std::chrono::steady_clock::now();
        if (m_nShown < 0 && now - m_start < m_delay)
            return;
        if (m_nShown >= 0) {
            if (percent == m_nShown)
                return;
            if (!m_bTerminal && percent / 10 == m_nShown / 10 && now - m_lastLine < std::chrono::seconds(1))
                return;
        }
        m_nShown = percent;
        Show("vexmira-render: " + std::to_string(percent) + '%', now);
    }

    // A reference orbit of the deep precision is at `step` of at most
    // `length`: at great depths the two orbits of a picture (from the
    // window's centre, then from 0, each counting from step 0) take minutes
    // before any row is computed, so the line then names the orbit and its
    // step, once a second at most.
    void Orbit(int step, int length)
    {
        if (step == 0)
            m_nOrbits += 1;
        if (!m_bEnabled)
            return;
        const auto now = std::chrono::steady_clock::now();
        if (now - m_start < m_delay || now - m_lastLine < std::chrono::seconds(1))
            return;
        Show("vexmira-render: " + std::to_string(std::max(m_nShown, 0)) + "% (reference orbit " +
                 std::to_string(m_nOrbits % 2 == 1 ? 1 : 2) + " of 2: step " + std::to_string(step) + " of " +
                 std::to_string(length) + ")",
             now);
    }

    // Ends the rewritten line so that what follows starts on a line of its own.
    void Finish()
    {
        if (m_bTerminal && m_nShown >= 0) {
            m_err << '\n' << std::flush;
            SetProgressLineOpen(false);
        }
    }

private:
    void Show(const std::string& text, std::chrono::steady_clock::time_point now)
    {
        m_lastLine = now;
        if (m_bTerminal) {
            // Spaces cover the end of a longer line shown before.
            const std::size_t cover = m_nLineLength > text.size() ? m_nLineLength - text.size() : 0;
            m_err << '\r' << text << std::string(cover, ' ') << std::string(cover, '\b') << std::flush;
            m_nLineLength = text.size();
            SetProgressLineOpen(true);
        } else {
            m_err << text << '\n' << std::flush;
        }
    }

    std::ostream& m_err;
    bool m_bEnabled;
    bool m_bTerminal;
    std::chrono::seconds m_delay;
    std::chrono::steady_clock::time_point m_start = std::chrono::steady_clock::now();
    std::chrono::steady_clock::time_point m_lastLine;
    int m_nShown = -1;
    std::size_t m_nLineLength = 0;  // of the terminal's line
    int m_nOrbits = 0;              // reference orbits begun
};

// What one picture adds to the --stats figures, and a pyramid's points.
struct RunTotals : PictureTotals {
    std::uint64_t pyramidPoints = 0;  // the points of a pyramid's levels computed
};

// The --stats figures of a picture, a frame or the whole run.
struct StatsFigures {
    std::uint64_t points = 0;
    // Each point is the mean of N x N samples with --supersample N, and the
    // iterations are those of the samples.
    std::uint64_t samples = 0;
    std::uint64_t iterations = 0;
    int threads = 0;
    double computeMs = 0.0;
    bool deep = false;
    long precisionBits = 0;
    double referenceMs = 0.0;
    double stepsPerPixel = 0.0;
};

// The figures of the work between two readings of the totals: `before` and
// `deepBefore` taken before it, `after` and `deepAfter` after.
StatsFigures FiguresBetween(const PictureTotals& before, const PictureTotals& after,
                            const GridRenderer::DeepFigures& deepBefore, const GridRenderer::DeepFigures& deepAfter,
                            std::uint64_t points, const RenderOptions& options, int threads)
{
    StatsFigures f;
    f.points = points;
    f.samples = points * static_cast<std::uint64_t>(options.supersample * options.supersample);
    f.iterations = after.iterations - before.iterations;
    f.threads = threads;
    f.computeMs = std::chrono::duration<double, std::milli>(after.computeTime - before.computeTime).count();
    f.deep = options.plane.precision == Precision::Deep;
    if (f.deep) {
        f.precisionBits = deepAfter.precisionBits;
        f.referenceMs = (deepAfter.referenceSeconds - deepBefore.referenceSeconds) * 1000.0;
        const std::uint64_t pixels = deepAfter.pixels - deepBefore.pixels;
        f.stepsPerPixel =
            pixels == 0 ? 0.0 : static_cast<double>(deepAfter.steps - deepBefore.steps) / static_cast<double>(pixels);
    }
    return f;
}

void WriteStatsText(std::ostream& out, const StatsFigures& f)
{
    out << "points: " << f.points << '\n'
        << "samples: " << f.samples << '\n'
        << "iterations: " << f.iterations << '\n'
        << "threads: " << f.threads << '\n'
        << "compute time: " << f.computeMs << " ms\n";
    if (f.deep) {
        out << "precision: " << f.precisionBits << " bits\n"
            << "reference orbit time: " << f.referenceMs << " ms\n"
            << "steps per pixel: " << f.stepsPerPixel << '\n';
    }
}

// text as a JSON string: quotes, backslashes and control characters
// escaped, other bytes as they are.
std::string JsonString(const std::string& text)
{
    std::string quoted = "\"";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            quoted += '\\';
            quoted += c;
        } else if (byte < 0x20 || byte == 0x7f) {
            static const char kDigits[] = "0123456789abcdef";
            quoted += "\\u00";
            quoted += kDigits[byte >> 4];
            quoted += kDigits[byte & 15];
        } else {
            quoted += c;
        }
    }
    return quoted + '"';
}

// One JSON object on one line; frame 0 for a picture that is no frame of a
// sequence.
void WriteStatsJson(std::ostream& out, const StatsFigures& f, const std::string& file, int frame)
{
    out << "{\"file\":" << JsonString(file);
    if (frame > 0)
        out << ",\"frame\":" << frame;
    out << ",\"points\":" << f.points << ",\"samples\":" << f.samples << ",\"iterations\":" << f.iterations
        << ",\"threads\":" << f.threads << ",\"compute_ms\":" << f.computeMs;
    if (f.deep) {
        out << ",\"precision_bits\":" << f.precisionBits << ",\"reference_orbit_ms\":" << f.referenceMs
            << ",\"steps_per_pixel\":" << f.stepsPerPixel;
    }
    out << "}\n";
}

// The threads of a run, the renderer's pool and the band writer, started
// and stopped with the interrupt signals held (see InterruptsHeld).
class RunThreads {
public:
    RunThreads(const RenderOptions& options, const EscapeKernel& kernel)
    {
        const InterruptsHeld held;
        renderer.emplace();
        renderer->SetKernel(kernel);
        renderer->SetThreadCount(options.threads);
        renderer->SetSupersample(options.supersample);
        renderer->RunTasks(0, [](int) {});  // starts the pool now
        writer.emplace();
    }
    ~RunThreads()
    {
        const InterruptsHeld held;
        writer.reset();
        renderer.reset();
    }
    RunThreads(const RunThreads&) = delete;
    RunThreads& operator=(const RunThreads&) = delete;

    std::optional<GridRenderer> renderer;
    std::optional<BandWriter> writer;
};

// Grid rows gridBegin..gridEnd-1 of a picture: all of them, or the strip
// that --rows asks for (its rows counted from the top).
struct RowSpan {
    int gridBegin;
    int gridEnd;
};

RowSpan RowsToRender(const FractalState& state, const RenderOptions& options)
{
    const int rows = state.m_nHeight + 1;
    if (!options.rowsGiven)
        return {0, rows};
    return {rows - 1 - options.lastRow, rows - options.firstRow};
}

// Renders one picture of state band by band into path through the atomic
// output file. progressBase and progressTotal place its rows within the
// whole run, for the one progress line of a sequence.
int RenderPicture(RunThreads& threads, const FractalState& state, const Plane& plane, const RenderOptions& options,
                  const std::string& path, ProgressLine& progress, std::uint64_t progressBase,
                  std::uint64_t progressTotal, PictureTotals& totals, std::ostream& err)
{
    GridRenderer& renderer = *threads.renderer;
    BandWriter& writer = *threads.writer;
    // A strip's comment names its rows after the picture's options, so that
    // it gives the same strip again and --join knows where it goes.
    std::string comment = ViewText(ViewOptionsOf(state, plane, options.supersample, options.strip));
    if (options.rowsGiven)
        comment += " --rows " + std::to_string(options.firstRow) + "-" + std::to_string(options.lastRow);
    const int columns = state.m_nWidth + 1;
    const auto [gridBegin, gridEnd] = RowsToRender(state, options);
    const int rows = gridEnd - gridBegin;
    std::string error;
    int status = 0;
    auto file = OutputFile::Open(path, error, status);
    if (!file) {
        err << "vexmira-render: " << error << '\n';
        return status;
    }
    const bool exr = options.format == ImageFormat::Exr;
    std::unique_ptr<ExrWriter> exrWriter;
    if (exr) {
        exrWriter = ExrWriter::Open(*file, columns, rows, comment, options.plane.set == FractalSet::Julia, error);
        if (!exrWriter) {
            err << "vexmira-render: " << error << '\n';
            return 1;
        }
    }

    // Progress moves with every task of rows the threads finish, told from
    // the pool's threads, one at a time; the count is read under the lock,
    // so the line never goes back.
    std::atomic<std::uint64_t> rowsDone{0};
    std::mutex progressMutex;
    renderer.SetRowsDone([&](int count) {
        rowsDone.fetch_add(static_cast<std::uint64_t>(count), std::memory_order_relaxed);
        const std::unique_lock lock(progressMutex, std::try_to_lock);
        if (lock)
            progress.Update(progressBase + rowsDone.load(std::memory_order_relaxed), progressTotal);
    });
    struct StopRowsDone {
        GridRenderer& renderer;
        ~StopRowsDone() { renderer.SetRowsDone({}); }
    } stopRowsDone{renderer};
    const auto stepDone = [&](std::uint64_t done) {
        progress.Update(progressBase + done, progressTotal);
        return true;
    };

    // An OpenEXR file's raw channels come from each pixel's record.
    const PictureRows job{gridBegin, gridEnd, options.strip, progressTotal, exr};
    PictureEnd end = PictureEnd::Failed;
    if (exr) {
        end = ComputePictureBands(
            renderer, writer, state, plane, options.format, job, stepDone,
            [&](int band, const std::uint32_t* colours, const SampleRecords& records, int bandRows) {
                exrWriter->TakeBand(band, colours, records, bandRows);
                return writer.StartJob([&exrWriter, band] { return exrWriter->WriteBand(band); });
            },
            totals);
    } else {
        const ByteSink sink = [&file](const void* data, std::size_t size) { return file->Write(data, size); };
        end = WritePictureBands(renderer, writer, state, plane, options.format, job, comment, sink, stepDone, totals);
    }
    bool failed = end != PictureEnd::Done;
    if (exr && !exrWriter->Close())
        failed = true;
    if (failed || !file->Commit()) {
        progress.Finish();
        err << "vexmira-render: " << (file->Error().empty() ? "out of memory while encoding" : file->Error()) << '\n';
        return 1;
    }
    return 0;
}

// Writes text to path whole or not at all; false with a message on err.
bool WriteWhole(const std::string& path, const std::string& text, std::ostream& err)
{
    std::string error;
    int status = 0;
    auto file = OutputFile::Open(path, error, status);
    if (!file || !file->Write(text.data(), text.size()) || !file->Commit()) {
        err << "vexmira-render: " << (file ? file->Error() : error) << '\n';
        return false;
    }
    return true;
}

// Whether path holds text, or holds nothing yet. A pyramid's descriptor and
// page that hold something else belong to another picture, whose tiles
// must not be mixed with this one's.
bool HoldsOrAbsent(const std::string& path, const std::string& text)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return !std::filesystem::exists(path);
    const std::string held{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    return held == text;
}

// Renders the tiles of a pyramid (those of --tiles, or all) that are not
// there yet. Each level is computed at its own size, a row of tiles at a
// time across the whole level (overlap rows included), so that memory holds
// one such row however large the picture; the tiles of a row are encoded in
// parallel and written whole or not at all, so that a tile found on disk is
// complete and a run that was stopped resumes where it was.
int RenderPyramid(RunThreads& threads, const FractalState& state, const RenderOptions& options, ProgressLine& progress,
                  RunTotals& totals, std::ostream& err)
{
    namespace fs = std::filesystem;
    GridRenderer& renderer = *threads.renderer;
    const std::string& path = options.outputPath;
    std::string stem = path;
    if (stem.size() > 4) {
        std::string tail = stem.substr(stem.size() - 4);
        for (char& c : tail)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (tail == ".dzi")
            stem.erase(stem.size() - 4);
    }
    const std::string folder = stem + "_files";
    const int width = state.m_nWidth + 1;
    const int height = state.m_nHeight + 1;
    const std::string descriptor = DziDescriptor(width, height);
    const std::string viewText = ViewText(ViewOptionsOf(state, options.plane, options.supersample, options.strip));
    const std::string page = ViewerPage(fs::path(stem).filename().string() + ".dzi", width, height, viewText);
    for (const std::string& name : {path, stem + ".html"}) {
        if (!HoldsOrAbsent(name, name == path ? descriptor : page)) {
            err << "vexmira-render: '" << EscapedForMessage(name)
                << "' is of another picture: remove it and its folder " << EscapedForMessage(folder)
                << ", or choose another name\n";
            return 1;
        }
    }
    if (!WriteWhole(path, descriptor, err) || !WriteWhole(stem + ".html", page, err))
        return 1;

    const PyramidLayout layout(width, height);
    const std::int64_t first = options.tilesGiven ? options.firstTile : 0;
    const std::int64_t last =
        options.tilesGiven ? std::min<std::int64_t>(options.lastTile, layout.TileCount() - 1) : layout.TileCount() - 1;
    if (first > last) {
        err << "vexmira-render: --tiles: bad value '" << options.firstTile << "-" << options.lastTile
            << "', the pyramid has only " << layout.TileCount() << " tiles (0 to " << layout.TileCount() - 1 << ")\n";
        return 2;
    }

    // One slot per tile of a row, kept from row to row with its buffers and
    // encoder: fresh memory for every tile would cost as much as encoding.
    struct Tile {
        int column = 0;
        std::string path;
        int x0 = 0;  // the tile's first column in the row's band
        int width = 0;
        std::vector<std::uint8_t> bytes;
        bool ok = false;
    };
    // One encoder per thread, restarted for each tile: its compressor's
    // memory stays in the thread's cache.
    std::vector<std::unique_ptr<ImageEncoder>> encoders(static_cast<std::size_t>(renderer.ThreadCount()));
    std::vector<Tile> slotSets[2];
    int set = 0;
    BandWriter& writer = *threads.writer;
    std::string writeError;
    writer.Begin();
    // However this ends, the writer lets go of the tiles before they go.
    struct WaitForWriter {
        BandWriter& writer;
        ~WaitForWriter() { writer.Finish(); }
    } waitForWriter{writer};
    // Progress counts the rows of tiles to compute.
    std::uint64_t rowsTotal = 0, rowsDone = 0;
    for (int level = 0; level < layout.Levels(); ++level) {
        const PyramidLayout::Level& l = layout.LevelAt(level);
        for (int row = 0; row < l.rows; ++row) {
            const std::int64_t rowFirst = l.firstTile + static_cast<std::int64_t>(row) * l.columns;
            rowsTotal += rowFirst <= last && rowFirst + l.columns - 1 >= first;
        }
    }
    std::vector<std::uint32_t> band;
    for (int level = 0; level < layout.Levels(); ++level) {
        const PyramidLayout::Level& l = layout.LevelAt(level);
        // A level is its own picture of the same window; the engine's grid
        // has two points at least on each side, so a level one pixel across
        // is the first column (or top row) of its two-pixel picture.
        FractalState levelState = state;
        levelState.m_nWidth = std::max(l.width, 2) - 1;
        levelState.m_nHeight = std::max(l.height, 2) - 1;
        const int columns = levelState.m_nWidth + 1;
        const int gridRows = levelState.m_nHeight + 1;
        const std::string levelFolder = folder + "/" + std::to_string(level);
        for (int row = 0; row < l.rows; ++row) {
            const std::int64_t rowFirst = l.firstTile + static_cast<std::int64_t>(row) * l.columns;
            if (rowFirst > last || rowFirst + l.columns - 1 < first)
                continue;
            std::vector<Tile>& slots = slotSets[set];
            std::size_t count = 0;
            for (int column = 0; column < l.columns; ++column) {
                const std::int64_t number = rowFirst + column;
                std::string tilePath = levelFolder + "/" + std::to_string(column) + "_" + std::to_string(row) + ".png";
                if (number < first || number > last || fs::exists(tilePath))
                    continue;
                if (slots.size() <= count)
                    slots.emplace_back();
                slots[count].column = column;
                slots[count].path = std::move(tilePath);
                ++count;
            }
            const std::span<Tile> tiles(slots.data(), count);
            if (!tiles.empty()) {
                const PyramidLayout::Rect rows = layout.TileRowRect(level, row);
                // Picture rows y0..y1-1 from the top are grid rows
                // gridRows-y1 .. gridRows-1-y0, the lowest first in band.
                const int gridBegin = gridRows - rows.y1;
                const int bandRows = rows.y1 - rows.y0;
                band.resize(static_cast<std::size_t>(bandRows) * columns);
                const auto start = std::chrono::steady_clock::now();
                totals.iterations += renderer.RenderRows(levelState, options.plane, gridBegin, gridBegin + bandRows,
                                                         band.data(), options.strip);
                totals.computeTime += std::chrono::steady_clock::now() - start;
                totals.pyramidPoints += static_cast<std::uint64_t>(bandRows) * columns;
                std::error_code ec;
                fs::create_directories(levelFolder, ec);
                for (Tile& tile : tiles) {
                    const PyramidLayout::Rect r = layout.TileRect(level, tile.column, row);
                    tile.x0 = r.x0;
                    tile.width = r.x1 - r.x0;
                }
                for (auto& encoder : encoders) {
                    if (!encoder)
                        encoder = ImageEncoder::Create(ImageFormat::Png, 1, 1);
                }
                const TaskRunner inTask = [](int count, const std::function<void(int)>& task) {
                    for (int n = 0; n < count; ++n)
                        task(n);
                };
                // Task t encodes the t-th share of the tiles, in order.
                const auto shares = static_cast<int>(std::min(encoders.size(), tiles.size()));
                renderer.RunTasks(shares, [&](int t) {
                    ImageEncoder& encoder = *encoders[t];
                    for (std::size_t n = tiles.size() * t / shares; n < tiles.size() * (t + 1) / shares; ++n) {
                        Tile& tile = tiles[n];
                        encoder.Restart(tile.width, bandRows);
                        tile.ok = encoder.EncodeBand(band.data() + tile.x0, bandRows, inTask, tile.bytes, columns);
                    }
                });
                for (const Tile& tile : tiles) {
                    if (!tile.ok) {
                        err << "vexmira-render: out of memory while encoding\n";
                        return 1;
                    }
                }
                // The tiles go to file while the next row is computed
                // into the other set of slots.
                if (!writer.StartJob([tiles, &writeError] {
                        for (const Tile& tile : tiles) {
                            int status = 0;
                            auto file = OutputFile::Open(tile.path, writeError, status);
                            if (!file || !file->Write(tile.bytes.data(), tile.bytes.size()) || !file->Commit()) {
                                if (file)
                                    writeError = file->Error();
                                return false;
                            }
                        }
                        return true;
                    })) {
                    progress.Finish();
                    err << "vexmira-render: " << writeError << '\n';
                    return 1;
                }
                set ^= 1;
            }
            progress.Update(++rowsDone, rowsTotal);
        }
    }
    if (!writer.Finish()) {
        progress.Finish();
        err << "vexmira-render: " << writeError << '\n';
        return 1;
    }
    return 0;
}

int RenderAll(const RenderOptions& options, const EscapeKernel& kernel, std::ostream& out, std::ostream& err,
              bool errIsTerminal);

// What went to standard output must have reached it, as with any Unix tool:
// a full disc or a closed pipe is a failure of its own.
int FlushedOutput(std::ostream& out, std::ostream& err, int status)
{
    // errno still tells why when the write failed before the flush, as a
    // long text fills the buffer.
    if (out.flush())
        return status;
    const int code = errno;
    err << "vexmira-render: cannot write 'standard output': " << (code != 0 ? std::strerror(code) : "the write failed")
        << '\n';
    return 1;
}

}  // namespace

int RunRender(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, bool errIsTerminal)
{
    if (!args.empty() && args[0] == "--join")
        return RunJoin({args.begin() + 1, args.end()}, out, err);
    const ParseResult parsed = ParseRenderOptions(args);
    if (!parsed.error.empty()) {
        err << "vexmira-render: " << parsed.error << '\n';
        return 2;
    }
    const RenderOptions& options = parsed.options;
    if (options.help) {
        out << RenderUsage();
        return FlushedOutput(out, err, 0);
    }
    const KernelChoice& kernel = StartupKernel();
    if (!kernel.error.empty()) {
        // The message holds the variable's value as the environment gave it.
        err << "vexmira-render: " << ShortenedForMessage(kernel.error, 200) << '\n';
        return 2;
    }
    // Memory and threads are taken on the calling thread only, never inside
    // a pool task, so that running out of either ends here, after the
    // output file's destructor has removed any temporary file.
    try {
        const int status = RenderAll(options, *kernel.kernel, out, err, errIsTerminal);
        return status == 0 ? FlushedOutput(out, err, status) : status;
    } catch (const std::bad_alloc&) {
        err << "vexmira-render: out of memory\n";
    } catch (const std::length_error&) {
        err << "vexmira-render: out of memory\n";
    } catch (const std::invalid_argument& e) {
        // The deep renderer's refusal, in practice memory for its reference
        // orbits.
        err << "vexmira-render: " << e.what() << '\n';
    } catch (const std::system_error& e) {
        err << "vexmira-render: cannot start a thread: " << e.code().message() << '\n';
    }
    return 1;
}

namespace {

int RenderAll(const RenderOptions& options, const EscapeKernel& kernel, std::ostream& out, std::ostream& err,
              bool errIsTerminal)
{
    // When the picture itself goes to standard output (-o -, /dev/stdout),
    // or to a device or pipe that may be it, --stats goes to stderr.
    std::ostream& statsOut = OutputFile::IsStream(options.outputPath) ? err : out;
    RunThreads threads(options, kernel);
    GridRenderer& renderer = *threads.renderer;
    ProgressLine progress(err, options.progress, errIsTerminal);
    RunTotals totals;
    FractalState state = options.state;
    // The orbits are computed on this thread, within the first rows of each
    // deep picture.
    renderer.SetOrbitProgress([&progress, &state](int step) { progress.Orbit(step, state.m_nMaxIter); });
    const auto rows = static_cast<std::uint64_t>(state.m_nHeight + 1);
    const RowSpan span = RowsToRender(state, options);
    const auto pictureRows = static_cast<std::uint64_t>(span.gridEnd - span.gridBegin);

    if (options.format == ImageFormat::Dzi) {
        if (const int status = RenderPyramid(threads, state, options, progress, totals, err); status != 0)
            return status;
    } else if (options.frames == 0) {
        const int status = RenderPicture(threads, state, options.plane, options, options.outputPath, progress, 0,
                                         pictureRows, totals, err);
        if (status != 0)
            return status;
    } else {
        // Each frame is a picture of its own, its window computed in the
        // sequence's precision; the single precision rounds it as the state
        // holds it.
        // Every frame's name is checked before the first frame is computed,
        // so that a refused name leaves no frames behind.
        for (int frame = options.firstFrame; frame <= options.lastFrame; ++frame) {
            std::string error;
            int status = 0;
            if (!OutputFile::Check(FrameFileName(options.outputPath, frame, options.frames), error, status)) {
                err << "vexmira-render: " << error << '\n';
                return status;
            }
        }
        const PlaneSequence sequence(options.plane, options.target, options.frames);
        const auto total = rows * static_cast<std::uint64_t>(options.lastFrame - options.firstFrame + 1);
        for (int frame = options.firstFrame; frame <= options.lastFrame; ++frame) {
            Plane plane = sequence.Frame(frame - 1);
            if (plane.precision == Precision::Single) {
                SetWindowAndC(state, plane);
                const FractalSet set = plane.set;
                plane = PlaneOf(state, Precision::Single);
                plane.set = set;
            }
            if (options.maxIterAuto)
                state.m_nMaxIter = AutoIterationLimit(plane);
            const std::uint64_t base = rows * static_cast<std::uint64_t>(frame - options.firstFrame);
            const std::string path = FrameFileName(options.outputPath, frame, options.frames);
            const PictureTotals before = totals;
            const GridRenderer::DeepFigures deepBefore = renderer.DeepTotals();
            const int status = RenderPicture(threads, state, plane, options, path, progress, base, total, totals, err);
            if (status != 0)
                return status;
            if (options.statsJson) {
                // Each frame's object as soon as the frame is written: a
                // long film's figures can be followed as it goes.
                const std::uint64_t points = static_cast<std::uint64_t>(state.m_nWidth + 1) * pictureRows;
                WriteStatsJson(statsOut,
                               FiguresBetween(before, totals, deepBefore, renderer.DeepTotals(), points, options,
                                              renderer.ThreadCount()),
                               path, frame);
                statsOut.flush();
            }
        }
    }
    progress.Finish();

    if (options.stats && !(options.statsJson && options.frames > 0)) {
        const int columns = state.m_nWidth + 1;
        const std::uint64_t pictures = options.frames == 0 ? 1 : options.lastFrame - options.firstFrame + 1;
        const std::uint64_t points = options.format == ImageFormat::Dzi
                                         ? totals.pyramidPoints
                                         : static_cast<std::uint64_t>(columns) * pictureRows * pictures;
        const StatsFigures figures =
            FiguresBetween({}, totals, {}, renderer.DeepTotals(), points, options, renderer.ThreadCount());
        if (options.statsJson)
            WriteStatsJson(statsOut, figures, options.outputPath, 0);
        else
            WriteStatsText(statsOut, figures);
    }
    return 0;
}

}  // namespace

}  // namespace vexmira
