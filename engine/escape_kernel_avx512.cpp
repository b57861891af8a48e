// Compiled with -mavx512f. Nothing here may be an inline function shared with
// other files (no standard library templates either): the linker could keep
// this file's AVX-512 copy for the whole program.
#include "escape_kernels.h"

#if defined(__x86_64__) || defined(__i386__)

#include <immintrin.h>

namespace vexmira {

namespace {

constexpr int kLanes = 8;
// Independent vectors in flight: one step is a chain of about eight dependent
// operations, so a single vector would leave the floating-point units idle.
constexpr int kVectors = 4;

// Hands out the points of a band row by row, up to one vector at a time.
struct PointCursor {
    const EscapeBand* band;
    long long next;
    long long total;
    int column;
    int row;
};

struct Lanes {
    __m512d x;      // real part, always a single-precision value
    __m512d y;      // imaginary part
    __m512d yy;     // y*y, which the next step needs and the escape test has just computed
    __m512d count;  // steps taken by each lane while it was still inside the disc
    __mmask8 live;  // lanes still iterating
    __mmask8 valid; // lanes holding a point
    int k;          // the step the next iteration computes
    long long first;
};

inline bool Fill(Lanes& lanes, PointCursor& cursor)
{
    const long long left = cursor.total - cursor.next;
    if (left <= 0) {
        lanes.valid = 0;
        lanes.live = 0;
        return false;
    }
    const int n = left < kLanes ? static_cast<int>(left) : kLanes;
    const EscapeBand& band = *cursor.band;
    lanes.first = cursor.next;
    if (n == kLanes && cursor.column + kLanes <= band.columns) {
        lanes.x = _mm512_cvtps_pd(_mm256_loadu_ps(band.startX + cursor.column));
        lanes.y = _mm512_set1_pd(band.startY[cursor.row]);
        cursor.column += kLanes;
    } else {
        alignas(64) double x[kLanes] = {};
        alignas(64) double y[kLanes] = {};
        for (int lane = 0; lane < n; ++lane) {
            x[lane] = band.startX[cursor.column];
            y[lane] = band.startY[cursor.row];
            ++cursor.column;
            if (cursor.column == band.columns) {
                cursor.column = 0;
                ++cursor.row;
            }
        }
        lanes.x = _mm512_load_pd(x);
        lanes.y = _mm512_load_pd(y);
    }
    if (cursor.column == band.columns) {
        cursor.column = 0;
        ++cursor.row;
    }
    cursor.next += n;
    lanes.yy = _mm512_mul_pd(lanes.y, lanes.y);
    lanes.count = _mm512_setzero_pd();
    lanes.valid = static_cast<__mmask8>((1u << n) - 1);
    lanes.live = lanes.valid;
    lanes.k = 1;
    return true;
}

inline void Flush(const Lanes& lanes, std::int32_t* steps)
{
    const __mmask8 escaped = lanes.valid & static_cast<__mmask8>(~lanes.live);
    const __m256i result = _mm512_cvttpd_epi32(_mm512_maskz_mov_pd(escaped, lanes.count));
    std::int32_t* out = steps + lanes.first;
    if (lanes.valid == 0xFF) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), result);
    } else {
        alignas(32) std::int32_t values[kLanes];
        _mm256_store_si256(reinterpret_cast<__m256i*>(values), result);
        for (int lane = 0; lane < kLanes && (lanes.valid >> lane) & 1; ++lane)
            out[lane] = values[lane];
    }
}

}  // namespace

// The same operations in the same order as EscapeStepReference, lane by lane:
// plain multiplies and adds (no fused multiply-add, which would round once
// instead of twice) and the real part rounded to single precision by a round
// trip through float.
void EscapeKernelAvx512(const EscapeBand& band, std::int32_t* steps)
{
    const __m512d cx = _mm512_set1_pd(band.cx);
    const __m512d cy = _mm512_set1_pd(band.cy);
    const __m512d limit = _mm512_set1_pd(10000.0);
    const __m512d one = _mm512_set1_pd(1.0);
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
            const __m512d xx = _mm512_mul_pd(l.x, l.x);
            const __m512d xn = _mm512_add_pd(_mm512_sub_pd(xx, l.yy), cx);
            // x + x is 2x exactly, as the reference's 2.0 * x is.
            const __m512d yn = _mm512_add_pd(_mm512_mul_pd(_mm512_add_pd(l.x, l.x), l.y), cy);
            const __m512d yy = _mm512_mul_pd(yn, yn);
            const __m512d sum = _mm512_add_pd(_mm512_mul_pd(xn, xn), yy);
            l.count = _mm512_mask_add_pd(l.count, l.live, l.count, one);
            l.live &= static_cast<__mmask8>(~_mm512_cmp_pd_mask(sum, limit, _CMP_GT_OQ));
            l.x = _mm512_cvtps_pd(_mm512_cvtpd_ps(xn));
            l.y = yn;
            l.yy = yy;
        }
#pragma GCC unroll 8
        for (int v = 0; v < kVectors; ++v) {
            Lanes& l = lanes[v];
            if (l.valid == 0)
                continue;
            if (l.live == 0 || l.k == maxIter) {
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
void EscapeKernelAvx512(const EscapeBand& band, std::int32_t* steps)
{
    EscapeKernelScalar(band, steps);
}

}  // namespace vexmira

#endif
