// Process Manager stand-in: an in-process table of running processes. The table starts with
// the current process (the host); tests launch and quit others through the Kora hooks.
#pragma once
#include "Files.h"

struct ProcessSerialNumber {
  UInt32 highLongOfPSN;
  UInt32 lowLongOfPSN;
};
typedef ProcessSerialNumber* ProcessSerialNumberPtr;

constexpr UInt32 kNoProcess = 0;
constexpr UInt32 kSystemProcess = 1;
constexpr UInt32 kCurrentProcess = 2;
constexpr OSErr procNotFound = -600;

struct ProcessInfoRec {
  UInt32 processInfoLength;
  StringPtr processName;  // a Str31 the caller provides, or null
  ProcessSerialNumber processNumber;
  UInt32 processType;
  OSType processSignature;
  UInt32 processMode;
  Ptr processLocation;
  UInt32 processSize;
  UInt32 processFreeMem;
  ProcessSerialNumber processLauncher;
  UInt32 processLaunchDate;
  UInt32 processActiveTime;
  FSSpecPtr processAppSpec;  // filled when not null
};
typedef ProcessInfoRec* ProcessInfoRecPtr;

extern "C" {
// {0, kNoProcess} starts the walk; procNotFound after the last process.
KORA_EXPORT OSErr GetNextProcess(ProcessSerialNumber* psn);
KORA_EXPORT OSErr GetProcessInformation(const ProcessSerialNumber* psn, ProcessInfoRec* info);
KORA_EXPORT OSErr GetCurrentProcess(ProcessSerialNumber* psn);
KORA_EXPORT OSErr SameProcess(const ProcessSerialNumber* a, const ProcessSerialNumber* b, Boolean* result);
// The front process: the host until another is brought forward.
KORA_EXPORT OSErr GetFrontProcess(ProcessSerialNumber* psn);
KORA_EXPORT OSErr SetFrontProcess(const ProcessSerialNumber* psn);

// Test hooks: add a process with a file type, creator and name (at most 31 characters) at the
// end of the table, remove one, or go back to the current process alone.
KORA_EXPORT OSErr KoraProcessLaunch(OSType fileType, OSType creator, ConstStr255Param name,
                                    ProcessSerialNumber* psn);
KORA_EXPORT OSErr KoraProcessQuit(const ProcessSerialNumber* psn);
KORA_EXPORT void KoraProcessReset(void);
}
