/*
 * Runs a scanner driver session from start-up to shutdown. Construction makes the object the
 * current controller, Initialize finds the scanner and its files, and Enable builds what the user
 * interface and scanning need, which Disable takes down again. In between, commands arrive in
 * ObeyCommand and mostly leave through the notify procedure, while the settings methods move
 * capabilities between defaults, the preferences file and the scanner. sIop names the current
 * controller, and Disable does nothing for any other.
 */
#include "CIop.h"

#include <cstring>
#include <new>

#include "CCapMgr.h"
#include "CCustomItemWindow.h"
#include "CCommonRoutine.h"
#include "CFlatButton.h"
#include "CFlatButtonImp.h"
#include "CFrameAttachment.h"
#include "CGammaView.h"
#include "CHistControl.h"
#include "CCurveEditView.h"
#include "CLFIconControl.h"
#include "CLFIconControlImp.h"
#include "CImage.h"
#include "CImageScroller.h"
#include "CImageView.h"
#include "CLF77.h"
#include "CLFTabsControl.h"
#include "CLFTabsControlImp.h"
#include "CLFEditConfirmAttachment.h"
#include "CLFEditText.h"
#include "CLFWindow.h"
#include "ShowDlog.h"
#include "CAbortDialog.h"
#include "UUI.h"
#include "CLumiformUI.h"
#include "CInfoWindow.h"
#include "CPageDev.h"
#include "CPrefsWindow.h"
#include "CTestScanDlog.h"
#include "CSoundSelectionWindow.h"
#include "CPageHalftone.h"
#include "CPageMain.h"
#include "CPageSimple.h"
#include "CPageTone.h"
#include "CMessageSender.h"
#include "CMultiMode.h"
#include "CMultiWizardWindow.h"
#include "CParamDB.h"
#include "CPictButton.h"
#include "CPreviewFrame.h"
#include "CpreProgDiolog.h"
#include "ColorMatching.h"
#include "COrvinParam.h"
#include "CScanFlow.h"
#include "CSimpleList.h"
#include "CThread.h"
#include "FSSpecItem.h"
#include "Folders.h"
#include "LColorEraseAttachment.h"
#include "LDialogBox.h"
#include "LOffscreenView.h"
#include "LPeriodical.h"
#include "LRadioGroup.h"
#include "LScrollerView.h"
#include "LStaticText.h"
#include "LTabGroup.h"
#include "LTableView.h"
#include "LTextEditView.h"
#include "LWindow.h"
#include "LWindowThemeAttachment.h"
#include "MacMemory.h"
#include "PrivateCaps.h"
#include "Resources.h"
#include "SettingsRecord.h"
#include "ShowMessage.h"
#include "StBMInit.h"
#include "StCurResAndSetLFResFile.h"
#include "UControlRegistry.h"
#include "UCursor.h"
#include "UEnvironment.h"
#include "UException.h"
#include "ULFDrawingUtils.h"
#include "UImage.h"
#include "UUI.h"
#include "kNewPtr.h"
#include "sDDParam.h"
#include "tpm.h"

// Set by the constructor and cleared by the destructor of the same object; the static methods
// reach the session through it.
CIop* CIop::sIop = nullptr;
unsigned char CIop::sUICloseFlag = 0;
unsigned char CIop::sExitDriverFlag = 0;
unsigned char CIop::sIsMultiSendMode = 0;

static_assert(sizeof(SCMMProfInfo) == kCMMProfInfoSize, "the scanner object copies whole profile records");

namespace {

// Codes for the notify procedure. ObeyCommand maps several of the command numbers below onto
// these, so the two sets can differ.
constexpr unsigned long kNotifyScan = FOUR_CHAR("SCAN");
constexpr unsigned long kNotifyClose = FOUR_CHAR("CLOS");
constexpr unsigned long kNotifyCancel = FOUR_CHAR("CNCL");
constexpr unsigned long kNotifyEvent = FOUR_CHAR("DEVT");

constexpr CommandT kCmdClose = 4;
constexpr CommandT kCmdCloseRequest = 10;
constexpr CommandT kCmdCancel = -1000;
constexpr CommandT kCmdEvent = FOUR_CHAR("Evnt");
constexpr CommandT kCmdScan = FOUR_CHAR("Scan");
constexpr CommandT kCmdProgressCancel = FOUR_CHAR("piCl");
constexpr CommandT kCmdMultiCrop = FOUR_CHAR("MlCp");
constexpr long kMultiCropCommand = 0x1008;

constexpr ExceptionCode kNilPointer = FOUR_CHAR("nilP");
constexpr short kSecondModelList = 16051;
constexpr short kLanguageList = 17000;
constexpr short kProfileItem = 5;
constexpr short kParamDBItem = 6;
constexpr size_t kGammaBytes = 0x60000;  // three channels of 65536 16-bit entries
constexpr unsigned long kGammaEntries = 65536;
// In seconds, as Carbon event timers count, so one millisecond.
constexpr EventTimerInterval kIdleInterval = 0.001;

// Private capabilities the controller reads.

// The driver's model list: 16061 for the second model.
short ModelList() { return CScanner::Is2ndScanner() ? kDriverNamesList2nd : kDriverNamesList; }

// Both are Pascal strings: byte 0 is the length and the text follows without a terminator. Lengths
// are compared first, so memcmp reads no further than either string's own text. The match is
// case-sensitive.
bool SamePString(const unsigned char* a, const unsigned char* b) {
  return a[0] == b[0] && !std::memcmp(a + 1, b + 1, a[0]);
}


// The memory manager's last error, or -108 when it has none.
ExceptionCode MemoryError() {
  OSErr err = MemError();
  return err != noErr ? err : memFullErr;
}

}  // namespace

CIop::CIop(NotifyProc notifyProc) {
  // Held for the controller's whole life and released in the destructor, not in Disable.
  if (!tpm::IsPermitted(kAskNotTwainBridge, nullptr)) mDisableErr = new StDisableErr;
  UEnvironment::InitEnvironment();
  UImage::Initialize();
  mProgramState = kProgramSetUp;
  // From here the static entry points act on this object, and an earlier controller's Disable and
  // session clean-up turn into no-ops.
  sIop = this;
  sUICloseFlag = 0;
  mIdleHalted = 0;
  LCommander::SetTopCommander(this);
  mNotifyProc = notifyProc;
  // The pointer isn't kept; the destructor gets the object back through CScanFlow::GetScanFlow().
  new CScanFlow;  // current until the controller goes
}

CIop::~CIop() {
  // The session's work ends only with the session's own controller.
  if (sIop == this) {
    UImage::Terminate();
    // Must run while sIop still names this object, since Disable returns at once otherwise, and
    // before mScanner is deleted, since it closes the driver through it.
    Disable();
    delete CScanFlow::GetScanFlow();
    if (LCommander::GetTopCommander() == this) LCommander::SetTopCommander(nullptr);
    sIop = nullptr;
    delete mScanner;
    // Cleared so that the delete after this block, meant for a controller that is no longer
    // current, does nothing here.
    mScanner = nullptr;
    CThread::CleanupThreads();
    sUICloseFlag = 0;
    mIdleHalted = 0;
    sExitDriverFlag = 0;
    sIsMultiSendMode = 0;
  }
  delete mScanner;
  delete mDisableErr;
  mDisableErr = nullptr;
  delete mBMInit;
  mBMInit = nullptr;
}

void CIop::Notify(unsigned long code, void* data) {
  if (mNotifyProc) mNotifyProc(code, data);
}

namespace {

// The scanner's calibration window, shown through the user interface's dialog scope, its
// layout from the driver's resources whoever called.
void* OpenScannerDialog(short layoutID, short* outError) {
  StCurResAndSetLFResFile resources;
  return new ShowDlog(layoutID, outError, true);
}
// The hook hands the window around as void*, so the cast has to name the very class that
// OpenScannerDialog created.
void CloseScannerDialog(void* dialog) { delete static_cast<ShowDlog*>(dialog); }
const SCalibrationDialogHooks kScannerDialogs = {OpenScannerDialog, CloseScannerDialog, UUI::UpdateLFWindow};

// The document-area check's window: its stop button and its text, shown before the scan.
void* OpenDetectionDialog(short layoutID, UInt32 abortButton, UInt32 textPane, short textList, short textItem,
                          short* outError) {
  StCurResAndSetLFResFile resources;
  auto* dialog = new CAbortDialog(layoutID, outError, false, abortButton, false);
  LWindow* window = dialog->GetWindow();
  // A dialog that failed to open is still returned, with the reason in outError, so that the
  // caller can release it through the close hook.
  if (*outError != noErr || !window) return dialog;
  Str255 text;
  GetIndString(text, textList, textItem);
  UUI::SetDescriptor(window, textPane, text, false);
  window->Show();
  window->Select();
  // Draws the text at once and does not leave it to a later update event.
  UUI::UpdatePort(window);
  return dialog;
}
bool IsDetectionAborted(void* dialog) { return static_cast<CAbortDialog*>(dialog)->IsAbort(); }
void CloseDetectionDialog(void* dialog) { delete static_cast<CAbortDialog*>(dialog); }
const SDetectionDialogHooks kDetectionDialog = {OpenDetectionDialog, IsDetectionAborted, CloseDetectionDialog};

}  // namespace

// ---- lifecycle

short CIop::Initialize() {
  try {
    LCommander::ForceTargetSwitch(this);
    UCursor::InitTheCursor();
    unsigned char connected = 0;
    // This connection lasts only until the function returns; Enable opens the one that stays for
    // the session.
    StBMInit companion(&connected);
    if (!connected) Throw_(fnfErr);
    mScanner = new (std::nothrow) CLF77;
    if (!mScanner) Throw_(kNilPointer);
    // Both sets of hooks are installed before Find, the first call made on the new scanner here.
    CDevScanner::SetCalibrationDialogHooks(&kScannerDialogs);
    CDevScanner::SetDetectionDialogHooks(&kDetectionDialog);
    if (!mScanner->Find(Check2ndScannerMode())) Throw_(1);
    short err = CheckFileExistence();
    if (err != noErr) Throw_(err);
    // What alerts need before the user interface exists.
    UControlRegistry::RegisterAMClasses();
    URegistrar::RegisterClass(LWindowThemeAttachment::class_ID, &CreateAttachmentFromStream<LWindowThemeAttachment>);
    URegistrar::RegisterClass(LDialogBox::class_ID, LDialogBox::Create);
    CThread::SetMainThreadID();
    return noErr;
  } catch (const LException& e) {
    // A failure leaves mScanner in place; the destructor deletes it.
    short code = short(e.GetErrorCode());
    ShowMessage(code, nullptr, false);
    return code;
  } catch (...) {
    // Anything that is not an LException, such as std::bad_alloc, is reported as lack of memory
    // and without an alert.
    return memFullErr;
  }
}

bool CIop::Check2ndScannerMode() const {
  // Without the second model's string list there is no name to compare with, so the answer is the
  // first model.
  if (!GetResource(FOUR_CHAR("STR#"), kSecondModelList)) return false;
  Str255 product;
  GetIndString(product, kSecondModelList, 1);
  const unsigned char* name = reinterpret_cast<const unsigned char*>(tpm::GetIdentity()->ProductName);
  // TW_STR32 is 34 bytes, so a length byte of at most 33 keeps the comparison inside the field. A
  // larger one counts as no match.
  return name[0] < sizeof(TW_STR32) && SamePString(name, product);
}

// Keeps one bit per file in mFileMask. A missing file clears its bit, so a repeated check replaces
// the earlier answer; the name is accepted but not used.
void CIop::SetFileExistence(UInt32 bits, bool exists, const unsigned char*) {
  if (exists)
    mFileMask |= bits;
  else
    mFileMask &= ~bits;
}

short CIop::CheckFileExistence() {
  short v;
  SInt32 d;
  if (kFindPrefDriverFolder(&v, &d, true) == noErr) {
    Str255 name;
    GetIndString(name, ModelList(), 1);
    FSSpec spec;
    SetFileExistence(kFileParam, FSMakeFSSpec(v, d, name, &spec) == noErr, name);
  }
  // The parameter file comes first: without it the profile and the database are not looked up at
  // all.
  if (!ExistTheFile(kFileParam)) return fnfErr;
  return CheckSubFileExistence();
}

short CIop::CheckSubFileExistence() {
  Str255 name;
  FSSpec spec;
  SInt16 v;
  SInt32 d;
  GetIndString(name, ModelList(), kProfileItem);
  // The profile is looked for in the machine-wide ColorSync folder, which is not created when
  // absent. Its error goes no further than the mask, because `err` is reused for the database
  // below.
  OSErr err = FindFolder(kLocalDomain, kColorSyncProfilesFolderType, kDontCreateFolder, &v, &d);
  if (err == noErr) err = FSMakeFSSpec(v, d, name, &spec);
  SetFileExistence(kFileProfile, err == noErr, name);

  GetIndString(name, ModelList(), kParamDBItem);
  short pv;
  err = kFindPrefDriverFolder(&pv, &d, true);
  if (err == noErr) err = FSMakeFSSpec(pv, d, name, &spec);
  // A folder that cannot be found holds no database either.
  SetFileExistence(kFileParamDB, err == noErr, name);
  if (!ExistTheFile(kFileProfile | kFileParamDB)) return fnfErr;
  // By now `err` is the result of the database lookup.
  return err;
}

// Ties each class ID that a window layout may contain to the function that builds the object from
// the stream. A layout can be instantiated only after its IDs are known, which is why Enable calls
// this before it builds anything. A new custom pane or attachment needs a line here.
void CIop::SetRegisterClass() {
  // The class library's classes the layouts may name, then the driver's own.
  URegistrar::RegisterClass(LWindowThemeAttachment::class_ID, &CreateAttachmentFromStream<LWindowThemeAttachment>);
  URegistrar::RegisterClass(LColorEraseAttachment::class_ID, &CreateAttachmentFromStream<LColorEraseAttachment>);
  URegistrar::RegisterClass(FOUR_CHAR("view"), &CreatePaneFromStream<LView>);
  URegistrar::RegisterClass(LOffscreenView::class_ID, &CreatePaneFromStream<LOffscreenView>);
  URegistrar::RegisterClass(LRadioGroup::class_ID, &CreateAttachmentFromStream<LRadioGroup>);
  URegistrar::RegisterClass(LTabGroup::class_ID, &CreatePaneFromStream<LTabGroup>);
  URegistrar::RegisterClass(LDialogBox::class_ID, LDialogBox::Create);
  URegistrar::RegisterClass(LTextEditView::class_ID, &CreatePaneFromStream<LTextEditView>);
  URegistrar::RegisterClass(LCaption::class_ID, &CreatePaneFromStream<LCaption>);
  URegistrar::RegisterClass(CLFWindow::class_ID, CLFWindow::Create);
  URegistrar::RegisterClass(CGammaView::class_ID, &CGammaView::Create);
  URegistrar::RegisterClass(CPreviewFrame::class_ID, &CPreviewFrame::Create);
  URegistrar::RegisterClass(CSimpleList::class_ID, &CSimpleList::Create);
  URegistrar::RegisterClass(CPictButton::class_ID, &CPictButton::Create);
  URegistrar::RegisterClass(CImageScroller::class_ID, &CImageScroller::Create);
  URegistrar::RegisterClass(CImageView::class_ID, &CImageView::Create);
  URegistrar::RegisterClass(CFrameAttachment::class_ID, &CFrameAttachment::Create);
  URegistrar::RegisterClass(CFlatButton::class_ID, &CFlatButton::Create);
  URegistrar::RegisterClass(CFlatButton::kImpClassID, &CFlatButtonImp::Create);
  URegistrar::RegisterClass(CLFTabsControl::class_ID, &CLFTabsControl::Create);
  URegistrar::RegisterClass(CLFTabsControl::kImpClassID, &CLFTabsControlImp::Create);
  URegistrar::RegisterClass(CLFIconControl::class_ID, &CLFIconControl::Create);
  URegistrar::RegisterClass(CLFIconControlImp::class_ID, &CLFIconControlImp::Create);
  URegistrar::RegisterClass(CpreProgDiolog::class_ID, CpreProgDiolog::Create);
  URegistrar::RegisterClass(CCustomItemWindow::class_ID, CCustomItemWindow::Create);
  URegistrar::RegisterClass(CPageTone::class_ID, &CPageTone::Create);
  URegistrar::RegisterClass(CPageHalftone::class_ID, &CPageHalftone::Create);
  URegistrar::RegisterClass(CLFEditText::class_ID, &CLFEditText::Create);
  URegistrar::RegisterClass(CHistControl::class_ID, &CHistControl::Create);
  URegistrar::RegisterClass(CCurveEditView::class_ID, &CCurveEditView::Create);
  URegistrar::RegisterClass(CMultiWizardWindow::class_ID, &CMultiWizardWindow::Create);
  URegistrar::RegisterClass(LScrollerView::class_ID, &CreatePaneFromStream<LScrollerView>);
  URegistrar::RegisterClass(LTableView::class_ID, &CreatePaneFromStream<LTableView>);
  URegistrar::RegisterClass(FOUR_CHAR("pane"), &CreatePaneFromStream<LPane>);
}

// The driver's larger windows and pages, registered apart from the building blocks above; Enable
// needs both calls.
void CIop::SetRegisterUIClass() {
  URegistrar::RegisterClass(CLumiformUI::class_ID, CLumiformUI::Create);
  URegistrar::RegisterClass(CInfoWindow::class_ID, CInfoWindow::Create);
  URegistrar::RegisterClass(CPageSimple::class_ID, &CPageSimple::Create);
  URegistrar::RegisterClass(CPageMain::class_ID, &CPageMain::Create);
  URegistrar::RegisterClass(CPageDev::class_ID, &CPageDev::Create);
  URegistrar::RegisterClass(CTestScanDlog::class_ID, &CTestScanDlog::Create);
  URegistrar::RegisterClass(CPrefsWindow::class_ID, &CPrefsWindow::Create);
  URegistrar::RegisterClass(CSoundSelectionWindow::class_ID, &CSoundSelectionWindow::Create);
}

// Returns null and does not throw when memory runs out; Enable turns that into an error code.
CMultiMode* CIop::CreateMultiObject() { return new (std::nothrow) CMultiMode(this); }

short CIop::Enable() {
  mProgramState = kProgramSetUp;
  UControlRegistry::RegisterAMClasses();
  SetRegisterClass();
  SetRegisterUIClass();
  unsigned char connected = 0;
  // Kept in a member so that the connection lasts until Disable, unlike the local one in
  // Initialize.
  mBMInit = new (std::nothrow) StBMInit(&connected);
  if (!mBMInit || !connected) {
    delete mBMInit;  // each companion that consented is told at once
    mBMInit = nullptr;
    ShowMessage(fnfErr, nullptr, false);
    return fnfErr;
  }
  // From here on, every failure is thrown, so that the handlers below can take down whatever was
  // built up to that point.
  try {
    if (!mScanner) Throw_(kNilPointer);
    short err = mScanner->Initialize();
    if (err != noErr) Throw_(err);
    mMultiMode = CreateMultiObject();
    if (!mMultiMode) Throw_(MemoryError());
    err = mMultiMode->Initialize();
    if (err != noErr) Throw_(err);
    mFirstGamma = reinterpret_cast<unsigned short*>(kNewPtr(kGammaBytes));
    // The second buffer is tried only when the first exists, so the single test below covers both.
    mSecondGamma = mFirstGamma ? reinterpret_cast<unsigned short*>(kNewPtr(kGammaBytes)) : nullptr;
    if (!mSecondGamma) Throw_(MemoryError());
    // Each channel starts 65536 entries after the previous one, so channel 2 begins at entry
    // 131072. Both buffers start out linear.
    for (int channel = 0; channel < 3; ++channel) {
      MakeLinearCurve<unsigned short>(mFirstGamma + channel * kGammaEntries, kGammaEntries);
      MakeLinearCurve<unsigned short>(mSecondGamma + channel * kGammaEntries, kGammaEntries);
    }
    if (CCapMgr::GetCapValue(kCapUIOff, -1) && !tpm::IsPermitted(kAskNotTwainBridge, nullptr))
      CCapMgr::SetCapValue(CAP_INDICATORS, 0, -1);
    mParamHolder = new COrvinParam;
    // The new sender is not stored here; Disable finds it again through GetCurrentSender().
    if (!new (std::nothrow) CMessageSender) Throw_(memFullErr);
    BuildScannerParam();
    CLFWindow::Initialize();
    short v;
    SInt32 d;
    // The image cache is optional: when the folder cannot be found, Enable carries on without it.
    if (kFindPrefDriverFolder(&v, &d, false) == noErr) CImage::InitializeImageCache(v, d);
    mEditConfirm = new CLFEditConfirmAttachment(810, true);
    // The member is kept because Disable must detach the attachment before it deletes it.
    AddAttachment(mEditConfirm);
    // With the user interface off, no event handlers are installed.
    if (!CCapMgr::GetCapValue(kCapUIOff, -1)) InstallEventHandlers();
    return noErr;
  } catch (const LException& e) {
    Disable();  // nothing half built stays behind
    return short(e.GetErrorCode());
  } catch (...) {
    Disable();
    return memFullErr;
  }
}

void CIop::Disable() {
  // A controller that has been replaced must not tear down the shared state of its successor.
  if (sIop != this) return;
  // Windows and event handlers go first, so that neither can call into the objects deleted below.
  CloseUserInterface();
  RemoveEventHandlers();
  CLFWindow::Terminate();
  delete CMessageSender::GetCurrentSender();
  LPeriodical::DeleteIdlerAndRepeaterQueues();
  ULFDrawingUtils::Terminate();
  AbandonMemXferImage();  // an image still being transferred ends, and its band store goes
  CImage::ReleaseImageCache();
  delete CParamDB::GetDB();
  kDisposePtr(reinterpret_cast<char*>(mFirstGamma));
  kDisposePtr(reinterpret_cast<char*>(mSecondGamma));
  kDisposePtr(reinterpret_cast<char*>(mUIOffGamma));
  // Cleared, like the other members below, because Disable can run twice: once from a failed
  // Enable and again from the destructor. The second pass then finds null pointers.
  mFirstGamma = mSecondGamma = mUIOffGamma = nullptr;
  delete mMultiMode;
  mMultiMode = nullptr;
  delete mParamHolder;
  mParamHolder = nullptr;
  if (mEditConfirm) {
    // Detached before deletion, or the commander would be left holding a pointer to a freed
    // attachment.
    RemoveAttachment(mEditConfirm);
    delete mEditConfirm;
    mEditConfirm = nullptr;
  }
  // Closes the driver but keeps the scanner object, so a later Enable can initialize it again
  // without another Initialize.
  CloseDriver();
  delete mBMInit;
  mBMInit = nullptr;
  if (!tpm::IsPermitted(kAskAdobeWindows, nullptr)) CanceledIdleHalt();
  // The transfer state returns to its idle values, ready for the next Enable.
  mXferActive = 0;
  mCancelRequested = 0;
  mImageInfoPending = 1;
}

void CIop::CloseDriver() {
  if (mScanner) mScanner->CloseDriver();
}

void CIop::ExitDriver() {
  // The record lives on the stack, so whoever receives the close notification may use it only
  // during the call. Without a scanner the error is reported as 0.
  SCloseRecord record = {mXferActive, 0, SInt16(mScanner ? mScanner->GetScanError() : 0), sIsMultiSendMode, 0};
  // Goes through the command chain and reaches ObeyCommand, which turns it into a close
  // notification.
  ProcessCommand(kCmdCloseRequest, &record);
}

// The argument is the new send mode, not the value of the exit flag, which is raised either way.
// If the mode is 0, a call with 1 stores it and sends the close request at once; a second call
// with 1 only raises the flag.
void CIop::SetExitDriverFlag(unsigned char flag) {
  sExitDriverFlag = 1;
  if (flag == sIsMultiSendMode) return;  // the next idle pass sends it
  sIsMultiSendMode = flag;
  if (sIop) sIop->ExitDriver();
}

OSErr CIop::LoadDefultPrefsFolder(FSSpec* spec) { return CPrefsWindow::FindDefaultFolder(spec); }

Boolean CIop::ObeyCommand(CommandT command, void* ioParam) {
  switch (command) {
    case kCmdEvent: Notify(kNotifyEvent, ioParam); return true;
    case kCmdClose:
    case kCmdCloseRequest: Notify(kNotifyClose, ioParam); return true;
    // Only records the request; no notification is sent for it.
    case kCmdCancel: mCancelRequested = 1; return true;
    case kCmdScan: Notify(kNotifyScan, nullptr); return true;
    case kCmdProgressCancel: Notify(kNotifyCancel, ioParam); return true;
    // Counts as handled even when there is no multi-mode object to pass it to.
    case kCmdMultiCrop:
      if (mMultiMode) mMultiMode->DoMultipleMode(kMultiCropCommand, ioParam);
      return true;
    // Commands not known here go to the base class.
    default: return LCommander::ObeyCommand(command, ioParam);
  }
}

// ---- settings

short CIop::SetupCapabilities() {
  // The order matters: defaults first, then the saved settings over them, then the profiles that
  // result from both. An error in the defaults stops the sequence.
  short err = SetDefaultCapabilities();
  if (err != noErr) return err;
  // The result is ignored on purpose of the flow: with no usable settings file, the defaults
  // simply stay in force.
  LoadCapabilities();
  SetCurrentProfile();
  return noErr;
}

short CIop::SetDefaultCapabilities() {
  Str255 language;
  GetIndString(language, kLanguageList, 1);
  // The octal escape is the Pascal length byte: 7 for the seven letters of English. The language
  // list thus chooses between US Letter with inches and A4 with centimeters.
  bool english = SamePString(language, reinterpret_cast<const unsigned char*>("\007English"));
  CCapMgr::SetCapValue(ICAP_SUPPORTEDSIZES, english ? TWSS_USLETTER : TWSS_A4LETTER, -1);
  CCapMgr::SetCapValue(kCapUnits, english ? TWUN_INCHES : TWUN_CENTIMETERS, -1);

  // Without a preferences folder the setting stays empty and the lookup falls back on its own.
  unsigned char item[kFSSpecItemSize] = {};
  FSSpec folder = {};
  if (LoadDefultPrefsFolder(&folder) == noErr) PutFSSpecItem(folder, item);
  // The item is wider than a value word, so its address is passed in the word; the profiles below
  // are handed over in the same way.
  CCapMgr::SetCapValue(kCapTempFolder, reinterpret_cast<unsigned long>(item), -1);

  SCMMProfInfo input = {}, output = {};
  GetIndString(input.fileName, ModelList(), kProfileItem);
  OSErr err = GetProfileNameAndHeader(&input, 0);
  // The output profile is looked up only when the input profile was found. Either failure shows
  // one alert and is returned, which keeps SetupCapabilities from loading the saved settings.
  if (err == noErr) {
    CCapMgr::SetCapValue(kCapInputProfile, reinterpret_cast<unsigned long>(&input), -1);
    err = GetProfileNameAndHeader(&output, 1);
    if (err == noErr) CCapMgr::SetCapValue(kCapOutputProfile, reinterpret_cast<unsigned long>(&output), -1);
  }
  if (err != noErr) ShowMessage(err, nullptr, false);
  return err;
}

unsigned long CIop::GetLFCapDataSize() const { return kSettingsRecordSize; }

void CIop::SetCurrentProfile() {
  if (!mScanner) return;
  // The input profile is sent to the scanner for reflective originals only; the output profile is
  // sent for every light path, with the monitor-matching setting.
  if (CCapMgr::GetCapValue(ICAP_LIGHTPATH, -1) == TWLP_REFLECTIVE)
    mScanner->SetCMProf(kProfileInput,
                        reinterpret_cast<const SCMMProfInfo*>(CCapMgr::GetCapValue(kCapInputProfile, -1)), 0);
  mScanner->SetCMProf(kProfileOutput,
                      reinterpret_cast<const SCMMProfInfo*>(CCapMgr::GetCapValue(kCapOutputProfile, -1)),
                      UInt8(CCapMgr::GetCapValue(kCapMonitorMatching, -1)));
}

// Expects the record in host byte order, so the swap must come first. An invalid record is turned
// down before any setting is applied.
bool CIop::LoadCapabilitiesSelf(const void* record) {
  const unsigned char* r = static_cast<const unsigned char*>(record);
  if (!SettingsRecordIsValid(r)) return false;
  SettingsRecordApply(r);
  return true;
}

void CIop::LoadCapSwapBigToHost(void* record) { SettingsRecordSwapBigToHost(static_cast<unsigned char*>(record)); }

// Fills the record in host byte order; the caller swaps it before writing.
bool CIop::SaveCapabilitiesSelf(void* record) {
  SettingsRecordFill(static_cast<unsigned char*>(record));
  return true;
}

void CIop::SaveCapSwapHostToBig(void* record) { SettingsRecordSwapHostToBig(static_cast<unsigned char*>(record)); }

bool CIop::LoadCapabilities() {
  char* block = kNewPtr(long(GetLFCapDataSize()));
  if (!block) return false;
  FSSpec spec;
  SInt16 ref = 0;
  bool applied = false;
  if (GetPrefFileSpec(spec, false) == noErr && FSpOpenDF(&spec, fsRdPerm, &ref) == noErr) {
    SInt32 count = SInt32(GetLFCapDataSize());
    OSErr err = FSRead(ref, &count, block);
    FSClose(ref);
    // FSRead sets `count` to the bytes it really read, so a short file is rejected here whatever
    // the error code. A longer file passes on its first record's worth of data.
    if ((err == noErr || err == eofErr) && count == SInt32(GetLFCapDataSize())) {
      LoadCapSwapBigToHost(block);
      applied = LoadCapabilitiesSelf(block);
    }
  }
  // The opened file is closed and the block freed whether or not the record was applied; the
  // result is true only if it was.
  kDisposePtr(block);
  return applied;
}

bool CIop::SaveCapabilities() {
  char* block = kNewPtr(long(GetLFCapDataSize()));
  if (!block) return false;
  FSSpec spec;
  OSErr err = GetPrefFileSpec(spec, false);
  // Only a missing file leads to the second call; any other error skips the write.
  if (err == fnfErr) err = GetPrefFileSpec(spec, true);  // type, creator and icon of a new file
  bool written = false;
  if (err == noErr) {
    SaveCapabilitiesSelf(block);
    // Swaps the temporary block in place, after it has been filled; the capabilities themselves
    // keep host order.
    SaveCapSwapHostToBig(block);
    written = WriteDataForkBeside(spec, block, SInt32(GetLFCapDataSize())) == noErr;
  }
  kDisposePtr(block);
  return written;
}

// Pauses the idle timer without removing it, by moving its next firing to forever. The flag makes
// repeated calls harmless and tells CanceledIdleHalt that there is something to resume.
void CIop::AppliedIdleHalt() {
  if (!sIop || sIop->mIdleHalted || !sIop->mIdleTask.IsInstalled()) return;
  sIop->mIdleTask.SetNextFireTime(kEventDurationForever);
  sIop->mIdleHalted = 1;
}

// Resumes only a timer that AppliedIdleHalt paused; the next idle pass comes a millisecond later.
void CIop::CanceledIdleHalt() {
  if (!sIop || !sIop->mIdleHalted || !sIop->mIdleTask.IsInstalled()) return;
  sIop->mIdleTask.SetNextFireTime(kIdleInterval);
  sIop->mIdleHalted = 0;
}


long CIop::BuildScannerParam() {
  // Not stored in a member: Disable deletes it through CParamDB::GetDB().
  CParamDB* db = new CParamDB;  // the current database until Disable
  for (UInt32 i = 0; i < sNumOfTargetDDP; ++i) {
    const SDDParam& row = sDDParam[i];
    // Zeroed for every row, so no bytes of the previous file name remain behind a shorter one.
    SPDBDesc desc = {};
    desc.kind = row.kind;
    desc.id = row.id;
    desc.resolution = row.resolution;
    desc.mode = row.mode;
    desc.flags = row.flags;
    Str255 name;
    GetIndString(name, row.list, row.item);
    // Limits the name to 63 characters, which with the length byte makes 64 bytes. A 70-character
    // name is cut to 63, and the copy below then moves 64 bytes.
    if (name[0] > 63) name[0] = 63;
    std::memcpy(desc.fileName, name, size_t(name[0]) + 1);
    desc.offset = row.offset;
    desc.size = row.length;
    desc.swapKind = row.lastWord;
    db->AddData(desc);
  }
  // The count is the number of table rows handed to the database.
  return long(sNumOfTargetDDP);
}

