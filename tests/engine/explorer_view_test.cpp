#include "engine/explorer/explorer_view.h"

#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/view_moves.h"
#include "engine/deep/decimal_text.h"
#include "engine/deep/deep_renderer.h"

namespace vexmira {
namespace {

constexpr ClientSize kClient{640, 480};

// Zooms about the centre until the view turns deep; returns the view just
// before that step.
ExplorerView ZoomToTheLimit(ExplorerView& view)
{
    ExplorerView before = view;
    for (int n = 0; n < 200 && !view.IsDeep(); ++n) {
        before = view;
        EXPECT_TRUE(ZoomViewAtCentre(view, true));
    }
    return before;
}

TEST(ExplorerViewTest, SinglePrecisionUntilItNoLongerResolvesThenExactDecimal)
{
    ExplorerView view;
    view.state.m_xMin = 0.3f;
    view.state.m_xMax = 0.3f + 3.6f;
    int singleSteps = 0;
    ExplorerView before = view;
    while (!view.IsDeep() && singleSteps < 200) {
        before = view;
        FractalState single = view.state;
        const bool moved = ZoomWindow(single, WindowCentre(single), true);
        ASSERT_TRUE(ZoomViewAtCentre(view, true));
        if (!view.IsDeep()) {
            // The exact window's rounding, resolved; the first step from the
            // floats is byte for byte the single-precision move.
            ASSERT_TRUE(moved);
            ASSERT_TRUE(view.exact.has_value());
            FractalState rounded = view.state;
            SetWindowAndC(rounded, *view.exact);
            rounded.m_cx = view.state.m_cx;
            rounded.m_cy = view.state.m_cy;
            EXPECT_EQ(0, std::memcmp(&rounded, &view.state, sizeof rounded));
            if (singleSteps == 0) {
                EXPECT_EQ(0, std::memcmp(&single, &view.state, sizeof single));
            }
            EXPECT_TRUE(SingleResolves(view.state));
            EXPECT_EQ(PictureMaxIter(view), 200);
            ++singleSteps;
        } else {
            EXPECT_FALSE(moved && SingleResolves(single));
        }
    }
    ASSERT_TRUE(view.IsDeep());
    EXPECT_GT(singleSteps, 10);
    // The deep window is the exact halving of the last exact window.
    ASSERT_TRUE(before.exact.has_value());
    Plane exact = *before.exact;
    exact.digits.cx = ExactDecimal(before.state.m_cx);
    const std::string centre = decimal_text::Half(decimal_text::Add(exact.digits.xMin, exact.digits.xMax));
    EXPECT_EQ(
        decimal_text::Compare(view.deep->digits.xMin, decimal_text::Half(decimal_text::Add(exact.digits.xMin, centre))),
        0);
    EXPECT_EQ(decimal_text::Compare(view.deep->digits.cx, exact.digits.cx), 0);
    EXPECT_EQ(PictureMaxIter(view), AutoMaxIter(view.deep->digits));
    EXPECT_EQ(PicturePlane(view).precision, Precision::Deep);

    // Zooming out again comes back to single precision.
    for (int n = 0; n < 5 && view.IsDeep(); ++n)
        ASSERT_TRUE(ZoomViewAtCentre(view, false));
    EXPECT_FALSE(view.IsDeep());
    EXPECT_TRUE(SingleResolves(view.state));
    EXPECT_EQ(PictureMaxIter(view), 200);
}

// Fifty drags of x4 into an edge of the set: every one a usable, smaller
// window, the deep ones exactly a quarter as wide (the press and release
// are whole pixels a quarter of the client apart).
TEST(ExplorerViewTest, DragsGoOnToAnyDepth)
{
    ExplorerView view;
    std::string width = "3.6";
    for (int n = 0; n < 50; ++n) {
        ASSERT_TRUE(BeginDragZoom(view.state, kClient, 240, 200));
        ASSERT_TRUE(EndDragZoom(view, kClient, 400, 260)) << "drag " << n;
        EXPECT_EQ(view.state.m_bDragging, 0);
        const std::string now = WidthText(view);
        EXPECT_NE(now, width) << "drag " << n;
        width = now;
        if (view.IsDeep()) {
            const Plane& plane = *view.deep;
            EXPECT_LT(decimal_text::Compare(plane.digits.xMin, plane.digits.xMax), 0);
            EXPECT_GT(WorkingPrecisionBits(plane.digits), 0);
        }
    }
    ASSERT_TRUE(view.IsDeep());
    EXPECT_EQ(decimal_text::Magnitude(decimal_text::Subtract(view.deep->digits.xMax, view.deep->digits.xMin)), -30);
    // A release at the press's column keeps the window and ends the drag.
    const ExplorerView before = view;
    ASSERT_TRUE(BeginDragZoom(view.state, kClient, 240, 200));
    EXPECT_FALSE(EndDragZoom(view, kClient, 240, 300));
    EXPECT_EQ(view.state.m_bDragging, 0);
    EXPECT_TRUE(SameDigits(view.deep->digits, before.deep->digits));
}

TEST(ExplorerViewTest, DeepPanAndWheelAreExact)
{
    ExplorerView view;
    ZoomToTheLimit(view);
    ASSERT_TRUE(view.IsDeep());
    const DeepView start = view.deep->digits;
    const std::string width = decimal_text::Subtract(start.xMax, start.xMin);

    ASSERT_TRUE(PanView(view, 8, 0));
    EXPECT_EQ(decimal_text::Compare(view.deep->digits.xMin, start.xMax), 0);
    ASSERT_TRUE(PanView(view, -8, 0));
    EXPECT_TRUE(SameDigits(view.deep->digits, start));

    // The point under the pointer stays under it: the left edge at the
    // pointer's column 0 stays, the width halves.
    ASSERT_TRUE(ZoomView(view, kClient, 0.0, 0.0, true));
    EXPECT_EQ(decimal_text::Compare(view.deep->digits.xMin, start.xMin), 0);
    EXPECT_EQ(decimal_text::Compare(view.deep->digits.yMax, start.yMax), 0);
    EXPECT_EQ(decimal_text::Compare(decimal_text::Subtract(view.deep->digits.xMax, view.deep->digits.xMin),
                                    decimal_text::Half(width)),
              0);
    ASSERT_TRUE(ZoomView(view, kClient, 0.0, 0.0, false));
    EXPECT_TRUE(SameDigits(view.deep->digits, start));
}

// The wheel in single precision: twenty notches in about a pointer, then
// twenty out about the same pointer, give back the very floats (once they
// left 9,644 pixels of the picture changed), as do the keys; each step is
// the rounding of an exact window, never of a rounded one.
TEST(ExplorerViewTest, SingleWheelInAndOutReturnsTheSameWindow)
{
    struct Case {
        const char* name;
        double px;
        double py;
    };
    const Case cases[] = {
        {"an uneven pixel", 211.0, 133.0}, {"a fraction of a pixel", 517.25, 401.5}, {"the corner", 0.0, 0.0}};
    for (const Case& c : cases) {
        ExplorerView view;
        const FractalState start = view.state;
        for (int n = 0; n < 20; ++n)
            ASSERT_TRUE(ZoomView(view, kClient, c.px, c.py, true)) << c.name;
        // Twenty notches reach past single precision: the way back runs
        // through the deep mode.
        EXPECT_TRUE(view.IsDeep()) << c.name;
        for (int n = 0; n < 20; ++n)
            ASSERT_TRUE(ZoomView(view, kClient, c.px, c.py, false)) << c.name;
        EXPECT_EQ(0, std::memcmp(&view.state, &start, sizeof start)) << c.name;
    }
    ExplorerView keys;
    const FractalState start = keys.state;
    for (int n = 0; n < 12; ++n) {
        ASSERT_TRUE(ZoomViewAtCentre(keys, true));
        ASSERT_TRUE(PanView(keys, 1, -1));
    }
    for (int n = 0; n < 12; ++n) {
        ASSERT_TRUE(PanView(keys, -1, 1));
        ASSERT_TRUE(ZoomViewAtCentre(keys, false));
    }
    EXPECT_EQ(0, std::memcmp(&keys.state, &start, sizeof start));
    // A drag leaves the exact window: what follows starts from its floats.
    ASSERT_TRUE(BeginDragZoom(keys.state, kClient, 100, 100));
    ASSERT_TRUE(EndDragZoom(keys, kClient, 300, 200));
    EXPECT_FALSE(keys.exact.has_value());
}

TEST(ExplorerViewTest, SettleFollowsChangesMadeToTheState)
{
    ExplorerView deep;
    ZoomToTheLimit(deep);
    ASSERT_TRUE(deep.IsDeep());

    // A new C (the parameters dialog) becomes the deep C exactly.
    ExplorerView newC = deep;
    newC.state.m_cx = -0.8f;
    SettleView(newC);
    ASSERT_TRUE(newC.IsDeep());
    EXPECT_EQ(newC.deep->digits.cx, ExactDecimal(-0.8f));
    EXPECT_EQ(newC.deep->digits.xMin, deep.deep->digits.xMin);
    // Cy, untouched, keeps its digits, also digits beyond a float's.
    ExplorerView typed = deep;
    typed.deep->digits.cy = "0.1000000000000000000000000001";
    typed.deep = DeepPlane(typed.deep->digits);
    typed.state.m_cx = -0.8f;
    SettleView(typed);
    ASSERT_TRUE(typed.IsDeep());
    EXPECT_EQ(typed.deep->digits.cy, "0.1000000000000000000000000001");
    EXPECT_EQ(typed.deep->digits.cx, ExactDecimal(-0.8f));

    // A new window (the dialog's zoom reset) ends the deep mode.
    ExplorerView reset = deep;
    reset.state.m_xMin = kDefaultXMin;
    reset.state.m_xMax = kDefaultXMax;
    reset.state.m_yMin = kDefaultYMin;
    reset.state.m_yMax = kDefaultYMax;
    SettleView(reset);
    EXPECT_FALSE(reset.IsDeep());

    // A larger grid that single precision no longer resolves turns deep.
    ExplorerView grid;
    const ExplorerView last = ZoomToTheLimit(grid);
    ExplorerView larger = last;
    larger.state.m_nWidth = 4000;
    larger.state.m_nHeight = 3000;
    SettleView(larger);
    EXPECT_TRUE(larger.IsDeep());
}

TEST(ExplorerViewTest, DragRectangleOfADeepView)
{
    ExplorerView view;
    ZoomToTheLimit(view);
    ASSERT_TRUE(view.IsDeep());
    ASSERT_TRUE(BeginDragZoom(view.state, kClient, 300, 100));
    const std::optional<ClientRect> rect = DragRect(view, kClient, 100, 200);
    ASSERT_TRUE(rect);
    EXPECT_DOUBLE_EQ(rect->left, 100.0);
    EXPECT_DOUBLE_EQ(rect->right, 300.0);
    // The window is 3:2 and so is the client area (4:3 in pixels): a drag
    // 200 pixels across is 2/3 * 200 * (3.6/2.4) * (480/640) = 150 high.
    EXPECT_NEAR(rect->top, 150.0 - 75.0, 0.5);
    EXPECT_NEAR(rect->bottom, 150.0 + 75.0, 0.5);
    EXPECT_FALSE(DragRect(view, kClient, 300, 400));
}

struct WidthCase {
    const char* xMax;
    const char* expected;
};

TEST(ExplorerViewTest, WidthTextInTwoDigits)
{
    const WidthCase cases[] = {
        {"3.6", "3.6"},      {"0.0012", "0.0012"},        {"1.234e-5", "1.2e-5"},
        {"9.96e-8", "1e-7"}, {"1.25e-1000", "1.3e-1000"}, {"120000", "120000"},
    };
    for (const WidthCase& c : cases) {
        ExplorerView view;
        view.deep = DeepPlane({"0", c.xMax, "0", "1e-2000", "0.36", "0.1"});
        EXPECT_EQ(WidthText(view), c.expected) << c.xMax;
    }
    EXPECT_EQ(WidthText(ExplorerView{}), "3.6");
}

TEST(ExplorerViewTest, PointerPointWhileTwentyDigitsTellItApart)
{
    ExplorerView view;
    view.deep = DeepPlane({"0.25", "0.2500000064", "-0.5", "-0.4999999936", "0.36", "0.1"});
    const std::optional<PointText> point = PointerPoint(view, kClient, 320.0, 240.0, 20);
    ASSERT_TRUE(point);
    // Steps of 1e-11 across: 12 decimals.
    EXPECT_EQ(point->x, "0.250000003200");
    EXPECT_EQ(point->y, "-0.499999996800");

    view.deep = DeepPlane({"0.25", "0.25000000000000000000064", "-0.5", "-0.49999999999999999999936", "0.36", "0.1"});
    EXPECT_FALSE(PointerPoint(view, kClient, 320.0, 240.0, 20));
}

}  // namespace
}  // namespace vexmira
