// STAND-IN until the scanner is bound to its device: the model's scanner object without a
// device. Finding and initialising succeed, so a session opens and negotiates; requests that
// need the device (calibration, interface query) are refused with the status of a scanner
// that is not open. It has no scan thread, so a scan produces no rows.
#pragma once
#include "CScanner.h"

// Device status: the scanner is not open.
constexpr short kScannerNotOpened = 1;

class CLF77 : public CScanner {
 public:
  CLF77();
  ~CLF77() override;

  bool Find(unsigned char second) override;
  void SetFilmScanArea(TRect<unsigned long>& area) override;
  short GetInterfaceMode(EInterfaceMode& mode) override;
  short DoForcedCalibration() override;
};
