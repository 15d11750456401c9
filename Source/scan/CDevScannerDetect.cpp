// The device scanner's check of what lies on the glass: a small strip scanned at a low
// resolution through the basic scan path, decided by the model's check module.
#include <algorithm>
#include <cstring>
#include <vector>

#include "CDevScanner.h"
#include "CScanFlow.h"
#include "CThread.h"
#include "DevicePlugIn.h"
#include "Events.h"
#include "FBCheck.h"
#include "MacMemory.h"
#include "ShowMessage.h"
#include "StStopMainThread.h"
#include "UException.h"
#include "kNewPtr.h"

namespace {

constexpr short kDetectionTextList = 17062;
constexpr short kDetectionTextItem = 1;
constexpr UInt32 kDetectionAbortButton = FOUR_CHAR("lpCl");
constexpr UInt32 kDetectionTextPane = FOUR_CHAR("auTo");
constexpr UInt32 kGammaEntries = 65536;
// Ticks are sixtieths of a second: the film unit is asked again about every half second, and the
// wait ends after 36000 ticks, about ten minutes.
constexpr UInt32 kFilmWaitTicks = 30;
constexpr UInt32 kFilmWaitBound = 36000;

SDetectionDialogHooks gDetectionHooks = {nullptr, nullptr, nullptr};

short CodeOf(const LException& e) { return short(e.GetErrorCode()); }

// The detection's window for a scope; its error is thrown.
class StDetectionDialog {
 public:
  // A constructor that throws never reaches its destructor, so a window handed back together with
  // an error is closed here before the throw. Without an open hook the object stays empty and Get
  // returns null.
  StDetectionDialog() {
    if (!gDetectionHooks.open) return;
    short err = noErr;
    mDialog = gDetectionHooks.open(CDevScanner::kDetectionDialogID, kDetectionAbortButton, kDetectionTextPane,
                                   kDetectionTextList, kDetectionTextItem, &err);
    if (err == noErr) return;
    Close();
    Throw_(err);
  }
  ~StDetectionDialog() { Close(); }
  StDetectionDialog(const StDetectionDialog&) = delete;
  StDetectionDialog& operator=(const StDetectionDialog&) = delete;
  void* Get() const { return mDialog; }

 private:
  void Close() {
    if (mDialog && gDetectionHooks.close) gDetectionHooks.close(mDialog);
    mDialog = nullptr;
  }
  void* mDialog = nullptr;
};

void ThrowIfNonZero(long result) {
  if (result != 0) Throw_(short(result));
}

}  // namespace

unsigned char CDevScanner::sAbortFlag = 0;

// The hooks are copied, so the caller's structure need not outlive the call; null clears all
// three.
void CDevScanner::SetDetectionDialogHooks(const SDetectionDialogHooks* hooks) {
  gDetectionHooks = hooks ? *hooks : SDetectionDialogHooks{nullptr, nullptr, nullptr};
}

// MakeScanParam is virtual, so the record sent carries the model class's changes, such as the
// image type CLF77 sets.
void CDevScanner::SendScanParameter() {
  SCANPARAMETER p;
  MakeScanParam(p);
  ThrowIfDeviceError(exec_SetScanParameter(&p));
  Progress(6);
}

// The data status is read before the start and returned, because callers pass its line length and
// line count to ResetImageInfo.
tagDataStatus CDevScanner::StartDeviceScan() {
  tagDataStatus data{};
  ThrowIfDeviceError(exec_GetDataStatus(&data));
  Progress(9);
  ThrowIfDeviceError(exec_StartScan());
  Progress(10);
  return data;
}

// Without a callback there is neither a report nor a way to cancel. The cancel leaves as an
// exception, so a caller must be inside a try block that finishes the scan.
void CDevScanner::Progress(short step) {
  if (!mCallback) return;
  sAbortFlag = 0;
  mCallback(step, mCallbackData, &sAbortFlag);
  if (sAbortFlag) Throw_(userCanceledErr);
}

// When nothing can be asked, the flag is left as Progress cleared it, and the scan goes on.
void CDevScanner::AutoDetectAbortCheck(short step, void* dialog, unsigned char* abort) {
  if (!dialog || !abort || step == -1 || !gDetectionHooks.isAbort) return;
  *abort = gDetectionHooks.isAbort(dialog) ? 1 : 0;
}

short CDevScanner::AutoDetectImage() {
  try {
    unsigned long dpi = (unsigned long)GetDPI(kResModePreview, 0);
    mScanInfo.film = 0;
    // The resolution is passed by reference; the value this call leaves is used for the area, the
    // scan and the image description alike.
    GetPreScanDPI(dpi, -1);
    unsigned char name[sizeof mDeviceName + 8] = {};
    GetDeviceName(name);
    const char* model = reinterpret_cast<const char*>(name);
    const unsigned long in[4] = {dpi, mBasicXResolution, mMaxWidth, mMaxLength};
    SFBCheckArea area = {};
    ThrowIfNonZero(FBCheckCalcScanArea(model, in, &area));

    // The module gives origin and size while the rectangle takes edges: left 10 and width 100 give
    // right 110, from which GetBasicImage gets the width 100 back.
    const TRect<unsigned long> rect(area.scanLeft, area.scanTop, area.scanLeft + area.scanWidth,
                                    area.scanTop + area.scanHeight);
    // Bytes per pixel. An area of 100 by 20 needs 6000 bytes in mode 3 and 2000 in any other.
    const unsigned long samples = area.colorMode == 3 ? 3 : 1;
    StKNewPtr buffer(long(area.scanWidth * samples * area.scanHeight));
    if (!buffer.Get()) Throw_(MemError() != noErr ? MemError() : memFullErr);

    StDetectionDialog dialog;
    SetScanCallbackProc(AutoDetectAbortCheck, dialog.Get());
    // The colour mode is reduced to 3 or 1 by the same test as the sample count, so the rows
    // GetBasicImage writes match the buffer's size.
    ThrowIfNonZero(GetBasicImage(buffer.Get(), rect, long(dpi), 1, area.colorMode == 3 ? 3 : 1));

    const SFBCheckImage image = {area.scanWidth, UInt32(area.scanWidth * samples), area.scanHeight, UInt32(dpi),
                                 area.colorMode, buffer.Get()};
    // Starts at a value that maps to 0, so an answer the module leaves unset is not taken for a
    // result. Its 1 becomes 2 and its 0 becomes 1.
    unsigned short answer = 2;
    ThrowIfNonZero(FBCheckExecute(model, &image, &answer));
    return answer == 1 ? 2 : answer == 0 ? 1 : 0;
  } catch (const LException& e) {
    SetScanCallbackProc(nullptr, nullptr);
    ShowMessage(CodeOf(e), nullptr, 0);
    return 0;
  }
}

short CDevScanner::GetBasicImage(unsigned char* buffer, const TRect<unsigned long>& area, long dpi, unsigned char flag,
                                 UInt32 colorMode) {
  StStopMainThread stop(CThread::GetMainThreadID());
  try {
    SScanParam request;
    request.xResolution = request.yResolution = float(dpi);
    request.area.SetRect(double(area.left), double(area.top), double(area.right), double(area.bottom));
    // Modes 1 and 2 are read as one byte per pixel, all others as three; the row length wanted
    // below follows the same choice.
    const bool grey = colorMode == 1 || colorMode == 2;
    request.scanColorMode = request.outputColorMode = grey ? 1 : 2;
    request.scanBits = request.outputBits = grey ? 8 : 24;
    request.removeDust = 3;
    request.threshold = 128;
    request.calibEveryScan = flag != 0;
    SetScanParam(&request, true, 0, 0);
    // BasicScan returns its error instead of throwing, and has then already called FinishScan; the
    // handler below therefore asks IsScanMode before finishing.
    ThrowIfNonZero(BasicScan(flag));

    // The edges are unsigned: a reversed rectangle counts as empty instead of wrapping to a huge
    // size.
    const unsigned long rows = area.bottom > area.top ? area.bottom - area.top : 0;
    const unsigned long wanted = (area.right > area.left ? area.right - area.left : 0) * (grey ? 1 : 3);
    {
      // The caller's failure message is the one the user sees.
      StDisableErr quiet;
      // Only equal row lengths allow one read straight into the caller's buffer. For 100 colour
      // pixels 300 bytes are wanted: device rows of 304 lose their last 4 bytes, rows of 296 get 4
      // zeros appended.
      if (mScanInfo.rowBytes == wanted) {
        ThrowIfNonZero(ContinueScan(long(rows), buffer));
      } else {
        // Rows of another length than asked are cut or padded to the caller's rows.
        std::vector<unsigned char> row(std::max<size_t>(mScanInfo.rowBytes, 1));
        for (unsigned long y = 0; y < rows; ++y) {
          ThrowIfNonZero(ContinueScan(1, row.data()));
          unsigned char* out = buffer + y * wanted;
          const size_t n = std::min<size_t>(wanted, mScanInfo.rowBytes);
          std::memcpy(out, row.data(), n);
          std::memset(out + n, 0, wanted - n);
        }
      }
    }
    FinishScan();
    return 0;
  } catch (const LException& e) {
    // A device left scanning would refuse the next scan.
    if (IsScanMode()) FinishScan();
    return CodeOf(e);
  }
}

short CDevScanner::BasicScan(unsigned char flag) {
  try {
    const SFlowHeader key = {0, 0, 1};
    // Without a flow table or a matching row the pointer is null, and the masking step below is
    // left out.
    const SScanFlow* row = CScanFlow::GetScanFlow() ? CScanFlow::GetScanFlow()->Get(key) : nullptr;
    CScanner::PrepareScan(true);

    // The unit's present mode is read first, so MakeTPUParam changes a filled record and not an
    // empty one.
    tagTPUParameter tpu{};
    ThrowIfDeviceError(exec_GetTPUMode(&tpu));
    Progress(0);
    MakeTPUParam(tpu);
    UInt8 status = exec_SetTPUMode(&tpu);
    const UInt32 start = TickCount();
    // The mode is sent again until the device stops asking for film. Progress in each turn lets
    // the user cancel, and the unsigned tick difference stays right when the counter wraps. On
    // timeout the last status goes to ThrowIfDeviceError.
    while (status == kDeviceWaitFilm && TickCount() - start < kFilmWaitBound) {
      UInt32 final = 0;
      Delay(kFilmWaitTicks, &final);
      Progress(1);
      status = exec_SetTPUMode(&tpu);
    }
    ThrowIfDeviceError(status);
    Progress(1);

    if (row && row->deviceMasking) {
      MaskingTable masking = {};
      MakeBasicScanMasking(flag, masking);
      ThrowIfDeviceError(exec_SetMaskingTable(masking));
      Progress(3);
    }

    // Entry i holds i, so the second gamma changes nothing. The size passed is in bytes: 65536
    // entries make 131072. Colour needs the table on channels 1 to 3, other modes on channel 0.
    std::vector<UInt16> linear(kGammaEntries);
    for (UInt32 i = 0; i < kGammaEntries; ++i) linear[i] = UInt16(i);
    if (mScanInfo.colorMode == kScanColor) {
      for (UInt8 channel = 1; channel <= 3; ++channel)
        ThrowIfDeviceError(exec_SetSecondGamma(linear.data(), channel, kGammaEntries * 2));
    } else {
      ThrowIfDeviceError(exec_SetSecondGamma(linear.data(), 0, kGammaEntries * 2));
    }
    Progress(5);

    SendScanParameter();
    UInt8 calibration = 0;
    ThrowIfDeviceError(exec_GetCalibrationStatus(&calibration));
    Progress(7);
    // Any one of the three is enough: the caller's flag, the setting, or a nonzero status from the
    // device.
    if (flag || mCalibEveryScan || calibration) {
      unsigned short a = 0, b = 0, c = 0;
      GetDoCalibPram(kCalibBeforeScan, &a, &b, &c, long(mScanInfo.xResolution));
      ThrowIfDeviceError(exec_DoCalibration(UInt8(a), UInt8(b), c));
      Progress(8);
    }

    const tagDataStatus data = StartDeviceScan();
    ThrowIfNonZero(ResetImageInfo(data.dwBytesPerLine, data.dwLines));
    return GetScanError();
  } catch (const LException& e) {
    // The error is stored after FinishScan, so the code returned is the one that ended the scan.
    FinishScan();
    SetScanError(CodeOf(e));
    return GetScanError();
  }
}
