// Times the production renderer for every kernel this processor runs, on one
// thread and on all cores, next to the scalar reference on one thread in the
// same run. "vs_scalar" is how many times faster than that reference (for
// the double mode, the double scalar loop).
#include <chrono>
#include <map>
#include <string>

#include <benchmark/benchmark.h>

#include "engine/kernels/escape_kernels.h"
#include "engine/render/grid_renderer.h"
#include "engine/render/worker_pool.h"

namespace vexmira {
namespace {

struct Picture {
    const char* name;
    int width;
    int height;
    float xMin, xMax, yMin, yMax;
    bool doubleMode = false;  // the window and C as doubles, every step in double
};

// The all-inside window lies in the bounded part of the default set: every
// point runs the full 200 iterations, the worst case per point.
constexpr Picture kPictures[] = {
    {"default_640x480", 640, 480, -1.8f, 1.8f, -1.2f, 1.2f},
    {"default_1024x768", 1024, 768, -1.8f, 1.8f, -1.2f, 1.2f},
    {"inside_640x480", 640, 480, -0.15f, 0.15f, -0.1f, 0.1f},
    {"default_1024x768_double", 1024, 768, -1.8f, 1.8f, -1.2f, 1.2f, true},
};

// Seconds per picture of the scalar reference on one thread, by picture.
std::map<std::string, double>& ReferenceSeconds()
{
    static std::map<std::string, double> seconds;
    return seconds;
}

void RenderPicture(benchmark::State& run, const Picture& picture, const EscapeKernel& kernel, int threads)
{
    FractalState state;
    state.m_nWidth = picture.width;
    state.m_nHeight = picture.height;
    state.m_xMin = picture.xMin;
    state.m_xMax = picture.xMax;
    state.m_yMin = picture.yMin;
    state.m_yMax = picture.yMax;
    GridRenderer renderer;
    if (picture.doubleMode)
        renderer.SetPlane(PlaneOf(state));
    renderer.SetKernel(kernel);
    renderer.SetThreadCount(threads);
    GridImage image;
    std::uint64_t iterations = renderer.Render(state, image);  // pool started, buffers allocated

    const auto start = std::chrono::steady_clock::now();
    for (auto _ : run) {
        iterations = renderer.Render(state, image);
        benchmark::DoNotOptimize(image.pixels.data());
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / run.iterations();

    const bool reference = kernel.id == KernelId::Scalar && threads == 1;
    if (reference)
        ReferenceSeconds()[picture.name] = seconds;
    const auto found = ReferenceSeconds().find(picture.name);
    if (found != ReferenceSeconds().end())
        run.counters["vs_scalar"] = found->second / seconds;
    run.counters["threads"] = threads;
    run.counters["iter/s"] =
        benchmark::Counter(static_cast<double>(iterations) * run.iterations(), benchmark::Counter::kIsRate);
}

void RegisterAll()
{
    const int cores = AvailableCores();
    for (const Picture& picture : kPictures) {
        // The reference first, so every later line of the picture has its ratio.
        for (const EscapeKernel& kernel : AllKernels()) {
            if (!KernelRunsHere(kernel.id))
                continue;
            for (int threads : {1, cores}) {
                if (threads == cores && cores == 1 && kernel.id != KernelId::Scalar)
                    continue;
                const std::string name =
                    std::string(picture.name) + "/" + kernel.name + "/threads:" + std::to_string(threads);
                benchmark::RegisterBenchmark(name.c_str(),
                                             [&picture, &kernel, threads](benchmark::State& run) {
                                                 RenderPicture(run, picture, kernel, threads);
                                             })
                    ->Unit(benchmark::kMillisecond)
                    ->UseRealTime();
                if (cores == 1)
                    break;
            }
        }
    }
}

}  // namespace
}  // namespace vexmira

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    vexmira::RegisterAll();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
