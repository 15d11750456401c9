/*
 * Runs a multiple-document scan from the starting command to the return of the user's settings.
 * DoMultipleMode dispatches the steps, and a step that succeeds can send the code of the next, so
 * scan, block selection, deskew and transfer nest on one call stack. Bits of the mode word record
 * which steps have begun, and the state queries answer from them. Pixels go from the memory
 * transfer through mPixelBuffer into the glass file, back into that buffer for the crop thread,
 * and from its broadcast into the document file. GetSavedCapabilities must come before the run
 * changes settings that PutSavedCapabilities is to bring back.
 */
#include "CMultiMode.h"
#include "CMultiModeSupport.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "CCapMgr.h"
#include "CCommonRoutine.h"
#include "CMultipleAttachment.h"
#include "CMultipleScanAttachment.h"
#include "CScanThread.h"
#include "CScanner.h"
#include "LWindow.h"
#include "MC_Param.h"
#include "MacMemory.h"
#include "PrivateCaps.h"
#include "Resources.h"
#include "ShowMessage.h"
#include "ThresholdFiles.h"
#include "UException.h"
#include "UImage.h"
#include "kNewPtr.h"
#include "tpm.h"

namespace {

constexpr short kDocumentFileItem = 6;
constexpr short kGlassFileItem = 7;
constexpr CommandT kCmdMultiScan = FOUR_CHAR("MlSn");
constexpr CommandT kCmdScan = FOUR_CHAR("Scan");
constexpr unsigned long kCropThreadStack = 0x10000;
constexpr short kUserCancelled = -128;
// A TWAIN return code, not a Mac error like the one above: DoMultiScan passes the transfer's code
// on as its own result.
constexpr short kXferCancelled = 3;
// The transfer buffer holds as many whole rows as fit in this, and at least one.
constexpr uint64_t kBlockBytes = 0x10000;
constexpr UInt32 kCapWhiteFrame = 0x801E;

using multimode::CodeOf;
using multimode::MemoryCode;
using multimode::UIShown;

void SetMultiScanCap(unsigned long on) { CCapMgr::SetCapValue(kCapMultiScan, on, -1); }
// The signed cast matters to MultiExitDriver: a count of 0xFFFFFFFF, TWAIN's -1 for any number of
// images, reads as -1 and so falls below 1.
SInt32 XferCount() { return SInt32(CCapMgr::GetCapValue(CAP_XFERCOUNT, -1)); }

// What the settings record does not hold but the run changes: the host's settings and the
// frame come back with it after each document.
constexpr UInt32 kSavedWords[] = {ICAP_ORIENTATION, kCapMirror, ICAP_PIXELTYPE, ICAP_BITDEPTH, ICAP_XSCALING,
                                  kCapScale};
constexpr UInt32 kSavedFrame[] = {kCapFrameTop, kCapFrameLeft, kCapFrameBottom, kCapFrameRight};
// Six words of 4 bytes and four doubles of 8 make 56 bytes. The size follows the two lists, so an
// entry added to either needs no change here.
constexpr size_t kSavedExtra = sizeof kSavedWords + sizeof kSavedFrame / sizeof *kSavedFrame * sizeof(double);

}  // namespace

// The crop resolution is held at 1 or more because polygons are converted from it;
// SetMultiCropParam later replaces it with that of its crops.
CMultiMode::CMultiMode(LCommander* super)
    : LCommander(super),
      mCropResolution(UInt32(std::max<long>(1, CScanner::GetDPI(kResModePreview, 0)))),
      mMFParam{{kMultiFileGlass, 0, 0, 0, kDriverFileNamesList, kGlassFileItem, {}},
               {kMultiFileDocument, 0, 0, 0, kDriverFileNamesList, kDocumentFileItem, {}},
               {kMultiFileEnd, 0, 0, 0, 0, 0, {}}} {}

// The controller and the scan thread outlive the object (a host may enable the source
// again): its attachments go with it, or they would answer for an object that is gone.
CMultiMode::~CMultiMode() {
  StopRepeating();
  FreeBuffer();
  FreeCapDataBuff();
  // An attachment is deleted only while its host still lists it, since one the host has already
  // dropped may be gone. The search compares addresses and reads nothing through the pointer.
  auto holds = [](const LAttachable* host, const LAttachment* a) {
    const auto& list = host->GetAttachments();
    return a && std::find(list.begin(), list.end(), a) != list.end();
  };
  if (CIop* iop = CIop::GetIop(); iop && holds(iop, mAttachment)) delete mAttachment;
  auto* thread = mScanner ? dynamic_cast<CScanThread*>(mScanner->GetScanThread()) : nullptr;
  if (thread && holds(thread, mScanAttachment)) delete mScanAttachment;
}

short CMultiMode::Initialize() {
  try {
    CIop* iop = CIop::GetIop();
    if (!iop) Throw_(paramErr);
    mScanner = iop->GetScanner();
    if (mScanner) {
      // Without a scanner or a scan thread of this class the scan attachment stays null, which is
      // not an error; a missing controller is one.
      if (auto* thread = dynamic_cast<CScanThread*>(mScanner->GetScanThread())) {
        const auto& list = thread->GetAttachments();
        mScanAttachment = new CMultipleScanAttachment(this);
        thread->AddAttachment(mScanAttachment, list.empty() ? nullptr : list.front(), true);
      }
    }
    const auto& list = iop->GetAttachments();
    mAttachment = new CMultipleAttachment(this);
    // Placed before the controller's first attachment, so that this one is asked first. A null
    // position serves for an empty list.
    iop->AddAttachment(mAttachment, list.empty() ? nullptr : list.front(), true);
    // If the buffer cannot be had, both attachments are already hooked; the destructor takes them
    // off again.
    ThrowIfOSErr_(AllocateCapDataBuff());
    return noErr;
  } catch (const LException& e) {
    const short code = CodeOf(e);
    ShowMessage(code, nullptr, 0);
    return code;
  } catch (const std::bad_alloc&) {
    ShowMessage(memFullErr, nullptr, 0);
    return memFullErr;
  }
}

// The buffer holds the controller's own record first, then the words, then the frame: a record of
// 1000 bytes needs 1056. A repeated call drops the old buffer and whatever was saved in it.
short CMultiMode::AllocateCapDataBuff() {
  FreeCapDataBuff();
  CIop* iop = CIop::GetIop();
  const unsigned long size = (iop ? iop->GetLFCapDataSize() : 0) + kSavedExtra;
  mSavedSettings = reinterpret_cast<UInt8*>(kNewPtr(long(size)));
  if (!mSavedSettings) return MemoryCode();
  mSavedSettingsSize = UInt32(size);
  return noErr;
}

void CMultiMode::FreeCapDataBuff() {
  kDisposePtr(reinterpret_cast<char*>(mSavedSettings));
  mSavedSettings = nullptr;
  mSavedSettingsSize = 0;
  mCapSaved = 0;
}

void CMultiMode::GetSavedCapabilities() {
  CIop* iop = CIop::GetIop();
  // A second call before PutSavedCapabilities keeps the first snapshot; taking another would
  // record the run's own values as the user's.
  if (mCapSaved || !iop || !mSavedSettings) return;
  iop->SaveCapabilitiesSelf(mSavedSettings);
  UInt8* p = mSavedSettings + iop->GetLFCapDataSize();
  for (UInt32 id : kSavedWords) {
    const UInt32 v = UInt32(Cap(id));
    std::memcpy(p, &v, sizeof v);
    p += sizeof v;
  }
  for (UInt32 id : kSavedFrame) {
    const double v = CapDouble(id);
    // Copied bytewise because nothing aligns the position: after a record of 1001 bytes and 24
    // bytes of words, the first double lies at 1025.
    std::memcpy(p, &v, sizeof v);
    p += sizeof v;
  }
  mCapSaved = 1;
}

// Walks the buffer in the order GetSavedCapabilities filled it. Both go through the same two
// lists, so a change of order there stays consistent, but a change in one loop must be made in the
// other.
void CMultiMode::PutSavedCapabilities() {
  CIop* iop = CIop::GetIop();
  if (!mCapSaved || !iop || !mSavedSettings) return;
  iop->LoadCapabilitiesSelf(mSavedSettings);
  const UInt8* p = mSavedSettings + iop->GetLFCapDataSize();
  for (UInt32 id : kSavedWords) {
    UInt32 v;
    std::memcpy(&v, p, sizeof v);
    CCapMgr::SetCapValue(id, v, -1);
    p += sizeof v;
  }
  for (UInt32 id : kSavedFrame) {
    double v;
    std::memcpy(&v, p, sizeof v);
    // A frame value goes by the address of a local, unlike the words above, which go by value; the
    // address is good only during this call.
    CCapMgr::SetCapValue(id, reinterpret_cast<unsigned long>(&v), -1);
    p += sizeof v;
  }
  // The snapshot is used up: another call does nothing until GetSavedCapabilities has taken a new
  // one.
  mCapSaved = 0;
}

// The answer is true however the run ends; failures are left in the scanner's error.
Boolean CMultiMode::ObeyCommand(CommandT command, void* ioParam) {
  if (command == kCmdMultiScan) {
    DoMultipleMode(kMultiStartScan, nullptr);
    return true;
  }
  return LCommander::ObeyCommand(command, ioParam);
}

// Also true when no run has begun, as it only asks that neither bit is set.
bool CMultiMode::IsScanning() const { return !DoneMultiMode(kMultiCorrect) && !DoneMultiMode(kMultiTransfer); }

// DoneMultiMode wants all the bits it is given: 0x10 alone is false, 0x30 is true.
bool CMultiMode::IsTransferImage() const { return DoneMultiMode(kMultiCorrect | kMultiTransfer); }

bool CMultiMode::IsMultiPreScanning() const {
  // The scan bits stay set after their step, so the deskew bit has to be looked at first.
  if (DoneMultiMode(kMultiCorrect)) return false;
  return DoneMultiMode(mCropScan ? kMultiCropScan : kMultiPreScan);
}

void CMultiMode::GotoScan(UInt8 correct) { DoMultipleMode(correct ? kMultiCorrectSlant : kMultiScanCrops, nullptr); }

// A null parameter leaves everything as it was. Otherwise the polygons are replaced, even by none
// when crops is null, and the count starts at 1 because the array is numbered from 1.
void CMultiMode::SetMultiCropParam(const SMultiCropParam* param) {
  if (!param) return;
  mCropResolution = param->dpi;
  mPolygons.RemoveAllItemsAfter(0);
  if (param->crops)
    for (ArrayIndexT i = 1; i <= param->crops->GetCount(); ++i) {
      SPoly poly;
      if (param->crops->FetchItemAt(i, poly)) mPolygons.AddItem(poly);
    }
  mSkipAdjust = param->skipAdjust;
  mCurrentNum = 1;
}

void CMultiMode::ListenToMessage(MessageT message, void* ioParam) {
  // Runs inside the thread's broadcast, so the photo must be in its file before this returns: the
  // thread frees the pixels afterwards.
  if (message == msg_MultiCropDone) SetCorrectSlantImage(static_cast<const SMCImageInfo*>(ioParam), 1);
}

// Polls for the end of the series. StopRepeating is also what lets the wait loop in OnCorrectSlant
// end.
void CMultiMode::SpendTime(const EventRecord&) {
  if ((mScanner && mScanner->GetScanError() != 0) || IsFinishMultiThread()) {
    StopRepeating();
    FinishMultiPreparation();
  }
}

// No thread counts as finished. So does one that has not been resumed yet, as it is created
// suspended.
bool CMultiMode::IsFinishMultiThread() { return !mThread || mThread->GetState() == kStoppedThreadState; }

void CMultiMode::FreeBuffer() {
  kDisposePtr(reinterpret_cast<char*>(mPixelBuffer));
  kDisposePtr(reinterpret_cast<char*>(mDefaultUserGamma));
  kDisposePtr(reinterpret_cast<char*>(mStadGamma));
  mPixelBuffer = nullptr;
  mDefaultUserGamma = mStadGamma = nullptr;
  // The second argument 1 removes the file; DoMultiScan and SetCorrectSlantImage pass 0 to close
  // it and keep it for reading.
  MultiDeleteFile(kMultiFileGlass, 1);
  MultiDeleteFile(kMultiFileDocument, 1);
  MultiCloseProgress();
  if (CIop* iop = CIop::GetIop()) iop->CloseProgressWindow();
  if (mThread) {
    mThread->DeleteThread();
    mThread = nullptr;
  }
  mScanWidth = mScanHeight = mDocumentWidth = mDocumentHeight = 0;
  mScanLeft = mScanTop = 0;
  mProgressForced = mSavedIndicators = 0;
  mCurrentNum = 0;
  mSkipAdjust = 0;
  mPolygons.RemoveAllItemsAfter(0);
}

// Forgets the saved settings without putting them back, so that the next GetSavedCapabilities
// takes a new snapshot. It prepares a run; OnExitMultiScan and OnCancelMultiScan are what restore
// after one.
void CMultiMode::DoResetMultiMode() {
  FreeBuffer();
  mCapSaved = mDeskewedReady = mCropScan = 0;
  SetMultiScanCap(0);
  tpm::SetState(kTwainStateEnabled);
}

void CMultiMode::MultiExitDriver() { CIop::SetExitDriverFlag(XferCount() >= 1 ? 1 : 0); }

bool CMultiMode::IsRequireCloseDriver() {
  if (tpm::IsPermitted(kAskInsertResMapBelowApp, nullptr)) return false;
  const short err = mScanner ? mScanner->GetScanError() : 0;
  if (err == 0 && mCurrentNum == GetMaxBlockNum()) return true;
  if (err == kUserCancelled) return !UIShown() || mCurrentNum >= 2;
  if (err == 0) return tpm::IsPermitted(kAskCompanionConsole, nullptr);
  return true;
}

void CMultiMode::ShowUIWindow() {
  if (!UIShown()) return;
  CIop* iop = CIop::GetIop();
  LWindow* main = iop ? LWindow::FindWindowByID(iop->GetMainUIWindowID()) : nullptr;
  if (!main) return;
  main->Enable();
  main->Show();
  main->Select();
  main->Activate();
}

// The first error stays: a later code does not replace it, and 0 does not clear it.
void CMultiMode::SetScanErrorOnce(short code) {
  if (mScanner && code != 0 && mScanner->GetScanError() == 0) mScanner->SetScanError(code);
}

// ---- the command switch ------------------------------------------------------------------------

void CMultiMode::DoMultipleMode(long command, void* data) {
  // A step may send a further code before it returns, so statements after such a call run only
  // once the later steps are through. Unknown codes do nothing.
  switch (command) {
    case kMultiStartScan: OnStartMultiScan(); break;
    case kMultiPreScanCode: OnMultiPreScan(); break;
    case kMultiBlockSelection: OnBlockSelection(); break;
    case kMultiScanCrops: OnMultiScan(); break;
    case kMultiCorrectSlant: OnCorrectSlant(); break;
    case kMultiTransferImage: OnTransferImage(); break;
    case kMultiCancel: OnCancelMultiScan(); break;
    case kMultiExit: OnExitMultiScan(); break;
    case kMultiCropScanCode: OnMultiCropScan(data); break;
    case kMultiSetIndexImage: OnSetIndexImage(data); break;
    case kMultiScanReserved: OnMultiScanReserved(); break;
    default: break;
  }
}

void CMultiMode::OnStartMultiScan() {
  // Only a run with the user interface resets here; one started by the host keeps its buffers and
  // an existing snapshot.
  if (UIShown()) {
    CCapMgr::SetCapValue(CAP_XFERCOUNT, UInt32(-1), -1);
    DoResetMultiMode();
  }
  AllResetMultiMode();
  SetMultiMode(kMultiStarted, true);
  if (!UIShown()) SetMultiMode(kMultiByHost, true);
  GetSavedCapabilities();
  if (short err = DoCheckNecessaryFile()) {
    SetScanErrorOnce(err);
    ShowMessage(err, nullptr, 0);
    MultiExitDriver();
    return;
  }
  DoMultipleMode(kMultiPreScanCode, nullptr);
}

void CMultiMode::OnMultiPreScan() {
  SetMultiMode(kMultiPreScan, true);
  SetMultiScanCap(1);
  const short err = DoMultiScan();
  SetScanErrorOnce(err);
  if (err == noErr) {
    // Reached with the glass file closed but still in place, ready to be read for the search.
    DoMultipleMode(kMultiBlockSelection, nullptr);
  } else if (err == kXferCancelled || err == kUserCancelled) {
    SetMultiScanCap(0);
    DoMultipleMode(kMultiCancel, nullptr);
  } else {
    MultiExitDriver();
  }
}

void CMultiMode::OnMultiScan() {
  SetMultiMode(kMultiCropScan, true);
  SetMultiScanCap(1);
  const short err = DoMultiScan();
  if (CIop* iop = CIop::GetIop()) iop->CloseProgressWindow();
  if (err == noErr) {
    // With the user interface the run stops at the reserved step and waits for the host; without
    // it the first document is straightened at once.
    DoMultipleMode(UIShown() ? kMultiScanReserved : kMultiCorrectSlant, nullptr);
  } else if (mScanner && mScanner->GetScanError() == kUserCancelled) {
    DoMultipleMode(kMultiExit, nullptr);
  } else {
    SetScanErrorOnce(err);
    MultiExitDriver();
  }
}

void CMultiMode::OnCorrectSlant() {
  SetMultiMode(kMultiCorrect, true);
  // Cleared before the work starts, so that the previous document's file is not taken for this
  // one's; SetCorrectSlantImage sets it again.
  mDeskewedReady = 0;
  CIop* iop = CIop::GetIop();
  short err = noErr;
  try {
    if (!LWindow::FindWindowByID(kMultiProgressWindowID)) {
      MultiCreateProgress();
      if (iop) iop->CreateProgressWindow(true);
    }
    ThrowIfOSErr_(CreateAndStartThread());
    // Stays here until SpendTime stops the repeating, on a scanner error or a stopped thread.
    // Without a controller to idle, the loop calls SpendTime itself.
    while (IsRepeating()) {
      if (iop) iop->Idle(nullptr);
      else SpendTime(EventRecord{});
    }
    // The thread reports through the scanner's error, so its failure becomes an exception only
    // here.
    if (mScanner) ThrowIfOSErr_(mScanner->GetScanError());
  } catch (const LException& e) {
    err = CodeOf(e);
    ShowMessage(err, nullptr, 0);
  }
  kDisposePtr(reinterpret_cast<char*>(mPixelBuffer));
  mPixelBuffer = nullptr;
  if (err == noErr) {
    DoMultipleMode(kMultiTransferImage, nullptr);
  } else {
    SetScanErrorOnce(err);
    MultiExitDriver();
  }
}

void CMultiMode::OnTransferImage() {
  SetMultiMode(kMultiTransfer, true);
  SetMultiScanCap(1);
  const short err = SetScanCapability();
  if (err != noErr) {
    // Set outright, unlike SetScanErrorOnce elsewhere, so the test for a cancel below sees this
    // code and not an earlier one.
    if (mScanner) mScanner->SetScanError(err);
    if (mScanner && mScanner->GetScanError() == kUserCancelled) {
      if (CIop* iop = CIop::GetIop()) iop->CloseProgressWindow();
      tpm::SetState(kTwainStateCancelled);
      DoMultipleMode(kMultiCancel, nullptr);
    } else {
      MultiExitDriver();
    }
    return;
  }
  if (IsApplyProcessCommand()) {
    // The host's count becomes the number of the current document before the scan command goes to
    // the commander chain.
    CCapMgr::SetCapValue(CAP_XFERCOUNT, mCurrentNum, -1);
    ProcessCommand(kCmdScan, nullptr);
  }
}

void CMultiMode::OnCancelMultiScan() {
  // OnMultiCropScan clears kMultiStarted, so the cancel of a crop scan goes on to the exit step
  // even with the user interface shown.
  if (UIShown() && DoneMultiMode(kMultiStarted)) {
    FreeBuffer();
    PutSavedCapabilities();
    SetScanErrorOnce(kUserCancelled);
    return;
  }
  DoMultipleMode(kMultiExit, nullptr);
}

void CMultiMode::OnExitMultiScan() {
  FreeBuffer();
  PutSavedCapabilities();
  mDeskewedReady = 0;
  mCropScan = 0;
  if (IsRequireCloseDriver()) {
    MultiExitDriver();
  } else {
    ShowUIWindow();
    SetMultiScanCap(0);
  }
}

void CMultiMode::OnMultiCropScan(void* param) {
  CCapMgr::SetCapValue(CAP_XFERCOUNT, UInt32(-1), -1);
  // The order matters: the reset empties the polygons and clears mCropScan and the snapshot mark,
  // so the flag, the snapshot and the new crops must all come after it.
  DoResetMultiMode();
  mCropScan = 1;
  GetSavedCapabilities();
  AllResetMultiMode();
  if (param) SetMultiCropParam(static_cast<const SMultiCropParam*>(param));
  GotoScan(0);
}

void CMultiMode::OnMultiScanReserved() {
  SetMultiScanCap(1);
  SetMultiMode(kMultiReserved, true);
}

// ---- the scan into the glass file --------------------------------------------------------------

short CMultiMode::DoMultiScan() {
  short err = CheckMultiScanFlow();
  if (err != noErr) {
    ShowMessage(err, nullptr, 0);
    return err;
  }
  err = SetScanCapability();
  if (err != noErr) return err;
  CIop* iop = CIop::GetIop();
  const uint64_t rowBytes = RowBytesOf(GetScanColorMode(), mScanWidth);
  uint32_t written = 0;
  try {
    // A row of 0 bytes would divide by zero below; the upper limit is 64 MB a row.
    if (!iop || rowBytes == 0 || rowBytes > kBlockBytes * 1024) Throw_(paramErr);
    // A row of 7650 bytes gives 8 rows and a buffer of 61200 bytes; a row of 100000 bytes still
    // gets one.
    const uint64_t rowsPerBlock = std::max<uint64_t>(1, kBlockBytes / rowBytes);
    kDisposePtr(reinterpret_cast<char*>(mPixelBuffer));
    mPixelBuffer = reinterpret_cast<unsigned char*>(kNewPtr(long(rowBytes * rowsPerBlock)));
    if (!mPixelBuffer) Throw_(MemoryCode());
    TW_IMAGEMEMXFER xfer{};
    // The buffer belongs to this side and is passed as a plain pointer, not as a handle.
    xfer.Memory.Flags = TWMF_APPOWNS | TWMF_POINTER;
    xfer.Memory.Length = TW_UINT32(rowBytes * rowsPerBlock);
    xfer.Memory.TheMem = reinterpret_cast<TW_MEMREF>(mPixelBuffer);
    ThrowIfOSErr_(MultiCreateFile(kMultiFileGlass, 1));
    // The transfer ends with its last rows: once it says so, another call would start a
    // second scan of the glass.
    for (uint32_t remaining = mScanHeight; remaining > 0;) {
      const TW_UINT16 rc = iop->ImageMemXfer(&xfer);
      if (rc != TWRC_SUCCESS && rc != TWRC_XFERDONE) {
        err = short(rc);
        break;
      }
      // Never more than the rows still due, so the file does not outgrow mScanHeight.
      const uint32_t rows = std::min<uint32_t>(uint32_t(xfer.Rows), remaining);
      ThrowIfOSErr_(MultiWriteFile(kMultiFileGlass, uint32_t(rows * rowBytes), mPixelBuffer));
      remaining -= rows;
      written += rows;
      if (rc == TWRC_XFERDONE) break;
    }
    // The file and the sizes must agree: a short image is as tall as what came.
    if (err == noErr && written < mScanHeight) mScanHeight = written;
  } catch (const LException& e) {
    err = CodeOf(e);
    if (err != kXferCancelled) ShowMessage(err, nullptr, 0);
  }
  // Also reached after a failed or cancelled transfer, so the scan is finished and the buffer
  // freed on those paths too.
  if (mScanner) mScanner->FinishScan();
  kDisposePtr(reinterpret_cast<char*>(mPixelBuffer));
  mPixelBuffer = nullptr;
  MultiDeleteFile(kMultiFileGlass, 0);
  return err;
}

// ---- the deskew of one document ----------------------------------------------------------------

// The thread's own allocation throws the memory error when it cannot be had.
CMultiCropThread* CMultiMode::CreateMultiThread() { return new CMultiCropThread(mScanner, kThreadOptions, kCropThreadStack); }

short CMultiMode::CreateAndStartThread() {
  try {
    if (mThread) {
      mThread->DeleteThread();
      mThread = nullptr;
    }
    mThread = CreateMultiThread();
    if (!mThread) Throw_(MemoryCode());
    // The listener is added before the thread can run, or the broadcast of the document would
    // reach nobody.
    mThread->AddListener(this);
    ThrowIfOSErr_(SetMultiImageInfo());
    // Resumed before the repeating starts: a thread still stopped would look finished to
    // IsFinishMultiThread, and the wait would end with no document.
    mThread->Resume();
    StartRepeating();
    return noErr;
  } catch (const LException& e) {
    const short code = CodeOf(e);
    ShowMessage(code, nullptr, 0);
    return code;
  }
}

// The record only points at mPixelBuffer, so GetFileImage must have filled it first and it must
// outlive the record's use.
SMCImageInfo CMultiMode::GlassImageInfo() {
  const EColorMode mode = GetScanColorMode();
  SMCImageInfo info{};
  info.colorMode = UInt32(mode);
  info.width = mScanWidth;
  info.height = mScanHeight;
  info.rowBytes = UInt32(RowBytesOf(mode, mScanWidth));
  info.xResolution = mXScanResolution;
  info.yResolution = mYScanResolution;
  info.pixels = mPixelBuffer;
  return info;
}

short CMultiMode::SetMultiImageInfo() {
  // A running thread keeps the parameters it has, and that is not reported as an error.
  if (!mThread || mThread->GetState() != kStoppedThreadState) return noErr;
  short err = GetFileImage(kMultiFileGlass);
  if (err != noErr) return err;
  SMCImageInfo info = GlassImageInfo();
  info.xOrigin = mScanLeft;
  info.yOrigin = mScanTop;

  // The polygons stay in the crop resolution: each document's is converted on a copy, to scan
  // pixels to be copied, or to the search's own resolution to be straightened.
  TArray<SPoly> polygons = mPolygons;
  SPoly current;
  // Only crops given by the caller are converted; polygons in any other run go to the thread as
  // they are.
  if (mCropScan && polygons.FetchItemAt(ArrayIndexT(mCurrentNum), current)) {
    if (mSkipAdjust) {
      GetContrastBounds<double>(long(mCropResolution), long(mCropResolution), current.bounds, long(mXScanResolution),
                                long(mYScanResolution), current.bounds);
    } else {
      // The parameter file is read only while the search's record has no resolution yet; err takes
      // the result inside the condition.
      if (param.BasisResolution <= 0 && (err = CMultiCropThread::LoadParamFile()) != noErr) return err;
      const double basis = double(param.BasisResolution);
      if (basis != double(mCropResolution))
        CMultiCropThread::CalculateChangeRes(double(mCropResolution), current, basis, current);
    }
    polygons.SetItemAt(ArrayIndexT(mCurrentNum), current);
  }
  // First and last are the same number, so the series is one document. The whole array goes along
  // to keep that number valid.
  mThread->SetAdjustImageParam(info, polygons, UInt8(Cap(kCapWhiteFrame) != 0), long(mCurrentNum), long(mCurrentNum),
                               mSkipAdjust);
  return noErr;
}

short CMultiMode::SetCorrectSlantImage(const SMCImageInfo* info, UInt8 ready) {
  short err = noErr;
  try {
    if (!info || !info->pixels) Throw_(paramErr);
    mDocumentWidth = info->width;
    mDocumentHeight = info->height;
    ThrowIfOSErr_(MultiCreateFile(kMultiFileDocument, 1));
    // The error is kept rather than thrown here, so that the file is closed first; a write error
    // then takes precedence over one from closing.
    err = MultiWriteFile(kMultiFileDocument, uint32_t(uint64_t(info->height) * info->rowBytes), info->pixels);
    const short closed = MultiDeleteFile(kMultiFileDocument, 0);
    ThrowIfOSErr_(err != noErr ? err : closed);
    // Set only when the file is complete and closed, since readers choose the document file by
    // this flag.
    if (ready) mDeskewedReady = 1;
  } catch (const LException& e) {
    err = CodeOf(e);
    if (mScanner) mScanner->SetScanError(err);
  }
  return err;
}
short CMultiMode::DoCheckNecessaryFile() {
  CIop* iop = CIop::GetIop();
  if (!iop) return fnfErr;
  short v;
  SInt32 d;
  Str255 name;
  GetIndString(name, kMultiFileNamesList, kMultiCropFileItem);
  // A folder that cannot be found holds no parameter file either.
  bool exists = false;
  if (kFindPrefDriverFolder(&v, &d, true) == noErr && name[0]) {
    FSSpec spec;
    // FSMakeFSSpec gives fnfErr for a name not in the folder, so noErr means the file is there.
    exists = FSMakeFSSpec(v, d, name, &spec) == noErr;
  }
  iop->SetFileExistence(kFileMultiCrop, exists, name);
  STHRESHOLD_DATA thresholds;
  // The test is a real read: a file that is present but cannot be read counts as missing, here and
  // for the next one.
  iop->SetFileExistence(kFileThreshold, GetFileThreshold(thresholds) == noErr, nullptr);
  SBinalizeThrData binarise;
  iop->SetFileExistence(kFileBinarise, GetBinalizeData(binarise) == noErr, nullptr);
  return iop->ExistTheFile(kFileMultiCrop | kFileThreshold | kFileBinarise) ? noErr : fnfErr;
}
