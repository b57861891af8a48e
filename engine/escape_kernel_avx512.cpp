// Compiled with -mavx512f -mavx512vl. Nothing here may be an inline function shared
// with other files (no standard library templates either): the linker could
// keep this file's AVX-512 copy for the whole program.
#include "escape_kernels.h"

#if defined(__x86_64__) || defined(__i386__)

#include <immintrin.h>
#include <utility>

// GCC 12 takes the deliberately undefined vectors inside its own AVX-512
// conversion intrinsics for uninitialised variables.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

namespace vexmira {

namespace {

constexpr int kLanes = 8;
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
    __m512d x;       // real part, always a single-precision value
    __m512d y;       // imaginary part
    __m512d yy;      // y*y, which the next step needs and the escape test has just computed
    __m256i count;   // steps taken by each lane while it was still inside the disc
    __mmask8 live;   // lanes still iterating
    __mmask8 valid;  // lanes holding a point
    int k;           // the step the next iteration computes
    long long first;
};

inline bool Fill(Lanes& lanes, PointCursor& cursor)
{
    const long long left = cursor.total - cursor.next;
    if (left <= 0) {
        // Stepped along with the others until the band is done: give it
        // harmless values.
        lanes.x = lanes.y = lanes.yy = _mm512_setzero_pd();
        lanes.count = _mm256_setzero_si256();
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
    lanes.count = _mm256_setzero_si256();
    lanes.valid = static_cast<__mmask8>((1u << n) - 1);
    lanes.live = lanes.valid;
    lanes.k = 1;
    return true;
}

inline void Flush(const Lanes& lanes, std::int32_t* steps)
{
    const __mmask8 escaped = lanes.valid & static_cast<__mmask8>(~lanes.live);
    const __m256i result = _mm256_maskz_mov_epi32(escaped, lanes.count);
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

struct Constants {
    __m512d cx;
    __m512d cy;
    __m512d limit;
    __m512d two;
    __m256i one;
    int maxIter;
};

// The same operations in the same order as EscapeStepReference, lane by lane:
// plain multiplies and adds (no fused multiply-add, which would round once
// instead of twice) and the real part rounded to single precision by a round
// trip through float.
inline void Step(Lanes& l, const Constants& c)
{
    const __m512d xx = _mm512_mul_pd(l.x, l.x);
    const __m512d xn = _mm512_add_pd(_mm512_sub_pd(xx, l.yy), c.cx);
    const __m512d yn = _mm512_add_pd(_mm512_mul_pd(_mm512_mul_pd(c.two, l.x), l.y), c.cy);
    const __m512d yy = _mm512_mul_pd(yn, yn);
    const __m512d sum = _mm512_add_pd(_mm512_mul_pd(xn, xn), yy);
    // Counted in 32-bit integers: a narrower operation, and off the
    // floating-point adder, which is the busiest unit here.
    l.count = _mm256_mask_add_epi32(l.count, l.live, l.count, c.one);
    l.live &= static_cast<__mmask8>(~_mm512_cmp_pd_mask(sum, c.limit, _CMP_GT_OQ));
    l.x = _mm512_cvtps_pd(_mm512_cvtpd_ps(xn));
    l.y = yn;
    l.yy = yy;
}

// Returns 1 when the lanes ran out of points to take.
inline int Service(Lanes& l, const Constants& c, PointCursor& cursor, std::int32_t* steps)
{
    if (l.live != 0 && l.k != c.maxIter) {
        ++l.k;
        return 0;
    }
    if (l.valid == 0)
        return 0;
    Flush(l, steps);
    return Fill(l, cursor) ? 0 : 1;
}

// Every vector is named by a constant index, so the compiler keeps them all
// in registers.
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
    c.cx = _mm512_set1_pd(band.cx);
    c.cy = _mm512_set1_pd(band.cy);
    c.limit = _mm512_set1_pd(10000.0);
    c.two = _mm512_set1_pd(2.0);
    c.one = _mm256_set1_epi32(1);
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

void EscapeKernelAvx512(const EscapeBand& band, std::int32_t* steps)
{
    Run(band, steps, std::make_integer_sequence<int, kVectors>());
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
