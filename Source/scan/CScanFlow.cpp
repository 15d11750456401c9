#include "CScanFlow.h"

CScanFlow* CScanFlow::sCurrent = nullptr;

CScanFlow::CScanFlow() { sCurrent = this; }

CScanFlow::~CScanFlow() {
  if (sCurrent == this) sCurrent = nullptr;
}

// No rows yet: no key has a row.
const UInt32* CScanFlow::Get(const UInt32*) const { return nullptr; }

const UInt32* CScanFlow::Change(const UInt32* key) {
  const UInt32* row = Get(key);
  if (row) mCurrent = row;
  return row;
}
