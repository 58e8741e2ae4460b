#pragma once

// What the vector row kernels share: the processor's vector operations and a
// test of whole vectors.

#include "core/RowKernel.h"

#if TARMOLA_X86
// GCC 12's AVX-512 intrinsics start from a self-initialised "undefined"
// vector, which it then reports as maybe uninitialised wherever one is inlined.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <immintrin.h>
#pragma GCC diagnostic pop

// Whether every 32-bit lane of x equals that of y.
#define TARMOLA_ALLEQ_SSE2(x, y) (_mm_movemask_epi8(_mm_cmpeq_epi32(x, y)) == 0xFFFF)
#define TARMOLA_ALLEQ_AVX2(x, y) (_mm256_movemask_epi8(_mm256_cmpeq_epi32(x, y)) == -1)
#define TARMOLA_ALLEQ_AVX512(x, y) (_mm512_cmpeq_epi32_mask(x, y) == 0xFFFF)
#endif
