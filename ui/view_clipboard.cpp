#include "view_clipboard.h"

#include <algorithm>
#include <cmath>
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
// renderer applies them; nothing when that precision refuses them, and then
// the reader's error in error.
std::optional<vexmira::WindowOfView> PastedWindow(ViewReading reading, vexmira::Precision precision,
                                                  std::string* error = nullptr)
{
    reading.precision = precision;
    vexmira::WindowOfView window{reading.state, {}};
    const std::string problem = vexmira::ReadWindow(reading, window);
    if (!problem.empty()) {
        if (error != nullptr)
            *error = problem;
        return std::nullopt;
    }
    return window;
}

PastedView Refusal(int id, const QString& text)
{
    PastedView result;
    result.refusal = id;
    result.refusalText = text;
    return result;
}

PastedView Refusal(int id)
{
    return Refusal(id, LoadString(id));
}

// The options a view text may carry that decide nothing of the view in the
// desktop program: the output, the run, sequences, and the sampling. The
// arithmetic (--precision), which every copied view names and the view
// chooses itself by depth, is left out without a note.
bool DescribesNoView(const std::string& name)
{
    if (name == "--help")
        return false;
    if (name == "--supersample" || name == "--no-strip" || name == "-o" || name == "--format")
        return true;
    for (const vexmira::OptionRow& row : vexmira::RunOptionRows()) {
        if (row.name == name)
            return true;
    }
    return false;
}

// The option of a token: "--name" of "--name" or "--name=value", or empty
// for a value.
std::string OptionName(const std::string& token)
{
    if (token.size() < 2 || token[0] != '-' || (token[1] != '-' && token != "-o"))
        return {};
    return token.substr(0, token.find('='));
}

// The reader's one-line error in Spanish: which option, and what of it. The
// reader writes "unknown option 'NAME' ...", "NAME: bad value 'VALUE',
// expected ..." or "NAME: missing value, ...".
PastedView ReadingRefusal(const std::string& error)
{
    if (error.rfind("unknown option '", 0) == 0) {
        const std::size_t open = error.find('\'');
        const std::size_t close = error.find('\'', open + 1);
        return Refusal(
            IDS_PASTE_UNKNOWN_OPTION,
            LoadString(IDS_PASTE_UNKNOWN_OPTION).arg(QString::fromStdString(error.substr(open + 1, close - open - 1))));
    }
    const std::size_t colon = error.find(": ");
    const QString option = QString::fromStdString(error.substr(0, colon));
    if (colon != std::string::npos && error.compare(colon + 2, 13, "missing value") == 0)
        return Refusal(IDS_PASTE_MISSING_VALUE, LoadString(IDS_PASTE_MISSING_VALUE).arg(option));
    const std::size_t open = colon == std::string::npos ? std::string::npos : error.find('\'', colon);
    const std::size_t close = open == std::string::npos ? std::string::npos : error.find("', expected", open + 1);
    if (close == std::string::npos || error.compare(colon + 2, 9, "bad value") != 0)
        return Refusal(IDS_PASTE_BAD_WINDOW);
    const std::string value = error.substr(open + 1, close - open - 1);
    return Refusal(IDS_PASTE_BAD_VALUE, LoadString(IDS_PASTE_BAD_VALUE).arg(option, QString::fromStdString(value)));
}

// --c alone: the current view with C replaced, every digit kept while the
// view is deep.
std::optional<vexmira::ExplorerView> WithPastedC(const std::string& cText, const vexmira::ExplorerView& current)
{
    std::vector<std::string> numbers;
    if (!vexmira::ReadDeepNumbers("--c", cText, 2, "RE,IM", numbers).empty())
        return std::nullopt;
    vexmira::ExplorerView view = current;
    view.state.m_cx = static_cast<float>(vexmira::NearestDouble(numbers[0]));
    view.state.m_cy = static_cast<float>(vexmira::NearestDouble(numbers[1]));
    if (!std::isfinite(view.state.m_cx) || !std::isfinite(view.state.m_cy))
        return std::nullopt;
    vexmira::SettleView(view);
    vexmira::SetTypedC(view, numbers[0], numbers[1]);
    return view;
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

PastedView ReadPastedView(const QString& text, const vexmira::ExplorerView& current, bool anyGrid)
{
    ViewReading reading;
    const std::vector<std::string> tokens = vexmira::ViewTextArguments(text.simplified().toStdString());
    // Text that is no options at all is no view.
    if (tokens.empty() || OptionName(tokens.front()).empty())
        return Refusal(IDS_PASTE_NOT_A_VIEW);
    const std::string error = vexmira::ReadOptionTokens(tokens, reading);
    if (!error.empty())
        return ReadingRefusal(error);
    if (reading.help)
        return Refusal(IDS_PASTE_HELP);
    QStringList dropped;
    bool onlyC = true;
    for (const std::string& token : tokens) {
        const std::string name = OptionName(token);
        if (name.empty())
            continue;
        // Every copied view says "--supersample 1", which takes nothing away.
        if (DescribesNoView(name) && !(name == "--supersample" && reading.supersample == 1)) {
            if (!dropped.contains(QString::fromStdString(name)))
                dropped << QString::fromStdString(name);
        } else if (name != "--c" && !DescribesNoView(name)) {
            onlyC = false;
        }
    }
    const bool window = !reading.windowText.empty() || !reading.centre.centre.empty();
    if (!window) {
        if (onlyC && !reading.cText.empty()) {
            if (auto view = WithPastedC(reading.cText, current)) {
                PastedView result;
                vexmira::KeepDrag(view->state, current.state);
                result.view = std::move(view);
                result.dropped = dropped;
                return result;
            }
            return Refusal(
                IDS_PASTE_BAD_VALUE,
                LoadString(IDS_PASTE_BAD_VALUE).arg(QStringLiteral("--c"), QString::fromStdString(reading.cText)));
        }
        return Refusal(IDS_PASTE_NO_WINDOW);
    }
    if (!vexmira::CheckWindowOptions(reading).empty())
        return Refusal(IDS_PASTE_WINDOW_TWICE);
    vexmira::ExplorerView view;
    view.state = reading.state;
    if (!anyGrid && !IsDialogGrid(view.state.m_nWidth, view.state.m_nHeight)) {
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
    } else if (std::string error; const auto single = PastedWindow(reading, vexmira::Precision::Single, &error)) {
        vexmira::SetWindowAndC(view.state, single->plane);
        if (reading.maxIterAuto)
            view.state.m_nMaxIter = vexmira::AutoIterationLimit(single->plane);
        vexmira::SettleView(view);
    } else {
        // The reader's error names the option and its value where one of
        // them is bad; an empty or reversed window has none.
        return ReadingRefusal(error);
    }
    // An open drag is the view's own, not the pasted text's.
    vexmira::KeepDrag(view.state, current.state);
    PastedView result;
    result.view = view;
    result.dropped = dropped;
    return result;
}
