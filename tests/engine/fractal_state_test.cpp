#include "engine/core/fractal_state.h"

#include <gtest/gtest.h>

#include "engine/core/palette.h"

namespace vexmira {
namespace {

// A fresh view's palette past entry 0 is the one its base colours build.
TEST(FractalStateTest, FreshPaletteIsTheOneItsBaseColoursBuild)
{
    const FractalState fresh;
    FractalState rebuilt = fresh;
    rebuilt.m_palette.fill(Rgb{1, 2, 3});
    BuildPalette256(rebuilt, rebuilt.m_nSaturation);
    for (int n = 1; n < fresh.m_nColors; ++n)
        EXPECT_EQ(fresh.m_palette[n], rebuilt.m_palette[n]) << "entry " << n;
}

TEST(RgbTest, ColorRefLayoutIsRedLowBlueHigh)
{
    constexpr Rgb c{0x12, 0x34, 0x56};
    EXPECT_EQ(c.ToColorRef(), 0x563412u);
    EXPECT_EQ(Rgb::FromColorRef(0x563412u), c);
}

}  // namespace
}  // namespace vexmira
