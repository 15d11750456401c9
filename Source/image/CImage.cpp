/*
 * Keeps an image's display settings and raw rows, and decides when the picture has to be made
 * again. Setters store the new value, raise mDirty when the result is affected, and on request run
 * ImageProcessing over the full height. Raw rows lie in one block that SetRawData allocates on
 * first need, or are reached through an attached base image. The statics hold what images share:
 * tone tables with their owners, the progress callback, the temporary files' place and the creator
 * registry.
 */
#include "CImage.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "LGWorld.h"
#include "kNewPtr.h"

ImageProcessingCallback CImage::sCallback = nullptr;
void* CImage::sCallbackUserData1 = nullptr;
void* CImage::sCallbackUserData2 = nullptr;
uint32_t CImage::sCallbackLine = 20;
unsigned short* CImage::s1stGamma = nullptr;
unsigned short* CImage::s2ndGamma = nullptr;
unsigned short* CImage::sSTADGamma = nullptr;
unsigned short* CImage::sHistGamma = nullptr;
CImage* CImage::s1stGammaOwner = nullptr;
CImage* CImage::s2ndGammaOwner = nullptr;
CImage* CImage::sStadGammaOwner = nullptr;
CImage* CImage::sHistGammaOwner = nullptr;
short CImage::sVRefNum = 0;
uint32_t CImage::sParID = 0;
uint32_t CImage::sUniqueNum = 0;
char CImage::sDeviceName[256] = {};
TArray<SImageCreator> CImage::sCleators;

CImage::CImage(const Rect& bounds, long resolution, long bitsPerSample, long samplesPerPixel, long rotation,
               EImageClass imageClass, long mirror)
    : mImageClass(imageClass),
      mResolution(uint32_t(resolution)),
      mDefaultRotation(uint32_t(rotation)),
      mRotation(uint32_t(rotation)),
      mMirror(mirror != 0),
      mBounds(bounds),
      mBitsPerSample(uint32_t(bitsPerSample)),
      mSamplesPerPixel(uint32_t(samplesPerPixel)) {
  // Reversed bounds count as width 0, giving a row size of 0, which SetRawData takes as nothing to
  // store. 100 pixels of three 8-bit samples give 300.
  const long width = std::max<long>(0, GetWidth());
  mRawRowBytes = uint32_t(bitsPerSample / 8 * samplesPerPixel * width);
  char name[32];
  const int n = std::snprintf(name, sizeof name, "~LFI_%04u.tmp", unsigned(sUniqueNum++ % 10000));
  mFile.vRefNum = sVRefNum;
  mFile.parID = SInt32(sParID);
  // FSSpec names are Pascal strings: the length, 13 here, goes in byte 0 and no terminator is
  // copied.
  mFile.name[0] = static_cast<unsigned char>(n);
  std::memcpy(mFile.name + 1, name, size_t(n));
}

// mBaseImage is not deleted, so an attached base stays with whoever attached it.
CImage::~CImage() {
  ReleaseTables();
  if (mColorWorld) cmm_Close(mColorWorld);
  kDisposePtr(reinterpret_cast<char*>(mVexaCInfo));
  kDisposePtr(reinterpret_cast<char*>(mRaw));
  kDisposePtr(reinterpret_cast<char*>(mToneInfo));
  for (unsigned char*& held : mHeldBlock) kDisposePtr(reinterpret_cast<char*>(held));
  delete mOffscreen;
  FSpDelete(&mFile);
}

// ---- settings ----------------------------------------------------------------------------------

void CImage::ProcessForSetting(bool changed, bool process) {
  // The mark is raised here but not lowered, and processing runs on request even when nothing
  // changed.
  if (changed) mDirty = true;
  if (process) ImageProcessing(0, GetHeight(), 1, 1);
}

void CImage::ConvertColor(EColorMode mode, bool process) {
  // Modes are compared by class, so a switch between two modes that agree in both tests does not
  // mark the image dirty.
  bool changed = IsColorMode(mode) != IsColorMode(mColorMode);
  if (!changed) changed = IsBackWhiteMode(mode) != IsBackWhiteMode(mColorMode);
  mColorMode = mode;
  mLastStadArea = Rect{0, 0, 0, 0};
  ProcessForSetting(changed, process);
}

void CImage::SetThreshold(unsigned long threshold, bool process) {
  const bool bw = IsBackWhiteMode(mColorMode);
  // Outside black-and-white the threshold is stored without marking or processing; ConvertColor
  // marks the image itself when it later enters that mode.
  const bool changed = threshold != mThreshold && bw;
  mThreshold = uint32_t(threshold);
  ProcessForSetting(changed, process && bw);
}

void CImage::SetColorSetting(EColorSetting setting, bool process, const SCMMProfInfo* source,
                             const SCMMProfInfo* destination) {
  const bool changed = setting != mColorSetting;
  mColorSetting = setting;
  if (setting == kColorSettingColorSync) SetColorSyncProfiles(source, destination);
  mLastStadArea = Rect{0, 0, 0, 0};
  ProcessForSetting(changed, process);
}

void CImage::SetColorSyncProfiles(const SCMMProfInfo* source, const SCMMProfInfo* destination) {
  // The profiles are kept as pointers, so they must outlive their use by this image.
  mSourceProfile = source;
  mDestinationProfile = destination;
}

void CImage::SetUnsharp(bool on, bool process) {
  const bool changed = on != mUnsharp;
  mUnsharp = on;
  ProcessForSetting(changed, process);
}

void CImage::SetVEXAC(EVexaC level, bool process, unsigned char drawPartial) {
  // Does not go through ProcessForSetting because that passes a fixed 1 where the caller's
  // drawPartial is needed.
  if (level != mVexaC) mDirty = true;
  mVexaC = level;
  if (process) ImageProcessing(0, GetHeight(), 1, drawPartial);
}

void CImage::NegaPosiImage(bool on, bool process) {
  const bool changed = on != mNegaPosi;
  mNegaPosi = on;
  ProcessForSetting(changed, process);
}

void CImage::MirrorImage(bool on, bool process, long* rotation) {
  const bool changed = on != mMirror;
  mMirror = on;
  // Passing null also leaves mRotation as it was; otherwise a changed mirror turns 1 into 3 and 3
  // into 1.
  if (rotation) {
    // A mirrored quarter turn is the other quarter turn.
    if (changed && (mRotation == 1 || mRotation == 3)) mRotation = 4 - mRotation;
    *rotation = long(mRotation);
  }
  ProcessForSetting(changed, process);
}

void CImage::RotateImage(long rotation, unsigned char process) {
  const bool changed = uint32_t(rotation) != mRotation;
  mRotation = uint32_t(rotation);
  ProcessForSetting(changed, process != 0);
}

void CImage::SetToneInfo(void* bytes, long size) {
  if (!bytes || size <= 0) return;
  // The first call fixes the block's size. After a first record of 412 bytes, one of 500 is cut to
  // 412, and a shorter one leaves the old tail in place.
  if (!mToneInfo) {
    mToneInfo = reinterpret_cast<unsigned char*>(kNewPtr(size));
    if (!mToneInfo) return;
    mToneInfoSize = uint32_t(size);
  }
  std::memcpy(mToneInfo, bytes, size_t(std::min<long>(size, long(mToneInfoSize))));
}

// ---- raw rows ----------------------------------------------------------------------------------

short CImage::SetRawData(long first, long last, unsigned char* rows) {
  const long height = GetHeight();
  if (height <= 0 || mRawRowBytes == 0) return noErr;
  LoadRawImage();
  if (!mRaw) {
    mRaw = reinterpret_cast<unsigned char*>(kNewPtr(long(mRawRowBytes) * height));
    if (!mRaw) return memFullErr;
    // Rows not yet delivered hold 0xFF, the highest sample value, instead of stray memory.
    std::memset(mRaw, 0xFF, size_t(mRawRowBytes) * size_t(height));
  }
  first = std::max<long>(first, 0);
  last = std::min(last, height);
  if (!rows || first >= last) return noErr;
  // rows points at row 0 of a whole-image buffer, not at row first: with first 10 and 300-byte
  // rows, both sides start at byte 3000.
  std::memcpy(mRaw + size_t(first) * mRawRowBytes, rows + size_t(first) * mRawRowBytes,
              size_t(last - first) * mRawRowBytes);
  return noErr;
}

unsigned char* CImage::GetRawImage() {
  if (!mBaseImage) return mRaw;
  unsigned char* base = mBaseImage->GetRawImage();
  if (!base) return nullptr;
  // mBounds is in the base's pixels. With top 2, left 10 and a base of 300-byte rows of three
  // 8-bit samples, the offset is 600 + 30 = 630. Rows must then be stepped by GetRowBytes, which
  // gives the base's pitch.
  return base + size_t(mBounds.top) * mBaseImage->GetRowBytes() +
         size_t(mBounds.left) * (mBaseImage->mBitsPerSample / 8) * mBaseImage->mSamplesPerPixel;
}

unsigned long CImage::GetRowBytes() const { return mBaseImage ? mBaseImage->GetRowBytes() : mRawRowBytes; }

unsigned long CImage::GetRawDataSize(unsigned long width, unsigned long height) const {
  if (height == 0) height = GetHeight();
  const unsigned long row = width == 0 ? mRawRowBytes : mSamplesPerPixel * width * mBitsPerSample / 8;
  return height * row;
}

void CImage::GetRawData(unsigned char* destination, unsigned long x, unsigned long y, unsigned long width,
                        unsigned long height) {
  if (width == 0) width = GetWidth();
  if (height == 0) height = GetHeight();
  if (!destination || width == 0 || height == 0) return;
  LoadRawImage();
  const unsigned char* raw = GetRawImage();
  if (!raw) return;
  // A request reaching past an edge is refused whole, not clipped, and destination stays
  // untouched.
  if (x + width > static_cast<unsigned long>(GetWidth()) || y + height > static_cast<unsigned long>(GetHeight())) return;
  const unsigned long pixel = mSamplesPerPixel * mBitsPerSample / 8, pitch = GetRowBytes();
  // Output rows are packed at width * pixel bytes, while source rows are stepped by pitch.
  for (unsigned long r = 0; r < height; ++r)
    std::memcpy(destination + r * width * pixel, raw + (y + r) * pitch + x * pixel, width * pixel);
}

CImage* CImage::DetachBaseImage() {
  CImage* base = mBaseImage;
  mBaseImage = nullptr;
  return base;
}

// ---- visibility --------------------------------------------------------------------------------

void CImage::SetVisible(unsigned char show) {
  const bool wasHidden = !mVisible;
  mVisible = show != 0;
  // Postponed work is taken up only on the change from hidden to visible.
  if (!wasHidden || !mVisible) return;
  // Automatic tone goes before the image pass so that the pass can use its curves; mPending is
  // read afresh afterwards.
  if (mPending & kPendingSTAD) {
    TRect<double> area(mPendingStadArea);
    AdaptiveGammaGenerate(&area, 0, 0);
  }
  if (mPending & kPendingProcessing) ImageProcessing(0, GetHeight(), 1, 1);
}

// ---- class-wide --------------------------------------------------------------------------------

void CImage::SetProcessingCallback(ImageProcessingCallback callback, void* user1, void* user2, long lines) {
  sCallback = callback;
  sCallbackUserData1 = user1;
  sCallbackUserData2 = user2;
  // A count of 0 or less becomes 1, so the interval is never zero.
  sCallbackLine = uint32_t(std::max<long>(lines, 1));
}

void CImage::SetDeviceName(const char* name) {
  if (!name) name = "";
  std::strncpy(sDeviceName, name, sizeof sDeviceName - 1);
  // strncpy writes no terminator when the name fills all 255 bytes, so the last byte is set here.
  sDeviceName[sizeof sDeviceName - 1] = 0;
}

void CImage::Register(unsigned long type, CImage* (*creator)(unsigned char*)) {
  // TArray positions start at 1, so the loop includes GetCount() itself.
  for (ArrayIndexT i = 1; i <= sCleators.GetCount(); ++i) {
    SImageCreator entry{};
    if (sCleators.FetchItemAt(i, entry) && entry.type == type) return;  // the first one stays
  }
  sCleators.AddItem(SImageCreator{uint32_t(type), creator});
}
