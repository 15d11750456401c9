// Shading and offset computation: the per-pixel dark levels and gains the controller's shading
// stage applies, made from calibration scans, reduced to a scan's resolution and corrected for
// its line period.
//
// Entry points: AllocShadBuff, FreeShadBuff, FreeDarkOffset, DarkShadingCalibration,
// WhiteShadingCalibration, Send_DarkShading, GetDarkAverageData, GetAverageData,
// DarkBubbleSort, BubbleSort, MultiOffsetCoefficient, MultiOffsetChannelCoefficient,
// MultiGainCoefficient, MultiGainChannelCoefficient, CorrectDarkOffset, Get_xLeft_ShadOffset,
// ReduceShadBuff, Set_LPBalance, DesignBlackOffset, DarkOffsetCalibration, and the uncalled
// front-end offset search StaticOffsetCalibration, MinChannelOffsetData, AddOffset.
//
// The dark levels are trimmed means of 32 lines scanned with the lamp off; the white scan of
// the strip is taken through those dark levels (a neutral load: unity gains), and each pixel's
// gain is T x unity x ratio / (mean + D) from the mean of its 8 brightest of 16 lines, with
// T = 64 x LightOffsetData + 65535 and D = 64 x DarkOffsetData. The dark levels are then
// lowered by unity x D / gain, so that black comes out at D and the strip at T x ratio. A
// scan at a lower resolution averages groups of entries; a scan at another line period moves
// the dark levels along the line through them and a second dark measurement (black offsets).
// Arrays hold one entry per pixel at the shading resolution: n + 1 entries, n = resolution x
// 10208 / optical resolution. The calibration lays out three channels when its scans are in
// colour (gDoCaliBPP 24), else one.
#pragma once
#include "CalibrationCache.h"

// The four shading buffers: gains of red, green and blue, and the dark levels all channels share.
extern UInt16 *lpRedGain, *lpGreenGain, *lpBlueGain, *lpGreenOffset;
// Dark levels at a second line period, and that period.
extern UInt16* gDarkOffset;
extern UInt16 gDarkOffsetLinPerod;
extern double DarkOffsetData, LightOffsetData, RedRatioData, GreenRatioData, BlueRatioData;

constexpr UInt32 kSensorPixels = 10208;
constexpr UInt16 kShadingLines = 32;

// n for a resolution: the sensor's pixels at that resolution.
UInt32 ShadingPixels(UInt32 resolution);
// True when the calibration scans deliver three colour rows.
bool ColourCalibration();

// 0, or 152 with all four released.
int AllocShadBuff(UInt32 bytes);
int FreeShadBuff();
int FreeDarkOffset();
int M_SendCaliRegister();

// Each 0 or a device status.
int DarkShadingCalibration(UInt16* work);
int WhiteShadingCalibration(UInt16* work);
// 0, or 7 when the controller refuses the load.
int Send_DarkShading();

void GetDarkAverageData(UInt16* data, UInt16 lines, UInt16 samples);
void GetAverageData(UInt16* data, UInt16 lines, UInt16 samples);
// Sort ascending; the mean of values 2 .. count - 4 (dark) or 8 .. 15 (white).
UInt16 DarkBubbleSort(UInt16* values, UInt8 count);
UInt16 BubbleSort(UInt16* values, UInt8 count);

// 0 or 152. A cache file that cannot take the arrays is closed, which drops its record.
int MultiOffsetCoefficient(UInt16* averages, UInt32 bytes, UInt8 write, UInt8 copy);
int MultiOffsetChannelCoefficient(UInt16* averages, UInt32 bytes, UInt8 write, UInt8 copy);
// 0, 7 or 152; the cache file as above.
int MultiGainCoefficient(UInt16* means, UInt16* out, UInt32 bytes);
int MultiGainChannelCoefficient(UInt16* means, UInt16* out, UInt32 bytes);
int CorrectDarkOffset(UInt16* data, UInt32 bytes);

UInt32 Get_xLeft_ShadOffset();
// The four buffers averaged in groups of ratio entries from Get_xLeft_ShadOffset(): 0 or 152.
int ReduceShadBuff(UInt32 ratio);
// Groups of ratio entries of an array of entries words, from entry first, each replaced by its
// mean (the last, partial group too); the new array has room for bytes. 0 or 152.
int ReduceWords(UInt16** array, UInt32 entries, UInt32 ratio, UInt32 first, UInt32 bytes);

// 0, 7 or a status.
int Set_LPBalance(const DATA_HEAD* record, SInt32 resolutionIndex, SInt32 enable);
// Dark levels at the second line period, from the black-offset file or measured and kept
// there; a file that cannot be written is dropped and the measurement serves the scan alone.
int DesignBlackOffset(UInt16 depth, UInt16 resolution, SInt32 highRange);
int DarkOffsetCalibration(UInt16* out, UInt16 linePeriod, UInt16 resolution, UInt16 depth);

// Front-end offset codes: bit 5 negative, bits 4-0 the magnitude.
int StaticOffsetCalibration();
UInt8 MinChannelOffsetData(const UInt8* samples, UInt32 count);
UInt8 AddOffset(UInt8 code, UInt8 step);
