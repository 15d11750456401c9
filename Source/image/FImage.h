// The band object of a final scan: the scan thread loads each band of scanned lines into it
// and runs its conversions, the band filters (descreen, dust removal) and the chain of line
// stages (grain filter, colour restoration, unsharp mask) in its fixed order. A line stage
// takes one row in and gives zero or one row out, so a band may leave the chain shorter than
// it came, and the last band is lengthened by the rows the stages still hold. The unsharp mask,
// last in the chain, gathers the rows that reach it and filters them as one band, which gives
// the rows it would give one at a time and lets its kernels share the band among threads.
#pragma once
#include <cstdint>

#include "CMApplication.h"
#include "CRefCount.h"
#include "CScanner.h"
#include "TArray.h"
#include "UImage.h"
#include "Ausm.h"
#include "VEXAC.h"
#include "VexaG.h"

class COrvinParam;
class FImage;

// The colour-restoration correction block: two records of the outside library.
constexpr uint32_t kVexaCBlockSize = kVEXACBlockSize;

class StCurFunc;

// The whole-band steps of a scan's final processing that work row by row, in the scan thread's
// order; a null table or a false flag leaves its step out. Run as one pass over parts of the
// band's rows, each part taken through every step while it is in the cache.
struct SRowSteps {
  const unsigned short* degamma[3] = {};  // 8 to 16 bits through 256-entry tables
  const SMasking* masking = nullptr;      // colour bands only
  uint8_t colorToGray = 0;                // 1 luminance, 2 the green sample
  bool tone = false;                      // widened to 16 bits first when narrower
  const unsigned short* curves[3] = {};   // the tone curves, applied last
  const unsigned short* first[3] = {};    // when set, applied before them
  bool narrow = false;                    // 16 to 8 bits at the end
};

// One stage of the chain: its member function (none for the collector) and the address of
// its input-line pointer (for the collector, of the band's write position).
struct SLPRec {
  void (FImage::*func)(StCurFunc*);
  unsigned char** buffer;
};

class SLineFunc : public TArray<SLPRec> {
 public:
  ArrayIndexT mCurrent = 0;  // 0-based stage index
};

// Moves the chain one stage on for its lifetime, so the next record's input line is the
// current stage's output line.
class StCurFunc {
 public:
  explicit StCurFunc(SLineFunc* chain) : mChain(chain) { ++mChain->mCurrent; }
  ~StCurFunc() { --mChain->mCurrent; }
  StCurFunc(const StCurFunc&) = delete;
  StCurFunc& operator=(const StCurFunc&) = delete;

  // The stage at the current index; null past the end or for the collector.
  void (FImage::*GetFunc() const)(StCurFunc*);
  unsigned char* GetBuff() const;
  void IncBuff(uint32_t bytes);
  bool AtEnd() const { return mChain->mCurrent >= mChain->GetCount(); }

 private:
  const SLPRec* Current() const;
  SLineFunc* mChain;
};

class FImage {
 public:
  // Raises -108 (after its alert) when the image-processing parameter file is not loaded.
  FImage();
  FImage(uint32_t width, uint32_t height, uint32_t rowBytes, uint32_t bitsPerPixel, const unsigned char* pixels,
         uint32_t xres, uint32_t yres);
  ~FImage();
  FImage(const FImage&) = delete;
  FImage& operator=(const FImage&) = delete;

  int16_t SetImage(const unsigned char* bytes, uint32_t size);
  int16_t SetFImage(uint32_t width, uint32_t height, uint32_t rowBytes, uint32_t bitsPerPixel,
                    const unsigned char* pixels, uint32_t xres, uint32_t yres);

  unsigned char* GetImage() const { return mPixels; }
  uint32_t GetWidth() const { return mWidth; }
  void SetWidth(uint32_t w) { mWidth = w; }
  uint32_t GetHeight() const { return mHeight; }
  void SetHeight(uint32_t h) { mHeight = h; }
  uint32_t GetRowBytes() const { return mRowBytes; }
  void SetRowBytes(uint32_t r) { mRowBytes = r; }
  uint32_t GetImageype() const { return mBitsPerPixel; }
  uint32_t GetXResolution() const { return mXResolution; }
  uint32_t GetYResolution() const { return mYResolution; }
  void SetXResolution(uint32_t r) { mXResolution = r; }
  void SetYResolution(uint32_t r) { mYResolution = r; }
  bool IsGrayMode() const { return mBitsPerPixel == 8 || mBitsPerPixel == 16; }
  bool Is16bitMode() const { return mBitsPerPixel == 16 || mBitsPerPixel == 48; }

  // Whole-band operations.
  void DoNegaPosi();
  void DoMirror();
  void DoMaskingImage(SMasking* masking);
  int16_t DoApplyGammaAnd8bitTo16bit(const unsigned short* r, const unsigned short* g, const unsigned short* b);
  int16_t Do8bitTo16bit();
  int16_t Do16bitTo8bit();
  void DoApply16bitUserGamma(const unsigned short* r, const unsigned short* g, const unsigned short* b);
  void DoApply16bitUserGamma(const unsigned short* r1, const unsigned short* g1, const unsigned short* b1,
                             const unsigned short* r2, const unsigned short* g2, const unsigned short* b2);
  int16_t DoColorToGray(bool greenOnly);
  void DoGray2BW(uint32_t threshold, ESFConvertBW mode);
  int16_t DoColorSync(CMWorldRef world);
  // The steps' result is what the single operations give one after another; -108 (after the
  // alert) when the band's new block cannot be had, the band then as it was.
  int16_t DoRowSteps(const SRowSteps& steps);
  void DoApplyGamma(const unsigned short* curve);
  void DoApplyGammaRGB48(const unsigned short* r, const unsigned short* g, const unsigned short* b);
  void DoApply8bitUserGamma(const unsigned char* r, const unsigned char* g, const unsigned char* b);
  int16_t Rotate(long mode);

  // Band filters, carrying rows from band to band inside the filters.
  int16_t DoMoire(const char* productName, uint32_t bandCount, uint32_t bandIndex, uint16_t xRatio,
                  uint16_t yRatio);
  int16_t DoPrim2(const char* productName, uint32_t bandCount, uint32_t bandIndex, uint16_t level,
                  uint16_t documentType);

  // Line stages.
  void BeginImageProcessing(const char* productName, uint8_t film, uint8_t option, uint16_t documentType,
                            uint32_t totalLines);
  int16_t InitVexaG(EVexaG level);
  int16_t InitVexaC(const void* block);
  int16_t InitAdvUSM(uint8_t option);
  // Answers 0, or the first error of a stage (its low byte; 224 as -108), which ends the call.
  int16_t ImageProcessing(uint32_t bandCount, uint32_t bandIndex);
  void EndImageProcessing();
  uint32_t GetLinesFinished() const { return mLinesFinished; }

  static bool IsVexaGInitialized() { return sVexaGInitialized; }
  static bool IsVexaCInitialized() { return sVexaCInitialized; }
  static bool IsAdvUSMInitialized() { return sAdvUSMInitialized; }
  static int32_t GetReferences() { return sReference.Get(); }

 private:
  void ExecVEXAGLine(StCurFunc* cur);
  void ExecVEXACLine(StCurFunc* cur);
  void ExecAdvUSMLine(StCurFunc* cur);
  int16_t ExecAdvUSMBand(bool lastBand, uint32_t room);
  int16_t MakeAusmRoom(uint32_t rows);
  bool GrainStillGives() const { return sVexaGInitialized && mVexaGLinesToGive > 0; }
  void NextCall_(StCurFunc* cur);
  void CallFirst();
  void BuildChain();
  int16_t pRotate(long mode);
  SImageParam MakeImageParam() const;
  void ReplacePixels(unsigned char* block, uint32_t bitsPerPixel, uint32_t rowBytes);
  int16_t TakeConverted(unsigned char* block, uint32_t bitsPerPixel);
  template <typename Convert>
  unsigned char* ConvertedRows(uint32_t bitsPerPixel, const Convert& convert) const;
  void ClearLineStages();
  int16_t StageRowsRefused(uint32_t code) const;

  // band
  unsigned char* mPixels = nullptr;
  uint32_t mBitsPerPixel = 0;
  uint32_t mWidth = 0;
  uint32_t mHeight = 0;
  uint32_t mRowBytes = 0;
  uint32_t mBytesPerPixel = 0;
  uint32_t mXResolution = 0;
  uint32_t mYResolution = 0;
  // parameters
  char* mParamData = nullptr;
  uint32_t mParamSize = 0;
  COrvinParam* mParam = nullptr;
  // line-stage settings
  char mProductName[256] = {};
  uint8_t mFilm = 0;
  uint8_t mOption = 0;
  uint16_t mDocumentType = 0;
  uint32_t mTotalLines = 0;
  uint32_t mStageRowBytes = 0;  // the row the stages' input lines were made for
  // grain stage
  tagVEXAG_LINE_INFO mVexaGLine = {};
  uint32_t mVexaGLinesToGive = 0;
  // colour-restoration stage
  tagVEXAC_LINE_INFO mVexaCInfo = {};
  unsigned char* mVexaCLine = nullptr;
  unsigned char mVexaCBlock[kVexaCBlockSize] = {};
  uint32_t mVexaCLinesToGive = 0;
  // unsharp-mask stage: the rows that reached it in this band, from mAusmRows on
  tagAUSM_IMAGE_INFO mAusmInfo = {};
  unsigned char* mAusmRows = nullptr;
  uint32_t mAusmRoom = 0;        // rows mAusmRows holds
  unsigned char* mAusmLine = nullptr;  // where the stage before writes its next row
  uint32_t mAusmGathered = 0;
  uint32_t mAusmLinesToTake = 0;
  uint32_t mAusmLinesToGive = 0;
  // chain
  uint32_t mLinesFinished = 0;
  SLineFunc mLineFunc;
  unsigned char* mWritePosition = nullptr;
  int16_t mStageError = 0;

  static CRefCount sReference;
  static bool sVexaGInitialized;
  static bool sVexaCInitialized;
  static bool sAdvUSMInitialized;
};
