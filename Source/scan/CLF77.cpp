#include "CLF77.h"

CLF77::CLF77() { sIs2ndScanner = false; }
CLF77::~CLF77() { sIs2ndScanner = false; }

bool CLF77::Find(unsigned char second) {
  sIs2ndScanner = second != 0;
  return true;
}

short CLF77::Initialize() { return 0; }

short CLF77::Scan() {
  SetScanError(kScannerNotOpened);
  return kScannerNotOpened;
}

void CLF77::GetImageData(unsigned long& count, unsigned char*) { count = 0; }
void CLF77::FinishScan() {}
void CLF77::CloseDriver() {}
short CLF77::GetInterfaceMode(EInterfaceMode&) { return kScannerNotOpened; }
short CLF77::DoForcedCalibration() { return kScannerNotOpened; }
