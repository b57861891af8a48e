#include "engine/view/view_text.h"

#include <charconv>

namespace vexmira {

namespace {

template <typename Real>
std::string Shortest(Real value)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::string ColourText(const Rgb& c)
{
    return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b);
}

ViewOptions CommonOptions(const FractalState& state, int supersample, bool strip)
{
    ViewOptions view;
    view.gridWidth = state.m_nWidth;
    view.gridHeight = state.m_nHeight;
    view.colours = state.m_nColors;
    view.base1 = state.m_base1;
    view.base2 = state.m_base2;
    view.base3 = state.m_base3;
    view.offset = state.m_nSaturation;
    view.inside = state.m_inside;
    view.maxIter = state.m_nMaxIter;
    view.supersample = supersample;
    view.strip = strip;
    return view;
}

// The numbers of the plane, each as the precision writes it.
void SetNumbers(ViewOptions& view, const char* precision, const DeepView& numbers)
{
    view.precision = precision;
    view.cx = numbers.cx;
    view.cy = numbers.cy;
    view.xMin = numbers.xMin;
    view.xMax = numbers.xMax;
    view.yMin = numbers.yMin;
    view.yMax = numbers.yMax;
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
    ViewOptions view = CommonOptions(state, supersample, strip);
    SetNumbers(view, "single",
               {ShortestText(state.m_xMin), ShortestText(state.m_xMax), ShortestText(state.m_yMin),
                ShortestText(state.m_yMax), ShortestText(state.m_cx), ShortestText(state.m_cy)});
    return view;
}

ViewOptions ViewOptionsOf(const FractalState& state, const Plane& plane, int supersample, bool strip)
{
    ViewOptions view = CommonOptions(state, supersample, strip);
    if (plane.precision == Precision::Single) {
        FractalState single = state;
        SetWindowAndC(single, plane);
        return ViewOptionsOf(single, supersample, strip);
    }
    if (plane.precision == Precision::Deep) {
        SetNumbers(view, "deep", plane.digits);
        return view;
    }
    SetNumbers(view, "double",
               {ShortestText(plane.xMin), ShortestText(plane.xMax), ShortestText(plane.yMin), ShortestText(plane.yMax),
                ShortestText(plane.cx), ShortestText(plane.cy)});
    return view;
}

std::string ViewText(const ViewOptions& view)
{
    std::string text = "--grid " + std::to_string(view.gridWidth) + "x" + std::to_string(view.gridHeight);
    text += " --precision " + view.precision;
    text += " --c " + view.cx + "," + view.cy;
    text += " --window " + view.xMin + "," + view.xMax + "," + view.yMin + "," + view.yMax;
    text += " --colors " + std::to_string(view.colours);
    text += " --base1 " + ColourText(view.base1);
    text += " --base2 " + ColourText(view.base2);
    text += " --base3 " + ColourText(view.base3);
    text += " --offset " + std::to_string(view.offset);
    text += " --inside " + ColourText(view.inside);
    text += " --max-iter " + std::to_string(view.maxIter);
    text += " --supersample " + std::to_string(view.supersample);
    if (!view.strip)
        text += " --no-strip";
    return text;
}

}  // namespace vexmira
