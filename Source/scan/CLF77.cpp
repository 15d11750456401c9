#include "CLF77.h"

CLF77::CLF77() { sIs2ndScanner = false; }
CLF77::~CLF77() { sIs2ndScanner = false; }

bool CLF77::Find(unsigned char second) {
  Set2ndDeviceMode(second);
  return true;
}

void CLF77::SetFilmScanArea(TRect<unsigned long>&) {}
short CLF77::GetInterfaceMode(EInterfaceMode&) { return kScannerNotOpened; }
short CLF77::DoForcedCalibration() { return kScannerNotOpened; }
