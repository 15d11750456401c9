// What a host does around capabilities: an open session, containers built in handles the way
// a host builds them, and the containers the source hands back, read field by field.
#pragma once
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <vector>

#include "CCapMgr.h"
#include "CCapability.h"
#include "MacMemory.h"
#include "TWAIN/TWAIN.h"
#include "sCapDesc.h"
#include "tpm.h"

inline TW_UINT16 HostStatus() {
  TW_STATUS st{};
  tpm::Dispatch(nullptr, DG_CONTROL, DAT_STATUS, MSG_GET, reinterpret_cast<char*>(&st));
  return st.ConditionCode;
}

// The registry of an open source as the description table builds it, before the controller
// applies its session defaults and the saved settings (those are the session tests').
class HostSession : public ::testing::Test {
 protected:
  void SetUp() override {
    TW_IDENTITY source{};
    source.Id = 7;
    tpm::Open(source);
    (new CCapMgr)->MakeCapability(sCapDesc, sNumOfCapDesc);
    tpm::SetState(kTwainStateSourceOpen);
  }
  void TearDown() override {
    tpm::SetState(kTwainStateFrameworkOpen);
    tpm::Close();  // the registry goes with the session
  }
};

// A TW_CAPABILITY whose container is freed with it.
struct HostCap {
  TW_CAPABILITY cap{};
  explicit HostCap(TW_UINT16 id, TW_UINT16 conType = 0xFFFF, Handle h = nullptr) {
    cap.Cap = id;
    cap.ConType = conType;
    cap.hContainer = reinterpret_cast<TW_HANDLE>(h);
  }
  ~HostCap() { Free(); }
  HostCap(const HostCap&) = delete;
  HostCap& operator=(const HostCap&) = delete;
  void Free() {
    if (cap.hContainer) DisposeHandle(reinterpret_cast<Handle>(cap.hContainer));
    cap.hContainer = nullptr;
  }
  TW_UINT16 Send(TW_UINT16 msg) {
    return tpm::Dispatch(nullptr, DG_CONTROL, DAT_CAPABILITY, msg, reinterpret_cast<char*>(&cap));
  }
  Handle handle() const { return reinterpret_cast<Handle>(cap.hContainer); }
  long Size() const { return handle() ? long(GetHandleSize(handle())) : -1; }
  template <class T>
  T At(size_t offset) const {
    T v{};
    std::memcpy(&v, *handle() + offset, sizeof v);
    return v;
  }
  TW_UINT16 ItemType() const { return At<TW_UINT16>(0); }
  TW_UINT32 Item() const { return At<TW_UINT32>(offsetof(TW_ONEVALUE, Item)); }
};

inline Handle NewContainerHandle(size_t size) {
  Handle h = NewHandleClear(Size(size));
  EXPECT_NE(h, nullptr);
  return h;
}

inline Handle OneValue(TW_UINT16 type, TW_UINT32 item) {
  Handle h = NewContainerHandle(sizeof(TW_ONEVALUE));
  std::memcpy(*h, &type, 2);
  std::memcpy(*h + offsetof(TW_ONEVALUE, Item), &item, 4);
  return h;
}

inline Handle OneValueBytes(TW_UINT16 type, const void* bytes, size_t n, size_t handleSize = 0) {
  Handle h = NewContainerHandle(handleSize ? handleSize : offsetof(TW_ONEVALUE, Item) + n);
  std::memcpy(*h, &type, 2);
  std::memcpy(*h + offsetof(TW_ONEVALUE, Item), bytes, n);
  return h;
}

// Items at the item type's size; a NumItems other than the list's size when asked.
inline Handle Enumeration(TW_UINT16 type, const std::vector<TW_UINT32>& items, TW_UINT32 current,
                          TW_UINT32 byDefault, long numItems = -1) {
  size_t size = CCapability::GetCapSize(type);
  Handle h = NewContainerHandle(offsetof(TW_ENUMERATION, ItemList) + items.size() * size);
  TW_UINT32 words[3] = {numItems < 0 ? TW_UINT32(items.size()) : TW_UINT32(numItems), current, byDefault};
  std::memcpy(*h, &type, 2);
  std::memcpy(*h + offsetof(TW_ENUMERATION, NumItems), words, sizeof words);
  for (size_t i = 0; i < items.size(); ++i)
    CCapability::CopyItem(items[i], *h + offsetof(TW_ENUMERATION, ItemList) + i * size, type);
  return h;
}

inline Handle Array(TW_UINT16 type, const std::vector<TW_UINT32>& items) {
  size_t size = CCapability::GetCapSize(type);
  Handle h = NewContainerHandle(offsetof(TW_ARRAY, ItemList) + items.size() * size);
  TW_UINT32 n = TW_UINT32(items.size());
  std::memcpy(*h, &type, 2);
  std::memcpy(*h + offsetof(TW_ARRAY, NumItems), &n, 4);
  for (size_t i = 0; i < items.size(); ++i)
    CCapability::CopyItem(items[i], *h + offsetof(TW_ARRAY, ItemList) + i * size, type);
  return h;
}

inline Handle Range(TW_UINT16 type, TW_UINT32 min, TW_UINT32 max, TW_UINT32 step, TW_UINT32 def, TW_UINT32 cur) {
  Handle h = NewContainerHandle(sizeof(TW_RANGE));
  TW_UINT32 words[5] = {min, max, step, def, cur};
  std::memcpy(*h, &type, 2);
  std::memcpy(*h + offsetof(TW_RANGE, MinValue), words, sizeof words);
  return h;
}
