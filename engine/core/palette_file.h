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
// Each returns an empty text and fills out, or one line saying what is
// wrong (and leaves out alone).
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
