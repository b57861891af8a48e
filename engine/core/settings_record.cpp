/*
 * Moves values between the fractal state and the dialog's settings record, one way before the
 * dialog and the other way after OK. LoadSettings copies the state into the record's controls and
 * resets the fields that start afresh each opening. ApplySettings writes the record back in a
 * fixed order: grid, C, zoom reset, inside colour, preset, then palette. Every table index in the
 * record goes through ChoiceIn, so -1 or an index past the end leaves the matching state alone.
 * The palette is rebuilt only when the record's touched flag is set or its palette controls
 * disagree with the state, so an untouched record loaded from that state keeps its palette.
 */
#include "engine/core/settings_record.h"

#include <cmath>

#include "engine/core/palette.h"

namespace vexmira {

namespace {

// A trackbar member holds 0..255 in practice; a colour takes its low byte.
std::uint8_t LowByte(std::int32_t value)
{
    return static_cast<std::uint8_t>(value & 0xFF);
}

// Returns the entry at index, or null when index is negative or not below N, so -1 (no radio
// button checked) simply finds no entry.
template <std::size_t N, typename T>
const T* ChoiceIn(const std::array<T, N>& table, std::int32_t index)
{
    return index >= 0 && static_cast<std::size_t>(index) < N ? &table[static_cast<std::size_t>(index)] : nullptr;
}

Rgb BaseColour(std::int32_t r, std::int32_t g, std::int32_t b)
{
    return Rgb{LowByte(r), LowByte(g), LowByte(b)};
}

// Whether the record's palette controls hold anything but the state's
// palette settings.
bool PaletteDiffers(const SettingsRecord& record, const FractalState& state)
{
    // Maps the radio choice to the count the state keeps: 0 gives 256, 1 gives 511, and any other
    // choice gives -1, which differs from both, so with the state at 256 or 511 colours an unset
    // choice counts as a difference.
    const std::int32_t colours = record.m_nColorsChoice == 0 ? 256 : record.m_nColorsChoice == 1 ? 511 : -1;
    return BaseColour(record.m_posBase1R, record.m_posBase1G, record.m_posBase1B) != state.m_base1 ||
           BaseColour(record.m_posBase2R, record.m_posBase2G, record.m_posBase2B) != state.m_base2 ||
           BaseColour(record.m_posBase3R, record.m_posBase3G, record.m_posBase3B) != state.m_base3 ||
           record.m_posSaturation != state.m_nSaturation || colours != state.m_nColors;
}

}  // namespace

void LoadSettings(const FractalState& state, SettingsRecord& record)
{
    // There is no break, so the last entry of equal width wins; when no width matches,
    // m_nResolution keeps its earlier value.
    for (std::size_t n = 0; n < kGridSizes.size(); ++n) {
        if (state.m_nWidth == kGridSizes[n].width)
            record.m_nResolution = static_cast<std::int32_t>(n);
    }

    // Cx and Cy go both to the text fields and to the up-downs, which read them only as the dialog
    // opens.
    record.m_fCx = state.m_cx;
    record.m_fSpinCx = state.m_cx;
    record.m_fCy = state.m_cy;
    record.m_fSpinCy = state.m_cy;

    record.m_posBase1R = state.m_base1.r;
    record.m_posBase1G = state.m_base1.g;
    record.m_posBase1B = state.m_base1.b;
    record.m_posBase2R = state.m_base2.r;
    record.m_posBase2G = state.m_base2.g;
    record.m_posBase2B = state.m_base2.b;
    record.m_posBase3R = state.m_base3.r;
    record.m_posBase3G = state.m_base3.g;
    record.m_posBase3B = state.m_base3.b;
    record.m_posSaturation = state.m_nSaturation;

    record.m_fModulus = 1.0f;
    record.m_bFix = 0;

    // Any other count leaves m_nColorsChoice as it was.
    if (state.m_nColors == 256)
        record.m_nColorsChoice = 0;
    else if (state.m_nColors == 511)
        record.m_nColorsChoice = 1;

    record.m_nPreset = 0;
    record.m_nInsideChoice = -1;
    // The state's own index is kept when its entry still holds the state's colour; otherwise the
    // first entry equal to the colour is chosen, or none (-1).
    if (const Rgb* own = ChoiceIn(kInsideColours, state.m_nInside); own != nullptr && *own == state.m_inside) {
        record.m_nInsideChoice = state.m_nInside;
    } else {
        for (std::size_t n = 0; n < kInsideColours.size(); ++n) {
            if (kInsideColours[n] == state.m_inside) {
                record.m_nInsideChoice = static_cast<std::int32_t>(n);
                break;
            }
        }
    }
    // Packs the colour as 0xRRGGBB, e.g. {150, 0, 0} gives 0x960000.
    record.m_rgbInside = (state.m_inside.r << 16) | (state.m_inside.g << 8) | state.m_inside.b;
    // Cleared so that, until the dialog sets it, ApplySettings decides from PaletteDiffers alone.
    record.m_bPaletteTouched = 0;
}

void ApplySettings(const SettingsRecord& record, FractalState& state)
{
    if (const GridSize* grid = ChoiceIn(kGridSizes, record.m_nResolution)) {
        state.m_nWidth = grid->width;
        state.m_nHeight = grid->height;
    }

    state.m_cx = record.m_fCx;
    // Fix counts only when the flag is exactly 1; Cy is then the positive root of modulus squared
    // minus Cx squared, carried in double and rounded to float once, e.g. modulus 1 and Cx 0.6
    // give Cy 0.8.
    if (record.m_bFix == 1) {
        // A modulus smaller than |Cx| gives a not-a-number Cy on purpose:
        // every point then takes the inside colour until C is set again.
        const double modulus = record.m_fModulus;
        const double cx = record.m_fCx;
        state.m_cy = static_cast<float>(std::sqrt(modulus * modulus - cx * cx));
    } else {
        state.m_cy = record.m_fCy;
    }

    if (record.m_bZoomReset == 1) {
        state.m_xMin = kDefaultXMin;
        state.m_xMax = kDefaultXMax;
        state.m_yMin = kDefaultYMin;
        state.m_yMax = kDefaultYMax;
    }

    if (const Rgb* inside = ChoiceIn(kInsideColours, record.m_nInsideChoice)) {
        state.m_inside = *inside;
        state.m_nInside = record.m_nInsideChoice;
    }

    // Runs after the texts and Fix, so a chosen preset overrides both; a preset index outside the
    // table keeps them.
    if (record.m_bPresets == 1) {
        if (const PresetC* preset = ChoiceIn(kPresets, record.m_nPreset)) {
            state.m_cx = preset->cx;
            state.m_cy = preset->cy;
        }
    }

    // The comparison reads the state before any palette field is written, so it sees the palette
    // settings as they were before this call.
    if (record.m_bPaletteTouched != 1 && !PaletteDiffers(record, state))
        return;
    state.m_base1 = BaseColour(record.m_posBase1R, record.m_posBase1G, record.m_posBase1B);
    state.m_base2 = BaseColour(record.m_posBase2R, record.m_posBase2G, record.m_posBase2B);
    state.m_base3 = BaseColour(record.m_posBase3R, record.m_posBase3G, record.m_posBase3B);
    state.m_nSaturation = record.m_posSaturation;

    state.m_palette[0] = Rgb{0, 0, 0};
    // The base colours' palette replaces one from a file.
    state.m_bPaletteFile = 0;
    // With neither choice the count and the palette past entry 0 stay as they were, though the
    // base colours and saturation are already written.
    if (record.m_nColorsChoice == 0) {
        state.m_nColors = 256;
        BuildPalette256(state, state.m_nSaturation);
    } else if (record.m_nColorsChoice == 1) {
        state.m_nColors = 511;
        BuildPalette511(state, state.m_nSaturation);
    }
}

}  // namespace vexmira
