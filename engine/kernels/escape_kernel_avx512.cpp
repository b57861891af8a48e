// Compiled with -mavx512f -mavx512vl: the primitives of the shared driver
// for eight lanes, with the lanes still inside held in a mask register,
// instantiated below with traits of internal linkage so that none of its
// code is shared with files built for another instruction set.
#include "engine/kernels/escape_kernels.h"

#include <immintrin.h>

#include "engine/kernels/escape_kernel_driver.h"

// GCC 12 takes the deliberately undefined vectors inside its own AVX-512
// conversion intrinsics for uninitialised variables.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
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

}  // namespace

VEXMIRA_ESCAPE_KERNEL_ENTRIES(Avx512)

}  // namespace vexmira
