/*
 * Turns a picture's state and plane into the options a view text carries, and writes that text.
 * Numbers are printed by std::to_chars in their shortest form that reads back to the same value.
 * The plane's precision picks how the window and C are printed: single sets them into a copy of
 * the state and prints floats, double prints the plane's own numbers, and deep keeps the plane's
 * digits as stored. ViewText then walks the picture option rows in their order.
 */
#include "engine/view/view_text.h"

#include <charconv>

#include "engine/view/view_options.h"

namespace vexmira {

namespace {

template <typename Real>
std::string Shortest(Real value)
{
    // 64 bytes is more than any float or double's shortest text needs, so result.ptr marks the end
    // of the digits written.
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

template <typename Real>
DeepView ShortestNumbers(Real xMin, Real xMax, Real yMin, Real yMax, Real cx, Real cy)
{
    return {Shortest(xMin), Shortest(xMax), Shortest(yMin), Shortest(yMax), Shortest(cx), Shortest(cy)};
}

}  // namespace

std::string ShortestText(float value)
{
    return Shortest(value);
}

std::string ShortestText(double value)
{
    return Shortest(value);
}

ViewOptions ViewOptionsOf(const FractalState& state, int supersample, bool strip)
{
    return {state, ShortestNumbers(state.m_xMin, state.m_xMax, state.m_yMin, state.m_yMax, state.m_cx, state.m_cy),
            "single", supersample, strip};
}

namespace {

ViewOptions ViewOptionsOfPrecision(const FractalState& state, const Plane& plane, int supersample, bool strip)
{
    switch (plane.precision) {
        case Precision::Single: {
            // A copy, so the caller's state is left as it was.
            FractalState single = state;
            SetWindowAndC(single, plane);
            return ViewOptionsOf(single, supersample, strip);
        }
        case Precision::Deep:
            return {state, plane.digits, "deep", supersample, strip};
        case Precision::Double:
            break;
    }
    return {state, ShortestNumbers(plane.xMin, plane.xMax, plane.yMin, plane.yMax, plane.cx, plane.cy), "double",
            supersample, strip};
}

}  // namespace

ViewOptions ViewOptionsOf(const FractalState& state, const Plane& plane, int supersample, bool strip)
{
    ViewOptions view = ViewOptionsOfPrecision(state, plane, supersample, strip);
    // The plane's set replaces whatever the precision branch gave the view.
    view.set = plane.set;
    return view;
}

std::string ViewText(const ViewOptions& view)
{
    std::string text;
    for (const OptionRow& row : PictureOptionRows()) {
        if (row.write == nullptr)
            continue;
        const std::optional<std::string> value = row.write(view);
        if (!value)
            continue;
        // A space goes only between options, and a flag's empty value adds nothing: rows writing
        // "1" and then "" give "--a 1 --b".
        if (!text.empty())
            text += ' ';
        text += row.name;
        if (!value->empty())
            text += ' ' + *value;
    }
    return text;
}

}  // namespace vexmira
