// The capability registry of the open session, built from the description table. Every part
// of the driver reads and writes its settings through the static value operations, which run
// no callback, ignore the read-only flag and leave the application-setting flag alone.
#pragma once
#include <vector>

#include "CCapability.h"

// One row of the description table. data, by container type:
//   one value of at most 4 bytes: one 32-bit word; larger: the item's bytes;
//   array: SCapArrayData; enumeration: SCapEnumData; range: five words, maximum, minimum,
//   step, default, current.
struct SMakeCapParam {
  UInt32 capID;
  UInt16 containerType;
  UInt16 itemType;
  void* data;
  UInt8 readOnly;
  CapCallbackProc callback;
};
struct SCapArrayData {
  UInt32 count;
  UInt32* items;
};
struct SCapEnumData {
  UInt32 count;
  UInt32 defaultIndex;
  UInt32 currentIndex;
  UInt32* items;
};

class CCapMgr {
 public:
  // The new registry becomes the current one.
  CCapMgr();
  ~CCapMgr();
  CCapMgr(const CCapMgr&) = delete;
  CCapMgr& operator=(const CCapMgr&) = delete;

  // Any failure is reported as (TWRC_FAILURE, TWCC_LOWMEMORY); rows added before it stay.
  void MakeCapability(const SMakeCapParam* rows, UInt32 count);
  void AddCapability(const SMakeCapParam& row);
  // The first container with the id; none, or (TWRC_FAILURE, TWCC_BADCAP) when it must exist.
  CCapability* GetCapability(UInt32 id, bool mustExist) const;

  static CCapMgr* GetCapMgr();

  // itemType says how the caller holds the value; -1 as the container holds it. Between
  // TWTY_FIX32 and any other type the value is converted. Without a registry the getters
  // answer 0 and the setters do nothing.
  static unsigned long GetCapValue(UInt32 id, SInt32 itemType);
  static void SetCapValue(UInt32 id, unsigned long value, SInt32 itemType);
  static unsigned long GetCapDefaultValue(UInt32 id, SInt32 itemType);
  static void SetAppSettingFlag(UInt32 id, bool flag);
  static bool GetAppSettingFlag(UInt32 id);

 private:
  std::vector<CCapability*> mCaps;
  static CCapMgr* sCurrentCapMgr;
};
