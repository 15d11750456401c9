/*
 * Runs the simple page as a chain of three popups in which the image source offers purposes and
 * the purpose offers output sizes. A choice rebuilds the menu below it, picks a row there and
 * passes on to the next handler, until the crop and units are set. Resolution, colour mode, units
 * and filters go through the advanced and device pages. mState holds the chosen ids and the values
 * to give back when the mode ends, so ids must be updated in step with the popups. Menu rows point
 * at items of mTree, which must outlive them.
 */
#include "CPageSimple.h"

#include <cstring>
#include <vector>

#include "CCapMgr.h"
#include "CCustomItemWindow.h"
#include "CImageSourceItem.h"
#include "CImageValue.h"
#include "CImageView.h"
#include "CIop.h"
#include "CLumiformUI.h"
#include "CMessageSender.h"
#include "COutputSizeItem.h"
#include "CPageDev.h"
#include "CPageMain.h"
#include "CPurposeItem.h"
#include "ItemTables.h"
#include "LControl.h"
#include "LPopupButton.h"
#include "PrivateCaps.h"
#include "Resources.h"
#include "SMultiWizardData.h"
#include "SSimUiInfo.h"
#include "ShowMessage.h"
#include "StCurResAndSetLFResFile.h"
#include "StHideItem.h"
#include "StStopBroadcaster.h"
#include "StStopListener.h"
#include "TWAIN/TWAIN.h"
#include "UException.h"
#include "UIcons.h"
#include "UReanimator.h"
#include "USimLanguage.h"
#include "UUI.h"

CLumiformUI* CPageSimple::sMainUI = nullptr;

namespace {
// Item ids carry bit fields. For 0x1A000020 the kind mask leaves 0x02000000, a film source, and
// the film mask leaves 0x08000000, the type kFilmType1. For 0x16000010 the film mask leaves
// 0x04000000, the other type. 0x11000004 has kind 0x01000000 and is not film.
constexpr UInt32 kImageSourceCategory = 0x10000000;
constexpr UInt32 kSourceKind = 0x03000000;
constexpr UInt32 kKindFilm = 0x02000000;
constexpr UInt32 kFilmType = 0x0C000000;
constexpr UInt32 kFilmType1 = 0x08000000;
constexpr UInt32 kSourceFilm0 = 0x16000010;
constexpr UInt32 kSourceFilm1 = 0x1A000020;
constexpr UInt32 kSourceBW = 0x11000004;
constexpr UInt32 kSourceGrey = 0x11000008;
constexpr UInt32 kCapFilmBright = 0x1100;
constexpr UInt32 kCapFilmCropFree = 0x806D;
constexpr ResIDT kPageControls = 129;
constexpr long kSwapIcon = 20400;
constexpr short kCustomEntryText = 17083;
constexpr EDeviceType kFilmAdapterModel = EDeviceType(3);

// The page is built from the window's layout before the window learns its scanner.
CScanner* ControllerScanner() {
  CIop* iop = CIop::GetIop();
  return iop ? iop->GetScanner() : nullptr;
}

bool IsFilm(UInt32 id) { return (id & kSourceKind) == kKindFilm; }

void MenuText(LPopupButton* popup, long item, Str255 out) {
  // The text is emptied first, so a missing popup or a row outside the menu gives an empty string
  // that SameText can still compare.
  out[0] = 0;
  if (popup && item >= 1 && item <= CountMenuItems(popup->GetMacMenuH()))
    GetMenuItemText(popup->GetMacMenuH(), UInt16(item), out);
}

// Compares the length byte together with the characters, so strings of different length differ at
// the first byte.
bool SameText(const unsigned char* a, const unsigned char* b) { return std::memcmp(a, b, size_t(a[0]) + 1) == 0; }
}  // namespace

// Records the values in force before simple mode changes them. LeaveSimpleMode gives the filters
// and the unit back from here, unless EnterSimpleMode has read newer ones in the meantime.
CPageSimple::CPageSimple(LStream* stream) : LView(stream), mTree(ControllerScanner()) {
  const SSimCapValues caps = SSimCapValues::Read();
  mState.descreenToRestore = UInt8(caps.descreen);
  mState.unsharpMaskToRestore = UInt8(caps.unsharpMask);
  mState.colorModeAtEntry = caps.colorMode;
  mState.lightPathAtStart = caps.lightPath;
  mState.unitToRestore = caps.unit;
  // The tree must be filled before it is asked whether it has film sources.
  mTree.CreateAll();
  mState.filmSourcesAvailable = mTree.FilmSourcesAvailable() ? 1 : 0;
}

// Custom-size windows working on this registry go first. The tree is a member and is destroyed
// only after this body has run.
CPageSimple::~CPageSimple() { CCustomItemWindow::DeleteWindowsOf(mTree.GetRegistry()); }

void CPageSimple::FinishCreateSelf() {
  LView::FinishCreateSelf();
  mImageSourcePopup = dynamic_cast<LPopupButton*>(FindPaneByID(FOUR_CHAR("sIms")));
  mPurposePopup = dynamic_cast<LPopupButton*>(FindPaneByID(FOUR_CHAR("sPps")));
  mOutputSizePopup = dynamic_cast<LPopupButton*>(FindPaneByID(FOUR_CHAR("sOsz")));
  if (mImageSourcePopup && mImageSourcePopup->GetMacMenuH()) {
    // The search works on the registry in force, so this page's own is put in place for the length
    // of the block.
    StSimItemRegistry scope(mTree.GetRegistry());
    CSimItem sources;
    CSimItem::FindItemByCategory(kImageSourceCategory, &sources);
    sources.BuildMenu(mImageSourcePopup->GetMacMenuH());
    mImageSourcePopup->SetMenuMinMax();
  }
  // The window hears the page's Preview and Scan buttons.
  if (sMainUI)
    for (PaneIDT id : {PaneIDT(FOUR_CHAR("SScn")), PaneIDT(FOUR_CHAR("Prev"))})
      if (auto* button = dynamic_cast<LControl*>(FindPaneByID(id))) button->AddListener(sMainUI);
  // Linked only after the source menu has been built, so filling it does not send messages to this
  // page.
  UReanimator::LinkListenerToControls(this, this, kPageControls);
  UIcons::SetIcon(this, FOUR_CHAR("sAsp"), kSwapIcon);
}

void CPageSimple::ListenToMessage(MessageT message, void* param) {
  // A control's value message carries its new value; the others records of their own.
  const auto value = [param] { return UUI::MessageValue(param); };
  switch (message) {
    case FOUR_CHAR("sIms"): OnImageSource(value(), 0, 1); break;
    // A purpose picked by hand takes the default output size. The crop is reset unless both the
    // old and the new size are free ones, which the third argument asks to be checked.
    case FOUR_CHAR("sPps"): OnPurposeItem(value(), 1, 1, 1, 1); break;
    case FOUR_CHAR("sOsz"): OnOutputSizeItem(value(), 1, 1); break;
    case FOUR_CHAR("sAsp"): OnSwapAspectRatio(); break;
    case FOUR_CHAR("MuPh"): OnMultiplePhoto(); break;
    case CCustomItemWindow::msg_Result: OnRebuildOutputSizeMenu(static_cast<const SCustomItemData*>(param)); break;
    default: break;
  }
}

void CPageSimple::HandleMessage(long message, unsigned long, unsigned long) {
  // Answers the message that OnOutputSizeItem posts for the custom-size row.
  if (message == kMsgCustomSize) OnMakeCustomOutputSizeItem();
}

// ---- helpers

bool CPageSimple::WindowInSimpleMode() { return sMainUI && sMainUI->IsSimpleMode(); }

bool CPageSimple::ProgramOpen() { return CIop::IsPastSetUp(); }

CImageView* CPageSimple::MainView() const { return sMainUI ? sMainUI->GetImageView(false) : nullptr; }

CSimItem* CPageSimple::ItemAt(LPopupButton* popup, long index) const {
  if (!popup || index < 1 || index > CountMenuItems(popup->GetMacMenuH())) return nullptr;
  // Each row carries a pointer to its item. The custom-size row gets none, and that is how
  // OnOutputSizeItem tells it apart.
  return reinterpret_cast<CSimItem*>(UUI::GetMenuItemRefCon(popup, SInt16(index)));
}

COutputSizeItem* CPageSimple::GetSelectedOutputSizeItem() const {
  return mOutputSizePopup ? dynamic_cast<COutputSizeItem*>(ItemAt(mOutputSizePopup, mOutputSizePopup->GetValue()))
                          : nullptr;
}

CPurposeItem* CPageSimple::GetSelectedPurposeItem() const {
  return mPurposePopup ? dynamic_cast<CPurposeItem*>(ItemAt(mPurposePopup, mPurposePopup->GetValue())) : nullptr;
}

long CPageSimple::ImageSourcePosition(UInt32 id) {
  StSimItemRegistry scope(mTree.GetRegistry());
  CSimItem sources;
  CSimItem::FindItemByCategory(kImageSourceCategory, &sources);
  // Gives 0 for a source that the tree does not hold. Callers use this to fall back to another
  // source.
  return sources.GetIndex(long(id));
}

void CPageSimple::SetPopupQuietly(LPopupButton* popup, long value) {
  if (!popup) return;
  StStopBroadcaster quiet(popup);
  popup->SetValue(SInt32(value));
}

// ---- the choices

void CPageSimple::SimpleToAdvanceIndex(long index, long& advIndex) {
  // The advanced popup lists film types as rows of their own. If the film row were 2 and the type
  // rows 1 and 2, the results would be 2 and 3. Other sources add 1 and take it off again, which
  // gives their plain row.
  CSimItem* source = ItemAt(mImageSourcePopup, index);
  const bool film = mState.filmSourcesAvailable && source && IsFilm(source->GetItemID());
  long at = sImageSourceItems.GetIndex(film ? 1u : 0u);
  if (film)
    at += sFilmTypeItems.GetIndex((source->GetItemID() & kFilmType) == kFilmType1 ? 1u : 0u);
  else
    at += 1;
  advIndex = at - 1;
}

UInt32 CPageSimple::GetSourceItemFromAdvToSim() {
  // Only the light path is carried over, together with the film type. A grey or black-and-white
  // setting on the advanced page still leads to the default source.
  if (Cap(ICAP_LIGHTPATH) == TWLP_TRANSMISSIVE) return Cap(kCapFilmBright) != 0 ? kSourceFilm0 : kSourceFilm1;
  return SSimPageState::kDefaultImageSource;
}

void CPageSimple::ChangeToAdaptationItem() {
  // Two sets of choices are kept, the current one and that of the other source kind. Swapping is
  // its own inverse, so a change of kind must call this exactly once.
  std::swap(mState.purposeID, mState.purposeOtherID);
  std::swap(mState.outputSizeID, mState.outputSizeOtherID);
}

void CPageSimple::OnImageSource(long index, unsigned char initial, unsigned char byUser) {
  if (!mImageSourcePopup || !mPurposePopup) return;
  // The page is deaf while it changes its own popups and the advanced page, so these changes do
  // not come back as new choices.
  StStopListener deaf(this);
  CPageMain* advanced = sMainUI ? sMainUI->GetPageMain() : nullptr;
  long a = 0;
  SimpleToAdvanceIndex(index, a);
  if (advanced) {
    const PaneIDT advSource = FOUR_CHAR("aIms");
    // The advanced page is asked first, before the state here changes. If it did not move to the
    // wanted row, the popup goes back to the stored source and nothing else has to be undone.
    if (UUI::GetValue(advanced, advSource) != a) advanced->OnImageSource(a, initial != 0, 0);
    // A film source has no entry in the advanced popup: only a real entry is checked.
    if (!initial && a >= 1 && UUI::GetValue(advanced, advSource) != a) {
      SetPopupQuietly(mImageSourcePopup, ImageSourcePosition(mState.imageSourceID));
      return;
    }
  }

  SetPopupQuietly(mImageSourcePopup, index);
  auto* source = dynamic_cast<CImageSourceItem*>(ItemAt(mImageSourcePopup, index));
  if (!source) return;
  const long p = source->GetIndex(long(mState.purposeID));

  const UInt32 id = source->GetItemID();
  bool kindChanged = false, filmTypeChanged = false;
  // Must be compared before the new id is stored. A change of kind brings back the other set of
  // ids, while a change between film types keeps the set and only forces the crop to be made anew.
  if ((id & kSourceKind) != (mState.imageSourceID & kSourceKind)) {
    ChangeToAdaptationItem();
    if (sMainUI) sMainUI->ResetSavedScale();
    kindChanged = true;
  } else if (IsFilm(id) && IsFilm(mState.imageSourceID) && (id & kFilmType) != (mState.imageSourceID & kFilmType)) {
    filmTypeChanged = true;
  }
  mState.imageSourceID = id;

  Str255 before;
  // Taken from the old menu before the rebuild. Compared with the text after it, this shows
  // whether the closed popup has to be redrawn.
  MenuText(mPurposePopup, p, before);
  source->BuildMenu(mPurposePopup->GetMacMenuH());
  mPurposePopup->SetMenuMinMax();
  // Tested after a possible swap, so it concerns the purpose remembered for the new kind. If the
  // new source does not offer it, the default purpose is used.
  const bool purposeMissing = source->GetIndex(long(mState.purposeID)) == 0;
  const long q = source->GetIndex(long(purposeMissing ? SSimPageState::kDefaultPurpose : mState.purposeID));
  Str255 after;
  MenuText(mPurposePopup, q, after);
  if (!SameText(before, after)) mPurposePopup->Refresh();

  const bool changed = kindChanged || filmTypeChanged;
  // Continues down the chain. A change of source kind also asks for the default output size, even
  // when the purpose itself was found.
  OnPurposeItem(q, changed, 0, purposeMissing || kindChanged, changed || byUser);

  const bool hideMultiple = CScanner::GetDeviceType(kFilmAdapterModel) && mState.filmSourcesAvailable && IsFilm(id);
  for (PaneIDT pane : {PaneIDT(FOUR_CHAR("Sepl")), PaneIDT(FOUR_CHAR("MuPh"))})
    hideMultiple ? UUI::Hide(this, pane) : UUI::Show(this, pane);

  if (CPageDev* dev = sMainUI ? sMainUI->GetPageDev() : nullptr) {
    dev->OnFilterUnSharp(source->IsUSM() ? 1 : 0, false, !initial && !byUser);
    dev->OnFilterDescreen(source->IsDescreen() ? 1 : 0, false);
  }
  if (advanced) {
    // Done after the purpose has set the resolution. Black and white takes mode 0, grey 1 and
    // other sources 3, and the advanced page is called only if its popup shows a different row.
    const EColorMode mode = source->IsBW() ? EColorMode(0) : source->IsGray() ? EColorMode(1) : EColorMode(3);
    const short position = advanced->GetColorModeItems()->GetIndex(mode);
    if (UUI::GetValue(advanced, FOUR_CHAR("aCMd")) != position) advanced->OnColorMode(position, 0);
    advanced->StatusColorMode();
  }
}

void CPageSimple::OnPurposeItem(long index, unsigned char resetCrop, unsigned char checkFree, unsigned char useDefault,
                                unsigned char notify) {
  if (!mPurposePopup || !mOutputSizePopup) return;
  StStopListener deaf(this);
  SetPopupQuietly(mPurposePopup, index);
  auto* purpose = dynamic_cast<CPurposeItem*>(ItemAt(mPurposePopup, index));
  if (!purpose) return;
  // The old menu is still in place here, so this is the old item found at the row where the
  // current size stands under the new purpose. It is read again below, after the rebuild, so the
  // item must stay alive until then.
  const long o = purpose->GetIndex(long(mState.outputSizeID));
  CSimItem* old = ItemAt(mOutputSizePopup, o);
  Str255 before;
  MenuText(mOutputSizePopup, o, before);

  mState.purposeID = purpose->GetItemID();

  if (CPageMain* advanced = sMainUI ? sMainUI->GetPageMain() : nullptr) {
    const UInt32 r = purpose->GetResolution();
    short position = advanced->GetResolutionItems()->GetIndex(r);
    // A resolution without a row in the table is written straight to both axes, and row 0 is
    // passed on.
    if (position < 0) {
      CCapMgr::SetCapValue(ICAP_XRESOLUTION, r, 5);
      CCapMgr::SetCapValue(ICAP_YRESOLUTION, r, 5);
      position = 0;
    }
    advanced->OnResolution(position, 1);
  }

  MenuRef menu = mOutputSizePopup->GetMacMenuH();
  purpose->BuildMenu(menu);
  // Appended after each rebuild, because BuildMenu makes the menu from the purpose's own items.
  if (purpose->IsSupportCustomMenu()) AppendCustomMenuItem(menu);
  mOutputSizePopup->SetMenuMinMax();

  // The condition covers both parts: the default is taken when asked for, or when the new purpose
  // lacks the current size. Otherwise the size is kept.
  const UInt32 target = useDefault || !purpose->GetIndex(long(mState.outputSizeID)) ? SSimPageState::kDefaultOutputSize
                                                                                    : mState.outputSizeID;
  const long n = purpose->GetIndex(long(target));
  CSimItem* fresh = ItemAt(mOutputSizePopup, n);
  Str255 after;
  MenuText(mOutputSizePopup, n, after);
  // The text alone may stay equal while the item behind the row has changed, so a caller can force
  // the redraw.
  if (!SameText(before, after) || notify) mOutputSizePopup->Refresh();

  unsigned char reset = resetCrop;
  // Here the check replaces resetCrop altogether. From one free size to another the user's crop is
  // kept. If either size is fixed, the crop is made anew.
  if (checkFree) {
    const auto isFree = [](CSimItem* item) {
      auto* size = dynamic_cast<COutputSizeItem*>(item);
      return size && size->IsFreeCropItem();
    };
    // When no old item is found, the old size counts as free only if its row is the default one.
    const bool oldFree = old ? isFree(old) : o == purpose->GetIndex(long(SSimPageState::kDefaultOutputSize));
    reset = !(oldFree && isFree(fresh));
  }
  OnOutputSizeItem(n, reset, notify);
}

void CPageSimple::OnOutputSizeItem(long index, unsigned char resetCrop, unsigned char notify) {
  if (!mOutputSizePopup) return;
  StStopListener deaf(this);
  CPurposeItem* purpose = GetSelectedPurposeItem();
  // An index of -1 asks for the purpose's default size, or for the first row when no purpose is
  // selected.
  if (index == -1) index = purpose ? purpose->GetIndex(long(SSimPageState::kDefaultOutputSize)) : 1;
  SetPopupQuietly(mOutputSizePopup, index);
  auto* item = dynamic_cast<COutputSizeItem*>(ItemAt(mOutputSizePopup, index));
  if (!item) {
    // The custom-size entry: the dialog opens at the next idle pass, outside this message.
    if (CountMenuItems(mOutputSizePopup->GetMacMenuH()) > 0)
      if (CMessageSender* queue = CMessageSender::GetCurrentSender())
        queue->PostMessage(nullptr, kMsgCustomSize, 0, 0, 0);
    return;
  }
  // A saved crop that is not empty also leads here, even when the caller asked for no reset. If
  // the crop cannot be set, the handler stops before the new id is stored, so the state still
  // names the previous size.
  if (resetCrop || IsForceResetCrop(item) || !mState.savedCrop.IsEmpty())
    if (!SetSimpleDefaultCrop(notify, purpose, item)) return;
  mState.outputSizeID = item->GetItemID();

  // Swapping width and height makes sense only for a fixed size, so the button is off for free
  // ones.
  const bool turnable = CLumiformUI::IsAvailableCropMode() && !item->IsFreeCropItem() && !IsInvalidOutputSizeItem(item, 1);
  UUI::Enable(this, FOUR_CHAR("sAsp"), turnable);

  // A fixed size brings its own unit. A free one uses pixels for a screen purpose, otherwise
  // centimetres on a Japanese system and inches elsewhere.
  unsigned long unit = item->GetUnits();
  if (item->IsFreeCropItem())
    unit = purpose && purpose->IsScreenItem() ? kUnitPixels : USimLanguage::IsJapanese() ? kUnitCentimetres : kUnitInches;
  if (CPageMain* advanced = sMainUI ? sMainUI->GetPageMain() : nullptr) advanced->OnUnits(sUnitsItems.GetIndex(UInt32(unit)));
}

void CPageSimple::AppendCustomMenuItem(MenuRef menu) {
  // An empty menu gets no custom entry, as it would then be the only choice.
  if (!menu || CountMenuItems(menu) < 1) return;
  // AppendMenu treats some characters in its text as commands. A harmless one-letter entry is
  // added first and then renamed with SetMenuItemText, which takes the text literally.
  static const unsigned char kPlaceholder[] = "\001X";
  AppendMenu(menu, kPlaceholder);
  Str255 text;
  GetIndString(text, kCustomEntryText, 1);
  SetMenuItemText(menu, CountMenuItems(menu), text);
}

void CPageSimple::OnMultiplePhoto() {
  if (sMainUI) sMainUI->DoMultiplePhoto();
}

// ---- custom sizes

void CPageSimple::OnMakeCustomOutputSizeItem() { OpenCustomItemWindow(GetSelectedPurposeItem()); }

CCustomItemWindow* CPageSimple::OpenCustomItemWindow(CPurposeItem* purpose) {
  if (!purpose) return nullptr;
  auto* window = CLFWindow::CreateDriverWindow<CCustomItemWindow>(CCustomItemWindow::kLayoutID);
  if (!window) Throw_(FOUR_CHAR("nilP"));
  // The window reports back through msg_Result, which leads to OnRebuildOutputSizeMenu. The link
  // must exist before the window is shown.
  window->AddListener(this);
  {
    StCurResAndSetLFResFile resources;
    window->Setup(purpose);
  }
  // In front and on duty, as a window shown by the controller is.
  window->Select();
  window->Show();
  window->Activate();
  return window;
}

void CPageSimple::OnRebuildOutputSizeMenu(const SCustomItemData* data) {
  if (!data) return;
  // Without a save, the purpose's items stay untouched and only the menu is built again. This also
  // moves the popup off the custom-size row.
  const bool saved = data->saved != 0;
  std::vector<CSimItem*> replaced;
  if (saved) {
    CPurposeItem* purpose = GetSelectedPurposeItem();
    if (!purpose) return;
    // The size named by the window becomes the current one, so the rebuild below selects it. Zero
    // leaves the earlier choice.
    if (data->lastID) mState.outputSizeID = data->lastID;
    // Runs from the last entry to the first, because removing one moves the later ones down and a
    // forward loop would skip entries.
    if (TArray<CSimItem*>* subs = purpose->GetSubItems())
      for (ArrayIndexT i = subs->GetCount(); i >= 1; --i) {
        auto* size = dynamic_cast<COutputSizeItem*>((*subs)[i]);
        if (size && size->IsCustomItem()) {
          // Only set aside for now: the menu rows still point at these items, and OnPurposeItem
          // reads the old one while it rebuilds.
          replaced.push_back(size);
          subs->RemoveItemsAt(1, i);
        }
      }
    {
      // The new sizes are made with this page's registry in force, so they belong to its tree.
      StSimItemRegistry scope(mTree.GetRegistry());
      if (data->items)
        for (ArrayIndexT i = 1; i <= data->items->GetCount(); ++i) {
          const COutputSizeItem* from = (*data->items)[i];
          Str255 name;
          from->GetItemName(name);
          const SSimItemDesc desc(from->GetItemID(), 0, name, from->GetWidth(), from->GetHeight(),
                                  UInt32(from->GetUnits()), 0);
          purpose->AddSubItem(new COutputSizeItem(desc));
        }
    }
    CSimItemTree::OnSaveOutputSizeMenu(purpose);
  }
  // The fourth argument is 0, so the size stored above is kept if the purpose has it. After a save
  // the crop is reset unless both the old and the new size are free.
  OnPurposeItem(mPurposePopup ? mPurposePopup->GetValue() : 0, saved, saved, 0, 1);
  // The replaced sizes go once the menu has let go of them and no purpose holds them.
  TArray<CSimItem*>* registry = mTree.GetRegistry();
  // A size may be listed under several purposes. The whole registry is searched, and an item still
  // listed somewhere is not deleted, as that purpose would be left with a dangling pointer.
  for (CSimItem* size : replaced) {
    bool held = false;
    for (ArrayIndexT i = 1; i <= registry->GetCount() && !held; ++i)
      if (TArray<CSimItem*>* subs = (*registry)[i]->GetSubItems())
        for (ArrayIndexT j = 1; j <= subs->GetCount() && !held; ++j) held = (*subs)[j] == size;
    if (!held) delete size;
  }
}

// ---- modes

void CPageSimple::EnterSimpleMode(unsigned char takeOver) {
  if (!ProgramOpen()) return;
  // A takeover comes from the advanced page and reads its present settings. Without it the ids
  // already in mState are applied, as DoApplyMultiSetting needs.
  if (takeOver) {
    const SSimCapValues caps = SSimCapValues::Read();
    mState.descreenToRestore = UInt8(caps.descreen);
    mState.unsharpMaskToRestore = UInt8(caps.unsharpMask);
    mState.colorModeAtEntry = caps.colorMode;
    mState.unitToRestore = caps.unit;
    const UInt32 fromAdvanced = GetSourceItemFromAdvToSim();
    // The swap is done here, and the new source is stored before OnImageSource runs. That handler
    // then sees no change of kind and does not swap the ids back.
    if ((mState.imageSourceID & kSourceKind) != (fromAdvanced & kSourceKind)) ChangeToAdaptationItem();
    // Tested after the swap, so it concerns the size of the kind being entered. The default size
    // drops the saved crop, while another size puts it back in the view without a message.
    if (mState.outputSizeID == SSimPageState::kDefaultOutputSize) {
      mState.savedCrop = TRect<double>();
    } else if (CLumiformUI::IsAvailableCropMode()) {
      if (CImageView* view = MainView()) {
        StStopBroadcaster quiet(view);
        view->SetCropRect(mState.savedCrop, true);
      }
    }
    mState.imageSourceID = fromAdvanced;
  }
  if (mState.imageSourceID == 0) mState.imageSourceID = SSimPageState::kDefaultImageSource;
  // Defaults are filled in only when both sets are empty, so a choice stored for just one kind is
  // left as it is.
  if (mState.purposeID == 0 && mState.purposeOtherID == 0)
    mState.purposeID = mState.purposeOtherID = SSimPageState::kDefaultPurpose;
  if (mState.outputSizeID == 0 && mState.outputSizeOtherID == 0)
    mState.outputSizeID = mState.outputSizeOtherID = SSimPageState::kDefaultOutputSize;
  OnImageSource(ImageSourcePosition(mState.imageSourceID), 0, 0);
  if (COutputSizeItem* item = GetSelectedOutputSizeItem())
    if (item->IsFreeCropItem())
      if (CPageMain* advanced = sMainUI ? sMainUI->GetPageMain() : nullptr) advanced->ScaleAdjust();
  // Comes last, because it works on the output size that OnImageSource has just selected.
  SetSavedSwapMode();
}

bool CPageSimple::LeaveSimpleMode(bool* resetCrop) {
  if (resetCrop) *resetCrop = false;
  if (!ProgramOpen()) return true;
  // The colour mode at entry is not handed to a capability of its own here: nothing would
  // read it, and the registry holds no such capability.
  const bool transparency = Cap(ICAP_LIGHTPATH) == TWLP_TRANSMISSIVE;
  CPageMain* advanced = sMainUI ? sMainUI->GetPageMain() : nullptr;
  if (CPageDev* dev = sMainUI ? sMainUI->GetPageDev() : nullptr) {
    dev->OnFilterDescreen(mState.descreenToRestore, false);
    dev->OnFilterUnSharp(mState.unsharpMaskToRestore, false, true);
  }
  // Read while the popup still shows the simple page's choice. Whether it is a fixed size decides
  // below if the crop is kept for the next entry and if the caller should reset it.
  COutputSizeItem* item = GetSelectedOutputSizeItem();
  const bool fixed = item && !item->IsFreeCropItem();
  CImageView* view = MainView();
  if (CLumiformUI::IsAvailableCropMode() && fixed && view)
    view->GetCropRect(mState.savedCrop);
  else
    mState.savedCrop = TRect<double>();
  // The saved scales share one 32-bit number, and only the lower half is replaced. With 0x00C80064
  // stored and a scale of 150, which is 0x96, the result is 0x00C80096.
  if (sMainUI) sMainUI->SetSavedScales((sMainUI->GetSavedScales() & 0xFFFF0000u) | (UInt32(Cap(kCapScale)) & 0xFFFFu));
  // For film, an image must also be present before the caller is told to reset the crop.
  if (resetCrop) *resetCrop = view && fixed && (!transparency || (sMainUI && sMainUI->GetImage(false)));
  if (view && (!transparency || Cap(kCapFilmCropFree) != 0)) view->SetRemovalCropMode(1);
  {
    StHideItem hide(sMainUI, FOUR_CHAR("KPro"));
    if (advanced) advanced->OnKeepProportions(0, 1);
    CCapMgr::SetCapValue(kCapInputResolution, 0, -1);
    if (advanced) {
      // Mode 4 is given back only if it was set on entry and the light path is not film. In the
      // other cases the advanced page starts in mode 3, and a mode without a row falls back to row
      // 1.
      const EColorMode mode = !transparency && mState.colorModeAtEntry == 4 ? EColorMode(4) : EColorMode(3);
      short position = advanced->GetColorModeItems()->GetIndex(mode);
      if (position < 0) position = 1;
      advanced->OnColorMode(position, 0);
      UUI::SetValue(advanced, FOUR_CHAR("aUnt"), sUnitsItems.GetIndex(mState.unitToRestore));
    }
  }
  return true;
}

void CPageSimple::DoApplyMultiSetting(const SMultiParam& param) {
  UInt32 id = 0;
  // A film type other than 0 or 1, or a colour mode outside 3, 1 and 0, leaves the id at 0, and
  // the current source is then kept.
  if (param.sourceKind == 1) {
    if (param.filmType == 0) id = kSourceFilm0;
    else if (param.filmType == 1) id = kSourceFilm1;
  } else {
    switch (param.colorMode) {
      case 3: id = SSimPageState::kDefaultImageSource; break;
      case 1: id = kSourceGrey; break;
      case 0: id = kSourceBW; break;
      default: break;
    }
  }
  // Another combination, or a source the tree does not hold, keeps the current one.
  if (id == 0 || ImageSourcePosition(id) == 0) id = mState.imageSourceID;
  // As in EnterSimpleMode, the ids are swapped before the new source is stored, so OnImageSource
  // does not swap them again.
  if ((id & kSourceKind) != (mState.imageSourceID & kSourceKind)) ChangeToAdaptationItem();
  mState.imageSourceID = id;
  StDisableErr quiet;
  // Called without a takeover, since that would replace the source just chosen by the one read
  // from the advanced page.
  EnterSimpleMode(0);
}

void CPageSimple::InitializeSetting() {
  if (!WindowInSimpleMode()) return;
  // A source the tree does not hold (none stored, or a film unit now absent) is the default.
  long position = ImageSourcePosition(mState.imageSourceID);
  if (position == 0) {
    mState.imageSourceID = SSimPageState::kDefaultImageSource;
    position = ImageSourcePosition(mState.imageSourceID);
  }
  // Passed as the initial choice, so OnImageSource does not turn back when the advanced page shows
  // another row.
  OnImageSource(position, 1, 0);
  SetSavedSwapMode();
}

void CPageSimple::SetSavedSwapMode() {
  COutputSizeItem* item = GetSelectedOutputSizeItem();
  // A value of -1 means that no orientation is waiting. Otherwise 0 or 1 is compared with the
  // item's present state, and the sides are exchanged only if they differ, because a second swap
  // would undo the first.
  if (mState.savedSwapMode != -1 && CLumiformUI::IsAvailableCropMode() && item && !item->IsFreeCropItem() &&
      SInt16(item->GetSwapMode() ? 1 : 0) != mState.savedSwapMode)
    item->SwapWH();
  // Cleared even when nothing was swapped, so a stored orientation applies only once and not to a
  // size chosen later.
  mState.savedSwapMode = -1;
}

bool CPageSimple::ResetOutputSizeItem(bool resetIds, bool resetCrop) {
  // Both kinds of source lose their size, so a later change between film and other sources does
  // not bring an old one back.
  if (resetIds) mState.outputSizeID = mState.outputSizeOtherID = SSimPageState::kDefaultOutputSize;
  if (resetCrop) {
    mState.savedCrop = TRect<double>();
    mState.cropForgotten = 1;
    mState.savedSwapMode = -1;
  }
  return true;
}

// ---- the record

SSimWindowFacts CPageSimple::WindowFacts() {
  // Gathers what the record needs from the window and popups, so mState can write it without
  // knowing them. Without a view the crop keeps its initial value, and the selected size may be
  // null.
  SSimWindowFacts facts;
  facts.simpleMode = WindowInSimpleMode();
  facts.cropModeAvailable = CLumiformUI::IsAvailableCropMode();
  if (CImageView* view = MainView()) view->GetCropRect(facts.viewCrop);
  facts.selectedOutputSize = GetSelectedOutputSizeItem();
  return facts;
}

bool CPageSimple::GetUIInfo(Handle handle) { return mState.GetUIInfo(handle, WindowFacts()); }

// The leading colons reach the free function. Without them the name would mean this member, which
// would call itself without end.
void CPageSimple::GetUIInfoSwapHostToBig(Handle handle) { ::GetUIInfoSwapHostToBig(handle); }

void CPageSimple::SetUIInfoSwapBigToHost(char* record) { ::SetUIInfoSwapBigToHost(record); }

void CPageSimple::SetUIInfo(char* record) { mState.SetUIInfo(record, WindowInSimpleMode(), SSimCapValues::Read()); }
