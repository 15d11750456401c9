// Raw rows through the image's stages into its offscreen, band by band. The scan-flow row says
// which stages run: degamma (word 6), software masking (7), grey (9), the tone stage (8) and
// black and white (10). Colour restoration and the unsharp mask need the whole image, so they
// run only on the last band of a complete run, which then draws once. The read-outs (histograms,
// the colour under the eyedropper) run the same band stages on a copy with the histogram curves
// standing in for the tone curves.
#include <algorithm>
#include <cstring>

#include "Ausm.h"
#include "CImage.h"
#include "LGWorld.h"
#include "MacMemory.h"
#include "StReadParamFile.h"
#include "UException.h"
#include "VEXAC.h"
#include "ValueHelpers.h"
#include "kImg_Zoom.h"
#include "kNewPtr.h"

namespace {

// DoSoftGamma branches on these values of the flow row's toneCurves word. 5 swaps the tone curves
// for the histogram curves and is what ReadOut forces for its run, 4 applies the base curves
// alone, and 3 selects the fixed curve when the setting is ColorSync.
constexpr uint32_t kToneModeHistogram = 5;
constexpr uint32_t kToneModeBaseAlone = 4;
constexpr uint32_t kToneModeGamma18 = 3;
constexpr short kErrAdvUSM = -20005;


// Falls back to memFullErr when MemError reports zero, so that a throw after a failed allocation
// cannot carry noErr and be returned as success.
OSErr MemoryError() { return MemError() ? MemError() : memFullErr; }

// Whole bytes in a pixel: 48 bits give 6 and 8 bits give 1. Bit-packed pixels give 0, so a left
// offset worked out from it stays at the start of the row.
uint32_t BytesPerPixel(uint32_t bitsPerPixel) { return bitsPerPixel == 1 ? 0 : bitsPerPixel / 8; }

// Puts a value into the image's own copy of the flow row for a scope.
class StFlowWord {
 public:
  // The old value is saved in the initialiser list, before the body overwrites the word, and the
  // destructor puts it back on any way out of the scope. Copying is deleted because a second
  // object would restore the word again at a later moment.
  StFlowWord(uint32_t& word, uint32_t value) : mWord(word), mSaved(word) { word = value; }
  ~StFlowWord() { mWord = mSaved; }
  StFlowWord(const StFlowWord&) = delete;
  StFlowWord& operator=(const StFlowWord&) = delete;

 private:
  uint32_t& mWord;
  uint32_t mSaved;
};

// Clips an area to an image of that width and height.
bool ClipArea(long width, long height, long& left, long& top, long& right, long& bottom) {
  // Clips in place and returns false when nothing is left; the four values are changed even then.
  // For a width of 100, left -5 and right 120 become 0 and 100, while left 100 fails because 100 <
  // 100 is false.
  left = std::max<long>(left, 0);
  top = std::max<long>(top, 0);
  right = std::min(right, width);
  bottom = std::min(bottom, height);
  return left < right && top < bottom;
}

}  // namespace

// ---- the flow row ------------------------------------------------------------------------------

void CImage::SetScanFlow(const SScanFlow* row) {
  // A null row means that the key is built from the image's own class, colour setting and colour
  // mode, then looked up in the scan-flow table. A given row is taken as it is, without looking at
  // those settings.
  if (!row) {
    SFlowHeader key{};
    if (mImageClass <= 1) {
      key.flowKind = FlowColorSetting(mColorSetting, mColorMode);
    } else {
      key.flowKind = mColorSetting == kColorSettingColorSync ? 4 : mColorSetting == kColorSettingNone ? 5 : 3;
    }
    key.film = mImageClass == 1 || mImageClass == 2 ? 1 : 0;
    key.pixelTypeMask = IsColorMode(mColorMode) ? 1 : IsGrayMode(mColorMode) ? 16 : 4096;
    const CScanFlow* flow = CScanFlow::GetScanFlow();
    row = flow ? flow->Get(key) : nullptr;
  }
  // When no row is found, mFlow keeps its former contents, so mFlowValid has to be tested before
  // the words in mFlow are used.
  mFlowValid = row != nullptr;
  if (row) mFlow = *row;
}

// ---- the run -----------------------------------------------------------------------------------

long CImage::ImageProcessing(long first, long last, unsigned char firstGamma, unsigned char drawPartial) {
  // A disabled refresh returns without noting anything, whereas a hidden image sets the processing
  // bit in mPending so that the work is known to be owed. Both return 0, the same value as a
  // successful run.
  if (mRefreshDisable.Get() > 0) return 0;
  if (!mVisible) {
    mPending |= kPendingProcessing;
    return 0;
  }
  LoadRawImage();
  unsigned char* raw = GetRawImage();
  if (!raw) return 0;
  const long height = GetHeight(), width = GetWidth();
  first = std::max<long>(first, 0);
  last = std::min(last, height);
  if (first >= last) return 0;
  const long total = last - first;
  // With a progress callback the range is cut into bands of sCallbackLine rows, otherwise it is
  // one band. For 100 rows and 32 lines a band, the bands are 32, 32, 32 and 4 rows.
  long bandHeight = sCallback ? long(sCallbackLine) : total;
  // Comparing the counts is enough: first and last were clipped to the image, so total equals
  // height only when the range is 0 to height.
  const bool partial = height != total;
  // Six bytes a pixel hold the widest format, three 16-bit samples, so degamma can widen an 8-bit
  // band without outgrowing the block. It covers the whole range and not one band, because the
  // whole-image stages need the finished rows together.
  StKNewPtr work(total * width * 6);
  if (!work.Get()) return 0;

  const bool colour = IsColorMode(mColorMode);
  // Matching and colour restoration exclude each other: restore below is false as soon as match is
  // true.
  const bool match = colour && mColorSetting == kColorSettingColorSync;
  const bool restore = colour && !match && mVexaC != kVexaCOff;
  // Images of class 1 are sharpened even when the user did not ask for it; DoAdvUSM gets the flag
  // and picks another selector value for that case.
  const bool forcedSharpen = mImageClass == 1 && !mUnsharp;
  const bool sharpen = !IsBackWhiteMode(mColorMode) && (mUnsharp || forcedSharpen);
  const uint32_t rawBitsPerPixel = mBitsPerSample * mSamplesPerPixel;
  const unsigned long rawPitch = GetRowBytes();

  long result = 0;
  bool outstanding = false;
  unsigned char* position = work.Get();
  for (long row = first; row < last; row += bandHeight) {
    if (sCallback) bandHeight = std::min<long>(last - row, sCallbackLine);
    const bool lastBand = row + bandHeight == last;
    // The flow row is looked up and the colour world opened only for the band that starts at row
    // 0. A run starting further down relies on what an earlier run left in mFlow, mFlowValid and
    // mColorWorld, so strips of one picture must be processed from the top.
    if (row == 0) {
      SetScanFlow(nullptr);
      if (match) {
        if (mColorWorld) cmm_Close(mColorWorld);
        mColorWorld = nullptr;
        cmm_Open(mSourceProfile, mDestinationProfile, &mColorWorld);
      }
    }
    if (!mFlowValid) {
      // No row serves these settings: nothing is drawn from an unknown road.
      result = kErrNoScanFlow;
      outstanding = true;
      break;
    }
    if (sCallback) sCallback(row - first, total, sCallbackUserData1, sCallbackUserData2);

    // The band first describes the raw rows where they lie, with the raw pitch.
    // ImageProcessingSelf then repoints it at the work block and updates its depth and pitch, so
    // the code below must read the band and not the raw values.
    SImageParam band{rawBitsPerPixel, uint32_t(width), uint32_t(bandHeight), uint32_t(rawPitch),
                     raw + size_t(row) * rawPitch};
    short err = ImageProcessingSelf(&band, position, width * 6, firstGamma);
    if (!err && match) err = DoColorSync(mColorWorld, &band);
    if (err) {
      // The band is left undrawn and the picture stays to be made again.
      result = err;
      outstanding = true;
      break;
    }
    if (mFlow.convertBW) {
      // The source descriptor is copied first because band is rewritten to one packed byte a pixel
      // before the call, while both still point at the same data. Without the copy, the old depth
      // and pitch would be lost.
      const SImageParam source = band;
      band.bitsPerPixel = 8;
      band.rowBytes = uint32_t(width);
      UImage::DoConvertToBW(source, band, mThreshold, ESFConvertBW(mFlow.convertBW), 0);
      band.bitsPerPixel = 8;
    }
    // From here on the bands hold 8-bit samples, as Rotate accepts only 8 or 24 bits a pixel. A
    // 48-bit row of 100 pixels goes from 600 bytes to a packed 300.
    if (band.bitsPerPixel == 16 || band.bitsPerPixel == 48) {
      UImage::Do16bitTo8bit(&band, false);
      band.bitsPerPixel /= 2;
      band.rowBytes = uint32_t(width) * BytesPerPixel(band.bitsPerPixel);
    }
    // The pitch is taken after the last change of format, and position later moves on by it.
    // Finished rows therefore lie back to back with one common pitch, even though the next band
    // needs more room while it is worked on. At 300 bytes a row, a 32-row band moves position by
    // 9600 bytes.
    const uint32_t bandPitch = band.rowBytes;
    long drawFrom = row;
    // Describes the rows of the whole run from the start of the work block. It is only filled
    // completely once the last band is done, which is why it is used there and not earlier.
    SImageParam whole = band;
    whole.data = work.Get();
    whole.height = uint32_t(total);
    if (restore) {
      if (!partial && lastBand) {
        result = DoVEXAC(&whole);
        band = whole;
        drawFrom = first;
        outstanding = false;
      } else {
        outstanding = true;
      }
    }
    // The last band, also that of a partial run, is widened to all rows of the run, so that
    // negation and mirroring pass over the finished rows once. Rows that earlier bands have
    // already drawn are then drawn again from first.
    if (row + bandHeight == last) {
      band = whole;
      if (mNegaPosi) UImage::DoNegaPosi(&band);
      if (mMirror) UImage::DoInversion(&band);
      drawFrom = first;
    }
    // Sharpening comes after negation and mirroring and so works on the picture as it will be
    // shown. A partial run leaves it out and marks the image as outstanding instead.
    if (sharpen) {
      if (!partial && lastBand) {
        band = whole;
        result = DoAdvUSM(&band, forcedSharpen);
        drawFrom = first;
        outstanding = false;
      } else {
        outstanding = true;
      }
    }
    const bool wholeStages = restore || sharpen;
    // Without whole-image stages each band is drawn as it comes. With them, a complete run draws
    // just once: for 100 rows in bands of 32, the band at row 96 draws 100 rows from row 0. A
    // partial run draws unfinished bands only if drawPartial asks for it.
    if ((drawPartial && partial) || !wholeStages || (!partial && lastBand))
      Rotate(&band, uint32_t(drawFrom), band.height);
    position += size_t(bandPitch) * size_t(bandHeight);
  }
  // The colour world lives from the run that holds row 0 to the run that reaches the last row, so
  // it is closed here and not at the end of a strip in between.
  if (last == height && match && mColorWorld) {
    cmm_Close(mColorWorld);
    mColorWorld = nullptr;
  }
  if (sCallback) sCallback(total, total, sCallbackUserData1, sCallbackUserData2);
  // The pending bit is cleared even after a failed band. mDirty is what records that the picture
  // is incomplete, through an error or through a whole-image stage that a partial run left out.
  mPending &= ~kPendingProcessing;
  mDirty = outstanding;
  return result;
}

// Runs the stages on one band and changes the descriptor to fit the result: data, depth and pitch
// may all differ afterwards. Degamma must come first because it moves the pixels into the work
// block, where the later stages can overwrite them. An LException from a stage is turned into a
// return code, so the callers need no handler.
short CImage::ImageProcessingSelf(SImageParam* band, void* work, unsigned long workRowBytes,
                                  unsigned char firstGamma) {
  try {
    ThrowIfOSErr_(DoDegamma(band, work, workRowBytes));
    // The first gamma table holds three curves of kToneCurveEntries values back to back. It
    // applies to class 1 alone, and a missing table leaves the band as it is.
    if (firstGamma && mImageClass == 1) {
      ThrowIfOSErr_(Use1stGamma(true));
      unsigned short* t = s1stGamma;
      if (t) UImage::DoApply16bitUserGamma(band, t, t + kToneCurveEntries, t + 2 * kToneCurveEntries);
    }
    if (mFlow.softMasking && IsColorMode(mColorMode)) ThrowIfOSErr_(DoSoftMasking(band));
    // Bands that already have one sample a pixel skip this. The depth of the samples is kept: 48
    // bits become 16 and 24 become 8, in packed rows.
    if (mFlow.colorToGray && (band->bitsPerPixel == 24 || band->bitsPerPixel == 48)) {
      const SImageParam source = *band;
      const bool wide = band->bitsPerPixel == 48;
      band->bitsPerPixel = wide ? 16 : 8;
      band->rowBytes = band->width * (wide ? 2 : 1);
      UImage::DoColorToGray(source, *band, mFlow.colorToGray == 2);
    }
    if (mFlow.toneCurves) ThrowIfOSErr_(DoSoftGamma(band));
  } catch (const LException& e) {
    return short(e.GetErrorCode());
  }
  return noErr;
}

// With a work block, the result lands there and the raw rows stay untouched. With a null one, kind
// 3 may hand back a block of its own, so such a caller must compare band->data with its old
// pointer and dispose of the old block, as MakeStadImageInfo does.
short CImage::DoDegamma(SImageParam* band, void* work, unsigned long workRowBytes) {
  unsigned char* out = static_cast<unsigned char*>(work);
  switch (mFlow.degamma) {
    case 3: {
      unsigned short* curve = UImage::GetDefDegammaCurve16();
      unsigned char* made = UImage::DoApplyGammaAnd8bitTo16bit(band, curve, curve, curve, out);
      if (!made) return memFullErr;
      // Read before the depth is overwritten below, since both the new depth and the new pitch
      // depend on it. 8 bits become 16 with 2 bytes a pixel, the rest becomes 48 with 6.
      const bool grey = band->bitsPerPixel == 8;
      band->data = made;
      band->bitsPerPixel = grey ? 16 : 48;
      band->rowBytes = band->width * (grey ? 2 : 6);
      return noErr;
    }
    case 1: {
      unsigned char* curve = UImage::GetDefDegammaCurve8();
      if (out) {
        // Packed into the work block first, so an area narrower than its source rows fits.
        const uint32_t packed = band->width * BytesPerPixel(band->bitsPerPixel);
        for (uint32_t y = 0; y < band->height; ++y)
          std::memmove(out + size_t(y) * packed, band->data + size_t(y) * band->rowBytes, packed);
        band->data = out;
        band->rowBytes = packed;
      }
      UImage::DoApply8bitUserGamma(band, curve, curve, curve, nullptr);
      return noErr;
    }
    default: {
      if (!out) return noErr;
      // The stages work in place: the raw rows are never touched.
      const size_t bytes = size_t(band->width) * BytesPerPixel(band->bitsPerPixel);
      // A pitch of zero asks for packed rows, as GetPixel does. ImageProcessing passes width * 6,
      // so 24-bit rows of 100 pixels are copied as 300 bytes each but start 600 bytes apart.
      const unsigned long pitch = workRowBytes ? workRowBytes : bytes;
      for (uint32_t y = 0; y < band->height; ++y)
        std::memmove(out + y * pitch, band->data + size_t(y) * band->rowBytes, bytes);
      band->data = out;
      band->rowBytes = uint32_t(pitch);
      return noErr;
    }
  }
}

short CImage::DoSoftMasking(SImageParam* band) {
  const long id = mImageClass == 1 || mImageClass == 2 ? 1 : 0;
  const bool colour = IsColorMode(mColorMode);
  const SMasking* masking = UImage::GetSoftMaskingData(id, IsNegativeFilm(), colour ? 2 : 1, 0);
  // No masking record for this kind of film is not an error: the band goes on unmasked.
  if (!masking) return noErr;
  if (colour) {
    UImage::DoMaskingImage(band, masking);
    return noErr;
  }
  // Outside colour modes, row 1 of the coefficients is copied over the other rows, so the three
  // results come out alike. This is done on a local copy because the record found is const.
  SMasking greenOnly = *masking;
  for (int c = 0; c < 3; ++c) std::memcpy(greenOnly.coefficient[c], masking->coefficient[1], sizeof greenOnly.coefficient[c]);
  UImage::DoMaskingImage(band, &greenOnly);
  return noErr;
}

short CImage::DoSoftGamma(SImageParam* band) {
  const uint32_t mode = mFlow.toneCurves;
  if (mode == 0) return noErr;
  // Splits a table of three consecutive curves into channel pointers. A null table gives three
  // null pointers, because an offset added to null would look like a valid curve.
  auto curves = [](unsigned short* t, const unsigned short** c) {
    c[0] = t;
    c[1] = t ? t + kToneCurveEntries : nullptr;
    c[2] = t ? t + 2 * kToneCurveEntries : nullptr;
  };
  auto apply = [band](const unsigned short* const* x) { UImage::DoApply16bitUserGamma(band, x[0], x[1], x[2]); };
  // Hands both curve sets to a single call, the tone or histogram curves first and the base curves
  // second.
  auto applyOver = [band](const unsigned short* const* x, const unsigned short* const* y) {
    UImage::DoApply16bitUserGamma(band, x[0], x[1], x[2], y[0], y[1], y[2]);
  };
  const unsigned short* tone[3] = {nullptr, nullptr, nullptr};
  const unsigned short* hist[3] = {nullptr, nullptr, nullptr};
  const unsigned short* base[3] = {nullptr, nullptr, nullptr};

  // Grey and black and white under matching take the road of no correction, as their flow row.
  const uint32_t setting = FlowColorSetting(mColorSetting, mColorMode);
  if (setting == kColorSettingColorSync) {
    // Under matching only the fixed-curve mode changes the band, with one curve for the three
    // channels. The histogram mode forced by ReadOut returns here, so read-outs then show values
    // without a tone curve.
    if (mode != kToneModeGamma18) return noErr;
    const unsigned short* g = UImage::GetSoftGamma18Curve();
    const unsigned short* fixed[3] = {g, g, g};
    apply(fixed);
    return noErr;
  }
  const bool histogram = mode == kToneModeHistogram;
  if (histogram) {
    if (const OSErr err = UseHistGamma(true)) return err;
    curves(sHistGamma, hist);
  } else {
    if (const OSErr err = Use2ndGamma(true)) return err;
    curves(s2ndGamma, tone);
  }
  const unsigned short* const* top = histogram ? hist : tone;
  // With no colour correction the top curves stand alone. The return comes before the base curves
  // are fetched, so a failure to get them cannot matter here.
  if (setting == kColorSettingNone) {
    apply(top);
    return noErr;
  }
  if (mStadMode) {
    if (const OSErr err = UseSTADGamma(true)) return err;
    curves(sSTADGamma, base);
  } else {
    // The base pointers are fetched on first need and kept in the image. One missing pointer is
    // enough to fetch the three again.
    if (!m2ndBaseGamma[0] || !m2ndBaseGamma[1] || !m2ndBaseGamma[2])
      Get2ndBaseGamma(&m2ndBaseGamma[0], &m2ndBaseGamma[1], &m2ndBaseGamma[2]);
    std::copy(m2ndBaseGamma, m2ndBaseGamma + 3, base);
  }
  const bool haveBase = base[0] && base[1] && base[2];
  // Tested only after the base has been chosen, because this mode needs it. If there is none, the
  // band is left unchanged and the call still succeeds.
  if (mode == kToneModeBaseAlone) {
    if (haveBase) apply(base);
    return noErr;
  }
  // Without a base curve set the identity stands in for it.
  if (haveBase)
    applyOver(top, base);
  else
    apply(top);
  return noErr;
}

// ---- colour matching ---------------------------------------------------------------------------

short CImage::DoColorSync(CMWorldRef world, SImageParam* band) {
  // Matching is done on 48-bit bands with an open world; in other cases the band passes through
  // unchanged with noErr, so the caller's run goes on.
  if (!world || !UImage::IsColorSync48bit() || !band || band->bitsPerPixel != 48) return noErr;
  return short(cmm_MatchRows(world, band->data, band->width, band->height, band->rowBytes, 48));
}

// Matches lines of the offscreen itself, in place, since no destination bitmap is given. The range
// counts offscreen lines and is not clipped here, so the caller must keep it within the bounds.
short CImage::DoColorSync(CMWorldRef world, long firstRow, long rows) {
  if (!world || !mOffscreen) return -1;
  PixMapHandle pm = GetGWorldPixMap(mOffscreen->GetMacGWorld());
  Rect bounds;
  mOffscreen->GetBounds(bounds);
  const long pitch = GetPixRowBytes(pm);
  CMBitmap bitmap{GetPixBaseAddr(pm) + firstRow * pitch, bounds.right - bounds.left, rows, pitch, 32,
                  cmRGB32Space, 0, 0};
  return CWMatchBitmap(world, &bitmap, nullptr, nullptr, nullptr) == noErr ? 0 : -1;
}

// ---- whole-image stages ------------------------------------------------------------------------

short CImage::DoVEXAC(SImageParam* band) {
  try {
    StReadParamFile param;
    // Without a selection the whole image is measured. The area is then shifted by the corner of
    // mBounds, because the rows in the band count from zero.
    TRect<double> area = mSelection;
    if (area.IsEmpty()) area = TRect<double>(mBounds);
    area.OffsetRect(-mBounds.left, -mBounds.top);
    if (!param.GetData()) Throw_(MemoryError());
    if (param.GetError()) Throw_(param.GetError());
    // The information block is allocated once and kept in the image, so later runs reuse it.
    if (!mVexaCInfo && !(mVexaCInfo = reinterpret_cast<unsigned char*>(kNewPtr(kColourRestorationBytes))))
      Throw_(MemoryError());
    // The selection is the user's: only what lies on the finished rows is measured.
    long left = long(area.left), top = long(area.top), right = long(area.right), bottom = long(area.bottom);
    if (!ClipArea(long(band->width), long(band->height), left, top, right, bottom)) Throw_(paramErr);
    const uint16_t flags[2] = {uint16_t(mImageClass != 0), uint16_t(mImageClass != 0 && IsNegativeFilm())};
    const bool wide = band->bitsPerPixel == 48;
    const tagVEXAC_AREA_INFO info{uint32_t(right - left), uint32_t(bottom - top), band->rowBytes, 0, 3,
                                  uint8_t(wide ? 16 : 8)};
    const uint16_t level = uint16_t(mVexaC - 1);
    // Address of the first selected sample. The product is evaluated from left to right: at left
    // 10, 16-bit samples give 10 * 16 / 8 * 3 = 60 bytes and 8-bit samples give 30.
    const unsigned char* firstPixel =
        band->data + size_t(band->rowBytes) * size_t(top) + size_t(left) * (wide ? 16 : 8) / 8 * 3;
    const uint32_t err = VEXACInciry(param.GetData(), param.GetDataSize(), sDeviceName, flags, mVexaCInfo, level,
                                     &info, firstPixel);
    if (err) Throw_(ExceptionCode(err & 0xFF));
  } catch (const LException& e) {
    return short(e.GetErrorCode());
  }
  return noErr;
}

// Sharpens the band in place, one line at a time. The engine may return fewer lines than it was
// fed, so input and output are counted separately and the loop runs until as many lines have come
// out as went in.
short CImage::DoAdvUSM(SImageParam* band, bool forced) {
  short result = noErr;
  bool initialised = false;
  StKNewPtr* line = nullptr;
  try {
    StReadParamFile param;
    if (!param.GetData()) Throw_(MemoryError());
    if (param.GetError()) Throw_(param.GetError());
    const uint32_t bpp = band->bitsPerPixel;
    const uint8_t samples = bpp == 24 || bpp == 48 ? 3 : 1, bits = bpp == 16 || bpp == 48 ? 16 : 8;
    tagAUSM_IMAGE_INFO input{band->width, band->rowBytes, band->height, uint32_t(Reso_(mResolution)),
                             uint32_t(Reso_(mResolution)), samples, bits};
    tagAUSM_IMAGE_INFO output = input;
    // The document type is worked out once, for bands of more than 50 rows, and kept. 0 means not
    // yet known, which is also what GetDocumentType returns on failure, so a later run tries
    // again.
    if (band->height > 50 && mDocumentType == 0)
      mDocumentType = GetDocumentType(short(mResolution), Rect{0, 0, short(GetHeight()), short(GetWidth())}, nullptr);
    const tagAUSM_PARAM selector{uint8_t(mImageClass == 1 || mImageClass == 2),
                                 uint8_t(mImageClass == 2 ? 0 : forced ? 1 : 2), uint8_t(IsNegativeFilm()),
                                 mDocumentType, 0, 1};
    if (const uint16_t err = AusmInit(param.GetData(), param.GetDataSize(), sDeviceName, &selector, &input, &output))
      Throw_(err);
    // Set only after a successful start, so that the clean-up below ends the engine exactly when
    // it was begun.
    initialised = true;
    line = new StKNewPtr(band->rowBytes);
    if (!line->Get()) Throw_(MemoryError());
    input.lines = 1;
    const uint32_t pitch = band->rowBytes;
    uint32_t toFeed = band->height, toComeOut = band->height;
    unsigned char* in = band->data;
    unsigned char* out = band->data;
    while (toComeOut > 0) {
      // One line is fed while input remains, then zero lines are fed to draw out what the engine
      // still holds.
      const uint32_t feed = std::min<uint32_t>(toFeed, 1);
      input.lines = feed;
      output.lines = std::min(toComeOut, feed);
      if (feed) {
        // The line is copied out first because input and output share the same rows, and the
        // engine could otherwise write over a line it is still reading.
        std::memcpy(line->Get(), in, pitch);
        in += pitch;
        --toFeed;
      }
      const uint16_t err = AusmExec(line->Get(), pitch, &input, out, pitch, &output);
      if (err == 224) Throw_(memFullErr);
      if (err) Throw_(err);
      // Ends the loop with an error when a call without input yields no line; toComeOut would
      // otherwise stay above zero for ever.
      if (!feed && output.lines == 0) Throw_(kErrAdvUSM);  // nothing more would come
      out += size_t(output.lines) * pitch;
      toComeOut -= std::min(toComeOut, output.lines);
    }
  } catch (const LException& e) {
    const ExceptionCode code = e.GetErrorCode();
    // Two codes reach the caller unchanged, -43 and memFullErr; other failures are folded into
    // kErrAdvUSM. That is why engine code 224 was changed to memFullErr above.
    result = short(code == -43 || code == memFullErr ? code : kErrAdvUSM);
  }
  if (initialised) AusmEnd();
  delete line;
  return result;
}

// ---- drawing -----------------------------------------------------------------------------------

namespace {
// A Rect is given as top, left, bottom, right, so a quarter turn puts the width in the bottom
// field. An image 300 wide and 200 high gets an offscreen 200 wide and 300 high.
Rect OffscreenRect(const Rect& bounds, uint32_t rotation) {
  const short w = short(bounds.right - bounds.left), h = short(bounds.bottom - bounds.top);
  const bool turned = rotation == 1 || rotation == 3;
  return Rect{0, 0, turned ? w : h, turned ? h : w};
}
}  // namespace

// Copies rows into the offscreen pixel by pixel through the rotation; firstRow is the image row of
// the band's first row. Bands of other depths than 8 or 24 bits are ignored without an error.
void CImage::Rotate(SImageParam* band, unsigned long firstRow, unsigned long rows) {
  if (!band || !band->data || (band->bitsPerPixel != 8 && band->bitsPerPixel != 24)) return;
  RGBColor black{0, 0, 0};
  try {
    mOffscreen = UImage::UpdateOffscreen(mOffscreen, OffscreenRect(mBounds, mRotation), mNegaPosi ? &black : nullptr);
  } catch (const LException&) {
    return;  // no room for the picture: nothing is drawn
  }
  if (!mOffscreen) return;
  PixMapHandle pm = GetGWorldPixMap(mOffscreen->GetMacGWorld());
  unsigned char* base = reinterpret_cast<unsigned char*>(GetPixBaseAddr(pm));
  const size_t pitch = size_t(GetPixRowBytes(pm));
  Rect r;
  mOffscreen->GetBounds(r);
  const long W = r.right - r.left, H = r.bottom - r.top;
  const unsigned char samples = band->bitsPerPixel == 24 ? 3 : 1;
  const long width = std::min<long>(band->width, GetWidth());
  for (unsigned long i = 0; i < rows && i < band->height; ++i) {
    const long y = long(firstRow + i);
    const unsigned char* s = band->data + i * band->rowBytes;
    for (long x = 0; x < width; ++x, s += samples) {
      long col, line;
      switch (mRotation) {
        case 1: col = W - 1 - y, line = x; break;
        case 2: col = W - 1 - x, line = H - 1 - y; break;
        case 3: col = y, line = H - 1 - x; break;
        default: col = x, line = y;
      }
      // Pixels that fall outside the offscreen are skipped, since its size comes from mBounds
      // while the rows come from the raw image.
      if (col < 0 || col >= W || line < 0 || line >= H) continue;
      CopyPixel_(base + size_t(line) * pitch + size_t(col) * 4, s, samples);
    }
  }
}

void CImage::UpdateImage(SImageParam* band, unsigned long firstRow, unsigned long rows) {
  if (!band || !band->data || band->bitsPerPixel != 24) return;
  try {
    mOffscreen = UImage::UpdateOffscreen(mOffscreen, OffscreenRect(mBounds, mRotation), nullptr);
  } catch (const LException&) {
    return;
  }
  PixMapHandle pm = GetGWorldPixMap(mOffscreen->GetMacGWorld());
  Rect r;
  mOffscreen->GetBounds(r);
  const unsigned long h = static_cast<unsigned long>(r.bottom - r.top), w = static_cast<unsigned long>(r.right - r.left);
  // This test must precede the subtraction below, which is unsigned and would wrap to a huge row
  // count.
  if (firstRow >= h) return;
  rows = std::min(rows, h - firstRow);
  const size_t pitch = size_t(GetPixRowBytes(pm));
  unsigned char* base = reinterpret_cast<unsigned char*>(GetPixBaseAddr(pm)) + firstRow * pitch;
  UImage::RawDataToXRGB(std::min<unsigned long>(w, band->width), rows, pitch, band->data, base);
}

// ---- read-outs ---------------------------------------------------------------------------------

short CImage::ReadOut(SImageParam* band, void* work, unsigned long workRowBytes, bool bw) {
  SetScanFlow(mFlowValid ? &mFlow : nullptr);
  if (!mFlowValid) return kErrNoScanFlow;
  short err;
  {
    // The tone word is changed just for this run and is back in place before matching starts. A
    // black and white read-out sets it to 0, which skips the tone stage.
    StFlowWord tone(mFlow.toneCurves, bw ? 0 : kToneModeHistogram);
    err = ImageProcessingSelf(band, work, workRowBytes, 1);
  }
  if (!err && mColorSetting == kColorSettingColorSync && IsColorMode(mColorMode)) DoColorSync(mColorWorld, band);
  return err;
}

void CImage::GetHistogram(const Rect& area, unsigned long* master, unsigned long* red, unsigned long* green,
                          unsigned long* blue) {
  // The tables are cleared before the first early return, so a call that fails later leaves zeros
  // and not the counts of an earlier area.
  for (unsigned long* t : {master, red, green, blue})
    if (t) std::fill(t, t + 256, 0ul);
  if (!master || !red || !green || !blue) return;
  LoadRawImage();
  unsigned char* raw = GetRawImage();
  if (!raw) return;
  long left = area.left, top = area.top, right = area.right, bottom = area.bottom;
  if (!ClipArea(GetWidth(), GetHeight(), left, top, right, bottom)) return;
  const long w = right - left, h = bottom - top;
  StKNewPtr work(h * w * 6);
  if (!work.Get()) return;
  const uint32_t bpp = mBitsPerSample * mSamplesPerPixel;
  SImageParam band{bpp, uint32_t(w), uint32_t(h), uint32_t(GetRowBytes()),
                   raw + size_t(top) * GetRowBytes() + size_t(left) * BytesPerPixel(bpp)};
  if (ReadOut(&band, work.Get(), w * 6, false) != noErr) return;
  MakeHistogram(band, master, red, green, blue);
}

void CImage::MakeHistogram(const SImageParam& band, unsigned long* master, unsigned long* red,
                           unsigned long* green, unsigned long* blue) {
  uint32_t bytes, samples;
  switch (band.bitsPerPixel) {
    case 8: bytes = 1, samples = 1; break;
    case 16: bytes = 2, samples = 1; break;
    case 24: bytes = 1, samples = 3; break;
    case 48: bytes = 2, samples = 3; break;
    default: return;
  }
  // The counts come from a resampled picture whose sides are half the area's plus one, kept within
  // 512 to 1024. A side of 1200 gives 601, 3000 gives 1024 and 300 is enlarged to 512, so the
  // totals show proportions and not the number of pixels in the area.
  auto side = [](uint32_t n) { return std::clamp<long>(long(n / 2 + 1), 512, 1024); };
  const long dw = side(band.width), dh = side(band.height);
  kZoomInfo* zoom = nullptr;
  if (kImg_ZoomOpen(&zoom, dw, dh, band.width, band.height, band.bitsPerPixel) != 0) return;
  StKNewPtr row(dw * long(bytes * samples));
  if (row.Get()) {
    const int high = bytes == 2 ? 1 : 0;  // a 16-bit sample's high byte, machine order
    auto count = [&]() {
      for (long x = 0; x < dw; ++x) {
        const unsigned char* p = row.Get() + size_t(x) * bytes * samples;
        if (samples == 1) {
          const unsigned v = p[high];
          ++master[v], ++red[v], ++green[v], ++blue[v];
        } else {
          const unsigned r = p[high], g = p[bytes + high], b = p[2 * bytes + high];
          // For colour pixels the master histogram counts the green sample; a one-sample pixel is
          // counted in the four tables alike.
          ++master[g], ++red[r], ++green[g], ++blue[b];
        }
      }
    };
    bool failed = false;
    // Each source row sent may make several output lines ready, or none, so the inner loop empties
    // the zoom before the next row goes in.
    for (uint32_t y = 0; y < band.height && !failed; ++y) {
      long ready = 0;
      if (kImg_ZoomSend(zoom, band.data + size_t(y) * band.rowBytes, &ready) != 0) break;
      while (ready > 0) {
        if (kImg_ZoomRead(zoom, row.Get(), &ready) != 0) {
          failed = true;
          break;
        }
        count();
      }
    }
  }
  kImg_ZoomClose(&zoom);
}

unsigned long CImage::GetPixel(unsigned long x, unsigned long y, unsigned long width, unsigned long height) {
  // Stored before the checks, so the position is remembered even when the read-out returns 0.
  mLastPixel = TPoint<unsigned long>(x, y);
  LoadRawImage();
  unsigned char* raw = GetRawImage();
  if (!raw) return 0;
  width = std::max<unsigned long>(width, 1);
  height = std::max<unsigned long>(height, 1);
  long left = long(x), top = long(y), right = long(x + width), bottom = long(y + height);
  // The size test comes first because x and y are unsigned and could turn negative as long. An
  // area wholly outside the image returns 0, which reads the same as black.
  if (x > 0x7FFFFFFF || y > 0x7FFFFFFF || !ClipArea(GetWidth(), GetHeight(), left, top, right, bottom)) return 0;
  const uint32_t w = uint32_t(right - left), h = uint32_t(bottom - top);
  const uint32_t bpp = mBitsPerSample * mSamplesPerPixel, pixel = BytesPerPixel(bpp);
  // The stages leave the raw rows as they are: they write into the work block (48 bits a pixel).
  StKNewPtr work(long(w) * h * 6);
  if (!work.Get()) return 0;
  SImageParam band{bpp, w, h, uint32_t(GetRowBytes()), raw + size_t(top) * GetRowBytes() + size_t(left) * pixel};
  const bool bw = IsBackWhiteMode(mColorMode);
  if (ReadOut(&band, work.Get(), 0, bw) != noErr) return 0;
  if (mFlow.convertBW) {
    const SImageParam source8 = band;
    band.bitsPerPixel = 8;
    UImage::DoConvertToBW(source8, band, mThreshold, ESFConvertBW(mFlow.convertBW), 0);
    band.bitsPerPixel = 8;
  }
  const uint32_t b = band.bitsPerPixel;
  const uint32_t bytes = b == 16 || b == 48 ? 2 : 1, samples = b == 24 || b == 48 ? 3 : 1;
  const int high = bytes == 2 ? 1 : 0;
  unsigned long sum[3] = {0, 0, 0};
  for (uint32_t r = 0; r < h; ++r) {
    const unsigned char* p = band.data + size_t(r) * band.rowBytes;
    // A one-sample pixel adds its value to the three sums, so grey comes back as equal red, green
    // and blue.
    for (uint32_t c = 0; c < w; ++c, p += bytes * samples)
      for (uint32_t s = 0; s < 3; ++s) sum[s] += p[(samples == 3 ? s : 0) * bytes + high];
  }
  const unsigned long n = static_cast<unsigned long>(w) * h;
  // Averages packed with red in bits 16 to 23, green in 8 to 15 and blue in the low byte. The
  // division drops the fraction: reds of 100 and 103 give 203 / 2 = 101.
  return (sum[0] / n) << 16 | (sum[1] / n) << 8 | (sum[2] / n);
}
