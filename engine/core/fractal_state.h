#ifndef VEXMIRA_ENGINE_CORE_FRACTAL_STATE_H
#define VEXMIRA_ENGINE_CORE_FRACTAL_STATE_H

#include <array>
#include <cstdint>

#include "engine/core/rgb.h"

namespace vexmira {

// The palette table is larger than the 511 entries ever used; entries at or
// beyond m_nColors keep what an earlier, larger build left there.
inline constexpr int kPaletteEntries = 520;

inline constexpr float kDefaultXMin = -1.8f;
inline constexpr float kDefaultXMax = 1.8f;
inline constexpr float kDefaultYMin = -1.2f;
inline constexpr float kDefaultYMax = 1.2f;

// How a picture's colours follow from its points' escape: the palette's
// bands by escape step (the original look), the smooth escape count through
// the palette, or the distance to the set.
enum class ColouringKind : std::int32_t { Bands, Smooth, Distance };

// Everything that decides the picture. The desktop view owns one; the
// headless renderer builds one from its options. Nothing depends on the
// order of the members.
struct FractalState {
    FractalState();

    std::int32_t m_nMaxIter = 200;
    std::array<Rgb, kPaletteEntries> m_palette{};
    std::int32_t m_nColors = 256;
    std::int32_t m_nSaturation = 0;
    Rgb m_base1{128, 0, 0};
    Rgb m_base2{0, 128, 0};
    Rgb m_base3{0, 0, 128};
    Rgb m_inside{255, 255, 255};
    std::int32_t m_nInside = 0;
    std::int32_t m_nHeight = 480;
    std::int32_t m_nWidth = 640;
    float m_cy = 0.1f;
    float m_cx = 0.36f;
    std::int32_t m_bDragging = 0;
    float m_xMin = kDefaultXMin;
    float m_xMax = kDefaultXMax;
    float m_yMin = kDefaultYMin;
    float m_yMax = kDefaultYMax;
    // Only meaningful after the first press of a drag.
    float m_xStart = 0.0f;
    float m_yStart = 0.0f;
    // The client pixel of that press: a release left of it zooms as the
    // drag from the release to the press.
    std::int32_t m_nPressX = 0;
    std::int32_t m_nPressY = 0;
    ColouringKind m_colouring = ColouringKind::Bands;
    // Nonzero when the palette's first m_nColors entries came from a palette
    // file (or a view's list of colours) rather than from the base colours.
    std::int32_t m_bPaletteFile = 0;
};

}  // namespace vexmira

#endif
