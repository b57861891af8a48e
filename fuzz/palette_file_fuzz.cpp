// The palette file readers (.map, and .ggr by its first line) on any text:
// either every entry of the palette asked for and no error, or one line of
// error and the palette left alone; the colours then travel through a view
// text's list unchanged.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/fractal_state.h"
#include "engine/core/palette_file.h"
#include "fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (const int colours : {256, 511}) {
        const std::vector<vexmira::Rgb> before{vexmira::Rgb{1, 2, 3}};
        std::vector<vexmira::Rgb> palette = before;
        const std::string error = vexmira::ReadPaletteText(text, colours, palette);
        if (!error.empty()) {
            if (error.find('\n') != std::string::npos || error.find('\r') != std::string::npos)
                vexmira_fuzz::Finding("an error of more than one line: " + error);
            if (palette != before)
                vexmira_fuzz::Finding("a refused file changed the palette: " + error);
            continue;
        }
        if (palette.size() != static_cast<std::size_t>(colours))
            vexmira_fuzz::Finding("a palette of " + std::to_string(palette.size()) + " entries for " +
                                  std::to_string(colours));
        vexmira::FractalState state;
        vexmira::SetFilePalette(state, palette);
        std::vector<vexmira::Rgb> read;
        if (!vexmira::ReadPaletteList(vexmira::PaletteListText(state), read) || read != palette)
            vexmira_fuzz::Finding("the palette's list does not read back");
    }
    return 0;
}
