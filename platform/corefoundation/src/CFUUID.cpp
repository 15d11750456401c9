/*
 * Makes CF objects that hold 16-byte UUIDs, from text or raw bytes, and hands the bytes back. The
 * two create calls allocate a new object each time, even for equal bytes. The constant call goes
 * through a process-wide list under a lock, so equal bytes give the same pointer.
 */
#include <cctype>
#include <cstring>
#include <mutex>
#include <vector>

#include "CFInternal.h"
#include "CoreFoundation/CFUUID.h"

struct __CFUUID : KoraCFObject {
  explicit __CFUUID(const CFUUIDBytes& b) : KoraCFObject(kKoraCFUUID), bytes(b) {}
  bool Equal(const KoraCFObject& o) const override {
    return o.typeID == kKoraCFUUID && std::memcmp(&static_cast<const __CFUUID&>(o).bytes, &bytes, 16) == 0;
  }
  CFUUIDBytes bytes;
};

namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = char(std::tolower(static_cast<unsigned char>(c)));
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Accepts exactly 36 characters in groups of 8-4-4-4-12 hex digits of either case. The groups have
// even lengths, so a digit pair never straddles a hyphen or runs past the end. On failure, out may
// be partly written.
bool Parse(const std::string& text, UInt8 out[16]) {
  if (text.size() != 36) return false;
  size_t k = 0;
  for (size_t i = 0; i < 36;) {
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      if (text[i] != '-') return false;
      ++i;
      continue;
    }
    int hi = HexValue(text[i]), lo = HexValue(text[i + 1]);
    if (hi < 0 || lo < 0) return false;
    // The first digit is the high half: "C0" gives 12 << 4 | 0, which is 0xC0.
    out[k++] = UInt8(hi << 4 | lo);
    i += 2;
  }
  return k == 16;
}

CFUUIDBytes FromArray(const UInt8 b[16]) {
  CFUUIDBytes u;
  std::memcpy(&u, b, 16);
  return u;
}

std::mutex gConstLock;
std::vector<__CFUUID*>& Constants() {
  static auto* v = new std::vector<__CFUUID*>();  // lives as long as the process
  return *v;
}

CFUUIDRef Constant(const CFUUIDBytes& b) {
  // Held across both search and insertion; otherwise two threads could each add an object for the
  // same bytes.
  std::lock_guard<std::mutex> g(gConstLock);
  for (__CFUUID* u : Constants())
    if (std::memcmp(&u->bytes, &b, 16) == 0) return u;
  auto* u = new __CFUUID(b);
  u->immortal = true;
  Constants().push_back(u);
  return u;
}

// The IUnknown identifier is made at load, so leak counts taken later do not see it appear.
const UInt8 kIUnknownBytes[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0x46};
const CFUUIDRef kIUnknown = Constant(FromArray(kIUnknownBytes));

}  // namespace

extern "C" {

CFTypeID CFUUIDGetTypeID(void) { return kKoraCFUUID; }

CFUUIDRef CFUUIDCreateFromString(CFAllocatorRef, CFStringRef uuidStr) {
  // The type is checked before the cast-free read of the text; null or another type yields null.
  if (!uuidStr || CFGetTypeID(uuidStr) != kKoraCFString) return nullptr;
  UInt8 b[16];
  if (!Parse(TextOf(uuidStr), b)) return nullptr;
  return new __CFUUID(FromArray(b));
}

CFUUIDRef CFUUIDCreateFromUUIDBytes(CFAllocatorRef, CFUUIDBytes bytes) { return new __CFUUID(bytes); }

CFUUIDRef CFUUIDGetConstantUUIDWithBytes(CFAllocatorRef, UInt8 byte0, UInt8 byte1, UInt8 byte2, UInt8 byte3,
                                         UInt8 byte4, UInt8 byte5, UInt8 byte6, UInt8 byte7, UInt8 byte8,
                                         UInt8 byte9, UInt8 byte10, UInt8 byte11, UInt8 byte12, UInt8 byte13,
                                         UInt8 byte14, UInt8 byte15) {
  (void)kIUnknown;
  const UInt8 b[16] = {byte0, byte1, byte2,  byte3,  byte4,  byte5,  byte6,  byte7,
                       byte8, byte9, byte10, byte11, byte12, byte13, byte14, byte15};
  return Constant(FromArray(b));
}

CFUUIDBytes CFUUIDGetUUIDBytes(CFUUIDRef uuid) {
  // Null or a non-UUID object yields sixteen zero bytes, which a caller cannot tell from a real
  // all-zero UUID.
  if (!uuid || CFGetTypeID(uuid) != kKoraCFUUID) return CFUUIDBytes{};
  return uuid->bytes;
}

}  // extern "C"
