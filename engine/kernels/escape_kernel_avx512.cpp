// Compiled with -mavx512f -mavx512vl: the primitives of the shared driver
// for eight lanes, with the lanes still inside held in a mask register,
// instantiated below with traits of internal linkage so that none of its
// code is shared with files built for another instruction set.
#include "engine/kernels/escape_kernels.h"

#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "engine/kernels/escape_kernel_driver.h"

// GCC 12 takes the deliberately undefined vectors inside its own AVX-512
// conversion and shift intrinsics for uninitialised variables.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#endif

namespace vexmira {

namespace {

struct Avx512 {
    // Measured on Zen 4: the shorter double step wants fewer.
    static constexpr int kVectors = 8;
    static constexpr int kVectorsDouble = 6;

    using Doubles = __m512d;
    using Live = __mmask8;
    using Count = __m256i;  // 32-bit counts: a narrower addition

    static __m256 Narrow(__m512d x) { return _mm512_cvtpd_ps(x); }
    static __m512d Widen(__m256 x) { return _mm512_cvtps_pd(x); }
    static Live AllInside() { return 0xFF; }
    static Live InsideFromBits(unsigned bits) { return static_cast<Live>(bits); }
    static Count NoCount() { return _mm256_setzero_si256(); }
    static __m512d Keep(Live live, __m512d old, __m512d value) { return _mm512_mask_mov_pd(old, live, value); }

    // "Not greater" keeps a lane whose sum is not a number, as the
    // reference does.
    static void Test(Live& live, Count& count, __m512d sum, __m512d limit)
    {
        count = _mm256_mask_add_epi32(count, live, count, _mm256_set1_epi32(1));
        live = _mm512_mask_cmp_pd_mask(live, sum, limit, _CMP_NGT_UQ);
    }

    static bool AnyInside(Live live) { return live != 0; }

    static void StoreSteps(Live live, Count count, std::int32_t* out)
    {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), _mm256_maskz_mov_epi32(static_cast<Live>(~live), count));
    }
};

struct Avx512Log2 {
    static constexpr std::size_t kLanes = 8;
    using D = __m512d;
    using I = __m512i;
    static D Load(const double* p) { return _mm512_loadu_pd(p); }
    static void Store(double* p, D x) { _mm512_storeu_pd(p, x); }
    static D Set(double x) { return _mm512_set1_pd(x); }
    static D Add(D a, D b) { return _mm512_add_pd(a, b); }
    static D Sub(D a, D b) { return _mm512_sub_pd(a, b); }
    static D Mul(D a, D b) { return _mm512_mul_pd(a, b); }
    static D Div(D a, D b) { return _mm512_div_pd(a, b); }
    static I SetI(std::uint64_t n) { return _mm512_set1_epi64(static_cast<long long>(n)); }
    static I AddI(I a, I b) { return _mm512_add_epi64(a, b); }
    static I SubI(I a, I b) { return _mm512_sub_epi64(a, b); }
    static I OrI(I a, I b) { return _mm512_or_si512(a, b); }
    static I ShiftRight52(I a) { return _mm512_srli_epi64(a, 52); }
    static I ShiftLeft52(I a) { return _mm512_slli_epi64(a, 52); }
    static I Bits(D x) { return _mm512_castpd_si512(x); }
    static D FromBits(I a) { return _mm512_castsi512_pd(a); }
    static unsigned NormalLanes(D x)
    {
        return _mm512_cmp_pd_mask(x, Set(0x1p-1022), _CMP_GE_OQ) &
               _mm512_cmp_pd_mask(x, Set(0x1.fffffffffffffp+1023), _CMP_LE_OQ);
    }
};

}  // namespace

VEXMIRA_ESCAPE_KERNEL_ENTRIES(Avx512)

void Log2Avx512(const double* in, double* out, std::size_t count)
{
    log2_driver::Run<Avx512Log2>(in, out, count);
}

// PaletteColourReference eight positions at a time, as PaletteAvx2 reads it
// (the 64-bit multiply of AVX-512 is not in the instructions this file may
// use).
void PaletteAvx512(const PaletteTable& table, const double* positions, std::uint32_t* out, std::size_t count)
{
    const __m512d inverseSize = _mm512_set1_pd(table.inverseSize);
    const __m512d fixedSize = _mm512_set1_pd(table.fixedSize);
    const __m512d low = _mm512_set1_pd(-0x1p50);
    const __m512d high = _mm512_set1_pd(0x1p50);
    const __m256i fixedLast = _mm256_set1_epi32(table.fixedLast);
    const __m512i full = _mm512_set1_epi64(256);
    const __m512i half = _mm512_set1_epi64((std::int64_t{128} << 40) | (std::int64_t{128} << 20) | 128);
    const __m512i byte = _mm512_set1_epi64(0xFF);
    const auto* entries = reinterpret_cast<const long long*>(table.entries);
    const auto times = [](__m512i value, __m512i weight) {
        return _mm512_add_epi64(_mm512_mul_epu32(value, weight),
                                _mm512_slli_epi64(_mm512_mul_epu32(_mm512_srli_epi64(value, 32), weight), 32));
    };
    std::size_t p = 0;
    for (; p + 8 <= count; p += 8) {
        __m512d loops = _mm512_mul_pd(_mm512_loadu_pd(positions + p), inverseSize);
        const __mmask8 good = _mm512_cmp_pd_mask(loops, low, _CMP_GT_OQ) & _mm512_cmp_pd_mask(loops, high, _CMP_LT_OQ);
        loops = _mm512_maskz_mov_pd(good, loops);
        const __m512d fraction =
            _mm512_sub_pd(loops, _mm512_roundscale_pd(loops, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC));
        const __m256i fixed = _mm256_min_epi32(_mm512_cvttpd_epi32(_mm512_mul_pd(fraction, fixedSize)), fixedLast);
        const __m256i k = _mm256_srli_epi32(fixed, 8);
        const __m512i t = _mm512_cvtepu32_epi64(_mm256_and_si256(fixed, _mm256_set1_epi32(255)));
        const __m512i a = _mm512_i32gather_epi64(k, entries, 8);
        const __m512i b = _mm512_i32gather_epi64(_mm256_add_epi32(k, _mm256_set1_epi32(1)), entries, 8);
        const __m512i c = _mm512_srli_epi64(
            _mm512_add_epi64(_mm512_add_epi64(times(a, _mm512_sub_epi64(full, t)), times(b, t)), half), 8);
        const __m512i rgb =
            _mm512_or_si512(_mm512_and_si512(c, byte),
                            _mm512_or_si512(_mm512_slli_epi64(_mm512_and_si512(_mm512_srli_epi64(c, 20), byte), 8),
                                            _mm512_slli_epi64(_mm512_and_si512(_mm512_srli_epi64(c, 40), byte), 16)));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + p), _mm512_cvtepi64_epi32(rgb));
    }
    // The scalar file's reference: an inline copy compiled here could serve
    // the other files' calls too.
    PaletteScalar(table, positions + p, out + p, count - p);
}

}  // namespace vexmira
