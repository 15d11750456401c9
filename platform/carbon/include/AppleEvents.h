// Apple Event Manager stand-in: descriptors, Apple events with keyword parameters, and sending
// between processes of the Process Manager stand-in. Delivery is in-process: a test installs
// handlers on behalf of another process of the table (KoraAEInstallProcessHandler), and AESend
// calls the target's handler at once with the event and the reply. An event the target has no
// handler for is never read: a sender that waits for the reply times out (the virtual clock
// moves on by the timeout; the real clock is not waited on). Every event sent is logged.
#pragma once
#include "Events.h"
#include "Processes.h"

typedef FourCharCode DescType;
typedef FourCharCode AEKeyword;
typedef FourCharCode AEEventClass;
typedef FourCharCode AEEventID;
typedef SInt16 AEReturnID;
typedef SInt32 AETransactionID;
typedef SInt32 AESendMode;
typedef SInt16 AESendPriority;
typedef void* SRefCon;

struct OpaqueAEDataStorageType;
typedef OpaqueAEDataStorageType* AEDataStorage;

struct AEDesc {
  DescType descriptorType;
  AEDataStorage dataHandle;
};
typedef AEDesc AEAddressDesc;
typedef AEDesc AEDescList;
typedef AEDesc AERecord;
typedef AEDesc AppleEvent;

typedef OSErr (*AEEventHandlerProcPtr)(const AppleEvent* event, AppleEvent* reply, SRefCon refCon);
typedef AEEventHandlerProcPtr AEEventHandlerUPP;
typedef Boolean (*AEIdleProcPtr)(EventRecord* event, SInt32* sleepTime, void** mouseRgn);
typedef AEIdleProcPtr AEIdleUPP;
typedef Boolean (*AEFilterProcPtr)(EventRecord* event, SInt32 returnID, SInt32 transactionID,
                                   const AEAddressDesc* sender);
typedef AEFilterProcPtr AEFilterUPP;

constexpr DescType typeNull = FOUR_CHAR("null");
constexpr DescType typeBoolean = FOUR_CHAR("bool");
constexpr DescType typeSInt32 = FOUR_CHAR("long");
constexpr DescType typeAppleEvent = FOUR_CHAR("aevt");
constexpr DescType typeProcessSerialNumber = FOUR_CHAR("psn ");
constexpr DescType typeAEList = FOUR_CHAR("list");
constexpr DescType typeFSS = FOUR_CHAR("fss ");
constexpr AEKeyword keyDirectObject = FOUR_CHAR("----");
constexpr AEKeyword keyErrorNumber = FOUR_CHAR("errn");
constexpr AEKeyword keyEventClassAttr = FOUR_CHAR("evcl");
constexpr AEKeyword keyEventIDAttr = FOUR_CHAR("evid");

constexpr AEReturnID kAutoGenerateReturnID = -1;
constexpr AETransactionID kAnyTransactionID = 0;
constexpr AESendMode kAENoReply = 0x00000001;
constexpr AESendMode kAEQueueReply = 0x00000002;
constexpr AESendMode kAEWaitReply = 0x00000003;
constexpr AESendPriority kAENormalPriority = 0;
constexpr AESendPriority kAEHighPriority = 1;
constexpr SInt32 kAEDefaultTimeout = -1;  // ticks
constexpr SInt32 kNoTimeOut = -2;

constexpr OSErr errAECoercionFail = -1700;
constexpr OSErr errAEDescNotFound = -1701;
constexpr OSErr errAENotAEDesc = -1704;
constexpr OSErr errAEIllegalIndex = -1719;
constexpr OSErr errAEEventNotHandled = -1708;
constexpr OSErr errAETimeout = -1712;

// A default timeout in ticks: about a minute.
constexpr SInt32 kKoraAEDefaultTimeoutTicks = 3600;

extern "C" {
KORA_EXPORT void AEInitializeDesc(AEDesc* desc);
KORA_EXPORT OSErr AECreateDesc(DescType type, const void* data, Size size, AEDesc* result);
KORA_EXPORT OSErr AEDisposeDesc(AEDesc* desc);
KORA_EXPORT Size AEGetDescDataSize(const AEDesc* desc);
KORA_EXPORT OSErr AEGetDescData(const AEDesc* desc, void* data, Size maximumSize);
// Lists of descriptors (no factoring, no records); items are 1-based, index 0 appends.
KORA_EXPORT OSErr AECreateList(const void* factoringPtr, Size factoredSize, Boolean isRecord, AEDescList* result);
KORA_EXPORT OSErr AEPutPtr(AEDescList* list, long index, DescType type, const void* data, Size size);
KORA_EXPORT OSErr AECountItems(const AEDescList* list, long* count);
// Coerced as AEGetParamPtr coerces; the keyword of a list item is typeWildCard.
KORA_EXPORT OSErr AEGetNthPtr(const AEDescList* list, long index, DescType desiredType, AEKeyword* keyword,
                              DescType* typeCode, void* data, Size maxSize, Size* actualSize);
KORA_EXPORT OSErr AECreateAppleEvent(AEEventClass eventClass, AEEventID eventID, const AEAddressDesc* target,
                                     AEReturnID returnID, AETransactionID transactionID, AppleEvent* result);
KORA_EXPORT OSErr AEPutParamPtr(AppleEvent* event, AEKeyword keyword, DescType type, const void* data, Size size);
// Only the types given are coerced: a boolean from a 32-bit number and back, anything to its own
// type, and typeWildCard ('****') to the stored type.
KORA_EXPORT OSErr AEGetParamPtr(const AppleEvent* event, AEKeyword keyword, DescType desiredType,
                                DescType* actualType, void* data, Size maxSize, Size* actualSize);
KORA_EXPORT OSErr AEGetAttributePtr(const AppleEvent* event, AEKeyword keyword, DescType desiredType,
                                    DescType* actualType, void* data, Size maxSize, Size* actualSize);
// The target must be a running process ('psn '); procNotFound otherwise. With kAEWaitReply the
// reply is filled by the target's handler, whose error is returned.
KORA_EXPORT OSErr AESend(const AppleEvent* event, AppleEvent* reply, AESendMode sendMode,
                         AESendPriority priority, SInt32 timeOutInTicks, AEIdleUPP idleProc, AEFilterUPP filterProc);

KORA_EXPORT AEEventHandlerUPP NewAEEventHandlerUPP(AEEventHandlerProcPtr proc);
KORA_EXPORT void DisposeAEEventHandlerUPP(AEEventHandlerUPP upp);

// Test hooks: a handler of another process for one event (replacing an earlier one; a null
// handler removes it), the log of events sent, and a fresh start.
KORA_EXPORT OSErr KoraAEInstallProcessHandler(const ProcessSerialNumber* psn, AEEventClass eventClass,
                                              AEEventID eventID, AEEventHandlerUPP handler, SRefCon refCon);
struct KoraAESentRecord {
  ProcessSerialNumber target;
  AEEventClass eventClass;
  AEEventID eventID;
  AESendMode sendMode;
  SInt32 timeOutInTicks;
};
KORA_EXPORT long KoraAESentCount(void);
KORA_EXPORT Boolean KoraAESentAt(long index, KoraAESentRecord* out);
KORA_EXPORT void KoraAEClearLog(void);
KORA_EXPORT void KoraAEReset(void);
// Descriptors alive (not yet disposed).
KORA_EXPORT long KoraAELiveDescs(void);
}
