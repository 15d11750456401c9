// Automatic tone and document type of an image. With the recommended colour setting the
// picture is shown through the automatic tone curves, which the tone engine computes from an
// area of the raw rows prepared as the preview would show them, or through the second base
// gamma of the device parameter database when the engine cannot help. A computation is put
// off while the image is hidden and skipped while the area has not changed.
#include <algorithm>
#include <cstring>

#include "AdaptiveGamma.h"
#include "CImage.h"
#include "CMultiCropThread.h"
#include "CParamDB.h"
#include "MacMemory.h"
#include "StReadParamFile.h"
#include "UException.h"
#include "ValueHelpers.h"
#include "kImg_Zoom.h"
#include "kNewPtr.h"

namespace {

// Stays inside this file: the handlers of the functions that throw it turn it into false or a null
// pointer.
constexpr short kErrEmptyArea = -20005;
constexpr long kStadMinimumSide = 50;

OSErr MemoryError() { return MemError() ? MemError() : memFullErr; }

// Throws instead of returning null, so it has to be called inside a try block that disposes of
// whatever is already held.
unsigned char* NewPixels(unsigned long size) {
  unsigned char* p = reinterpret_cast<unsigned char*>(kNewPtr(long(size)));
  ThrowIfNil_(p);
  return p;
}

void Dispose(unsigned char*& p) {
  kDisposePtr(reinterpret_cast<char*>(p));
  p = nullptr;
}

// Next multiple of four: 301 becomes 304, while 300 stays as it is.
uint32_t RoundUp4(uint32_t n) { return (n + 3) & ~3u; }

// Resamples packed pixels to at least the engine's smallest side; the old block on success.
bool Enlarge(SImageParam& band) {
  // Each side is raised on its own, so the proportions may change: 30 by 200 becomes 50 by 200.
  const long w = std::max<long>(band.width, kStadMinimumSide), h = std::max<long>(band.height, kStadMinimumSide);
  const uint32_t pitch = RoundUp4(uint32_t(w) * band.bitsPerPixel / 8);
  kZoomInfo* zoom = nullptr;
  if (kImg_ZoomOpen(&zoom, w, h, band.width, band.height, band.bitsPerPixel) != 0) return false;
  unsigned char* out = reinterpret_cast<unsigned char*>(kNewPtr(long(pitch) * h));
  long y = 0;
  bool ok = out != nullptr;
  for (uint32_t row = 0; ok && row < band.height; ++row) {
    long ready = 0;
    ok = kImg_ZoomSend(zoom, band.data + size_t(row) * band.rowBytes, &ready) == 0;
    while (ok && ready > 0 && y < h) ok = kImg_ZoomRead(zoom, out + size_t(y++) * pitch, &ready) == 0;
  }
  kImg_ZoomClose(&zoom);
  // Success needs exactly h output rows. Otherwise the new block is disposed of and band still
  // describes the old pixels, so the caller can go on with them.
  if (!ok || y != h) {
    kDisposePtr(reinterpret_cast<char*>(out));
    return false;
  }
  // The old pixels are released here, so band.data must be a block from kNewPtr that nobody else
  // holds.
  kDisposePtr(reinterpret_cast<char*>(band.data));
  band = SImageParam{band.bitsPerPixel, uint32_t(w), uint32_t(h), pitch, out};
  return true;
}

}  // namespace

// The pointers handed out lead into the database record and are not copies, so callers must not
// dispose of them. Outside colour modes the three share one curve, and without a record they are
// null.
void CImage::Get2ndBaseGamma(unsigned short** red, unsigned short** green, unsigned short** blue) {
  const bool colour = IsColorMode(mColorMode);
  const SPDBHeader key{kPDBKindIdModeResolution, uint16_t(mImageClass == 1 || mImageClass == 2 ? 1 : 0),
                       uint32_t(colour ? 2 : 1), uint8_t(IsNegativeFilm() ? 1 : 0), kPDB2ndGamma8};
  CParamDB* db = CParamDB::GetDB();
  unsigned short* data = db ? static_cast<unsigned short*>(db->GetData(key)) : nullptr;
  if (red) *red = data;
  if (green) *green = data && colour ? data + kToneCurveEntries : data;
  if (blue) *blue = data && colour ? data + 2 * kToneCurveEntries : data;
}

void CImage::ApplySTADGamma(unsigned char on, unsigned char reprocess) {
  mStadMode = on != 0;
  // The base curves are fetched again on switching off, because the colour mode or film kind they
  // depend on may have changed since they were stored.
  if (!mStadMode) Get2ndBaseGamma(&m2ndBaseGamma[0], &m2ndBaseGamma[1], &m2ndBaseGamma[2]);
  if (reprocess) ImageProcessing(0, GetHeight(), 1, 1);
}

// Fills the shared table sSTADGamma for an area and returns true also when the work was put off or
// not needed. False means that the engine failed and the table holds substitute curves.
bool CImage::AdaptiveGammaGenerate(TRect<double>* area, unsigned char force, unsigned char deskew) {
  if (mSTADDisable.Get() > 0) return true;
  TRect<double> wanted = area ? *area : TRect<double>();
  // A hidden image only notes the area. Realize passes force, so the same test does not put the
  // work off a second time.
  if (!force && !mVisible) {
    mPending |= kPendingSTAD;
    mPendingStadArea = Rect(wanted);
    return true;
  }
  bool result = true;
  unsigned char* pixels = nullptr;
  try {
    // The area in image pixels, clipped to the rows filled on every side.
    const TRect<double> image(0, 0, GetWidth(), GetImageHeight());
    if (wanted.IsEmpty()) wanted = image;
    wanted = wanted.SectRect(image);
    if (wanted.IsEmpty()) Throw_(kErrEmptyArea);
    const Rect asRect = Rect(wanted);
    const bool same = std::memcmp(&asRect, &mLastStadArea, sizeof asRect) == 0;
    // A deskewed run is computed even for the same area, because the remembered rectangle does not
    // tell whether the pixels were straightened.
    if (deskew || !same) {
      StReadParamFile param;
      if (!param.GetData()) Throw_(MemoryError());
      if (param.GetError()) Throw_(param.GetError());
      ThrowIfOSErr_(UseSTADGamma(false));
      mTableDirty[kSTADGamma] = true;
      tagSTAD_IMAGE_INFO info{};
      pixels = MakeStadImageInfo(short(mResolution), &wanted, info, deskew, nullptr);
      ThrowIfNil_(pixels);
      // Set only now because MakeStadImageInfo resets the whole structure before filling it in.
      info.GammaInputBits = info.GammaOutputBits = 16;
      if (!sSTADGamma) Throw_(memFullErr);
      const uint8_t request = 0;
      tagSTAD_GAMMA_INFO gamma{};
      if (const uint32_t err = ::AdaptiveGammaGenerate(&request, sDeviceName, &info, pixels, &gamma, sSTADGamma,
                                                       param.GetDataSize(), param.GetData()))
        Throw_(ExceptionCode(err & 0xFF));
      // When the engine made a single curve, it is copied to the other two places, since readers
      // of the table expect three consecutive curves. The factor 2 is the size of a 16-bit entry.
      if (gamma.NumberOfGammaTable == 1) {
        std::memcpy(sSTADGamma + kToneCurveEntries, sSTADGamma, kToneCurveEntries * 2);
        std::memcpy(sSTADGamma + 2 * kToneCurveEntries, sSTADGamma, kToneCurveEntries * 2);
      }
      // After a deskewed run an empty rectangle is stored, so that a plain request for the same
      // area is computed afresh and does not reuse the deskewed curves.
      mLastStadArea = deskew ? Rect{0, 0, 0, 0} : asRect;
    }
  } catch (const LException&) {
    // The base curves stand in; with no record, linear curves.
    if (!m2ndBaseGamma[0] || !m2ndBaseGamma[1] || !m2ndBaseGamma[2])
      Get2ndBaseGamma(&m2ndBaseGamma[0], &m2ndBaseGamma[1], &m2ndBaseGamma[2]);
    if (UseSTADGamma(false) == noErr && sSTADGamma) {
      mTableDirty[kSTADGamma] = true;
      for (int c = 0; c < 3; ++c) {
        unsigned short* curve = sSTADGamma + c * kToneCurveEntries;
        if (m2ndBaseGamma[c])
          std::memcpy(curve, m2ndBaseGamma[c], kToneCurveEntries * 2);
        else
          MakeLinearCurve(curve, kToneCurveEntries);
      }
    }
    // Forgets the area, so that the next request tries the engine again and does not take the
    // substitute curves for a finished result.
    mLastStadArea = Rect{0, 0, 0, 0};
    result = false;
  }
  // Reached after success and failure alike: the pixels are released and the pending bit is
  // cleared, so Realize does not repeat a failed attempt by itself.
  Dispose(pixels);
  mPending &= ~kPendingSTAD;
  return result;
}

void CImage::Realize() {
  if (!(mPending & kPendingSTAD)) return;
  TRect<double> area(mPendingStadArea);
  AdaptiveGammaGenerate(&area, 1, 0);
}

void CImage::GetSTADGamma(unsigned short** red, unsigned short** green, unsigned short** blue) {
  // In this mode the base curves are given out only if three pointers are asked for; with one of
  // them null, the arguments stay untouched.
  if (!mStadMode) {
    if (red && green && blue) Get2ndBaseGamma(red, green, blue);
    return;
  }
  if (mPending & kPendingSTAD) {
    TRect<double> area(mPendingStadArea);
    // Not forced, so for a hidden image this just notes the area again, and the table is handed
    // out as it stands.
    AdaptiveGammaGenerate(&area, 0, 0);
  }
  const bool ok = UseSTADGamma(true) == noErr && sSTADGamma;
  if (red) *red = ok ? sSTADGamma : nullptr;
  if (green) *green = ok ? sSTADGamma + kToneCurveEntries : nullptr;
  if (blue) *blue = ok ? sSTADGamma + 2 * kToneCurveEntries : nullptr;
}

void CImage::CopyStadGamma(CImage* other) {
  if (!other) return;
  // Called for its effect and not for pointers: with automatic tone on, it carries out a pending
  // computation and brings the curves into use before the other image is told.
  GetSTADGamma(nullptr, nullptr, nullptr);
  other->SetSTADGamma(nullptr);
}

// Prepares an area of the raw rows for the tone engine, fills in info and returns a block that the
// caller must dispose of. Null means failure, with nothing left allocated.
unsigned char* CImage::MakeStadImageInfo(short resolution, TRect<double>* area, tagSTAD_IMAGE_INFO& info,
                                         unsigned char deskew, SScanFlow* flow) {
  SImageParam band{};
  try {
    if (!area) Throw_(paramErr);
    const TRect<double> image(0, 0, GetWidth(), GetHeight());
    const TRect<double> inside = area->SectRect(image);
    if (inside.IsEmpty()) Throw_(kErrEmptyArea);
    const uint32_t width = uint32_t(inside.Width()), height = uint32_t(inside.Height());
    const uint32_t bpp = mBitsPerSample * mSamplesPerPixel;
    SetScanFlow(flow);
    if (!mFlowValid) Throw_(kErrNoScanFlow);
    // GetRawData fills a block of its own, with packed rows, so the steps below can work in place
    // without touching the raw image.
    band = SImageParam{bpp, width, height, width * (bpp / 8), nullptr};
    band.data = NewPixels(band.rowBytes * height);
    const unsigned long left = static_cast<unsigned long>(inside.left), top = static_cast<unsigned long>(inside.top);
    GetRawData(band.data, left, top, width, height);

    // Straightening is done on 8-bit samples, so deeper pixels are reduced first. If it fails, the
    // area goes on as it is.
    if (deskew && !mSkipAdjust) {
      if (band.bitsPerPixel == 16 || band.bitsPerPixel == 48) {
        UImage::Do16bitTo8bit(&band, false);
        band.bitsPerPixel /= 2;
        band.rowBytes = band.width * (band.bitsPerPixel / 8);
      }
      const uint32_t mode = band.bitsPerPixel == 8 ? 1 : 3;
      const SMCImageInfo source{mode, band.width, band.height, band.rowBytes, uint32_t(Reso_(mResolution)),
                                uint32_t(Reso_(mResolution)), uint32_t(left), uint32_t(top), band.data};
      SPoly poly{inside, {inside.TopLeft(), inside.BottomLeft(), inside.BottomRight(), inside.TopRight()}};
      SMCImageInfo adjusted{};
      if (CMultiCropThread::DoAdjustImage(poly, source, adjusted, 1) == 0 && adjusted.pixels) {
        // The old block is released only after the straightened one has arrived, because until
        // then it is both the input and the fallback.
        kDisposePtr(reinterpret_cast<char*>(band.data));
        band = SImageParam{mode == 1 ? 8u : 24u, adjusted.width, adjusted.height, adjusted.rowBytes,
                           adjusted.pixels};
      } else {
        kDisposePtr(reinterpret_cast<char*>(adjusted.pixels));  // the undeskewed area goes on
      }
    }
    if (mFlow.degamma == 3) {
      // The null work block lets DoDegamma return a block of its own. The old pointer is kept to
      // tell whether that happened and to release it just in that case.
      unsigned char* old = band.data;
      ThrowIfOSErr_(DoDegamma(&band, nullptr, 0));
      if (band.data != old) kDisposePtr(reinterpret_cast<char*>(old));
    }
    if (mImageClass == 1) {
      ThrowIfOSErr_(Use1stGamma(true));
      unsigned short* t = s1stGamma;
      if (t) UImage::DoApply16bitUserGamma(&band, t, t + kToneCurveEntries, t + 2 * kToneCurveEntries);
    }
    if (mFlow.softMasking && IsColorMode(mColorMode)) ThrowIfOSErr_(DoSoftMasking(&band));
    if (mFlow.colorToGray && (band.bitsPerPixel == 24 || band.bitsPerPixel == 48)) {
      const SImageParam source = band;
      const bool wide = mColorMode == kColorModeGray16;
      band.bitsPerPixel = wide ? 16 : 8;
      band.rowBytes = band.width * (wide ? 2 : 1);
      UImage::DoColorToGray(source, band, mFlow.colorToGray == 2);
    }
    if (band.width < kStadMinimumSide || band.height < kStadMinimumSide) Enlarge(band);  // a failure is no failure
    // Rows are repacked when their length is no multiple of four, or when a 48-bit band belongs to
    // a mode other than colour. In the second case only the first sample is kept: pixel x moves
    // from byte 6 * x to byte 2 * x. A width of 101 then gives 202 bytes, padded to 204.
    if (band.rowBytes % 4 != 0 || (band.bitsPerPixel == 48 && !IsColorMode(mColorMode))) {
      const bool redOnly = band.bitsPerPixel == 48 && !IsColorMode(mColorMode);
      const uint32_t pitch = redOnly ? RoundUp4(band.width * 2) : RoundUp4(band.rowBytes);
      unsigned char* out = NewPixels(pitch * band.height);
      for (uint32_t y = 0; y < band.height; ++y) {
        const unsigned char* s = band.data + size_t(y) * band.rowBytes;
        unsigned char* d = out + size_t(y) * pitch;
        if (!redOnly) {
          std::memcpy(d, s, band.width * (band.bitsPerPixel / 8));
          continue;
        }
        for (uint32_t x = 0; x < band.width; ++x) std::memcpy(d + 2 * x, s + 6 * x, 2);
      }
      kDisposePtr(reinterpret_cast<char*>(band.data));
      band.data = out;
      band.rowBytes = pitch;
      if (redOnly) band.bitsPerPixel = 16;
    }
    const bool colourPixels = band.bitsPerPixel == 24 || band.bitsPerPixel == 48;
    info = tagSTAD_IMAGE_INFO{};
    info.DevTypeOption = mImageClass == 0 ? 0x1080 : IsNegativeFilm() ? 0x3200 : 0x3100;
    info.SamplesPerPixel = colourPixels ? 3 : 1;
    info.BitsPerSample = band.bitsPerPixel == 16 || band.bitsPerPixel == 48 ? 16 : 8;
    info.SampleByteOrder = 1;
    info.ColorOrder = 1;
    info.ImageWidth = band.width;
    info.BytesPerLine = band.rowBytes;
    info.ImageLength = band.height;
    // A negative resolution is raised to 0 first, since the conversion to unsigned would turn it
    // into a huge value.
    info.XResolution = info.YResolution = uint32_t(Reso_(static_cast<unsigned long>(std::max<short>(resolution, 0))));
    info.AreaWidth = band.width;
    info.AreaLength = band.height;
    return band.data;
  } catch (const LException&) {
    kDisposePtr(reinterpret_cast<char*>(band.data));
    return nullptr;
  }
}

// Returns 0 when the area cannot be prepared, the parameter file cannot be read or the engine
// reports an error. An empty area stands for the whole image.
uint16_t CImage::GetDocumentType(short resolution, const Rect& area, SScanFlow* flow) {
  TRect<double> wanted(area);
  if (wanted.IsEmpty()) wanted = TRect<double>(0, 0, GetWidth(), GetHeight());
  tagSTAD_IMAGE_INFO info{};
  unsigned char* pixels = MakeStadImageInfo(resolution, &wanted, info, 0, flow);
  if (!pixels) return 0;
  info.GammaInputBits = info.GammaOutputBits = 16;
  uint16_t type = 0;
  {
    StReadParamFile param;
    if (!param.GetData() || param.GetError() ||
        DocumentTypeRecognize(0, sDeviceName, &info, pixels, &type, param.GetDataSize(), param.GetData()) != 0)
      type = 0;
  }
  Dispose(pixels);
  return type;
}
