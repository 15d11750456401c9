// The custom output sizes in the settings file's resource fork.
#include <cstring>
#include <new>
#include <vector>

#include "CCommonRoutine.h"
#include "COutputSizeItem.h"
#include "CPurposeItem.h"
#include "CSimItemTree.h"
#include "MacMemory.h"
#include "Resources.h"
#include "UResourceMgr.h"

namespace {
constexpr ResType kCustomType = FOUR_CHAR("Cust");
constexpr UInt32 kPurposeCategory = 0x20000000;

// A missing file is accepted too: FSMakeFSSpec still fills in the spec with fnfErr, and saving
// needs that spec to make the file.
bool SettingsFile(FSSpec& spec) {
  short v;
  SInt32 d;
  if (kFindPrefDriverFolder(&v, &d, false) != noErr) return false;
  Str255 name;
  GetIndString(name, kDriverFileNamesList, 2);
  const OSErr err = FSMakeFSSpec(v, d, name, &spec);
  return err == noErr || err == fnfErr;
}

// Null for a null item, for another kind of item and for a fixed size.
COutputSizeItem* AsCustomSize(CSimItem* item) {
  auto* size = dynamic_cast<COutputSizeItem*>(item);
  return size && size->IsCustomItem() ? size : nullptr;
}
}  // namespace

// The print bit is tested first, so a purpose with both bits set uses resource 0.
long CSimItemTree::GetCustomItemResID(CSimItem* item) {
  auto* purpose = dynamic_cast<CPurposeItem*>(item);
  if (!purpose) return -1;
  if (purpose->IsPrintItem()) return 0;
  if (purpose->IsScreenItem()) return 1;
  return -1;
}

void CSimItemTree::AppendCustomOutputSizeItem(CSimItem* purpose) {
  const long id = GetCustomItemResID(purpose);
  if (id < 0) return;
  // Opening a resource file makes it the current one; the saver puts the former one back on every
  // return.
  StCurResFile saver;
  FSSpec spec;
  if (!SettingsFile(spec)) return;
  const ResFileRefNum ref = FSpOpenResFile(&spec, fsRdWrPerm);
  if (ref == -1) return;
  // Get1Resource searches only the file just opened, so a resource of the same type and ID in
  // another open file is not picked up.
  if (Handle h = Get1Resource(kCustomType, ResID(id))) {
    // The new sizes join the purpose's registry, whichever tree is current, and so are released
    // with the purpose's own tree.
    StSimItemRegistry scope(purpose->GetRegistry());
    // A short resource gives only its whole slots.
    const Size size = GetHandleSize(h);
    // With 100-byte slots, 250 bytes give two slots; anything beyond ten slots is ignored.
    const long slots = size >= kCustomResourceSize ? kCustomSlots : long(size) / long(kSimItemDescSize);
    for (long i = 0; i < slots; ++i) {
      SSimItemDesc desc;
      // The handle is dereferenced afresh on each pass, because making an item allocates memory
      // and may move the block. A slot with ID 0 is empty.
      GetSimItemDesc(reinterpret_cast<const UInt8*>(*h) + i * long(kSimItemDescSize), desc);
      if (desc.id != 0) purpose->AddSubItem(new COutputSizeItem(desc));
    }
    ReleaseResource(h);
  }
  CloseResFile(ref);
}

// Packs the custom sizes into the first slots in menu order and writes the whole resource. Three
// sizes fill bytes 0 to 299, and the zeros after them read back as empty slots. Custom sizes after
// the tenth are not saved.
void CSimItemTree::OnSaveOutputSizeMenu(CSimItem* purpose) {
  const long id = GetCustomItemResID(purpose);
  if (id < 0) return;
  std::vector<UInt8> buffer;
  try {
    buffer.assign(size_t(kCustomResourceSize), 0);
  } catch (const std::bad_alloc&) {
    return;  // nothing saved
  }
  long slot = 0;
  if (TArray<CSimItem*>* subs = purpose->GetSubItems()) {
    for (ArrayIndexT i = 1; i <= subs->GetCount() && slot < kCustomSlots; ++i) {
      COutputSizeItem* size = AsCustomSize((*subs)[i]);
      if (!size) continue;
      SSimItemDesc desc;
      size->Flatten(&desc);
      PutSimItemDesc(desc, buffer.data() + slot * long(kSimItemDescSize));
      ++slot;
    }
  }

  FSSpec spec;
  if (!SettingsFile(spec)) return;
  {
    // A settings file made here carries the driver's icon.
    StCurResFile saver;
    // Opened only to learn whether the file exists. It is closed again before SetResource, which
    // works from the spec.
    const ResFileRefNum ref = FSpOpenResFile(&spec, fsRdWrPerm);
    if (ref != -1)
      CloseResFile(ref);
    else
      SetCustomIcon(spec, kDriverIconFamily);
  }
  const bool written = SetResource(spec, kCustomType, short(id), buffer.data(), buffer.size());
  if (written) SyncOutputSizeItem(purpose);
}

// Gives the other purposes of the same kind this purpose's custom sizes in place of their own. The
// items themselves are shared, not copied, and those taken out stay in the registry until it is
// released.
void CSimItemTree::SyncOutputSizeItem(CSimItem* item) {
  auto* purpose = dynamic_cast<CPurposeItem*>(item);
  if (!purpose) return;
  std::vector<CSimItem*> customs;
  if (TArray<CSimItem*>* subs = purpose->GetSubItems())
    for (ArrayIndexT i = 1; i <= subs->GetCount(); ++i)
      if (AsCustomSize((*subs)[i])) customs.push_back((*subs)[i]);

  // The purposes of the purpose's own tree.
  TArray<CSimItem*>* registry = purpose->GetRegistry();
  for (ArrayIndexT i = 1; i <= registry->GetCount(); ++i) {
    auto* other = dynamic_cast<CPurposeItem*>((*registry)[i]);
    if (!other || other == purpose || !(other->GetItemID() & kPurposeCategory)) continue;
    const bool sameKind = other->GetItemID() == purpose->GetItemID() ||
                          (other->IsPrintItem() && purpose->IsPrintItem()) ||
                          (other->IsScreenItem() && purpose->IsScreenItem());
    if (!sameKind) continue;
    // Runs backwards so that a removal does not shift entries still to be checked. RemoveItemsAt
    // takes the count first, then the position.
    if (TArray<CSimItem*>* subs = other->GetSubItems())
      for (ArrayIndexT j = subs->GetCount(); j >= 1; --j)
        if (AsCustomSize((*subs)[j])) subs->RemoveItemsAt(1, j);
    for (CSimItem* size : customs) other->AddSubItem(size);
  }
}
