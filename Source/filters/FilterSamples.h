// What the filter modules share about their input: the document types they accept, how they
// read a sample (16-bit samples are in the machine's order at any alignment, read through
// memcpy; a sample's 8-bit level is its high byte), and loops built twice, for AVX2 and for
// the baseline, of which the loader picks the one the processor runs.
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

inline uint16_t Load16(const uint8_t* p) { return uint16_t(Get<uint16_t>(p)); }
inline void Store16(uint8_t* p, uint16_t v) { std::memcpy(p, &v, 2); }

// A sample of S bytes: its 8-bit level and its full value.
template <int S>
inline uint8_t Level(const uint8_t* p) {
  return S == 1 ? *p : uint8_t(Load16(p) >> 8);
}
template <int S>
inline uint32_t Full(const uint8_t* p) {
  return S == 1 ? *p : Load16(p);
}

// The upper nibble of a document type is all a filter looks at: none, text, illustration,
// photo or not recognised.
inline bool IsKnownDocumentType(uint16_t documentType) {
  switch (documentType & 0xF000) {
    case 0x0000:
    case 0x1000:
    case 0x2000:
    case 0x3000:
    case 0xF000:
      return true;
    default:
      return false;
  }
}

}  // namespace FilterSamples
