// The dialog's number reader against a plain strtod reading of its rule:
// the first 31 characters, blanks and tabs, one decimal number, blanks and
// tabs, the end; a zero only when the text after the blanks begins with 0;
// the result rounded to single precision and finite.
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/dialog_number_text.h"
#include "fuzz/fuzz_input.h"

namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

std::optional<float> ReadWithStrtod(std::string_view text)
{
    text = text.substr(0, vexmira::kDialogTextMaxChars);
    std::size_t start = 0;
    while (start < text.size() && IsBlank(text[start]))
        ++start;
    const std::string rest(text.substr(start));
    // strtod skips other white space of its own; the rule does not.
    if (rest.empty() || std::string_view("+-.0123456789").find(rest[0]) == std::string_view::npos)
        return std::nullopt;
    char* end = nullptr;
    const double number = std::strtod(rest.c_str(), &end);
    const std::size_t length = static_cast<std::size_t>(end - rest.c_str());
    if (length == 0)
        return std::nullopt;
    // strtod also reads hexadecimal forms, inf and nan; a decimal reading
    // stops before their letters, which then count as trailing text.
    if (rest.substr(0, length).find_first_not_of("+-.0123456789eE") != std::string::npos)
        return std::nullopt;
    for (std::size_t n = length; n < rest.size(); ++n) {
        if (!IsBlank(rest[n]))
            return std::nullopt;
    }
    if (number == 0.0 && rest[0] != '0')
        return std::nullopt;
    const float value = static_cast<float>(number);
    if (!std::isfinite(value))
        return std::nullopt;
    return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::optional<float> got = vexmira::DialogTextToFloat(text);
    const std::optional<float> expected = ReadWithStrtod(text);
    if (got.has_value() != expected.has_value())
        vexmira_fuzz::Finding(std::string("accepted by ") + (got ? "the reader" : "strtod") + " only: \"" +
                              std::string(text) + "\"");
    if (got && std::bit_cast<std::uint32_t>(*got) != std::bit_cast<std::uint32_t>(*expected))
        vexmira_fuzz::Finding("different values for \"" + std::string(text) + "\": " + std::to_string(*got) + " and " +
                              std::to_string(*expected));
    return 0;
}
