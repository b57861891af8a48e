#include "engine/view/view_file.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <utility>

#include "engine/view/message_text.h"
#include "engine/view/option_values.h"
#include "engine/view/view_options.h"

namespace vexmira {

namespace {

constexpr std::string_view kPngSignature("\x89PNG\r\n\x1a\n", 8);

// Options that give the same thing in another way: one replaces the others.
const std::array<std::vector<std::string_view>, 2> kSameThing = {{
    {"--grid", "--size"},
    {"--window", "--center", "--width", "--height"},
}};

std::string_view OptionName(std::string_view token)
{
    if (token.rfind("--", 0) == 0) {
        if (const auto equals = token.find('='); equals != std::string_view::npos)
            return token.substr(0, equals);
    }
    return token;
}

// The options of the picture table that a view file may hold.
const OptionRow* PictureRow(std::string_view name)
{
    for (const OptionRow& row : PictureOptionRows()) {
        if (row.name == name)
            return &row;
    }
    return nullptr;
}

bool TakesValue(const OptionRow& row, std::string_view token)
{
    return !row.metavar.empty() && OptionName(token).size() == token.size();
}

// The values of the options whose numbers may be of any length, and how
// many numbers each holds.
constexpr std::pair<std::string_view, std::size_t> kPlaneNumbers[] = {{"--c", 2}, {"--window", 4}};

// Whether the one option of tokens holds numbers of the deep precision.
bool DeepNumbers(const std::vector<std::string>& tokens)
{
    const std::string_view name = OptionName(tokens[0]);
    const std::string value = tokens.size() > 1 ? tokens[1] : tokens[0].substr(name.size() + 1);
    for (const auto& [option, count] : kPlaneNumbers) {
        if (option != name)
            continue;
        const std::vector<std::string> numbers = Split(value, ',');
        return numbers.size() == count && std::all_of(numbers.begin(), numbers.end(),
                                                      [](const std::string& n) { return CheckDecimal(n).empty(); });
    }
    return true;
}

// What keeps the one option of tokens out of a view: an error of its value,
// or numbers too fine for double that are not numbers of the deep precision
// either (such numbers wait for the precision when the view is read).
std::string OptionError(const std::vector<std::string>& tokens)
{
    ViewReading scratch;
    if (std::string error = ReadOptionTokens(tokens, scratch); !error.empty())
        return error;
    if (!scratch.doubleError.empty() && !DeepNumbers(tokens))
        return scratch.doubleError;
    return {};
}

// What no option's value holds: a control character, or the start of
// another option (a negative number has one dash only).
bool HasControl(const std::string& text)
{
    return std::any_of(text.begin(), text.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u < 0x20 || u == 0x7f;
    });
}

bool StrayTokens(const std::vector<std::string>& tokens)
{
    return std::any_of(tokens.begin(), tokens.end(), HasControl) ||
           (tokens.size() > 1 && tokens[1].rfind("--", 0) == 0);
}

// Whether tokens are options of the picture table, each with its value and
// each reading as it would on a line of a view file.
bool OnlyPictureOptions(const std::vector<std::string>& tokens)
{
    for (std::size_t n = 0; n < tokens.size(); ++n) {
        const OptionRow* row = PictureRow(OptionName(tokens[n]));
        if (row == nullptr)
            return false;
        const std::size_t count = TakesValue(*row, tokens[n]) && n + 1 < tokens.size() ? 2 : 1;
        const std::vector<std::string> option(tokens.begin() + n, tokens.begin() + n + count);
        if (StrayTokens(option) || !OptionError(option).empty())
            return false;
        n += count - 1;
    }
    return true;
}

ViewFileReading Malformed(int line, std::string_view text, std::string error)
{
    ViewFileReading reading;
    reading.kind = ViewFileReading::Kind::Malformed;
    reading.line = line;
    reading.lineText = EscapedForMessage(std::string(text));
    reading.error = std::move(error);
    return reading;
}

std::uint32_t BigEndian(std::string_view bytes, std::size_t at)
{
    std::uint32_t value = 0;
    for (std::size_t n = 0; n < 4; ++n)
        value = value << 8 | static_cast<unsigned char>(bytes[at + n]);
    return value;
}

ViewFileReading ReadViewText(std::string_view bytes)
{
    if (bytes.size() > kMaxViewFileBytes)
        return Malformed(0, {}, "the file is larger than a view can be");
    ViewFileReading result;
    result.kind = ViewFileReading::Kind::View;
    int number = 0;
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find('\n', start);
        if (end == std::string_view::npos)
            end = bytes.size();
        std::string_view line = bytes.substr(start, end - start);
        start = end + 1;
        ++number;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        const std::vector<std::string> tokens = ViewTextArguments(std::string(line));
        if (number == 1) {
            if (tokens.size() != 2 || tokens[0] != kViewFileMagic)
                return Malformed(number, line, "the first line must be \"vexmira-view 1\"");
            if (tokens[1] != std::to_string(kViewFileVersion))
                return Malformed(number, line, "version " + EscapedForMessage(tokens[1]) + " is not known");
            continue;
        }
        if (tokens.empty())
            continue;
        const OptionRow* row = PictureRow(OptionName(tokens[0]));
        if (row == nullptr)
            return Malformed(number, line, "'" + EscapedForMessage(tokens[0]) + "' is not an option of a view");
        const std::size_t wanted = TakesValue(*row, tokens[0]) ? 2 : 1;
        if (tokens.size() > wanted)
            return Malformed(number, line, "one option per line");
        if (std::string error = OptionError(tokens); !error.empty())
            return Malformed(number, line, error);
        // Values read later (a centre, a size) are not looked at yet.
        if (StrayTokens(tokens))
            return Malformed(number, line, "'" + EscapedForMessage(tokens.back()) + "' is not a value");
        result.tokens.insert(result.tokens.end(), tokens.begin(), tokens.end());
    }
    return result;
}

}  // namespace

std::string ViewFileText(const ViewOptions& view)
{
    std::string text = std::string(kViewFileMagic) + ' ' + std::to_string(kViewFileVersion) + '\n';
    for (const OptionRow& row : PictureOptionRows()) {
        const std::optional<std::string> value = row.write != nullptr ? row.write(view) : std::nullopt;
        if (!value)
            continue;
        text += row.name;
        if (!value->empty())
            text += ' ' + *value;
        text += '\n';
    }
    return text;
}

std::string PngComment(std::string_view bytes)
{
    if (bytes.substr(0, kPngSignature.size()) != kPngSignature)
        return {};
    std::size_t at = kPngSignature.size();
    while (at + 8 <= bytes.size()) {
        const std::uint32_t length = BigEndian(bytes, at);
        const std::string_view type = bytes.substr(at + 4, 4);
        if (type == "IDAT" || type == "IEND" || length > bytes.size() - at - 8)
            break;
        const std::string_view data = bytes.substr(at + 8, length);
        constexpr std::string_view kKeyword("Comment\0", 8);
        if (type == "tEXt" && data.substr(0, kKeyword.size()) == kKeyword)
            return std::string(data.substr(kKeyword.size()));
        at += 12 + std::size_t(length);
    }
    return {};
}

ViewFileReading ReadViewFile(std::string_view bytes)
{
    if (bytes.substr(0, kPngSignature.size()) == kPngSignature) {
        // A picture of this program's: its Comment is a view text.
        ViewFileReading result;
        const std::string comment = PngComment(bytes);
        // The program writes its Comment as one line of printable text.
        if (HasControl(comment))
            return result;
        const std::vector<std::string> tokens = ViewTextArguments(comment);
        ViewReading scratch;
        if (!tokens.empty() && OnlyPictureOptions(tokens) && ReadOptionTokens(tokens, scratch).empty()) {
            result.kind = ViewFileReading::Kind::View;
            result.tokens = tokens;
        }
        return result;
    }
    // The magic word begins the file; anything else is no view.
    const std::string_view head = bytes.substr(0, kViewFileMagic.size() + 1);
    if (head.size() <= kViewFileMagic.size() || head.substr(0, kViewFileMagic.size()) != kViewFileMagic ||
        (head.back() != ' ' && head.back() != '\t' && head.back() != '\n' && head.back() != '\r'))
        return {};
    return ReadViewText(bytes);
}

std::vector<std::string> ViewTokensKeptBefore(const std::vector<std::string>& view,
                                              const std::vector<std::string>& later)
{
    std::set<std::string_view> replaced;
    for (const std::string& token : later) {
        const std::string_view name = OptionName(token);
        if (name.rfind("-", 0) != 0)
            continue;
        replaced.insert(name);
        for (const auto& group : kSameThing) {
            if (std::find(group.begin(), group.end(), name) != group.end())
                replaced.insert(group.begin(), group.end());
        }
    }
    std::vector<std::string> kept;
    for (std::size_t n = 0; n < view.size(); ++n) {
        const std::string_view name = OptionName(view[n]);
        const OptionRow* row = PictureRow(name);
        const bool takesValue = row != nullptr && TakesValue(*row, view[n]);
        const bool drop = replaced.count(name) != 0;
        if (!drop) {
            kept.push_back(view[n]);
            if (takesValue && n + 1 < view.size())
                kept.push_back(view[n + 1]);
        }
        if (takesValue)
            ++n;
    }
    return kept;
}

}  // namespace vexmira
