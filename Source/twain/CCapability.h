// The base of the capability containers: id, container type, item type, read-only flag,
// callback and application-setting flag, the host's GET and SET entries and the driver's
// value access, and the item routines the containers share.
#pragma once
#include <cstddef>

#include "MacTypes.h"
#include "TWAIN/TWAIN.h"

// Private item types.
constexpr TW_UINT16 TWTY_FSSPEC = 0xFF01;
constexpr TW_UINT16 TWTY_DOUBLE = 0xFF02;
constexpr TW_UINT16 TWTY_DATA16 = 0xFF03;
constexpr TW_UINT16 TWTY_CMMPROFINFO = 0xFF04;

// What a callback is called for.
enum EMsg : SInt32 {
  kMsgBeforeGet = 0,
  kMsgBeforeSet = 1,
  kMsgAfterGet = 2,
  kMsgAfterSet = 3,
};

class CCapability;
// Before GET or SET, true means the callback did the work; after, the result is returned.
typedef bool (*CapCallbackProc)(EMsg msg, TW_CAPABILITY* cap, CCapability* capability);

// Values pass as one word; items larger than 4 bytes pass as the address of their bytes, so
// the word is as wide as an address. 32-bit items come back in the low 32 bits.
static_assert(sizeof(unsigned long) >= sizeof(void*), "a value word holds an address");

class CCapability {
 public:
  CCapability(UInt32 id, UInt16 containerType, UInt16 itemType, bool readOnly, CapCallbackProc callback);
  virtual ~CCapability();
  CCapability(const CCapability&) = delete;
  CCapability& operator=(const CCapability&) = delete;

  // Containers live in the driver's zero-filled memory blocks.
  static void* operator new(size_t size);
  static void operator delete(void* block);

  virtual bool GetItem(TW_CAPABILITY* cap) = 0;
  virtual bool SetItem(TW_CAPABILITY* cap);
  virtual bool GetCurrentItem(TW_CAPABILITY* cap) = 0;
  virtual bool GetDefaultItem(TW_CAPABILITY* cap) = 0;
  virtual unsigned long GetCurrentValue() const = 0;
  virtual void SetCurrentValue(unsigned long value) = 0;
  virtual unsigned long GetDefaultValue() const = 0;

  UInt32 GetCapID() const { return mCapID; }
  UInt16 GetContainerType() const { return mContainerType; }
  UInt16 GetItemType() const { return mItemType; }
  bool IsReadOnly() const { return mReadOnly; }
  bool GetApplicationSettingFlag() const { return mAppSetting; }
  void SetApplicationSettingFlag(bool flag) { mAppSetting = flag; }

  static UInt32 GetCapSize(UInt16 itemType);
  // Whether a host's item type fits a value of this type: the same type, or any number (the
  // integers, TWTY_BOOL and TWTY_FIX32) for a number.
  static bool FitsItemType(UInt16 own, UInt16 host);
  static UInt32 GetItemValue(UInt32 value, UInt16 itemType);
  // The item's 1, 2 or 4 bytes, once.
  static void CopyItem(UInt32 value, void* destination, UInt16 itemType);
  // A TW_ONEVALUE Item word: 2-byte items twice, 1-byte items four times.
  static void CopyItem(UInt32 value, UInt32* destination, UInt16 itemType);
  // A 1-, 2- or 4-byte item into a word; with combine, replicated parts are ORed together.
  static void CopyItem(const void* source, UInt32* destination, UInt16 itemType, bool combine);
  static void CopyItem(const void* source, void* destination, UInt16 itemType);

  // The host's container bytes, refused with (TWRC_FAILURE, TWCC_BADVALUE) when the structure
  // or its handle is missing or holds fewer than `need` bytes.
  static const char* HostContainer(const TW_CAPABILITY* cap, UInt64 need);

 protected:
  bool RunCallback(EMsg msg, TW_CAPABILITY* cap);
  // The SET check of every container: a container type it does not take is refused, and so
  // is an item type its value does not fit.
  void CheckContainerType(const TW_CAPABILITY* cap, bool accepted) const;
  // A new cleared handle of `size` bytes stored in the host's structure, locked while filled.
  static char* NewContainer(TW_CAPABILITY* cap, UInt16 containerType, UInt64 size);
  static void EndContainer(TW_CAPABILITY* cap);
  // Writes a TW_ONEVALUE of the current item type holding `value`.
  void WriteOneValue(TW_CAPABILITY* cap, UInt32 value);

  // Ends an accepted SET: raises the application-setting flag and runs the after-SET callback.
  // When that refuses, undo() puts the container's values back and the flag is restored.
  template <class Undo>
  bool Commit(TW_CAPABILITY* cap, Undo undo) {
    bool flag = mAppSetting;
    try {
      CCapability::SetItem(cap);
      return RunCallback(kMsgAfterSet, cap);
    } catch (...) {
      undo();
      mAppSetting = flag;
      throw;
    }
  }

  UInt32 mCapID;
  UInt16 mContainerType;
  UInt16 mDeclaredItemType;
  UInt16 mItemType;
  bool mReadOnly;
  CapCallbackProc mCallback;
  bool mAppSetting = false;
};
