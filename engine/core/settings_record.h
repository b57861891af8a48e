#ifndef VEXMIRA_ENGINE_CORE_SETTINGS_RECORD_H
#define VEXMIRA_ENGINE_CORE_SETTINGS_RECORD_H

#include <array>
#include <cstdint>

#include "engine/core/fractal_state.h"
#include "engine/core/rgb.h"

namespace vexmira {

// What the parameters dialog shows and hands back: one record per opening,
// filled by LoadSettings and, if the dialog ends with OK, written back by
// ApplySettings. Radio indices are -1 when no button of the group is
// checked; flags count only when they are exactly 1. Every member is a
// 32-bit number, so two records compare byte for byte.
struct SettingsRecord {
    std::int32_t m_posBase3B = 0;
    std::int32_t m_posBase3G = 0;
    std::int32_t m_posBase2G = 0;
    std::int32_t m_posBase2R = 0;
    std::int32_t m_posBase1B = 0;
    std::int32_t m_posBase1R = 0;
    std::int32_t m_posBase1G = 0;
    std::int32_t m_posBase2B = 0;
    std::int32_t m_posBase3R = 0;
    std::int32_t m_posSaturation = 0;
    // Only place the Cx and Cy up-downs when the dialog opens; whoever shows
    // the dialog sets them (LoadSettings does). Zero until then.
    float m_fSpinCx = 0.0f;
    float m_fSpinCy = 0.0f;
    std::int32_t m_nResolution = -1;
    float m_fCx = 0.0f;
    float m_fModulus = 0.0f;
    float m_fCy = 0.0f;
    std::int32_t m_bFix = 0;
    std::int32_t m_nColorsChoice = -1;
    std::int32_t m_bPresets = 0;
    std::int32_t m_nPreset = -1;
    std::int32_t m_nInsideChoice = -1;
    std::int32_t m_bZoomReset = 0;
    // The inside colour of the state as the dialog opens (0xRRGGBB), shown
    // beside the choices, which may hold none of it.
    std::int32_t m_rgbInside = 0;
    // Set by the dialog once the user moves a colour trackbar or picks a
    // palette size: only then does OK build the palette from the base
    // colours, so that a palette from elsewhere survives an untouched OK.
    std::int32_t m_bPaletteTouched = 0;
};

struct GridSize {
    std::int32_t width;
    std::int32_t height;
};

struct PresetC {
    float cx;
    float cy;
};

// Indexed by m_nResolution, m_nInsideChoice and m_nPreset.
inline constexpr std::array<GridSize, 3> kGridSizes{{{640, 480}, {800, 600}, {1024, 768}}};
inline constexpr std::array<Rgb, 5> kInsideColours{{
    {200, 200, 200},  // "Blanco"
    {50, 50, 50},     // "Negro"
    {150, 0, 0},      // "Rojo"
    {0, 150, 0},      // "Verde"
    {0, 0, 150},      // "Azul"
}};
inline constexpr std::array<PresetC, 8> kPresets{{
    {0.36f, 0.1f},
    {-1.5f, 0.0f},
    {-0.8f, 0.4f},
    {-0.92f, 0.3f},
    {0.5f, 0.0f},  // the button reads "(0,5,0)"
    {-1.0f, 0.0f},
    {0.35f, 0.08f},
    {0.0f, 0.0f},
}};

// State -> record, before the dialog is shown. The modulus opens at 1 with
// Fix clear and the first preset chosen, whatever was chosen last time; the
// presets and zoom-reset check boxes keep the record's own values. The
// inside choice is the table's entry of the state's inside colour, or none
// (-1) when the colour is none of them.
void LoadSettings(const FractalState& state, SettingsRecord& record);

// Record -> state, after OK: grid size, C (from the texts, from the modulus
// with Fix, or from a preset), zoom reset, the inside colour when one is
// chosen, and the base colours, offset and palette when the record's
// palette controls were touched or differ from the state. An untouched
// record loaded from a state leaves that state as it was. The caller
// repaints everything.
void ApplySettings(const SettingsRecord& record, FractalState& state);

}  // namespace vexmira

#endif
