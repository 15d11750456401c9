// A capability container the source handed over, read within its size and freed when done.
#pragma once
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "CapNames.h"
#include "MacMemory.h"
#include "TWAIN/TWAIN.h"

// Takes over the handle and frees it with the object. Offsets count from the start of the block,
// and the readers check them through Has, so a short or missing container gives 0, "?" or 0xFFFF
// instead of a read past its end.
class Container {
 public:
  // The handle in cap is not cleared: build just one Container from it and do not dispose of it
  // elsewhere. A null one leaves mSize at 0.
  explicit Container(const TW_CAPABILITY& cap) : mHandle(reinterpret_cast<Handle>(cap.hContainer)) {
    if (mHandle && *mHandle) mSize = TW_UINT32(GetHandleSize(mHandle));
  }
  ~Container() {
    if (mHandle) DisposeHandle(mHandle);
  }
  Container(const Container&) = delete;
  Container& operator=(const Container&) = delete;

  // Compared by subtraction because offset + size could wrap: 0xFFFFFFFE + 4 is 2 in 32 bits.
  bool Has(TW_UINT32 offset, TW_UINT32 size) const { return mSize >= offset && mSize - offset >= size; }
  // Checks nothing; call Has first.
  const char* At(TW_UINT32 offset) const { return *mHandle + offset; }
  TW_UINT32 Word(TW_UINT32 offset) const {
    TW_UINT32 w = 0;
    if (Has(offset, 4)) std::memcpy(&w, At(offset), 4);
    return w;
  }
  TW_UINT16 Half(TW_UINT32 offset) const {
    TW_UINT16 h = 0;
    if (Has(offset, 2)) std::memcpy(&h, At(offset), 2);
    return h;
  }
  // 0 is TWTY_INT8, so a missing type is 0xFFFF, for which ItemSize gives 0.
  TW_UINT16 Type() const { return Has(0, 2) ? Half(0) : TW_UINT16(0xFFFF); }
  std::string Id(TW_UINT32 offset) const {
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%04X", Half(offset));
    return hex;
  }
  // One item at an offset, as text.
  std::string Item(TW_UINT32 offset, TW_UINT16 type) const {
    TW_UINT32 size = ItemSize(type);
    if (!size || !Has(offset, size)) return "?";
    const char* p = At(offset);
    char text[300];
    switch (type) {
      case TWTY_INT8: std::snprintf(text, sizeof text, "%d", int(TW_INT8(p[0]))); break;
      case TWTY_UINT8: std::snprintf(text, sizeof text, "%u", unsigned(TW_UINT8(p[0]))); break;
      case TWTY_INT16: {
        TW_INT16 v;
        std::memcpy(&v, p, 2);
        std::snprintf(text, sizeof text, "%d", int(v));
        break;
      }
      case TWTY_UINT16:
      case TWTY_BOOL: {
        TW_UINT16 v;
        std::memcpy(&v, p, 2);
        std::snprintf(text, sizeof text, "%u", unsigned(v));
        break;
      }
      case TWTY_INT32: std::snprintf(text, sizeof text, "%d", TW_INT32(Word(offset))); break;
      case TWTY_UINT32: std::snprintf(text, sizeof text, "%u", Word(offset)); break;
      case TWTY_FIX32: return Fix32(offset);
      case TWTY_FRAME:
        return "(" + Fix32(offset) + ", " + Fix32(offset + 4) + ", " + Fix32(offset + 8) + ", " + Fix32(offset + 12) +
               ")";
      case TWTY_STR32:
      case TWTY_STR64:
      case TWTY_STR128:
      case TWTY_STR255: {
        // The first byte is the length; a TWTY_STR32 that claims 200 is cut to the 31 characters
        // it has room for.
        size_t n = std::min<size_t>(TW_UINT8(p[0]), size - 1);
        return "\"" + std::string(p + 1, n) + "\"";
      }
      case 0xFF02: {
        double d;
        std::memcpy(&d, p, 8);
        std::snprintf(text, sizeof text, "%g", d);
        break;
      }
      default: {
        // These types have no reader here, so only the size and whether the bytes are all zero is
        // told.
        bool zero = true;
        for (TW_UINT32 i = 0; i < size; ++i) zero = zero && p[i] == 0;
        std::snprintf(text, sizeof text, "<%u bytes%s>", size, zero ? ", zero" : "");
        break;
      }
    }
    return text;
  }

  // A number item at an offset (an integer or TW_FIX32); 0 for any other.
  double Number(TW_UINT32 offset, TW_UINT16 type) const {
    const TW_UINT32 size = ItemSize(type);
    if (!size || size > 4 || !Has(offset, size)) return 0;
    TW_UINT32 w = 0;
    // Fills the low bytes of w, as a little-endian machine lays them out; the masks below rely on
    // it.
    std::memcpy(&w, At(offset), size);
    switch (type) {
      case TWTY_INT8: return TW_INT8(w & 0xFF);
      case TWTY_INT16: return TW_INT16(w & 0xFFFF);
      case TWTY_INT32: return TW_INT32(w);
      case TWTY_UINT8: return w & 0xFF;
      case TWTY_UINT16:
      case TWTY_BOOL: return w & 0xFFFF;
      case TWTY_UINT32: return w;
      // The low half is the signed whole part, the high half a fraction added upward: 0x8000FFFF
      // is -1 + 0.5 = -0.5.
      case TWTY_FIX32: return TW_INT16(w & 0xFFFF) + (w >> 16) / 65536.0;
      default: return 0;
    }
  }

 private:
  std::string Fix32(TW_UINT32 offset) const {
    TW_UINT32 w = Word(offset);
    char text[32];
    std::snprintf(text, sizeof text, "%g", TW_INT16(w & 0xFFFF) + (w >> 16) / 65536.0);
    return text;
  }

  Handle mHandle;
  TW_UINT32 mSize = 0;
};
