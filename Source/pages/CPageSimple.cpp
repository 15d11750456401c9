#include "CPageSimple.h"

#include "CCustomItemWindow.h"
#include "CImageView.h"
#include "CIop.h"
#include "CLumiformUI.h"
#include "COutputSizeItem.h"
#include "LControl.h"
#include "LPopupButton.h"
#include "SSimUiInfo.h"
#include "StCurResAndSetLFResFile.h"
#include "UException.h"
#include "UIcons.h"
#include "UReanimator.h"
#include "UUI.h"

CLumiformUI* CPageSimple::sMainUI = nullptr;

namespace {
constexpr UInt32 kImageSourceCategory = 0x10000000;
constexpr ResIDT kPageControls = 129;
constexpr long kSwapIcon = 20400;

// The page is built from the window's layout before the window learns its scanner.
CScanner* ControllerScanner() {
  CIop* iop = CIop::GetIop();
  return iop ? iop->GetScanner() : nullptr;
}
}  // namespace

CPageSimple::CPageSimple(LStream* stream) : LView(stream), mTree(ControllerScanner()) {
  const SSimCapValues caps = SSimCapValues::Read();
  mState.descreenToRestore = UInt8(caps.descreen);
  mState.unsharpMaskToRestore = UInt8(caps.unsharpMask);
  mState.colorModeAtEntry = caps.colorMode;
  mState.lightPathAtStart = caps.lightPath;
  mState.unitToRestore = caps.unit;
  mTree.CreateAll();
  mState.filmSourcesAvailable = mTree.FilmSourcesAvailable() ? 1 : 0;
}

CPageSimple::~CPageSimple() { CCustomItemWindow::DeleteWindowsOf(mTree.GetRegistry()); }

void CPageSimple::FinishCreateSelf() {
  LView::FinishCreateSelf();
  mImageSourcePopup = dynamic_cast<LPopupButton*>(FindPaneByID(FOUR_CHAR("sIms")));
  mPurposePopup = dynamic_cast<LPopupButton*>(FindPaneByID(FOUR_CHAR("sPps")));
  mOutputSizePopup = dynamic_cast<LPopupButton*>(FindPaneByID(FOUR_CHAR("sOsz")));
  if (mImageSourcePopup && mImageSourcePopup->GetMacMenuH()) {
    StSimItemRegistry scope(mTree.GetRegistry());
    CSimItem sources;
    CSimItem::FindItemByCategory(kImageSourceCategory, &sources);
    sources.BuildMenu(mImageSourcePopup->GetMacMenuH());
    mImageSourcePopup->SetMenuMinMax();
  }
  UReanimator::LinkListenerToControls(this, this, kPageControls);
  UIcons::SetIcon(this, FOUR_CHAR("sAsp"), kSwapIcon);
}

CCustomItemWindow* CPageSimple::OpenCustomItemWindow(CPurposeItem* purpose) {
  if (!purpose) return nullptr;
  auto* window = CLFWindow::CreateDriverWindow<CCustomItemWindow>(CCustomItemWindow::kLayoutID);
  if (!window) Throw_(FOUR_CHAR("nilP"));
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

bool CPageSimple::GetOutputDimension(bool, double&, double&) { return false; }

void CPageSimple::Initialize() {
  if (!sMainUI) return;
  for (PaneIDT id : {PaneIDT(FOUR_CHAR("SScn")), PaneIDT(FOUR_CHAR("Prev"))})
    if (auto* button = dynamic_cast<LControl*>(FindPaneByID(id))) button->AddListener(sMainUI);
}

bool CPageSimple::WindowInSimpleMode() { return sMainUI && sMainUI->IsSimpleMode(); }

SSimWindowFacts CPageSimple::WindowFacts() {
  SSimWindowFacts facts;
  facts.simpleMode = WindowInSimpleMode();
  facts.cropModeAvailable = CLumiformUI::IsAvailableCropMode();
  if (sMainUI)
    if (CImageView* view = sMainUI->GetImageView(false)) view->GetCropRect(facts.viewCrop);
  if (auto* popup = dynamic_cast<LControl*>(FindPaneByID(FOUR_CHAR("sOsz")))) {
    // The custom-size entry carries no item.
    auto* item = reinterpret_cast<CSimItem*>(UUI::GetMenuItemRefCon(popup, SInt16(popup->GetValue())));
    facts.selectedOutputSize = dynamic_cast<COutputSizeItem*>(item);
  }
  return facts;
}

bool CPageSimple::GetUIInfo(Handle handle) { return mState.GetUIInfo(handle, WindowFacts()); }

void CPageSimple::GetUIInfoSwapHostToBig(Handle handle) { ::GetUIInfoSwapHostToBig(handle); }

void CPageSimple::SetUIInfoSwapBigToHost(char* record) { ::SetUIInfoSwapBigToHost(record); }

void CPageSimple::SetUIInfo(char* record) { mState.SetUIInfo(record, WindowInSimpleMode(), SSimCapValues::Read()); }
