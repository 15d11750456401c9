/*
 * The first COrvinParam loads the parameter file into a static block, later ones just raise the
 * count, and the last to go frees the block. Loading finds the file in the driver folder, checks
 * its header and then reads the whole image. A failed load leaves null data and an error code for
 * all holders, and is not tried again until every holder is gone.
 */
#include "COrvinParam.h"

#include <cstring>

#include "CCommonRoutine.h"
#include "CIop.h"
#include "CScanner.h"
#include "Resources.h"
#include "UByteOrder.h"
#include "kNewPtr.h"

char* COrvinParam::sData = nullptr;
uint32_t COrvinParam::sDataSize = 0;
int16_t COrvinParam::sErr = 0;
CRefCount COrvinParam::sReference;

namespace {

constexpr char kSignature[8] = {'L', 'F', 'I', 'P', 'P', 'D', 'E', 'F'};
constexpr SInt32 kHeaderSize = 32;

// Frees the block, stores the code and gives null, so that a failing step can leave in one
// statement.
char* Failed(short* error, short code, char* block = nullptr) {
  kDisposePtr(block);
  *error = code;
  return nullptr;
}

// Reads the file open at ref; the block, or null with the error.
char* ReadImage(SInt16 ref, unsigned long* size, short* error) {
  SInt32 length = 0;
  OSErr err = GetEOF(ref, &length);
  if (err != noErr) return Failed(error, err);
  if (length < kHeaderSize) return Failed(error, kParamFileBadSignature);
  uint8_t head[16];
  SInt32 count = sizeof head;
  if ((err = FSRead(ref, &count, head)) != noErr) return Failed(error, err);
  if (std::memcmp(head, kSignature, sizeof kSignature) != 0) return Failed(error, kParamFileBadSignature);
  // The header's size is believed only as far as the file reaches.
  uint32_t claimed = UByteOrder::GetU32LE(head + 12);
  if (claimed > uint32_t(length)) return Failed(error, kParamFileShortRead);
  char* block = kNewPtr(long(claimed));
  if (!block) return Failed(error, kParamFileNoMemory);
  // The block holds the header too, so reading starts over from the beginning.
  if ((err = SetFPos(ref, fsFromStart, 0)) != noErr) return Failed(error, err, block);
  *size = claimed;
  count = SInt32(claimed);
  err = FSRead(ref, &count, block);
  // Any failure here is reported as a short read, in place of the file system's code. The size is
  // already set by then, so callers must look at the returned block first.
  if (err != noErr || count != SInt32(claimed)) return Failed(error, kParamFileShortRead, block);
  *error = noErr;
  return block;
}

}  // namespace

char* ReadParamFile(unsigned long* size, short* error) {
  if (!CIop::GetIop()) return nullptr;
  Str255 name;
  GetIndString(name, CScanner::Is2ndScanner() ? kDriverNamesList2nd : kDriverNamesList, 1);
  short vRefNum;
  SInt32 dirID;
  FSSpec spec;
  // The local domain is tried before the user's.
  OSErr err = kFindPrefDriverFolder(&vRefNum, &dirID, true);
  if (err == noErr) err = FSMakeFSSpec(vRefNum, dirID, name, &spec);
  SInt16 ref = 0;
  if (err == noErr) err = FSpOpenDF(&spec, fsRdPerm, &ref);
  if (err != noErr) {
    *error = err;
    return nullptr;
  }
  char* block = ReadImage(ref, size, error);
  FSClose(ref);
  return block;
}

COrvinParam::COrvinParam() {
  if (sReference.AddRef() != 1) return;
  unsigned long size = 0;
  // Starts from the stored error because ReadParamFile may return without setting one.
  short err = sErr;
  sData = ReadParamFile(&size, &err);
  sDataSize = sData ? uint32_t(size) : 0;
  sErr = err;
}

COrvinParam::~COrvinParam() {
  if (sReference.Release() > 0) return;
  sReference.Clear();
  kDisposePtr(sData);
  sData = nullptr;
  sDataSize = 0;
  // The next first holder starts without the error of an earlier load.
  sErr = 0;
}
