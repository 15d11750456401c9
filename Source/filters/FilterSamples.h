// What the filters' row kernels share: samples read through memcpy (16-bit rows may start at
// odd addresses), and loops built twice, for AVX2 and for the baseline, of which the loader
// picks the one the processor runs.
#pragma once
#include <cstdint>
#include <cstring>

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define KORA_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define KORA_VECTOR_CLONES
#endif

namespace FilterSamples {

template <typename T>
inline uint32_t Get(const uint8_t* p) {
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

}  // namespace FilterSamples
