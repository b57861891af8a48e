#include "engine/view/zoom_sequence.h"

#include <cmath>

#include <gtest/gtest.h>

namespace vexmira {
namespace {

const PlaneWindow kStart{-1.8, 1.8, -1.2, 1.2};
const PlaneWindow kTarget{-0.75, -0.74, 0.1, 0.1066};

TEST(ZoomSequenceTest, EndsAreTheWindowsGiven)
{
    EXPECT_EQ(ZoomSequenceFrame(kStart, kTarget, 0, 7), kStart);
    EXPECT_EQ(ZoomSequenceFrame(kStart, kTarget, 6, 7), kTarget);
}

// Sequences whose frames must keep the target in view and zoom by one
// factor per frame; the centre of every frame lies on the line from the
// fixed point, which a linear move of the centre breaks at once.
struct ZoomCase {
    const char* name;
    PlaneWindow start, target;
    int frames;
};

const ZoomCase kZooms[] = {
    {"slight_zoom", kStart, kTarget, 25},
    // A point of the set of C = i at a width of 3e-9, from the default window.
    {"deep_into_a_point",
     kStart,
     {-0.1270787650923767 - 1.5e-9, -0.1270787650923767 + 1.5e-9, 0.5753406676136696 - 1e-9, 0.5753406676136696 + 1e-9},
     24},
    {"far_off_centre", {-2, 2, -2, 2}, {1.9999, 2.0, -2.0, -1.9999}, 3000},
    {"widening", kTarget, kStart, 40},
    {"aspect_changes", kStart, {0.3, 0.3001, 0.5, 0.50005}, 30},
};

void PrintTo(const ZoomCase& c, std::ostream* os)
{
    *os << c.name;
}

class ZoomPathTest : public ::testing::TestWithParam<ZoomCase> {};

bool Holds(const PlaneWindow& w, double x, double y)
{
    return std::min(w.xMin, w.xMax) <= x && x <= std::max(w.xMin, w.xMax) && std::min(w.yMin, w.yMax) <= y &&
           y <= std::max(w.yMin, w.yMax);
}

TEST_P(ZoomPathTest, EveryFrameHoldsTheTargetAndZoomsByOneFactor)
{
    const ZoomCase& c = GetParam();
    const double targetX = (c.target.xMin + c.target.xMax) / 2;
    const double targetY = (c.target.yMin + c.target.yMax) / 2;
    const double factorX =
        std::pow((c.target.xMax - c.target.xMin) / (c.start.xMax - c.start.xMin), 1.0 / (c.frames - 1));
    const double factorY =
        std::pow((c.target.yMax - c.target.yMin) / (c.start.yMax - c.start.yMin), 1.0 / (c.frames - 1));
    const bool zoomingIn = std::abs(factorX) < 1;
    for (int k = 0; k < c.frames; ++k) {
        const PlaneWindow w = ZoomSequenceFrame(c.start, c.target, k, c.frames);
        if (zoomingIn)
            EXPECT_TRUE(Holds(w, targetX, targetY)) << "frame " << k;
        else
            EXPECT_TRUE(Holds(w, (c.start.xMin + c.start.xMax) / 2, (c.start.yMin + c.start.yMax) / 2)) << k;
        if (k + 1 < c.frames) {
            const PlaneWindow b = ZoomSequenceFrame(c.start, c.target, k + 1, c.frames);
            // The edges carry rounding of the coordinates' size, large next
            // to a deep frame's width.
            const double slackX = 1e-9 + 1e-15 * std::abs(b.xMin) / std::abs(b.xMax - b.xMin);
            const double slackY = 1e-9 + 1e-15 * std::abs(b.yMin) / std::abs(b.yMax - b.yMin);
            EXPECT_NEAR((b.xMax - b.xMin) / (w.xMax - w.xMin), factorX, slackX) << k;
            EXPECT_NEAR((b.yMax - b.yMin) / (w.yMax - w.yMin), factorY, slackY) << k;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Paths, ZoomPathTest, ::testing::ValuesIn(kZooms),
                         [](const auto& info) { return std::string(info.param.name); });

// Equal widths have no fixed point: the frames pan evenly, and widths that
// differ by a rounding step give the same frames to within rounding.
TEST(ZoomSequenceTest, EqualWidthsPanEvenly)
{
    const PlaneWindow from{0, 1, 0, 1};
    const PlaneWindow to{5, 6, -3, -2};
    const PlaneWindow nearly{5, std::nextafter(6.0, 7.0), -3, -2};
    for (int k = 0; k < 11; ++k) {
        const PlaneWindow w = ZoomSequenceFrame(from, to, k, 11);
        EXPECT_NEAR(w.xMin, 0.5 * k, 1e-12) << k;
        EXPECT_NEAR(w.yMin, -0.3 * k, 1e-12) << k;
        EXPECT_NEAR(w.xMax - w.xMin, 1.0, 1e-12) << k;
        EXPECT_NEAR(ZoomSequenceFrame(from, nearly, k, 11).xMin, w.xMin, 1e-12) << k;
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
    EXPECT_FALSE(CheckZoomSequence(kStart, GetParam().target, GetParam().frames).empty());
}

INSTANTIATE_TEST_SUITE_P(Refused, BadZoomTest, ::testing::ValuesIn(kBadZooms),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ZoomSequenceTest, ReversedWindowsZoomAlike)
{
    const PlaneWindow start{1.8, -1.8, 1.2, -1.2};
    const PlaneWindow target{0.1, -0.1, 0.05, -0.05};
    EXPECT_TRUE(CheckZoomSequence(start, target, 3).empty());
    const PlaneWindow middle = ZoomSequenceFrame(start, target, 1, 3);
    EXPECT_NEAR(middle.xMax - middle.xMin, -std::sqrt(3.6 * 0.2), 1e-12);
}

}  // namespace
}  // namespace vexmira
