// Compiled with -mavx2. Nothing here may be an inline function shared with
// other files (no standard library templates either): the linker could keep
// this file's AVX2 copy for the whole program.
#include "escape_kernels.h"

#if defined(__x86_64__) || defined(__i386__)

#include <immintrin.h>

namespace vexmira {

namespace {

constexpr int kLanes = 4;
// Independent vectors in flight: one step is a chain of about eight dependent
// operations, so a single vector would leave the floating-point units idle.
constexpr int kVectors = 3;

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
    __m256d count;  // steps taken by each lane while it was still inside the disc
    __m256d live;   // all ones in lanes still iterating
    int valid;      // lanes holding a point, one bit each
    int k;          // the step the next iteration computes
    long long first;
};

inline bool Fill(Lanes& lanes, PointCursor& cursor)
{
    const long long left = cursor.total - cursor.next;
    if (left <= 0) {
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
    lanes.count = _mm256_setzero_pd();
    lanes.valid = (1 << n) - 1;
    const __m256i laneIndex = _mm256_set_epi64x(3, 2, 1, 0);
    lanes.live = _mm256_castsi256_pd(_mm256_cmpgt_epi64(_mm256_set1_epi64x(n), laneIndex));
    lanes.k = 1;
    return true;
}

inline void Flush(const Lanes& lanes, std::int32_t* steps)
{
    const __m256d escaped = _mm256_andnot_pd(lanes.live, lanes.count);
    alignas(16) std::int32_t values[kLanes];
    _mm_store_si128(reinterpret_cast<__m128i*>(values), _mm256_cvttpd_epi32(escaped));
    std::int32_t* out = steps + lanes.first;
    for (int lane = 0; lane < kLanes && (lanes.valid >> lane) & 1; ++lane)
        out[lane] = values[lane];
}

}  // namespace

// The same operations in the same order as EscapeStepReference, lane by lane:
// plain multiplies and adds (no fused multiply-add, which would round once
// instead of twice) and the real part rounded to single precision by a round
// trip through float.
void EscapeKernelAvx2(const EscapeBand& band, std::int32_t* steps)
{
    const __m256d cx = _mm256_set1_pd(band.cx);
    const __m256d cy = _mm256_set1_pd(band.cy);
    const __m256d limit = _mm256_set1_pd(10000.0);
    const __m256d one = _mm256_set1_pd(1.0);
    const int maxIter = band.maxIter;

    PointCursor cursor{&band, 0, static_cast<long long>(band.columns) * band.rows, 0, 0};
    Lanes lanes[kVectors];
    int open = 0;
#pragma GCC unroll 8
    for (int v = 0; v < kVectors; ++v)
        open += Fill(lanes[v], cursor);

    while (open > 0) {
#pragma GCC unroll 8
        for (int v = 0; v < kVectors; ++v) {
            Lanes& l = lanes[v];
            const __m256d xx = _mm256_mul_pd(l.x, l.x);
            const __m256d xn = _mm256_add_pd(_mm256_sub_pd(xx, l.yy), cx);
            // x + x is 2x exactly, as the reference's 2.0 * x is.
            const __m256d yn = _mm256_add_pd(_mm256_mul_pd(_mm256_add_pd(l.x, l.x), l.y), cy);
            const __m256d yy = _mm256_mul_pd(yn, yn);
            const __m256d sum = _mm256_add_pd(_mm256_mul_pd(xn, xn), yy);
            l.count = _mm256_add_pd(l.count, _mm256_and_pd(l.live, one));
            l.live = _mm256_andnot_pd(_mm256_cmp_pd(sum, limit, _CMP_GT_OQ), l.live);
            l.x = _mm256_cvtps_pd(_mm256_cvtpd_ps(xn));
            l.y = yn;
            l.yy = yy;
        }
#pragma GCC unroll 8
        for (int v = 0; v < kVectors; ++v) {
            Lanes& l = lanes[v];
            if (l.valid == 0)
                continue;
            if (_mm256_testz_pd(l.live, l.live) || l.k == maxIter) {
                Flush(l, steps);
                open -= !Fill(l, cursor);
            } else {
                ++l.k;
            }
        }
    }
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
