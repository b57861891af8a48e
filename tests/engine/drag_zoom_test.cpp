#include "engine/core/drag_zoom.h"
#include "engine/deep/plane_drag.h"

#include <gtest/gtest.h>

#include <utility>

#include "engine/core/fractal_state.h"
#include "engine/core/view_moves.h"
#include "engine/deep/decimal_text.h"

namespace vexmira {
namespace {

constexpr ClientSize kClient{640, 480};

struct Point {
    int x;
    int y;
};

struct Window {
    float xMin, xMax, yMin, yMax;
};

struct ZoomCase {
    const char* name;
    bool press;  // whether a press comes before the release
    Point pressAt;
    Point releaseAt;
    bool zooms;
    Window expected;  // the window after the release
};

void PrintTo(const ZoomCase& c, std::ostream* os)
{
    *os << c.name;
}

constexpr Window kDefaultWindow{kDefaultXMin, kDefaultXMax, kDefaultYMin, kDefaultYMax};

// Expected values are the exact single-precision results; where the decimal
// number has no float form the literal carries nine digits so that it names
// the float the arithmetic lands on (-0.025000006f, not the nearest float to
// -0.025).
const ZoomCase kZoomCases[] = {
    {"normal", true, {160, 120}, {480, 360}, true, {-0.9f, 0.9f, -0.6f, 0.6f}},
    // Release higher up: same width, the height stays two thirds of the width
    // and is centred between the press and release heights (0.6 and 0.55).
    {"vertical_offset", true, {160, 120}, {480, 130}, true, {-0.9f, 0.9f, -0.025000006f, 1.17500007f}},
    // The rightward drag from (160, 360) to (480, 120): the middle, upright.
    {"leftward_zooms_upright", true, {480, 120}, {160, 360}, true, {-0.9f, 0.9f, -0.6f, 0.6f}},
    {"click_keeps_the_window", true, {100, 50}, {100, 50}, false, kDefaultWindow},
    // Only the horizontal movement counts: a vertical drag has no width.
    {"vertical_only_keeps_the_window", true, {100, 50}, {100, 400}, false, kDefaultWindow},
    // One pixel is enough to zoom: the narrowest drag keeps the arithmetic.
    {"one_pixel_wide_zooms",
     true,
     {100, 50},
     {101, 50},
     true,
     {-1.23749995f, -1.23187494f, 0.948125064f, 0.951875031f}},
    {"release_outside_maps_linearly", true, {160, 120}, {800, 600}, true, {-0.9f, 2.69999981f, -1.80000007f, 0.6f}},
    {"press_on_right_edge_is_outside", true, {640, 100}, {300, 300}, false, kDefaultWindow},
    {"press_below_bottom_edge", true, {10, 480}, {300, 300}, false, kDefaultWindow},
    {"press_left_of_client", true, {-1, 10}, {300, 300}, false, kDefaultWindow},
    {"press_at_origin_is_inside", true, {0, 0}, {320, 240}, true, {-1.8f, 0.0f, 0.0f, 1.2f}},
    {"release_without_press", false, {0, 0}, {480, 360}, false, kDefaultWindow},
};

class DragZoomTest : public ::testing::TestWithParam<ZoomCase> {};

TEST_P(DragZoomTest, ReleaseGivesTheWindow)
{
    const ZoomCase& c = GetParam();
    FractalState s;
    if (c.press) {
        const bool inside =
            c.pressAt.x >= 0 && c.pressAt.x < kClient.width && c.pressAt.y >= 0 && c.pressAt.y < kClient.height;
        EXPECT_EQ(BeginDragZoom(s, kClient, c.pressAt.x, c.pressAt.y), inside);
        EXPECT_EQ(s.m_bDragging, inside ? 1 : 0);
    }
    EXPECT_EQ(EndDragZoom(s, kClient, c.releaseAt.x, c.releaseAt.y), c.zooms);
    EXPECT_EQ(s.m_bDragging, 0);
    EXPECT_EQ(s.m_xMin, c.expected.xMin);
    EXPECT_EQ(s.m_xMax, c.expected.xMax);
    EXPECT_EQ(s.m_yMin, c.expected.yMin);
    EXPECT_EQ(s.m_yMax, c.expected.yMax);
}

INSTANTIATE_TEST_SUITE_P(Cases, DragZoomTest, ::testing::ValuesIn(kZoomCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DragZoomPressTest, RecordsThePlanePointUnderTheCursorWithoutTouchingTheWindow)
{
    FractalState s;
    ASSERT_TRUE(BeginDragZoom(s, kClient, 160, 120));
    EXPECT_EQ(s.m_xStart, -0.9f);
    EXPECT_EQ(s.m_yStart, 0.6f);
    EXPECT_EQ(s.m_xMin, kDefaultXMin);
    EXPECT_EQ(s.m_yMax, kDefaultYMax);
}

// A window that came reversed (from the command line) stays reversed: both
// a rightward and a leftward drag select the middle half of it.
TEST(DragZoomSequenceTest, ReversedWindowKeepsZoomingConsistently)
{
    for (const auto& [press, release] : {std::pair{Point{160, 120}, Point{480, 360}}, {Point{480, 360}, {160, 120}}}) {
        FractalState s;
        s.m_xMin = 0.9f;
        s.m_xMax = -0.9f;
        s.m_yMin = 0.6f;
        s.m_yMax = -0.6f;
        ASSERT_TRUE(BeginDragZoom(s, kClient, press.x, press.y));
        ASSERT_TRUE(EndDragZoom(s, kClient, release.x, release.y));
        EXPECT_EQ(s.m_xMin, 0.45f);
        EXPECT_EQ(s.m_xMax, -0.45f);
        EXPECT_EQ(s.m_yMin, 0.3f);
        EXPECT_EQ(s.m_yMax, -0.3f);
    }
}

struct LeftDragCase {
    const char* name;
    Window start;
    Point pressAt;
    Point releaseAt;
};

void PrintTo(const LeftDragCase& c, std::ostream* os)
{
    *os << c.name;
}

// Uneven pixels, so that the press's plane point is not a float and the
// exchange must use the press pixel, not the rounded start point.
const LeftDragCase kLeftDragCases[] = {
    {"up_and_left", kDefaultWindow, {517, 401}, {33, 17}},
    {"down_and_left", kDefaultWindow, {600, 3}, {211, 477}},
    {"one_pixel", kDefaultWindow, {101, 51}, {100, 50}},
    {"zoomed_window", {-0.3721f, -0.3101f, 0.5877f, 0.6291f}, {455, 87}, {97, 300}},
    {"reversed_window", {0.9f, -0.9f, 0.6f, -0.6f}, {500, 100}, {140, 260}},
};

class LeftDragTest : public ::testing::TestWithParam<LeftDragCase> {};

FractalState WithWindow(const Window& w)
{
    FractalState s;
    s.m_xMin = w.xMin;
    s.m_xMax = w.xMax;
    s.m_yMin = w.yMin;
    s.m_yMax = w.yMax;
    return s;
}

// A drag to the left gives bit for bit the window of the drag to the right
// from the release point to the press point.
TEST_P(LeftDragTest, EqualsTheRightDragBetweenTheSamePoints)
{
    const LeftDragCase& c = GetParam();
    FractalState left = WithWindow(c.start);
    ASSERT_TRUE(BeginDragZoom(left, kClient, c.pressAt.x, c.pressAt.y));
    ASSERT_TRUE(EndDragZoom(left, kClient, c.releaseAt.x, c.releaseAt.y));
    FractalState right = WithWindow(c.start);
    ASSERT_TRUE(BeginDragZoom(right, kClient, c.releaseAt.x, c.releaseAt.y));
    ASSERT_TRUE(EndDragZoom(right, kClient, c.pressAt.x, c.pressAt.y));
    EXPECT_EQ(left.m_xMin, right.m_xMin);
    EXPECT_EQ(left.m_xMax, right.m_xMax);
    EXPECT_EQ(left.m_yMin, right.m_yMin);
    EXPECT_EQ(left.m_yMax, right.m_yMax);
    // Never turned: a window keeps its orientation.
    EXPECT_EQ(left.m_xMin < left.m_xMax, c.start.xMin < c.start.xMax);
    EXPECT_EQ(left.m_yMin < left.m_yMax, c.start.yMin < c.start.yMax);
}

INSTANTIATE_TEST_SUITE_P(Cases, LeftDragTest, ::testing::ValuesIn(kLeftDragCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A click, a double click (press, release, press, release on one spot) and
// then a real drag: the clicks leave nothing behind, so the drag zooms as it
// would on a fresh window.
TEST(DragZoomSequenceTest, ClicksLeaveLaterDragsWorking)
{
    FractalState s;
    for (int click = 0; click < 3; ++click) {
        ASSERT_TRUE(BeginDragZoom(s, kClient, 100, 50));
        EXPECT_FALSE(EndDragZoom(s, kClient, 100, 50));
        EXPECT_EQ(s.m_bDragging, 0);
    }
    ASSERT_TRUE(BeginDragZoom(s, kClient, 160, 120));
    ASSERT_TRUE(EndDragZoom(s, kClient, 480, 360));
    EXPECT_EQ(s.m_xMin, -0.9f);
    EXPECT_EQ(s.m_xMax, 0.9f);
    EXPECT_EQ(s.m_yMin, -0.6f);
    EXPECT_EQ(s.m_yMax, 0.6f);
}

TEST(DragZoomSequenceTest, OpenDragRestartsOnAnInsidePressAndIgnoresAnOutsideOne)
{
    FractalState s;
    ASSERT_TRUE(BeginDragZoom(s, kClient, 160, 120));
    // A release lost with the mouse capture leaves the flag set; the next
    // press inside starts afresh from its own point.
    ASSERT_TRUE(BeginDragZoom(s, kClient, 320, 240));
    ASSERT_TRUE(EndDragZoom(s, kClient, 480, 360));
    EXPECT_EQ(s.m_xMin, 0.0f);
    EXPECT_EQ(s.m_xMax, 0.9f);
    FractalState t;
    ASSERT_TRUE(BeginDragZoom(t, kClient, 160, 120));
    EXPECT_EQ(t.m_bDragging, 1);
    EXPECT_FALSE(BeginDragZoom(t, kClient, 700, 120)) << "a press outside leaves the open drag alone";
    EXPECT_EQ(t.m_bDragging, 1);
    ASSERT_TRUE(EndDragZoom(t, kClient, 480, 360));
    EXPECT_EQ(t.m_xMin, -0.9f);
    EXPECT_EQ(t.m_xMax, 0.9f);
}

TEST(DragZoomSequenceTest, CancelEndsTheDragWithoutZooming)
{
    FractalState s;
    EXPECT_FALSE(CancelDragZoom(s)) << "no drag open";
    ASSERT_TRUE(BeginDragZoom(s, kClient, 160, 120));
    EXPECT_TRUE(CancelDragZoom(s));
    EXPECT_EQ(s.m_bDragging, 0);
    EXPECT_FALSE(EndDragZoom(s, kClient, 480, 360)) << "the release after a cancel finds no drag";
    EXPECT_EQ(s.m_xMin, kDefaultXMin);
    EXPECT_EQ(s.m_xMax, kDefaultXMax);
    EXPECT_EQ(s.m_yMin, kDefaultYMin);
    EXPECT_EQ(s.m_yMax, kDefaultYMax);
}

TEST(DragZoomSequenceTest, EmptyClientAreaAtReleaseEndsTheDragAndKeepsTheWindow)
{
    FractalState s;
    ASSERT_TRUE(BeginDragZoom(s, kClient, 160, 120));
    EXPECT_FALSE(EndDragZoom(s, ClientSize{0, 0}, 0, 0));
    EXPECT_EQ(s.m_bDragging, 0);
    EXPECT_EQ(s.m_xMin, kDefaultXMin);
    EXPECT_EQ(s.m_xMax, kDefaultXMax);
    EXPECT_FALSE(BeginDragZoom(s, ClientSize{0, 0}, 0, 0)) << "nothing lies inside an empty client area";
}

// The double steps on windows whose values are exact in double: client
// 512x256, so that every pixel step is a power of two. Expected windows are
// written out from the formulas; the third is the double 1/3.
struct DoubleZoomCase {
    const char* name;
    Plane start;
    Point pressAt;
    Point releaseAt;
    bool zooms;
    Plane expected;
};

void PrintTo(const DoubleZoomCase& c, std::ostream* os)
{
    *os << c.name;
}

constexpr ClientSize kDyadicClient{512, 256};
constexpr double kThird = 1.0 / 3.0;
const Plane kDyadic{-2.0, 2.0, -1.0, 1.0, 0.36, 0.1};
// 2^-41 wide at 0.25: a pixel is 2^-50, far below a float's step there.
const Plane kDeep{0.25, 0.25 + 0x1p-41, 0x1p-42 - 0x1p-43, 0x1p-42 + 0x1p-43, 0.36, 0.1};

const DoubleZoomCase kDoubleZoomCases[] = {
    {"normal", kDyadic, {128, 64}, {384, 192}, true, {-1.0, 1.0, -2 * kThird, 2 * kThird, 0.36, 0.1}},
    // Exchanged: the rightward drag from (128, 192) to (384, 64).
    {"leftward_zooms_upright", kDyadic, {384, 64}, {128, 192}, true, {-1.0, 1.0, -2 * kThird, 2 * kThird, 0.36, 0.1}},
    {"leftward_in_a_reversed_window",
     {2.0, -2.0, 1.0, -1.0, 0.36, 0.1},
     {384, 64},
     {128, 192},
     true,
     {1.0, -1.0, 2 * kThird, -2 * kThird, 0.36, 0.1}},
    // Release higher up: centred between the heights 0.5 and 0.25.
    {"vertical_offset",
     kDyadic,
     {128, 64},
     {384, 96},
     true,
     {-1.0, 1.0, 0.375 - 2 * kThird, 0.375 + 2 * kThird, 0.36, 0.1}},
    {"click_keeps_the_window", kDyadic, {100, 50}, {100, 200}, false, kDyadic},
    {"press_outside_is_ignored", kDyadic, {512, 10}, {300, 100}, false, kDyadic},
    // One pixel at a depth where single precision would see a click.
    {"one_pixel_deep",
     kDeep,
     {0, 0},
     {1, 0},
     true,
     {0.25, 0.25 + 0x1p-50, 0x1p-42 + 0x1p-43 - 0x1p-50 * kThird, 0x1p-42 + 0x1p-43 + 0x1p-50 * kThird, 0.36, 0.1}},
};

class DoubleDragZoomTest : public ::testing::TestWithParam<DoubleZoomCase> {};

TEST_P(DoubleDragZoomTest, ReleaseGivesTheWindow)
{
    const DoubleZoomCase& c = GetParam();
    Plane plane = c.start;
    DoubleDrag drag;
    const bool inside =
        c.pressAt.x >= 0 && c.pressAt.x < kDyadicClient.width && c.pressAt.y >= 0 && c.pressAt.y < kDyadicClient.height;
    EXPECT_EQ(BeginDragZoom(plane, drag, kDyadicClient, c.pressAt.x, c.pressAt.y), inside);
    EXPECT_EQ(EndDragZoom(plane, drag, kDyadicClient, c.releaseAt.x, c.releaseAt.y), c.zooms);
    EXPECT_FALSE(drag.open);
    EXPECT_EQ(plane.xMin, c.expected.xMin);
    EXPECT_EQ(plane.xMax, c.expected.xMax);
    EXPECT_EQ(plane.yMin, c.expected.yMin);
    EXPECT_EQ(plane.yMax, c.expected.yMax);
    EXPECT_EQ(plane.cx, c.start.cx) << "C stays";
}

INSTANTIATE_TEST_SUITE_P(Cases, DoubleDragZoomTest, ::testing::ValuesIn(kDoubleZoomCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DoubleDragZoomSequenceTest, ReleaseWithoutPressKeepsTheWindow)
{
    Plane plane = kDyadic;
    DoubleDrag drag;
    EXPECT_FALSE(EndDragZoom(plane, drag, kDyadicClient, 300, 100));
    ASSERT_TRUE(BeginDragZoom(plane, drag, kDyadicClient, 10, 10));
    ASSERT_TRUE(EndDragZoom(plane, drag, kDyadicClient, 300, 100));
    // The drag is closed: a second release changes nothing.
    const Plane after = plane;
    EXPECT_FALSE(EndDragZoom(plane, drag, kDyadicClient, 400, 200));
    EXPECT_EQ(plane.xMin, after.xMin);
    EXPECT_EQ(plane.yMax, after.yMax);
}

// The deep steps, in decimal, on a window 6.4e-1000 wide and 4.8e-1000
// high: a pixel of the 640x480 client is 1e-1002 both ways, an exact
// decimal, so that every expected digit can be written out.
const DeepView kDeepView{
    "0.3", decimal_text::Add("0.3", "6.4e-1000"), "-0.2", decimal_text::Add("-0.2", "4.8e-1000"), "0", "1"};

// 0.3 + n * 1e-1002 as exact text.
std::string DeepX(int n)
{
    std::string digits = std::to_string(n);
    return "0.3" + std::string(1001 - digits.size(), '0') + digits;
}

TEST(DeepDragZoomTest, RightDragGivesTheExactWindow)
{
    Plane plane = DeepPlane(kDeepView);
    DeepDrag drag;
    ASSERT_TRUE(BeginDragZoom(plane, drag, kClient, 160, 120));
    ASSERT_TRUE(EndDragZoom(plane, drag, kClient, 480, 360));
    EXPECT_FALSE(drag.open);
    EXPECT_EQ(plane.precision, Precision::Deep);
    // x: the press and release columns exactly.
    EXPECT_EQ(decimal_text::Compare(plane.digits.xMin, DeepX(160)), 0) << plane.digits.xMin;
    EXPECT_EQ(decimal_text::Compare(plane.digits.xMax, DeepX(480)), 0) << plane.digits.xMax;
    // y: centred on row 240 (-0.2 + 2.4e-1000), half height 3.2e-1000 / 3
    // rounded 50 digits below the width.
    const std::string centre = decimal_text::Add("-0.2", "2.4e-1000");
    const std::string halfHeight = "1.0" + std::string(48, '6') + "7e-1000";
    EXPECT_EQ(decimal_text::Compare(plane.digits.yMin, decimal_text::Subtract(centre, halfHeight)), 0)
        << plane.digits.yMin;
    EXPECT_EQ(decimal_text::Compare(plane.digits.yMax, decimal_text::Add(centre, halfHeight)), 0) << plane.digits.yMax;
    EXPECT_EQ(plane.digits.cx, "0");
    EXPECT_EQ(plane.digits.cy, "1");
}

// A drag to the left is the drag to the right from the release to the
// press; a click keeps the window, as do a release without a press and a
// press outside the client area.
TEST(DeepDragZoomTest, LeftDragIsTheRightDragExchanged)
{
    Plane right = DeepPlane(kDeepView);
    Plane left = right;
    DeepDrag drag;
    ASSERT_TRUE(BeginDragZoom(right, drag, kClient, 100, 400));
    ASSERT_TRUE(EndDragZoom(right, drag, kClient, 500, 80));
    ASSERT_TRUE(BeginDragZoom(left, drag, kClient, 500, 80));
    ASSERT_TRUE(EndDragZoom(left, drag, kClient, 100, 400));
    EXPECT_TRUE(SameDigits(left.digits, right.digits));
    EXPECT_LT(decimal_text::Compare(left.digits.xMin, left.digits.xMax), 0);
    EXPECT_LT(decimal_text::Compare(left.digits.yMin, left.digits.yMax), 0);
}

TEST(DeepDragZoomTest, ClicksAndStrayReleasesKeepTheWindow)
{
    const Plane start = DeepPlane(kDeepView);
    Plane plane = start;
    DeepDrag drag;
    EXPECT_FALSE(EndDragZoom(plane, drag, kClient, 300, 100)) << "no press";
    ASSERT_TRUE(BeginDragZoom(plane, drag, kClient, 300, 10));
    EXPECT_FALSE(EndDragZoom(plane, drag, kClient, 300, 400)) << "no horizontal movement";
    EXPECT_FALSE(BeginDragZoom(plane, drag, kClient, 640, 10)) << "press outside";
    EXPECT_FALSE(EndDragZoom(plane, drag, kClient, 100, 100));
    EXPECT_TRUE(SameDigits(plane.digits, start.digits));
}

struct MoveCase {
    const char* name;
    Window start;
    bool (*move)(FractalState&);
    bool moves;
    Window expected;
};

void PrintTo(const MoveCase& c, std::ostream* os)
{
    *os << c.name;
}

constexpr Window kHuge{-3e38f, 3e38f, -2e38f, 2e38f};
// One float step wide: halving it rounds back onto the same edges.
constexpr Window kFloatStep{1.0f, 1.00000012f, 0.5f, 0.50000006f};

const MoveCase kMoveCases[] = {
    {"zoom_in_about_the_centre",
     kDefaultWindow,
     [](FractalState& s) { return ZoomWindow(s, WindowCentre(s), true); },
     true,
     {-0.9f, 0.9f, -0.6f, 0.6f}},
    {"zoom_out_about_the_centre",
     kDefaultWindow,
     [](FractalState& s) { return ZoomWindow(s, WindowCentre(s), false); },
     true,
     {-3.6f, 3.6f, -2.4f, 2.4f}},
    // About the top left corner: it stays, the window shrinks towards it.
    {"zoom_in_about_a_corner",
     kDefaultWindow,
     [](FractalState& s) {
         return ZoomWindow(s, {kDefaultXMin, kDefaultYMax}, true);
     },
     true,
     {-1.8f, 0.0f, 0.0f, 1.2f}},
    {"zoom_out_past_the_floats_is_refused", kHuge,
     [](FractalState& s) { return ZoomWindow(s, WindowCentre(s), false); }, false, kHuge},
    {"zoom_in_below_a_float_step_is_refused", kFloatStep,
     [](FractalState& s) { return ZoomWindow(s, WindowCentre(s), true); }, false, kFloatStep},
    {"pan_right",
     kDefaultWindow,
     [](FractalState& s) { return PanWindow(s, 1, 0); },
     true,
     {-1.35f, 2.25f, -1.2f, 1.2f}},
    {"pan_up", kDefaultWindow, [](FractalState& s) { return PanWindow(s, 0, 1); }, true, {-1.8f, 1.8f, -0.9f, 1.5f}},
    // Reversed: the screen's right is the plane's left.
    {"pan_right_in_a_reversed_window",
     {1.8f, -1.8f, 1.2f, -1.2f},
     [](FractalState& s) { return PanWindow(s, 1, 0); },
     true,
     {1.35f, -2.25f, 1.2f, -1.2f}},
    {"pan_past_the_floats_is_refused", kHuge, [](FractalState& s) { return PanWindow(s, 0, -8); }, false, kHuge},
};

class ViewMoveTest : public ::testing::TestWithParam<MoveCase> {};

TEST_P(ViewMoveTest, MovesTheWindow)
{
    const MoveCase& c = GetParam();
    FractalState s;
    s.m_xMin = c.start.xMin;
    s.m_xMax = c.start.xMax;
    s.m_yMin = c.start.yMin;
    s.m_yMax = c.start.yMax;
    EXPECT_EQ(c.move(s), c.moves);
    EXPECT_FLOAT_EQ(s.m_xMin, c.expected.xMin);
    EXPECT_FLOAT_EQ(s.m_xMax, c.expected.xMax);
    EXPECT_FLOAT_EQ(s.m_yMin, c.expected.yMin);
    EXPECT_FLOAT_EQ(s.m_yMax, c.expected.yMax);
}

INSTANTIATE_TEST_SUITE_P(Cases, ViewMoveTest, ::testing::ValuesIn(kMoveCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The plane point under the pointer stays under it, in and out, at uneven
// pixels of an uneven client area, and the window keeps its 3:2 shape.
TEST(ViewMoveTest, ZoomKeepsThePointUnderThePointer)
{
    constexpr ClientSize client{733, 517};
    for (const bool zoomIn : {true, false}) {
        for (const Point at : {Point{0, 0}, Point{91, 402}, Point{700, 13}}) {
            FractalState s;
            const PlanePoint before = PlanePointAt(s, client, at.x, at.y);
            ASSERT_TRUE(ZoomWindow(s, before, zoomIn));
            const PlanePoint after = PlanePointAt(s, client, at.x, at.y);
            EXPECT_NEAR(after.x, before.x, 1e-6);
            EXPECT_NEAR(after.y, before.y, 1e-6);
            EXPECT_FLOAT_EQ((s.m_xMax - s.m_xMin) / (s.m_yMax - s.m_yMin), 1.5f);
        }
    }
}

// A window mirrored in one axis only keeps each axis's direction after a
// drag, in every precision: the zoom shows what the rectangle showed, not
// its content upside down. The press and release of the report, on the
// default window mirrored left to right, and its other mirrorings.
TEST(DragZoomMirrorTest, EachAxisKeepsItsDirection)
{
    struct Case {
        const char* name;
        Window start;
    };
    const Case cases[] = {
        {"upright", {-1.8f, 1.8f, -1.2f, 1.2f}},
        {"mirrored in x", {1.8f, -1.8f, -1.2f, 1.2f}},
        {"mirrored in y", {-1.8f, 1.8f, 1.2f, -1.2f}},
        {"mirrored in both", {1.8f, -1.8f, 1.2f, -1.2f}},
    };
    for (const Case& c : cases) {
        for (const auto& [press, release] :
             {std::pair{Point{200, 150}, Point{400, 300}}, {Point{400, 300}, {200, 150}}}) {
            const bool xUp = c.start.xMin < c.start.xMax;
            const bool yUp = c.start.yMin < c.start.yMax;
            FractalState s;
            s.m_xMin = c.start.xMin;
            s.m_xMax = c.start.xMax;
            s.m_yMin = c.start.yMin;
            s.m_yMax = c.start.yMax;
            ASSERT_TRUE(BeginDragZoom(s, kClient, press.x, press.y)) << c.name;
            ASSERT_TRUE(EndDragZoom(s, kClient, release.x, release.y)) << c.name;
            EXPECT_EQ(s.m_xMin < s.m_xMax, xUp) << c.name;
            EXPECT_EQ(s.m_yMin < s.m_yMax, yUp) << c.name;
            // The band's left edge is the plane at pixel 200, its top the
            // middle of rows 150 and 300 raised by a third of the width.
            EXPECT_NEAR(s.m_xMin, c.start.xMin + (c.start.xMax - c.start.xMin) * 200.0 / 640.0, 1e-6) << c.name;
            const double middle = c.start.yMax - (c.start.yMax - c.start.yMin) * 225.0 / 480.0;
            EXPECT_NEAR((s.m_yMin + s.m_yMax) / 2.0, middle, 1e-6) << c.name;

            Plane plane(c.start.xMin, c.start.xMax, c.start.yMin, c.start.yMax, 0.36, 0.1);
            DoubleDrag doubleDrag;
            ASSERT_TRUE(BeginDragZoom(plane, doubleDrag, kClient, press.x, press.y));
            ASSERT_TRUE(EndDragZoom(plane, doubleDrag, kClient, release.x, release.y));
            EXPECT_EQ(plane.xMin < plane.xMax, xUp) << c.name << " in double";
            EXPECT_EQ(plane.yMin < plane.yMax, yUp) << c.name << " in double";

            Plane deep =
                ConvertPlane(Plane(c.start.xMin, c.start.xMax, c.start.yMin, c.start.yMax, 0.36, 0.1), Precision::Deep);
            DeepDrag deepDrag;
            ASSERT_TRUE(BeginDragZoom(deep, deepDrag, kClient, press.x, press.y));
            ASSERT_TRUE(EndDragZoom(deep, deepDrag, kClient, release.x, release.y));
            EXPECT_EQ(decimal_text::Compare(deep.digits.xMin, deep.digits.xMax) < 0, xUp) << c.name << " deep";
            EXPECT_EQ(decimal_text::Compare(deep.digits.yMin, deep.digits.yMax) < 0, yUp) << c.name << " deep";
        }
    }
}

}  // namespace
}  // namespace vexmira
