#include "render_command.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <ostream>

#include "engine/grid_renderer.h"
#include "image_writer.h"
#include "render_options.h"

namespace vexmira {

namespace {

// Rows per band: about 16 MiB of colours, so memory stays bounded however
// large the picture is.
int BandRows(int columns)
{
    const std::size_t budget = std::size_t(16) << 20;
    return static_cast<int>(std::max<std::size_t>(1, budget / (sizeof(std::uint32_t) * columns)));
}

}  // namespace

int RunRender(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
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
    const int bandRows = std::min(rows, BandRows(columns));
    std::vector<std::uint32_t> band(static_cast<std::size_t>(bandRows) * columns);
    std::uint64_t iterations = 0;
    std::chrono::steady_clock::duration computeTime{};

    // The file starts with the top row (grid row H), so bands go downwards.
    for (int top = rows; top > 0; top -= bandRows) {
        const int bottom = std::max(0, top - bandRows);
        const auto start = std::chrono::steady_clock::now();
        iterations += renderer.RenderRows(state, bottom, top, band.data(), options.strip);
        computeTime += std::chrono::steady_clock::now() - start;
        for (int j = top - 1; j >= bottom; --j) {
            if (!writer->WriteRow(band.data() + static_cast<std::size_t>(j - bottom) * columns)) {
                err << "vexmira-render: " << writer->Error() << '\n';
                return 1;
            }
        }
    }
    if (!writer->Commit()) {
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
