// The calibration procedure's carriage moves and lamp tuning: the calibration mode table, the
// moves home, off the home sensor and to the start of a scan, the LED on-time search, and the
// search for the white strip's boundary.
//
// Entry points: GetCaliMode, SetDefaultParam, HomeSensor, FarSensor2, FeedToStartPosition,
// check_peak, LampOnTimeTuning, LampOnTimeTuningforColor, LampOnTimeTuningforGray,
// LampOnTimeTuningforEdgeDetection, ReadDataToBuffer, SearchStartPosition, SearchTheBoundary.
// Each returns 0 or a device status unless noted.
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
