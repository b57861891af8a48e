#include "render_command.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <future>
#include <ostream>

#include "engine/escape_kernels.h"
#include "engine/grid_renderer.h"
#include "image_writer.h"
#include "render_options.h"

namespace vexmira {

namespace {

// Rows per band: about 4 MiB of colours, so memory stays bounded however
// large the picture is, and bands are small enough that computing one band
// and writing the one before overlap well.
int BandRows(int columns)
{
    const std::size_t budget = std::size_t(4) << 20;
    return static_cast<int>(std::max<std::size_t>(1, budget / (sizeof(std::uint32_t) * columns)));
}

// "vexmira-render: 42%" on stderr. On a terminal the line is rewritten in
// place and only shown once the render has taken a second; asked for with
// --progress it shows from the start, elsewhere as one line per tenth.
class ProgressLine {
public:
    ProgressLine(std::ostream& err, bool asked, bool terminal)
        : m_err(err), m_enabled(asked || terminal), m_terminal(terminal), m_delay(asked ? 0 : 1)
    {
    }

    void Update(std::uint64_t done, std::uint64_t total)
    {
        if (!m_enabled || total == 0)
            return;
        const int percent = static_cast<int>(done * 100 / total);
        const int step = m_terminal ? 1 : 10;
        if (percent / step == m_shown / step)
            return;
        if (m_shown < 0 && std::chrono::steady_clock::now() - m_start < m_delay)
            return;
        m_shown = percent;
        if (m_terminal)
            m_err << "\rvexmira-render: " << percent << '%' << std::flush;
        else
            m_err << "vexmira-render: " << percent << "%\n" << std::flush;
    }

    // Ends the rewritten line so that what follows starts on a line of its own.
    void Finish()
    {
        if (m_terminal && m_shown >= 0)
            m_err << '\n' << std::flush;
    }

private:
    std::ostream& m_err;
    bool m_enabled;
    bool m_terminal;
    std::chrono::seconds m_delay;
    std::chrono::steady_clock::time_point m_start = std::chrono::steady_clock::now();
    int m_shown = -1;
};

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
        err << "vexmira-render: " << kernel.error << '\n';
        return 2;
    }

    const FractalState& state = options.state;
    const int columns = state.m_nWidth + 1;
    const int rows = state.m_nHeight + 1;
    std::string error;
    auto writer = ImageWriter::Create(options.outputPath, columns, rows, error);
    if (!writer) {
        err << "vexmira-render: " << error << '\n';
        return 2;
    }

    GridRenderer renderer;
    renderer.SetKernel(*kernel.kernel);
    renderer.SetThreadCount(options.threads);
    const int bandRows = std::min(rows, BandRows(columns));
    // Two bands: one being computed while the other is being written.
    std::vector<std::uint32_t> bands[2];
    bands[0].resize(static_cast<std::size_t>(bandRows) * columns);
    bands[1].resize(bands[0].size());
    std::uint64_t iterations = 0;
    std::chrono::steady_clock::duration computeTime{};
    ProgressLine progress(err, options.progress, errIsTerminal);
    std::future<bool> writing;

    // The file starts with the top row (grid row H), so bands go downwards.
    int band = 0;
    for (int top = rows; top > 0; top -= bandRows, band ^= 1) {
        const int bottom = std::max(0, top - bandRows);
        std::uint32_t* colours = bands[band].data();
        const auto start = std::chrono::steady_clock::now();
        iterations += renderer.RenderRows(state, bottom, top, colours, options.strip);
        computeTime += std::chrono::steady_clock::now() - start;
        if (writing.valid() && !writing.get())
            break;
        writing = std::async(std::launch::async, [&writer, colours, top, bottom, columns] {
            for (int j = top - 1; j >= bottom; --j) {
                if (!writer->WriteRow(colours + static_cast<std::size_t>(j - bottom) * columns))
                    return false;
            }
            return true;
        });
        progress.Update(static_cast<std::uint64_t>(rows - bottom), static_cast<std::uint64_t>(rows));
    }
    const bool written = writing.valid() && writing.get();
    progress.Finish();
    if (!written || !writer->Commit()) {
        err << "vexmira-render: " << writer->Error() << '\n';
        return 1;
    }

    if (options.stats) {
        const double ms = std::chrono::duration<double, std::milli>(computeTime).count();
        out << "points: " << static_cast<std::uint64_t>(columns) * rows << '\n'
            << "iterations: " << iterations << '\n'
            << "compute time: " << ms << " ms\n";
    }
    return 0;
}

}  // namespace vexmira
