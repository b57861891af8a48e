/*
 * Checks the Julia renderer against the default FractalState and small edits of it. DrawJulia is
 * run into a RecordingSink to check escape colours, painting order, the palette strip and the drag
 * case. Whole grids rendered by GridRenderer are checked against properties that follow from the
 * maths. Hand-written orbit loops pin the numeric rule that EscapeStepReference and the renderer
 * must share. The strip is painted after the grid, so grid colours under it are read as the first
 * colour a point received.
 */
#include "engine/core/julia_renderer.h"

#include <cmath>
#include <limits>
#include <map>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/palette.h"
#include "engine/render/grid_renderer.h"

namespace vexmira {
namespace {

// Records every call, so tests can look at the first and the last colour a
// point received and at the painting order.
class RecordingSink : public PixelSink {
public:
    // Keeps every call in order with no bounds check, so a point painted twice appears twice.
    void SetPixel(int i, int j, std::uint32_t colorRef) override { calls.push_back({i, j, colorRef}); }

    struct Call {
        int i, j;
        std::uint32_t colour;
    };
    std::vector<Call> calls;

    // A linear scan returns the earliest call for the point, which is the fractal colour even
    // where the strip later paints over it; a point never painted fails the test and yields 0.
    std::uint32_t FirstColourAt(int i, int j) const
    {
        for (const Call& c : calls)
            if (c.i == i && c.j == j)
                return c.colour;
        ADD_FAILURE() << "point (" << i << ", " << j << ") never painted";
        return 0;
    }
};

struct PointCase {
    const char* name;
    int i, j;
    int escapeStep;  // 0: never escapes
    Rgb colour;
};

// An escape step of 0 is expected to give the inside colour, here white at the centre.
const PointCase kDefaultPoints[] = {
    {"lower_left_corner", 0, 0, 3, {45, 84, 0}},
    {"upper_right_corner", 640, 480, 3, {45, 84, 0}},
    {"quarter_point", 160, 120, 5, {75, 54, 0}},
    {"centre_stays_inside", 320, 240, 0, {255, 255, 255}},
};

// Lets gtest name a failing case by its name field rather than by its raw bytes.
void PrintTo(const PointCase& c, std::ostream* os)
{
    *os << c.name;
}

class DefaultPointTest : public ::testing::TestWithParam<PointCase> {};

TEST_P(DefaultPointTest, EscapesAtTheListedStepWithItsColour)
{
    const PointCase& c = GetParam();
    const FractalState s;
    const GridSteps steps = ComputeGridSteps(s);
    EXPECT_EQ(EscapeStepReference(StartX(s, steps, c.i), StartY(s, steps, c.j), s.m_cx, s.m_cy, s.m_nMaxIter),
              c.escapeStep);

    // Point (0, 0) lies under the palette strip: its fractal colour is the
    // first one painted there.
    RecordingSink sink;
    DrawJulia(s, sink);
    EXPECT_EQ(sink.FirstColourAt(c.i, c.j), c.colour.ToColorRef());
}

// Turns each case's name into the test name, so the names must stay unique and made of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(ListedPoints, DefaultPointTest, ::testing::ValuesIn(kDefaultPoints),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(JuliaRendererTest, PaintsColumnsOuterThenTheStripLast)
{
    FractalState s;
    s.m_nWidth = 300;  // the smallest grid that still holds the whole strip
    s.m_nHeight = 30;
    RecordingSink sink;
    DrawJulia(s, sink);

    // With width 300 and height 30 the grid has 301 columns of 31 points, so 9331 calls; the strip
    // at the default colour count adds 128 columns of 22 rows, 2816 calls.
    const std::size_t gridCalls = std::size_t(301) * 31;
    ASSERT_EQ(sink.calls.size(), gridCalls + 128 * 22);
    EXPECT_EQ(sink.calls[0].i, 0);
    // Call 1 is (0, 1), so j moves fastest; with 31 points per column, call 31 is the first of
    // column 1.
    EXPECT_EQ(sink.calls[1].i, 0);
    EXPECT_EQ(sink.calls[1].j, 1);
    EXPECT_EQ(sink.calls[31].i, 1);
    EXPECT_EQ(sink.calls[31].j, 0);
    // The grid's last point, (300, 30), is call 9330, so every strip call comes after the whole
    // grid.
    const auto& lastGrid = sink.calls[gridCalls - 1];
    EXPECT_EQ(std::make_pair(lastGrid.i, lastGrid.j), std::make_pair(300, 30));
}

struct StripCase {
    const char* name;
    int colours;
    int columns;
};

void PrintTo(const StripCase& c, std::ostream* os)
{
    *os << c.name;
}

class PaletteStripTest : public ::testing::TestWithParam<StripCase> {};

TEST_P(PaletteStripTest, CoversTheLowerLeftCorner)
{
    const StripCase& c = GetParam();
    FractalState s;
    s.m_nColors = c.colours;
    // The 511-colour strip reads entries up to 509, so the palette must be built before drawing;
    // 256 colours use the default palette.
    if (c.colours == 511)
        BuildPalette511(s, 0);
    RecordingSink sink;
    DrawPaletteStrip(s, sink);

    ASSERT_EQ(sink.calls.size(), std::size_t(c.columns) * 22);
    // The map keeps one entry per point, so its size matching the call count proves no point was
    // painted twice.
    std::map<std::pair<int, int>, std::uint32_t> painted;
    for (const auto& call : sink.calls)
        painted[{call.i, call.j}] = call.colour;
    ASSERT_EQ(painted.size(), std::size_t(c.columns) * 22) << "every strip point painted once";
    // Rows 0 to 10 show the upper half of the palette and rows 11 to 21 the lower half: at 256
    // colours column 5 shows entries 133 and 5; at 511, half is 255 and column 254 shows 509 and
    // 254.
    const int half = c.colours / 2;
    for (int col = 0; col < c.columns; ++col) {
        EXPECT_EQ((painted[{col, 0}]), s.m_palette[half + col].ToColorRef());
        EXPECT_EQ((painted[{col, 10}]), s.m_palette[half + col].ToColorRef());
        EXPECT_EQ((painted[{col, 11}]), s.m_palette[col].ToColorRef());
        EXPECT_EQ((painted[{col, 21}]), s.m_palette[col].ToColorRef());
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, PaletteStripTest,
                         ::testing::Values(StripCase{"colours256", 256, 128}, StripCase{"colours511", 511, 255}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(JuliaRendererTest, DragInProgressPaintsNothing)
{
    FractalState s;
    s.m_bDragging = 1;
    RecordingSink sink;
    DrawJulia(s, sink);
    EXPECT_TRUE(sink.calls.empty());
}

// With C = 0 each step squares z, so points inside the unit circle stay and points outside escape;
// the band 0.99 to 1.01 is skipped because rounding decides there, and every seventh point is
// sampled.
TEST(JuliaRendererTest, ZeroConstantFillsTheUnitDisc)
{
    FractalState s;
    s.m_cx = 0.0f;
    s.m_cy = 0.0f;
    GridImage image;
    GridRenderer().Render(s, image, false);
    const GridSteps steps = ComputeGridSteps(s);
    const std::uint32_t inside = s.m_inside.ToColorRef();
    for (int j = 0; j <= s.m_nHeight; j += 7) {
        for (int i = 0; i <= s.m_nWidth; i += 7) {
            const double x = StartX(s, steps, i), y = StartY(s, steps, j);
            const double r = std::sqrt(x * x + y * y);
            if (r < 0.99) {
                EXPECT_EQ(image.At(i, j), inside) << i << "," << j;
            } else if (r > 1.01) {
                EXPECT_NE(image.At(i, j), inside) << i << "," << j;
            }
        }
    }
}

TEST(JuliaRendererTest, NotANumberConstantMakesEveryPointInside)
{
    FractalState s;
    // A NaN in C spreads through every orbit, and a greater-than comparison with NaN is false, so
    // no point can ever escape.
    s.m_cy = std::numeric_limits<float>::quiet_NaN();
    s.m_nWidth = 40;
    s.m_nHeight = 30;
    GridImage image;
    GridRenderer().Render(s, image, false);
    for (std::uint32_t p : image.pixels)
        ASSERT_EQ(p, s.m_inside.ToColorRef());
}

// The defining numeric rule, pinned without the production loop: the same
// orbit written out three ways. Only the rule's arithmetic (products and sums
// in double, the real part rounded to single precision after every step)
// lets default grid point (189, 360) escape, at step 178.
int RealPartRoundedToSingle(float x0, double y0, float cx, float cy)
{
    // The real part stays a float between steps while products, sums and the imaginary part are
    // double; the test below depends on this exact split.
    float x = x0;
    double y = y0;
    for (int k = 1; k <= 200; ++k) {
        const double xn = double(x) * double(x) - y * y + double(cx);
        const double yn = 2.0 * double(x) * y + double(cy);
        if (xn * xn + yn * yn > 10000.0)
            return k;
        x = float(xn);
        y = yn;
    }
    // 0 means the orbit stayed within the bound for all 200 steps.
    return 0;
}

template <typename Real>
int SamePrecisionThroughout(Real x, Real y, Real cx, Real cy)
{
    for (int k = 1; k <= 200; ++k) {
        const Real xn = x * x - y * y + cx;
        const Real yn = Real(2) * x * y + cy;
        if (xn * xn + yn * yn > Real(10000))
            return k;
        x = xn;
        y = yn;
    }
    return 0;
}

TEST(NumericRuleTest, GridPoint189_360EscapesOnlyWithTheRealPartRoundedToSingle)
{
    const FractalState s;
    const GridSteps steps = ComputeGridSteps(s);
    const float x0 = StartX(s, steps, 189);
    const double y0 = StartY(s, steps, 360);
    // The start values are pinned exactly, since the escape at step 178 depends on their last
    // bits.
    EXPECT_EQ(x0, -0.736875057f);
    EXPECT_EQ(y0, 0.60000007972121239);

    EXPECT_EQ(RealPartRoundedToSingle(x0, y0, s.m_cx, s.m_cy), 178);
    // Neither uniform precision lets this point escape within 200 steps, so only the mixed rule
    // yields 178.
    EXPECT_EQ(SamePrecisionThroughout<double>(x0, y0, s.m_cx, s.m_cy), 0) << "without the rounding";
    EXPECT_EQ(SamePrecisionThroughout<float>(x0, float(y0), s.m_cx, s.m_cy), 0) << "all in single precision";

    EXPECT_EQ(EscapeStepReference(x0, y0, s.m_cx, s.m_cy, s.m_nMaxIter), 178);
    GridImage image;
    GridRenderer().Render(s, image, false);
    // The rendered pixel must equal the colour for step 178, tying the renderer to the same rule.
    EXPECT_EQ(image.At(189, 360), PointColour(s, steps, 178));
}

TEST(NumericRuleTest, EscapeNeedsASumStrictlyGreaterThan10000)
{
    // z0 = 0, C = 100: z1 = 100 with |z1|^2 = 10000 exactly, z2 = 10100.
    EXPECT_EQ(RealPartRoundedToSingle(0.0f, 0.0, 100.0f, 0.0f), 2);
    EXPECT_EQ(EscapeStepReference(0.0f, 0.0, 100.0f, 0.0f, 200), 2);
    // With a limit of one step, the escape at step 2 is never reached, so the point counts as
    // inside.
    EXPECT_EQ(EscapeStepReference(0.0f, 0.0, 100.0f, 0.0f, 1), 0) << "one step only: still inside";
}

}  // namespace
}  // namespace vexmira
