/*
 * Reads option values and words the messages that reject them: text becomes a bounded int or a
 * list of fields, a rejected value is escaped and cut before it joins the message, and a window is
 * checked for spans, steps and squared points that stop being finite.
 */
#include "engine/view/option_values.h"

#include "engine/core/julia_renderer.h"
#include "engine/view/message_text.h"

namespace vexmira {

namespace {

std::string ValueForMessage(const std::string& value)
{
    // A longer value shows its first 48 bytes and its length, so a 200-byte value ends in "...
    // (200 characters)".
    constexpr std::size_t kShown = 48;
    if (value.size() <= kShown)
        return EscapedForMessage(value);
    return EscapedForMessage(value.substr(0, kShown)) + "... (" + std::to_string(value.size()) + " characters)";
}

template <typename Real>
bool SquaresAreFinite(Real a, Real b)
{
    // The squares are tested, not the values: a finite float above about 1.8e19 squares to
    // infinity.
    return std::isfinite(a * a) && std::isfinite(b * b);
}

}  // namespace

bool ReadInt(const std::string& text, int minValue, int maxValue, int& out)
{
    int value = 0;
    const char* end = text.data() + text.size();
    // from_chars takes no leading space or plus sign and ptr != end rejects trailing text, so
    // "12x" fails; out is untouched on failure.
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr != end || value < minValue || value > maxValue)
        return false;
    out = value;
    return true;
}

std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::string::size_type start = 0;
    for (;;) {
        // Each separator adds one part, so "a,,b" gives a, empty, b and empty text one empty part.
        const auto pos = text.find(separator, start);
        parts.push_back(text.substr(start, pos - start));
        if (pos == std::string::npos)
            return parts;
        start = pos + 1;
    }
}

std::string BadValueBecause(const std::string& name, const std::string& value, const std::string& reason)
{
    return EscapedForMessage(name) + ": bad value '" + ValueForMessage(value) + "', " + reason;
}

std::string BadValue(const std::string& name, const std::string& value, const std::string& expected)
{
    return BadValueBecause(name, value, "expected " + expected);
}

const char* WindowProblem(const FractalState& state)
{
    const GridSteps steps = ComputeGridSteps(state);
    // A finite window can still give infinite steps or an infinite point at the grid's far edge.
    if (!(std::isfinite(state.m_xMin) && std::isfinite(state.m_xMax) && std::isfinite(state.m_yMin) &&
          std::isfinite(state.m_yMax) && std::isfinite(steps.dx) && std::isfinite(steps.dy) &&
          std::isfinite(StartX(state, steps, state.m_nWidth)) && std::isfinite(StartY(state, steps, state.m_nHeight))))
        return "its width or height overflows";
    // Only the real part is kept in single precision; the imaginary part's
    // square always fits in double.
    if (!SquaresAreFinite(state.m_xMin, state.m_xMax) ||
        !SquaresAreFinite(StartX(state, steps, state.m_nWidth), state.m_xMin))
        return "its points overflow when squared in single precision";
    return nullptr;
}

const char* WindowProblem(const Plane& plane, int width, int height)
{
    const DoubleGridSteps steps = ComputeGridSteps(plane, width, height);
    if (!(std::isfinite(plane.xMax - plane.xMin) && std::isfinite(plane.yMax - plane.yMin) && std::isfinite(steps.dx) &&
          std::isfinite(steps.dy) && std::isfinite(StartX(plane, steps, width)) &&
          std::isfinite(StartY(plane, steps, height))))
        return "its width or height overflows";
    if (!SquaresAreFinite(plane.xMin, plane.xMax) || !SquaresAreFinite(plane.yMin, plane.yMax) ||
        !SquaresAreFinite(StartX(plane, steps, width), StartY(plane, steps, height)))
        return "its points overflow when squared in double precision";
    return nullptr;
}

}  // namespace vexmira
