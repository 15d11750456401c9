/*
 * Builds the main driver window from its layout, draws its background and takes it down again.
 * Construction registers the window with the page classes and loads the icon database;
 * FinishCreate then checks the layout, and InitializeSetting finds the panes that Initialize puts
 * into their starting state. That order matters, because Initialize works on the page pointers,
 * the image view and the scanner resolution that InitializeSetting stores. The destructor gives
 * back what these steps made. The remaining methods handle activation, zoom bounds, disabling the
 * interface and the test for cropping.
 */
#include "CLumiformUI.h"

#include <new>

#include "CBalloon.h"
#include "UException.h"
#include "CCapMgr.h"
#include "CIconDB.h"
#include "CImage.h"
#include "CIop.h"
#include "CLFEditText.h"
#include "CPageDev.h"
#include "CPageHalftone.h"
#include "CPageMain.h"
#include "CPageSimple.h"
#include "CPageTone.h"
#include "CParamDB.h"
#include "CPreviewFrame.h"
#include "CRuler.h"
#include "CScanFlow.h"
#include "CScanner.h"
#include "CShield.h"
#include "CSoundThread.h"
#include "LControl.h"
#include "LStdControls.h"
#include "LTabsControl.h"
#include "PrivateCaps.h"
#include "Resources.h"
#include "ShowMessage.h"
#include "StBundleRes.h"
#include "UIcons.h"
#include "UTwHelper.h"
#include "sBalloon.h"
#include "tpm.h"

CLumiformUI* CLumiformUI::sMainUI = nullptr;

namespace {

constexpr OSType kIconCreator = FOUR_CHAR("Orvi");
constexpr ResIDT kListenerLinks = 128;
constexpr PaneIDT kSimpleTabs = 1000, kSimplePanels = 1001, kAdvancedTabs = 2000, kAdvancedPanels = 2001;
constexpr SInt16 kTabTitles = 17002;

// The tool and page buttons' icons.
const struct {
  PaneIDT pane;
  long icon;
} UIicons[21] = {
    {FOUR_CHAR("tCrp"), 20300}, {FOUR_CHAR("tMvI"), 20302}, {FOUR_CHAR("tZom"), 20304}, {FOUR_CHAR("AuCr"), 20306},
    {FOUR_CHAR("NePo"), 20308}, {FOUR_CHAR("Mirr"), 20310}, {FOUR_CHAR("t 90"), 20314}, {FOUR_CHAR("t270"), 20312},
    {FOUR_CHAR("tRlr"), 20316}, {FOUR_CHAR("tIfo"), 20318}, {FOUR_CHAR("ThuB"), 20322}, {FOUR_CHAR("StIf"), 20500},
    {FOUR_CHAR("SMir"), 20502}, {FOUR_CHAR("St27"), 20504}, {FOUR_CHAR("St90"), 20506}, {FOUR_CHAR("SAuC"), 20508},
    {FOUR_CHAR("SThu"), 20512}, {FOUR_CHAR("stRe"), 20203}, {FOUR_CHAR("stHo"), 20202}, {FOUR_CHAR("stVe"), 20201},
    {FOUR_CHAR("stSz"), 20204},
};

// The icon families registered with the icon database, in their order.
std::vector<long> IconIDs() {
  std::vector<long> ids;
  // Both ends of a run are included, so the eight runs yield 68 ids. The order is part of the
  // registration: 20320 to 20323 follow the 205xx run instead of 20319, so sorting or merging the
  // runs would change it.
  const long runs[][2] = {{20000, 20003}, {20400, 20400}, {20100, 20117}, {20200, 20206},
                          {20300, 20319}, {20500, 20511}, {20320, 20323}, {20512, 20513}};
  for (const auto& run : runs)
    for (long id = run[0]; id <= run[1]; ++id) ids.push_back(id);
  return ids;
}

// The panes the window works with without looking again; the layout must hold them.
const PaneIDT kRequiredPanes[] = {
    kSimpleTabs, kSimplePanels, kAdvancedTabs, kAdvancedPanels, FOUR_CHAR("PFrm"), FOUR_CHAR("Imge"),
    FOUR_CHAR("ImgS"), FOUR_CHAR("Tool"), FOUR_CHAR("SToo"), FOUR_CHAR("PrvB"), FOUR_CHAR("Scan"),
    FOUR_CHAR("ZomB"), FOUR_CHAR("Cler"), FOUR_CHAR("Mode"), FOUR_CHAR("STTh"), FOUR_CHAR("TThu"),
    FOUR_CHAR("stPt"), FOUR_CHAR("stCM"), FOUR_CHAR("stRs"), FOUR_CHAR("stHz"), FOUR_CHAR("stVt"),
    FOUR_CHAR("stIS"), FOUR_CHAR("stPl"), FOUR_CHAR("tDmy"),
};

void SetTabTitle(LTabsControl* tabs, SInt16 tab, SInt16 titleIndex) {
  // Zeroing the record selects version 0 of the tab information and leaves the tab without an
  // icon; just the name is filled in. GetIndString counts from 1.
  ControlTabInfoRec info = {};
  GetIndString(info.name, kTabTitles, titleIndex);
  tabs->SetDataTag(tab, LTabsControl::kTabInfoTag, sizeof info, &info);
}

// Links the listener to the controls the listener resource names.
void LinkListenerToControls(LView* view, LListener* listener, ResIDT id) {
  Handle h = GetResource(FOUR_CHAR("RidL"), id);
  if (!h || !*h) return;
  const auto* p = reinterpret_cast<const UInt8*>(*h);
  const Size size = GetHandleSize(h);
  const UInt16 count = size >= 2 ? UInt16(p[0] << 8 | p[1]) : 0;
  // The resource is a big-endian 16-bit count followed by 32-bit pane ids, read byte by byte so
  // that host byte order does not matter. The size test stops a count that promises too much: with
  // 10 bytes and a count of 3, the entries ending at 6 and 10 are read and the one ending at 14 is
  // not. Ids without a broadcaster pane are skipped.
  for (UInt16 i = 0; i < count && 2 + 4 * (i + 1) <= size; ++i) {
    const UInt8* q = p + 2 + 4 * i;
    const PaneIDT pane = PaneIDT(UInt32(q[0]) << 24 | UInt32(q[1]) << 16 | UInt32(q[2]) << 8 | q[3]);
    if (auto* broadcaster = dynamic_cast<LBroadcaster*>(view->FindPaneByID(pane))) broadcaster->AddListener(listener);
  }
  ReleaseResource(h);
}

}  // namespace

template <class T>
T* CLumiformUI::RequirePane(PaneIDT id) {
  // The cast gives null both for a missing pane and for a pane of another class, so either one
  // throws.
  T* pane = dynamic_cast<T*>(FindPaneByID(id));
  if (!pane) Throw_(resNotFound);
  return pane;
}

CLumiformUI::CLumiformUI(const SWindowInfo& info, LCommander* super) : CLFWindow(info, super) {
  // The layout is drawn at the smallest size the window's panes need.
  const Rect limits = {SInt16(info.bounds.bottom - info.bounds.top), SInt16(info.bounds.right - info.bounds.left), 32767,
                       32767};
  // The limits are not a real rectangle: top and left hold the least height and width, bottom and
  // right the greatest. CalcStandardBoundsForScreen reads them back in the same way.
  SetMinMaxSize(limits);
  // A provisional value; InitializeSetting passes it to the scanner, when there is one, and stores
  // the result.
  mPreviewDPI = UInt32(CScanner::GetDPI(kResModePreview, 0));
  sMainUI = this;
  CPageSimple::sMainUI = this;
  CPageMain::sMainUI = this;
  CPageDev::sMainUI = this;
  CPageTone::sMainUI = this;
  CPageHalftone::sMainUI = this;
  ResetSavedScale();
  RegisterIcons();
}

void CLumiformUI::RegisterIcons() {
  // The previous database goes first, so that repeated registration does not pile them up;
  // deleting null is harmless when there is none.
  delete CIconDB::GetIconDB();
  auto* db = new CIconDB(kIconCreator, StBundleRes::GetBundleRes());
  const std::vector<long> ids = IconIDs();
  db->RegisterIcons(long(ids.size()), ids.data());
}

CLumiformUI::~CLumiformUI() {
  if (sMainUI == this) sMainUI = nullptr;
  delete CIconDB::GetIconDB();
  if (mSoundThread) mSoundThread->DeleteThread();
  delete mVRuler;
  delete mHRuler;
  delete mPreviewImage;
  CloseBalloonHelp(mBalloon);
  if (mShield) {
    // The shield was added as an attachment the commander does not own, so it must be taken off
    // the commander's list before it is deleted here.
    if (LCommander* top = LCommander::GetTopCommander()) top->RemoveAttachment(mShield);
    delete mShield;
  }
  // The flag is set just when this window itself showed the floating windows, so ones that were
  // already visible are left alone.
  if (mFloatingShown) HideFloatingWindows();
  // A page taken out of its panel view is the window's alone.
  for (LView* page : {static_cast<LView*>(mPageTone), static_cast<LView*>(mPageHalftone)})
    if (page && !page->GetSuperView()) delete page;
}

void CLumiformUI::FinishCreate() {
  CLFWindow::FinishCreate();
  // Checked before anything else touches the panes; the later unchecked uses of FindPaneByID, such
  // as the caption moves below, rely on this list. A pane newly used that way must be added to it.
  for (PaneIDT id : kRequiredPanes)
    if (!FindPaneByID(id)) Throw_(resNotFound);
  for (const auto& row : UIicons) UIcons::SetIcon(this, long(row.pane), row.icon);
  InitializeSetting();
  Initialize();
  for (PaneIDT caption : {FOUR_CHAR("stPt"), FOUR_CHAR("stCM"), FOUR_CHAR("stRs"), FOUR_CHAR("stHz"), FOUR_CHAR("stVt"),
                          FOUR_CHAR("stIS")})
    FindPaneByID(caption)->MoveBy(0, 1, true);
  mShield = new CShield(this);
  if (LCommander* top = LCommander::GetTopCommander()) top->AddAttachment(mShield, nullptr, false);
}

void CLumiformUI::InitializeSetting() {
  CImage::Register(FOUR_CHAR("Imge"), CImage::CreateImage);

  mSimpleTabs = RequirePane<LTabsControl>(kSimpleTabs);
  mSimpleTabs->SetMaxValue(1);
  mSimpleTabs->SetValue(1);
  SetTabTitle(mSimpleTabs, 1, 4);
  mAdvancedTabs = RequirePane<LTabsControl>(kAdvancedTabs);
  mAdvancedTabs->SetMaxValue(3);
  SetTabTitle(mAdvancedTabs, 1, 5);
  SetTabTitle(mAdvancedTabs, 2, 6);
  SetTabTitle(mAdvancedTabs, 3, 1);

  CIop* iop = CIop::GetIop();
  LinkListenerToControls(this, this, iop ? ResIDT(iop->GetMainUIWindowID()) : kListenerLinks);

  auto* simplePanels = RequirePane<LMultiPanelView>(kSimplePanels);
  auto* advancedPanels = RequirePane<LMultiPanelView>(kAdvancedPanels);
  // Visits each panel from last to first so that the panels exist before GetPanel asks for them,
  // and panel 1 is the one left in front.
  for (LMultiPanelView* panels : {simplePanels, advancedPanels})
    for (UInt16 n = panels->GetPanelCount(); n >= 1; --n) panels->SwitchToPanel(n, false);
  // The tabs choose the panels.
  mSimpleTabs->AddListener(simplePanels);
  mAdvancedTabs->AddListener(advancedPanels);

  if (!mBalloon) mBalloon = SetBalloonHelp(this, const_cast<SBalloonTip*>(sBalloon), kBalloonCount, this);

  // A panel of another class leaves its pointer null, which is why later code tests each page
  // before using it.
  mPageSimple = dynamic_cast<CPageSimple*>(simplePanels->GetPanel(1));
  mPageMain = dynamic_cast<CPageMain*>(advancedPanels->GetPanel(1));
  mPageDev = dynamic_cast<CPageDev*>(advancedPanels->GetPanel(2));
  mPageTone = dynamic_cast<CPageTone*>(advancedPanels->GetPanel(3));

  mImageView = dynamic_cast<CImageView*>(FindPaneByID(FOUR_CHAR("ImgV")));
  if (mImageView) mImageView->AddListener(this);
  mPreviewFrame = RequirePane<CPreviewFrame>(FOUR_CHAR("PFrm"));
  mAdvancedTabs->AddListener(this);

  // Panel 4 has no tab of its own. Its page is fetched before the panel is removed, since the
  // window keeps it through this pointer alone; the destructor deletes it if it is still outside a
  // view.
  mPageHalftone = dynamic_cast<CPageHalftone*>(advancedPanels->GetPanel(4));
  advancedPanels->RemovePanel(4);
  mAdvancedTabs->SetMaxValue(3);
  mAdvancedTabs->Hide();

  mScanner = iop ? iop->GetScanner() : nullptr;
  if (mScanner) {
    unsigned long dpi = mPreviewDPI;
    mScanner->GetPreScanDPI(dpi, -1);
    mPreviewDPI = UInt32(dpi);
    unsigned char name[64] = {};
    mScanner->GetDeviceName(name);
    CImage::SetDeviceName(reinterpret_cast<const char*>(name));
    mScanThread = mScanner->GetScanThread();
  }
  // The thread's memory comes from its own allocator and goes back there when the
  // constructor throws.
  mSoundThread = new CSoundThread();
}

void CLumiformUI::Initialize() {
  if (mPageSimple) mPageSimple->Initialize();
  if (mPageMain) mPageMain->Initialize();
  if (mPageDev) mPageDev->Initialize();
  if (mPageTone) mPageTone->Initialize();
  if (mPageHalftone) mPageHalftone->Initialize();
  // 132 is SUiInfo::kSize. The pages are initialized before the record is applied, and the mode is
  // chosen after it, because the record carries the mode.
  LoadSettingFile(132);
  if (mAdvancedMode) AdvancedMode();
  else SimpleMode();
  PreviewSetting();
  if (IsSimpleMode() && mPageSimple) mPageSimple->InitializeSetting();
  if (mImageView) {
    Rect crop;
    mImageView->GetCropRect(crop);
    // A leftover crop is cleared when cropping is unavailable, for example with a transmissive
    // light path and no preview image, unless mEmptyZoom is set. The next test covers the opposite
    // case: cropping is possible without a preview, so the main page is told the crop.
    if (!mEmptyZoom && !IsAvailableCropMode() && !TRect<double>(crop).IsEmpty()) mImageView->SetCropRect(TRect<double>(), false);
    if (IsAvailableCropMode() && !mPreviewImage && mPageMain) mPageMain->OnCropChanged(TRect<double>(crop));
  }
  UpdateControls();
  if (mPageMain) mPageMain->StatusColorMode();
  if (mAdvancedMode) {
    if (auto* field = dynamic_cast<CLFEditText*>(FindPaneByID(FOUR_CHAR("aCRs")))) {
      // SwitchTarget does nothing for the commander that is already the target, so passing through
      // the image view makes the field take the focus afresh.
      if (mImageView) SwitchTarget(mImageView);
      SwitchTarget(field);
    }
  }
  if (CScanner::GetDeviceType(EDeviceType(2))) {
    FindPaneByID(FOUR_CHAR("SToo"))->MoveBy(41, 0, true);
    FindPaneByID(FOUR_CHAR("Tool"))->MoveBy(29, 0, true);
  } else {
    FindPaneByID(FOUR_CHAR("STTh"))->Hide();
    FindPaneByID(FOUR_CHAR("TThu"))->Hide();
  }
}

void CLumiformUI::DrawSelf() {
  LPane* frame = FindPaneByID(FOUR_CHAR("PFrm"));
  if (!frame) {
    CLFWindow::DrawSelf();
    return;
  }
  RgnHandle clip = NewRgn(), cut = NewRgn();
  GetClip(clip);
  // Cuts the preview frame, the panel view of the current mode and stPl out of the clip, so the
  // base class paints around them. In advanced mode that is pane 2001, not 1001.
  for (PaneIDT id : {PaneIDT(FOUR_CHAR("PFrm")), mAdvancedMode ? kAdvancedPanels : kSimplePanels, PaneIDT(FOUR_CHAR("stPl"))}) {
    LPane* pane = FindPaneByID(id);
    if (!pane) continue;
    Rect r;
    pane->CalcPortFrameRect(r);
    RectRgn(cut, &r);
    DiffRgn(clip, cut, clip);
  }
  RgnHandle saved = NewRgn();
  // Read again because the first copy has been cut by now; this one restores the port's clip after
  // drawing.
  GetClip(saved);
  SetClip(clip);
  CLFWindow::DrawSelf();
  SetClip(saved);
  DisposeRgn(saved);
  DisposeRgn(cut);
  DisposeRgn(clip);
}

void CLumiformUI::Activate() {
  CLFWindow::Activate();
  if (tpm::IsPermitted(kAskShowFloatingWindows, nullptr) && !mFloatingShown && !AreFloatingWindowsVisible()) {
    // Set before the call, so an activation arriving while the windows are being shown does not
    // show them twice.
    mFloatingShown = 1;
    ShowFloatingWindows();
  }
}

void CLumiformUI::CalcStandardBoundsForScreen(const Rect& screen, Rect& bounds) const {
  CLFWindow::CalcStandardBoundsForScreen(screen, bounds);
  Rect limits;
  GetMinMaxSize(limits);
  // Grows the bounds to the least size with the top left corner fixed: with a least width of 600,
  // bounds from 100 to 500 become 100 to 700.
  if (bounds.right - bounds.left < limits.left) bounds.right = SInt16(bounds.left + limits.left);
  if (bounds.bottom - bounds.top < limits.top) bounds.bottom = SInt16(bounds.top + limits.top);
}

void CLumiformUI::SetDisableUI(bool disable) {
  if (disable) {
    // Saved before Disable, which can move the target elsewhere. There is one slot, so calls must
    // come in pairs, disable and then enable.
    mSavedTarget = LCommander::GetTarget();
    Disable();
    return;
  }
  Enable();
  if (mSavedTarget) SwitchTarget(mSavedTarget);
  mSavedTarget = nullptr;
}

void* CLumiformUI::GetWindingParam() {
  CParamDB* db = CParamDB::GetDB();
  if (!db) return nullptr;
  const SPDBHeader key = {0, 0, 0, 0, 0x10000};
  return db->GetData(key);
}

bool CLumiformUI::IsAvailableCropMode() {
  if (!sMainUI || !sMainUI->mImageView) return false;
  // Any light path other than transmissive is enough by itself; a transmissive one also needs a
  // preview image.
  return CCapMgr::GetCapValue(ICAP_LIGHTPATH, -1) != TWLP_TRANSMISSIVE || sMainUI->mPreviewImage;
}

void CLumiformUI::UpdatePort() {
  // A count rather than a flag, so with two nested StDisableUpdate scopes drawing resumes only
  // when the outer one ends.
  if (mUpdatePortCount.Get() > 0) return;
  CLFWindow::UpdatePort();
}

