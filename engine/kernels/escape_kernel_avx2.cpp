// Compiled with -mavx2: the primitives of the shared driver for four lanes,
// instantiated below with traits of internal linkage so that none of its
// code is shared with files built for another instruction set.
#include "engine/kernels/escape_kernels.h"

#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "engine/kernels/escape_kernel_driver.h"

namespace vexmira {

namespace {

struct Avx2 {
    // One step is a chain of about eight dependent operations: a single
    // vector would leave the floating-point units idle (the count was
    // measured).
    static constexpr int kVectors = 6;
    static constexpr int kVectorsDouble = 6;

    using Doubles = __m256d;
    using Live = __m256i;   // all ones in lanes still inside
    using Count = __m256i;  // 64-bit counts

    static __m128 Narrow(__m256d x) { return _mm256_cvtpd_ps(x); }
    static __m256d Widen(__m128 x) { return _mm256_cvtps_pd(x); }

    static Live AllInside() { return _mm256_set1_epi64x(-1); }

    static Live InsideFromBits(unsigned bits)
    {
        const __m256i bit = _mm256_set_epi64x(8, 4, 2, 1);
        return _mm256_cmpeq_epi64(_mm256_and_si256(_mm256_set1_epi64x(bits), bit), bit);
    }

    static Count NoCount() { return _mm256_setzero_si256(); }

    static __m256d Keep(Live live, __m256d old, __m256d value)
    {
        return _mm256_blendv_pd(old, value, _mm256_castsi256_pd(live));
    }

    static void Test(Live& live, Count& count, __m256d sum, __m256d limit)
    {
        // A live lane holds -1 as an integer: counted in integers, off the
        // floating-point adder, which is the busiest unit here.
        count = _mm256_sub_epi64(count, live);
        live = _mm256_andnot_si256(_mm256_castpd_si256(_mm256_cmp_pd(sum, limit, _CMP_GT_OQ)), live);
    }

    static bool AnyInside(Live live) { return !_mm256_testz_si256(live, live); }

    static void StoreSteps(Live live, Count count, std::int32_t* out)
    {
        const __m256i escaped = _mm256_andnot_si256(live, count);
        // The low halves of the four counts.
        const __m256i low = _mm256_permutevar8x32_epi32(escaped, _mm256_set_epi32(7, 5, 3, 1, 6, 4, 2, 0));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm256_castsi256_si128(low));
    }
};

struct Avx2Log2 {
    static constexpr std::size_t kLanes = 4;
    using D = __m256d;
    using I = __m256i;
    static D Load(const double* p) { return _mm256_loadu_pd(p); }
    static void Store(double* p, D x) { _mm256_storeu_pd(p, x); }
    static D Set(double x) { return _mm256_set1_pd(x); }
    static D Add(D a, D b) { return _mm256_add_pd(a, b); }
    static D Sub(D a, D b) { return _mm256_sub_pd(a, b); }
    static D Mul(D a, D b) { return _mm256_mul_pd(a, b); }
    static D Div(D a, D b) { return _mm256_div_pd(a, b); }
    static I SetI(std::uint64_t n) { return _mm256_set1_epi64x(static_cast<long long>(n)); }
    static I AddI(I a, I b) { return _mm256_add_epi64(a, b); }
    static I SubI(I a, I b) { return _mm256_sub_epi64(a, b); }
    static I OrI(I a, I b) { return _mm256_or_si256(a, b); }
    static I ShiftRight52(I a) { return _mm256_srli_epi64(a, 52); }
    static I ShiftLeft52(I a) { return _mm256_slli_epi64(a, 52); }
    static I Bits(D x) { return _mm256_castpd_si256(x); }
    static D FromBits(I a) { return _mm256_castsi256_pd(a); }
    static unsigned NormalLanes(D x)
    {
        const D normal = _mm256_and_pd(_mm256_cmp_pd(x, Set(0x1p-1022), _CMP_GE_OQ),
                                       _mm256_cmp_pd(x, Set(0x1.fffffffffffffp+1023), _CMP_LE_OQ));
        return static_cast<unsigned>(_mm256_movemask_pd(normal));
    }
};

}  // namespace

VEXMIRA_ESCAPE_KERNEL_ENTRIES(Avx2)

void Log2Avx2(const double* in, double* out, std::size_t count)
{
    log2_driver::Run<Avx2Log2>(in, out, count);
}

// PaletteColourReference four positions at a time: the same operations on
// the same values (the floor as the reference takes it, the position in
// 1/256 of entries small enough for 32 bits), the entries gathered, and
// each 64-bit product of an entry (< 2^48) and a weight (<= 256) made of
// two 32-bit halves, which AVX2 multiplies.
void PaletteAvx2(const PaletteTable& table, const double* positions, std::uint32_t* out, std::size_t count)
{
    const __m256d inverseSize = _mm256_set1_pd(table.inverseSize);
    const __m256d fixedSize = _mm256_set1_pd(table.fixedSize);
    const __m256d low = _mm256_set1_pd(-0x1p50);
    const __m256d high = _mm256_set1_pd(0x1p50);
    const __m128i fixedLast = _mm_set1_epi32(table.fixedLast);
    const __m256i full = _mm256_set1_epi64x(256);
    const __m256i half = _mm256_set1_epi64x((std::int64_t{128} << 40) | (std::int64_t{128} << 20) | 128);
    const __m256i byte = _mm256_set1_epi64x(0xFF);
    const __m256i lows = _mm256_setr_epi32(0, 2, 4, 6, 0, 2, 4, 6);
    const auto* entries = reinterpret_cast<const long long*>(table.entries);
    const auto times = [](__m256i value, __m256i weight) {
        return _mm256_add_epi64(_mm256_mul_epu32(value, weight),
                                _mm256_slli_epi64(_mm256_mul_epu32(_mm256_srli_epi64(value, 32), weight), 32));
    };
    std::size_t p = 0;
    for (; p + 4 <= count; p += 4) {
        __m256d loops = _mm256_mul_pd(_mm256_loadu_pd(positions + p), inverseSize);
        const __m256d good =
            _mm256_and_pd(_mm256_cmp_pd(loops, low, _CMP_GT_OQ), _mm256_cmp_pd(loops, high, _CMP_LT_OQ));
        loops = _mm256_and_pd(loops, good);
        const __m256d fraction = _mm256_sub_pd(loops, _mm256_floor_pd(loops));
        const __m128i fixed = _mm_min_epi32(_mm256_cvttpd_epi32(_mm256_mul_pd(fraction, fixedSize)), fixedLast);
        const __m128i k = _mm_srli_epi32(fixed, 8);
        const __m256i t = _mm256_cvtepu32_epi64(_mm_and_si128(fixed, _mm_set1_epi32(255)));
        const __m256i a = _mm256_i32gather_epi64(entries, k, 8);
        const __m256i b = _mm256_i32gather_epi64(entries, _mm_add_epi32(k, _mm_set1_epi32(1)), 8);
        const __m256i c = _mm256_srli_epi64(
            _mm256_add_epi64(_mm256_add_epi64(times(a, _mm256_sub_epi64(full, t)), times(b, t)), half), 8);
        const __m256i rgb =
            _mm256_or_si256(_mm256_and_si256(c, byte),
                            _mm256_or_si256(_mm256_slli_epi64(_mm256_and_si256(_mm256_srli_epi64(c, 20), byte), 8),
                                            _mm256_slli_epi64(_mm256_and_si256(_mm256_srli_epi64(c, 40), byte), 16)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + p),
                         _mm256_castsi256_si128(_mm256_permutevar8x32_epi32(rgb, lows)));
    }
    // The scalar file's reference: an inline copy compiled here could serve
    // the other files' calls too.
    PaletteScalar(table, positions + p, out + p, count - p);
}

}  // namespace vexmira
