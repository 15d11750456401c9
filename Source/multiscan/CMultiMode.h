// The multiple-document scan object of an enabled session. The multiple-scan mode comes with
// its own subsystem; until then the object takes part in nothing: it attaches nothing to the
// controller or the scan thread and its command switch does nothing.
#pragma once

class CMultiMode {
 public:
  CMultiMode() = default;
  virtual ~CMultiMode();
  CMultiMode(const CMultiMode&) = delete;
  CMultiMode& operator=(const CMultiMode&) = delete;

  // 0 or a 16-bit error.
  virtual short Initialize();
  void DoMultipleMode(long command, void* data);
};
