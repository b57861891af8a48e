#include "view_clipboard.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include <QMimeData>

#include "engine/core/settings_record.h"
#include "engine/deep/deep_renderer.h"
#include "engine/deep/view_window.h"
#include "engine/view/drag_fields.h"
#include "engine/view/view_options.h"
#include "engine/view/view_text.h"
#include "res/resource_ids.h"
#include "res/string_table.h"

namespace {

using vexmira::ViewReading;

bool IsDialogGrid(int width, int height)
{
    return std::any_of(vexmira::kGridSizes.begin(), vexmira::kGridSizes.end(),
                       [&](const vexmira::GridSize& size) { return size.width == width && size.height == height; });
}

// The pasted window and C in the precision given, the drags applied as the
// renderer applies them; nothing when that precision refuses them.
std::optional<vexmira::WindowOfView> PastedWindow(ViewReading reading, vexmira::Precision precision)
{
    reading.precision = precision;
    vexmira::WindowOfView window{reading.state, {}};
    if (!vexmira::ReadWindow(reading, window).empty())
        return std::nullopt;
    return window;
}

PastedView Refusal(int id, const QString& text)
{
    PastedView result;
    result.refusal = id;
    result.refusalText = text;
    return result;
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
    ViewReading reading;
    const std::string error =
        vexmira::ReadOptionTokens(vexmira::ViewTextArguments(text.simplified().toStdString()), reading);
    const bool window = !reading.windowText.empty() || !reading.centre.centre.empty();
    if (!error.empty() || reading.help || !window || !vexmira::CheckWindowOptions(reading).empty())
        return Refusal(IDS_PASTE_NOT_A_VIEW, LoadString(IDS_PASTE_NOT_A_VIEW));
    vexmira::ExplorerView view;
    view.state = reading.state;
    if (!IsDialogGrid(view.state.m_nWidth, view.state.m_nHeight)) {
        return Refusal(IDS_PASTE_GRID, LoadString(IDS_PASTE_GRID).arg(view.state.m_nWidth).arg(view.state.m_nHeight));
    }
    vexmira::BuildReadPalette(reading, view.state);
    // Every digit first, whatever the text's own precision; a window that
    // only single precision takes (a reversed one) as the renderer's default
    // reads it.
    if (const auto deep = PastedWindow(reading, vexmira::Precision::Deep)) {
        const bool automatic = reading.maxIterAuto || !reading.maxIterGiven ||
                               view.state.m_nMaxIter == vexmira::AutoMaxIter(deep->plane.digits);
        if (automatic)
            view.state.m_nMaxIter = vexmira::kExplorerDefaultMaxIter;
        vexmira::SetDeepPlane(view, deep->plane);
    } else if (const auto single = PastedWindow(reading, vexmira::Precision::Single)) {
        vexmira::SetWindowAndC(view.state, single->plane);
        if (reading.maxIterAuto)
            view.state.m_nMaxIter = vexmira::AutoIterationLimit(single->plane);
        vexmira::SettleView(view);
    } else {
        return Refusal(IDS_PASTE_NOT_A_VIEW, LoadString(IDS_PASTE_NOT_A_VIEW));
    }
    // An open drag is the view's own, not the pasted text's.
    vexmira::KeepDrag(view.state, current);
    PastedView result;
    result.view = view;
    return result;
}
