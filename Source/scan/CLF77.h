// STAND-IN until the scanner is bound to its device: the model's scanner object without a
// device. Finding and initialising succeed, so a session opens and negotiates; every request
// that needs the scanner (scan, calibration, interface query) is refused with the status of a
// scanner that is not open. Nothing is ever scanned.
#pragma once
#include "CScanner.h"

// Device status: the scanner is not open.
constexpr short kScannerNotOpened = 1;

class CLF77 : public CScanner {
 public:
  CLF77();
  ~CLF77() override;

  bool Find(unsigned char second) override;
  short Initialize() override;
  short Scan() override;
  void GetImageData(unsigned long& count, unsigned char* dest) override;
  void FinishScan() override;
  void CloseDriver() override;
  short GetInterfaceMode(EInterfaceMode& mode) override;
  short DoForcedCalibration() override;
};
