// The renderer's options: any argument list either gives a one-line error
// or options that render; the view text of accepted options reads back as
// the same picture, deep ones included; every accepted picture small enough
// to render here, in single or double precision and supersampled or not,
// comes out the same from each kernel this processor runs as from the scalar
// loop.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/render_options.h"
#include "engine/kernels/escape_kernels.h"
#include "engine/render/grid_image.h"
#include "engine/render/grid_renderer.h"
#include "engine/view/view_text.h"
#include "fuzz/fuzz_input.h"

namespace {

// Keeps one run short: grid points, and grid points times the step limit.
constexpr std::int64_t kMaxPoints = 4096;
constexpr std::int64_t kMaxWork = 2'000'000;

// Whether text holds a byte that a terminal or a log reader may take for
// the end of a line.
bool BreaksLines(const std::string& text)
{
    // U+2028 and U+2029 end a line in some terminals too.
    return text.find_first_of("\n\r\v\f") != std::string::npos || text.find("\xe2\x80\xa8") != std::string::npos ||
           text.find("\xe2\x80\xa9") != std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::vector<std::string> args = vexmira_fuzz::SplitArguments(data, size);
    const vexmira::ParseResult parsed = vexmira::ParseRenderOptions(args);
    if (!parsed.error.empty()) {
        // Bad values are quoted escaped, so no argument may break the line.
        if (BreaksLines(parsed.error))
            vexmira_fuzz::Finding("an error of more than one line: " + parsed.error);
        return 0;
    }
    const vexmira::RenderOptions& options = parsed.options;
    if (options.help)
        return 0;
    const vexmira::FractalState& state = options.state;

    // The options written as text, as a PNG's Comment holds them, read back.
    const vexmira::Precision precision = options.plane.precision;
    const vexmira::ViewOptions view = vexmira::ViewOptionsOf(state, options.plane, options.supersample, options.strip);
    std::vector<std::string> again = vexmira::ViewTextArguments(vexmira::ViewText(view));
    again.insert(again.end(), {"-o", "x.png"});
    const vexmira::ParseResult reread = vexmira::ParseRenderOptions(again);
    const vexmira::RenderOptions& r = reread.options;
    if (!reread.error.empty() || r.state.m_nWidth != state.m_nWidth || r.state.m_nHeight != state.m_nHeight ||
        r.state.m_xMin != state.m_xMin || r.state.m_xMax != state.m_xMax || r.state.m_yMin != state.m_yMin ||
        r.state.m_yMax != state.m_yMax || r.state.m_cx != state.m_cx || r.state.m_cy != state.m_cy ||
        r.state.m_nMaxIter != state.m_nMaxIter || r.state.m_palette != state.m_palette ||
        r.state.m_inside != state.m_inside || r.supersample != options.supersample || r.strip != options.strip ||
        r.plane.precision != precision || (precision != vexmira::Precision::Single && !(r.plane == options.plane)))
        vexmira_fuzz::Finding("the view text does not read back as the same picture: " + reread.error);

    // A deep picture costs reference orbits in MPFR whose length grows with
    // the depth, far beyond a fuzzing run's budget; its kernels are not the
    // fast loops compared below. Its options and their text are checked above.
    if (precision == vexmira::Precision::Deep)
        return 0;

    const std::int64_t points = (std::int64_t{state.m_nWidth} + 1) * (std::int64_t{state.m_nHeight} + 1) *
                                options.supersample * options.supersample;
    if (points > kMaxPoints || points * state.m_nMaxIter > kMaxWork)
        return 0;

    static std::vector<std::unique_ptr<vexmira::GridRenderer>> renderers;
    if (renderers.empty()) {
        for (const vexmira::EscapeKernel& kernel : vexmira::AllKernels()) {
            if (!vexmira::KernelRunsHere(kernel.id))
                continue;
            auto renderer = std::make_unique<vexmira::GridRenderer>();
            renderer->SetThreadCount(1);
            renderer->SetKernel(kernel);
            renderers.push_back(std::move(renderer));
        }
    }
    for (auto& renderer : renderers) {
        renderer->SetSupersample(options.supersample);
        renderer->SetPlane(precision == vexmira::Precision::Double ? std::optional(options.plane) : std::nullopt);
    }
    vexmira::GridImage reference;
    const std::uint64_t referenceIterations = renderers.front()->Render(state, reference, options.strip);
    for (std::size_t n = 1; n < renderers.size(); ++n) {
        vexmira::GridImage image;
        const std::uint64_t iterations = renderers[n]->Render(state, image, options.strip);
        if (image.columns != reference.columns || image.rows != reference.rows || image.pixels != reference.pixels ||
            iterations != referenceIterations)
            vexmira_fuzz::Finding(std::string("kernel ") + renderers[n]->Kernel().name +
                                  " differs from the scalar loop");
    }
    return 0;
}
