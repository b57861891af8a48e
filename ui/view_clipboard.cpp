#include "view_clipboard.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include <QMimeData>

#include "cli/render_options.h"
#include "engine/core/settings_record.h"
#include "engine/deep/deep_renderer.h"
#include "engine/view/view_text.h"
#include "res/resource_ids.h"
#include "res/string_table.h"

namespace {

// Options of the renderer that do not describe a view, with whether a value
// follows them.
struct SkippedOption {
    std::string_view name;
    bool hasValue;
};
constexpr SkippedOption kSkippedOptions[] = {
    {"-o", true},          {"--format", true},    {"--threads", true},   {"--frames", true},    {"--frame-range", true},
    {"--to", true},        {"--to-center", true}, {"--to-width", true},  {"--to-height", true}, {"--supersample", true},
    {"--precision", true}, {"--stats", false},    {"--progress", false},
};

bool IsWindowOption(const std::string& token)
{
    return token == "--window" || token == "--center";
}

bool IsDialogGrid(int width, int height)
{
    return std::any_of(vexmira::kGridSizes.begin(), vexmira::kGridSizes.end(),
                       [&](const vexmira::GridSize& size) { return size.width == width && size.height == height; });
}

}  // namespace

QImage GridPictureImage(const vexmira::GridImage& grid)
{
    QImage image(grid.columns, grid.rows, QImage::Format_RGB32);
    if (image.isNull())
        return image;
    for (int y = 0; y < grid.rows; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        const std::uint32_t* row = grid.Row(grid.rows - 1 - y);
        for (int x = 0; x < grid.columns; ++x)
            line[x] = qRgb(row[x] & 0xFF, (row[x] >> 8) & 0xFF, (row[x] >> 16) & 0xFF);
    }
    return image;
}

QString ViewOptionsText(const vexmira::FractalState& state)
{
    return QString::fromStdString(vexmira::ViewText(vexmira::ViewOptionsOf(state, 1, true)));
}

QString ViewOptionsText(const vexmira::FractalState& state, const vexmira::Plane& plane)
{
    return QString::fromStdString(vexmira::ViewText(vexmira::ViewOptionsOf(state, plane, 1, true)));
}

QMimeData* ViewMimeData(const vexmira::FractalState& state, const vexmira::Plane& plane, const vexmira::GridImage& grid)
{
    auto* data = new QMimeData;
    data->setImageData(GridPictureImage(grid));
    data->setText(ViewOptionsText(state, plane));
    return data;
}

PastedView ReadPastedView(const QString& text, const vexmira::FractalState& current)
{
    PastedView result;
    const std::vector<std::string> tokens = vexmira::ViewTextArguments(text.simplified().toStdString());
    std::vector<std::string> args;
    bool window = false;
    for (std::size_t n = 0; n < tokens.size(); ++n) {
        const auto skipped = std::find_if(std::begin(kSkippedOptions), std::end(kSkippedOptions),
                                          [&](const SkippedOption& o) { return o.name == tokens[n]; });
        if (skipped != std::end(kSkippedOptions)) {
            n += skipped->hasValue ? 1 : 0;
            continue;
        }
        window = window || IsWindowOption(tokens[n]);
        args.push_back(tokens[n]);
    }
    args.insert(args.end(), {"-o", "-", "--format", "png"});
    // Every digit first; a window that only single precision takes (a
    // reversed one) as the renderer's default reads it.
    std::vector<std::string> deepArgs = args;
    deepArgs.insert(deepArgs.end(), {"--precision", "deep"});
    vexmira::ParseResult parsed = vexmira::ParseRenderOptions(deepArgs);
    const bool deep = parsed.error.empty();
    if (!deep)
        parsed = vexmira::ParseRenderOptions(args);
    if (!window || !parsed.error.empty() || parsed.options.help) {
        result.refusal = IDS_PASTE_NOT_A_VIEW;
        result.refusalText = LoadString(IDS_PASTE_NOT_A_VIEW);
        return result;
    }
    const vexmira::FractalState& pasted = parsed.options.state;
    if (!IsDialogGrid(pasted.m_nWidth, pasted.m_nHeight)) {
        result.refusal = IDS_PASTE_GRID;
        result.refusalText = LoadString(IDS_PASTE_GRID).arg(pasted.m_nWidth).arg(pasted.m_nHeight);
        return result;
    }
    vexmira::ExplorerView view;
    view.state = pasted;
    // An open drag is the view's own, not the pasted text's.
    view.state.m_bDragging = current.m_bDragging;
    view.state.m_xStart = current.m_xStart;
    view.state.m_yStart = current.m_yStart;
    view.state.m_nPressX = current.m_nPressX;
    view.state.m_nPressY = current.m_nPressY;
    if (deep) {
        const vexmira::Plane& plane = parsed.options.plane;
        if (parsed.options.maxIterAuto || pasted.m_nMaxIter == vexmira::AutoMaxIter(plane.digits))
            view.state.m_nMaxIter = vexmira::kExplorerDefaultMaxIter;
        vexmira::SetDeepPlane(view, plane);
    } else {
        vexmira::SettleView(view);
    }
    result.view = view;
    return result;
}
