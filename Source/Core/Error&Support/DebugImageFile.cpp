/*
 * Writes a block of bytes to a named desktop file, replacing the file or adding to its end.
 */
#include "DebugImageFile.h"

#include "Files.h"
#include "Folders.h"

OSErr Debug_MakeImageFile(const unsigned char* name, unsigned long width, unsigned long height, unsigned char* data,
                          bool truncate) {
  if (!name || !data) return paramErr;
  // Multiplied in 64 bits: 65536 x 65536 would wrap to 0 in 32. The limit below is what the signed
  // 32-bit count of FSWrite can hold.
  unsigned long long size = (unsigned long long)width * height;
  if (size > 0x7FFFFFFF) return paramErr;
  SInt16 v;
  SInt32 d;
  OSErr err = FindFolder(kOnSystemDisk, kDesktopFolderType, kCreateFolder, &v, &d);
  if (err != noErr) return err;
  FSSpec spec;
  err = FSMakeFSSpec(v, d, name, &spec);
  // fnfErr still leaves a usable spec, from which the file is created below.
  if (err != noErr && err != fnfErr) return err;
  bool fresh = err == fnfErr || truncate;
  if (fresh) {
    if (err == noErr) FSpDelete(&spec);
    constexpr OSType kUnknown = FOUR_CHAR("????");
    err = FSpCreate(&spec, kUnknown, kUnknown, smSystemScript);
    if (err != noErr) return err;
  }
  SInt16 ref;
  err = FSpOpenDF(&spec, fsWrPerm, &ref);
  if (err != noErr) return err;
  err = SetFPos(ref, fresh ? fsFromStart : fsFromLEOF, 0);
  SInt32 count = SInt32(size);
  if (err == noErr) err = FSWrite(ref, &count, data);
  FSClose(ref);
  return err;
}
