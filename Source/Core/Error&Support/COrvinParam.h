// The image-processing parameter file, read into one memory block by the first holder and
// shared by reference count until the last one lets go. The modules are handed the block and
// its size and find their own part of it with UParamFile.
#pragma once
#include <cstdint>

#include "CRefCount.h"

// Loader codes, besides the file system's: bad signature (or a file too short to hold a
// header), no memory, short or failed read (a header claiming more than the file holds).
constexpr short kParamFileBadSignature = -1;
constexpr short kParamFileNoMemory = -2;
constexpr short kParamFileShortRead = -3;

// The file image (a kNewPtr block) or null; the error is left as it was without a controller.
char* ReadParamFile(unsigned long* size, short* error);

class COrvinParam {
 public:
  COrvinParam();
  ~COrvinParam();
  COrvinParam(const COrvinParam&) = delete;
  COrvinParam& operator=(const COrvinParam&) = delete;

  static char* GetData() { return sData; }
  static uint32_t GetDataSize() { return sDataSize; }
  static int16_t GetError() { return sErr; }
  static int32_t GetReferences() { return sReference.Get(); }

 private:
  static char* sData;
  static uint32_t sDataSize;
  static int16_t sErr;
  static CRefCount sReference;
};
