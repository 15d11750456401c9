// Holds the shared parameter file image for a scope.
#pragma once
#include "COrvinParam.h"

// The getters call static members of COrvinParam, so mParam is held only to span the scope;
// copying is barred because two copies would delete it twice.
class StReadParamFile {
 public:
  StReadParamFile() : mParam(new COrvinParam) {}
  ~StReadParamFile() { delete mParam; }
  StReadParamFile(const StReadParamFile&) = delete;
  StReadParamFile& operator=(const StReadParamFile&) = delete;

  char* GetData() const { return COrvinParam::GetData(); }
  uint32_t GetDataSize() const { return COrvinParam::GetDataSize(); }
  int16_t GetError() const { return COrvinParam::GetError(); }

 private:
  COrvinParam* mParam;
};
