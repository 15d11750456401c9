// The calibration procedure: the calibration mode table, the coefficients of a mode from the
// cache or a calibration pass, the moves home, off the home sensor and to the start of a scan,
// the LED on-time search, and the search for the white strip's boundary.
//
// Entry points: GetCaliMode, DesignCalibration, Calibration, SetDefaultParam, HomeSensor,
// FarSensor2, FeedToStartPosition, check_peak, LampOnTimeTuning, LampOnTimeTuningforColor,
// LampOnTimeTuningforGray, LampOnTimeTuningforEdgeDetection, ReadDataToBuffer,
// SearchStartPosition, SearchTheBoundary. Each returns 0 or a device status unless noted.
//
// DesignCalibration looks the mode (connection, colour mode, shading resolution, timing mode,
// line period) up in the calibration cache; a record found is loaded, a missing one is made by
// a calibration pass (dark levels with the lamp off, the LEDs tuned and the gains taken on the
// strip) and appended to the cache. A cache that cannot be written costs the cache, not the
// calibration: the file is dropped and the buffers hold what the pass made. The coefficients
// are then reduced to the scan's resolution and, for a scan, corrected for its line period.
//
// LED tuning lights the strip for one line at a time and moves each LED's on-time (the end of
// its window, the start being 23) by a binary search until the brightest of its 8-bit samples
// lies in 245..250, for at most 15 rounds. The start-position search tunes the LEDs on the
// strip, then scans a band of 50 lines at 300 dpi from just past the home sensor; the first
// line whose green minimum reaches a share of the tuned green peak is the strip's edge, and its
// distance in motor steps is the carriage boundary.
#pragma once
#include "MacTypes.h"

constexpr size_t kCaliModeWords = 9;
constexpr UInt16 kCaliModeEnd = 0xFFFF;
constexpr UInt16 kLEDWindowStart = 23;
constexpr UInt16 kLEDLongest = 10586;
constexpr UInt8 kPeakLow = 245;
constexpr UInt8 kPeakHigh = 250;
constexpr int kTuningRounds = 15;

// Rows of nine words: x resolution, colour mode (4 colour), 100, timing mode of the shading
// scans, line period, connection type, the last tuned red, green and blue on-times (0: none
// yet; rewritten after each calibration of the row). A row starting 0xFFFF ends the table.
UInt16 (*GetCaliMode())[kCaliModeWords];
// Back to the shipped values (the tuned on-times cleared), as at every load of the plug-in.
void ResetCaliMode();

extern UInt16 gDoCaliXRes;
extern UInt16 gDoCaliBPP;
extern UInt16 gShadingMotBPP;
extern UInt16 gLinePeriod;
extern UInt16 gShadingXRes;
extern UInt16 gLampOffReg[6];  // red start, red end, green start, green end, blue start, blue end
extern UInt16 gRedLampOff, gGreenLampOff, gBlueLampOff;
extern UInt16 wpeak[3], wmin[3];
extern UInt8 gMaxGreen;
extern UInt8 gStaticOffReg[3], gStaticGainReg[3];
extern UInt16 FarSenRes, FarMotorRes, SeSttPosRes;

// Makes the current mode's shading buffers (left allocated for the scan start) and LED
// windows. A missing cache is calibrated only when asked; otherwise the buffers stay zero.
int DesignCalibration(SInt32 calibrateWhenMissing, SInt32 balance);
// One calibration pass, the carriage starting home; its arrays go into the open cache file.
int Calibration();
// 600 and 1200 become the scan's x resolution; other values change nothing.
void SetDefaultParam(UInt16 xResolution);
// 176 when the carriage does not report home after the move back.
int HomeSensor();
int FarSensor2(UInt16 resolution);
int FeedToStartPosition(UInt16 resolution);
// One binary-search step towards the 245..250 window; 1 when the peak is in it.
int check_peak(UInt16* value, UInt16* low, UInt16* high, UInt8 peak);
int LampOnTimeTuning();
int LampOnTimeTuningforColor();
int LampOnTimeTuningforGray();
int LampOnTimeTuningforEdgeDetection();
int ReadDataToBuffer(UInt8* buffer, UInt32 pixels, UInt32 lines, UInt32 bytes);
int SearchStartPosition();
int SearchTheBoundary(const UInt8* lines, UInt16 width, UInt16 stride, UInt16 count, UInt16 unused);
