/*
 * Takes the device from an open state to a running scan, for user scans in PrepareScan and for
 * internal ones in BasicScan. Both settle calibration first, then send the gamma tables, the scan
 * parameters and the start command, and pass the device's line figures to ResetImageInfo. Any
 * device error or cancel is thrown to one handler per method, which finishes the scan and stores
 * the code as the scan error. PrepareScan may ask the user and shows failures; BasicScan does
 * neither and leaves that to its caller.
 */
#include "CLF77.h"

#include <cstring>

#include "DevicePlugIn.h"
#include "MacMemory.h"
#include "ShowMessage.h"
#include "UException.h"
#include "kNewPtr.h"

namespace {

constexpr UInt32 kGammaEntries = 65536;
constexpr UInt32 kGammaBytes = kGammaEntries * 2;
// The question asked when the calibration has expired.
constexpr short kCalibrationExpired = -20001;

// The gamma work table, freed on every way out.
class StGammaTable {
 public:
  StGammaTable() : mTable(reinterpret_cast<unsigned short*>(kNewPtr(kGammaBytes))) {
    if (mTable) return;
    OSErr err = MemError();
    Throw_(err != noErr ? err : memFullErr);
  }
  ~StGammaTable() { kDisposePtr(reinterpret_cast<char*>(mTable)); }
  StGammaTable(const StGammaTable&) = delete;
  StGammaTable& operator=(const StGammaTable&) = delete;
  unsigned short* Get() const { return mTable; }

 private:
  unsigned short* mTable;
};

// A null source also gives the linear table, where each entry equals its index.
void Fill(unsigned short* table, const unsigned short* from, bool linear) {
  if (!linear && from) {
    std::memcpy(table, from, kGammaBytes);
    return;
  }
  for (UInt32 i = 0; i < kGammaEntries; ++i) table[i] = static_cast<unsigned short>(i);
}

}  // namespace

CLF77::CLF77() = default;
CLF77::~CLF77() = default;

// A gamma table not handed over is sent linear.
void CLF77::DownloadSecondGamma() {
  StGammaTable work;
  unsigned short* table = work.Get();
  // Any film option overrides the tables handed over.
  const bool linear = mScanInfo.filmOption != 0;
  if (mScanInfo.colorMode == 0) {
    Fill(table, mSecondGamma[1], linear);
    MakeDownloadToneCurve(table, table, table, kGammaBytes);
    ThrowIfDeviceError(exec_SetSecondGamma(table, 0, kGammaBytes));
  } else {
    for (UInt8 channel = 1; channel <= 3; ++channel) {
      // The table is filled anew for each channel, because MakeDownloadToneCurve is given it to
      // write into.
      Fill(table, mSecondGamma[channel - 1], linear);
      MakeDownloadToneCurve(table, table, table, kGammaBytes);
      ThrowIfDeviceError(exec_SetSecondGamma(table, channel, kGammaBytes));
    }
  }
  Progress(5);
}

short CLF77::PrepareScan(bool prescan) {
  CScanner::PrepareScan(prescan);
  try {
    UInt8 state = 0;
    ThrowIfDeviceError(exec_GetCalibrationStatus(&state));
    Progress(7);
    // State 2 calibrates without asking. State 1 asks the user, unless calibration before every
    // scan is set, which makes the question needless. Any other state goes on without it.
    bool calibrate = state == 2;
    if (mCalibEveryScan)
      calibrate = true;
    else if (state == 1)
      calibrate = ShowMessage(kCalibrationExpired, nullptr, 0) != 0;
    if (calibrate) {
      // The window lives only in this block, so it closes before the gamma download and also when
      // calibration throws.
      StCalibrationDialog dialog(kCalibrationDialogID);
      unsigned short a = 0, b = 0, c = 0;
      GetDoCalibPram(kCalibBeforeScan, &a, &b, &c, -1);
      ThrowIfDeviceError(exec_DoCalibration(UInt8(a), UInt8(b), c));
      Progress(8);
    }
    DownloadSecondGamma();
    SendScanParameter();
    const tagDataStatus data = StartDeviceScan();
    short err = ResetImageInfo(data.dwBytesPerLine, data.dwLines);
    // Thrown rather than returned, because the device is already running and the handler must
    // finish the scan.
    if (err != 0) Throw_(err);
    return GetScanError();
  } catch (const LException& e) {
    short code = short(e.GetErrorCode());
    // The scan is finished before the message, so the device is not left scanning while the user
    // reads it.
    FinishScan();
    ShowMessage(code, nullptr, 0);
    SetScanError(code);
    return GetScanError();
  }
}

short CLF77::BasicScan(unsigned char flag) {
  CScanner::PrepareScan(true);
  try {
    UInt8 state = 0;
    ThrowIfDeviceError(exec_GetCalibrationStatus(&state));
    Progress(7);
    // States 1 and 2 both calibrate here, with no question and no window.
    if (flag || mCalibEveryScan || state) {
      unsigned short a = 0, b = 0, c = 0;
      GetDoCalibPram(kCalibBeforeScan, &a, &b, &c, -1);
      ThrowIfDeviceError(exec_DoCalibration(UInt8(a), UInt8(b), c));
      Progress(8);
    }
    StGammaTable work;
    Fill(work.Get(), nullptr, true);
    for (UInt8 channel = 1; channel <= 3; ++channel)
      ThrowIfDeviceError(exec_SetSecondGamma(work.Get(), channel, kGammaBytes));
    Progress(5);
    SendScanParameter();
    const tagDataStatus data = StartDeviceScan();
    ResetImageInfo(data.dwBytesPerLine, data.dwLines);
    return GetScanError();
  } catch (const LException& e) {
    FinishScan();
    SetScanError(short(e.GetErrorCode()));
    return GetScanError();
  }
}

void CLF77::MakeScanParam(SCANPARAMETER& p) {
  CDevScanner::MakeScanParam(p);
  // Replaces the base class's image type only when all three conditions hold; otherwise that value
  // stands.
  if (mScanInfo.colorMode == 2 && mSecondColorMode && mColorSetting != 2) p.bImageType = 5;
}

void CLF77::GetDoCalibPram(ECalibMode mode, unsigned short* a, unsigned short* b, unsigned short* c,
                           long resolution) {
  // The base fills all three values first; the fixed second argument must come after it or would
  // be overwritten.
  CDevScanner::GetDoCalibPram(mode, a, b, c, resolution);
  *b = 2;
}
