// The wait a user sees after releasing a drag in the desktop program: the
// drag's release on the view (EndDragZoom), then the picture of the new
// window requested from the view's worker and waited for, at windows 1e-5,
// 1e-30, 1e-300 and 1e-1000 wide around a point of the set (grid and client
// area 640x480, the program's C and its automatic iteration limit). Each
// iteration zooms by 4 about one of two neighbouring centres in turn, so
// that every picture is computed afresh. Times are wall-clock: the work runs
// on the worker's and the renderer's threads.
//
//   deep_view_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true

#include <string>

#include <QCoreApplication>

#include <benchmark/benchmark.h>
#include <mpfr.h>

#include "engine/core/drag_zoom.h"
#include "engine/explorer/explorer_view.h"
#include "tests/support/deep_truth.h"
#include "ui/picture_worker.h"

namespace {

constexpr int kDepths[] = {5, 30, 300, 1000};
constexpr vexmira::ClientSize kClient{640, 480};
// The program's C, 0.36f + 0.1f i, exactly.
constexpr const char* kCx = "0.36000001430511474609375";
constexpr const char* kCy = "0.100000001490116119384765625";

// The program's default view moved to a window 10^-digits wide centred on
// a point of the set.
vexmira::ExplorerView ViewAtDepth(int digits)
{
    const long bits = static_cast<long>((digits + 40) * 3.4) + 128;
    mpfr_t re, im;
    mpfr_inits2(bits, re, im, static_cast<mpfr_ptr>(nullptr));
    vexmira::deep_truth::PointOnSet(kCx, kCy, digits + 20, 1, bits, re, im);
    const vexmira::DeepView digitsView = vexmira::deep_truth::ViewAround(re, im, -digits, kCx, kCy, 0.75);
    mpfr_clears(re, im, static_cast<mpfr_ptr>(nullptr));
    vexmira::ExplorerView view;
    vexmira::SetDeepPlane(view, vexmira::DeepPlane(digitsView));
    return view;
}

void ReleaseToPicture(benchmark::State& run, int digits)
{
    const vexmira::ExplorerView start = ViewAtDepth(digits);
    if (!start.IsDeep()) {
        run.SkipWithError("the view at this depth is not deep");
        return;
    }
    CPictureWorker worker;
    int shift = 0;
    for (auto _ : run) {
        vexmira::ExplorerView view = start;
        // A quarter of the client area about the centre, one pixel to the
        // right every other time.
        shift = 1 - shift;
        vexmira::BeginDragZoom(view.state, kClient, 240 + shift, 180);
        if (!vexmira::EndDragZoom(view, kClient, 400 + shift, 300)) {
            run.SkipWithError("the drag did not zoom");
            break;
        }
        const std::uint64_t number = worker.Request(vexmira::PictureState(view), vexmira::PicturePlane(view));
        const auto picture = worker.Wait(number, std::chrono::minutes(10));
        if (!picture) {
            run.SkipWithError("no picture");
            break;
        }
        benchmark::DoNotOptimize(picture->grid.pixels.data());
    }
    run.counters["max_iter"] = vexmira::PictureMaxIter(start);
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    for (const int digits : kDepths) {
        benchmark::RegisterBenchmark(("ReleaseToPicture/width_1e-" + std::to_string(digits)).c_str(), ReleaseToPicture,
                                     digits)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
