/*
 * Provides tick-clock waits, memory wrappers, byte-order conversion and calibration file access on
 * top of the Mac toolbox. The file routines share the last Preferences location looked up and a
 * map of unfinished seeks keyed by file reference. m_CreatFile gives the reference the others
 * need; m_SetFilePointer notes a position past the end in the map, m_ReadFile fails while it
 * stands, m_WriteFile extends the file to it, and m_CloseHandle drops it.
 */
#include "PlugInUtilities.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <new>

#include "Events.h"
#include "Folders.h"
#include "MacMemory.h"
#include "Resources.h"
#include "ScanCtrl.h"
#include "TickWait.h"
#include "UByteOrder.h"
#include "kNewPtr.h"

namespace {

// ":Vistrana Kora 60:" as a length-prefixed string.
const unsigned char kDriverFolder[] = "\022:Vistrana Kora 60:";
// The octal escape is the length byte, here 16, and must change with the text. This form has no
// colons because it names the folder to be created.
const unsigned char kDriverFolderName[] = "\020Vistrana Kora 60";
const unsigned char kVersionFile[] = "\025TRVX7741_Library.shlb";
constexpr OSType kSharedLibrariesFolderType = 0xC46C6962;

// What the file routines last looked up.
SInt16 gPrefsVRefNum = 0;
SInt32 gPrefsDirID = 0;
FSSpec gLastSpec;

// Seeks past the end, waiting for a write to make them real.
std::map<SInt16, SInt32>& PendingSeeks() {
  static std::map<SInt16, SInt32> m;
  return m;
}

// Leaves the two globals at the Preferences folder, not the driver's own, so file names must carry
// the driver folder in their path.
bool FindDriverFolder(bool create) {
  if (FindFolder(kOnSystemDisk, kPreferencesFolderType, create ? kCreateFolder : kDontCreateFolder,
                 &gPrefsVRefNum, &gPrefsDirID) != noErr)
    return false;
  FSSpec folder;
  if (FSMakeFSSpec(gPrefsVRefNum, gPrefsDirID, kDriverFolder, &folder) == noErr) return true;
  if (!create) return false;
  SInt32 made = 0;
  // Only fnfErr means the name is free and the record is filled in for FSpDirCreate; any other
  // answer ends the attempt.
  if (FSMakeFSSpec(gPrefsVRefNum, gPrefsDirID, kDriverFolderName, &folder) != fnfErr) return false;
  return FSpDirCreate(&folder, smSystemScript, &made) == noErr;
}

void SwapWordsAt(UInt8* p, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    UInt16 v = UByteOrder::GetU16BE(p + 2 * i);
    std::memcpy(p + 2 * i, &v, 2);
  }
}

void SwapDwordAt(UInt8* p) {
  UInt32 v = UByteOrder::GetU32BE(p);
  std::memcpy(p, &v, 4);
}

}  // namespace

// ---- Time --------------------------------------------------------------------------------

UInt32 TicksToMilliSeconds(UInt32 ticks) {
  double ms = double(ticks) * 16.66;
  // Converting a double too large for 32 bits is undefined, so results from about 257.8 million
  // ticks upward are capped.
  return ms >= 4294967295.0 ? 0xFFFFFFFFu : UInt32(ms);
}

// Going through 64 bits makes the value wrap instead of overflowing the conversion.
UInt32 GetTickCountMs() { return UInt32(UInt64(double(TickCount()) * 16.66)); }

UInt32 MilliSecondsSince(UInt32 startTick) { return TicksToMilliSeconds(TickCount() - startTick); }

UInt32 MilliSecondsToTicks(UInt32 ms) {
  // The division can come out one tick short, as the reverse conversion truncates. For 50 ms it
  // gives 3 ticks, which read as 49 ms, so the loop moves on to 4, which read as 66.
  UInt32 ticks = UInt32(double(ms) / 16.66);
  while (TicksToMilliSeconds(ticks) < ms) ++ticks;
  return ticks;
}

UInt32 DelayTime(UInt32 ms) {
  UInt32 start = TickCount();
  return TicksToMilliSeconds(WaitTicksSince(start, MilliSecondsToTicks(ms)));
}

UInt32 DelayTime16(UInt32 ms) { return DelayTime(ms); }
UInt32 SleepTime(UInt32 ms) { return DelayTime16(ms); }

void WaitMilliSeconds(UInt32 ms) { DelayTime(ms / 100 * 100); }

void DelayTime_forDMA() {
  if (ScanObj.ConnectionType() == 2) WaitMilliSeconds(50);
}

// ---- Memory ------------------------------------------------------------------------------

void* HeapAllocate(UInt32 size, UInt32) { return kNewPtr(long(size)); }

void HeapFreeMemory(void** block, UInt32) {
  if (!block || !*block) return;
  kDisposePtr(static_cast<char*>(*block));
  *block = nullptr;
}

// The size is the second argument here but the first in HeapAllocate; the flags are ignored in
// both.
void* GlobAllocate(UInt32, UInt32 size) { return kNewPtr(long(size)); }
void GlobFreeMemory(void** block) { HeapFreeMemory(block, 0); }

void ZeroMemory(void* p, UInt32 n) {
  if (p && n) std::memset(p, 0, n);
}

void CopyMemory(void* dst, const void* src, UInt32 n) {
  if (dst && src && n) std::memmove(dst, src, n);
}

// ---- Counters ----------------------------------------------------------------------------

void incmac(SInt32* c) {
  if (c) ++*c;
}

void decmac(SInt32* c) {
  if (c && *c != 0) --*c;
}

SInt32 exchangemac(SInt32* c, SInt32 v) {
  if (!c) return 0;
  SInt32 old = *c;
  *c = v;
  return old;
}

// ---- Byte order --------------------------------------------------------------------------

void SwapDword(UInt32* p, UInt32 v) {
  // A plain store, since host and controller share a byte order; SwapWordBuffer is empty for the
  // same reason.
  if (p) *p = v;
}

void SwapWord(UInt16* p, UInt16 v) {
  if (p) *p = v;
}

void SwapWordBuffer(UInt16*, UInt32) {}

void SwapWordBufferBigToHost(UInt16* p, UInt32 bytes) {
  // An odd last byte is left alone: 5 bytes convert two words. Convert a buffer only once, because
  // a second pass on a little-endian host turns it back.
  if (p) SwapWordsAt(reinterpret_cast<UInt8*>(p), bytes / 2);
}

void SwapCaliDataHeadBigToHost(CALI_DATA_HEAD* head) {
  if (head) SwapWordsAt(reinterpret_cast<UInt8*>(head), 6);
}

void SwapDataHeadBigToHost(DATA_HEAD* head) {
  if (!head) return;
  auto* p = reinterpret_cast<UInt8*>(head);
  // The words cover bytes 0 to 9. The 32-bit values follow at 10 and 14, off a four-byte boundary,
  // so they are moved with memcpy.
  SwapWordsAt(p, 5);
  SwapDwordAt(p + 10);
  SwapDwordAt(p + 14);
}

// ---- Calibration cache files -------------------------------------------------------------

SInt16 m_CreatFile(ConstStr255Param name, int mode) {
  if (!name || (mode != kOpenFile && mode != kCreateFile)) return -1;
  if (!FindDriverFolder(true)) return -1;
  OSErr err = FSMakeFSSpec(gPrefsVRefNum, gPrefsDirID, name, &gLastSpec);
  // A missing file still yields a usable record for FSpCreate; in open mode it fails later at
  // FSpOpenDF.
  if (err != noErr && err != fnfErr) return -1;
  // FSpCreate refuses a name that exists, so create mode never empties an old file.
  if (mode == kCreateFile &&
      FSpCreate(&gLastSpec, kCalibrationFileCreator, kCalibrationFileType, smSystemScript) != noErr)
    return -1;
  SInt16 ref = -1;
  err = FSpOpenDF(&gLastSpec, fsRdWrPerm, &ref);
  // Already open for writing: the existing access path serves.
  if (err != noErr && err != opWrErr) return -1;
  // The system reuses reference numbers, so a seek left under this one must not reach the newly
  // opened file.
  PendingSeeks().erase(ref);
  return ref;
}

int m_ReadFile(SInt16 ref, void* buffer, SInt32 n) {
  if (!buffer || n < 0) return 0;
  if (PendingSeeks().count(ref)) return 0;  // positioned past the end
  SInt32 noted = 0;
  if (GetFPos(ref, &noted) != noErr) return 0;
  SInt32 count = n;
  OSErr err = FSRead(ref, &count, buffer);
  if (err == noErr && count == n) return 1;
  // A short read puts the mark back where it was, though the buffer may already be partly filled.
  SetFPos(ref, fsFromStart, noted);
  return 0;
}

int m_WriteFile(SInt16 ref, const void* buffer, SInt32 n) {
  if (!buffer || n < 0) return 0;
  auto pending = PendingSeeks().find(ref);
  if (pending != PendingSeeks().end()) {
    SInt32 target = pending->second;
    PendingSeeks().erase(pending);
    // The end must move first, because the mark cannot be set beyond it. With 100 bytes in the
    // file and a seek to 150, a 10-byte write sets the end to 150 and then extends it to 160.
    if (SetEOF(ref, target) != noErr || SetFPos(ref, fsFromStart, target) != noErr) return 0;
  }
  SInt32 noted = 0;
  if (GetFPos(ref, &noted) != noErr) return 0;
  SInt32 count = n;
  OSErr err = FSWrite(ref, &count, buffer);
  if (err == eofErr) {
    // The first try may have written part of the data, so the mark returns to the start, the end
    // is moved to fit, and all n bytes are written again.
    SetFPos(ref, fsFromStart, noted);
    if (SetEOF(ref, noted + n) != noErr) return 0;
    count = n;
    err = FSWrite(ref, &count, buffer);
  }
  return err == noErr && count == n ? 1 : 0;
}

UInt32 m_SetFilePointer(SInt16 ref, UInt32 offset, int mode) {
  SInt32 mark = 0, eof = 0;
  if (GetFPos(ref, &mark) != noErr || GetEOF(ref, &eof) != noErr) return kBadFilePosition;
  auto pending = PendingSeeks().find(ref);
  // A noted seek counts as the current mark, so relative seeks build on it. With the end at 100
  // and 150 noted, moving by -60 gives 90, which is set at once and clears the note.
  if (pending != PendingSeeks().end()) mark = pending->second;
  SInt64 target;
  switch (mode) {
    case fsFromStart: target = SInt64(offset); break;
    // The offset is read as signed here, so 0xFFFFFFFC means 4 back; the 64-bit sum cannot
    // overflow before the range test.
    case fsFromLEOF: target = SInt64(eof) + SInt32(offset); break;
    case fsFromMark: target = SInt64(mark) + SInt32(offset); break;
    default: return kBadFilePosition;
  }
  if (target < 0 || target > 0x7FFFFFFF) return kBadFilePosition;
  if (target <= eof) {
    if (pending != PendingSeeks().end()) PendingSeeks().erase(pending);
    return SetFPos(ref, fsFromStart, SInt32(target)) == noErr ? UInt32(target) : kBadFilePosition;
  }
  PendingSeeks()[ref] = SInt32(target);
  return UInt32(target);
}

int m_CloseHandle(SInt16* ref) {
  if (!ref) return 0;
  PendingSeeks().erase(*ref);
  // The close result is ignored; the answer depends only on flushing the volume found by the
  // latest folder lookup. The caller's reference is not changed.
  FSClose(*ref);
  return FlushVol(nullptr, gPrefsVRefNum) == noErr ? 1 : 0;
}

int m_DeleteFile(ConstStr255Param name) {
  // Passing false keeps a delete from creating the folder.
  if (!name || !FindDriverFolder(false)) return 0;
  if (FSMakeFSSpec(gPrefsVRefNum, gPrefsDirID, name, &gLastSpec) != noErr) return 0;
  return FSpDelete(&gLastSpec) == noErr ? 1 : 0;
}

// ---- Other routines ----------------------------------------------------------------------

void Output_Debug_String(const char* text, int toFile, int toDebugger) {
  if (!text) return;
  if (toFile) {
    if (std::FILE* f = std::fopen("log_LLD.fil", "a")) {
      std::fputs(text, f);
      std::fclose(f);
    }
  }
  if (toDebugger) std::fprintf(stderr, "dll : %s", text);
}

int GetVersionInfoFromResource(VersRec* record) {
  if (!record) return 0;
  SInt16 v = 0;
  SInt32 dir = 0;
  FSSpec spec;
  if (FindFolder(kLocalDomain, kSharedLibrariesFolderType, kDontCreateFolder, &v, &dir) != noErr) return 0;
  if (FSMakeFSSpec(v, dir, kVersionFile, &spec) != noErr) return 0;
  ResFileRefNum previous = CurResFile();
  ResFileRefNum file = FSpOpenResFile(&spec, fsRdPerm);
  if (file == -1) return 0;
  // Get1Resource searches only the current resource file, so this one is made current and the
  // previous one is restored before returning.
  UseResFile(file);
  int found = 0;
  if (Handle h = Get1Resource(FOUR_CHAR("vers"), 1)) {
    Size n = GetHandleSize(h);
    // Clearing first leaves zeros after a short resource; a longer one is cut to the record's
    // size.
    std::memset(record, 0, sizeof *record);
    std::memcpy(record, *h, size_t(n < Size(sizeof *record) ? n : Size(sizeof *record)));
    ReleaseResource(h);
    found = 1;
  }
  CloseResFile(file);
  UseResFile(previous);
  return found;
}

// Removes the characters of chars in order, one occurrence each: "abcabc" with "ca" becomes
// "abbc". The work is done on a copy, so text stays unchanged when not all of them are found.
int DeleteString(char* text, const char* chars) {
  if (!text || !chars) return 0;
  size_t n = std::strlen(text);
  std::unique_ptr<char[]> copy(new (std::nothrow) char[n + 1]);
  if (!copy) return 0;
  const char* want = chars;
  size_t k = 0;
  for (size_t i = 0; i < n; ++i) {
    if (*want && text[i] == *want) {
      ++want;
      continue;
    }
    copy[k++] = text[i];
  }
  if (*want) return 0;
  copy[k] = 0;
  std::memcpy(text, copy.get(), k + 1);
  return 1;
}

int MessageBox(...) { return 0; }
// Closes nothing and ignores its arguments; files are closed by m_CloseHandle.
int CloseHandle(...) { return 1; }
