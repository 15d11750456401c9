// The holder of the current scan-flow row. One object is current: the newest. A row is 11
// words; Get finds the first row whose words 0 and 1 equal the key's and whose word 2 shares
// a bit with the key's. The rows themselves come with the scan control; until then the table
// is empty, so every lookup answers null.
#pragma once
#include "MacTypes.h"

constexpr int kScanFlowWords = 11;

class CScanFlow {
 public:
  CScanFlow();
  ~CScanFlow();
  CScanFlow(const CScanFlow&) = delete;
  CScanFlow& operator=(const CScanFlow&) = delete;

  static CScanFlow* GetScanFlow() { return sCurrent; }

  const UInt32* Get(const UInt32* key) const;
  // Makes the row of the key current and answers it (null: none, the current row is kept).
  const UInt32* Change(const UInt32* key);
  const UInt32* GetCurrent() const { return mCurrent; }

 private:
  const UInt32* mCurrent = nullptr;
  static CScanFlow* sCurrent;
};
