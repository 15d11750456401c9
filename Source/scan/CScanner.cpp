#include "CScanner.h"

#include <cstring>

bool CScanner::sIs2ndScanner = false;

CScanner::~CScanner() = default;

// The scanner object has no worker threads yet, so nothing is ever running.
void CScanner::WaitThreadClosed(bool) {}

void CScanner::SetCMProf(EProfileType type, const SCMMProfInfo* record, unsigned char flag) {
  if (!record) return;
  if (type == kProfileInput) {
    std::memcpy(mInputProfile, record, kCMMProfInfoSize);
  } else if (type == kProfileOutput) {
    std::memcpy(mOutputProfile, record, kCMMProfInfoSize);
    mMonitorMatching = flag;
  }
}

const unsigned char* CScanner::GetCMProf(EProfileType type) const {
  if (type == kProfileInput) return mInputProfile;
  if (type == kProfileOutput) return mOutputProfile;
  return nullptr;
}

// ---- Ahead of the full scanner object: the neutral answers the device layer builds on.

short CScanner::Initialize() { return 0; }
void CScanner::FinishScan() {
  mScanRunning = 0;
  mCallback = nullptr;
  mCallbackData = nullptr;
}
void CScanner::CloseDriver() {}

short CScanner::PrepareScan(bool prescan) {
  mScanRunning = 1;
  mPreScan = prescan;
  mLinesRead = 0;
  mPreviewLines = 0;
  mScanError = 0;
  return 0;
}

short CScanner::ContinueScan(long, unsigned char*) { return 0; }
void CScanner::GetBasicResolution(short& x, short& y) { x = y = 600; }
void CScanner::GetPreScanDPI(unsigned long& dpi, signed char) { dpi = 75; }
unsigned long CScanner::GetBandPixel(bool preview) { return preview ? 10 : 1; }
short CScanner::DoTestScanner() { return 0; }
short CScanner::SetLampOffCount(long) { return 0; }
short CScanner::DoCalibration() { return 0; }

void CScanner::GetBookScanArea(unsigned long* dpi, TRect<unsigned long>* area) {
  *dpi = 75;
  *area = TRect<unsigned long>(0, 0, 5104, 7016);
}

void CScanner::GetFilmScanArea(unsigned long* dpi, TRect<unsigned long>* area) {
  *dpi = 75;
  *area = TRect<unsigned long>(0, 0, 2952, 2830);
}

void CScanner::GetActualResolution(const SScanParam& p, unsigned long& x, unsigned long& y, bool) {
  x = p.xResolution < 0 ? 0 : (unsigned long)p.xResolution;
  y = p.yResolution < 0 ? 0 : (unsigned long)p.yResolution;
}

short CScanner::ResetImageInfo(unsigned long rowBytes, unsigned long lines) {
  mScanInfo.rowBytes = UInt32(rowBytes);
  mScanInfo.height = double(lines);
  UInt8 bits = mScanInfo.bitsPerPixel;
  if (mScanInfo.colorMode == 1 && bits >= 8) mScanInfo.width = double(rowBytes / (bits / 8));
  if (mScanInfo.colorMode == 2 && bits >= 24) mScanInfo.width = double(rowBytes / 3 / (bits / 24));
  if (mScanInfo.colorMode == 0) mScanInfo.width = double(rowBytes * 8);
  return 0;
}

void CScanner::GetDriverInfo(unsigned char* firmware, unsigned char* interface) const {
  if (firmware) std::strcpy(reinterpret_cast<char*>(firmware), mFirmware);
  if (interface) std::strcpy(reinterpret_cast<char*>(interface), mInterface);
}

void CScanner::GetRealScanRes(bool, unsigned long dpi, bool, bool, unsigned long& x, unsigned long& y) {
  static const unsigned long kBounds[] = {75, 150, 300, 600, 1200};
  for (unsigned long b : kBounds) {
    if (dpi > b) continue;
    x = y = b;
    return;
  }
  x = 1200;
  y = 2400;
}
