#include "engine/fractal_state.h"

#include <gtest/gtest.h>

namespace vexmira {
namespace {

TEST(FractalStateTest, FreshStateHasTheDefaults)
{
    const FractalState s;
    EXPECT_EQ(s.m_nMaxIter, 200);
    EXPECT_EQ(s.m_nColors, 256);
    EXPECT_EQ(s.m_nSaturation, 0);
    EXPECT_EQ(s.m_base1, (Rgb{128, 0, 0}));
    EXPECT_EQ(s.m_base2, (Rgb{0, 128, 0}));
    EXPECT_EQ(s.m_base3, (Rgb{0, 0, 128}));
    EXPECT_EQ(s.m_inside, (Rgb{255, 255, 255}));
    EXPECT_EQ(s.m_nInside, 0);
    EXPECT_EQ(s.m_nWidth, 640);
    EXPECT_EQ(s.m_nHeight, 480);
    EXPECT_EQ(s.m_cx, 0.36f);
    EXPECT_EQ(s.m_cy, 0.1f);
    EXPECT_EQ(s.m_bDragging, 0);
    EXPECT_EQ(s.m_xMin, -1.8f);
    EXPECT_EQ(s.m_xMax, 1.8f);
    EXPECT_EQ(s.m_yMin, -1.2f);
    EXPECT_EQ(s.m_yMax, 1.2f);
    EXPECT_EQ(s.m_palette[0], (Rgb{0, 0, 0}));
    EXPECT_EQ(s.m_palette[1], (Rgb{1, 128, 0}));
    EXPECT_EQ(s.m_palette[85], (Rgb{128, 1, 0}));
}

TEST(RgbTest, ColorRefLayoutIsRedLowBlueHigh)
{
    constexpr Rgb c{0x12, 0x34, 0x56};
    EXPECT_EQ(c.ToColorRef(), 0x563412u);
    EXPECT_EQ(Rgb::FromColorRef(0x563412u), c);
}

}  // namespace
}  // namespace vexmira
