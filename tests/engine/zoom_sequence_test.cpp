#include "engine/zoom_sequence.h"

#include <cmath>

#include <gtest/gtest.h>

namespace vexmira {
namespace {

const PlaneWindow kStart{-1.8, 1.8, -1.2, 1.2};
const PlaneWindow kTarget{-0.75, -0.74, 0.1, 0.1066};

TEST(ZoomSequenceTest, EndsAreTheWindowsGiven)
{
    const ZoomSequence zoom(kStart, kTarget, 7);
    EXPECT_EQ(zoom.Window(0), kStart);
    EXPECT_EQ(zoom.Window(6), kTarget);
}

TEST(ZoomSequenceTest, WidthShrinksByOneFactorAndTheCentreMovesEvenly)
{
    const int frames = 25;
    const ZoomSequence zoom(kStart, kTarget, frames);
    const double factor = std::pow((kTarget.xMax - kTarget.xMin) / (kStart.xMax - kStart.xMin), 1.0 / (frames - 1));
    for (int k = 0; k + 1 < frames; ++k) {
        const PlaneWindow a = zoom.Window(k);
        const PlaneWindow b = zoom.Window(k + 1);
        EXPECT_NEAR((b.xMax - b.xMin) / (a.xMax - a.xMin), factor, 1e-12) << k;
        const double stepX = ((kTarget.xMin + kTarget.xMax) - (kStart.xMin + kStart.xMax)) / 2 / (frames - 1);
        EXPECT_NEAR((b.xMin + b.xMax) / 2 - (a.xMin + a.xMax) / 2, stepX, 1e-12) << k;
    }
}

struct BadZoom {
    const char* name;
    PlaneWindow target;
    int frames;
};

const BadZoom kBadZooms[] = {
    {"one_frame", kTarget, 1},
    {"zero_width", {0.5, 0.5, -1, 1}, 10},
    {"reversed_width", {1.8, -1.8, -1.2, 1.2}, 10},
    {"zero_height", {-1, 1, 0.2, 0.2}, 10},
    {"infinite_ratio", {-1e308, 1e308, -1, 1}, 10},
};

void PrintTo(const BadZoom& c, std::ostream* os)
{
    *os << c.name;
}

class BadZoomTest : public ::testing::TestWithParam<BadZoom> {};

TEST_P(BadZoomTest, IsRefused)
{
    EXPECT_FALSE(ZoomSequence::Check(kStart, GetParam().target, GetParam().frames).empty());
}

INSTANTIATE_TEST_SUITE_P(Refused, BadZoomTest, ::testing::ValuesIn(kBadZooms),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ZoomSequenceTest, ReversedWindowsZoomAlike)
{
    const PlaneWindow start{1.8, -1.8, 1.2, -1.2};
    const PlaneWindow target{0.1, -0.1, 0.05, -0.05};
    EXPECT_TRUE(ZoomSequence::Check(start, target, 3).empty());
    const PlaneWindow middle = ZoomSequence(start, target, 3).Window(1);
    EXPECT_NEAR(middle.xMax - middle.xMin, -std::sqrt(3.6 * 0.2), 1e-12);
}

}  // namespace
}  // namespace vexmira
