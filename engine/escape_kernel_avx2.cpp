// Compiled with -mavx2. Nothing here may be an inline function shared
// with other files (no standard library templates either): the linker could
// keep this file's AVX2 copy for the whole program.
#include "escape_kernels.h"

#if defined(__x86_64__) || defined(__i386__)

#include <immintrin.h>
#include <utility>

namespace vexmira {

namespace {

constexpr int kLanes = 4;
// Independent vectors in flight: one step is a chain of about eight dependent
// operations, so a single vector would leave the floating-point units idle
// (the count was measured).
constexpr int kVectors = 6;

// Hands out the points of a band row by row, up to one vector at a time.
struct PointCursor {
    const EscapeBand* band;
    long long next;
    long long total;
    int column;
    int row;
};

struct Lanes {
    __m256d x;      // real part, always a single-precision value
    __m256d y;      // imaginary part
    __m256d yy;     // y*y, which the next step needs and the escape test has just computed
    __m256i count;  // steps taken by each lane while it was still inside the disc
    __m256d live;   // all ones in lanes still iterating
    int valid;      // lanes holding a point, one bit each
    int k;          // the step the next iteration computes
    long long first;
};

inline bool Fill(Lanes& lanes, PointCursor& cursor)
{
    const long long left = cursor.total - cursor.next;
    if (left <= 0) {
        // Stepped along with the others until the band is done: give it
        // harmless values.
        lanes.x = lanes.y = lanes.yy = _mm256_setzero_pd();
        lanes.count = _mm256_setzero_si256();
        lanes.valid = 0;
        lanes.live = _mm256_setzero_pd();
        return false;
    }
    const int n = left < kLanes ? static_cast<int>(left) : kLanes;
    const EscapeBand& band = *cursor.band;
    lanes.first = cursor.next;
    if (n == kLanes && cursor.column + kLanes <= band.columns) {
        lanes.x = _mm256_cvtps_pd(_mm_loadu_ps(band.startX + cursor.column));
        lanes.y = _mm256_set1_pd(band.startY[cursor.row]);
        cursor.column += kLanes;
    } else {
        alignas(32) double x[kLanes] = {};
        alignas(32) double y[kLanes] = {};
        for (int lane = 0; lane < n; ++lane) {
            x[lane] = band.startX[cursor.column];
            y[lane] = band.startY[cursor.row];
            ++cursor.column;
            if (cursor.column == band.columns) {
                cursor.column = 0;
                ++cursor.row;
            }
        }
        lanes.x = _mm256_load_pd(x);
        lanes.y = _mm256_load_pd(y);
    }
    if (cursor.column == band.columns) {
        cursor.column = 0;
        ++cursor.row;
    }
    cursor.next += n;
    lanes.yy = _mm256_mul_pd(lanes.y, lanes.y);
    lanes.count = _mm256_setzero_si256();
    lanes.valid = (1 << n) - 1;
    const __m256i laneIndex = _mm256_set_epi64x(3, 2, 1, 0);
    lanes.live = _mm256_castsi256_pd(_mm256_cmpgt_epi64(_mm256_set1_epi64x(n), laneIndex));
    lanes.k = 1;
    return true;
}

inline void Flush(const Lanes& lanes, std::int32_t* steps)
{
    const __m256i escaped = _mm256_andnot_si256(_mm256_castpd_si256(lanes.live), lanes.count);
    alignas(32) long long values[kLanes];
    _mm256_store_si256(reinterpret_cast<__m256i*>(values), escaped);
    std::int32_t* out = steps + lanes.first;
    for (int lane = 0; lane < kLanes && (lanes.valid >> lane) & 1; ++lane)
        out[lane] = static_cast<std::int32_t>(values[lane]);
}

struct Constants {
    __m256d cx;
    __m256d cy;
    __m256d limit;
    __m256d two;
    int maxIter;
};

// The same operations in the same order as EscapeStepReference, lane by lane:
// plain multiplies and adds (no fused multiply-add, which would round once
// instead of twice) and the real part rounded to single precision by a round
// trip through float.
inline void Step(Lanes& l, const Constants& c)
{
    const __m256d xx = _mm256_mul_pd(l.x, l.x);
    const __m256d xn = _mm256_add_pd(_mm256_sub_pd(xx, l.yy), c.cx);
    const __m256d yn = _mm256_add_pd(_mm256_mul_pd(_mm256_mul_pd(c.two, l.x), l.y), c.cy);
    const __m256d yy = _mm256_mul_pd(yn, yn);
    const __m256d sum = _mm256_add_pd(_mm256_mul_pd(xn, xn), yy);
    // A live lane holds all ones, -1 as an integer: counted in integers,
    // off the floating-point adder, which is the busiest unit here.
    l.count = _mm256_sub_epi64(l.count, _mm256_castpd_si256(l.live));
    l.live = _mm256_andnot_pd(_mm256_cmp_pd(sum, c.limit, _CMP_GT_OQ), l.live);
    l.x = _mm256_cvtps_pd(_mm256_cvtpd_ps(xn));
    l.y = yn;
    l.yy = yy;
}

// Returns 1 when the lanes ran out of points to take.
inline int Service(Lanes& l, const Constants& c, PointCursor& cursor, std::int32_t* steps)
{
    if (!_mm256_testz_pd(l.live, l.live) && l.k != c.maxIter) {
        ++l.k;
        return 0;
    }
    if (l.valid == 0)
        return 0;
    Flush(l, steps);
    return Fill(l, cursor) ? 0 : 1;
}

// Every vector is named by a constant index, so the compiler keeps them in
// registers.
template <int... V>
void Run(const EscapeBand& band, std::int32_t* steps, std::integer_sequence<int, V...>)
{
    if (band.maxIter <= 0) {
        // No step at all: every point counts as inside, as in the reference.
        const long long points = static_cast<long long>(band.columns) * band.rows;
        for (long long n = 0; n < points; ++n)
            steps[n] = 0;
        return;
    }
    Constants c;
    c.cx = _mm256_set1_pd(band.cx);
    c.cy = _mm256_set1_pd(band.cy);
    c.limit = _mm256_set1_pd(10000.0);
    c.two = _mm256_set1_pd(2.0);
    c.maxIter = band.maxIter;
    PointCursor cursor{&band, 0, static_cast<long long>(band.columns) * band.rows, 0, 0};
    Lanes lanes[sizeof...(V)];
    int open = (0 + ... + static_cast<int>(Fill(lanes[V], cursor)));
    while (open > 0) {
        (Step(lanes[V], c), ...);
        open -= (0 + ... + Service(lanes[V], c, cursor, steps));
    }
}

}  // namespace

void EscapeKernelAvx2(const EscapeBand& band, std::int32_t* steps)
{
    Run(band, steps, std::make_integer_sequence<int, kVectors>());
}

}  // namespace vexmira

#else

namespace vexmira {

// Never chosen on other processors.
void EscapeKernelAvx2(const EscapeBand& band, std::int32_t* steps)
{
    EscapeKernelScalar(band, steps);
}

}  // namespace vexmira

#endif
