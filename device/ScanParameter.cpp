/*
 * Checks a scan request and turns it into the sizes, flags and table indices that the scan code
 * reads from globals. CheckScanParameter tests the record without changing it, and
 * FillScanParameterCopy saves the request as it came. SetParameter then aligns the window,
 * rewrites the record and fills gDeviceExtension; it takes the output line length from the saved
 * copy, so the copy has to be made first. SetParameter2 chooses the resolution and configuration
 * indices.
 */
#include "ScanParameter.h"

#include <cstring>
#include <initializer_list>

#include "DriverRecords.h"
#include "ScanCtrl.h"
#include "SensorSettings.h"
#include "TimingTables.h"

DEVICE_EXTENSION gDeviceExtension;
SCANPARAMETER api_ScanParameter;
SCANPARAMETER scanParameter_bakData;
SInt32 api_iScanResIdx = 0;
SInt32 api_iConfigIdx = 0;
UInt16 api_wScanFlag = 0;
UInt8 gReduceIrozure = 0;
UInt8 gFineModeRate = 0;
UInt8 gRes600x300Scan = 0;
UInt16 wStepNumToStartPosition[6] = {566, 566, 566, 566, 566, 566};

namespace {

bool OneOf(UInt32 v, std::initializer_list<UInt32> set) {
  for (UInt32 s : set)
    if (v == s) return true;
  return false;
}

UInt16 StartPositionSteps(UInt32 motorResolution) {
  switch (motorResolution) {
    case 75: return wStepNumToStartPosition[0];
    case 150: return wStepNumToStartPosition[1];
    case 300: return wStepNumToStartPosition[2];
    case 600: return wStepNumToStartPosition[3];
    case 1200: return wStepNumToStartPosition[4];
    case 2400: return wStepNumToStartPosition[5];
    default: return 0;
  }
}

}  // namespace

// A zero entry ends the list. The index also selects the matching slope record in MoveMotor, so
// both lists must keep the same order; -1 means the resolution is not listed.
SInt32 ResolutionIndexOf(SInt32 resolution) {
  for (SInt32 i = 0; i < 64 && api_iResolutions[i] != 0; ++i)
    if (api_iResolutions[i] == resolution) return i;
  return -1;
}

// An index out of range or an empty entry gives 1, the neutral factor.
SInt32 AccelerationOf(SInt32 resolutionIndex) {
  if (resolutionIndex < 0 || resolutionIndex >= 16) return 1;
  SInt32 a = api_iScanAcceleration[resolutionIndex];
  return a ? a : 1;
}

// Falls back to configuration 0 if no entry matches.
SInt32 ConfigurationOf(SInt32 acceleration) {
  for (SInt32 i = 0; i < api_iAcceleratedMode && i < 8; ++i)
    if (api_iAcceleratedSpeed[i] == acceleration) return i;
  return 0;
}

SInt32 CheckScanParameter(const SCANPARAMETER* p) {
  if (!p) return 0;
  const UInt32 maxWidth = ScanObj.GetMaxScanWidth(), maxLength = ScanObj.GetMaxScanLength();
  const UInt32 minWidth = ScanObj.GetMinScanWidth();
  if (!OneOf(p->wXResolution, {75, 150, 300, 600, 1200})) return 0;
  if (!OneOf(p->wYResolution, {75, 150, 300, 600, 1200, 2400})) return 0;
  if (p->wLeft >= maxWidth || p->wTop >= maxLength) return 0;
  // The minimum width applies to line art only.
  if (p->wWidth > maxWidth || p->wWidth == 0 || (p->bImageType == 0 && p->wWidth < minWidth)) return 0;
  if (p->wLength > maxLength || p->wLength == 0) return 0;
  // Added in 32 bits, so that a large left edge and width cannot wrap round and pass the test.
  if (UInt32(p->wLeft) + p->wWidth > maxWidth || UInt32(p->wTop) + p->wLength > maxLength) return 0;
  if (!OneOf(p->bImageType, {0, 2, 4, 5}) || p->bFilm != 0) return 0;
  // Depth and image type must agree: 1 bit with type 0, 8 or 16 with type 2, 24 or 48 with type 4
  // or 5.
  switch (p->bBits) {
    case 1:
      if (p->bImageType != 0) return 0;
      break;
    case 8:
    case 16:
      if (p->bImageType != 2) return 0;
      break;
    case 24:
    case 48:
      if (p->bImageType != 4 && p->bImageType != 5) return 0;
      break;
    default: return 0;
  }
  if (p->b23 == 0 || p->b24 == 255 || p->b25 >= 5 || p->b26 >= 2) return 0;
  return 1;
}

void FillScanParameterCopy(const SCANPARAMETER* p) {
  scanParameter_bakData = *p;
  // With an optical resolution of 1200, a width of 2400 at 300 dpi is stored as 600 scan pixels.
  scanParameter_bakData.wScanWidth =
      p->wXResolution < kOpticalResolution ? UInt16(UInt32(p->wWidth) * p->wXResolution / kOpticalResolution)
                                           : p->wWidth;
}

SInt32 SetParameter2(SCANPARAMETER* p) {
  SInt32 index = ResolutionIndexOf(p->wYResolution);
  if (index < 0) return 0;
  api_iScanResIdx = index;
  api_wScanFlag &= UInt16(~0x10);
  if (!GetSlopeCurvPtr(ScanObj.ConnectionType(), p->bBits, 0)) return 0;
  if (p->bImageType == 0) {
    api_wScanFlag &= UInt16(~0x01);
    api_iConfigIdx = 0;
    return 0;
  }
  api_wScanFlag |= 0x01;
  api_iConfigIdx = ConfigurationOf(AccelerationOf(index));
  return 0;
}

// Needs the carriage at home; if that wait fails, its code is returned before anything is changed.
// The record passed in is rewritten with the aligned window and, where needed, another type and
// depth.
SInt32 SetParameter(SCANPARAMETER* p) {
  SInt32 code = ScanObj.WaitHomeSensor();
  if (code) return code;
  const UInt32 optical = kOpticalResolution, maxWidth = ScanObj.GetMaxScanWidth();
  const UInt32 x = p->wXResolution, y = p->wYResolution;
  const bool lineArt = p->bImageType == 0;
  const bool at75 = x == 75 && y == 75 && p->bImageType != 5;
  // Type 5 is remembered as fine mode and from here on handled as type 4.
  gDeviceExtension.dwFineMode = p->bImageType == 5 ? 1 : 0;
  if (p->bImageType == 5) p->bImageType = 4;
  gDeviceExtension.wColorToGray = 0;
  if (at75 && (p->bImageType == 0 || p->bImageType == 2)) {
    // At 75 dpi grey and line art are scanned in colour, and this tells ConvertCISLine what to
    // make of it: 1 keeps the green row, 2 thresholds it.
    gDeviceExtension.wColorToGray = p->bImageType == 2 ? 1 : 2;
    p->bImageType = 4;
    // Line art made from colour is scanned as 24-bit colour: there is no 3-bit scan.
    p->bBits = p->bBits == 16 ? 48 : 24;
  }
  gReduceIrozure = p->bImageType == 4 && x == 1200 && y == 1200 ? 1 : 0;

  const UInt32 step = optical / x;
  UInt32 width = p->wWidth;
  // Line art must fill whole bytes. At step 4 a width of 1000 shrinks to 4 x 8 x 31 = 992, which
  // gives 248 pixels or 31 bytes.
  if (lineArt) width = step * 8 * (width / step / 8);
  else if (x == 75) width = step * (width / step);
  UInt32 scanWidth = width * x / optical;
  if (lineArt) scanWidth = scanWidth / 8 * 8;
  UInt32 scanLength = UInt32(p->wLength) * y / optical;

  UInt32 left = p->wLeft;
  // An odd pixel count is widened by one step, to the right if there is room, else to the left. At
  // step 4 a width of 1004 gives 251 pixels and grows to 1008.
  if (scanWidth % 2) {
    if (step > 1) width = step * (width / step);
    if (left + width + step > maxWidth) {
      left = left < step ? 0 : left - step;
      width += step;
      if (left + width > maxWidth) width = maxWidth - left;
    } else {
      width += step;
      if (width > maxWidth) width = maxWidth;
    }
  }
  if ((p->bBits == 8 || p->bBits == 24) && scanWidth % 2) {
    ++scanWidth;
    width = scanWidth * optical / x;
    // Rounding up may pass the right edge, so the width is cut back to the maximum.
    if (left + width > maxWidth) width = maxWidth - left;
  }
  p->wLeft = UInt16(left);
  p->wWidth = UInt16(width);
  p->wScanWidth = UInt16(scanWidth);
  p->wScanLength = UInt16(scanLength);
  gDeviceExtension.wLeft = UInt16(left);
  // Counted in bytes for line art and in pixels otherwise.
  gDeviceExtension.dwScanWidth = lineArt ? scanWidth / 8 : scanWidth;
  gDeviceExtension.dwScanLength = scanLength;
  gDeviceExtension.wColorMode = p->bImageType;
  gDeviceExtension.wXResolution = UInt16(x);
  // Fine mode runs the motor at 600 or more. For 150 dpi the rate becomes 600 / 150 = 4 scanned
  // lines for each one delivered.
  gDeviceExtension.wMotorResolution = UInt16(gDeviceExtension.dwFineMode && y < 600 ? 600 : y);
  gFineModeRate = gDeviceExtension.dwFineMode ? UInt8(gDeviceExtension.wMotorResolution / y) : 0;
  gDeviceExtension.wStartPositionSteps =
      UInt16(StartPositionSteps(gDeviceExtension.wMotorResolution) + gDeviceExtension.wBoundaryCopy);
  // Uses the request's own depth, not the one set for the scan: grey made from 24-bit colour still
  // yields 8 bits per pixel, so 640 pixels take 640 bytes.
  gDeviceExtension.wOutputLineLength =
      UInt16(UInt32(scanParameter_bakData.bBits) * scanParameter_bakData.wScanWidth / 8);
  return 0;
}

void GetScanParameterRecord(SCANPARAMETER* out) {
  if (!out) return;
  *out = api_ScanParameter;
  if (api_ScanParameter.bBits == 1) api_ScanParameter.wWidth = UInt16(api_ScanParameter.wWidth / 128 * 128);
  // A resolution of 0 gives scale 1 and so avoids a division by zero. Otherwise width and length
  // go from optical to scan pixels, 2400 at 300 dpi becoming 600 if the optical resolution is
  // 1200.
  double xs = api_ScanParameter.wXResolution ? double(kOpticalResolution) / api_ScanParameter.wXResolution : 1;
  double ys = api_ScanParameter.wYResolution ? double(kOpticalResolution) / api_ScanParameter.wYResolution : 1;
  out->wWidth = UInt16(out->wWidth / xs);
  out->wLength = UInt16(out->wLength / ys);
}

// Fills in a colour scan of the full area at optical resolution and stores the same record in
// api_ScanParameter, so that the caller's record and the global one agree.
void ResetScanParameterRecord(SCANPARAMETER* out) {
  if (!out) return;
  out->wXResolution = out->wYResolution = kOpticalResolution;
  out->wLeft = out->wTop = 0;
  out->wWidth = out->wScanWidth = ScanObj.GetMaxScanWidth();
  out->wLength = out->wScanLength = ScanObj.GetMaxScanLength();
  out->bImageType = 4;
  out->bFilm = 0;
  out->bBits = 24;
  out->b19 = 1;
  out->b20 = out->b21 = 0;
  out->b22 = 1;
  out->b23 = 255;
  out->b24 = 0;
  out->b25 = 2;
  out->b26 = out->b27 = 0;
  out->w28 = 0;
  out->bThreshold = 0;
  api_ScanParameter = *out;
}
