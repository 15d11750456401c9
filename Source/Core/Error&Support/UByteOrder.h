// The one byte-order helper: records on disk and on the wire are read and written field by
// field through it, never by casting structures. Big-endian unless a format says otherwise.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace UByteOrder {

inline uint16_t GetU16BE(const uint8_t* p) { return uint16_t(p[0] << 8 | p[1]); }
inline uint32_t GetU32BE(const uint8_t* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}
inline uint16_t GetU16LE(const uint8_t* p) { return uint16_t(p[1] << 8 | p[0]); }
inline uint32_t GetU32LE(const uint8_t* p) {
  return uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}
inline void PutU16BE(uint8_t* p, uint16_t v) {
  p[0] = uint8_t(v >> 8);
  p[1] = uint8_t(v);
}
inline void PutU32BE(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v >> 24);
  p[1] = uint8_t(v >> 16);
  p[2] = uint8_t(v >> 8);
  p[3] = uint8_t(v);
}
inline void PutU16LE(uint8_t* p, uint16_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}
inline void PutU32LE(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
  p[2] = uint8_t(v >> 16);
  p[3] = uint8_t(v >> 24);
}
inline double GetF64BE(const uint8_t* p) {
  uint64_t bits = uint64_t(GetU32BE(p)) << 32 | GetU32BE(p + 4);
  double d;
  std::memcpy(&d, &bits, sizeof d);
  return d;
}
inline void PutF64BE(uint8_t* p, double d) {
  uint64_t bits;
  std::memcpy(&bits, &d, sizeof d);
  PutU32BE(p, uint32_t(bits >> 32));
  PutU32BE(p + 4, uint32_t(bits));
}

// Records kept in host order with the offsets of their stored form are turned to and from
// big-endian in place, run by run of fields of one width; an 8-byte width is an f64.
struct SFieldRun {
  uint16_t count;
  uint8_t width;
};

template <size_t N>
constexpr size_t RunBytes(const SFieldRun (&runs)[N]) {
  size_t n = 0;
  for (const SFieldRun& r : runs) n += size_t(r.count) * r.width;
  return n;
}

template <class T, T (*Read)(const uint8_t*), void (*Write)(uint8_t*, T)>
void SwapAs(uint8_t* p, bool toBig) {
  T v;
  if (toBig) {
    std::memcpy(&v, p, sizeof v);
    Write(p, v);
  } else {
    v = Read(p);
    std::memcpy(p, &v, sizeof v);
  }
}

inline void SwapField(uint8_t* p, uint8_t width, bool toBig) {
  switch (width) {
    case 2: SwapAs<uint16_t, GetU16BE, PutU16BE>(p, toBig); break;
    case 4: SwapAs<uint32_t, GetU32BE, PutU32BE>(p, toBig); break;
    case 8: SwapAs<double, GetF64BE, PutF64BE>(p, toBig); break;
    default: break;
  }
}

template <size_t N>
void SwapRuns(uint8_t* p, const SFieldRun (&runs)[N], bool toBig) {
  for (const SFieldRun& r : runs)
    for (uint16_t i = 0; i < r.count; ++i, p += r.width) SwapField(p, r.width, toBig);
}

// A field of such a record while it is in host order.
template <class T>
T GetHost(const uint8_t* record, size_t offset) {
  T v;
  std::memcpy(&v, record + offset, sizeof v);
  return v;
}
template <class T>
void PutHost(uint8_t* record, size_t offset, T v) {
  std::memcpy(record + offset, &v, sizeof v);
}

}  // namespace UByteOrder

// A bounds-checked cursor over a byte image. A read past the end fails, yields zero and
// leaves the reader failed, so a parser can read a whole record and check Ok() once.
class CByteReader {
 public:
  CByteReader(const void* data, size_t size, bool bigEndian = true)
      : mData(static_cast<const uint8_t*>(data)), mSize(data ? size : 0), mBig(bigEndian) {}

  bool Ok() const { return mOk; }
  size_t Pos() const { return mPos; }
  size_t Size() const { return mSize; }
  size_t Remaining() const { return mSize - mPos; }

  bool Seek(size_t pos) { return Check(pos <= mSize) && (mPos = pos, true); }
  bool Skip(size_t n) { return Check(n <= Remaining()) && (mPos += n, true); }
  uint8_t U8() { return Check(Remaining() >= 1) ? mData[mPos++] : 0; }
  int8_t S8() { return int8_t(U8()); }
  uint16_t U16() {
    if (!Check(Remaining() >= 2)) return 0;
    uint16_t v = mBig ? UByteOrder::GetU16BE(mData + mPos) : UByteOrder::GetU16LE(mData + mPos);
    mPos += 2;
    return v;
  }
  int16_t S16() { return int16_t(U16()); }
  uint32_t U32() {
    if (!Check(Remaining() >= 4)) return 0;
    uint32_t v = mBig ? UByteOrder::GetU32BE(mData + mPos) : UByteOrder::GetU32LE(mData + mPos);
    mPos += 4;
    return v;
  }
  int32_t S32() { return int32_t(U32()); }
  double F64() {
    uint64_t hi = U32(), lo = U32();
    uint64_t bits = mBig ? (hi << 32 | lo) : (lo << 32 | hi);
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
  }
  bool Bytes(void* out, size_t n) {
    if (!Check(n <= Remaining())) {
      if (out && n) std::memset(out, 0, n);
      return false;
    }
    if (n) std::memcpy(out, mData + mPos, n);
    mPos += n;
    return true;
  }

 private:
  bool Check(bool cond) {
    if (!cond) mOk = false;
    return mOk;
  }
  const uint8_t* mData;
  size_t mSize;
  size_t mPos = 0;
  bool mBig;
  bool mOk = true;
};

// Builds a byte image field by field.
class CByteWriter {
 public:
  explicit CByteWriter(bool bigEndian = true) : mBig(bigEndian) {}

  const std::vector<uint8_t>& Bytes() const { return mOut; }
  size_t Size() const { return mOut.size(); }
  void U8(uint8_t v) { mOut.push_back(v); }
  void S8(int8_t v) { U8(uint8_t(v)); }
  void U16(uint16_t v) {
    uint8_t b[2];
    mBig ? UByteOrder::PutU16BE(b, v) : UByteOrder::PutU16LE(b, v);
    mOut.insert(mOut.end(), b, b + 2);
  }
  void S16(int16_t v) { U16(uint16_t(v)); }
  void U32(uint32_t v) {
    uint8_t b[4];
    mBig ? UByteOrder::PutU32BE(b, v) : UByteOrder::PutU32LE(b, v);
    mOut.insert(mOut.end(), b, b + 4);
  }
  void S32(int32_t v) { U32(uint32_t(v)); }
  void F64(double d) {
    uint64_t bits;
    std::memcpy(&bits, &d, sizeof d);
    if (mBig) {
      U32(uint32_t(bits >> 32));
      U32(uint32_t(bits));
    } else {
      U32(uint32_t(bits));
      U32(uint32_t(bits >> 32));
    }
  }
  void Bytes(const void* p, size_t n) {
    const uint8_t* b = static_cast<const uint8_t*>(p);
    mOut.insert(mOut.end(), b, b + n);
  }
  void Zeros(size_t n) { mOut.insert(mOut.end(), n, 0); }

 private:
  std::vector<uint8_t> mOut;
  bool mBig;
};
