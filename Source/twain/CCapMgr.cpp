/*
 * Builds capability objects from table rows, owns them, and gives the driver static access to
 * their values. AddCapability picks the class by container type and GetCapability finds an object
 * by id. The static functions work on the registry constructed last, so one must exist before they
 * have any effect. Values cross between fixed-point and integer form only when caller and
 * capability differ in that respect.
 */
#include "CCapMgr.h"

#include <cmath>

#include "CCapArray.h"
#include "CCapEnum.h"
#include "CCapOneValue.h"
#include "CCapRange.h"
#include "CTwException.h"
#include "CapExtendedOneValue.h"
#include "UTwHelper.h"

CCapMgr* CCapMgr::sCurrentCapMgr = nullptr;

namespace {

bool IsFix32(SInt32 itemType) { return itemType == TWTY_FIX32; }

// The caller wants the value as held, or both sides are alike.
bool PassesUnchanged(const CCapability* c, SInt32 itemType) {
  // Two types that are both not TWTY_FIX32 count as alike, so the word passes without a range
  // check.
  return itemType == -1 || IsFix32(c->GetItemType()) == IsFix32(itemType);
}

double Fix32Value(unsigned long word) { return UTwHelper::Fix32ToFloat(UTwHelper::WordToFix32(UInt32(word))); }

unsigned long UIntToFix32(unsigned long word) {
  // The number passes through a float, which holds whole numbers exactly up to 2^24; TW_FIX32
  // itself has a signed 16-bit whole part.
  return UTwHelper::Fix32ToWord(UTwHelper::FloatToFix32(float(UInt32(word))));
}

// Truncated toward zero as unsigned: negative gives 0, 2^32 and above 0xFFFFFFFF.
unsigned long Fix32ToUInt(unsigned long word) {
  // For example 200.75 gives 200 and -1.5 gives 0.
  double v = std::trunc(Fix32Value(word));
  if (!(v > 0)) return 0;
  return v >= 4294967295.0 ? 0xFFFFFFFFul : (unsigned long)v;
}

}  // namespace

CCapMgr::CCapMgr() { sCurrentCapMgr = this; }

CCapMgr::~CCapMgr() {
  for (CCapability* c : mCaps) delete c;
  // An older registry may be destroyed after a newer one took its place; the test keeps the newer
  // one registered.
  if (sCurrentCapMgr == this) sCurrentCapMgr = nullptr;
}

void CCapMgr::MakeCapability(const SMakeCapParam* rows, UInt32 count) {
  try {
    for (UInt32 i = 0; i < count; ++i) AddCapability(rows[i]);
  } catch (...) {
    // This also replaces a CTwException thrown by a constructor, so its own condition code is lost
    // to the caller.
    CTwException::Throw(TWRC_FAILURE, TWCC_LOWMEMORY);
  }
}

void CCapMgr::AddCapability(const SMakeCapParam& row) {
  // The word view is meant for one-value and range rows only; the other two kinds point to a
  // structure.
  const UInt32* words = static_cast<const UInt32*>(row.data);
  bool ro = row.readOnly != 0;
  CCapability* c = nullptr;
  switch (row.containerType) {
    case TWON_ENUMERATION: {
      const auto* e = static_cast<const SCapEnumData*>(row.data);
      c = new CCapEnum(row.capID, row.itemType, e->items, e->count, e->defaultIndex, e->currentIndex, ro, row.callback);
      break;
    }
    case TWON_ARRAY: {
      const auto* a = static_cast<const SCapArrayData*>(row.data);
      c = new CCapArray(row.capID, row.itemType, a->items, a->count, ro, row.callback);
      break;
    }
    case TWON_RANGE:
      c = new CCapRange(row.capID, row.itemType, words[0], words[1], words[2], words[3], words[4], ro, row.callback);
      break;
    case TWON_ONEVALUE: {
      UInt32 size = CCapability::GetCapSize(row.itemType);
      // Items above four bytes do not fit the single word of CCapOneValue, so the other class gets
      // the data address and size instead.
      if (size <= 4)
        c = new CCapOneValue(row.capID, row.itemType, words[0], ro, row.callback);
      else
        c = new CapExtendedOneValue(row.capID, row.itemType, row.data, size, ro, row.callback);
      break;
    }
    // A row of another container type is skipped silently, and a later look-up of its id finds
    // nothing.
    default: return;
  }
  try {
    // Until push_back succeeds only this pointer owns the object, so a failed insertion must
    // delete it before passing the exception on.
    mCaps.push_back(c);
  } catch (...) {
    delete c;
    throw;
  }
}

CCapability* CCapMgr::GetCapability(UInt32 id, bool mustExist) const {
  // A linear search in the order of adding: of two rows with the same id, the later one is not
  // reachable here.
  for (CCapability* c : mCaps)
    if (c->GetCapID() == id) return c;
  if (mustExist) CTwException::Throw(TWRC_FAILURE, TWCC_BADCAP);
  return nullptr;
}

CCapMgr* CCapMgr::GetCapMgr() { return sCurrentCapMgr; }

unsigned long CCapMgr::GetCapValue(UInt32 id, SInt32 itemType) {
  if (!sCurrentCapMgr) return 0;
  CCapability* c = sCurrentCapMgr->GetCapability(id, true);
  unsigned long value = c->GetCurrentValue();
  if (PassesUnchanged(c, itemType)) return value;
  // A fixed-point value goes through SInt32 here, so a negative one is not forced to 0 as it is by
  // Fix32ToUInt in GetCapDefaultValue.
  if (IsFix32(c->GetItemType())) return UInt32(EdgeCast_<SInt32>(Fix32Value(value)));
  return UIntToFix32(value);
}

void CCapMgr::SetCapValue(UInt32 id, unsigned long value, SInt32 itemType) {
  if (!sCurrentCapMgr) return;
  CCapability* c = sCurrentCapMgr->GetCapability(id, true);
  // The value is converted to the capability's own form: the integer 300 is stored in a TWTY_FIX32
  // capability as 300.0.
  if (!PassesUnchanged(c, itemType)) value = IsFix32(c->GetItemType()) ? UIntToFix32(value) : Fix32ToUInt(value);
  c->SetCurrentValue(value);
}

unsigned long CCapMgr::GetCapDefaultValue(UInt32 id, SInt32 itemType) {
  if (!sCurrentCapMgr) return 0;
  CCapability* c = sCurrentCapMgr->GetCapability(id, true);
  unsigned long value = c->GetDefaultValue();
  if (PassesUnchanged(c, itemType)) return value;
  return IsFix32(c->GetItemType()) ? Fix32ToUInt(value) : UIntToFix32(value);
}

void CCapMgr::SetAppSettingFlag(UInt32 id, bool flag) {
  if (!sCurrentCapMgr) return;
  sCurrentCapMgr->GetCapability(id, true)->SetApplicationSettingFlag(flag);
}

bool CCapMgr::GetAppSettingFlag(UInt32 id) {
  if (!sCurrentCapMgr) return false;
  return sCurrentCapMgr->GetCapability(id, true)->GetApplicationSettingFlag();
}
