// The framework's entry layer: the entry table sTPM, the sorted triplet table, the source's
// TWAIN state, the condition code kept for DAT_STATUS, the session's two identities, the
// notifier the driver controller reports through, and the host's callbacks.
#pragma once
#include "Events.h"
#include "Resources.h"
#include "TWAIN/TWAIN.h"
#include "Timer.h"

enum ETwainState : SInt32 {
  kTwainStateFrameworkOpen = 3,
  kTwainStateSourceOpen = 4,
  kTwainStateEnabled = 5,
  kTwainStateTransferReady = 6,
  kTwainStateTransferring = 7,
  kTwainStateCancelled = 8,
  kTwainStateFailed = 9,
};

// The host behaviour questions, answered from the host's identity.
enum ETwainAskMode : SInt16 {
  kAskNotTwainBridge = 0,
  kAskOmniPage = 1,
  kAskCompanionConsole = 2,
  kAskAdobe = 3,
  kAskNotAdobeNorImageCapture = 4,
  kAskEvenRowBytes = 5,
  kAskRepeatEmptyMemXfer = 6,
  kAskAdobeWindows = 7,
  kAskForceEventLoop = 8,
  kAskInvertPixels = 9,
  kAskSetOutsideState4 = 10,
  kAskInvertThreshold = 11,
  kAskUnused12 = 12,
  kAskGrey16RowByRow = 13,
  kAskHostResFileFirst = 14,
  kAskAcrobatPro = 15,
  kAskImageReady = 16,
  kAskShowFloatingWindows = 17,
  kAskInsertResMapBelowApp = 18,
};

// The table the loader finds by name: open, close, dispatch, in this order.
struct STPMInterface {
  long (*open)(TW_IDENTITY const&);
  long (*close)();
  TW_UINT16 (*dispatch)(TW_IDENTITY*, unsigned long, unsigned short, unsigned short, char*);
};

namespace tpm {

typedef TW_UINT16 (*HandlerProc)(TW_IDENTITY* origin, unsigned long DG, unsigned short DAT, unsigned short MSG,
                                 char* data);
typedef void (*ProgressProc)(unsigned long done, unsigned long total);
typedef void (*CheckCancelProc)(unsigned char* cancelFlag);
typedef void (*DefaultEventProc)(EventRecord* event);

struct STriplet {
  TW_UINT32 DG;
  TW_UINT16 DAT;
  TW_UINT16 MSG;
  HandlerProc handler;
};

long Open(TW_IDENTITY const& identity);
long Close();
TW_UINT16 Dispatch(TW_IDENTITY* origin, unsigned long DG, unsigned short DAT, unsigned short MSG, char* data);
int TripletComparator(void const* a, void const* b);
void NotifyHandler(unsigned long code, void* data);

ETwainState GetState();
void SetState(ETwainState state);
TW_IDENTITY* GetIdentity();
void GetAppIdentity(TW_IDENTITY& out);
short GetAppResRefNum();
bool IsPermitted(ETwainAskMode question, void* argument);
// Question 11 answers true for a host of this product name (null: for none, as shipped).
void SetInvertThresholdHost(const char* productName);

void StartTimer();
void StopTimer();

// Session statics, shared with the handlers.
extern ETwainState sState;
extern TW_UINT16 sTwStatus;
extern TW_UINT16 sTwMessage;
extern bool sIsUiLess;
extern bool sIsForceEvnetLoop;
extern ProgressProc sProgressProc;
extern CheckCancelProc sCheckCancelProc;
extern DefaultEventProc sDefaultEventProc;
extern TW_IDENTITY sIdentity;
extern TW_IDENTITY sAppIdentity;
extern short sAppResRefNum;
extern short sResRefNum;
extern TMTask sTimerTask;

// The handlers of the triplet table.
TW_UINT16 CapabilityGet(TW_IDENTITY*, unsigned long, unsigned short, unsigned short, char*);
TW_UINT16 CapabilityGetCurrent(TW_IDENTITY*, unsigned long, unsigned short, unsigned short, char*);
TW_UINT16 CapabilityGetDefault(TW_IDENTITY*, unsigned long, unsigned short, unsigned short, char*);
TW_UINT16 CapabilitySet(TW_IDENTITY*, unsigned long, unsigned short, unsigned short, char*);
TW_UINT16 CapabilityReset(TW_IDENTITY*, unsigned long, unsigned short, unsigned short, char*);
// The MSG_QUERYSUPPORT answer, kept out of the table: a new TW_ONEVALUE of TWTY_INT32, 31 for
// a capability of the registry, 0 for another.
TW_UINT16 CapabilityQuery(TW_IDENTITY*, unsigned long, unsigned short, unsigned short, char*);
TW_UINT16 ProcessEvent(TW_IDENTITY*, unsigned long, unsigned short, unsigned short, char*);
TW_UINT16 IdentityGet(TW_IDENTITY*, unsigned long, unsigned short, unsigned short, char*);
TW_UINT16 IdentityOpenDs(TW_IDENTITY*, unsigned long, unsigned short, unsigned short, char*);
TW_UINT16 IdentityCloseDs(TW_IDENTITY*, unsigned long, unsigned short, unsigned short, char*);
TW_UINT16 PendingGet(TW_IDENTITY*, unsigned long, unsigned short, unsigned short, char*);
TW_UINT16 PendingReset(TW_IDENTITY*, unsigned long, unsigned short, unsigned short, char*);
TW_UINT16 PendingEndXfer(TW_IDENTITY*, unsigned long, unsigned short, unsigned short, char*);
TW_UINT16 SetupMemGet(TW_IDENTITY*, unsigned long, unsigned short, unsigned short, char*);
TW_UINT16 StatusGet(TW_IDENTITY*, unsigned long, unsigned short, unsigned short, char*);
TW_UINT16 DisableSource(TW_IDENTITY*, unsigned long, unsigned short, unsigned short, char*);
TW_UINT16 EnableSource(TW_IDENTITY*, unsigned long, unsigned short, unsigned short, char*);
TW_UINT16 EnableUIOnly(TW_IDENTITY*, unsigned long, unsigned short, unsigned short, char*);
TW_UINT16 SetProgress(TW_IDENTITY*, unsigned long, unsigned short, unsigned short, char*);
TW_UINT16 CheckCancel(TW_IDENTITY*, unsigned long, unsigned short, unsigned short, char*);
TW_UINT16 SetDefaultEventProc(TW_IDENTITY*, unsigned long, unsigned short, unsigned short, char*);
TW_UINT16 ImageInfoGet(TW_IDENTITY*, unsigned long, unsigned short, unsigned short, char*);
TW_UINT16 ImageLayoutGet(TW_IDENTITY*, unsigned long, unsigned short, unsigned short, char*);
TW_UINT16 ImageLayoutGetDefault(TW_IDENTITY*, unsigned long, unsigned short, unsigned short, char*);
TW_UINT16 ImageLayoutSet(TW_IDENTITY*, unsigned long, unsigned short, unsigned short, char*);
TW_UINT16 ImageLayoutReset(TW_IDENTITY*, unsigned long, unsigned short, unsigned short, char*);
TW_UINT16 ImageMemXferGet(TW_IDENTITY*, unsigned long, unsigned short, unsigned short, char*);
TW_UINT16 ImageNativeXferGet(TW_IDENTITY*, unsigned long, unsigned short, unsigned short, char*);
TW_UINT16 ImageFileXferGet(TW_IDENTITY*, unsigned long, unsigned short, unsigned short, char*);

extern STriplet sTripletTable[28];

}  // namespace tpm

extern "C" __attribute__((visibility("default"))) STPMInterface sTPM;
