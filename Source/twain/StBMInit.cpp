// The companion application link: Apple events of class 'CLF%' to the process with creator
// 'VCN%'. The open request waits up to 600 ticks for a boolean answer; the close notices are
// sent without waiting, and only to a companion that consented, so each is told once.
#include "StBMInit.h"

#include <cstring>

#include "AppleEvents.h"
#include "CIop.h"
#include "CScanner.h"
#include "FindProcess.h"
#include "Resources.h"

namespace {

constexpr AEEventClass kCompanionClass = FOUR_CHAR("CLF%");
constexpr AEEventID kConnectID = FOUR_CHAR("LFOp");
constexpr AEEventID kDisconnectID = FOUR_CHAR("LFCl");
constexpr AEEventID kDisconnectUIClosedID = FOUR_CHAR("LFcl");
constexpr OSType kCompanionType = FOUR_CHAR("APPL");
constexpr OSType kCompanionCreator = FOUR_CHAR("VCN%");
constexpr short kCompanionLists[kCompanionCount] = {16050, 16051};
constexpr short kCompanionNameItem = 5;
constexpr SInt32 kConnectTimeout = 600;

// The running companion of a list; false when its list is missing or it does not run.
bool FindCompanion(int index, ProcessSerialNumber& psn) {
  short list = kCompanionLists[index];
  if (!GetResource(FOUR_CHAR("STR#"), list)) return false;
  Str255 name;
  GetIndString(name, list, kCompanionNameItem);
  if (name[0] == 0) return false;
  return FindProcess(kCompanionType, kCompanionCreator, name, psn);
}

// Sends one event to a process; with a reply asked, its boolean direct object is the answer.
OSErr Send(const ProcessSerialNumber& psn, AEEventID id, bool wait, bool* answer) {
  AEAddressDesc address;
  OSErr err = AECreateDesc(typeProcessSerialNumber, &psn, sizeof psn, &address);
  if (err != noErr) return err;
  AppleEvent event, reply;
  AEInitializeDesc(&reply);
  err = AECreateAppleEvent(kCompanionClass, id, &address, kAutoGenerateReturnID, kAnyTransactionID, &event);
  if (err == noErr) {
    err = wait ? AESend(&event, &reply, kAEWaitReply, kAENormalPriority, kConnectTimeout, nullptr, nullptr)
               : AESend(&event, nullptr, kAENoReply, kAENormalPriority, kAEDefaultTimeout, nullptr, nullptr);
    if (err == noErr && wait) {
      Boolean value = false;
      DescType type;
      Size size = 0;
      err = AEGetParamPtr(&reply, keyDirectObject, typeBoolean, &type, &value, sizeof value, &size);
      *answer = err == noErr && value;
    }
    AEDisposeDesc(&reply);
    AEDisposeDesc(&event);
  }
  AEDisposeDesc(&address);
  return err;
}

}  // namespace

bool CIop::SendConnectAppleEvent(unsigned char* consented) {
  bool answer = true;
  for (int i = 0; i < kCompanionCount; ++i) {
    consented[i] = 0;
    ProcessSerialNumber psn;
    if (!FindCompanion(i, psn)) continue;
    bool yes = false;
    if (Send(psn, kConnectID, true, &yes) != noErr || !yes) {
      answer = false;
      continue;
    }
    consented[i] = 1;
    sUICloseFlag = 0;
  }
  return answer;
}

void CIop::SendDisconnectAppleEvent(const unsigned char* consented) {
  AEEventID id = sUICloseFlag ? kDisconnectUIClosedID : kDisconnectID;
  for (int i = 0; i < kCompanionCount; ++i) {
    ProcessSerialNumber psn;
    if (consented[i] && FindCompanion(i, psn)) Send(psn, id, false, nullptr);
  }
}

StBMInit::StBMInit(unsigned char* connected) {
  if (!CScanner::IsNecessityBMInit()) {
    if (connected) *connected = 1;
    return;
  }
  mConnected = CIop::SendConnectAppleEvent(mConsented);
  if (connected) *connected = mConnected;
}

StBMInit::~StBMInit() { CIop::SendDisconnectAppleEvent(mConsented); }
