#include "render_command.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <new>
#include <optional>
#include <ostream>
#include <system_error>

#include "engine/deep/plane_sequence.h"
#include "engine/kernels/escape_kernels.h"
#include "engine/picture/picture_bands.h"
#include "engine/render/grid_renderer.h"
#include "engine/view/message_text.h"
#include "engine/view/view_text.h"
#include "engine/view/zoom_sequence.h"
#include "interrupt_cleanup.h"
#include "output_file.h"
#include "render_options.h"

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
        m_lastLine = now;
        if (m_bTerminal) {
            m_err << "\rvexmira-render: " << percent << '%' << std::flush;
            SetProgressLineOpen(true);
        } else
            m_err << "vexmira-render: " << percent << "%\n" << std::flush;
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
    std::ostream& m_err;
    bool m_bEnabled;
    bool m_bTerminal;
    std::chrono::seconds m_delay;
    std::chrono::steady_clock::time_point m_start = std::chrono::steady_clock::now();
    std::chrono::steady_clock::time_point m_lastLine;
    int m_nShown = -1;
};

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

// Renders one picture of state band by band into path through the atomic
// output file. progressBase and progressTotal place its rows within the
// whole run, for the one progress line of a sequence.
int RenderPicture(RunThreads& threads, const FractalState& state, const Plane& plane, const RenderOptions& options,
                  const std::string& path, ProgressLine& progress, std::uint64_t progressBase,
                  std::uint64_t progressTotal, PictureTotals& totals, std::ostream& err)
{
    const std::string comment = ViewText(ViewOptionsOf(state, plane, options.supersample, options.strip));
    std::string error;
    int status = 0;
    auto file = OutputFile::Open(path, error, status);
    if (!file) {
        err << "vexmira-render: " << error << '\n';
        return status;
    }
    const ByteSink sink = [&file](const void* data, std::size_t size) { return file->Write(data, size); };
    const PictureEnd end = WritePictureBands(
        *threads.renderer, *threads.writer, state, plane, options.format, options.strip, comment, sink,
        [&](std::uint64_t rowsDone) {
            progress.Update(progressBase + rowsDone, progressTotal);
            return true;
        },
        progressTotal, totals);
    if (end != PictureEnd::Done || !file->Commit()) {
        progress.Finish();
        err << "vexmira-render: " << (file->Error().empty() ? "out of memory while encoding" : file->Error()) << '\n';
        return 1;
    }
    return 0;
}

int RenderAll(const RenderOptions& options, const EscapeKernel& kernel, std::ostream& out, std::ostream& err,
              bool errIsTerminal);

}  // namespace

int RunRender(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, bool errIsTerminal)
{
    const ParseResult parsed = ParseRenderOptions(args);
    if (!parsed.error.empty()) {
        err << "vexmira-render: " << parsed.error << '\n';
        return 2;
    }
    const RenderOptions& options = parsed.options;
    if (options.help) {
        out << RenderUsage();
        return 0;
    }
    const KernelChoice& kernel = StartupKernel();
    if (!kernel.error.empty()) {
        // The message holds the variable's value as the environment gave it.
        err << "vexmira-render: " << EscapedForMessage(kernel.error) << '\n';
        return 2;
    }
    // Memory and threads are taken on the calling thread only, never inside
    // a pool task, so that running out of either ends here, after the
    // output file's destructor has removed any temporary file.
    try {
        return RenderAll(options, *kernel.kernel, out, err, errIsTerminal);
    } catch (const std::bad_alloc&) {
        err << "vexmira-render: out of memory\n";
    } catch (const std::system_error& e) {
        err << "vexmira-render: cannot start a thread: " << e.code().message() << '\n';
    }
    return 1;
}

namespace {

int RenderAll(const RenderOptions& options, const EscapeKernel& kernel, std::ostream& out, std::ostream& err,
              bool errIsTerminal)
{
    // The picture itself goes to standard output: --stats goes to stderr.
    std::ostream& statsOut = options.outputPath == "-" ? err : out;
    RunThreads threads(options, kernel);
    GridRenderer& renderer = *threads.renderer;
    ProgressLine progress(err, options.progress, errIsTerminal);
    PictureTotals totals;
    FractalState state = options.state;
    const auto rows = static_cast<std::uint64_t>(state.m_nHeight + 1);

    if (options.frames == 0) {
        const int status =
            RenderPicture(threads, state, options.plane, options, options.outputPath, progress, 0, rows, totals, err);
        if (status != 0)
            return status;
    } else {
        // Each frame is a picture of its own, its window computed in the
        // sequence's precision; the single precision rounds it as the state
        // holds it.
        const PlaneSequence sequence(options.plane, options.target, options.frames);
        const auto total = rows * static_cast<std::uint64_t>(options.lastFrame - options.firstFrame + 1);
        for (int frame = options.firstFrame; frame <= options.lastFrame; ++frame) {
            Plane plane = sequence.Frame(frame - 1);
            if (plane.precision == Precision::Single) {
                SetWindowAndC(state, plane);
                plane = PlaneOf(state, Precision::Single);
            }
            if (options.maxIterAuto)
                state.m_nMaxIter = AutoIterationLimit(plane);
            const std::uint64_t base = rows * static_cast<std::uint64_t>(frame - options.firstFrame);
            const int status =
                RenderPicture(threads, state, plane, options, FrameFileName(options.outputPath, frame, options.frames),
                              progress, base, total, totals, err);
            if (status != 0)
                return status;
        }
    }
    progress.Finish();

    if (options.stats) {
        const int columns = state.m_nWidth + 1;
        const std::uint64_t pictures = options.frames == 0 ? 1 : options.lastFrame - options.firstFrame + 1;
        const double ms = std::chrono::duration<double, std::milli>(totals.computeTime).count();
        statsOut << "points: " << static_cast<std::uint64_t>(columns) * rows * pictures << '\n'
                 << "iterations: " << totals.iterations << '\n'
                 << "threads: " << renderer.ThreadCount() << '\n'
                 << "compute time: " << ms << " ms\n";
        if (options.plane.precision == Precision::Deep) {
            const GridRenderer::DeepFigures& deep = renderer.DeepTotals();
            statsOut << "precision: " << deep.precisionBits << " bits\n"
                     << "reference orbit time: " << deep.referenceSeconds * 1000.0 << " ms\n"
                     << "steps per pixel: "
                     << (deep.pixels == 0 ? 0.0 : static_cast<double>(deep.steps) / static_cast<double>(deep.pixels))
                     << '\n';
        }
    }
    return 0;
}

}  // namespace

}  // namespace vexmira
