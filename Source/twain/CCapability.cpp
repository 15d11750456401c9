/*
 * Carries capability values between the driver's 32-bit words and the handle-based containers a
 * TWAIN host reads and writes. Reading goes through HostContainer, which checks the handle, and
 * then a CopyItem that widens the item. Writing goes NewContainer, copy, EndContainer, and the
 * handle stays locked between the first and the last. GetCapSize steers the conversions, so an
 * item type it doesn't know converts to nothing.
 */
#include "CCapability.h"

#include <cstddef>
#include <cstring>
#include <new>

#include "CTwException.h"
#include "MacMemory.h"
#include "kNewPtr.h"

// The declared type keeps what the constructor was given, while mItemType may later follow the
// host's.
CCapability::CCapability(UInt32 id, UInt16 containerType, UInt16 itemType, bool readOnly, CapCallbackProc callback)
    : mCapID(id),
      mContainerType(containerType),
      mDeclaredItemType(itemType),
      mItemType(itemType),
      mReadOnly(readOnly),
      mCallback(callback) {}

CCapability::~CCapability() = default;

void* CCapability::operator new(size_t size) {
  char* block = kNewPtr(long(size));
  if (!block) throw std::bad_alloc();
  return block;
}

void CCapability::operator delete(void* block) { kDisposePtr(static_cast<char*>(block)); }

bool CCapability::SetItem(TW_CAPABILITY*) {
  mAppSetting = true;
  return false;
}

UInt32 CCapability::GetCapSize(UInt16 itemType) {
  switch (itemType) {
    case TWTY_INT8:
    case TWTY_UINT8: return 1;
    case TWTY_INT16:
    case TWTY_UINT16:
    case TWTY_BOOL: return 2;
    case TWTY_INT32:
    case TWTY_UINT32:
    case TWTY_FIX32: return 4;
    case TWTY_FRAME: return 16;
    case TWTY_STR32: return 32;
    case TWTY_STR64: return 64;
    case TWTY_STR128: return 128;
    case TWTY_STR255: return 256;
    case TWTY_FSSPEC: return 70;
    case TWTY_DOUBLE: return 8;
    case TWTY_DATA16: return 16;
    case TWTY_CMMPROFINFO: return 640;
    default: return 0;
  }
}

// Sign-extends 1- and 2-byte items, unsigned types included: 0x8000 as TWTY_UINT16 becomes
// 0xFFFF8000. Writing the word back with CopyItem keeps the low bytes alone, so the item's own
// bits survive the round trip.
UInt32 CCapability::GetItemValue(UInt32 value, UInt16 itemType) {
  switch (GetCapSize(itemType)) {
    case 1: return UInt32(SInt32(SInt8(value & 0xFF)));
    case 2: return UInt32(SInt32(SInt16(value & 0xFFFF)));
    case 4: return value;
    default: return 0;
  }
}

void CCapability::CopyItem(UInt32 value, void* destination, UInt16 itemType) {
  UInt8 b = UInt8(value);
  UInt16 h = UInt16(value);
  switch (GetCapSize(itemType)) {
    case 1: std::memcpy(destination, &b, 1); break;
    case 2: std::memcpy(destination, &h, 2); break;
    case 4: std::memcpy(destination, &value, 4); break;
    default: break;
  }
}

void CCapability::CopyItem(UInt32 value, UInt32* destination, UInt16 itemType) {
  UInt8* d = reinterpret_cast<UInt8*>(destination);
  UInt32 size = GetCapSize(itemType);
  if (size != 1 && size != 2 && size != 4) return;
  // `d` is a byte pointer, which selects the void* overload and not this one again. The 2-byte
  // value 5 is written at offsets 0 and 2 and gives 0x00050005.
  for (UInt32 at = 0; at < 4; at += size) CopyItem(value, d + at, itemType);
}

void CCapability::CopyItem(const void* source, UInt32* destination, UInt16 itemType, bool combine) {
  const UInt8* s = static_cast<const UInt8*>(source);
  UInt32 size = GetCapSize(itemType);
  if (size == 4) {
    std::memcpy(destination, s, 4);
    return;
  }
  if (size != 1 && size != 2) return;
  UInt32 word = 0;
  // With combine, all four bytes are scanned, so a host that filled just one half of the word is
  // still understood: halves 5 and 0 give 5, as do 5 and 5.
  for (UInt32 at = 0; at < (combine ? 4u : size); at += size) {
    if (size == 1) {
      word |= UInt32(SInt32(SInt8(s[at])));
    } else {
      SInt16 half;
      std::memcpy(&half, s + at, 2);
      word |= UInt32(SInt32(half));
    }
  }
  *destination = word;
}

void CCapability::CopyItem(const void* source, void* destination, UInt16 itemType) {
  std::memcpy(destination, source, GetCapSize(itemType));
}

const char* CCapability::HostContainer(const TW_CAPABILITY* cap, UInt64 need) {
  if (!cap || !cap->hContainer || !*cap->hContainer) CTwException::Throw(TWRC_FAILURE, TWCC_BADVALUE);
  Size size = GetHandleSize(reinterpret_cast<Handle>(cap->hContainer));
  // The sign is tested first because a negative size cast to UInt64 would pass as a huge one.
  if (size < 0 || UInt64(size) < need) CTwException::Throw(TWRC_FAILURE, TWCC_BADVALUE);
  return *cap->hContainer;
}

bool CCapability::RunCallback(EMsg msg, TW_CAPABILITY* cap) { return mCallback && mCallback(msg, cap, this); }

namespace {

// Relies on TWAIN numbering its numeric types from 0 (TWTY_INT8) to 7 (TWTY_FIX32), with
// TWTY_FRAME next.
bool IsNumber(UInt16 itemType) { return itemType <= TWTY_FIX32; }

}  // namespace

bool CCapability::FitsItemType(UInt16 own, UInt16 host) { return host == own || (IsNumber(own) && IsNumber(host)); }

void CCapability::CheckContainerType(const TW_CAPABILITY* cap, bool accepted) const {
  // Tested before `accepted`, which callers compute as false for a null structure; that case must
  // report a bad value, not a bad operation.
  if (!cap) CTwException::Throw(TWRC_FAILURE, TWCC_BADVALUE);
  if (!accepted) CTwException::Throw(TWRC_CHECKSTATUS, TWCC_CAPBADOPERATION);
  // Every container opens with its item type. One the value cannot take would be read at the
  // wrong size and answered back so: refused before anything changes.
  TW_UINT16 hostType;
  std::memcpy(&hostType, HostContainer(cap, sizeof hostType), sizeof hostType);
  if (!FitsItemType(mItemType, hostType)) CTwException::Throw(TWRC_FAILURE, TWCC_BADVALUE);
}

char* CCapability::NewContainer(TW_CAPABILITY* cap, UInt16 containerType, UInt64 size) {
  if (!cap) CTwException::Throw(TWRC_FAILURE, TWCC_BADVALUE);
  // A size beyond a signed 32-bit count takes the same failure path as an allocation that fails,
  // before the host's structure is touched.
  Handle h = size <= 0x7FFFFFFF ? NewHandleClear(Size(size)) : nullptr;
  ThrowIfTwNil_(h);
  HLock(h);
  cap->ConType = containerType;
  cap->hContainer = reinterpret_cast<TW_HANDLE>(h);
  return *h;
}

void CCapability::EndContainer(TW_CAPABILITY* cap) { HUnlock(reinterpret_cast<Handle>(cap->hContainer)); }

void CCapability::WriteOneValue(TW_CAPABILITY* cap, UInt32 value) {
  char* p = NewContainer(cap, TWON_ONEVALUE, sizeof(TW_ONEVALUE));
  TW_UINT16 type = mItemType;
  UInt32 item = 0;
  CopyItem(value, &item, type);
  std::memcpy(p + offsetof(TW_ONEVALUE, ItemType), &type, sizeof type);
  std::memcpy(p + offsetof(TW_ONEVALUE, Item), &item, sizeof item);
  EndContainer(cap);
}
