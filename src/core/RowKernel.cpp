/*
 * Asks the processor's feature flags whether a kernel's instruction set runs here; Avx512 needs
 * both F and BW, and other builds have Plain only.
 */
#include "core/RowKernel.h"

bool HasRowKernel(TRowKernel kernel) {
  if (kernel == TRowKernel::Plain) return true;
#if TARMOLA_X86
  __builtin_cpu_init();
  if (kernel == TRowKernel::Sse2) return __builtin_cpu_supports("sse2");
  if (kernel == TRowKernel::Avx2) return __builtin_cpu_supports("avx2");
  return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
#else
  return false;
#endif
}
