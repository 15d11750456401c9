// The scanner class of the one supported model: the preparation of every preview and scan
// (calibration decision, second gamma download, scan parameters, device start), the device
// colour mode and the calibration argument.
#pragma once
#include "CDevScanner.h"

class CLF77 : public CDevScanner {
 public:
  CLF77();
  ~CLF77() override;

  // On the preview or scan thread; the scan error, 0 once the device scan has started.
  short PrepareScan(bool prescan) override;
  void MakeScanParam(SCANPARAMETER& p) override;
  void GetDoCalibPram(ECalibMode mode, unsigned short* a, unsigned short* b, unsigned short* c,
                      long resolution) override;
  // Neither film unit nor masking: calibration, linear gamma, parameters, start.
  short BasicScan(unsigned char flag) override;

 private:
  void DownloadSecondGamma();
};
