/*
 * Registers items, finds them by ID and shows an item's sub-items as a menu. The shared state is
 * sSimItems: the descriptor constructor joins it and the static searches and Release read it, so
 * it must point at the right tree beforehand. StSimItemRegistry switches it for a scope, and gOpen
 * supplies the registry to fall back on when a tree closes. An item remembers the registry it
 * joined and leaves it on deletion, so a registry must outlive its items.
 */
#include "CSimItem.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "Resources.h"
#include "USimLanguage.h"

namespace {
TArray<CSimItem*> gLooseItems;
// Open registries, oldest first.
std::vector<TArray<CSimItem*>*> gOpen;
}  // namespace

TArray<CSimItem*>* CSimItem::sSimItems = &gLooseItems;

// A registry that is already open is left alone: opening it again does not make it current.
void CSimItem::OpenRegistry(TArray<CSimItem*>* registry) {
  if (!registry || IsOpenRegistry(registry)) return;
  gOpen.push_back(registry);
  sSimItems = registry;
}

// With A opened before B, closing B makes A current, while closing A leaves B current. With none
// left, new items join gLooseItems.
void CSimItem::CloseRegistry(TArray<CSimItem*>* registry) {
  if (!registry || !IsOpenRegistry(registry)) return;
  {
    StSimItemRegistry scope(registry);
    Release();
  }
  gOpen.erase(std::remove(gOpen.begin(), gOpen.end(), registry), gOpen.end());
  if (sSimItems == registry) sSimItems = gOpen.empty() ? &gLooseItems : gOpen.back();
}

bool CSimItem::IsOpenRegistry(const TArray<CSimItem*>* registry) {
  return registry == &gLooseItems || std::find(gOpen.begin(), gOpen.end(), registry) != gOpen.end();
}

StSimItemRegistry::StSimItemRegistry(TArray<CSimItem*>* registry) : mSaved(CSimItem::sSimItems) {
  if (registry) CSimItem::sSimItems = registry;
}

StSimItemRegistry::~StSimItemRegistry() {
  // A registry closed during the scope is not made current again.
  if (CSimItem::IsOpenRegistry(mSaved)) CSimItem::sSimItems = mSaved;
}

CSimItem::CSimItem() = default;

CSimItem::CSimItem(const SSimItemDesc& desc) : mID(desc.id), mRegistry(sSimItems) {
  // The count includes the length byte. An overlong name is cut here, but its old length byte is
  // copied too, until the next line lowers it.
  std::memcpy(mName, desc.name, size_t(desc.name[0] > kSimItemNameMax ? kSimItemNameMax : desc.name[0]) + 1);
  if (mName[0] > kSimItemNameMax) mName[0] = kSimItemNameMax;
  mRegistry->AddItem(this);
}

CSimItem::~CSimItem() {
  if (mRegistry) mRegistry->Remove(this);
  delete mSubItems;
}

void CSimItem::TakeListName(const SSimItemDesc& desc, short list) {
  if (desc.name[0] == 0) GetIndString(mName, list, SInt16(desc.nameIndex));
}

unsigned char* CSimItem::GetItemName(unsigned char* out) const {
  std::memcpy(out, mName, size_t(mName[0]) + 1);
  return out;
}

void CSimItem::SetItemName(const unsigned char* name) {
  if (name) std::memcpy(mName, name, size_t(name[0]) + 1);
}

void CSimItem::AddSubItem(CSimItem* item) {
  if (!mSubItems) mSubItems = new TArray<CSimItem*>;
  mSubItems->AddItem(item);
}

void CSimItem::RemoveSubItem(CSimItem* item) {
  if (mSubItems) mSubItems->Remove(item);
}

// The cast lets a negative long find an ID with the top bit set: -1 matches 0xFFFFFFFF.
long CSimItem::GetIndex(long id) const {
  if (!mSubItems) return 0;
  for (ArrayIndexT i = 1; i <= mSubItems->GetCount(); ++i)
    if ((*mSubItems)[i]->GetItemID() == UInt32(id)) return i;
  return 0;
}

CSimItem* CSimItem::FindSubItem(long id) const {
  const long index = GetIndex(id);
  return index ? (*mSubItems)[ArrayIndexT(index)] : nullptr;
}

void CSimItem::BuildMenu(MenuRef menu) const {
  // Goes from the last entry down, since a deletion renumbers the entries after it.
  for (UInt16 i = CountMenuItems(menu); i >= 1; --i) DeleteMenuItem(menu, i);
  if (!mSubItems) return;
  static const unsigned char kPlaceholder[] = "\001X";
  for (ArrayIndexT i = 1; i <= mSubItems->GetCount(); ++i) {
    CSimItem* sub = (*mSubItems)[i];
    AppendMenu(menu, kPlaceholder);
    // Set after appending, so that no character of the name is read as a menu metacharacter.
    const UInt16 last = CountMenuItems(menu);
    SetMenuItemText(menu, last, sub->mName);
    SetMenuItemRefCon(menu, last, URefCon(sub));
  }
}

void CSimItem::Flatten(SSimItemDesc* desc) const {
  *desc = SSimItemDesc(mID, 0, nullptr, UInt32(0), UInt32(0), UInt32(0), 0);
  SetSimItemDescName(desc->name, mName, USimLanguage::IsJapanese());
}

void CSimItem::FindItemByCategory(unsigned long category, CSimItem* parent) {
  if (!parent) return;
  for (ArrayIndexT i = 1; i <= sSimItems->GetCount(); ++i)
    if ((*sSimItems)[i]->mID & category) parent->AddSubItem((*sSimItems)[i]);
}

// Any shared category bit is enough, but the masked bits must equal value exactly. Category
// 0x40000000, mask 0x00FFFFFF and value 4 find 0x40000004.
CSimItem* CSimItem::FindItem(unsigned long category, unsigned long mask, unsigned long value) {
  for (ArrayIndexT i = 1; i <= sSimItems->GetCount(); ++i) {
    CSimItem* item = (*sSimItems)[i];
    if ((item->mID & category) && (item->mID & mask) == value) return item;
  }
  return nullptr;
}

CSimItem* CSimItem::FindItem(unsigned long id) {
  for (ArrayIndexT i = 1; i <= sSimItems->GetCount(); ++i)
    if ((*sSimItems)[i]->mID == id) return (*sSimItems)[i];
  return nullptr;
}

// Sub-item arrays may still point at items already deleted here, so an item's destructor must not
// follow them.
void CSimItem::Release() {
  // Each item leaves the registry as it goes.
  while (sSimItems->GetCount() > 0) delete (*sSimItems)[sSimItems->GetCount()];
}
