// The map of the constants and its preview:
//   BM_PreviewPicture     the Julia set for the C under the map's pointer as
//                         the desktop program computes it while the pointer
//                         moves: 320x240 (half the default grid), the default
//                         window, limit 200, a new C every picture
//                         (items per second: pictures per second)
//   BM_DeepMap/100, /1000 a 1920x1080 map (grid 1919x1079) with the automatic
//                         limit, 1e-100 and 1e-1000 wide, centred on the
//                         Misiurewicz point of preperiod 20 and period 5 near
//                         -0.77568377 + 0.13646737 i (found by Newton's
//                         method), reference orbit included
// All on the renderer's pool of two threads, as on the 2-core machine.

#include <string>

#include <benchmark/benchmark.h>
#include <mpfr.h>

#include "engine/deep/view_window.h"
#include "engine/render/grid_renderer.h"
#include "tests/support/deep_truth.h"

namespace {

using namespace vexmira;

void BM_PreviewPicture(benchmark::State& st)
{
    FractalState state;
    state.m_nWidth = 320;
    state.m_nHeight = 240;
    GridRenderer renderer;
    renderer.SetThreadCount(2);
    GridImage image;
    int n = 0;
    for (auto _ : st) {
        // The pointer moves along the map's main cardioid and beyond it.
        state.m_cx = -0.75f + 0.001f * static_cast<float>(n % 500);
        state.m_cy = 0.1f + 0.0005f * static_cast<float>(n % 300);
        ++n;
        renderer.Render(state, image);
        benchmark::DoNotOptimize(image.pixels.data());
    }
    st.SetItemsProcessed(st.iterations());
}
BENCHMARK(BM_PreviewPicture)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DeepMap(benchmark::State& st)
{
    const int digits = static_cast<int>(st.range(0));
    const long bits = static_cast<long>((digits + 40) * 3.4) + 128;
    mpfr_t re, im;
    mpfr_inits2(bits, re, im, static_cast<mpfr_ptr>(nullptr));
    if (!deep_truth::MisiurewiczPoint("-0.774661333642968", "0.137186407361958", 20, 5, bits, re, im)) {
        st.SkipWithError("no Misiurewicz point");
        return;
    }
    const DeepView view = deep_truth::ViewAround(re, im, -digits, "0", "0", 1079.0 / 1919.0);
    mpfr_clears(re, im, static_cast<mpfr_ptr>(nullptr));
    Plane plane = DeepPlane(view);
    plane.set = FractalSet::Mandelbrot;
    FractalState state;
    state.m_nWidth = 1919;
    state.m_nHeight = 1079;
    state.m_nMaxIter = AutoIterationLimit(plane);
    GridImage image;
    for (auto _ : st) {
        // A renderer of its own each time: the reference orbit counts.
        GridRenderer renderer;
        renderer.SetThreadCount(2);
        renderer.Render(state, plane, image);
        benchmark::DoNotOptimize(image.pixels.data());
        const GridRenderer::DeepFigures& figures = renderer.DeepTotals();
        st.counters["steps_per_pixel"] = static_cast<double>(figures.steps) / static_cast<double>(figures.pixels);
        st.counters["reference_ms"] = figures.referenceSeconds * 1000.0;
    }
    st.counters["max_iter"] = state.m_nMaxIter;
}
BENCHMARK(BM_DeepMap)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
