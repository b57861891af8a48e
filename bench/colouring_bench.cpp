// Times each colouring against the bands on the same picture, interleaved
// run by run so that the machine's load falls on all alike: the default
// 1024x768 picture on every vector kernel in single and double precision,
// and the deep 1920x1080 picture 1e-1000 wide around a point of the Julia
// set of C = i. Prints the median time of each and its ratio to the bands',
// in wall time and in the process's processor time (all threads), which a
// loaded machine disturbs less.
//
//   colouring_bench [--runs 9] [--threads 2] [--deep-runs 5] [--digits 1000]
//                   [--deep-max-iter 20000]
// --deep-runs 0 leaves the deep picture out.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <mpfr.h>
#include <time.h>

#include "engine/kernels/escape_kernels.h"
#include "engine/render/grid_renderer.h"
#include "tests/support/deep_truth.h"

namespace {

using namespace vexmira;

constexpr ColouringKind kKinds[] = {ColouringKind::Bands, ColouringKind::Smooth, ColouringKind::Distance};
constexpr const char* kKindNames[] = {"bands", "smooth", "distance"};

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

double ProcessorSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Renders the picture of each colouring `runs` times, in turn, and prints
// the medians.
void Compare(const std::string& title, int runs, const std::function<void(ColouringKind)>& render)
{
    std::vector<double> seconds[3];
    std::vector<double> processor[3];
    for (const ColouringKind kind : kKinds)
        render(kind);  // buffers and pool in place, caches warm
    for (int r = 0; r < runs; ++r) {
        for (int k = 0; k < 3; ++k) {
            const auto start = std::chrono::steady_clock::now();
            const double startProcessor = ProcessorSeconds();
            render(kKinds[k]);
            processor[k].push_back(ProcessorSeconds() - startProcessor);
            seconds[k].push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        }
    }
    const double bands = Median(seconds[0]);
    const double bandsProcessor = Median(processor[0]);
    std::printf("%s\n", title.c_str());
    for (int k = 0; k < 3; ++k) {
        const double m = Median(seconds[k]);
        const double p = Median(processor[k]);
        std::printf("  %-9s median %9.2f ms  %5.2fx bands   processor %9.2f ms  %5.2fx bands\n", kKindNames[k], m * 1e3,
                    m / bands, p * 1e3, p / bandsProcessor);
    }
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv)
{
    int runs = 9;
    int threads = 2;
    int deepRuns = 5;
    int digits = 1000;
    int deepMaxIter = 20000;
    for (int n = 1; n + 1 < argc; n += 2) {
        const std::string option = argv[n];
        const int value = std::atoi(argv[n + 1]);
        if (option == "--runs")
            runs = value;
        else if (option == "--threads")
            threads = value;
        else if (option == "--deep-runs")
            deepRuns = value;
        else if (option == "--digits")
            digits = value;
        else if (option == "--deep-max-iter")
            deepMaxIter = value;
    }

    for (const EscapeKernel& kernel : AllKernels()) {
        if (kernel.id == KernelId::Scalar || !KernelRunsHere(kernel.id))
            continue;
        for (const bool doubleMode : {false, true}) {
            FractalState state;
            state.m_nWidth = 1024;
            state.m_nHeight = 768;
            GridRenderer renderer;
            renderer.SetKernel(kernel);
            renderer.SetThreadCount(threads);
            if (doubleMode)
                renderer.SetPlane(PlaneOf(state));
            GridImage image;
            Compare(std::string("default 1024x768, ") + kernel.name + (doubleMode ? ", double" : ", single"), runs,
                    [&](ColouringKind kind) {
                        state.m_colouring = kind;
                        renderer.Render(state, image);
                    });
        }
    }

    if (deepRuns > 0) {
        const long bits = static_cast<long>((digits + 40) * 3.4) + 128;
        mpfr_t re, im;
        mpfr_inits2(bits, re, im, static_cast<mpfr_ptr>(nullptr));
        deep_truth::PointOnSet("0", "1", digits + 20, 1, bits, re, im);
        const DeepView view = deep_truth::ViewAround(re, im, -digits, "0", "1", 1079.0 / 1919.0);
        mpfr_clears(re, im, static_cast<mpfr_ptr>(nullptr));
        mpfr_free_cache();
        FractalState state;
        state.m_nWidth = 1919;
        state.m_nHeight = 1079;
        state.m_nMaxIter = deepMaxIter;
        GridRenderer renderer;
        renderer.SetThreadCount(threads);
        renderer.SetPlane(DeepPlane(view));
        GridImage image;
        Compare("deep 1920x1080, 1e-" + std::to_string(digits) + " wide, C = i", deepRuns, [&](ColouringKind kind) {
            state.m_colouring = kind;
            renderer.Render(state, image);
        });
    }
    return 0;
}
