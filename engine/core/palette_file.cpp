/*
 * Turns palette files into lists of colours. A Fractint-style .map is read as lines of three
 * bytes, and a GIMP .ggr gradient is parsed into segments and sampled through each segment's
 * blending and colouring functions. Both readers split the text with Lines and NextWord and parse
 * numbers with WholeWord. Each reader reports the first problem as a PaletteProblem and writes out
 * only on success. Separately, the palette can be written to and read back from a comma-separated
 * hex list, and a file palette can be installed into the state.
 */
#include "engine/core/palette_file.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "engine/core/fractal_state.h"

namespace vexmira {

namespace {

// The number of slots a .map fills; unread slots stay black.
constexpr int kMapEntries = 256;
// Far more segments than any gradient has; a bound on what a file may ask.
constexpr int kMaxSegments = 4096;
// Guards the divisions by a segment's length or middle against zero.
constexpr double kEpsilon = 1e-10;

// The lines of a text, each without its line end ("\n", "\r\n" or "\r").
std::vector<std::string_view> Lines(std::string_view text)
{
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        // A lone "\r", a lone "\n" or a "\r\n" pair each end a line. A final line end adds no
        // empty last line, but two line ends in a row give an empty line between them.
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos)
            end = text.size();
        lines.push_back(text.substr(start, end - start));
        // This skips the '\n' of a "\r\n" pair so that the pair does not produce an extra empty
        // line.
        if (end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n')
            ++end;
        start = end + 1;
    }
    return lines;
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\f' || c == '\v';
}

// The next word of a line: its characters up to a blank.
std::string_view NextWord(std::string_view& line)
{
    std::size_t start = 0;
    while (start < line.size() && IsBlank(line[start]))
        ++start;
    std::size_t end = start;
    while (end < line.size() && !IsBlank(line[end]))
        ++end;
    const std::string_view word = line.substr(start, end - start);
    // This leaves the blank after the word in line, which the next call skips. Once only blanks
    // remain the result is empty, and callers read that as the end of the line.
    line.remove_prefix(end);
    return word;
}

template <typename Number>
bool WholeWord(std::string_view word, Number& out)
{
    if (word.empty())
        return false;
    // std::from_chars rejects a leading '+', so it is dropped here.
    if (word.front() == '+')
        word.remove_prefix(1);
    const auto [ptr, ec] = std::from_chars(word.data(), word.data() + word.size(), out);
    // The whole word must parse, so "12abc" fails rather than reading as 12.
    return ec == std::errc() && ptr == word.data() + word.size();
}

PaletteProblem Fault(PaletteFault fault, std::size_t line, int number = 0)
{
    // Line indices are 0-based, but reported lines count from 1.
    return PaletteProblem{fault, static_cast<int>(line + 1), number};
}

std::uint8_t Byte(double unit)
{
    // Out-of-range units are clamped first, so the byte never wraps. For example, 0.5 gives 127.5,
    // which rounds to 128.
    return static_cast<std::uint8_t>(std::lround(std::clamp(unit, 0.0, 1.0) * 255.0));
}

std::uint8_t Blend(std::uint8_t a, std::uint8_t b, double t)
{
    // The result lies between a and b, so it fits a byte. For example, a = 10, b = 20, t = 0.25
    // gives 12.5, which rounds to 13.
    return static_cast<std::uint8_t>(std::lround(a + (b - a) * t));
}

struct Segment {
    double left, middle, right;
    std::array<double, 3> from, to;
    int blending;   // 0 linear, 1 curved, 2 sine, 3 sphere increasing, 4 sphere decreasing, 5 step
    int colouring;  // 0 RGB, 1 HSV anticlockwise, 2 HSV clockwise
};

PaletteProblem ReadSegments(std::string_view text, std::vector<Segment>& out)
{
    const std::vector<std::string_view> lines = Lines(text);
    // The header must be exactly this text, with no trailing blanks.
    if (lines.empty() || lines[0] != "GIMP Gradient")
        return PaletteProblem{PaletteFault::GgrNotGradient};
    std::size_t n = 1;
    if (n < lines.size() && lines[n].substr(0, 5) == "Name:")
        ++n;
    int count = 0;
    {
        std::string_view line = n < lines.size() ? lines[n] : std::string_view();
        // The count must stand alone on its line. A missing line reads as empty, so it also fails
        // here.
        if (!WholeWord(NextWord(line), count) || !NextWord(line).empty() || count < 1 || count > kMaxSegments)
            return Fault(PaletteFault::GgrNoCount, n, kMaxSegments);
    }
    std::vector<Segment> segments;
    for (int s = 0; s < count; ++s) {
        ++n;
        // Here n is one past the last line, so the fault names the line after the end of the file.
        if (n >= lines.size())
            return Fault(PaletteFault::GgrEndsEarly, n, count);
        std::string_view line = lines[n];
        // The eleven numbers are left, middle, right, then the left colour's R G B A and the right
        // colour's R G B A. Every number must be finite, because from_chars also accepts "inf" and
        // "nan".
        std::array<double, 11> v{};
        bool good = true;
        for (double& x : v)
            good = good && WholeWord(NextWord(line), x) && std::isfinite(x);
        Segment seg{};
        good = good && WholeWord(NextWord(line), seg.blending) && WholeWord(NextWord(line), seg.colouring);
        // Newer files add the types of the end colours (fixed, or the
        // foreground or background colour of an editor): fixed is all there is here.
        for (std::string_view word = NextWord(line); good && !word.empty(); word = NextWord(line)) {
            int type = 0;
            good = WholeWord(word, type);
        }
        if (!good)
            return Fault(PaletteFault::GgrNotSegment, n);
        seg.left = v[0];
        seg.middle = v[1];
        seg.right = v[2];
        seg.from = {v[3], v[4], v[5]};
        // v[6] and v[10] hold the two alphas, which are checked as numbers but not kept.
        seg.to = {v[7], v[8], v[9]};
        // The test is written as a negated conjunction, so any failed comparison rejects the
        // segment.
        if (!(0.0 <= seg.left && seg.left <= seg.middle && seg.middle <= seg.right && seg.right <= 1.0))
            return Fault(PaletteFault::GgrPositions, n);
        // Segments must come in order. A start up to 1e-6 before the previous end is let through,
        // while gaps between segments are not checked.
        if (!segments.empty() && seg.left < segments.back().right - 1e-6)
            return Fault(PaletteFault::GgrOverlap, n);
        if (seg.blending < 0 || seg.blending > 5)
            return Fault(PaletteFault::GgrBlending, n);
        if (seg.colouring < 0 || seg.colouring > 2)
            return Fault(PaletteFault::GgrColouring, n);
        segments.push_back(seg);
    }
    out = std::move(segments);
    return {};
}

double LinearFactor(double middle, double pos)
{
    // LinearFactor maps [0, middle] onto [0, 0.5] and [middle, 1] onto [0.5, 1]. For example, with
    // middle 0.25, pos 0.125 gives 0.25 and pos 0.625 gives 0.5 + 0.5 * 0.375 / 0.75 = 0.75.
    if (pos <= middle)
        return middle < kEpsilon ? 0.0 : 0.5 * pos / middle;
    pos -= middle;
    middle = 1.0 - middle;
    return middle < kEpsilon ? 1.0 : 0.5 + 0.5 * pos / middle;
}

double Factor(const Segment& seg, double t)
{
    const double length = seg.right - seg.left;
    double middle = 0.5;
    double pos = 0.5;
    // A zero-length segment uses middle = pos = 0.5, so its factor is the blending's value at the
    // midpoint.
    if (length >= kEpsilon) {
        middle = (seg.middle - seg.left) / length;
        pos = std::clamp((t - seg.left) / length, 0.0, 1.0);
    }
    switch (seg.blending) {
        case 1: {
            // pos^(log 0.5 / log middle): 0.5 where pos is the middle.
            const double m = std::clamp(middle, kEpsilon, 1.0 - kEpsilon);
            // The clamp keeps log(m) finite and nonzero. For example, middle 0.25 gives the
            // exponent 0.5, so the factor is sqrt(pos), which is 0.5 at pos 0.25.
            return std::pow(pos, std::log(0.5) / std::log(m));
        }
        case 2:
            // The sine eases in and out: a linear factor of 0, 0.5 and 1 maps to 0, 0.5 and 1,
            // with a flatter slope near the ends.
            return (std::sin(-std::numbers::pi / 2.0 + std::numbers::pi * LinearFactor(middle, pos)) + 1.0) / 2.0;
        case 3: {
            // Here p runs from -1 to 0, so the factor rises steeply at first and levels off near
            // 1.
            const double p = LinearFactor(middle, pos) - 1.0;
            return std::sqrt(1.0 - p * p);
        }
        case 4: {
            const double p = LinearFactor(middle, pos);
            // The mirror of case 3: the factor rises slowly at first and steeply near the end.
            return 1.0 - std::sqrt(1.0 - p * p);
        }
        case 5:
            // At pos equal to middle the factor is already 1.
            return pos >= middle ? 1.0 : 0.0;
        default:
            return LinearFactor(middle, pos);
    }
}

// Hue, saturation and value, each 0..1.
std::array<double, 3> ToHsv(const std::array<double, 3>& rgb)
{
    const double r = rgb[0], g = rgb[1], b = rgb[2];
    const double max = std::max({r, g, b});
    const double min = std::min({r, g, b});
    const double delta = max - min;
    double h = 0.0;
    // Black has no defined saturation and is given 0. A grey (delta 0) keeps hue 0.
    const double s = max > 0.0 ? delta / max : 0.0;
    if (delta > 0.0) {
        // When channels tie for the maximum, red is checked first, then green.
        if (r == max)
            h = (g - b) / delta;
        else if (g == max)
            h = 2.0 + (b - r) / delta;
        else
            h = 4.0 + (r - g) / delta;
        // Dividing by 6 brings the hue into 0..1. It can only be negative in the red sector when b
        // > g, and then it wraps up by 1.
        h /= 6.0;
        if (h < 0.0)
            h += 1.0;
    }
    return {h, s, max};
}

std::array<double, 3> FromHsv(const std::array<double, 3>& hsv)
{
    // A hue of exactly 1 is folded to 0, so that sector never reaches 6.
    const double h = hsv[0] >= 1.0 ? 0.0 : hsv[0] * 6.0;
    const double s = hsv[1];
    const double v = hsv[2];
    const int sector = static_cast<int>(h);
    const double f = h - sector;
    const double p = v * (1.0 - s);
    const double q = v * (1.0 - s * f);
    const double u = v * (1.0 - s * (1.0 - f));
    switch (sector) {
        case 0:
            return {v, u, p};
        case 1:
            return {q, v, p};
        case 2:
            return {p, v, u};
        case 3:
            return {p, q, v};
        case 4:
            return {u, p, v};
        default:
            // The default case covers sector 5, which is magenta to red.
            return {v, p, q};
    }
}

std::array<double, 3> ColourAt(const std::vector<Segment>& segments, double t)
{
    t = std::clamp(t, 0.0, 1.0);
    // The last segment is the fallback when t lies past every segment's right end. Factor then
    // clamps pos to 1.
    const Segment* seg = &segments.back();
    for (const Segment& s : segments) {
        // The first segment whose right end reaches t is used. A t inside a gap therefore falls to
        // the following segment, with pos clamped to 0.
        if (t <= s.right) {
            seg = &s;
            break;
        }
    }
    const double f = Factor(*seg, t);
    // RGB colouring interpolates each channel straight from the left colour to the right colour.
    if (seg->colouring == 0) {
        std::array<double, 3> c{};
        for (int k = 0; k < 3; ++k)
            c[k] = seg->from[k] + (seg->to[k] - seg->from[k]) * f;
        return c;
    }
    const std::array<double, 3> a = ToHsv(seg->from);
    const std::array<double, 3> b = ToHsv(seg->to);
    double h = 0.0;
    if (seg->colouring == 1) {
        // Anticlockwise: the hue grows, through 1 back to 0 when it must.
        if (a[0] < b[0]) {
            h = a[0] + (b[0] - a[0]) * f;
        } else {
            // Going up through 1 covers a distance of 1 - (a - b). For example, a = 0.9 and b =
            // 0.1 gives a span of 0.2; at f = 0.75 the hue is 1.05, which wraps to 0.05. At f =
            // 0.5 the hue is exactly 1.0, which FromHsv folds to 0.
            h = a[0] + (1.0 - (a[0] - b[0])) * f;
            if (h > 1.0)
                h -= 1.0;
        }
    } else {
        if (b[0] < a[0]) {
            h = a[0] - (a[0] - b[0]) * f;
        } else {
            // Clockwise is the mirror case. For example, a = 0.1 and b = 0.9 moves down 0.2,
            // through 0, to 0.9.
            h = a[0] - (1.0 - (b[0] - a[0])) * f;
            if (h < 0.0)
                h += 1.0;
        }
    }
    // Saturation and value are interpolated linearly, independently of the hue path.
    return FromHsv({h, a[1] + (b[1] - a[1]) * f, a[2] + (b[2] - a[2]) * f});
}

PaletteProblem ReadMap(std::string_view text, int colours, std::vector<Rgb>& out)
{
    // The map is zero-initialised, so slots past the file's last colour line read as black.
    std::array<Rgb, kMapEntries> map{};
    int entries = 0;
    const std::vector<std::string_view> lines = Lines(text);
    for (std::size_t n = 0; n < lines.size(); ++n) {
        std::string_view line = lines[n];
        // Blank lines, including empty ones, are skipped; all_of holds for an empty line.
        if (std::all_of(line.begin(), line.end(), IsBlank))
            continue;
        int c[3];
        bool good = true;
        for (int& v : c)
            good = good && WholeWord(NextWord(line), v) && v >= 0 && v <= 255;
        if (!good)
            return Fault(PaletteFault::MapNotColour, n);
        // This is checked only when a 257th colour line parses, so trailing blank lines after 256
        // colours are accepted.
        if (entries == kMapEntries)
            return Fault(PaletteFault::MapTooManyLines, n, kMapEntries);
        map[entries++] = Rgb{std::uint8_t(c[0]), std::uint8_t(c[1]), std::uint8_t(c[2])};
    }
    if (entries == 0)
        return PaletteProblem{PaletteFault::MapNoColours};
    std::vector<Rgb> result(static_cast<std::size_t>(colours));
    for (int n = 0; n < colours; ++n) {
        // Entry n sits n / colours of the way round the map's 256 entries.
        const long long scaled = static_cast<long long>(n) * kMapEntries;
        const int k = static_cast<int>(scaled / colours);
        const double t = static_cast<double>(scaled % colours) / colours;
        const Rgb& a = map[k];
        // The last slot blends towards slot 0. For example, with 511 colours, n = 510 gives k =
        // 255, t = 255/511 and b = map[0].
        const Rgb& b = map[(k + 1) % kMapEntries];
        result[n] = Rgb{Blend(a.r, b.r, t), Blend(a.g, b.g, t), Blend(a.b, b.b, t)};
    }
    out = std::move(result);
    return {};
}

PaletteProblem ReadGgr(std::string_view text, int colours, std::vector<Rgb>& out)
{
    std::vector<Segment> segments;
    if (const PaletteProblem problem = ReadSegments(text, segments); problem.fault != PaletteFault::None)
        return problem;
    std::vector<Rgb> result(static_cast<std::size_t>(colours));
    for (int n = 0; n < colours; ++n) {
        // Samples run from 0 up to (colours - 1) / colours, so position 1 itself is never sampled.
        const std::array<double, 3> c = ColourAt(segments, static_cast<double>(n) / colours);
        result[n] = Rgb{Byte(c[0]), Byte(c[1]), Byte(c[2])};
    }
    out = std::move(result);
    return {};
}

}  // namespace

PaletteProblem ReadPalette(std::string_view text, int colours, std::vector<Rgb>& out)
{
    // GIMP's other files (its own palettes) are told apart from a .map too.
    if (text.substr(0, 4) == "GIMP")
        return ReadGgr(text, colours, out);
    return ReadMap(text, colours, out);
}

std::string PaletteProblemText(const PaletteProblem& problem)
{
    // The line prefix is used only by faults tied to a line; whole-file faults leave it out, since
    // their line is 0.
    const std::string line = "line " + std::to_string(problem.line) + ": ";
    const std::string number = std::to_string(problem.number);
    switch (problem.fault) {
        case PaletteFault::None:
            return {};
        case PaletteFault::MapNotColour:
            return line + "expected three whole numbers from 0 to 255 (R G B)";
        case PaletteFault::MapTooManyLines:
            return line + "a palette has " + number + " colours at most";
        case PaletteFault::MapNoColours:
            return "no colours: expected lines of R G B";
        case PaletteFault::GgrNotGradient:
            return "not a GIMP gradient: the first line must be \"GIMP Gradient\"";
        case PaletteFault::GgrNoCount:
            return line + "expected the number of segments, from 1 to " + number;
        case PaletteFault::GgrEndsEarly:
            return line + "the file ends before its " + number + " segments";
        case PaletteFault::GgrNotSegment:
            return line +
                   "expected a segment: left middle right, the left and right colours as R G B A from 0 to 1, the "
                   "blending type and the colouring type";
        case PaletteFault::GgrPositions:
            return line + "the segment's positions must be 0 <= left <= middle <= right <= 1";
        case PaletteFault::GgrOverlap:
            return line + "the segment starts before the one above ends";
        case PaletteFault::GgrBlending:
            return line + "the blending type must be 0 to 5";
        case PaletteFault::GgrColouring:
            return line + "the colouring type must be 0, 1 or 2";
    }
    return {};
}

std::string ReadMapPalette(std::string_view text, int colours, std::vector<Rgb>& out)
{
    return PaletteProblemText(ReadMap(text, colours, out));
}

std::string ReadGgrPalette(std::string_view text, int colours, std::vector<Rgb>& out)
{
    return PaletteProblemText(ReadGgr(text, colours, out));
}

std::string ReadPaletteText(std::string_view text, int colours, std::vector<Rgb>& out)
{
    return PaletteProblemText(ReadPalette(text, colours, out));
}

std::string GgrColourAt(std::string_view text, double t, double rgb[3])
{
    std::vector<Segment> segments;
    if (const PaletteProblem problem = ReadSegments(text, segments); problem.fault != PaletteFault::None)
        return PaletteProblemText(problem);
    const std::array<double, 3> c = ColourAt(segments, t);
    for (int k = 0; k < 3; ++k)
        rgb[k] = c[k];
    return {};
}

std::string PaletteListText(const FractalState& state)
{
    static constexpr char kHex[] = "0123456789abcdef";
    std::string text;
    // The clamp keeps an out-of-range m_nColors from reading past the palette.
    const int n = std::clamp(state.m_nColors, 0, kPaletteEntries);
    text.reserve(static_cast<std::size_t>(n) * 7);
    for (int k = 0; k < n; ++k) {
        if (k > 0)
            text += ',';
        for (const std::uint8_t v : {state.m_palette[k].r, state.m_palette[k].g, state.m_palette[k].b}) {
            // Each byte becomes two lower-case hex digits, high digit first. For example, {255,
            // 16, 0} becomes "ff1000".
            text += kHex[v >> 4];
            text += kHex[v & 15];
        }
    }
    return text;
}

bool ReadPaletteList(const std::string& text, std::vector<Rgb>& out)
{
    // Six hexadecimal digits and a comma per colour, none after the last.
    if ((text.size() + 1) % 7 != 0)
        return false;
    const std::size_t count = (text.size() + 1) / 7;
    // Only the two palette sizes the renderer uses are accepted.
    if (count != 256 && count != 511)
        return false;
    const auto digit = [](char c) {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    };
    std::vector<Rgb> colours(count);
    for (std::size_t k = 0; k < count; ++k) {
        const std::size_t at = k * 7;
        // Every entry but the last must be followed by a comma. The last entry's comma position
        // would lie past the end of the text.
        if (k + 1 < count && text[at + 6] != ',')
            return false;
        int v[3];
        for (int c = 0; c < 3; ++c) {
            // The digit lambda accepts both upper-case and lower-case hex digits.
            const int high = digit(text[at + 2 * c]);
            const int low = digit(text[at + 2 * c + 1]);
            if (high < 0 || low < 0)
                return false;
            v[c] = high * 16 + low;
        }
        colours[k] = Rgb{std::uint8_t(v[0]), std::uint8_t(v[1]), std::uint8_t(v[2])};
    }
    // out is replaced only after the whole list has parsed.
    out = std::move(colours);
    return true;
}

void SetFilePalette(FractalState& state, const std::vector<Rgb>& colours)
{
    // At most kPaletteEntries colours are copied. m_nColors becomes the copied count, and entries
    // past it keep their old colours.
    const int n = std::min(static_cast<int>(colours.size()), kPaletteEntries);
    std::copy_n(colours.begin(), n, state.m_palette.begin());
    state.m_nColors = n;
    state.m_bPaletteFile = 1;
}

}  // namespace vexmira
