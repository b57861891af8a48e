#include "engine/view/message_text.h"

#include <cstdint>

namespace vexmira {

namespace {

void AppendHex(std::string& out, unsigned char byte)
{
    static const char kDigits[] = "0123456789abcdef";
    out += "\\x";
    out += kDigits[byte >> 4];
    out += kDigits[byte & 0xF];
}

// Length of the well-formed UTF-8 sequence at text[at] that encodes a
// character of U+00A0 or above, or 0 (a C1 control, an overlong form, a
// surrogate, a stray or cut continuation byte, or the line and paragraph
// separators U+2028 and U+2029, which end a line in some terminals).
std::size_t PrintableSequence(const std::string& text, std::size_t at)
{
    const auto byte = [&](std::size_t n) { return static_cast<unsigned char>(text[at + n]); };
    const unsigned char lead = byte(0);
    std::size_t length = 0;
    std::uint32_t code = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07;
    } else {
        return 0;
    }
    if (at + length > text.size())
        return 0;
    for (std::size_t n = 1; n < length; ++n) {
        if ((byte(n) & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (byte(n) & 0x3F);
    }
    const std::uint32_t smallest[] = {0, 0, 0xA0, 0x800, 0x10000};
    if (code < smallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF) || code == 0x2028 ||
        code == 0x2029)
        return 0;
    return length;
}

}  // namespace

std::string EscapedForMessage(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[at]);
        if (c >= 0x20 && c < 0x7F) {
            if (c == '\\')
                out += '\\';
            out += static_cast<char>(c);
            ++at;
        } else if (c == '\n') {
            out += "\\n";
            ++at;
        } else if (c == '\t') {
            out += "\\t";
            ++at;
        } else if (const std::size_t length = c >= 0x80 ? PrintableSequence(text, at) : 0; length > 0) {
            out.append(text, at, length);
            at += length;
        } else {
            AppendHex(out, c);
            ++at;
        }
    }
    return out;
}

std::string ShortenedForMessage(const std::string& text, std::size_t most)
{
    std::string out = EscapedForMessage(text);
    if (out.size() <= most)
        return out;
    // Cut between characters, never inside one of several bytes.
    const auto continuation = [&out](std::size_t at) { return (static_cast<unsigned char>(out[at]) & 0xC0) == 0x80; };
    std::size_t headEnd = most / 2;
    while (headEnd > 0 && continuation(headEnd))
        --headEnd;
    std::size_t tailStart = out.size() - most / 2;
    while (tailStart < out.size() && continuation(tailStart))
        ++tailStart;
    return out.substr(0, headEnd) + "..." + out.substr(tailStart);
}

}  // namespace vexmira
