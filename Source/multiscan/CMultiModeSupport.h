// Small helpers the files of the multiple-document object share.
#pragma once
#include <cstdint>

#include "CCapMgr.h"
#include "EColorMode.h"
#include "MacMemory.h"
#include "PrivateCaps.h"
#include "UException.h"

namespace multimode {

// The memory manager's error, or memFullErr when it reports none.
inline short MemoryCode() {
  const OSErr err = MemError();
  return err != noErr ? err : memFullErr;
}

inline short CodeOf(const LException& e) { return e.GetErrorCode() ? short(e.GetErrorCode()) : short(-1); }

inline bool UIShown() { return Cap(kCapUIOff) == 0; }

// Bits of one pixel of a temporary file's rows in the scan colour mode; `other` for black and
// white and any mode the files do not hold.
inline uint32_t FileBitsPerPixel(EColorMode mode, uint32_t other) {
  switch (mode) {
    case kColorModeGray: return 8;
    case kColorModeGray16: return 16;
    case kColorModeColor:
    case kColorModeColorDoc: return 24;
    case kColorModeColor48: return 48;
    default: return other;
  }
}

}  // namespace multimode
