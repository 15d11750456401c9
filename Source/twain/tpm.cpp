// Entry table, triplet dispatch and the notifier. No exception leaves Open, Close or
// Dispatch toward the loader.
#include "tpm.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "CCapMgr.h"
#include "CIop.h"
#include "CTwException.h"
#include "StBundleRes.h"
#include "TWAIN/DSM.h"
#include "UResourceMgr.h"

#define kTelvaneBundleID "com.orvin.telvane"

namespace tpm {

ETwainState sState = ETwainState(0);
TW_UINT16 sTwStatus = TWCC_SUCCESS;
// 0xFFFF means no message is waiting. ProcessEvent sets it before it runs the event, then hands
// the host whatever NotifyHandler stored meanwhile.
TW_UINT16 sTwMessage = 0xFFFF;
bool sIsUiLess = false;
bool sIsForceEvnetLoop = false;
ProgressProc sProgressProc = nullptr;
CheckCancelProc sCheckCancelProc = nullptr;
DefaultEventProc sDefaultEventProc = nullptr;
TW_IDENTITY sIdentity = {};
TW_IDENTITY sAppIdentity = {};
short sAppResRefNum = -1;
short sResRefNum = -1;
TMTask sTimerTask = {};

namespace {

// Owned here: created by the first Open, kept if Open runs again, deleted and nulled by Close.
StBundleRes* sDSBundle = nullptr;
constexpr unsigned long kNotifyScan = FOUR_CHAR("SCAN");
constexpr unsigned long kNotifyClose = FOUR_CHAR("CLOS");
constexpr unsigned long kNotifyProgress = FOUR_CHAR("PROG");
constexpr unsigned long kNotifyCancel = FOUR_CHAR("CNCL");
constexpr unsigned long kNotifyEvent = FOUR_CHAR("DEVT");

void PostMessage(TW_UINT16 message) {
  TW_CALLBACK cb = {};
  cb.Message = TW_INT16(message);
  DSM_Entry(&sIdentity, nullptr, DG_CONTROL, DAT_CALLBACK, MSG_INVOKE_CALLBACK, reinterpret_cast<TW_MEMREF>(&cb));
}

// A Time Manager task fires once per PrimeTime, so it primes itself again to keep an app2Evt
// coming every 200 ms. ProcessEvent turns those events into null events when the source does not
// claim them.
void TimerTask(TMTaskPtr task) {
  PostEvent(app2Evt, 0);
  PrimeTime(reinterpret_cast<QElemPtr>(task), 200);
}

}  // namespace

// The rows may be written in any order because Open sorts them before the first search. The count
// 28 is repeated in the qsort and bsearch calls and in the header, so a new row changes all of
// them.
STriplet sTripletTable[28] = {
    {DG_CONTROL, DAT_CAPABILITY, MSG_GET, CapabilityGet},
    {DG_CONTROL, DAT_CAPABILITY, MSG_GETCURRENT, CapabilityGetCurrent},
    {DG_CONTROL, DAT_CAPABILITY, MSG_GETDEFAULT, CapabilityGetDefault},
    {DG_CONTROL, DAT_CAPABILITY, MSG_SET, CapabilitySet},
    {DG_CONTROL, DAT_CAPABILITY, MSG_RESET, CapabilityReset},
    {DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, ProcessEvent},
    {DG_CONTROL, DAT_IDENTITY, MSG_GET, IdentityGet},
    {DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, IdentityOpenDs},
    {DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, IdentityCloseDs},
    {DG_CONTROL, DAT_PENDINGXFERS, MSG_GET, PendingGet},
    {DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, PendingReset},
    {DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, PendingEndXfer},
    {DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET, SetupMemGet},
    {DG_CONTROL, DAT_STATUS, MSG_GET, StatusGet},
    {DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, DisableSource},
    {DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, EnableSource},
    {DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDSUIONLY, EnableUIOnly},
    {DG_CONTROL, 0x8000, 0x8000, SetProgress},
    {DG_CONTROL, 0x8000, 0x8001, CheckCancel},
    {DG_CONTROL, 0x8000, 0x8002, SetDefaultEventProc},
    {DG_IMAGE, DAT_IMAGEINFO, MSG_GET, ImageInfoGet},
    {DG_IMAGE, DAT_IMAGELAYOUT, MSG_GET, ImageLayoutGet},
    {DG_IMAGE, DAT_IMAGELAYOUT, MSG_GETDEFAULT, ImageLayoutGetDefault},
    {DG_IMAGE, DAT_IMAGELAYOUT, MSG_SET, ImageLayoutSet},
    {DG_IMAGE, DAT_IMAGELAYOUT, MSG_RESET, ImageLayoutReset},
    {DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, ImageMemXferGet},
    {DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, ImageNativeXferGet},
    {DG_IMAGE, DAT_IMAGEFILEXFER, MSG_GET, ImageFileXferGet},
};
static_assert(offsetof(STriplet, handler) >= 8, "the key is the first 8 bytes of a row");

long Open(TW_IDENTITY const& identity) {
  // Read before the bundle is opened, while the host's own resource file is still the current one.
  sAppResRefNum = CurResFile();
  {
    StCurResFile saver;
    if (!sDSBundle) sDSBundle = new StBundleRes(CFSTR(kTelvaneBundleID));
    sResRefNum = StBundleRes::GetBundleRes();
  }
  sIdentity = identity;
  std::qsort(sTripletTable, 28, sizeof(STriplet), TripletComparator);
  sState = kTwainStateFrameworkOpen;
  return 0;
}

// Takes the session down in order: registry, driver, controller, then bundle. It leaves sState
// alone: IdentityCloseDs sets it beforehand, and a failed IdentityOpenDs is still in the
// framework-open state.
long Close() {
  StCurResFile saver(sResRefNum);
  delete CCapMgr::GetCapMgr();
  if (CIop* iop = CIop::GetIop()) {
    iop->CloseDriver();
    delete iop;
  }
  sResRefNum = -1;
  sAppResRefNum = -1;
  delete sDSBundle;
  sDSBundle = nullptr;
  if (IsPermitted(kAskForceEventLoop, nullptr) && sIsForceEvnetLoop) {
    StopTimer();
    sIsForceEvnetLoop = false;
  }
  return 0;
}

// Compares raw bytes, not numbers, so the order depends on the machine: on a little-endian one
// 0x8000 is stored 00 80 and sorts before 0x0001, stored 01 00. That is enough, since the sort and
// the search share this function.
int TripletComparator(void const* a, void const* b) {
  const unsigned char* x = static_cast<const unsigned char*>(a);
  const unsigned char* y = static_cast<const unsigned char*>(b);
  for (int i = 0; i < 8; ++i)
    if (x[i] != y[i]) return int(x[i]) - int(y[i]);
  return 0;
}

// Turns a triplet into a handler call. An unknown triplet is a bad protocol, a CTwException gives
// its own result and condition, and another exception becomes the general failure.
static TW_UINT16 Find(TW_IDENTITY* origin, unsigned long DG, unsigned short DAT, unsigned short MSG, char* data) {
  STriplet key = {TW_UINT32(DG), DAT, MSG, nullptr};
  auto* row = static_cast<STriplet*>(std::bsearch(&key, sTripletTable, 28, sizeof(STriplet), TripletComparator));
  if (!row) {
    sTwStatus = TWCC_BADPROTOCOL;
    return TWRC_FAILURE;
  }
  try {
    return row->handler(origin, DG, DAT, MSG, data);
  } catch (const CTwException& e) {
    sTwStatus = e.GetCondition();
    return e.GetResult();
  } catch (...) {
    sTwStatus = TWCC_BUMMER;
    return TWRC_FAILURE;
  }
}

// A failure always tells the host why: one whose handler stored no condition of its own
// stores the general failure, in place of an earlier code the host has not read.
static TW_UINT16 FindWithCondition(TW_IDENTITY* origin, unsigned long DG, unsigned short DAT, unsigned short MSG,
                                   char* data) {
  // StatusGet has to read the stored code, which the steps below would clear first.
  if (DG == DG_CONTROL && DAT == DAT_STATUS) return Find(origin, DG, DAT, MSG, data);
  const TW_UINT16 unread = sTwStatus;
  // Cleared so that a code found after the call must come from this handler.
  sTwStatus = TWCC_SUCCESS;
  const TW_UINT16 result = Find(origin, DG, DAT, MSG, data);
  // With an unread TWCC_SEQERROR, a handler that succeeds and stores nothing leaves that code in
  // place for the host; one that fails and stores nothing replaces it with TWCC_BUMMER.
  if (sTwStatus == TWCC_SUCCESS) sTwStatus = result == TWRC_FAILURE ? TWCC_BUMMER : unread;
  return result;
}

TW_UINT16 Dispatch(TW_IDENTITY* origin, unsigned long DG, unsigned short DAT, unsigned short MSG, char* data) {
  if (IsPermitted(kAskHostResFileFirst, nullptr) && CurResFile() == sResRefNum && sAppResRefNum != -1)
    UseResFile(sAppResRefNum);
  TW_UINT16 result;
  {
    // The inner scope ends this guard before the resource map is moved below.
    StCurResFile saver(sResRefNum);
    result = FindWithCondition(origin, DG, DAT, MSG, data);
  }
  // Tested after the call because the handler may have been MSG_CLOSEDS, whose Close sets the
  // number to -1.
  if (IsPermitted(kAskInsertResMapBelowApp, nullptr) && sResRefNum != -1)
    InsertResourceFile(sResRefNum, kRsrcChainBelowApplicationMap);
  return result;
}

// Given to the controller when the source is opened, and also called directly by EnableSource for
// a scan without user interface. A code it does not know is ignored.
void NotifyHandler(unsigned long code, void* data) {
  switch (code) {
    case kNotifyScan:
      // The message goes out twice: stored for a host that polls through ProcessEvent, and posted
      // for one that registered a callback.
      sTwMessage = MSG_XFERREADY;
      sState = kTwainStateTransferReady;
      PostMessage(MSG_XFERREADY);
      break;
    case kNotifyClose: {
      sTwMessage = MSG_CLOSEDSREQ;
      if (data) {
        // {u8 transfer active, u8 0, i16 scan error, u8 multi-send mode, u8 0}
        const unsigned char* rec = static_cast<const unsigned char*>(data);
        short scanError;
        std::memcpy(&scanError, rec + 2, 2);
        // If either flag is set, the report only ends the transfer: no callback is posted. Error 0
        // or -128 (userCanceledErr) gives the cancelled state, another such as -50 the failed
        // state. With both flags zero, or no record at all, the host is asked to close the source.
        if (rec[0] || rec[4]) {
          sState = scanError == 0 || scanError == -128 ? kTwainStateCancelled : kTwainStateFailed;
          break;
        }
      }
      PostMessage(MSG_CLOSEDSREQ);
      break;
    }
    case kNotifyProgress:
      // The data must hold two 32-bit words, done and then total.
      if (sProgressProc && data) {
        const UInt32* words = static_cast<const UInt32*>(data);
        sProgressProc(words[0], words[1]);
      }
      break;
    case kNotifyCancel:
      // Null data is passed on as it is, so the host's callback has to expect it.
      if (sCheckCancelProc) sCheckCancelProc(static_cast<unsigned char*>(data));
      break;
    case kNotifyEvent:
      if (sDefaultEventProc) sDefaultEventProc(static_cast<EventRecord*>(data));
      break;
    default: break;
  }
}

ETwainState GetState() { return sState; }
void SetState(ETwainState state) { sState = state; }
TW_IDENTITY* GetIdentity() { return &sIdentity; }
void GetAppIdentity(TW_IDENTITY& out) { out = sAppIdentity; }
short GetAppResRefNum() { return sAppResRefNum; }

// Must not run while the task is queued, as clearing the record would wipe its queue links;
// sIsForceEvnetLoop keeps ProcessEvent from starting it twice.
void StartTimer() {
  std::memset(&sTimerTask, 0, sizeof sTimerTask);
  sTimerTask.tmAddr = NewTimerUPP(TimerTask);
  InsTime(&sTimerTask);
  PrimeTime(&sTimerTask, 200);
}

void StopTimer() {
  // Removed from the queue first, since a task still queued could fire through a disposed
  // procedure pointer.
  RmvTime(&sTimerTask);
  DisposeTimerUPP(sTimerTask.tmAddr);
  sTimerTask.tmAddr = nullptr;
}

TW_UINT16 StatusGet(TW_IDENTITY*, unsigned long, unsigned short, unsigned short, char* data) {
  if (data) reinterpret_cast<TW_STATUS*>(data)->ConditionCode = sTwStatus;
  // The code can be read once: it is cleared even when the host passed no structure.
  sTwStatus = TWCC_SUCCESS;
  return TWRC_SUCCESS;
}

TW_UINT16 SetProgress(TW_IDENTITY*, unsigned long, unsigned short, unsigned short, char* data) {
  // The data pointer is itself the host's function, not the address of one. Null turns the
  // callback off, as NotifyHandler tests it before each call.
  sProgressProc = reinterpret_cast<ProgressProc>(data);
  return TWRC_SUCCESS;
}

TW_UINT16 CheckCancel(TW_IDENTITY*, unsigned long, unsigned short, unsigned short, char* data) {
  sCheckCancelProc = reinterpret_cast<CheckCancelProc>(data);
  return TWRC_SUCCESS;
}

TW_UINT16 SetDefaultEventProc(TW_IDENTITY*, unsigned long, unsigned short, unsigned short, char* data) {
  sDefaultEventProc = reinterpret_cast<DefaultEventProc>(data);
  return TWRC_SUCCESS;
}

// The loader calls these through sTPM; nothing may escape them.
static long OpenEntry(TW_IDENTITY const& identity) {
  try {
    return Open(identity);
  } catch (...) {
    return -1;
  }
}
static long CloseEntry() {
  try {
    return Close();
  } catch (...) {
    return -1;
  }
}
static TW_UINT16 DispatchEntry(TW_IDENTITY* origin, unsigned long DG, unsigned short DAT, unsigned short MSG,
                               char* data) {
  try {
    return Dispatch(origin, DG, DAT, MSG, data);
  } catch (...) {
    // Reached for exceptions raised outside Find, for instance while Dispatch switches resource
    // files.
    sTwStatus = TWCC_BUMMER;
    return TWRC_FAILURE;
  }
}

}  // namespace tpm

STPMInterface sTPM = {tpm::OpenEntry, tpm::CloseEntry, tpm::DispatchEntry};
