#include "engine/core/dialog_number_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <system_error>

namespace vexmira {

namespace {

constexpr int kFloatTextDigits = 6;

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

std::size_t SkipBlanks(std::string_view text, std::size_t pos)
{
    while (pos < text.size() && IsBlank(text[pos]))
        ++pos;
    return pos;
}

std::size_t SkipDigits(std::string_view text, std::size_t pos)
{
    while (pos < text.size() && IsDigit(text[pos]))
        ++pos;
    return pos;
}

// Length of the longest decimal number at the start of text, 0 if there is
// none: [sign] digits [. digits] or [sign] . digits, then an exponent only if
// it has digits. Hexadecimal forms and words are no numbers here.
std::size_t DecimalNumberLength(std::string_view text)
{
    std::size_t pos = 0;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-'))
        ++pos;
    const std::size_t intEnd = SkipDigits(text, pos);
    std::size_t mantissaDigits = intEnd - pos;
    pos = intEnd;
    if (pos < text.size() && text[pos] == '.') {
        const std::size_t fracEnd = SkipDigits(text, pos + 1);
        mantissaDigits += fracEnd - (pos + 1);
        pos = fracEnd;
    }
    if (mantissaDigits == 0)
        return 0;
    if (pos < text.size() && (text[pos] == 'e' || text[pos] == 'E')) {
        std::size_t exp = pos + 1;
        if (exp < text.size() && (text[exp] == '+' || text[exp] == '-'))
            ++exp;
        const std::size_t expEnd = SkipDigits(text, exp);
        if (expEnd > exp)
            pos = expEnd;
    }
    return pos;
}

}  // namespace

std::string FloatToDialogText(float value)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, static_cast<double>(value),
                                      std::chars_format::general, kFloatTextDigits);
    return std::string(buffer, result.ptr);
}

std::optional<float> DialogTextToFloat(std::string_view text)
{
    text = text.substr(0, kDialogTextMaxChars);
    const std::size_t start = SkipBlanks(text, 0);
    std::string_view rest = text.substr(start);

    const std::size_t length = DecimalNumberLength(rest);
    double number = 0.0;
    if (length > 0) {
        // from_chars takes no leading '+'.
        std::string_view digits = rest.substr(0, length);
        if (digits.front() == '+')
            digits.remove_prefix(1);
        const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), number);
        if (result.ec == std::errc::result_out_of_range) {
            // Within 31 characters only the exponent can leave the range of
            // a double: a negative one means a magnitude too small (it reads
            // as zero), a positive one a magnitude too large (no number).
            const std::size_t e = digits.find_first_of("eE");
            if (e == std::string_view::npos || digits[e + 1] != '-')
                return std::nullopt;
            number = 0.0;
        } else if (result.ec != std::errc() || result.ptr != digits.data() + digits.size()) {
            return std::nullopt;
        }
    }
    if (number == 0.0 && (rest.empty() || rest.front() != '0'))
        return std::nullopt;
    if (SkipBlanks(rest, length) != rest.size())
        return std::nullopt;

    const float value = static_cast<float>(number);
    if (!std::isfinite(value))
        return std::nullopt;
    return value;
}

UpDownRange UpDownRangeOf(UpDownScale scale)
{
    return scale == UpDownScale::Centred ? UpDownRange{0, 4000} : UpDownRange{0, 2000};
}

int UpDownStartPosition(float value)
{
    if (std::isnan(value))
        return kUpDownCentre;
    // Clamped first so that the conversion to an integer is defined for any
    // value; the clamp lies far outside anything the dialog shows.
    const double scaled = std::clamp(1000.0 * static_cast<double>(value), -1.0e9, 1.0e9);
    const auto truncated = static_cast<std::int32_t>(std::trunc(scaled));
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(kUpDownCentre + truncated));
}

double UpDownValue(UpDownScale scale, int position)
{
    const int steps = scale == UpDownScale::Centred ? position - kUpDownCentre : position;
    return steps * 0.001;
}

std::string UpDownText(UpDownScale scale, int position)
{
    char buffer[64];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, UpDownValue(scale, position), std::chars_format::fixed, 3);
    std::string text(buffer, result.ptr);
    // "%4.3f": at least four characters, padded on the left.
    if (text.size() < 4)
        text.insert(0, 4 - text.size(), ' ');
    return text;
}

}  // namespace vexmira
