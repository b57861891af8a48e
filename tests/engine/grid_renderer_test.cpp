#include "engine/render/grid_renderer.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "engine/core/palette.h"
#include "tests/support/deep_truth.h"
#include "tests/support/watchdog.h"

namespace vexmira {
namespace {

// What decides one picture of a renderer: the state, the plane (none: the
// state's own window and C in single precision) and the supersampling.
struct Picture {
    FractalState state;
    std::optional<Plane> plane;
    int supersample = 1;
};

Picture SmallPicture()
{
    Picture p;
    p.state.m_nWidth = 120;
    p.state.m_nHeight = 90;
    return p;
}

GridImage Draw(GridRenderer& renderer, const Picture& p)
{
    renderer.SetSupersample(p.supersample);
    GridImage image;
    if (p.plane)
        renderer.Render(p.state, *p.plane, image);
    else
        renderer.Render(p.state, image);
    return image;
}

// The renderer keeps the column start values, the colour table and the deep
// reference orbits from one picture to the next; a change to anything they
// depend on must rebuild them, so one renderer must draw every picture as a
// fresh one does.
struct ChangeCase {
    const char* name;
    std::function<void(Picture&)> change;
};

void PrintTo(const ChangeCase& c, std::ostream* os)
{
    *os << c.name;
}

class GridRendererReuseTest : public ::testing::TestWithParam<ChangeCase> {};

TEST_P(GridRendererReuseTest, ReusedRendererDrawsAsAFreshOne)
{
    const Picture first = SmallPicture();
    Picture second = first;
    GetParam().change(second);

    GridRenderer reused;
    reused.SetThreadCount(2);
    Draw(reused, first);
    const GridImage image = Draw(reused, second);
    GridRenderer fresh;
    const GridImage expected = Draw(fresh, second);
    EXPECT_TRUE(image.pixels == expected.pixels);
}

const ChangeCase kChanges[] = {
    {"x_min", [](Picture& p) { p.state.m_xMin = -0.5f; }},
    {"x_max", [](Picture& p) { p.state.m_xMax = 0.5f; }},
    {"x_min_sign_of_zero",
     [](Picture& p) {
         p.state.m_xMin = -0.0f;
         p.state.m_xMax = 1.0f;
     }},
    {"width", [](Picture& p) { p.state.m_nWidth = 100; }},
    {"max_iter", [](Picture& p) { p.state.m_nMaxIter = 37; }},
    {"palette", [](Picture& p) { BuildPalette256(p.state, 90); }},
    {"colours_511",
     [](Picture& p) {
         p.state.m_nColors = 511;
         BuildPalette511(p.state, 0);
     }},
    {"inside",
     [](Picture& p) {
         p.state.m_inside = Rgb{1, 2, 3};
     }},
    {"rows_only", [](Picture& p) { p.state.m_yMin = 0.1f; }},
    // The same window in another precision: the column starts are of
    // another type, though the window's values are equal.
    {"double_plane_of_the_same_window", [](Picture& p) { p.plane = PlaneOf(p.state, Precision::Double); }},
    {"deep_plane_of_the_same_window", [](Picture& p) { p.plane = PlaneOf(p.state, Precision::Deep); }},
    {"supersample_3", [](Picture& p) { p.supersample = 3; }},
    {"supersample_2_in_double",
     [](Picture& p) {
         p.supersample = 2;
         p.plane = PlaneOf(p.state, Precision::Double);
     }},
    {"deep_supersample_2",
     [](Picture& p) {
         p.supersample = 2;
         p.plane = PlaneOf(p.state, Precision::Deep);
     }},
};

INSTANTIATE_TEST_SUITE_P(Changes, GridRendererReuseTest, ::testing::ValuesIn(kChanges),
                         [](const auto& info) { return std::string(info.param.name); });

// Deep pictures change with their view, not only with the grid: a renderer
// that drew one deep view must not reuse its reference orbits for another.
TEST(GridRendererReuseTest, NextDeepViewGetsItsOwnReferenceOrbits)
{
    Picture first = SmallPicture();
    first.plane = DeepPlane({"-0.5", "0.5", "-0.3", "0.3", "-0.8", "0.156"});
    Picture second = first;
    second.plane->digits.cy = "0.1561";
    second.plane = DeepPlane(second.plane->digits);
    GridRenderer reused;
    Draw(reused, first);
    GridRenderer fresh;
    EXPECT_TRUE(Draw(reused, second).pixels == Draw(fresh, second).pixels);
}

// One band routine for every precision and supersampling: the picture is
// the same whatever the threads and however its rows are asked for, in
// bands of any size (the headless renderer asks top band first).
struct BandCase {
    const char* name;
    Precision precision;
    int supersample;
};

void PrintTo(const BandCase& c, std::ostream* os)
{
    *os << c.name;
}

class GridRendererBandTest : public ::testing::TestWithParam<BandCase> {};

TEST_P(GridRendererBandTest, BandsAndThreadsGiveTheWholePicture)
{
    Picture p = SmallPicture();
    p.state.m_cx = -0.8f;
    p.state.m_cy = 0.156f;
    p.plane = PlaneOf(p.state, GetParam().precision);
    p.supersample = GetParam().supersample;
    GridRenderer one;
    one.SetThreadCount(1);
    const GridImage expected = Draw(one, p);

    GridRenderer renderer;
    renderer.SetThreadCount(3);
    renderer.SetSupersample(p.supersample);
    std::vector<std::uint32_t> stitched(expected.pixels.size());
    const int bandRows = 17;
    for (int top = expected.rows; top > 0; top -= bandRows) {
        const int bottom = std::max(0, top - bandRows);
        renderer.RenderRows(p.state, *p.plane, bottom, top,
                            stitched.data() + static_cast<std::size_t>(bottom) * expected.columns);
    }
    EXPECT_TRUE(stitched == expected.pixels);
}

const BandCase kBandCases[] = {
    {"single", Precision::Single, 1}, {"single_supersample_3", Precision::Single, 3},
    {"double", Precision::Double, 1}, {"double_supersample_3", Precision::Double, 3},
    {"deep", Precision::Deep, 1},     {"deep_supersample_3", Precision::Deep, 3},
};

INSTANTIATE_TEST_SUITE_P(Cases, GridRendererBandTest, ::testing::ValuesIn(kBandCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The deep precision enters through the same path: its grid points, and
// with supersampling its samples, sit where direct iteration in MPFR puts
// them. A picture of C = 0 would hide a misplaced sample (the disc is
// round), so C is the dendrite i; the samples are compared through their
// colours, one sample per pixel at supersampling 1 and the mean of n x n.
TEST(GridRendererDeepTest, GridPointsAndSamplesSitWhereTheTruthHasThem)
{
    FractalState state;
    state.m_nWidth = 47;
    state.m_nHeight = 31;
    state.m_nMaxIter = 300;
    const DeepView view{"-0.4", "0.5", "0.3", "0.9", "0", "1"};
    deep_truth::DirectIterator truth(view, state.m_nWidth, state.m_nHeight, 256);
    const GridSteps steps = ComputeGridSteps(state);
    const LinearLight light;

    for (const int n : {1, 2}) {
        GridRenderer renderer;
        renderer.SetSupersample(n);
        GridImage image;
        renderer.Render(state, DeepPlane(view), image, false);
        deep_truth::Comparison comparison(state.m_nMaxIter);
        for (int j = 0; j <= state.m_nHeight; ++j) {
            for (int i = 0; i <= state.m_nWidth; ++i) {
                LinearLight::Sum sum{};
                for (int b = 0; b < n; ++b) {
                    for (int a = 0; a < n; ++a) {
                        const double fx = (a + 0.5) / n - 0.5;
                        const double fy = (b + 0.5) / n - 0.5;
                        light.Add(PointColour(state, steps, truth.Steps(i, j, state.m_nMaxIter, fx, fy)), sum);
                    }
                }
                comparison.AddColour(image.At(i, j), light.Mean(sum, n * n), i, j);
            }
        }
        // A mean of samples has no step next to the truth's: every colour
        // must be the truth's, as it is here; one misplaced row, column or
        // sample changes many.
        EXPECT_TRUE(comparison.Acceptable()) << n << " x " << n << ": " << comparison.Report();
    }
}

// A cancelled picture throws instead of returning part of a picture, and
// leaves nothing behind that the next picture could take for its own: the
// same renderer then draws the same picture as a fresh one.
struct CancelCase {
    const char* name;
    std::optional<Plane> plane;
    int supersample;
    bool drawnBefore;  // the reference orbits or start values already kept
};

void PrintTo(const CancelCase& c, std::ostream* os)
{
    *os << c.name;
}

// C = i across a window with detail in every row: a stale or half-computed
// reference orbit would change many pixels.
const DeepView kDendriteView{"-0.4", "0.5", "0.3", "0.9", "0", "1"};

class GridRendererCancelTest : public ::testing::TestWithParam<CancelCase> {};

TEST_P(GridRendererCancelTest, FlagSetBeforehandThrowsAndLeavesTheRendererUsable)
{
    const CancelCase& c = GetParam();
    Picture p = SmallPicture();
    p.state.m_nMaxIter = 300;
    p.plane = c.plane;
    p.supersample = c.supersample;
    std::atomic<bool> cancel{false};
    GridRenderer renderer;
    renderer.SetThreadCount(2);
    renderer.SetCancelFlag(&cancel);
    if (c.drawnBefore)
        Draw(renderer, p);

    cancel = true;
    EXPECT_THROW(Draw(renderer, p), RenderCancelled);
    cancel = false;
    const GridImage image = Draw(renderer, p);
    GridRenderer fresh;
    fresh.SetThreadCount(1);
    EXPECT_TRUE(image.pixels == Draw(fresh, p).pixels);
}

const CancelCase kCancelCases[] = {
    {"single", std::nullopt, 1, false},
    {"single_drawn_before", std::nullopt, 1, true},
    {"double_supersample_2", Plane(-0.4, 0.5, 0.3, 0.9, 0.0, 1.0), 2, false},
    {"deep", DeepPlane(kDendriteView), 1, false},
    {"deep_drawn_before", DeepPlane(kDendriteView), 1, true},
    {"deep_supersample_2_drawn_before", DeepPlane(kDendriteView), 2, true},
};

INSTANTIATE_TEST_SUITE_P(Cases, GridRendererCancelTest, ::testing::ValuesIn(kCancelCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A view 90,000 digits deep whose main reference orbit alone would run for
// far longer than any test may: C = 0.249 has an attracting fixed point
// with multiplier 0.94, so the orbit of the centre 0 creeps towards it for
// the whole limit at about 600,000 bits a step. The flag is set only once
// the orbit has told of a few stored values, so it arrives while the
// orbit's loop runs; that loop must then stop within the step it is
// computing (otherwise this test runs into its timeout).
TEST(GridRendererCancelTest, FlagSetDuringALongDeepPictureStopsIt)
{
    FractalState state;
    state.m_nWidth = 64;
    state.m_nHeight = 48;
    state.m_nMaxIter = 1'000'000;
    const Plane endless = DeepPlane({"-5e-90001", "5e-90001", "-3e-90001", "3e-90001", "0.249", "0"});
    constexpr int kStepsBeforeCancel = 3;
    constexpr auto kPatience = std::chrono::seconds(60);
    std::atomic<bool> cancel{false};
    std::atomic<int> orbitSteps{0};
    bool cancelled = false;
    GridRenderer renderer;
    renderer.SetThreadCount(2);
    renderer.SetCancelFlag(&cancel);
    renderer.SetOrbitProgress([&orbitSteps](int) { orbitSteps.fetch_add(1); });
    std::thread computing([&] {
        GridImage image;
        try {
            renderer.Render(state, endless, image);
        } catch (const RenderCancelled&) {
            cancelled = true;
        }
    });
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (orbitSteps.load() < kStepsBeforeCancel && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const int stepsAtCancel = orbitSteps.load();
    cancel = true;
    {
        // Without the check inside the orbit's loop the join would wait for
        // a million steps of 600,000 bits.
        const Watchdog watchdog(std::chrono::seconds(30), "the deep picture to stop after its cancel");
        computing.join();
    }
    ASSERT_GE(stepsAtCancel, kStepsBeforeCancel)
        << "the reference orbit told of " << stepsAtCancel << " steps in 60 s; the cancel could not be timed";
    EXPECT_TRUE(cancelled);
    // The step being computed when the flag came may still be stored, no more.
    EXPECT_LE(orbitSteps.load() - stepsAtCancel, 1) << "the orbit went on after the cancel";
    renderer.SetOrbitProgress({});

    cancel = false;
    Picture p = SmallPicture();
    p.state.m_nMaxIter = 300;
    p.plane = DeepPlane(kDendriteView);
    const GridImage image = Draw(renderer, p);
    GridRenderer fresh;
    EXPECT_TRUE(image.pixels == Draw(fresh, p).pixels);
}

// A colouring that shows each sample's step as its colour and notes which
// fields it was handed.
class StepAsColour final : public Colouring {
public:
    explicit StepAsColour(SampleField fields) : m_fields(fields) {}
    SampleField Fields() const override { return m_fields; }
    void Prepare(const FractalState&) override {}
    void Colour(const SampleRecords& samples, std::size_t count, std::uint32_t* out) const override
    {
        handedEscapeNorm = handedEscapeNorm || samples.escapeNorm != nullptr;
        handedDerivative = handedDerivative || samples.derivativeLog2 != nullptr;
        for (std::size_t p = 0; p < count; ++p)
            out[p] = static_cast<std::uint32_t>(samples.steps[p]);
    }
    // Written by one task at a time in these single-threaded pictures.
    mutable bool handedEscapeNorm = false;
    mutable bool handedDerivative = false;

private:
    SampleField m_fields;
};

struct ColouringCase {
    const char* name;
    SampleField fields;
    bool escapeNorm;  // an array expected
    bool derivative;
};

// Each pixel reaches the colouring with its own step, that of the scalar
// reference loop at its grid point; a field is handed over only when
// asked for, so the loops never pay for one nobody reads.
const ColouringCase kColourings[] = {
    {"steps_alone", SampleField::None, false, false},
    {"escape_norm", SampleField::EscapeNorm, true, false},
    {"derivative", SampleField::Derivative, false, true},
    {"both", SampleField::EscapeNorm | SampleField::Derivative, true, true},
};

class GridRendererColouringTest : public ::testing::TestWithParam<ColouringCase> {};

TEST_P(GridRendererColouringTest, ColouringSeesEachPixelsOwnRecord)
{
    const ColouringCase& c = GetParam();
    FractalState state;
    state.m_nWidth = 37;
    state.m_nHeight = 23;
    auto colouring = std::make_unique<StepAsColour>(c.fields);
    const StepAsColour& seen = *colouring;
    GridRenderer renderer;
    renderer.SetThreadCount(1);
    renderer.SetColouring(std::move(colouring));
    GridImage image;
    renderer.Render(state, image, false);

    const GridSteps steps = ComputeGridSteps(state);
    for (int j = 0; j <= state.m_nHeight; ++j) {
        for (int i = 0; i <= state.m_nWidth; ++i) {
            const int expected = EscapeStepReference(StartX(state, steps, i), StartY(state, steps, j), state.m_cx,
                                                     state.m_cy, state.m_nMaxIter);
            ASSERT_EQ(image.At(i, j), static_cast<std::uint32_t>(expected)) << "point (" << i << ", " << j << ")";
        }
    }
    EXPECT_EQ(seen.handedEscapeNorm, c.escapeNorm);
    EXPECT_EQ(seen.handedDerivative, c.derivative);
}

INSTANTIATE_TEST_SUITE_P(Fields, GridRendererColouringTest, ::testing::ValuesIn(kColourings),
                         [](const auto& info) { return std::string(info.param.name); });

// The renderer colours by the state's colouring, each pixel from the record
// the scalar reference gives its grid point (the derivative measured in the
// geometric mean of the grid steps), in single and double precision; and
// back to the bands when the state asks for them again.
TEST(GridRendererColouringTest, StateChoosesTheColouring)
{
    FractalState state;
    state.m_nWidth = 41;
    state.m_nHeight = 29;
    for (const bool doubleMode : {false, true}) {
        for (const ColouringKind kind : {ColouringKind::Smooth, ColouringKind::Distance}) {
            SCOPED_TRACE(std::string(doubleMode ? "double " : "single ") +
                         (kind == ColouringKind::Smooth ? "smooth" : "distance"));
            state.m_colouring = kind;
            GridRenderer renderer;
            const Plane plane = PlaneOf(state);
            if (doubleMode)
                renderer.SetPlane(plane);
            GridImage image;
            renderer.Render(state, image, false);

            const std::unique_ptr<Colouring> colouring = MakeColouring(kind);
            colouring->Prepare(state);
            const GridSteps single = ComputeGridSteps(state);
            const DoubleGridSteps wide = ComputeGridSteps(plane, state.m_nWidth, state.m_nHeight);
            const double log2Step = doubleMode ? 0.5 * (std::log2(wide.dx) + std::log2(wide.dy))
                                               : 0.5 * (std::log2(double{single.dx}) + std::log2(double{single.dy}));
            for (int j = 0; j <= state.m_nHeight; ++j) {
                for (int i = 0; i <= state.m_nWidth; ++i) {
                    const EscapeRecord r =
                        doubleMode ? EscapeRecordReferenceDouble(StartX(plane, wide, i), StartY(plane, wide, j),
                                                                 plane.cx, plane.cy, state.m_nMaxIter, log2Step)
                                   : EscapeRecordReference(StartX(state, single, i), StartY(state, single, j),
                                                           state.m_cx, state.m_cy, state.m_nMaxIter, log2Step);
                    std::int32_t step = r.step;
                    double norm = r.norm;
                    double derivative = r.derivativeLog2;
                    std::uint32_t expected = 0;
                    colouring->Colour(SampleRecords{&step, &norm, &derivative}, 1, &expected);
                    ASSERT_EQ(image.At(i, j), expected) << "point (" << i << ", " << j << ")";
                }
            }
            state.m_colouring = ColouringKind::Bands;
            GridImage bands;
            renderer.Render(state, bands, false);
            GridRenderer fresh;
            if (doubleMode)
                fresh.SetPlane(plane);
            GridImage bandsFresh;
            fresh.Render(state, bandsFresh, false);
            EXPECT_TRUE(bands.pixels == bandsFresh.pixels);
            EXPECT_FALSE(bands.pixels == image.pixels);
        }
    }
}

}  // namespace
}  // namespace vexmira

namespace vexmira {
namespace {

struct PixelRecords {
    std::vector<std::uint32_t> colours;
    std::vector<std::int32_t> steps;
    std::vector<double> norm, derivative;
};

PixelRecords RenderWithRecords(const FractalState& state, const Plane& plane, int supersample, bool withRecords)
{
    const std::size_t count = static_cast<std::size_t>(state.m_nWidth + 1) * (state.m_nHeight + 1);
    PixelRecords r;
    r.colours.resize(count);
    if (withRecords) {
        r.steps.resize(count);
        r.norm.resize(count);
        r.derivative.resize(count);
    }
    GridRenderer renderer;
    renderer.SetSupersample(supersample);
    renderer.RenderRows(
        state, plane, 0, state.m_nHeight + 1, r.colours.data(), true,
        withRecords ? SampleRecords{r.steps.data(), r.norm.data(), r.derivative.data()} : SampleRecords{});
    return r;
}

// Asking for each pixel's record changes no colour (the bands included, which
// then run the loops that fill every field), and with odd supersampling a
// pixel's record is that of its grid point itself: the centre sample sits on
// it, so the records equal those of the picture without supersampling.
TEST(GridRendererPixelRecordsTest, RecordsLeaveColoursAndComeFromTheGridPoint)
{
    FractalState state;
    state.m_nWidth = 37;
    state.m_nHeight = 25;
    for (const Precision precision : {Precision::Single, Precision::Double}) {
        for (const ColouringKind kind : {ColouringKind::Bands, ColouringKind::Smooth, ColouringKind::Distance}) {
            SCOPED_TRACE(std::string(precision == Precision::Single ? "single " : "double ") +
                         std::to_string(static_cast<int>(kind)));
            state.m_colouring = kind;
            const Plane plane = PlaneOf(state, precision);
            for (const int n : {1, 3}) {
                EXPECT_EQ(RenderWithRecords(state, plane, n, true).colours,
                          RenderWithRecords(state, plane, n, false).colours);
            }
            const PixelRecords one = RenderWithRecords(state, plane, 1, true);
            const PixelRecords three = RenderWithRecords(state, plane, 3, true);
            EXPECT_EQ(one.steps, three.steps);
            EXPECT_EQ(one.norm, three.norm);
            EXPECT_EQ(one.derivative, three.derivative);
            EXPECT_GT(std::count(one.steps.begin(), one.steps.end(), 0), 0);
            EXPECT_LT(std::count(one.steps.begin(), one.steps.end(), 0), static_cast<long>(one.steps.size()));
        }
    }
}

}  // namespace
}  // namespace vexmira
