// The map of the constants (the Mandelbrot set) in single and double
// precision, on every kernel, against a direct loop written here apart from
// the engine's: each grid point is its own c and its orbit starts at 0.
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/julia_renderer.h"
#include "engine/kernels/escape_kernels.h"
#include "engine/render/grid_renderer.h"
#include "engine/view/plane.h"

namespace vexmira {
namespace {

// The loop as the single precision holds its numbers: the real part a
// float after every step, the imaginary part and the sum in double.
int DirectSingle(float cx, double cy, int maxIter)
{
    float x = 0.0f;
    double y = 0.0;
    for (int k = 1; k <= maxIter; ++k) {
        const double xn = static_cast<double>(x) * x - y * y + cx;
        const double yn = 2.0 * x * y + cy;
        if (xn * xn + yn * yn > 10000.0)
            return k;
        x = static_cast<float>(xn);
        y = yn;
    }
    return 0;
}

int DirectDouble(double cx, double cy, int maxIter)
{
    double x = 0.0;
    double y = 0.0;
    for (int k = 1; k <= maxIter; ++k) {
        const double xn = x * x - y * y + cx;
        const double yn = 2.0 * x * y + cy;
        if (xn * xn + yn * yn > 10000.0)
            return k;
        x = xn;
        y = yn;
    }
    return 0;
}

struct MapCase {
    const char* name;
    Precision precision;
    double xMin, xMax, yMin, yMax;
    int width, height, maxIter;
};

// The whole map; a boundary zoom where the orbits run long; a window 1e-12
// wide that only the double precision resolves; a grid narrower than a
// kernel's vector, so that lanes stay empty.
const MapCase kCases[] = {
    {"WholeMapSingle", Precision::Single, -2.5, 1.1, -1.2, 1.2, 160, 120, 200},
    {"WholeMapDouble", Precision::Double, -2.5, 1.1, -1.2, 1.2, 160, 120, 200},
    {"BoundarySingle", Precision::Single, -0.7440, -0.7430, 0.1313, 0.1320, 120, 90, 2000},
    {"DeepBoundaryDouble", Precision::Double, -0.77568377 - 5e-13, -0.77568377 + 5e-13, 0.13646737 - 3e-13,
     0.13646737 + 3e-13, 96, 64, 3000},
    {"NarrowGridDouble", Precision::Double, -2.0, 0.5, -1.0, 1.0, 2, 5, 100},
};

void PrintTo(const MapCase& c, std::ostream* os)
{
    *os << c.name;
}

class MapPictureTest : public ::testing::TestWithParam<std::tuple<MapCase, KernelId>> {};

TEST_P(MapPictureTest, EveryPixelIsTheDirectLoops)
{
    const auto& [c, id] = GetParam();
    if (!KernelRunsHere(id))
        GTEST_SKIP() << KernelName(id) << " does not run here";
    FractalState state;
    state.m_nWidth = c.width;
    state.m_nHeight = c.height;
    state.m_nMaxIter = c.maxIter;
    // The plane's C must not matter to the map.
    Plane plane(c.xMin, c.xMax, c.yMin, c.yMax, 0.7, -0.3, Precision::Double);
    plane = ConvertPlane(plane, c.precision);
    plane.set = FractalSet::Mandelbrot;

    GridRenderer renderer;
    renderer.SetKernel(*KernelFor(id));
    renderer.SetThreadCount(2);
    GridImage image;
    renderer.Render(state, plane, image, false);

    const GridSteps colours = ComputeGridSteps(state);
    const GridSteps single =
        ComputeGridSteps(static_cast<float>(plane.xMin), static_cast<float>(plane.xMax), static_cast<float>(plane.yMin),
                         static_cast<float>(plane.yMax), c.width, c.height, 256);
    const DoubleGridSteps steps = ComputeGridSteps(plane, c.width, c.height);
    int differing = 0;
    std::set<int> seen;
    for (int j = 0; j <= c.height; ++j) {
        for (int i = 0; i <= c.width; ++i) {
            const int k = c.precision == Precision::Single
                              ? DirectSingle(StartX(static_cast<float>(plane.xMin), single, i),
                                             StartY(static_cast<float>(plane.yMin), single, j), c.maxIter)
                              : DirectDouble(StartX(plane, steps, i), StartY(plane, steps, j), c.maxIter);
            seen.insert(k);
            const std::uint32_t want = PointColour(state, colours, k);
            const std::uint32_t got = image.pixels[static_cast<std::size_t>(j) * (c.width + 1) + i];
            if (got != want && ++differing <= 5)
                ADD_FAILURE() << "pixel (" << i << ", " << j << "): " << std::hex << got << ", direct loop " << want
                              << std::dec << " (step " << k << ")";
        }
    }
    EXPECT_EQ(differing, 0);
    // A picture of a few colours would prove little.
    if (c.width > 10) {
        EXPECT_GT(seen.size(), 20u);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, MapPictureTest,
                         ::testing::Combine(::testing::ValuesIn(kCases), ::testing::ValuesIn(kKernelIds)),
                         [](const ::testing::TestParamInfo<std::tuple<MapCase, KernelId>>& info) {
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    KernelName(std::get<1>(info.param));
                         });

// The map and the Julia set of the same window differ, and the Julia set's
// pictures do not depend on whether a map was drawn before on the same
// renderer (the columns and rows it keeps serve both).
TEST(MapPictureTest, RendererSwitchesBetweenMapAndJuliaSet)
{
    FractalState state;
    state.m_nWidth = 64;
    state.m_nHeight = 48;
    const Plane julia = PlaneOf(state, Precision::Single);
    Plane map = julia;
    map.set = FractalSet::Mandelbrot;
    GridRenderer fresh;
    GridImage before;
    fresh.Render(state, julia, before);
    GridRenderer reused;
    GridImage mapImage;
    GridImage after;
    reused.Render(state, map, mapImage);
    reused.Render(state, julia, after);
    EXPECT_EQ(after.pixels, before.pixels);
    EXPECT_NE(mapImage.pixels, before.pixels);
}

}  // namespace
}  // namespace vexmira
