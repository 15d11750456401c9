/*
 * Turns the simple-mode record between host order and big-endian, field by field and in place.
 * Both directions walk the same three offset lists and then the four crop doubles, so a field
 * added to the record needs its offset in a list here to be converted. On a little-endian host the
 * two directions undo each other, and converting twice the same way scrambles the record.
 */
#include "SSimUiInfo.h"

#include <cstring>

#include "UByteOrder.h"

using namespace SSimUiInfo;

namespace {
constexpr size_t kWords[] = {kVersionAt, kColorModeAt, kLightPathAt, kImageSourceAt, kUnitAt};
constexpr size_t kHalves[] = {kDescreenAt, kUnsharpMaskAt, kSwapModeAt};
constexpr size_t kPairs[] = {kPurposeAt, kOutputSizeAt};

constexpr bool kHostIsBig = __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__;

template <class T>
T Host(const char* p) {
  // Goes through memcpy because the record is plain bytes: a cast pointer would break the aliasing
  // rules and could be misaligned.
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
template <class T>
void PutHost(char* p, T v) {
  std::memcpy(p, &v, sizeof v);
}
UInt8* Bytes(char* p) { return reinterpret_cast<UInt8*>(p); }

unsigned long long SwapHalves(unsigned long long v) {
  // A big-endian host already holds the stored order. Elsewhere 0x0000000200000001 becomes
  // 0x0200000001000000: each half is reversed, but the ids keep their places, which a full 64-bit
  // swap would exchange.
  if (kHostIsBig) return v;
  const auto swap32 = [](unsigned long long w) {
    return (w & 0xFF) << 24 | (w & 0xFF00) << 8 | (w >> 8 & 0xFF00) | (w >> 24 & 0xFF);
  };
  return swap32(v >> 32 & 0xFFFFFFFF) << 32 | swap32(v & 0xFFFFFFFF);
}
}  // namespace

unsigned long long UInt64_SwapBigToHost(unsigned long long value) { return SwapHalves(value); }
unsigned long long UInt64_SwapHostToBig(unsigned long long value) { return SwapHalves(value); }

void GetUIInfoSwapHostToBig(char** handle) {
  if (!handle || !*handle) return;
  char* r = *handle;
  for (size_t at : kWords) UByteOrder::PutU32BE(Bytes(r + at), Host<UInt32>(r + at));
  for (size_t at : kHalves) UByteOrder::PutU16BE(Bytes(r + at), Host<UInt16>(r + at));
  // Two separate ids each: the halves stay in their order.
  for (size_t at : kPairs) PutHost(r + at, UInt64_SwapHostToBig(Host<unsigned long long>(r + at)));
  for (size_t i = 0; i < 4; ++i) UByteOrder::PutF64BE(Bytes(r + kCropAt + 8 * i), Host<double>(r + kCropAt + 8 * i));
}

void SetUIInfoSwapBigToHost(char* r) {
  if (!r) return;
  for (size_t at : kWords) PutHost(r + at, UInt32(UByteOrder::GetU32BE(Bytes(r + at))));
  for (size_t at : kHalves) PutHost(r + at, UInt16(UByteOrder::GetU16BE(Bytes(r + at))));
  for (size_t at : kPairs) PutHost(r + at, UInt64_SwapBigToHost(Host<unsigned long long>(r + at)));
  for (size_t i = 0; i < 4; ++i) PutHost(r + kCropAt + 8 * i, UByteOrder::GetF64BE(Bytes(r + kCropAt + 8 * i)));
}
