/*
 * Saves, loads and deletes one file whose name comes from a string list. Saving and loading find
 * it anew, open its data fork, move the record and then the tables, and close it on success or
 * failure.
 */
#include "StadData.h"

#include "CCommonRoutine.h"
#include "Files.h"
#include "Resources.h"

namespace {

constexpr short kStadFileItem = 5;

OSErr StadFileSpec(FSSpec& spec) {
  short v;
  SInt32 d;
  OSErr err = kFindPrefDriverFolder(&v, &d, false);
  if (err != noErr) return err;
  Str255 name;
  GetIndString(name, kDriverFileNamesList, kStadFileItem);
  return FSMakeFSSpec(v, d, name, &spec);
}

OSErr Write(SInt16 ref, long size, const void* data) {
  SInt32 count = SInt32(size);
  OSErr err = FSWrite(ref, &count, data);
  return count != size ? -1 : err;
}

OSErr Read(SInt16 ref, long size, void* data) {
  SInt32 count = SInt32(size);
  OSErr err = FSRead(ref, &count, data);
  // The count is checked first, so a read cut short by the end of the file gives -1, not eofErr.
  return count != size ? -1 : err;
}

OSErr Open(SInt8 permission, SInt16& ref) {
  FSSpec spec;
  OSErr err = StadFileSpec(spec);
  if (err != noErr) return err;
  return FSpOpenDF(&spec, permission, &ref);
}

}  // namespace

OSErr SaveStadData(const unsigned char* record, const unsigned short* gamma) {
  SInt16 ref;
  OSErr err = Open(fsWrPerm, ref);
  if (err != noErr) return err;
  if (record) {
    err = Write(ref, kStadRecordSize, record);
  } else {
    // Cuts or extends the file to 768 bytes, so its end is where the tables start; with them it
    // holds 768 + 393216 = 393984 bytes.
    err = SetEOF(ref, kStadRecordSize);
    if (err == noErr) err = SetFPos(ref, fsFromLEOF, 0);
  }
  // A record saved without tables leaves those already behind it in place.
  if (err == noErr && gamma) err = Write(ref, kStadGammaSize, gamma);
  FSClose(ref);
  return err;
}

OSErr LoadStadData(unsigned char* record, unsigned short* gamma) {
  SInt16 ref;
  OSErr err = Open(fsRdPerm, ref);
  if (err != noErr) return err;
  if (record)
    err = Read(ref, kStadRecordSize, record);
  else
    err = SetFPos(ref, fsFromStart, kStadRecordSize);
  if (err == noErr && gamma) err = Read(ref, kStadGammaSize, gamma);
  FSClose(ref);
  return err;
}

OSErr DeleteStadData() {
  FSSpec spec;
  OSErr err = StadFileSpec(spec);
  // A file that is already gone counts as deleted.
  if (err == fnfErr) return noErr;
  if (err != noErr) return err;
  return FSpDelete(&spec);
}
