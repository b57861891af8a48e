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

}  // namespace vexmira
