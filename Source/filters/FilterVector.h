// Loops of the filters' row kernels are built twice, for AVX2 and for the baseline, and the
// loader picks the build the processor runs.
#pragma once

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define KORA_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define KORA_VECTOR_CLONES
#endif
