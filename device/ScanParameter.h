// The scan parameter record the framework describes every scan with, the rules by which it is
// accepted, and its translation into the scan set-up: motor resolution, acceleration and scan
// flags (SetParameter2), geometry, line sizes and counts in the device extension (SetParameter).
//
// Entry points: CheckScanParameter, SetParameter2, SetParameter, FillScanParameterCopy,
// GetScanParameterRecord, ResetScanParameterRecord.
//
// Geometry is in pixels at the optical resolution; all divisions drop the remainder.
#pragma once
#include <cstddef>

#include "MacTypes.h"

// 36 bytes, little-endian like the host.
struct SCANPARAMETER {
  UInt16 wXResolution;
  UInt16 wYResolution;
  UInt16 wLeft;
  UInt16 wTop;
  UInt16 wWidth;
  UInt16 wLength;
  UInt16 wScanWidth;   // pixels at the x resolution, derived
  UInt16 wScanLength;  // lines at the y resolution, derived
  UInt8 bImageType;    // 0 line art, 2 grey, 4 colour, 5 fine colour
  UInt8 bFilm;         // must be 0
  UInt8 bBits;         // 1, 8, 16, 24, 48
  UInt8 b19;
  UInt8 b20;
  UInt8 b21;
  UInt8 b22;
  UInt8 b23;  // must not be 0
  UInt8 b24;  // must not be 255
  UInt8 b25;  // below 5
  UInt8 b26;  // below 2
  UInt8 b27;
  UInt16 w28;
  UInt8 bThreshold;
  UInt8 bFilmOptions1;
  UInt8 bFilmOptions2;
  UInt8 bOption;
  UInt8 b34;
  UInt8 b35;
};
static_assert(sizeof(SCANPARAMETER) == 36, "the scan parameter record is 36 bytes");
static_assert(offsetof(SCANPARAMETER, bImageType) == 16 && offsetof(SCANPARAMETER, b23) == 23 &&
                  offsetof(SCANPARAMETER, w28) == 28 && offsetof(SCANPARAMETER, bThreshold) == 30,
              "the framework fills the record by these offsets");

// The one record of the scan in progress.
struct DEVICE_EXTENSION {
  UInt16 wBoundaryCopy;  // steps from where the carriage leaves home to the glass
  UInt16 wBoundaryStep;
  UInt16 wXResolution;
  UInt16 wMotorResolution;
  UInt16 wColorMode;         // 0 line art, 2 grey, 4 colour
  UInt16 wOutputLineLength;  // bytes of one delivered line
  UInt16 wColorToGray;       // 1 grey from colour, 2 line art from colour (75 x 75 dpi)
  UInt32 dwStopFlag;
  UInt32 dwFineMode;
  UInt16 wStartPositionSteps;
  UInt16 wLeft;
  UInt32 dwScanWidth;  // pixels; bytes for line art
  UInt32 dwScanLength;
};

extern DEVICE_EXTENSION gDeviceExtension;
extern SCANPARAMETER api_ScanParameter;
extern SCANPARAMETER scanParameter_bakData;
extern SInt32 api_iScanResIdx;
extern SInt32 api_iConfigIdx;
extern UInt16 api_wScanFlag;  // bit 0 acceleration on, bit 4 film lamp
extern UInt8 gReduceIrozure;  // 0 off, 1 first line pending, 2 running
extern UInt8 gFineModeRate;
extern UInt8 gRes600x300Scan;
// Steps to the start of the glass by motor resolution 75, 150, 300, 600, 1200, 2400.
extern UInt16 wStepNumToStartPosition[6];

constexpr UInt16 kOpticalResolution = 1200;

// 1 when acceptable.
SInt32 CheckScanParameter(const SCANPARAMETER* p);
// The second copy: the caller's record with its scan width derived.
void FillScanParameterCopy(const SCANPARAMETER* p);
// 0 or a status; both work on api_ScanParameter.
SInt32 SetParameter2(SCANPARAMETER* p);
SInt32 SetParameter(SCANPARAMETER* p);
void GetScanParameterRecord(SCANPARAMETER* out);
void ResetScanParameterRecord(SCANPARAMETER* out);
// The acceleration of a resolution index (1 when the list holds 0) and its configuration.
SInt32 AccelerationOf(SInt32 resolutionIndex);
SInt32 ConfigurationOf(SInt32 acceleration);
// The index of a resolution in the resolution list, -1 when absent.
SInt32 ResolutionIndexOf(SInt32 resolution);
