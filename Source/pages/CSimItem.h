// An item of the simple-mode tree: an image source, a purpose or an output size, with the
// items that may follow it. Every item made from a descriptor is registered and the registry
// owns it; sub-item arrays do not, so one item may sit under several parents. Each tree has a
// registry of its own, so that two pages alive never release or find each other's items.
#pragma once
#include "MacTypes.h"
#include "Menus.h"
#include "SSimItemDesc.h"
#include "TArray.h"

class CSimItem {
 public:
  CSimItem();  // a temporary container, not registered
  explicit CSimItem(const SSimItemDesc& desc);
  virtual ~CSimItem();
  CSimItem(const CSimItem&) = delete;
  CSimItem& operator=(const CSimItem&) = delete;

  UInt32 GetItemID() const { return mID; }
  unsigned char* GetItemName(unsigned char* out) const;
  void SetItemName(const unsigned char* name);
  TArray<CSimItem*>* GetSubItems() const { return mSubItems; }
  long GetSubItemCount() const { return mSubItems ? mSubItems->GetCount() : 0; }

  void AddSubItem(CSimItem* item);
  void RemoveSubItem(CSimItem* item);
  long GetIndex(long id) const;  // 1-based, 0 when absent
  CSimItem* FindSubItem(long id) const;
  // Menu entry i shows sub-item i, with the item's address as its reference constant.
  void BuildMenu(MenuRef menu) const;

  // The host-order descriptor of the item; the disk image is PutSimItemDesc of it.
  virtual void Flatten(SSimItemDesc* desc) const;

  static void FindItemByCategory(unsigned long category, CSimItem* parent);
  static CSimItem* FindItem(unsigned long category, unsigned long mask, unsigned long value);
  static CSimItem* FindItem(unsigned long id);
  static void Release();

  // The registry that new items join and that the searches and Release look through: the
  // newest open tree's, another one's for the time of an StSimItemRegistry, or, with no tree
  // open, a registry of loose items.
  static TArray<CSimItem*>* sSimItems;
  static void OpenRegistry(TArray<CSimItem*>* registry);
  // Releases the registry's items and forgets it.
  static void CloseRegistry(TArray<CSimItem*>* registry);
  static bool IsOpenRegistry(const TArray<CSimItem*>* registry);
  TArray<CSimItem*>* GetRegistry() const { return mRegistry; }

 protected:
  // The name of a descriptor without one, from the category's string list.
  void TakeListName(const SSimItemDesc& desc, short list);

  UInt32 mID = 0;
  Str255 mName = {};
  TArray<CSimItem*>* mSubItems = nullptr;

 private:
  TArray<CSimItem*>* mRegistry = nullptr;
};

// Makes a registry current for a scope (null: leaves it as it is).
class StSimItemRegistry {
 public:
  explicit StSimItemRegistry(TArray<CSimItem*>* registry);
  ~StSimItemRegistry();
  StSimItemRegistry(const StSimItemRegistry&) = delete;
  StSimItemRegistry& operator=(const StSimItemRegistry&) = delete;

 private:
  TArray<CSimItem*>* mSaved;
};
