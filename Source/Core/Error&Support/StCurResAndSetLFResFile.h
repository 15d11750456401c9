// Makes the framework's resource map current for a scope (workers and event handlers need
// it, because the current resource file is process-wide).
#pragma once
#include "Resources.h"
#include "StBundleRes.h"

class StCurResAndSetLFResFile {
 public:
  StCurResAndSetLFResFile() : mSaved(CurResFile()) {
    ResFileRefNum ref = StBundleRes::GetBundleRes();
    if (ref != -1) UseResFile(ref);
  }
  ~StCurResAndSetLFResFile() { UseResFile(mSaved); }
  StCurResAndSetLFResFile(const StCurResAndSetLFResFile&) = delete;
  StCurResAndSetLFResFile& operator=(const StCurResAndSetLFResFile&) = delete;

 private:
  ResFileRefNum mSaved;
};
