/*
 * Stands in for the Apple Event Manager inside one program: it builds descriptors, lists and
 * events, and delivers an event by calling the handler registered for the target process. The
 * usual path is a process address made as a descriptor, an event made for that address, parameters
 * put in, and then the send, which logs the event and runs the handler directly in the calling
 * thread. The handler table, the log and the count of live descriptors share one lock. A
 * descriptor's storage is on the heap, and its holder must dispose of it once.
 */
#include "AppleEvents.h"

#include <cstring>
#include <map>
#include <mutex>
#include <tuple>
#include <vector>

#include "KoraClock.h"

// The descriptor's type tells which members are in use; the others keep their defaults.
struct OpaqueAEDataStorageType {
  std::vector<UInt8> bytes;  // a plain descriptor's data
  // An Apple event's attributes and parameters.
  AEEventClass eventClass = 0;
  AEEventID eventID = 0;
  ProcessSerialNumber target = {0, kNoProcess};
  std::map<AEKeyword, std::pair<DescType, std::vector<UInt8>>> params;
  // A list's items.
  std::vector<std::pair<DescType, std::vector<UInt8>>> items;
};

namespace {

constexpr DescType kWildCard = FOUR_CHAR("****");
constexpr AEEventClass kReplyClass = FOUR_CHAR("aevt");
constexpr AEEventID kReplyID = FOUR_CHAR("ansr");

struct SHandler {
  AEEventHandlerUPP proc;
  SRefCon refCon;
};
typedef std::tuple<UInt32, UInt32, AEEventClass, AEEventID> HandlerKey;

std::recursive_mutex gLock;
std::map<HandlerKey, SHandler> gHandlers;
std::vector<KoraAESentRecord> gLog;
long gLive = 0;

// The caller must hold gLock, since the live count changes here; AEDisposeDesc takes it down
// again.
OpaqueAEDataStorageType* NewStorage() {
  ++gLive;
  return new OpaqueAEDataStorageType;
}

bool IsEvent(const AEDesc* d) { return d && d->descriptorType == typeAppleEvent && d->dataHandle; }

// The stored bytes as the type asked for, or a coercion failure.
OSErr Coerce(DescType stored, const std::vector<UInt8>& bytes, DescType desired, DescType* actual, void* data,
             Size maxSize, Size* actualSize) {
  std::vector<UInt8> out;
  DescType type = desired == kWildCard ? stored : desired;
  // Besides a matching type, only Boolean and 32-bit integers convert, into each other: 5 becomes
  // true, and true becomes 1.
  if (type == stored) {
    out = bytes;
  } else if (type == typeBoolean && stored == typeSInt32 && bytes.size() == 4) {
    SInt32 v;
    std::memcpy(&v, bytes.data(), 4);
    out.push_back(v != 0);
  } else if (type == typeSInt32 && stored == typeBoolean && bytes.size() == 1) {
    SInt32 v = bytes[0] != 0;
    out.resize(4);
    std::memcpy(out.data(), &v, 4);
  } else {
    return errAECoercionFail;
  }
  if (actual) *actual = type;
  // The full size is reported even when the copy is cut: 10 stored bytes with a maxSize of 4 copy
  // 4, report 10 and return noErr. With null data only the type and size are given.
  if (actualSize) *actualSize = Size(out.size());
  if (data && maxSize > 0) std::memcpy(data, out.data(), out.size() < size_t(maxSize) ? out.size() : size_t(maxSize));
  return noErr;
}

bool ProcessRuns(const ProcessSerialNumber& psn) {
  ProcessInfoRec info = {};
  info.processInfoLength = sizeof info;
  return GetProcessInformation(&psn, &info) == noErr;
}

}  // namespace

extern "C" {

// Only resets the fields; storage still attached must go through AEDisposeDesc first, or it stays
// allocated and counted.
void AEInitializeDesc(AEDesc* desc) {
  if (!desc) return;
  desc->descriptorType = typeNull;
  desc->dataHandle = nullptr;
}

OSErr AECreateDesc(DescType type, const void* data, Size size, AEDesc* result) {
  if (!result || size < 0 || (size > 0 && !data)) return paramErr;
  std::lock_guard<std::recursive_mutex> g(gLock);
  OpaqueAEDataStorageType* s = NewStorage();
  // Storage is made even for a size of 0, so an empty descriptor has to be disposed of as well.
  if (size > 0) s->bytes.assign(static_cast<const UInt8*>(data), static_cast<const UInt8*>(data) + size);
  result->descriptorType = type;
  result->dataHandle = s;
  return noErr;
}

OSErr AEDisposeDesc(AEDesc* desc) {
  if (!desc) return paramErr;
  std::lock_guard<std::recursive_mutex> g(gLock);
  if (desc->dataHandle) {
    delete desc->dataHandle;
    --gLive;
  }
  // Clearing the handle lets the same descriptor be disposed of again without effect. A copy of
  // the structure still holds the old handle, so only one of them may be disposed of.
  AEInitializeDesc(desc);
  return noErr;
}

Size AEGetDescDataSize(const AEDesc* desc) {
  if (!desc || !desc->dataHandle) return 0;
  std::lock_guard<std::recursive_mutex> g(gLock);
  // Lists and events keep nothing in bytes, so their size is 0.
  return Size(desc->dataHandle->bytes.size());
}

OSErr AEGetDescData(const AEDesc* desc, void* data, Size maximumSize) {
  if (!desc || !data || maximumSize < 0) return paramErr;
  if (!desc->dataHandle) return errAENotAEDesc;
  std::lock_guard<std::recursive_mutex> g(gLock);
  const std::vector<UInt8>& bytes = desc->dataHandle->bytes;
  std::memcpy(data, bytes.data(), bytes.size() < size_t(maximumSize) ? bytes.size() : size_t(maximumSize));
  return noErr;
}

OSErr AECreateList(const void*, Size, Boolean isRecord, AEDescList* result) {
  if (!result || isRecord) return paramErr;
  std::lock_guard<std::recursive_mutex> g(gLock);
  result->descriptorType = typeAEList;
  result->dataHandle = NewStorage();
  return noErr;
}

OSErr AEPutPtr(AEDescList* list, long index, DescType type, const void* data, Size size) {
  if (!list || size < 0 || (size > 0 && !data)) return paramErr;
  if (list->descriptorType != typeAEList || !list->dataHandle) return errAENotAEDesc;
  std::lock_guard<std::recursive_mutex> g(gLock);
  auto& items = list->dataHandle->items;
  // Positions count from 1. In a list of two, 1 and 2 replace an item, 0 and 3 append, and 4 is
  // refused.
  if (index < 0 || size_t(index) > items.size() + 1) return errAEIllegalIndex;
  std::vector<UInt8> bytes(static_cast<const UInt8*>(data), static_cast<const UInt8*>(data) + size);
  if (index == 0 || size_t(index) == items.size() + 1)
    items.emplace_back(type, std::move(bytes));
  else
    items[size_t(index) - 1] = {type, std::move(bytes)};
  return noErr;
}

OSErr AECountItems(const AEDescList* list, long* count) {
  if (!list || !count) return paramErr;
  if (list->descriptorType != typeAEList || !list->dataHandle) return errAENotAEDesc;
  std::lock_guard<std::recursive_mutex> g(gLock);
  *count = long(list->dataHandle->items.size());
  return noErr;
}

OSErr AEGetNthPtr(const AEDescList* list, long index, DescType desiredType, AEKeyword* keyword, DescType* typeCode,
                  void* data, Size maxSize, Size* actualSize) {
  if (!list) return paramErr;
  if (list->descriptorType != typeAEList || !list->dataHandle) return errAENotAEDesc;
  std::lock_guard<std::recursive_mutex> g(gLock);
  const auto& items = list->dataHandle->items;
  if (index < 1 || size_t(index) > items.size()) return errAEIllegalIndex;
  // List items have no keyword, so the wildcard is given in its place.
  if (keyword) *keyword = kWildCard;
  const auto& item = items[size_t(index) - 1];
  return Coerce(item.first, item.second, desiredType, typeCode, data, maxSize, actualSize);
}

OSErr AECreateAppleEvent(AEEventClass eventClass, AEEventID eventID, const AEAddressDesc* target, AEReturnID,
                         AETransactionID, AppleEvent* result) {
  if (!result) return paramErr;
  // Reset first, so that a failure below leaves an empty descriptor that can still be disposed of.
  AEInitializeDesc(result);
  if (!target || !target->dataHandle) return errAENotAEDesc;
  std::lock_guard<std::recursive_mutex> g(gLock);
  ProcessSerialNumber psn = {0, kNoProcess};
  // Only a process serial number of the exact size is accepted as an address.
  if (target->descriptorType == typeProcessSerialNumber && target->dataHandle->bytes.size() == sizeof psn)
    std::memcpy(&psn, target->dataHandle->bytes.data(), sizeof psn);
  else
    return errAECoercionFail;
  OpaqueAEDataStorageType* s = NewStorage();
  s->eventClass = eventClass;
  s->eventID = eventID;
  s->target = psn;
  result->descriptorType = typeAppleEvent;
  result->dataHandle = s;
  return noErr;
}

OSErr AEPutParamPtr(AppleEvent* event, AEKeyword keyword, DescType type, const void* data, Size size) {
  if (!IsEvent(event)) return errAENotAEDesc;
  if (size < 0 || (size > 0 && !data)) return paramErr;
  std::lock_guard<std::recursive_mutex> g(gLock);
  std::vector<UInt8> bytes;
  if (size > 0) bytes.assign(static_cast<const UInt8*>(data), static_cast<const UInt8*>(data) + size);
  // Putting a keyword a second time replaces its type and data.
  event->dataHandle->params[keyword] = {type, bytes};
  return noErr;
}

OSErr AEGetParamPtr(const AppleEvent* event, AEKeyword keyword, DescType desiredType, DescType* actualType,
                    void* data, Size maxSize, Size* actualSize) {
  if (!IsEvent(event)) return errAENotAEDesc;
  std::lock_guard<std::recursive_mutex> g(gLock);
  auto it = event->dataHandle->params.find(keyword);
  if (it == event->dataHandle->params.end()) return errAEDescNotFound;
  return Coerce(it->second.first, it->second.second, desiredType, actualType, data, maxSize, actualSize);
}

OSErr AEGetAttributePtr(const AppleEvent* event, AEKeyword keyword, DescType desiredType, DescType* actualType,
                        void* data, Size maxSize, Size* actualSize) {
  if (!IsEvent(event)) return errAENotAEDesc;
  std::lock_guard<std::recursive_mutex> g(gLock);
  UInt32 value;
  if (keyword == keyEventClassAttr)
    value = event->dataHandle->eventClass;
  else if (keyword == keyEventIDAttr)
    value = event->dataHandle->eventID;
  else
    return errAEDescNotFound;
  std::vector<UInt8> bytes(4);
  std::memcpy(bytes.data(), &value, 4);
  // The same type is passed as stored and as wanted, so no conversion takes place: the four raw
  // bytes go out under whatever type was asked for.
  DescType want = desiredType == kWildCard ? DescType(FOUR_CHAR("type")) : desiredType;
  return Coerce(want, bytes, want, actualType, data, maxSize, actualSize);
}

OSErr AESend(const AppleEvent* event, AppleEvent* reply, AESendMode sendMode, AESendPriority, SInt32 timeOutInTicks,
             AEIdleUPP, AEFilterUPP) {
  if (reply) AEInitializeDesc(reply);
  if (!IsEvent(event)) return errAENotAEDesc;
  SHandler handler = {nullptr, nullptr};
  ProcessSerialNumber psn;
  {
    std::lock_guard<std::recursive_mutex> g(gLock);
    psn = event->dataHandle->target;
    // A target that does not run fails before the log entry is made, while a send without a
    // handler is still logged.
    if (!ProcessRuns(psn)) return procNotFound;
    gLog.push_back({psn, event->dataHandle->eventClass, event->dataHandle->eventID, sendMode, timeOutInTicks});
    auto it = gHandlers.find(HandlerKey{psn.highLongOfPSN, psn.lowLongOfPSN, event->dataHandle->eventClass,
                                        event->dataHandle->eventID});
    // The handler is copied out so that it can run after the lock is released; other threads can
    // go on using descriptors while it works.
    if (it != gHandlers.end()) handler = it->second;
  }
  // The whole mask is compared because the reply modes share bits, so a plain test for non-zero
  // would match others too.
  bool wait = (sendMode & kAEWaitReply) == kAEWaitReply;
  // Without a handler a send that does not wait still succeeds. One that waits returns
  // errAETimeout, and a virtual clock is first moved on by the time the wait would have taken.
  if (!handler.proc) {
    if (!wait) return noErr;
    // Nobody reads the event: the wait runs out.
    if (KoraClockIsVirtual() && timeOutInTicks != kNoTimeOut)
      KoraClockAdvanceTicks(UInt32(timeOutInTicks == kAEDefaultTimeout ? kKoraAEDefaultTimeoutTicks : timeOutInTicks));
    return errAETimeout;
  }
  AppleEvent answer;
  AEAddressDesc self;
  ProcessSerialNumber current;
  GetCurrentProcess(&current);
  AECreateDesc(typeProcessSerialNumber, &current, sizeof current, &self);
  AECreateAppleEvent(kReplyClass, kReplyID, &self, kAutoGenerateReturnID, kAnyTransactionID, &answer);
  // The event keeps its own copy of the address, so this descriptor can go now.
  AEDisposeDesc(&self);
  OSErr err = handler.proc(event, &answer, handler.refCon);
  // The answer's storage passes to the caller, who must dispose of it even when the handler
  // returned an error. When nobody takes the answer it is disposed of here.
  if (wait && reply)
    *reply = answer;
  else
    AEDisposeDesc(&answer);
  return err;
}

AEEventHandlerUPP NewAEEventHandlerUPP(AEEventHandlerProcPtr proc) { return proc; }
void DisposeAEEventHandlerUPP(AEEventHandlerUPP) {}

// A null handler removes the entry; otherwise an earlier one for the same process, class and ID is
// replaced.
OSErr KoraAEInstallProcessHandler(const ProcessSerialNumber* psn, AEEventClass eventClass, AEEventID eventID,
                                  AEEventHandlerUPP handler, SRefCon refCon) {
  if (!psn) return paramErr;
  std::lock_guard<std::recursive_mutex> g(gLock);
  HandlerKey key{psn->highLongOfPSN, psn->lowLongOfPSN, eventClass, eventID};
  if (handler)
    gHandlers[key] = {handler, refCon};
  else
    gHandlers.erase(key);
  return noErr;
}

long KoraAESentCount(void) {
  std::lock_guard<std::recursive_mutex> g(gLock);
  return long(gLog.size());
}

Boolean KoraAESentAt(long index, KoraAESentRecord* out) {
  std::lock_guard<std::recursive_mutex> g(gLock);
  if (!out || index < 0 || size_t(index) >= gLog.size()) return false;
  *out = gLog[size_t(index)];
  return true;
}

void KoraAEClearLog(void) {
  std::lock_guard<std::recursive_mutex> g(gLock);
  gLog.clear();
}

// Leaves gLive alone, as descriptors still held belong to their callers.
void KoraAEReset(void) {
  std::lock_guard<std::recursive_mutex> g(gLock);
  gLog.clear();
  gHandlers.clear();
}

long KoraAELiveDescs(void) {
  std::lock_guard<std::recursive_mutex> g(gLock);
  return gLive;
}

}  // extern "C"
