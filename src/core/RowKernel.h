#pragma once

// The instruction sets the pixel row kernels come in, and the choice among
// them at run time: every row operation has a plain kernel and may have
// vector ones that give the same results.

#include <initializer_list>

#if defined(__x86_64__) || defined(__i386__)
#define TARMOLA_X86 1
#define TARMOLA_SSE2_ATTR __attribute__((target("sse2")))
#define TARMOLA_AVX2_ATTR __attribute__((target("avx2")))
#define TARMOLA_AVX512_ATTR __attribute__((target("avx512f,avx512bw")))
// A vector kernel in a TRowKernels table: null where the build has no code
// for it (the kernel's name is then not looked up).
#define TARMOLA_X86_KERNEL(kernel) kernel
#else
#define TARMOLA_X86_KERNEL(kernel) nullptr
#endif

// Avx512 stands for AVX-512 F with BW (the byte and word operations).
enum class TRowKernel { Plain, Sse2, Avx2, Avx512 };

// Whether this processor runs kernels of the instruction set (Plain always).
bool HasRowKernel(TRowKernel kernel);

// One row operation's kernels by instruction set; those this build has no
// code for are null.
template <typename Fn>
struct TRowKernels {
  Fn plain;
  Fn sse2;
  Fn avx2;
  Fn avx512;

  // Null when the processor or the build lacks the kernel.
  Fn For(TRowKernel kernel) const {
    if (!HasRowKernel(kernel)) return nullptr;
    switch (kernel) {
      case TRowKernel::Plain:
        return plain;
      case TRowKernel::Sse2:
        return sse2;
      case TRowKernel::Avx2:
        return avx2;
      case TRowKernel::Avx512:
        return avx512;
    }
    return nullptr;
  }

  // The widest kernel the processor runs.
  Fn Best() const {
    for (TRowKernel kernel : {TRowKernel::Avx512, TRowKernel::Avx2, TRowKernel::Sse2}) {
      if (Fn fn = For(kernel)) return fn;
    }
    return plain;
  }
};
