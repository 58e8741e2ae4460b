#pragma once

#include <cmath>

#include "core/RowVectors.h"

// The square roots of a stretch of values, the same as std::sqrt gives one
// by one, a few at a time (a loop of std::sqrt stays one at a time for
// errno's sake). For the row kernels that inline them: the plain one, the
// AVX2 one and the AVX-512 one.
inline void SqrtRowPlain(const double* q, double* root, int count) {
  int i = 0;
#if TARMOLA_X86
  for (; i + 2 <= count; i += 2) _mm_storeu_pd(root + i, _mm_sqrt_pd(_mm_loadu_pd(q + i)));
#endif
  for (; i < count; ++i) root[i] = std::sqrt(q[i]);
}

#if TARMOLA_X86
TARMOLA_AVX2_ATTR inline void SqrtRowAvx2(const double* q, double* root, int count) {
  int i = 0;
  for (; i + 4 <= count; i += 4) _mm256_storeu_pd(root + i, _mm256_sqrt_pd(_mm256_loadu_pd(q + i)));
  for (; i < count; ++i) _mm_store_sd(root + i, _mm_sqrt_sd(_mm_setzero_pd(), _mm_load_sd(q + i)));
}

TARMOLA_AVX512_ATTR inline void SqrtRowAvx512(const double* q, double* root, int count) {
  int i = 0;
  for (; i + 8 <= count; i += 8) _mm512_storeu_pd(root + i, _mm512_sqrt_pd(_mm512_loadu_pd(q + i)));
  for (; i < count; ++i) _mm_store_sd(root + i, _mm_sqrt_sd(_mm_setzero_pd(), _mm_load_sd(q + i)));
}
#endif
