/*
 * Makes the shading coefficients, a gain for each pixel and colour and one dark level for each
 * pixel, from averaged calibration scans. The dark scan comes first and leaves its averages in
 * lpGreenOffset; the white scan is taken through those levels, and its averages become the gains,
 * which in turn correct the dark levels. Both stages write to the open calibration cache as they
 * go. For a scan, the shared buffers can then be averaged down to a coarser resolution, and the
 * dark levels moved to another line period with the help of a second dark measurement held in
 * gDarkOffset.
 */
#include "ShadingComputation.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "CalibrationProcedure.h"
#include "DriverEntries.h"
#include "Files.h"
#include "PlugInUtilities.h"
#include "ScanCtrl.h"
#include "TimingTables.h"

// Four buffers of gShadBuffBytes each. There is a gain array for each colour but a single offset
// array, taken from the green row and used for the three channels.
UInt16 *lpRedGain = nullptr, *lpGreenGain = nullptr, *lpBlueGain = nullptr, *lpGreenOffset = nullptr;
UInt16* gDarkOffset = nullptr;
// The line period at which gDarkOffset was measured, set together with the array; Set_LPBalance
// needs the pair as its second point.
UInt16 gDarkOffsetLinPerod = 0;
// Both offsets are multiplied by 64 before use: 3.6 becomes a dark margin of 230.4 sample levels,
// and 50.0 becomes 3200, which lifts the white target to 65535 + 3200 = 68735.
double DarkOffsetData = 3.6;
double LightOffsetData = 50.0;
double RedRatioData = 1.025;
double GreenRatioData = 1.0;
double BlueRatioData = 0.975;

namespace {

UInt32 gShadBuffBytes = 0;

void Release(UInt16*& p) { HeapFreeMemory(reinterpret_cast<void**>(&p), 0); }

// A zero-filled block of words, released with the scope.
class StWords {
 public:
  explicit StWords(size_t words) : mBlock(static_cast<UInt16*>(HeapAllocate(UInt32(words * 2), 0))) {}
  ~StWords() { Release(mBlock); }
  StWords(const StWords&) = delete;
  StWords& operator=(const StWords&) = delete;
  UInt16* get() const { return mBlock; }
  UInt8* bytes() const { return reinterpret_cast<UInt8*>(mBlock); }

 private:
  UInt16* mBlock;
};

SInt32 Connection() { return Get_USBtype() + 1; }

// A cache that cannot take the arrays costs the cache, not the calibration: a failed write
// closes the file (its record cannot be completed, so the calibration drops it) and the
// coefficients stay in the shading buffers for the scan.
int WriteArray(UInt32 offset, const UInt16* words, UInt32 count) {
  // With hCaliFile at -1 nothing is written and the answer is still 0, so callers go on the same
  // way with or without a cache. The offset counts bytes from the start of the record's arrays.
  if (hCaliFile != -1 && !WriteWordsAt(hCaliFile, DataTopAddress + kRecordDataOffset + offset, words, count))
    CloseCacheFile(&hCaliFile);
  return 0;
}

// The unity gain of the controller's shading stage: the gains are made on its scale.
double Unity() { return double(ScanObj.ShadingUnity()); }

// The shift of a dark level that the white point's gain g brings: unity x D / g.
double DarkShift(UInt16 gain) { return gain ? Unity() * 64.0 * DarkOffsetData / gain : 0.0; }

// Stops at 0 instead of wrapping round. At unity gain the shift is 64 x 3.6 = 230.4, so a level of
// 300 becomes 69 and a level of 200 becomes 0.
UInt16 Shifted(UInt16 level, double shift) { return shift < level ? UInt16(std::trunc(level - shift)) : 0; }

// The dark scan: lamp off, carriage held, 32 lines of three (or one) rows of p 16-bit samples.
int ScanDark(SInt32 resolution, SInt32 mode, SInt32 timingMode, UInt32 p, UInt8* lines, UInt32 bytes) {
  int code = M_SendCaliRegister();
  if (!code) code = ScanObj.SetupScan_forCalib(resolution, mode, timingMode, 1);
  if (!code) code = ScanObj.SetupMotor_forCalib(resolution, mode, timingMode, 1, 0, 0);
  if (!code) code = ScanObj.SetupScan2_forCalib(resolution, UInt16(p), kShadingLines);
  if (code) return code;
  // Not undone here: DesignBlackOffset calls DisableBackTrack(0) after its measurement, whether
  // that succeeded or failed.
  if (!ScanObj.DisableBackTrack(1)) return kStatusIOFailed;
  code = ScanObj.StartScan_forCalib(0);
  if (!code) code = ReadDataToBuffer(lines, 0, 0, bytes);
  if (!code) code = ScanObj.StopScan_forCalib(0);
  if (!code) code = ScanObj.EndScan_forCalib();
  if (code) return code;
  return ScanObj.HPSnsPowerOn() ? 0 : kStatusIOFailed;
}

double RatioOf(int channel) { return channel == 0 ? RedRatioData : channel == 1 ? GreenRatioData : BlueRatioData; }

UInt16 GainOf(double t, double ratio, double v, double d) {
  double g = t * Unity() * ratio / (v + d);
  return g > 65535.0 ? 65535 : UInt16(std::trunc(g));
}

// The shading resolution's group phase against the scan: which entry a scan's first pixel uses.
UInt32 GroupPhase(UInt32 shadingResolution) {
  const UInt32 R = UInt32(ScanObj.GetOpticalResolution());
  const UInt32 x = api_ScanParameter.wXResolution;
  if (!shadingResolution || !x) return 0;
  // a is the number of optical pixels to one shading entry, b the number of entries to one scan
  // pixel. With R = 1200, shading at 600 and a scan at 150, a = 2 and b = 4; wLeft = 10 is entry
  // 5, so the phase is 5 % 4 = 1.
  const UInt32 a = R / shadingResolution;
  // A scan finer than the shading grid has no group to align, and b = 0 would divide by zero
  // below.
  if (!a || !(R / x / a)) return 0;
  const UInt32 b = R / x / a;
  return (UInt32(api_ScanParameter.wLeft) / a) % b;
}

}  // namespace

// The sensor's width in pixels at this resolution, rounded down. The arrays hold one entry more
// than this, hence the n + 1 throughout.
UInt32 ShadingPixels(UInt32 resolution) {
  SInt32 R = ScanObj.GetOpticalResolution();
  return R > 0 ? resolution * kSensorPixels / UInt32(R) : 0;
}

bool ColourCalibration() { return gDoCaliBPP == 24; }

// bytes is the size of each buffer, not of the four together. It must cover kSensorPixels words,
// because Send_DarkShading fills that many whatever the shading resolution. Earlier coefficients
// are lost, and a failure leaves none of the four allocated.
int AllocShadBuff(UInt32 bytes) {
  FreeShadBuff();
  for (UInt16** p : {&lpRedGain, &lpGreenGain, &lpBlueGain, &lpGreenOffset}) {
    *p = static_cast<UInt16*>(HeapAllocate(bytes, 0));
    if (!*p) {
      FreeShadBuff();
      return kStatusNoMemory;
    }
  }
  gShadBuffBytes = bytes;
  return 0;
}

int FreeShadBuff() {
  for (UInt16** p : {&lpRedGain, &lpGreenGain, &lpBlueGain, &lpGreenOffset}) Release(*p);
  gShadBuffBytes = 0;
  return 0;
}

int FreeDarkOffset() {
  Release(gDarkOffset);
  return 0;
}

int M_SendCaliRegister() { return 0; }

// ---- Trimmed means -----------------------------------------------------------------------

UInt16 DarkBubbleSort(UInt16* v, UInt8 m) {
  if (!v || m == 0) return 0;
  if (m == 1) return v[0];
  // Ascending order lets the range below drop the two lowest and the three highest values: of 32
  // lines, entries 2 to 28 are averaged, 27 in number. The caller's array is left sorted.
  std::sort(v, v + m);
  // Too few to drop five: the plain mean.
  UInt32 from = m > 5 ? 2 : 0, to = m > 5 ? UInt32(m) - 3 : m;
  UInt32 sum = 0;
  for (UInt32 i = from; i < to; ++i) sum += v[i];
  return UInt16(sum / (to - from));
}

// Favours the bright samples: of 16 sorted values it averages entries 8 to 15, and of 5 it
// averages the top three. Low readings therefore don't pull the white level down.
UInt16 BubbleSort(UInt16* v, UInt8 m) {
  if (!v || m == 0) return 0;
  std::sort(v, v + m);
  // Fewer than 16: the upper half.
  UInt32 from = m >= 16 ? 8 : UInt32(m) / 2, to = m >= 16 ? 16 : m;
  UInt32 sum = 0;
  for (UInt32 i = from; i < to; ++i) sum += v[i];
  return UInt16(sum / (to - from));
}

namespace {

// Works in place: the means replace the first row of data, and the other rows stay as read. Each
// column is copied out before its mean is stored, so no mean feeds a later one. lines must not
// exceed 255, because the count is passed on as a UInt8.
void TrimmedMeans(UInt16* data, UInt16 lines, UInt16 samples, UInt16 (*mean)(UInt16*, UInt8)) {
  if (!data || lines == 0) return;
  std::vector<UInt16> column(lines);
  for (UInt32 j = 0; j < samples; ++j) {
    for (UInt32 k = 0; k < lines; ++k) column[k] = data[size_t(k) * samples + j];
    data[j] = mean(column.data(), UInt8(lines));
  }
}

}  // namespace

void GetDarkAverageData(UInt16* data, UInt16 lines, UInt16 samples) { TrimmedMeans(data, lines, samples, DarkBubbleSort); }

void GetAverageData(UInt16* data, UInt16 lines, UInt16 samples) { TrimmedMeans(data, lines, samples, BubbleSort); }

// ---- Dark levels -------------------------------------------------------------------------

int DarkShadingCalibration(UInt16* work) {
  if (!work) return kStatusBadParameter;
  // A row holds p = n + 1 samples, and colour lines carry three rows one after the other. work
  // must have room for rows x p words.
  const UInt32 n = ShadingPixels(gShadingXRes), p = n + 1, rows = ColourCalibration() ? 3 : 1;
  const UInt32 samples = rows * p, bytes = kShadingLines * samples * 2;
  StWords lines(bytes / 2), spare(bytes / 2);
  if (!lines.get() || !spare.get()) return kStatusNoMemory;
  // The shading scans sample the grid the coefficients are made for.
  int code = ScanDark(gShadingXRes, 2 * gDoCaliBPP, gShadingMotBPP, p, lines.bytes(), bytes);
  if (code) return code;
  GetDarkAverageData(lines.get(), kShadingLines, UInt16(samples));
  std::memcpy(work, lines.get(), size_t(samples) * 2);
  // The size passed leaves out the extra sample of each row: 6 x n bytes give m = n in the callee,
  // which then finds the green row at m + 1 = p.
  return rows == 3 ? MultiOffsetCoefficient(work, 6 * n, 1, 1) : MultiOffsetChannelCoefficient(work, 2 * n, 1, 1);
}

// Takes the green row as the dark level for the three colours. copy puts it into lpGreenOffset,
// where the white calibration expects it; write stores it in the cache record.
int MultiOffsetCoefficient(UInt16* averages, UInt32 bytes, UInt8 write, UInt8 copy) {
  if (!averages) return kStatusBadParameter;
  const UInt32 m = bytes / 6, n = ShadingPixels(gShadingXRes);
  // Sized for the larger of the two counts, since m words are copied in but n + 1 are written out.
  // Entries past m stay 0.
  StWords green(std::max(m, n) + 1);
  if (!green.get()) return kStatusNoMemory;
  for (UInt32 i = 0; i < m; ++i) green.get()[i] = averages[m + 1 + i];
  if (copy && lpGreenOffset) std::memcpy(lpGreenOffset, green.get(), size_t(m) * 2);
  // The record is laid out in slots of n + 1 words: slots 0 to 2 take the gains and slot 4 the
  // offsets. For n = 10 a slot is 22 bytes and the offsets begin at byte 88.
  return write ? WriteArray(4 * 2 * (n + 1), green.get(), n + 1) : 0;
}

// The one-channel form: averages is a single row, and the record has the gains in slot 0 and these
// offsets right behind them in slot 1.
int MultiOffsetChannelCoefficient(UInt16* averages, UInt32 bytes, UInt8 write, UInt8 copy) {
  if (!averages) return kStatusBadParameter;
  const UInt32 m = bytes / 2, n = ShadingPixels(gShadingXRes);
  StWords dark(std::max(m, n) + 1);
  if (!dark.get()) return kStatusNoMemory;
  std::memcpy(dark.get(), averages, size_t(m) * 2);
  if (copy && lpGreenOffset) std::memcpy(lpGreenOffset, dark.get(), size_t(m) * 2);
  return write ? WriteArray(2 * (n + 1), dark.get(), n + 1) : 0;
}

// Changes the green row alone, by the green gains. Without gains the data stays uncorrected and
// the answer is still 0. At twice unity the shift halves to 115.2, so a level of 500 becomes 384.
int CorrectDarkOffset(UInt16* data, UInt32 bytes) {
  if (!data || !lpGreenGain) return 0;
  const UInt32 k = bytes / 6;
  for (UInt32 i = 0; i < k; ++i) data[k + 1 + i] = Shifted(data[k + 1 + i], DarkShift(lpGreenGain[i]));
  return 0;
}

// ---- Gains -------------------------------------------------------------------------------

int Send_DarkShading() {
  const UInt16 unity = ScanObj.ShadingUnity();
  if (!lpRedGain || !lpGreenGain || !lpBlueGain || !lpGreenOffset) return kStatusTableLookUp;
  // Unity gains let the white strip through with its dark level taken into account but its
  // brightness unscaled. This overwrites the gains from an earlier calibration.
  for (UInt16* gains : {lpRedGain, lpGreenGain, lpBlueGain}) std::fill(gains, gains + kSensorPixels, unity);
  if (!ScanObj.SetShaddingBuffPtr(lpRedGain, kSensorPixels, lpGreenGain, kSensorPixels, lpBlueGain, kSensorPixels,
                                  lpGreenOffset, kSensorPixels) ||
      !ScanObj.EnableShading(1))
    return kStatusTableLookUp;
  for (UInt8 c = 1; c <= 3; ++c)
    if (!ScanObj.SetShaddingData(c)) return kStatusTableLookUp;
  return 0;
}

int WhiteShadingCalibration(UInt16* work) {
  if (!work) return kStatusBadParameter;
  // Here p is rounded up to an even number: n = 5 gives p = 6, and n = 6 gives p = 8. The gain
  // makers get p - 1 entries a row, so the row stride m + 1 is again p.
  const UInt32 n = ShadingPixels(gShadingXRes), p = (n + 1) % 2 ? n + 2 : n + 1, rows = ColourCalibration() ? 3 : 1;
  const UInt32 samples = rows * p, lineWords = samples, bytes = kShadingLines * samples * 2;
  ScanObj.SetMotorPWM(0x21);
  StWords copy(bytes / 2), read(bytes / 2);
  if (!copy.get() || !read.get()) return kStatusNoMemory;
  const SInt32 resolution = gShadingXRes, mode = 2 * gDoCaliBPP;
  // Exits after the scan setup has begun go through here, so that the GPIO control data is set
  // back to 0.
  auto failed = [](int code) {
    ScanObj.SetGPIOCntrolData(0, 0);
    return code;
  };
  DelayTime(10);
  int code = M_SendCaliRegister();
  if (!code) code = ScanObj.SetupScan_forCalib(resolution, mode, gShadingMotBPP, 1);
  if (code) return failed(code);
  UInt16 gpio = Get_GPIOControler_data(Connection(), gShadingMotBPP, ScanTimingIndex());
  if (!ScanObj.SetGPIOCntrolData(gpio, 1)) return failed(kStatusIOFailed);
  code = ScanObj.SetupMotor_forCalib(resolution, mode, gShadingMotBPP, 1, 0, 1);
  if (code) return failed(code);
  DelayTime_forDMA();
  // The strip is seen through the dark levels just measured.
  code = Send_DarkShading();
  if (code) return failed(code);
  DelayTime_forDMA();
  if (!ScanObj.SetLampOnOff(1)) return failed(kStatusIOFailed);
  code = ScanObj.SetupScan2_forCalib(resolution, UInt16(p), kShadingLines);
  if (!code) code = ScanObj.StartScan_forCalib(1);
  if (!code) code = ReadDataToBuffer(read.bytes(), 0, 0, bytes);
  if (code) return failed(code);
  // Keeps every second line, 0, 2, 4 and so on, packed together: 16 of the 32 lines read.
  // BubbleSort then averages the brighter eight of them.
  for (UInt32 k = 0; k < kShadingLines / 2; ++k)
    std::memcpy(copy.get() + size_t(k) * lineWords, read.get() + size_t(2 * k) * lineWords, size_t(lineWords) * 2);
  code = ScanObj.StopScan_forCalib(0);
  if (!code) code = ScanObj.EndScan_forCalib();
  if (code) return failed(code);
  if (!ScanObj.HPSnsPowerOn() || !ScanObj.SetGPIOCntrolData(0, 0)) return failed(kStatusIOFailed);
  ScanObj.SetMotorPWM(0x21);
  GetAverageData(copy.get(), kShadingLines / 2, UInt16(samples));
  code = rows == 3 ? MultiGainCoefficient(copy.get(), work, 6 * p - 6) : MultiGainChannelCoefficient(copy.get(), work, 2 * p - 2);
  return code ? failed(code) : 0;
}

// Turns the white means into gains. means is overwritten with the gains, which also go to the
// shading buffers and to out, in rows of m + 1 entries.
int MultiGainCoefficient(UInt16* means, UInt16* out, UInt32 bytes) {
  if (!means || !out || !lpRedGain || !lpGreenGain || !lpBlueGain || !lpGreenOffset) return kStatusBadParameter;
  const UInt32 m = bytes / 6, n = ShadingPixels(gShadingXRes);
  const double T = double(UInt32(LightOffsetData * 64.0) + 65535u), D = 64.0 * DarkOffsetData;
  UInt16* gains[3] = {lpRedGain, lpGreenGain, lpBlueGain};
  for (int c = 0; c < 3; ++c) {
    for (UInt32 i = 0; i < m; ++i) {
      UInt16& mean = means[c * (m + 1) + i];
      double v = mean;
      // A mean still 0 after the wait counts as 1, so a dead pixel gets a very high gain, about
      // 297 x unity before the colour ratio and the 16-bit cap. The one-channel form fails
      // instead.
      if (v == 0) {
        DelayTime(10);
        v = mean ? mean : 1;
      }
      if (v > T) v = T;
      mean = GainOf(T, RatioOf(c), v, D);
      gains[c][i] = mean;
      out[c * (m + 1) + i] = mean;
    }
  }
  for (UInt32 c = 0; c < 3; ++c) {
    int code = WriteArray(c * 2 * (n + 1), gains[c], n + 1);
    if (code) return code;
  }
  // Must follow the green gains, which set the size of the shift, and must run once for each dark
  // measurement: a second pass would subtract the shift again. The write below replaces the
  // uncorrected levels in slot 4.
  for (UInt32 i = 0; i < m; ++i) lpGreenOffset[i] = Shifted(lpGreenOffset[i], DarkShift(lpGreenGain[i]));
  return WriteArray(4 * 2 * (n + 1), lpGreenOffset, n + 1);
}

int MultiGainChannelCoefficient(UInt16* means, UInt16* out, UInt32 bytes) {
  if (!means || !out || !lpGreenGain || !lpGreenOffset) return kStatusBadParameter;
  const UInt32 m = bytes / 2, n = ShadingPixels(gShadingXRes);
  const double T = double(UInt32(LightOffsetData * 64.0) + 65535u);
  for (UInt32 i = 0; i < m; ++i) {
    double v = means[i];
    if (v == 0) {
      DelayTime(10);
      v = means[i];
      if (v == 0) return kStatusTableLookUp;
    }
    if (v > T) v = T;
    // Neither a colour ratio nor a dark margin enters here: a mean of 60000 gives 68735 / 60000,
    // about 1.15 x unity.
    means[i] = GainOf(T, 1.0, v, 0.0);
    lpGreenGain[i] = out[i] = means[i];
  }
  int code = WriteArray(0, lpGreenGain, n + 1);
  if (code) return code;
  for (UInt32 i = 0; i < m; ++i) lpGreenOffset[i] = Shifted(lpGreenOffset[i], DarkShift(lpGreenGain[i]));
  return WriteArray(2 * (n + 1), lpGreenOffset, n + 1);
}

// ---- Reduction to a scan's resolution ----------------------------------------------------

UInt32 Get_xLeft_ShadOffset() { return GroupPhase(gShadingXRes); }

// Averages groups of ratio entries and gives each member the mean, so the array keeps its length
// and grid. With ratio 2 and first 1, {10, 20, 30, 40, 50, 60} gives 25 for entries 1 and 2, 45
// for 3 and 4, and 60 for the last. If memory runs out the old array stays in place.
int ReduceWords(UInt16** array, UInt32 entries, UInt32 ratio, UInt32 first, UInt32 bytes) {
  if (!array || !*array || ratio < 2) return 0;
  // bytes is the size of the new block; this bound keeps the groups inside it.
  entries = std::min(entries, bytes / 2);
  auto* reduced = static_cast<UInt16*>(HeapAllocate(bytes, 0));
  if (!reduced) return kStatusNoMemory;
  const UInt16* from = *array;
  for (UInt32 g = first; g < entries; g += ratio) {
    // The last group may be cut short by the end of the line: its own mean, not nothing.
    const UInt32 end = std::min(g + ratio, entries);
    UInt32 sum = 0;
    for (UInt32 i = g; i < end; ++i) sum += from[i];
    std::fill(reduced + g, reduced + end, UInt16(sum / (end - g)));
  }
  Release(*array);
  *array = reduced;
  return 0;
}

int ReduceShadBuff(UInt32 ratio) {
  const UInt32 entries = ShadingPixels(gShadingXRes) + 1, first = Get_xLeft_ShadOffset();
  for (UInt16** p : {&lpRedGain, &lpGreenGain, &lpBlueGain, &lpGreenOffset}) {
    int code = ReduceWords(p, entries, ratio, first, gShadBuffBytes);
    // A failure part way would leave some arrays averaged and others not, so the four are given up
    // together.
    if (code) {
      FreeShadBuff();
      return code;
    }
  }
  return 0;
}

// ---- Another line period -----------------------------------------------------------------

int Set_LPBalance(const DATA_HEAD* record, SInt32 index, SInt32 enable) {
  if (!enable) return 0;
  if (!record || !lpGreenOffset) return kStatusTableLookUp;
  // A 600 x 300 scan has a timing column of its own and counts as 600 below, whatever its index.
  const SInt32 column = gRes600x300Scan ? kRes600x300Index : index;
  const UInt16 Ls = Get_LinePeriod38H39H_data(Connection(), api_ScanParameter.bBits, column, SpecialMode_foSiS);
  const bool fine = index < 2 && !gRes600x300Scan;
  const UInt16 c = fine ? 1200 : 600;
  // Nothing to do when the record was already measured at the scan's line period; a record of
  // another resolution is left alone too.
  if (record->wLinePeriod == Ls || record->wXResolution != c) return 0;
  // Read before DesignBlackOffset, which may measure and so overwrite gLinePeriod through
  // DarkOffsetCalibration.
  const SInt32 L1 = gLinePeriod;
  int code = DesignBlackOffset(48, c, fine ? 0 : 1);
  if (code) return code;
  const SInt32 L2 = gDarkOffsetLinPerod;
  // Equal periods give no line to interpolate on, and the division below would be by zero.
  if (L1 == L2 || !gDarkOffset) {
    FreeDarkOffset();
    return kStatusTableLookUp;
  }
  // The line through (L1, o) and (L2, d), taken at Ls; signed, so a dark level below the other
  // period's neither wraps round nor leaves the 16 bits.
  const UInt32 entries = std::min(ShadingPixels(c) + 1, gShadBuffBytes / 2);
  for (UInt32 i = 0; i < entries; ++i) {
    const double o = lpGreenOffset[i], d = gDarkOffset[i];
    // With o = 500 at L1 = 1000 and d = 420 at L2 = 600, a scan at Ls = 800 gets (800 x 80 +
    // 420000 - 300000) / 400 = 460, halfway between the two.
    double v = (double(Ls) * (o - d) + (double(L1) * d - double(L2) * o)) / double(L1 - L2);
    lpGreenOffset[i] = UInt16(std::clamp(std::trunc(v), 0.0, 65535.0));
  }
  FreeDarkOffset();
  return 0;
}

// Measures dark levels at the given line period, passed to the scan setup through gLinePeriod,
// which keeps the new value afterwards. At depth 24 and above out must hold three rows of n + 1
// words, of which just the middle one is filled.
int DarkOffsetCalibration(UInt16* out, UInt16 linePeriod, UInt16 resolution, UInt16 depth) {
  if (!out) return kStatusBadParameter;
  gLinePeriod = linePeriod;
  const UInt32 n = ShadingPixels(resolution), p = n + 1, rows = depth >= 24 ? 3 : 1;
  const UInt32 samples = rows * p, bytes = kShadingLines * samples * 2;
  StWords lines(bytes / 2);
  if (!lines.get()) return kStatusNoMemory;
  int code = ScanDark(resolution, depth, depth, p, lines.bytes(), bytes);
  if (code) return code;
  GetDarkAverageData(lines.get(), kShadingLines, UInt16(samples));
  if (rows == 3) {
    std::memcpy(out + n + 1, lines.get() + p, size_t(n + 1) * 2);
    return CorrectDarkOffset(out, 6 * n);
  }
  std::memcpy(out, lines.get(), size_t(n + 1) * 2);
  // One channel: the same correction over the single array.
  for (UInt32 i = 0; i < n && lpGreenGain; ++i) out[i] = Shifted(out[i], DarkShift(lpGreenGain[i]));
  return 0;
}

// Leaves in gDarkOffset the green dark levels at a second line period, read from the cache file if
// it has a fitting record, else measured and added to it. On success the caller must free the
// array; on failure it is already freed.
int DesignBlackOffset(UInt16 depth, UInt16 c, SInt32 highRange) {
  FreeDarkOffset();
  const UInt32 n = ShadingPixels(c), size = 6 * (n + 1);
  DATA_HEAD want{};
  want.wConnection = UInt16(Connection());
  want.wColorMode = 4;
  want.wXResolution = c;
  want.wTimingMode = depth;
  SInt16 ref = OpenCacheFile(BkOfFileName);
  auto fail = [&](int code) {
    CloseCacheFile(&ref);
    FreeDarkOffset();
    return code;
  };
  // Starts as a value other than Found, so that a missing or foreign file leads to a measurement.
  ESearch found = ESearch::Unreadable;
  DATA_HEAD head{};
  UInt32 at = kCacheHeaderBytes;
  if (ref != -1) {
    ECacheHeader header = ReadCacheHeader(ref);
    if (header == ECacheHeader::Unreadable) return fail(kStatusCalibrationCache);
    if (header == ECacheHeader::Foreign) {
      CloseCacheFile(&ref);
      m_DeleteFile(BkOfFileName);
    } else {
      found = SearchCacheRecords(ref, want, false, false, kBlackOffsetRecordLimit, &head, &at);
      if (found == ESearch::Unreadable || found == ESearch::TooMany) return fail(kStatusCalibrationCache);
      // A record of the mode whose size is not its arrays' is not to be trusted: measured again.
      if (found == ESearch::Found && head.dwDataSize != size) {
        CloseCacheFile(&ref);
        m_DeleteFile(BkOfFileName);
      }
    }
  }
  // ref is tested too, because a record of the wrong size was found and its file then closed and
  // deleted.
  if (found == ESearch::Found && ref != -1) {
    gDarkOffset = static_cast<UInt16*>(HeapAllocate(size, 0));
    if (!gDarkOffset) return fail(kStatusNoMemory);
    // size covers three arrays, so a third of it skips the first and reaches the green one. The
    // move is relative: the mark must stand at the start of the record's data.
    if (m_SetFilePointer(ref, size / 3, fsFromMark) == kBadFilePosition || !ReadWords(ref, gDarkOffset, n + 1))
      return fail(kStatusCalibrationCache);
    gDarkOffsetLinPerod = head.wLinePeriod;
  } else {
    // Without room for the file the measurement serves this scan alone.
    if (ref == -1) {
      ref = CreateCacheFile(BkOfFileName);
      at = kCacheHeaderBytes;
    }
    UInt16 least = 0;
    for (SInt32 b : {8, 16, 24, 48}) {
      UInt16 v = Get_LinePeriod38H39H_MinData(Connection(), b, UInt8(highRange), SpecialMode_foSiS);
      // A 0 from the table is passed over, or it would win as the smallest period.
      if (v && (least == 0 || v < least)) least = v;
    }
    const UInt16 drop = highRange == 0 ? 100 : 50;
    // Measures below the shortest period of these depths, to keep the two points apart: least =
    // 700 in the low range gives 600. The test keeps the subtraction from reaching 0 or wrapping
    // round.
    if (least <= drop) return fail(kStatusTableLookUp);
    gDarkOffsetLinPerod = UInt16(least - drop);
    gDarkOffset = static_cast<UInt16*>(HeapAllocate(size * 2, 0));
    if (!gDarkOffset) return fail(kStatusNoMemory);
    int code = DarkOffsetCalibration(gDarkOffset, gDarkOffsetLinPerod, c, depth);
    if (code) {
      ScanObj.DisableBackTrack(0);
      return fail(code);
    }
    if (!ScanObj.DisableBackTrack(0)) return fail(kStatusIOFailed);
    DATA_HEAD record = want;
    record.wLinePeriod = gDarkOffsetLinPerod;
    record.dwDataSize = size;
    record.dwEndFlag = 0;
    if (ref != -1 && (!WriteRecordHeads(ref, at, record, nullptr) ||
                      !WriteWordsAt(ref, at + kDataHeadBytes, gDarkOffset, 3 * (n + 1)) || !WriteEndRecord(ref))) {
      CloseCacheFile(&ref);
      m_DeleteFile(BkOfFileName);  // a record cut short is no record
    }
    // Only the green array is kept.
    std::memmove(gDarkOffset, gDarkOffset + n + 1, size_t(n + 1) * 2);
  }
  // A scan coarser than c has its dark levels averaged in groups, aligned as in ReduceShadBuff: c
  // = 600 and a scan at 150 give groups of 4.
  if (gDeviceExtension.wXResolution && gDeviceExtension.wXResolution < c) {
    const UInt32 r = c / gDeviceExtension.wXResolution;
    int code = ReduceWords(&gDarkOffset, n + 1, r, GroupPhase(c), 2 * (n + 1) + 2 * r + 4);
    if (code) return fail(code);
  }
  CloseCacheFile(&ref);
  return 0;
}

// ---- Front-end offsets (no caller) -------------------------------------------------------

UInt8 MinChannelOffsetData(const UInt8* samples, UInt32 count) {
  if (!samples || count == 0) return 0;
  return *std::min_element(samples, samples + count);
}

// The code is sign and magnitude: bit 0x20 is the sign, the low five bits the size. 0x25 is -5, so
// a step of 2 gives -3, or 0x23; 0x1E plus 5 stops at 31.
UInt8 AddOffset(UInt8 code, UInt8 step) {
  SInt32 v = code & 0x20 ? -SInt32(code & 0x1F) : SInt32(code & 0x1F);
  v = std::min<SInt32>(v + step, 31);
  return v < 0 ? UInt8(0x20 | -v) : UInt8(v);
}

// Successive approximation, one one-line scan a round: the first round tells whether the dark
// line is clipped at 0 (the offset must rise) or not (it may fall); each further bit of the
// magnitude is kept while the smallest sample stays on the wanted side of 1.
int StaticOffsetCalibration() {
  const UInt32 R = UInt32(ScanObj.GetOpticalResolution());
  if (!R || !gDoCaliXRes) return kStatusTableLookUp;
  UInt32 w = ScanObj.GetMaxScanWidth() * UInt32(gDoCaliXRes) / R;
  if (w % 2) ++w;
  // Each row has two bytes beyond the w samples; the search for the minimum leaves them out.
  const UInt32 row = w + 2, bytes = 3 * row;
  StWords line(bytes / 2 + 8);
  if (!line.get()) return kStatusNoMemory;
  UInt8 codes[3] = {0, 0, 0};
  bool negative[3] = {false, false, false};
  static const UInt8 kMasks[6] = {0x20, 0x10, 0x08, 0x04, 0x02, 0x01};
  for (UInt8 mask : kMasks) {
    UInt8 trial[3];
    // The sign round tries offset 0; later rounds add one magnitude bit to what has been kept so
    // far.
    for (int c = 0; c < 3; ++c) trial[c] = mask == 0x20 ? 0 : UInt8(codes[c] | mask);
    for (int c = 0; c < 3; ++c)
      if (!ScanObj.WriteAFERegister(UInt8(0x20 + c), UInt16(trial[c] & 0x1F)) ||
          !ScanObj.WriteAFERegister(UInt8(0x24 + c), UInt16(trial[c] & 0x20 ? 1 : 0)))
        return kStatusIOFailed;
    int code = ScanObj.SetupScan_forCalib(gDoCaliXRes, 24, 24, 0);
    if (!code) code = ScanObj.SetupScan2_forCalib(gDoCaliXRes, UInt16(row), 1);
    if (!code) code = ScanObj.StartScan_forCalib(0);
    if (!code) code = ReadDataToBuffer(line.bytes(), 0, 0, bytes);
    if (!code) code = ScanObj.StopScan_forCalib(0);
    if (!code) code = ScanObj.EndScan_forCalib();
    if (code) return code;
    for (int c = 0; c < 3; ++c) {
      const bool above = MinChannelOffsetData(line.bytes() + size_t(c) * row, w) >= 1;
      if (mask == 0x20) {
        negative[c] = above;
        // The bit stays if a negative offset still leaves the line above 0, or a positive one
        // still leaves it clipped. From 0x20, a trial of 0x30 that clips is dropped, and 0x28 that
        // doesn't is kept, so the search goes on between -8 and -15.
        codes[c] = above ? 0x20 : 0;
      } else if (above == negative[c]) {
        codes[c] = trial[c];
      }
    }
  }
  for (UInt8& code : gStaticOffReg) code = codes[2];
  return 0;
}
