// One picture of the glass as the driver holds it between scanning and showing: the raw rows
// as the preview delivered them, the settings that decide how they are shown, and a 32-bit
// offscreen the processed picture is drawn into.
//
// CImage.cpp            fields, settings and their dirty rules, raw rows, visibility, registry
// CImageCache.cpp       the temporary file and the four shared tone tables
// CImageProcessing.cpp  bands of raw rows through the stages into the offscreen; read-outs
// CImageFlatten.cpp     the flattened record 'Imge' and the image made from it
// CImageSTAD.cpp        automatic tone and document type
// CImageCrop.cpp        crop searches
#pragma once
#include <cstdint>

#include "CMApplication.h"
#include "CRefCount.h"
#include "CScanFlow.h"
#include "ColorMatching.h"
#include "EColorMode.h"
#include "SPoly.h"
#include "STADTypes.h"
#include "Files.h"
#include "TArray.h"
#include "TPoint.h"
#include "TRect.h"
#include "UImage.h"

class LGWorld;

// 0 is every image this system makes; 1 and 2 mark film.
typedef uint32_t EImageClass;
constexpr EImageClass kImageClassPaper = 0;

enum EColorSetting : uint32_t { kColorSettingRecommended = 0, kColorSettingColorSync = 1, kColorSettingNone = 2 };
enum EVexaC : uint32_t { kVexaCOff = 0, kVexaCLow = 1, kVexaCMiddle = 2, kVexaCHigh = 3 };

// A tone table: red, green and blue curves of 65536 16-bit entries, one after another.
constexpr uint32_t kToneCurveEntries = 0x10000;
constexpr uint32_t kToneTableBytes = 0x60000;
constexpr uint32_t kColourRestorationBytes = 6576;  // two records of the outside library
constexpr uint32_t kToneInfoBytes = 412;              // the tone page's record

class CImage;
struct SImageCreator {
  uint32_t type;
  CImage* (*creator)(unsigned char* record);
};

typedef void (*ImageProcessingCallback)(unsigned long done, unsigned long total, void* user1, void* user2);

class CImage {
 public:
  // Temporary-file blocks: tone curves, automatic tone, first gamma, histogram curves, raw rows.
  enum EImageDataType { kSecondGamma = 0, kSTADGamma = 1, kFirstGamma = 2, kHistGamma = 3, kRawImage = 4 };

  CImage(const Rect& bounds, long resolution, long bitsPerSample, long samplesPerPixel, long rotation,
         EImageClass imageClass, long mirror);
  virtual ~CImage();
  CImage(const CImage&) = delete;
  CImage& operator=(const CImage&) = delete;

  // Virtual operations, in their slot order after the destructors.
  virtual unsigned char* GetRawImage();
  virtual void SetVisible(unsigned char show);
  virtual long Flatten(unsigned char* record);
  virtual long ImageProcessing(long first, long last, unsigned char firstGamma, unsigned char drawPartial);
  virtual void SetFirstGamma(unsigned short* curves);
  virtual void GetFirstGamma(unsigned short** red, unsigned short** green, unsigned short** blue);
  virtual void CreateImageSelf(unsigned char* record);
  virtual short ImageProcessingSelf(SImageParam* band, void* work, unsigned long workRowBytes,
                                    unsigned char firstGamma);
  virtual short DoDegamma(SImageParam* band, void* work, unsigned long workRowBytes);
  virtual short DoSoftMasking(SImageParam* band);
  virtual short DoSoftGamma(SImageParam* band);
  virtual void Get2ndBaseGamma(unsigned short** red, unsigned short** green, unsigned short** blue);
  virtual bool IsNegativeFilm() { return false; }

  // Accessors.
  EImageClass GetImageClass() const { return mImageClass; }
  long GetWidth() const { return mBounds.right - mBounds.left; }
  long GetHeight() const { return mBounds.bottom - mBounds.top; }
  const Rect& GetBounds() const { return mBounds; }
  const Rect& GetLastStadArea() const { return mLastStadArea; }
  unsigned long GetResolution() const { return mResolution; }
  unsigned long GetRotate() const { return mRotation; }
  unsigned long GetDefaultRotate() const { return mDefaultRotation; }
  bool GetMirror() const { return mMirror; }
  bool GetNegaPosi() const { return mNegaPosi; }
  bool GetUnsharp() const { return mUnsharp; }
  EColorMode GetColorMode() const { return mColorMode; }
  EColorSetting GetColorSetting() const { return mColorSetting; }
  unsigned long GetThreshold() const { return mThreshold; }
  EVexaC GetVEXAC() const { return mVexaC; }
  unsigned char* GetVEXACInfo() const { return mVexaCInfo; }
  bool IsStadMode() const { return mStadMode; }
  bool IsStadAvailable() const { return mStadAvailable; }
  bool IsVisible() const { return mVisible; }
  bool IsDirty() const { return mDirty; }
  void* GetToneInfo() const { return mToneInfo; }
  LGWorld* GetImage() const { return mOffscreen; }
  unsigned long GetRawBPP() const { return mBitsPerSample; }
  unsigned long GetRawSPP() const { return mSamplesPerPixel; }
  bool GetSkipAdjustImageFlag() const { return mSkipAdjust; }
  unsigned long GetScale() const { return mScale[mScaleIndex == 2 ? 1 : 0]; }
  long GetImageHeight() const { return mRowsFilled ? long(mRowsFilled) : GetHeight(); }
  uint16_t GetDocumentType() const { return mDocumentType; }
  uint32_t GetPendingWork() const { return mPending; }
  const SScanFlow* GetScanFlow() const { return mFlowValid ? &mFlow : nullptr; }
  CRefCount* GetSTADDisableCount() { return &mSTADDisable; }
  CRefCount* GetRefreshDisableCount() { return &mRefreshDisable; }
  const FSSpec& GetTemporaryFile() const { return mFile; }

  // Simple setters: no dirty change, no processing.
  void SetImageHeight(long rows) { mRowsFilled = uint32_t(rows < 0 ? 0 : rows); }
  void SetScale(unsigned long scale) { mScale[mScaleIndex == 2 ? 1 : 0] = uint32_t(scale); }
  void ScaleChange() { mScaleIndex = mScaleIndex == 1 ? 2 : 1; }
  void SetStadAvailable(unsigned char on) { mStadAvailable = on != 0; }
  void SetSkipAdjustImageFlag(unsigned char on) { mSkipAdjust = on != 0; }
  void SetSelectInfo(const TRect<double>& selection) { mSelection = selection; }
  void SetColorSyncProfiles(const SCMMProfInfo* source, const SCMMProfInfo* destination);
  void SetToneInfo(void* bytes, long size);
  short SetRawData(long first, long last, unsigned char* rows);

  // Settings that reprocess the whole image when asked.
  void ConvertColor(EColorMode mode, bool process);
  void SetThreshold(unsigned long threshold, bool process);
  void SetColorSetting(EColorSetting setting, bool process, const SCMMProfInfo* source,
                       const SCMMProfInfo* destination);
  void SetUnsharp(bool on, bool process);
  void SetVEXAC(EVexaC level, bool process, unsigned char drawPartial);
  void NegaPosiImage(bool on, bool process);
  void MirrorImage(bool on, bool process, long* rotation);
  void RotateImage(long rotation, unsigned char process);

  // Raw rows.
  unsigned long GetRowBytes() const;
  unsigned long GetRawDataSize(unsigned long width, unsigned long height) const;
  void GetRawData(unsigned char* destination, unsigned long x, unsigned long y, unsigned long width,
                  unsigned long height);

  void DisableRefresh() { mRefreshDisable.AddRef(); }
  void EnableRefresh() {
    if (mRefreshDisable.Release() < 1) mRefreshDisable.Clear();
  }

  void AttachBaseImage(CImage* base) { mBaseImage = base; }
  CImage* DetachBaseImage();

  static void SetProcessingCallback(ImageProcessingCallback callback, void* user1, void* user2, long lines);
  static void SetDeviceName(const char* name);
  static const char* GetDeviceName() { return sDeviceName; }
  static void Register(unsigned long type, CImage* (*creator)(unsigned char*));

  // The temporary file and the shared tables (CImageCache.cpp).
  static void InitializeImageCache(short vRefNum, long dirID);
  static void ReleaseImageCache();
  static bool IsImageCacheReady() { return s1stGamma != nullptr; }
  // Taking a table answers 0, or the error of a dirty owner's copy that could be kept neither in
  // its file nor in memory; the table then stays with that owner.
  OSErr Use1stGamma(unsigned char load) { return UseTable(kFirstGamma, load); }
  OSErr Use2ndGamma(unsigned char load) { return UseTable(kSecondGamma, load); }
  OSErr UseSTADGamma(unsigned char load) { return UseTable(kSTADGamma, load); }
  OSErr UseHistGamma(unsigned char load) { return UseTable(kHistGamma, load); }
  void SetSTADGamma(unsigned short* curves);
  void SetToneCurve(unsigned short* red, unsigned short* green, unsigned short* blue, bool reprocess);
  void SetHistCurve(unsigned short* red, unsigned short* green, unsigned short* blue);
  void GetToneCurve(unsigned short** red, unsigned short** green, unsigned short** blue);
  static void GetDataOffsetAndSize(EImageDataType type, long& offset, long& size);
  bool SetImageData(const FSSpec& spec, EImageDataType type, void* data, long size);
  bool GetImageData(const FSSpec& spec, EImageDataType type, void* data, long& size);
  void LoadRawImage();
  void Purge();

  // Processing and read-outs (CImageProcessing.cpp).
  void SetScanFlow(const SScanFlow* row);
  short DoColorSync(CMWorldRef world, SImageParam* band);
  short DoColorSync(CMWorldRef world, long firstRow, long rows);
  short DoVEXAC(SImageParam* band);
  short DoAdvUSM(SImageParam* band, bool forced);
  void Rotate(SImageParam* band, unsigned long firstRow, unsigned long rows);
  void UpdateImage(SImageParam* band, unsigned long firstRow, unsigned long rows);
  void GetHistogram(const Rect& area, unsigned long* master, unsigned long* red, unsigned long* green,
                    unsigned long* blue);
  static void MakeHistogram(const SImageParam& band, unsigned long* master, unsigned long* red,
                            unsigned long* green, unsigned long* blue);
  unsigned long GetPixel(unsigned long x, unsigned long y, unsigned long width, unsigned long height);
  unsigned long NextPixel() { return GetPixel(mLastPixel.h + 1, mLastPixel.v, 1, 1); }

  // Automatic tone and document type (CImageSTAD.cpp). AdaptiveGammaGenerate answers false
  // when the second base gamma (or, without one, linear curves) took the place of the
  // engine's curves.
  void ApplySTADGamma(unsigned char on, unsigned char reprocess);
  bool AdaptiveGammaGenerate(TRect<double>* area, unsigned char force, unsigned char deskew);
  void Realize();
  void GetSTADGamma(unsigned short** red, unsigned short** green, unsigned short** blue);
  void CopyStadGamma(CImage* other);
  // The area's pixels prepared for the engine (the caller frees them with kDisposePtr), or null.
  unsigned char* MakeStadImageInfo(short resolution, TRect<double>* area, tagSTAD_IMAGE_INFO& info,
                                   unsigned char deskew, SScanFlow* flow);
  // 0 on any failure.
  uint16_t GetDocumentType(short resolution, const Rect& area, SScanFlow* flow);

  // Crop searches (CImageCrop.cpp): picture blocks of a page and photographs on the glass, in
  // the image's pixels; 0 or an error code. A failed photo search offers the whole image.
  short DoBlockSelection(TArray<SPoly>* crops);
  short DoSearchOnImage(TArray<SPoly>* crops, unsigned long* count);
  // A copy reduced to 75 dpi (the source itself at 75 dpi); no memory is -20013.
  static long DoScale75DPI(unsigned long resolution, const SImageParam& source, unsigned long* newResolution,
                           SImageParam* destination);

  // The flattened record (CImageFlatten.cpp).
  static CImage* UnflattenImage(unsigned char* record, unsigned long size);
  static CImage* CreateImage(unsigned char* record);
  unsigned long GetOffscreenImage(unsigned char* buffer);

  static constexpr uint32_t kFlattenType = 0x496D6765;  // 'Imge'
  static constexpr uint32_t kFlattenVersion = 0x00100000;

 protected:
  OSErr UseTable(EImageDataType type, unsigned char load);
  OSErr SaveTable(EImageDataType type);
  void LoadTable(EImageDataType type);
  unsigned short* Table(EImageDataType type) const;
  CImage*& Owner(EImageDataType type) const;
  OSErr SetTable(EImageDataType type, const unsigned short* curves);
  void ReleaseTables();
  void KeepBlock(EImageDataType type, const void* data);
  bool UsesWholeImageStages() const;
  bool ProcessingMatches() const;
  const SScanFlow* FlowForRun();
  void ProcessForSetting(bool changed, bool process);
  short ReadOut(SImageParam* band, void* work, unsigned long workRowBytes, bool bw);

  // fields
  EImageClass mImageClass;
  SScanFlow mFlow = {};
  bool mFlowValid = false;
  uint32_t mResolution;
  EColorMode mColorMode = kColorModeColor;
  uint32_t mThreshold = 128;
  uint32_t mDefaultRotation;
  uint32_t mRotation;
  uint32_t mScaleIndex = 1;
  uint32_t mScale[2] = {100, 100};
  EColorSetting mColorSetting = kColorSettingRecommended;
  bool mUnsharp = false;
  bool mNegaPosi = false;
  bool mMirror;
  uint16_t mDocumentType = 0;
  EVexaC mVexaC = kVexaCOff;
  bool mStadMode = false;
  Rect mLastStadArea = {0, 0, 0, 0};
  Rect mPendingStadArea = {0, 0, 0, 0};
  Rect mSpareRect = {0, 0, 0, 0};
  unsigned char* mToneInfo = nullptr;
  uint32_t mToneInfoSize = 0;
  TRect<double> mSelection;
  uint32_t mRowsFilled = 0;
  const SCMMProfInfo* mSourceProfile = nullptr;
  const SCMMProfInfo* mDestinationProfile = nullptr;
  CRefCount mRefreshDisable;
  CRefCount mSTADDisable;
  bool mStadAvailable = true;
  bool mVisible = true;
  uint32_t mPending = 0;
  bool mRawInFile = false;
  bool mDirty = false;
  unsigned char* mRaw = nullptr;
  Rect mBounds;
  uint32_t mRawRowBytes;
  uint32_t mBitsPerSample;
  uint32_t mSamplesPerPixel;
  LGWorld* mOffscreen = nullptr;
  TPoint<unsigned long> mLastPixel;
  CImage* mBaseImage = nullptr;
  bool mSkipAdjust = false;
  unsigned short* m2ndBaseGamma[3] = {nullptr, nullptr, nullptr};
  CMWorldRef mColorWorld = nullptr;
  unsigned char* mVexaCInfo = nullptr;
  FSSpec mFile;
  bool mTableDirty[4] = {false, false, false, false};
  // Blocks of the temporary file this image wrote, and blocks it could not write, kept here.
  bool mBlockWritten[5] = {false, false, false, false, false};
  unsigned char* mHeldBlock[4] = {nullptr, nullptr, nullptr, nullptr};

  static constexpr uint32_t kPendingProcessing = 1;
  static constexpr uint32_t kPendingSTAD = 2;

  // class-wide
  static ImageProcessingCallback sCallback;
  static void* sCallbackUserData1;
  static void* sCallbackUserData2;
  static uint32_t sCallbackLine;
  static unsigned short* s1stGamma;
  static unsigned short* s2ndGamma;
  static unsigned short* sSTADGamma;
  static unsigned short* sHistGamma;
  static CImage* s1stGammaOwner;
  static CImage* s2ndGammaOwner;
  static CImage* sStadGammaOwner;
  static CImage* sHistGammaOwner;
  static short sVRefNum;
  static uint32_t sParID;
  static uint32_t sUniqueNum;
  static char sDeviceName[256];
  static TArray<SImageCreator> sCleators;
};

// Binds a member function of T as the images' progress callback for the binding's lifetime.
template <class T>
class TIPCallback {
 public:
  typedef void (T::*Member)(unsigned long done, unsigned long total, void* user);
  TIPCallback(T* target, Member member, void* user, long lines) : mTarget(target), mMember(member) {
    CImage::SetProcessingCallback(ProcessingCallBack, this, user, lines);
  }
  ~TIPCallback() { CImage::SetProcessingCallback(nullptr, nullptr, nullptr, 20); }
  TIPCallback(const TIPCallback&) = delete;
  TIPCallback& operator=(const TIPCallback&) = delete;

  static void ProcessingCallBack(unsigned long done, unsigned long total, void* binding, void* user) {
    TIPCallback* self = static_cast<TIPCallback*>(binding);
    if (!self || !self->mTarget || !self->mMember) return;
    (self->mTarget->*self->mMember)(done, total, user);
  }

 private:
  T* mTarget;
  Member mMember;
};
