#ifndef VEXMIRA_ENGINE_CORE_PALETTE_FILE_H
#define VEXMIRA_ENGINE_CORE_PALETTE_FILE_H

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/rgb.h"

namespace vexmira {

struct FractalState;

// Palettes from files, read from their text (the callers open the files):
// Fractint's .map (up to 256 lines of "R G B", anything after the three
// numbers a comment) and GIMP's .ggr gradients (every blending and
// colouring type of a segment). Each gives `colours` entries (the palette
// size, 256 or 511), entry n the colour at n / colours of the way round:
// a .map of 256 lines at 256 colours is exactly its lines, at 511 its
// neighbouring lines blended; entries past a shorter .map's last line are
// black. A .ggr's opacity is not used: the picture has none.
//
// Why a palette file cannot be used. Each program words the fault in its
// own language from the fault, its line and its number.
enum class PaletteFault {
    None,
    MapNotColour,     // a line that is not three whole numbers from 0 to 255
    MapTooManyLines,  // number: the most colours a .map holds
    MapNoColours,
    GgrNotGradient,  // the first line is not "GIMP Gradient"
    GgrNoCount,      // number: the most segments a gradient may have
    GgrEndsEarly,    // number: the segments the file promised
    GgrNotSegment,
    GgrPositions,  // not 0 <= left <= middle <= right <= 1
    GgrOverlap,    // a segment starts before the one above ends
    GgrBlending,
    GgrColouring,
};

struct PaletteProblem {
    PaletteFault fault = PaletteFault::None;
    int line = 0;    // counted from 1; 0 for a fault of the whole file
    int number = 0;  // what the fault's text names, for the faults that name one

    bool operator==(const PaletteProblem&) const = default;
};

// The palette of a .map or a .ggr (by the text's first word: "GIMP" for a
// .ggr). On a fault out is left alone.
PaletteProblem ReadPalette(std::string_view text, int colours, std::vector<Rgb>& out);

// A fault in one line of English, as the renderer says it.
std::string PaletteProblemText(const PaletteProblem& problem);

// As above, each returning an empty text and filling out, or the fault's
// line of English (and leaving out alone).
std::string ReadMapPalette(std::string_view text, int colours, std::vector<Rgb>& out);
std::string ReadGgrPalette(std::string_view text, int colours, std::vector<Rgb>& out);
// Either, by the text's first word ("GIMP" for a .ggr).
std::string ReadPaletteText(std::string_view text, int colours, std::vector<Rgb>& out);

// The colour of a .ggr gradient at position t (0..1), for the tests.
std::string GgrColourAt(std::string_view text, double t, double rgb[3]);

// A palette as a view text carries it: m_nColors entries as "rrggbb"
// separated by commas; and back (256 or 511 entries, else false).
std::string PaletteListText(const FractalState& state);
bool ReadPaletteList(const std::string& text, std::vector<Rgb>& out);

// Makes colours (256 or 511 of them) the state's palette, marked as one
// that did not come from the base colours.
void SetFilePalette(FractalState& state, const std::vector<Rgb>& colours);

}  // namespace vexmira

#endif
