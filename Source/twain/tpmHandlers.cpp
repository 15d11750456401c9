// The session triplet handlers. Each checks the state it needs, calls the controller and the
// capability registry, moves the state and stores the condition code of a refusal. A handler
// that needs the registry or the controller refuses with TWCC_SEQERROR while neither exists.
#include <cstddef>
#include <cstring>
#include <new>

#include "CCapMgr.h"
#include "CIop.h"
#include "CTwException.h"
#include "CapHandlers.h"
#include "MacMemory.h"
#include "MacWindows.h"
#include "PrivateCaps.h"
#include "ShowMessage.h"
#include "UException.h"
#include "sCapDesc.h"
#include "tpm.h"

namespace tpm {
namespace {

constexpr UInt32 kGrey16 = 2;
constexpr TW_UINT32 kSetupMin = 4096;
constexpr TW_UINT32 kSetupMax = 0x10000;

TW_UINT16 Refuse(TW_UINT16 rc, TW_UINT16 cc) {
  sTwStatus = cc;
  return rc;
}

// A transfer triplet in a state it does not accept.
TW_UINT16 WrongState() {
  sTwStatus = TWCC_SEQERROR;
  return sState == kTwainStateCancelled ? TWRC_CANCEL : TWRC_FAILURE;
}

bool InState(ETwainState low, ETwainState high) { return sState >= low && sState <= high; }

// Without user interface the transfer triplets take an enabled source on to transfer ready.
void RaiseForUiLess() {
  if (sIsUiLess && sState == kTwainStateEnabled) sState = kTwainStateTransferReady;
}

// Whether a transfer triplet would find the source ready; a parameter error is told only
// then, and before anything moves.
bool ReadyForTransfer() {
  return sState == kTwainStateTransferReady || (sIsUiLess && sState == kTwainStateEnabled);
}

// The capability the host's structure names, in the open session's registry.
CCapability* HostCapability(char* data) {
  CCapMgr* mgr = CCapMgr::GetCapMgr();
  if (!mgr) CTwException::Throw(TWRC_FAILURE, TWCC_SEQERROR);
  if (!data) CTwException::Throw(TWRC_FAILURE, TWCC_BADVALUE);
  return mgr->GetCapability(reinterpret_cast<TW_CAPABILITY*>(data)->Cap, true);
}

// Runs one container operation for the host; a refusal becomes the result and the stored code.
template <class Op>
TW_UINT16 CapabilityCall(char* data, Op op) {
  try {
    op(HostCapability(data), reinterpret_cast<TW_CAPABILITY*>(data));
    return TWRC_SUCCESS;
  } catch (const CTwException& e) {
    return Refuse(e.GetResult(), e.GetCondition());
  }
}

// The current frame of ICAP_FRAMES.
TW_UINT16 AnswerLayout(char* data) {
  CCapMgr* mgr = CCapMgr::GetCapMgr();
  if (!mgr) return Refuse(TWRC_FAILURE, TWCC_SEQERROR);
  if (!data) return Refuse(TWRC_FAILURE, TWCC_BADVALUE);
  auto* layout = reinterpret_cast<TW_IMAGELAYOUT*>(data);
  TW_CAPABILITY cap = {ICAP_FRAMES, TWON_ONEVALUE, nullptr};
  try {
    mgr->GetCapability(ICAP_FRAMES, true)->GetItem(&cap);
  } catch (const CTwException& e) {
    return Refuse(e.GetResult(), e.GetCondition());
  }
  Handle h = reinterpret_cast<Handle>(cap.hContainer);
  if (!h) return Refuse(TWRC_FAILURE, TWCC_LOWMEMORY);
  if (GetHandleSize(h) >= Size(offsetof(TW_ONEVALUE, Item) + sizeof(TW_FRAME)))
    std::memcpy(&layout->Frame, *h + offsetof(TW_ONEVALUE, Item), sizeof(TW_FRAME));
  DisposeHandle(h);
  layout->DocumentNumber = layout->PageNumber = layout->FrameNumber = 1;
  return TWRC_SUCCESS;
}

// A controller's transfer operation that failed tells the host why.
TW_UINT16 Told(CIop* iop, TW_UINT16 result) {
  if (result == TWRC_FAILURE) sTwStatus = iop->TakeFailCondition();
  return result;
}

// An accepted transfer's failure or cancel moves the state.
TW_UINT16 EndOfTransfer(TW_UINT16 result) {
  if (result == TWRC_CANCEL) sState = kTwainStateCancelled;
  if (result == TWRC_FAILURE) sState = kTwainStateFailed;
  return result;
}

// The frontmost visible movable-modal window comes to the front again.
void ActivateMovableModal() {
  for (WindowRef w = GetWindowList(); w; w = GetNextWindow(w)) {
    WindowClass windowClass = 0;
    if (!IsWindowVisible(w) || GetWindowClass(w, &windowClass) != noErr) continue;
    if (windowClass != kMovableModalWindowClass) continue;
    SelectWindow(w);
    return;
  }
}

}  // namespace

// The loader answers it: the framework never takes this triplet.
TW_UINT16 IdentityGet(TW_IDENTITY*, unsigned long, unsigned short, unsigned short, char*) {
  return Refuse(TWRC_FAILURE, TWCC_BADPROTOCOL);
}

TW_UINT16 IdentityOpenDs(TW_IDENTITY* origin, unsigned long, unsigned short, unsigned short, char* data) {
  if (sState != kTwainStateFrameworkOpen) return Refuse(TWRC_FAILURE, TWCC_SEQERROR);
  if (origin) sAppIdentity = *origin;
  // The source keeps the Id the manager gave it here, also when the session started earlier.
  if (data) std::memcpy(&sIdentity.Id, data, sizeof sIdentity.Id);
  delete CIop::GetIop();
  CIop* iop = new (std::nothrow) CIop(NotifyHandler);
  if (!iop) {
    ShowMessage(memFullErr, nullptr, false);
    return Refuse(TWRC_FAILURE, TWCC_LOWMEMORY);
  }
  short error = iop->Initialize();
  TW_UINT16 result = TWRC_SUCCESS;  // until an exception gives the refusal its own codes
  if (error == noErr) {
    if (data) std::memcpy(data, &sIdentity, sizeof sIdentity);
    try {
      CCapMgr* mgr = new CCapMgr;  // current until MSG_CLOSEDS
      mgr->MakeCapability(sCapDesc, sNumOfCapDesc);
      error = iop->SetupCapabilities();
    } catch (const CTwException& e) {
      result = Refuse(e.GetResult(), e.GetCondition());
      error = -1;
    } catch (const LException& e) {
      result = Refuse(TWRC_FAILURE, TWCC_BUMMER);
      error = short(e.GetErrorCode());
    } catch (...) {
      result = Refuse(TWRC_FAILURE, TWCC_BUMMER);
      error = -1;
    }
  }
  if (error == noErr) {
    sState = kTwainStateSourceOpen;
    return TWRC_SUCCESS;
  }
  // A session that cannot be set up is taken down again before the refusal; the controller
  // has shown its own message.
  Close();
  return result == TWRC_SUCCESS ? Refuse(TWRC_FAILURE, TWCC_OPERATIONERROR) : result;
}

TW_UINT16 IdentityCloseDs(TW_IDENTITY*, unsigned long, unsigned short, unsigned short, char*) {
  if (sState != kTwainStateSourceOpen) return Refuse(TWRC_FAILURE, TWCC_OPERATIONERROR);
  sState = kTwainStateFrameworkOpen;
  std::memset(&sAppIdentity, 0, sizeof sAppIdentity);
  Close();
  return TWRC_SUCCESS;
}

TW_UINT16 EnableSource(TW_IDENTITY*, unsigned long, unsigned short, unsigned short, char* data) {
  if (sState != kTwainStateSourceOpen) return Refuse(TWRC_FAILURE, TWCC_SEQERROR);
  CIop* iop = CIop::GetIop();
  if (!iop || !CCapMgr::GetCapMgr()) return Refuse(TWRC_FAILURE, TWCC_SEQERROR);
  if (!data) return Refuse(TWRC_FAILURE, TWCC_BADVALUE);
  auto* ui = reinterpret_cast<TW_USERINTERFACE*>(data);
  bool enabled = false;
  // A refusal after Enable takes the source back to 4, so a second MSG_ENABLEDS starts afresh.
  auto refuse = [&](TW_UINT16 rc, TW_UINT16 cc) {
    if (enabled) iop->Disable();
    sState = kTwainStateSourceOpen;
    return Refuse(rc, cc);
  };
  try {
    ui->ModalUI = 0;
    const bool wasUiLess = sIsUiLess;
    const unsigned long uiOff = CCapMgr::GetCapValue(kCapUIOff, -1);
    sIsUiLess = ui->ShowUI == 0;
    CCapMgr::SetCapValue(kCapUIOff, sIsUiLess, -1);
    // A scan that starts at once is checked before the device is touched: refused, the source
    // stays open as it was, ready for a better SET.
    if (!ui->ShowUI && CIop::IsRealUIOffScanMode() && !IsScannableSetting()) {
      CCapMgr::SetCapValue(kCapUIOff, uiOff, -1);
      sIsUiLess = wasUiLess;
      return Refuse(TWRC_FAILURE, TWCC_BADVALUE);
    }
    if (iop->Enable() != noErr) return refuse(TWRC_FAILURE, TWCC_OPERATIONERROR);
    enabled = true;
    sState = kTwainStateEnabled;
    if (ui->ShowUI || !CIop::IsRealUIOffScanMode()) {
      if (!iop->OpenUserInterface()) return refuse(TWRC_FAILURE, TWCC_LOWMEMORY);
      CCapMgr::SetCapValue(CAP_XFERCOUNT, UInt32(-1), -1);
      return TWRC_SUCCESS;
    }
    short error = iop->SetUIOffCapabilities();
    if (error == userCanceledErr) return refuse(TWRC_CANCEL, TWCC_OPERATIONERROR);
    if (error != noErr) return refuse(TWRC_FAILURE, TWCC_OPERATIONERROR);
    CCapMgr::SetCapValue(CAP_XFERCOUNT, 1, -1);
    NotifyHandler(FOUR_CHAR("SCAN"), nullptr);
    if (!IsPermitted(kAskCompanionConsole, nullptr)) NotifyHandler(FOUR_CHAR("CLOS"), nullptr);
    return TWRC_SUCCESS;
  } catch (const CTwException& e) {
    return refuse(e.GetResult(), e.GetCondition());
  }
}

TW_UINT16 EnableUIOnly(TW_IDENTITY*, unsigned long, unsigned short, unsigned short, char* data) {
  if (!InState(kTwainStateSourceOpen, kTwainStateTransferReady)) return Refuse(TWRC_FAILURE, TWCC_SEQERROR);
  CIop* iop = CIop::GetIop();
  if (!iop) return Refuse(TWRC_FAILURE, TWCC_OPERATIONERROR);
  if (!data) return Refuse(TWRC_FAILURE, TWCC_BADVALUE);
  auto* ui = reinterpret_cast<TW_USERINTERFACE*>(data);
  ETwainState before = sState;
  ui->ModalUI = 0;
  sIsUiLess = ui->ShowUI == 0;
  sState = kTwainStateEnabled;
  if (iop->ShowUserInterface() == noErr) return TWRC_SUCCESS;
  sState = before;  // not shown: the source is where it was
  return Refuse(TWRC_FAILURE, TWCC_OPERATIONERROR);
}

TW_UINT16 DisableSource(TW_IDENTITY*, unsigned long, unsigned short, unsigned short, char*) {
  if (sState > kTwainStateEnabled) sState = kTwainStateEnabled;
  TW_UINT16 result;
  if (sState == kTwainStateEnabled) {
    if (CIop* iop = CIop::GetIop()) {
      iop->CloseUserInterface();
      iop->Disable();
    }
    sState = kTwainStateSourceOpen;
    result = TWRC_SUCCESS;
  } else {
    result = Refuse(TWRC_FAILURE, TWCC_SEQERROR);
  }
  if (IsPermitted(kAskCompanionConsole, nullptr)) ActivateMovableModal();
  return result;
}

TW_UINT16 ProcessEvent(TW_IDENTITY*, unsigned long, unsigned short, unsigned short, char* data) {
  CIop* iop = CIop::GetIop();
  if (!iop) return Refuse(TWRC_FAILURE, TWCC_SEQERROR);
  if (!data) return Refuse(TWRC_FAILURE, TWCC_BADVALUE);
  auto* twEvent = reinterpret_cast<TW_EVENT*>(data);
  auto* event = reinterpret_cast<EventRecord*>(twEvent->pEvent);
  bool forceLoop = IsPermitted(kAskForceEventLoop, nullptr);
  if (forceLoop && !sIsForceEvnetLoop) {
    StartTimer();
    sIsForceEvnetLoop = true;
  }
  TW_UINT16 result = iop->IsDsEvent(event) ? TWRC_DSEVENT : TWRC_NOTDSEVENT;
  if (forceLoop && event && result == TWRC_NOTDSEVENT && event->what == app2Evt) event->what = nullEvent;
  sTwMessage = 0xFFFF;
  iop->ProcessNextEvent(event);
  if (sTwMessage != 0xFFFF) {
    twEvent->TWMessage = sTwMessage;
    sTwMessage = 0xFFFF;
    result = TWRC_DSEVENT;
    if (forceLoop && sIsForceEvnetLoop) {
      StopTimer();
      sIsForceEvnetLoop = false;
    }
  } else {
    twEvent->TWMessage = MSG_NULL;
  }
  return result;
}

TW_UINT16 CapabilityGet(TW_IDENTITY*, unsigned long, unsigned short, unsigned short, char* data) {
  return CapabilityCall(data, [](CCapability* c, TW_CAPABILITY* cap) { c->GetItem(cap); });
}

TW_UINT16 CapabilityGetCurrent(TW_IDENTITY*, unsigned long, unsigned short, unsigned short, char* data) {
  return CapabilityCall(data, [](CCapability* c, TW_CAPABILITY* cap) { c->GetCurrentItem(cap); });
}

TW_UINT16 CapabilityGetDefault(TW_IDENTITY*, unsigned long, unsigned short, unsigned short, char* data) {
  return CapabilityCall(data, [](CCapability* c, TW_CAPABILITY* cap) { c->GetDefaultItem(cap); });
}

TW_UINT16 CapabilitySet(TW_IDENTITY*, unsigned long, unsigned short, unsigned short, char* data) {
  if (sState != kTwainStateSourceOpen) {
    TW_UINT16 id = data ? reinterpret_cast<TW_CAPABILITY*>(data)->Cap : 0;
    if (!IsPermitted(kAskSetOutsideState4, &id)) return Refuse(TWRC_FAILURE, TWCC_SEQERROR);
  }
  return CapabilityCall(data, [](CCapability* c, TW_CAPABILITY* cap) {
    const bool resolution = cap->Cap == ICAP_XRESOLUTION || cap->Cap == ICAP_YRESOLUTION;
    const SInt32 before = resolution ? SInt32(CCapMgr::GetCapValue(cap->Cap, TWTY_UINT32)) : 0;
    c->SetItem(cap);
    c->SetApplicationSettingFlag(true);
    if (resolution) KeepFrameOnGlass(cap->Cap, before);
  });
}

// Answers the default; the current value stays as it is.
TW_UINT16 CapabilityReset(TW_IDENTITY*, unsigned long, unsigned short, unsigned short, char* data) {
  if (sState != kTwainStateSourceOpen) return Refuse(TWRC_FAILURE, TWCC_SEQERROR);
  return CapabilityCall(data, [](CCapability* c, TW_CAPABILITY* cap) { c->GetDefaultItem(cap); });
}

// Not in the triplet table: the dispatcher refuses MSG_QUERYSUPPORT before it gets here.
TW_UINT16 CapabilityQuery(TW_IDENTITY*, unsigned long, unsigned short, unsigned short, char* data) {
  // Get, get current, get default, set and reset.
  constexpr TW_INT32 kEveryOperation = 31;
  CCapMgr* mgr = CCapMgr::GetCapMgr();
  if (!mgr) return Refuse(TWRC_FAILURE, TWCC_SEQERROR);
  if (!data) return Refuse(TWRC_FAILURE, TWCC_BADVALUE);
  auto* cap = reinterpret_cast<TW_CAPABILITY*>(data);
  Handle h = NewHandleClear(Size(sizeof(TW_ONEVALUE)));
  if (!h) return Refuse(TWRC_FAILURE, TWCC_LOWMEMORY);
  const TW_UINT16 type = TWTY_INT32;
  const TW_INT32 item = mgr->GetCapability(cap->Cap, false) ? kEveryOperation : 0;
  std::memcpy(*h + offsetof(TW_ONEVALUE, ItemType), &type, sizeof type);
  std::memcpy(*h + offsetof(TW_ONEVALUE, Item), &item, sizeof item);
  cap->ConType = TWON_ONEVALUE;
  cap->hContainer = reinterpret_cast<TW_HANDLE>(h);
  return TWRC_SUCCESS;
}

TW_UINT16 ImageLayoutGet(TW_IDENTITY*, unsigned long, unsigned short, unsigned short, char* data) {
  if (!InState(kTwainStateSourceOpen, kTwainStateTransferReady)) return Refuse(TWRC_FAILURE, TWCC_SEQERROR);
  return AnswerLayout(data);
}

// The current frame, not a default one.
TW_UINT16 ImageLayoutGetDefault(TW_IDENTITY*, unsigned long, unsigned short, unsigned short, char* data) {
  if (!InState(kTwainStateSourceOpen, kTwainStateTransferReady)) return Refuse(TWRC_FAILURE, TWCC_SEQERROR);
  return AnswerLayout(data);
}

// Nothing is reset: the answer is the current frame.
TW_UINT16 ImageLayoutReset(TW_IDENTITY*, unsigned long, unsigned short, unsigned short, char* data) {
  if (sState != kTwainStateSourceOpen) return Refuse(TWRC_FAILURE, TWCC_SEQERROR);
  return AnswerLayout(data);
}

TW_UINT16 ImageLayoutSet(TW_IDENTITY*, unsigned long, unsigned short, unsigned short, char* data) {
  if (sState != kTwainStateSourceOpen || !CCapMgr::GetCapMgr()) return Refuse(TWRC_FAILURE, TWCC_SEQERROR);
  if (!data) return Refuse(TWRC_FAILURE, TWCC_BADVALUE);
  const auto* layout = reinterpret_cast<const TW_IMAGELAYOUT*>(data);
  Handle h = NewHandleClear(Size(offsetof(TW_ONEVALUE, Item) + sizeof(TW_FRAME)));
  if (!h) return Refuse(TWRC_FAILURE, TWCC_LOWMEMORY);
  TW_UINT16 type = TWTY_FRAME;
  std::memcpy(*h, &type, sizeof type);
  std::memcpy(*h + offsetof(TW_ONEVALUE, Item), &layout->Frame, sizeof(TW_FRAME));
  TW_CAPABILITY cap = {ICAP_FRAMES, TWON_ONEVALUE, reinterpret_cast<TW_HANDLE>(h)};
  TW_UINT16 result = CapabilityCall(reinterpret_cast<char*>(&cap), [](CCapability* c, TW_CAPABILITY* frames) {
    // The layout is not a capability negotiation: the host-set flag stays as it was.
    bool flag = c->GetApplicationSettingFlag();
    c->SetItem(frames);
    c->SetApplicationSettingFlag(flag);
  });
  DisposeHandle(h);
  return result;
}

TW_UINT16 SetupMemGet(TW_IDENTITY*, unsigned long, unsigned short, unsigned short, char* data) {
  CIop* iop = CIop::GetIop();
  if (!iop) return Refuse(TWRC_FAILURE, TWCC_SEQERROR);
  if (!data) return Refuse(TWRC_FAILURE, TWCC_BADVALUE);
  RaiseForUiLess();
  auto* setup = reinterpret_cast<TW_SETUPMEMXFER*>(data);
  setup->MinBufSize = kSetupMin;
  setup->MaxBufSize = kSetupMax;
  setup->Preferred = kSetupMax;
  if (sState == kTwainStateSourceOpen) return TWRC_SUCCESS;
  if (InState(kTwainStateEnabled, kTwainStateTransferReady)) return Told(iop, iop->SetupMemXfer(setup));
  // After a cancel the sizes are still given, and the call succeeded: nothing is stored.
  if (sState == kTwainStateCancelled) return TWRC_SUCCESS;
  return Refuse(TWRC_FAILURE, TWCC_SEQERROR);
}

TW_UINT16 ImageInfoGet(TW_IDENTITY*, unsigned long, unsigned short, unsigned short, char* data) {
  CIop* iop = CIop::GetIop();
  if (!iop) return Refuse(TWRC_FAILURE, TWCC_SEQERROR);
  if (!data) return Refuse(TWRC_FAILURE, TWCC_BADVALUE);
  if (sIsUiLess && !IsScannableSetting()) return Refuse(TWRC_FAILURE, TWCC_BADVALUE);
  RaiseForUiLess();
  if (sState != kTwainStateTransferReady) return WrongState();
  TW_UINT16 result = Told(iop, iop->GetImageInfo(reinterpret_cast<TW_IMAGEINFO*>(data)));
  // The system's TWAIN bridge cannot take 16-bit grey from a reflective scan without interface.
  if (CCapMgr::GetCapValue(kCapUIOff, -1) && CCapMgr::GetCapValue(ICAP_LIGHTPATH, -1) == TWLP_REFLECTIVE &&
      CCapMgr::GetCapValue(kCapColorMode, -1) == kGrey16 && !IsPermitted(kAskNotTwainBridge, nullptr)) {
    sState = kTwainStateCancelled;
    return TWRC_CANCEL;
  }
  return result;
}

TW_UINT16 ImageMemXferGet(TW_IDENTITY*, unsigned long, unsigned short, unsigned short, char* data) {
  CIop* iop = CIop::GetIop();
  if (!iop) return Refuse(TWRC_FAILURE, TWCC_SEQERROR);
  if (!data) return Refuse(TWRC_FAILURE, TWCC_BADVALUE);
  RaiseForUiLess();
  if (!InState(kTwainStateTransferReady, kTwainStateTransferring)) return WrongState();
  auto* xfer = reinterpret_cast<TW_IMAGEMEMXFER*>(data);
  TW_UINT16 result;
  do {
    result = iop->ImageMemXfer(xfer);
  } while (result == TWRC_SUCCESS && xfer->Rows == 0 && IsPermitted(kAskRepeatEmptyMemXfer, nullptr) &&
           InState(kTwainStateTransferReady, kTwainStateTransferring));
  EndOfTransfer(Told(iop, result));
  if (result == TWRC_SUCCESS && !InState(kTwainStateTransferReady, kTwainStateTransferring)) return WrongState();
  return result;
}

TW_UINT16 ImageNativeXferGet(TW_IDENTITY*, unsigned long, unsigned short, unsigned short, char* data) {
  CIop* iop = CIop::GetIop();
  if (!iop) return Refuse(TWRC_FAILURE, TWCC_SEQERROR);
  // A picture asked for while a memory transfer runs would carry on that transfer's image:
  // refused, and the memory transfer goes on.
  if (iop->IsMemXferActive()) return Refuse(TWRC_FAILURE, TWCC_SEQERROR);
  if (!data && ReadyForTransfer()) return Refuse(TWRC_FAILURE, TWCC_BADVALUE);
  RaiseForUiLess();
  iop->DelImagePctTmpFile();
  TW_UINT16 result =
      sState == kTwainStateTransferReady ? EndOfTransfer(Told(iop, iop->ImageNativeXfer(data))) : WrongState();
  iop->DelImagePctTmpFile();
  return result;
}

TW_UINT16 ImageFileXferGet(TW_IDENTITY*, unsigned long, unsigned short, unsigned short, char* data) {
  CIop* iop = CIop::GetIop();
  if (!iop) return Refuse(TWRC_FAILURE, TWCC_SEQERROR);
  if (iop->IsMemXferActive()) return Refuse(TWRC_FAILURE, TWCC_SEQERROR);
  if (!data && ReadyForTransfer()) return Refuse(TWRC_FAILURE, TWCC_BADVALUE);
  RaiseForUiLess();
  if (sState != kTwainStateTransferReady) return WrongState();
  return EndOfTransfer(Told(iop, iop->ImageFileXfer(data)));
}

TW_UINT16 PendingGet(TW_IDENTITY*, unsigned long, unsigned short, unsigned short, char* data) {
  CIop* iop = CIop::GetIop();
  if (!iop) return Refuse(TWRC_FAILURE, TWCC_SEQERROR);
  if (!data) return Refuse(TWRC_FAILURE, TWCC_BADVALUE);
  unsigned short count = 0;
  short error = iop->GetPendingGet(&count);
  reinterpret_cast<TW_PENDINGXFERS*>(data)->Count = count;
  return error != noErr ? Refuse(TWRC_FAILURE, TWCC_SEQERROR) : TWRC_SUCCESS;
}

TW_UINT16 PendingEndXfer(TW_IDENTITY*, unsigned long, unsigned short, unsigned short, char* data) {
  CIop* iop = CIop::GetIop();
  if (!iop) return Refuse(TWRC_FAILURE, TWCC_SEQERROR);
  RaiseForUiLess();
  ETwainState entry = sState;
  unsigned short count = 0;
  TW_UINT16 result = TWRC_FAILURE;
  if (sState > kTwainStateEnabled) {
    if (iop->GetPendingXfer(&count) != noErr)
      sState = kTwainStateFailed;
    else
      result = TWRC_SUCCESS;
  }
  if (!InState(kTwainStateTransferReady, kTwainStateTransferring)) {
    count = 0;
    result = WrongState();
  }
  if (data) reinterpret_cast<TW_PENDINGXFERS*>(data)->Count = count;
  // A source that was never transferring keeps its state.
  if (entry < kTwainStateEnabled) return result;
  if (result != TWRC_SUCCESS || CCapMgr::GetCapValue(CAP_XFERCOUNT, -1) == 0) sState = kTwainStateEnabled;
  return result;
}

TW_UINT16 PendingReset(TW_IDENTITY*, unsigned long, unsigned short, unsigned short, char* data) {
  CIop* iop = CIop::GetIop();
  if (!iop) return Refuse(TWRC_FAILURE, TWCC_SEQERROR);
  if (data) reinterpret_cast<TW_PENDINGXFERS*>(data)->Count = 0;
  TW_UINT16 result = iop->GetPendingReset() != noErr ? Refuse(TWRC_FAILURE, TWCC_SEQERROR) : TWRC_SUCCESS;
  if (sState >= kTwainStateEnabled) sState = kTwainStateEnabled;
  return result;
}

}  // namespace tpm
