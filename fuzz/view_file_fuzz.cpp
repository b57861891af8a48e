// View files, and the beginnings of PNG files: any bytes give no view, a
// view whose options read without error, or a refusal that names a line of
// the file; a view file made again from the options read, one a line,
// reads back as the same options.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/view/view_file.h"
#include "engine/view/view_options.h"
#include "fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const vexmira::ViewFileReading reading = vexmira::ReadViewFile(bytes);
    using Kind = vexmira::ViewFileReading::Kind;
    switch (reading.kind) {
        case Kind::NoView:
            if (!reading.tokens.empty() || !reading.error.empty())
                vexmira_fuzz::Finding("no view, yet options or an error");
            break;
        case Kind::Malformed: {
            const auto lines = static_cast<int>(std::count(bytes.begin(), bytes.end(), '\n')) + 1;
            if (reading.error.empty() || reading.line < 0 || reading.line > lines || !reading.tokens.empty())
                vexmira_fuzz::Finding("a refusal without its error or with line " + std::to_string(reading.line));
            if (reading.lineText.find_first_of("\n\r") != std::string::npos)
                vexmira_fuzz::Finding("the line shown breaks the message: " + reading.lineText);
            break;
        }
        case Kind::View: {
            vexmira::ViewReading read;
            if (const std::string error = vexmira::ReadOptionTokens(reading.tokens, read); !error.empty())
                vexmira_fuzz::Finding("a view whose options do not read: " + error);
            // One option a line again: the same options come back.
            std::string again = "vexmira-view 1";
            for (const std::string& token : reading.tokens)
                again += (token.rfind("--", 0) == 0 ? "\n" : " ") + token;
            again += '\n';
            const vexmira::ViewFileReading reread = vexmira::ReadViewFile(again);
            if (reread.kind != Kind::View || reread.tokens != reading.tokens)
                vexmira_fuzz::Finding("the options written again read otherwise: " + reread.error);
            break;
        }
    }
    return 0;
}
