// Scoped savers of the class library around the Resource Manager.
#pragma once
#include "Resources.h"

// Makes a resource file current for its scope; -1 leaves the current file as it is.
class StCurResFile {
 public:
  explicit StCurResFile(ResFileRefNum refNum = -1) : mSaved(CurResFile()) {
    if (refNum != -1) UseResFile(refNum);
  }
  ~StCurResFile() { UseResFile(mSaved); }
  StCurResFile(const StCurResFile&) = delete;
  StCurResFile& operator=(const StCurResFile&) = delete;

 private:
  ResFileRefNum mSaved;
};
