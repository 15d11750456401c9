// The data source manager stand-in. A host opens it, lists and opens sources (bundles in the
// TWAIN data sources folders of the system root, or one bundle named by path) and sends them
// triplets; a source posts MSG_XFERREADY and MSG_CLOSEDSREQ back through DAT_CALLBACK /
// MSG_INVOKE_CALLBACK, which the manager records and hands to the host.
#pragma once
#include "MacTypes.h"
#include "TWAIN/TWAIN.h"

extern "C" {
KORA_EXPORT TW_UINT16 DSM_Entry(pTW_IDENTITY pOrigin, pTW_IDENTITY pDest, TW_UINT32 DG, TW_UINT16 DAT,
                                TW_UINT16 MSG, TW_MEMREF pData);

// Open this bundle instead of searching the data sources folders (null: search again).
KORA_EXPORT void KoraDSMSetSourcePath(const char* bundlePath);
typedef void (*KoraDSMMessageProc)(TW_UINT16 message, void* refCon);
KORA_EXPORT void KoraDSMSetMessageProc(KoraDSMMessageProc proc, void* refCon);
KORA_EXPORT long KoraDSMMessageCount(void);
KORA_EXPORT TW_UINT16 KoraDSMMessageAt(long index);
KORA_EXPORT TW_UINT32 KoraDSMMessageOriginAt(long index);
KORA_EXPORT void KoraDSMClearMessages(void);
// Whether the open source's bundle executable is loaded.
KORA_EXPORT Boolean KoraDSMSourceLoaded(void);
}
