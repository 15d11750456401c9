// The plug-in's small platform layer: delays on the tick clock, allocation wrappers,
// counters, byte-order shims, the calibration cache file routines and a few uncalled helpers.
//
// Time: the tick clock (60 ticks a second) read as milliseconds = ticks x 16.66, truncated.
// Waits measure the ticks elapsed with an unsigned difference, so a wrap of the counter
// neither ends a wait early nor makes it longer.
//
// Files: names are length-prefixed partial paths below the Preferences folder; the driver's
// folder ":Vistrana Kora 60:" is made when missing. Reading never extends a file: a read past
// the end fails, and a seek past the end only takes effect when a write follows it, which
// then extends the file to the position sought.
#pragma once
#include "MacTypes.h"

// ---- Time --------------------------------------------------------------------------------
UInt32 TicksToMilliSeconds(UInt32 ticks);  // saturates at the largest 32-bit value
UInt32 GetTickCountMs();                   // the clock now, in milliseconds (wraps)
UInt32 MilliSecondsSince(UInt32 startTick);
// The fewest ticks that make at least ms milliseconds.
UInt32 MilliSecondsToTicks(UInt32 ms);
// Waits of at least ms milliseconds that do nothing else (they sleep on the tick clock); the
// milliseconds waited.
UInt32 DelayTime(UInt32 ms);
UInt32 DelayTime16(UInt32 ms);
UInt32 SleepTime(UInt32 ms);
// Waits (ms / 100) x 100 milliseconds, so anything below 100 returns at once.
void WaitMilliSeconds(UInt32 ms);
// On a USB 2.0 connection the 50 ms wait of WaitMilliSeconds, which returns at once.
void DelayTime_forDMA();

// ---- Memory (zero-filled blocks of the plug-in's own kNewPtr) ------------------------------
void* HeapAllocate(UInt32 size, UInt32 flags);
void HeapFreeMemory(void** block, UInt32 flags);
void* GlobAllocate(UInt32 flags, UInt32 size);
void GlobFreeMemory(void** block);
void ZeroMemory(void* p, UInt32 n);
void CopyMemory(void* dst, const void* src, UInt32 n);  // overlapping areas are fine

// ---- Counters ----------------------------------------------------------------------------
void incmac(SInt32* c);
void decmac(SInt32* c);  // never below 0
SInt32 exchangemac(SInt32* c, SInt32 v);

// ---- Byte order (host and controller are little-endian; the plug-in's files big-endian) ----
struct CALI_DATA_HEAD;
struct DATA_HEAD;
void SwapDword(UInt32* p, UInt32 v);
void SwapWord(UInt16* p, UInt16 v);
void SwapWordBuffer(UInt16* p, UInt32 bytes);
void SwapWordBufferBigToHost(UInt16* p, UInt32 bytes);
void SwapCaliDataHeadBigToHost(CALI_DATA_HEAD* head);  // its first six 16-bit words
void SwapDataHeadBigToHost(DATA_HEAD* head);           // five 16-bit words, 32-bit words at 10 and 14

// ---- Calibration cache files -------------------------------------------------------------
constexpr OSType kCalibrationFileType = FOUR_CHAR("Calb");
constexpr OSType kCalibrationFileCreator = FOUR_CHAR("VZ65");
constexpr int kOpenFile = 2;
constexpr int kCreateFile = 1;
constexpr UInt32 kBadFilePosition = 0xFFFFFFFFu;

// The file reference, or -1.
SInt16 m_CreatFile(ConstStr255Param name, int mode);
// 1 when all n bytes were read or written, else 0.
int m_ReadFile(SInt16 ref, void* buffer, SInt32 n);
int m_WriteFile(SInt16 ref, const void* buffer, SInt32 n);
// Modes of the File Manager: 1 from the start, 2 from the end, 3 from the mark (offset signed).
// The new position, or kBadFilePosition.
UInt32 m_SetFilePointer(SInt16 ref, UInt32 offset, int mode);
// 1 when the volume was flushed after closing.
int m_CloseHandle(SInt16* ref);
int m_DeleteFile(ConstStr255Param name);

// ---- Other routines (no caller in the driver) ----------------------------------------------
struct VersRec {
  UInt8 numericVersion[4];
  SInt16 countryCode;
  Str255 shortVersion;
  Str255 reallyLongVersion;
};
static_assert(sizeof(VersRec) == 518, "the version record is 518 bytes");

void Output_Debug_String(const char* text, int toFile, int toDebugger);
int GetVersionInfoFromResource(VersRec* record);
int DeleteString(char* text, const char* chars);
int MessageBox(...);
int CloseHandle(...);
