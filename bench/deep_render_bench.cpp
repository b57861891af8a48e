// Times the deep precision on the benchmark picture: 1920x1080 (grid
// 1919x1079) around a point of the Julia set found by iterating backwards,
// on a pool of threads. Prints the median of the runs of Prepare (the
// reference orbits) and of the whole picture, the mean steps per pixel, the
// bytes the reference orbits hold and the peak memory of the process.
//
//   deep_render_bench [--digits 1000] [--c 0,1] [--max-iter 20000|auto]
//                     [--threads 2] [--runs 5] [--seed 1] [--grid 1919x1079]
//                     [--view-file PATH] [--skip-tables on|off]
//                     [--steps-out PATH]
// With --view-file, the view is read from PATH if it exists (six lines:
// xmin, xmax, ymin, ymax, C's parts) and written there otherwise: finding a
// point 10,000 digits deep takes longer than rendering it. --skip-tables off
// takes every step one by one, to see what the tables save. --max-iter
// auto takes the renderer's automatic limit for the view. The escape steps
// of the last run are hashed (FNV-1a of their bytes) so that two builds can
// be compared picture for picture, and written to PATH with --steps-out.

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <mpfr.h>

#include "engine/deep/deep_renderer.h"
#include "engine/render/worker_pool.h"
#include "tests/support/deep_truth.h"

int main(int argc, char** argv)
{
    int digits = 1000;
    std::string cx = "0";
    std::string cy = "1";
    int maxIter = 20000;
    bool autoMaxIter = false;
    std::string stepsOut;
    int threads = 2;
    int runs = 5;
    unsigned seed = 1;
    int width = 1919;
    int height = 1079;
    std::string viewFile;
    bool skipTables = true;
    for (int n = 1; n + 1 < argc; n += 2) {
        const std::string option = argv[n];
        const char* value = argv[n + 1];
        if (option == "--digits") {
            digits = std::atoi(value);
        } else if (option == "--c") {
            const std::string v = value;
            const std::size_t comma = v.find(',');
            cx = v.substr(0, comma);
            cy = v.substr(comma + 1);
        } else if (option == "--max-iter") {
            autoMaxIter = std::strcmp(value, "auto") == 0;
            maxIter = std::atoi(value);
        } else if (option == "--steps-out") {
            stepsOut = value;
        } else if (option == "--threads") {
            threads = std::atoi(value);
        } else if (option == "--runs") {
            runs = std::atoi(value);
        } else if (option == "--seed") {
            seed = static_cast<unsigned>(std::atoi(value));
        } else if (option == "--view-file") {
            viewFile = value;
        } else if (option == "--skip-tables") {
            skipTables = std::strcmp(value, "off") != 0;
        } else if (option == "--grid") {
            std::sscanf(value, "%dx%d", &width, &height);
        } else {
            std::fprintf(stderr, "unknown option %s\n", option.c_str());
            return 2;
        }
    }

    vexmira::DeepView view;
    std::ifstream saved(viewFile);
    if (!viewFile.empty() && saved) {
        std::getline(saved, view.xMin);
        std::getline(saved, view.xMax);
        std::getline(saved, view.yMin);
        std::getline(saved, view.yMax);
        std::getline(saved, view.cx);
        std::getline(saved, view.cy);
    } else {
        const long bits = static_cast<long>((digits + 40) * 3.4) + 128;
        mpfr_t re, im;
        mpfr_inits2(bits, re, im, static_cast<mpfr_ptr>(nullptr));
        vexmira::deep_truth::PointOnSet(cx.c_str(), cy.c_str(), digits + 20, seed, bits, re, im);
        view = vexmira::deep_truth::ViewAround(re, im, -digits, cx.c_str(), cy.c_str(),
                                               static_cast<double>(height) / width);
        mpfr_clears(re, im, static_cast<mpfr_ptr>(nullptr));
        mpfr_free_cache();
        if (!viewFile.empty()) {
            std::ofstream file(viewFile);
            file << view.xMin << '\n'
                 << view.xMax << '\n'
                 << view.yMin << '\n'
                 << view.yMax << '\n'
                 << view.cx << '\n'
                 << view.cy << '\n';
        }
    }

    if (autoMaxIter)
        maxIter = vexmira::AutoMaxIter(view);
    vexmira::WorkerPool pool(threads);
    std::vector<std::int32_t> steps(static_cast<std::size_t>(width + 1) * (height + 1));
    std::vector<double> prepareTimes;
    std::vector<double> totalTimes;
    vexmira::DeepStats stats;
    int escaped = 0;
    for (int run = 0; run < runs; ++run) {
        const auto start = std::chrono::steady_clock::now();
        vexmira::DeepRenderer renderer;
        renderer.SetSkipTables(skipTables);
        std::string error;
        if (!renderer.Prepare(view, width, height, maxIter, &error)) {
            std::fprintf(stderr, "refused: %s\n", error.c_str());
            return 1;
        }
        const auto prepared = std::chrono::steady_clock::now();
        constexpr int kRowsPerTask = 4;
        const int tasks = (height + 1 + kRowsPerTask - 1) / kRowsPerTask;
        std::vector<vexmira::DeepStats> taskStats(tasks);
        pool.Run(tasks, [&](int task) {
            const int first = task * kRowsPerTask;
            const int last = std::min(first + kRowsPerTask, height + 1);
            renderer.EscapeSteps(first, last, steps.data() + static_cast<std::size_t>(first) * (width + 1),
                                 &taskStats[task]);
        });
        const auto done = std::chrono::steady_clock::now();
        prepareTimes.push_back(std::chrono::duration<double>(prepared - start).count());
        totalTimes.push_back(std::chrono::duration<double>(done - start).count());
        stats = {};
        for (const vexmira::DeepStats& s : taskStats) {
            stats.pixels += s.pixels;
            stats.iterations += s.iterations;
            stats.steps += s.steps;
        }
        escaped = static_cast<int>(std::count_if(steps.begin(), steps.end(), [](std::int32_t k) { return k != 0; }));
        if (run == 0) {
            std::printf("working precision %ld bits, reference orbits hold %.1f MiB\n", renderer.PrecisionBits(),
                        static_cast<double>(renderer.OrbitBytes()) / (1024.0 * 1024.0));
        }
    }
    std::uint64_t hash = 14695981039346656037ull;
    for (const std::int32_t k : steps) {
        for (int b = 0; b < 4; ++b) {
            hash ^= (static_cast<std::uint32_t>(k) >> (8 * b)) & 0xffu;
            hash *= 1099511628211ull;
        }
    }
    if (!stepsOut.empty()) {
        std::ofstream file(stepsOut, std::ios::binary);
        file.write(reinterpret_cast<const char*>(steps.data()),
                   static_cast<std::streamsize>(steps.size() * sizeof(steps[0])));
    }
    std::sort(prepareTimes.begin(), prepareTimes.end());
    std::sort(totalTimes.begin(), totalTimes.end());
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("C %s,%s width 1e-%d grid %dx%d max-iter %d threads %d runs %d skip tables %s\n", cx.c_str(),
                cy.c_str(), digits, width, height, maxIter, threads, runs, skipTables ? "on" : "off");
    std::printf("median: reference orbits %.3f s, picture %.3f s (min %.3f, max %.3f)\n",
                prepareTimes[prepareTimes.size() / 2], totalTimes[totalTimes.size() / 2], totalTimes.front(),
                totalTimes.back());
    std::printf("mean steps per pixel %.1f, mean iterations %.1f, escaped %.1f%%, peak memory %.1f MiB\n",
                static_cast<double>(stats.steps) / stats.pixels, static_cast<double>(stats.iterations) / stats.pixels,
                100.0 * escaped / stats.pixels, usage.ru_maxrss / 1024.0);
    std::printf("steps hash %016llx\n", static_cast<unsigned long long>(hash));
    return 0;
}
