#include "view_clipboard.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include <QMimeData>

#include "engine/core/settings_record.h"
#include "engine/deep/decimal_text.h"
#include "engine/deep/deep_renderer.h"
#include "engine/deep/plane_drag.h"
#include "engine/view/drag_fields.h"
#include "engine/view/option_values.h"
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

// count numbers of the deep precision in text, or nothing.
std::optional<std::vector<std::string>> DeepNumbers(const std::string& text, std::size_t count)
{
    std::vector<std::string> numbers = vexmira::Split(text, ',');
    if (numbers.size() != count)
        return std::nullopt;
    for (const std::string& number : numbers) {
        if (!vexmira::CheckDecimal(number).empty())
            return std::nullopt;
    }
    return numbers;
}

// The window around a centre in exact decimal, the height two thirds of the
// width unless given, rounded 50 digits below the width as the renderer
// rounds it.
bool DeepWindowAround(const vexmira::CentreOptions& c, vexmira::DeepView& view)
{
    namespace dt = vexmira::decimal_text;
    const auto centre = DeepNumbers(c.centre, 2);
    const auto size = DeepNumbers(c.height.empty() ? c.width : c.width + "," + c.height, c.height.empty() ? 1 : 2);
    if (!centre || !size || dt::Compare(c.width, "0") <= 0 || (!c.height.empty() && dt::Compare(c.height, "0") <= 0))
        return false;
    const std::string height = c.height.empty() ? dt::MulDiv(c.width, 2, 3, dt::Magnitude(c.width) - 50) : c.height;
    const std::string halfWidth = dt::Half(c.width);
    const std::string halfHeight = dt::Half(height);
    view.xMin = dt::Subtract((*centre)[0], halfWidth);
    view.xMax = dt::Add((*centre)[0], halfWidth);
    view.yMin = dt::Subtract((*centre)[1], halfHeight);
    view.yMax = dt::Add((*centre)[1], halfHeight);
    return true;
}

// The pasted window and C with every digit, the drags applied in decimal;
// nothing when the deep precision refuses them (a reversed window, one too
// deep to compute).
std::optional<vexmira::Plane> DeepPastedPlane(const ViewReading& r)
{
    namespace dt = vexmira::decimal_text;
    vexmira::DeepView view{"-1.8", "1.8", "-1.2", "1.2", "0.36", "0.1"};
    if (!r.cText.empty()) {
        const auto c = DeepNumbers(r.cText, 2);
        if (!c)
            return std::nullopt;
        view.cx = (*c)[0];
        view.cy = (*c)[1];
    }
    if (!r.windowText.empty()) {
        const auto w = DeepNumbers(r.windowText, 4);
        if (!w || dt::Compare((*w)[0], (*w)[1]) >= 0 || dt::Compare((*w)[2], (*w)[3]) >= 0)
            return std::nullopt;
        view.xMin = (*w)[0];
        view.xMax = (*w)[1];
        view.yMin = (*w)[2];
        view.yMax = (*w)[3];
    } else if (!DeepWindowAround(r.centre, view)) {
        return std::nullopt;
    }
    vexmira::Plane plane = vexmira::DeepPlane(view);
    for (const vexmira::DragOption& drag : r.drags) {
        vexmira::DeepDrag open;
        if (BeginDragZoom(plane, open, drag.client, drag.pressX, drag.pressY))
            EndDragZoom(plane, open, drag.client, drag.releaseX, drag.releaseY);
    }
    if (vexmira::WorkingPrecisionBits(plane.digits) == 0)
        return std::nullopt;
    return plane;
}

// The pasted state in single precision, as the renderer reads the text by
// default: floats of the window and C, the drags as the view makes them,
// and a limit of "auto" from the window. False when single precision
// refuses it too.
bool SinglePastedState(const ViewReading& r, vexmira::FractalState& state)
{
    if (!r.doubleError.empty() || !r.singleError.empty() || r.centre.Given() || vexmira::WindowProblem(state))
        return false;
    for (const vexmira::DragOption& drag : r.drags) {
        if (BeginDragZoom(state, drag.client, drag.pressX, drag.pressY))
            EndDragZoom(state, drag.client, drag.releaseX, drag.releaseY);
        if (vexmira::WindowProblem(state))
            return false;
    }
    if (r.maxIterAuto) {
        const vexmira::Plane plane =
            vexmira::ConvertPlane(vexmira::PlaneOf(state, vexmira::Precision::Single), vexmira::Precision::Deep);
        state.m_nMaxIter = std::clamp(vexmira::AutoMaxIter(plane.digits), 1, vexmira::kMaxIterLimit);
    }
    return true;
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
    if (const std::optional<vexmira::Plane> deep = DeepPastedPlane(reading)) {
        const bool automatic =
            reading.maxIterAuto || !reading.maxIterGiven || view.state.m_nMaxIter == vexmira::AutoMaxIter(deep->digits);
        if (automatic)
            view.state.m_nMaxIter = vexmira::kExplorerDefaultMaxIter;
        vexmira::SetDeepPlane(view, *deep);
    } else if (SinglePastedState(reading, view.state)) {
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
