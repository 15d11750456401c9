// The worker that performs a final scan. The scanner object resumes it once per scan; each
// resume runs one job: start the device, spool the whole scan into a temporary file so the
// device reads without pausing, stop the device, then read the spool back in bands, resample
// each band, run the final processing on it and append its rows to the line FIFO, waiting
// while the FIFO is full. Before each step it offers a numbered message to its attachments,
// through which the multiple-document mode replaces steps with its own.
#pragma once
#include <cstdint>

#include "CMApplication.h"
#include "CThread.h"
#include "LAttachable.h"
#include "MacTypes.h"

class CScanner;
class FImage;
class LFileStream;
struct kZoomInfo;
struct SMasking;
struct SScanFlow;

// Geometry of the scanned data, of an intermediate image or of the output.
struct SImageInfo {
  uint32_t bitsPerPixel = 0;  // 1, 8, 16, 24, 48
  uint32_t xResolution = 0;
  uint32_t yResolution = 0;
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t rowBytes = 0;
  uint32_t bytesPerPixel = 0;
};

// The record of the attachment messages; a step whose own result is 0 answers -128 when an
// attachment set the cancel word's low byte. For 10005 the first word's low byte carries the
// band flags instead (kBandScale, kBandDescreen).
struct SScanAttachRecord {
  uint32_t lines;
  uint32_t bytesPerLine;
  unsigned char* buffer;
  uint32_t spare;
  uint32_t cancel;
};

// The attachment messages, in the order of a job.
enum : long {
  kScanMsgStart = 10001,
  kScanMsgSpool = 10002,
  kScanMsgDeviceRead = 10003,
  kScanMsgBandRead = 10004,
  kScanMsgBandProcess = 10005,
  kScanMsgEnd = 10006,
};
constexpr uint32_t kBandScale = 1;
constexpr uint32_t kBandDescreen = 2;

// The spool file in the temporary folder.
extern const unsigned char kScanSpoolFileName[];

class CScanThread : public CThread, public LAttachable {
 public:
  CScanThread(CScanner* scanner, long stackSize);
  ~CScanThread() override;

  void* Run() override;
  // True when no attachment is hooked; else the attachments' answers joined with "and",
  // stopping at the first false. True means the thread performs its own step.
  bool ExecuteAttachments(long message, void* data);

  void SetDocmenType(unsigned short type) { mDocumentType = type; }
  void SetUSMRmsFlag(bool flag) { mUSMOption = flag ? 1 : 0; }
  void SetFilmModeParam(bool film, uint32_t value);
  void SetMonitorGamma(const double* gamma);
  // Memory codes of the resampler become the out-of-memory alert; other codes stay.
  short ZoomError(uint32_t code);

  // The rows a band holds: near 512 KB of scan rows, 24 to 64 of them.
  static uint32_t CalcBandPixel(uint32_t rowBytes);
  // Fills bits, bytes per pixel and row bytes from a colour mode (line art, grey, colour)
  // and a bit depth; any other mode leaves the record alone.
  static void SetImageInfo(SImageInfo& info, uint8_t colorMode, uint8_t bits);
  // Deletes a spool file left from an earlier job.
  static void DeleteTempFiles();

  const SImageInfo& GetScanImageInfo() const { return mScanInfo; }
  const SImageInfo& GetOutputImageInfo() const { return mOutInfo; }
  bool HasFirstZoom() const { return mZoom1 != nullptr; }
  bool HasSecondZoom() const { return mZoom2 != nullptr; }

 private:
  short Job();
  short ReadImage(const SImageInfo& info);
  short MakeFinalImage(const SImageInfo& geometry, uint32_t& bandLines, uint32_t linesDone);
  short GetImageData(uint32_t lines, unsigned char* buffer, uint32_t rowBytes);
  short MakeScaleInfo();
  short Scale(const SImageInfo& source, const SImageInfo& destination, kZoomInfo* zoom);
  short DoFinalImageProcessing(uint32_t bandCount, uint32_t bandIndex);
  short FinalSteps(uint32_t bandCount, uint32_t bandIndex);
  short RowSteps(const SScanFlow& flow, uint32_t matching);
  short MatchedSteps(const SScanFlow& flow);
  short MultiDescreenAndScale(uint32_t bandCount, uint32_t bandIndex, uint32_t flags);
  short DoDescreen(const char* name, uint32_t bandCount, uint32_t bandIndex);
  short SetImage();
  short CreateMonitorGamma(uint32_t kind);
  void GetDescreenScaleRatio(uint16_t& x, uint16_t& y) const;
  bool OutputIsLineArt() const { return mOutInfo.bitsPerPixel == 1; }
  void CloseColorWorld();
  void CloseSpool(bool remove);
  void FreeBufferMemory();

  CScanner* mScanner;
  uint8_t mSpool = 0;
  SImageInfo mScanInfo;
  SImageInfo mOutInfo;
  uint16_t mDocumentType = 0;
  kZoomInfo* mZoom1 = nullptr;
  kZoomInfo* mZoom2 = nullptr;
  CMWorldRef mColorWorld = nullptr;
  FImage* mBand = nullptr;
  unsigned short* mDegamma = nullptr;
  bool mOwnsDegamma = false;
  SMasking* mMasking = nullptr;
  uint8_t mFilm = 0;
  uint32_t mFilmOption = 1;
  uint8_t mUSMOption = 0;
  LFileStream* mSpoolStream = nullptr;
  double mMonitorGamma[4] = {1.8, 1.8, 1.8, 1.8};
  uint32_t mNextYield = 0;
};
