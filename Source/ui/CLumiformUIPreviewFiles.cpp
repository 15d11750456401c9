// The kept and the undo preview file of the preferences folder: a 308-byte big-endian header
// (SPrevData) with what the window needs to show the preview again, then one record
// {u32 N, N bytes of the flattened image} per image.
#include <cstring>
#include <memory>
#include <new>

#include "CCapMgr.h"
#include "CCapability.h"
#include "CCommonRoutine.h"
#include "CImage.h"
#include "CIop.h"
#include "CLumiformUI.h"
#include "CPageMain.h"
#include "CPageSimple.h"
#include "CPageTone.h"
#include "CScanner.h"
#include "CapHandlers.h"
#include "Files.h"
#include "PrivateCaps.h"
#include "Resources.h"
#include "SToneInfo.h"
#include "ShowMessage.h"
#include "StDisableAutoTone.h"
#include "StDisableCalcTone.h"
#include "StDisableRefresh.h"
#include "UByteOrder.h"
#include "UException.h"
#include "UTwHelper.h"
#include "kNewPtr.h"

namespace {

constexpr UInt32 kPrevDataVersion = 7;
constexpr size_t kVersionAt = 0, kLeftAt = 4, kTopAt = 12, kWidthAt = 20, kHeightAt = 28, kToneModeAt = 36,
                 kChannelAt = 40, kZoomAt = 42, kReserveAt = 43, kImageCountAt = 300, kExtraImageAt = 304;
constexpr size_t kFirstRecordAt = SPrevData::kSize;  // its byte count; the image follows
constexpr size_t kImageAt = kFirstRecordAt + 4;
static_assert(kImageCountAt - kReserveAt == 257 && kImageAt == 312, "the header's layout");

constexpr short kKeptFileItem = 3, kUndoFileItem = 4;
constexpr OSType kUnknownType = FOUR_CHAR("????");
constexpr short kNoMemoryMessage = -20025;

using UByteOrder::SFieldRun;
// Version; area; tone mode; channel; zoom and reserve; image count; extra image and padding.
constexpr SFieldRun kPrevDataFields[] = {{1, 4}, {4, 8}, {1, 4}, {1, 2}, {258, 1}, {1, 4}, {4, 1}};
static_assert(UByteOrder::RunBytes(kPrevDataFields) == SPrevData::kSize, "the header's width list");

using UByteOrder::GetHost;
using UByteOrder::PutHost;

bool Transparency() { return Cap(ICAP_LIGHTPATH) == TWLP_TRANSMISSIVE; }

// The kept or undo preview file in the preferences folder; fnfErr (with the FSSpec filled in)
// when it is missing.
OSErr PreviewFileSpec(bool undo, FSSpec& spec) {
  short volume = 0;
  SInt32 folder = 0;
  const OSErr err = kFindPrefDriverFolder(&volume, &folder, false);
  if (err != noErr) return err;
  Str255 name;
  GetIndString(name, kDriverFileNamesList, undo ? kUndoFileItem : kKeptFileItem);
  return FSMakeFSSpec(volume, folder, name, &spec);
}

void WriteBytes(SInt16 file, const void* bytes, size_t size) {
  SInt32 count = SInt32(size);
  ThrowIfOSErr_(FSWrite(file, &count, bytes));
  if (count != SInt32(size)) Throw_(ioErr);
}

// One image record; the image's selection is its view's crop, none for several crops.
void WriteImageRecord(SInt16 file, CImage* image, CImageView* view) {
  TRect<double> selection;
  if (view) {
    TArray<Rect> crops;
    if (view->GetMultiCropMode()) view->GetCropTARect(crops);
    if (crops.GetCount() <= 1) view->GetCropRect(selection);
  }
  image->SetSelectInfo(selection);
  const long size = image->Flatten(nullptr);
  if (size <= 0) Throw_(paramErr);
  std::unique_ptr<char, void (*)(char*)> block(kNewPtr(size), kDisposePtr);
  if (!block) Throw_(memFullErr);
  if (const long err = image->Flatten(reinterpret_cast<unsigned char*>(block.get()))) Throw_(err);
  UInt8 count[4];
  UByteOrder::PutU32BE(count, UInt32(size));
  WriteBytes(file, count, sizeof count);
  WriteBytes(file, block.get(), size_t(size));
}

// The window lays the preview out in 16-bit coordinates: an area beyond them (or no number)
// comes from a damaged file.
bool AreaFits(const UInt8* h) {
  const double left = GetHost<double>(h, kLeftAt), top = GetHost<double>(h, kTopAt);
  const double width = GetHost<double>(h, kWidthAt), height = GetHost<double>(h, kHeightAt);
  auto coordinate = [](double v) { return v >= -32768.0 && v <= 32767.0; };  // false for a NaN
  return coordinate(left) && coordinate(top) && width >= 0 && height >= 0 && coordinate(left + width) &&
         coordinate(top + height);
}

TW_UINT16 PixelTypeOfMode(EColorMode mode) {
  if (mode == kColorModeBW) return TWPT_BW;
  return IsGrayMode(mode) ? TWPT_GRAY : TWPT_RGB;
}

}  // namespace

void CLumiformUI::SPrevDataSwapHostToBig(SPrevData* header) {
  if (header) UByteOrder::SwapRuns(header->bytes, kPrevDataFields, true);
}

void CLumiformUI::SPrevDataSwapBigToHost(SPrevData* header) {
  if (header) UByteOrder::SwapRuns(header->bytes, kPrevDataFields, false);
}

void CLumiformUI::SavePreviewImage(bool undo) {
  FSSpec spec = {};
  bool named = false;
  SInt16 file = 0;
  bool created = false;
  std::unique_ptr<CImage> empty;
  try {
    const OSErr err = PreviewFileSpec(undo, spec);
    if (err != noErr && err != fnfErr) Throw_(err);
    named = true;
    if (err == noErr) ThrowIfOSErr_(FSpDelete(&spec));

    CImageView* view1 = GetIndImageView(1);
    if (!view1 || (!mPreviewImage && !mEmptyZoom)) return;
    if (mEmptyZoom && !mPreviewImage) {
      // A zoom cancelled before it had rows: the file keeps its area and state in an empty image.
      empty.reset(CreateNewImage(Rect{0, 0, 0, 0}, long(mPreviewDPI), long(CCapMgr::GetCapValue(ICAP_ORIENTATION, -1))));
      if (!empty) return;
      if (mPageTone) {
        SToneInfo tone;
        mPageTone->GetToneInfo(tone);
        empty->SetToneInfo(&tone, long(kToneInfoBytes));
      }
      empty->NegaPosiImage(Cap(kCapNegaPosi) != 0, false);
    }

    ThrowIfOSErr_(FSpCreate(&spec, kUnknownType, kUnknownType, smSystemScript));
    created = true;
    ThrowIfOSErr_(FSpOpenDF(&spec, fsWrPerm, &file));

    const long images = mEmptyZoom ? 1 : GetImageCount();
    SPrevData header = {};
    UInt8* h = header.bytes;
    PutHost<UInt32>(h, kVersionAt, kPrevDataVersion);
    PutHost<double>(h, kLeftAt, mPreviewArea.left);
    PutHost<double>(h, kTopAt, mPreviewArea.top);
    PutHost<double>(h, kWidthAt, mPreviewArea.Width());
    PutHost<double>(h, kHeightAt, mPreviewArea.Height());
    const SInt32 toneMode = ColorMode() == kColorModeBW || !mPageTone ? SInt32(kToneModeNone) : SInt32(mPageTone->GetToneMode());
    PutHost<SInt32>(h, kToneModeAt, toneMode);
    PutHost<UInt16>(h, kChannelAt, UInt16(mPageTone ? mPageTone->GetActiveChannel() : 0));
    h[kZoomAt] = UInt8(mZoomIn);
    GetReserveData(h + kReserveAt);
    PutHost<UInt32>(h, kImageCountAt, UInt32(images));
    h[kExtraImageAt] = empty ? 1 : 0;
    SPrevDataSwapHostToBig(&header);
    WriteBytes(file, header.bytes, sizeof header.bytes);

    if (empty) WriteImageRecord(file, empty.get(), nullptr);
    for (long i = 1; i <= images; ++i) {
      CImageView* view = mEmptyZoom ? view1 : GetIndImageView(i);
      CImage* image = mEmptyZoom && empty ? empty.get() : GetIndImage(i);
      if (image) WriteImageRecord(file, image, view);
    }
    const OSErr closed = FSClose(file);
    file = 0;
    ThrowIfOSErr_(closed);
  } catch (const std::exception& e) {
    const auto* failure = dynamic_cast<const LException*>(&e);
    if (dynamic_cast<const std::bad_alloc*>(&e) || (failure && failure->GetErrorCode() == memFullErr))
      ShowMessage(kNoMemoryMessage, nullptr, false);
    if (file) FSClose(file);
    if (named && created) FSpDelete(&spec);
  }
}

void CLumiformUI::LoadPreviewImage(bool undo) {
  try {
    FSSpec spec;
    ThrowIfOSErr_(PreviewFileSpec(undo, spec));
    SetPreviewData(undo, spec);
    if (!undo) FSpDelete(&spec);
    CalcFrameRect(false);
    AdjustRulers(false);
  } catch (...) {
    // A preview that cannot be had is no preview: the window and the file stay as they were.
  }
}

void CLumiformUI::SetPreviewData(bool undo, const FSSpec& file) {
  SInt16 ref = 0;
  ThrowIfOSErr_(FSpOpenDF(&file, fsRdPerm, &ref));
  std::unique_ptr<char, void (*)(char*)> block(nullptr, kDisposePtr);
  SInt32 size = 0;
  OSErr err = GetEOF(ref, &size);
  if (err == noErr) {
    block.reset(kNewPtr(size > 0 ? size : 1));
    if (!block) err = MemError() != noErr ? MemError() : memFullErr;
  }
  if (err == noErr) {
    SInt32 count = size;
    err = FSRead(ref, &count, block.get());
    if (err == noErr && count != size) err = eofErr;
  }
  FSClose(ref);
  ThrowIfOSErr_(err);

  // A file of another version, cut short or whose first record runs past its end gives no
  // preview; the image's own record checks itself.
  auto* bytes = reinterpret_cast<UInt8*>(block.get());
  if (size_t(size) < kImageAt) Throw_(eofErr);
  SPrevData header;
  std::memcpy(header.bytes, bytes, sizeof header.bytes);
  SPrevDataSwapBigToHost(&header);
  const UInt8* h = header.bytes;
  if (GetHost<UInt32>(h, kVersionAt) != kPrevDataVersion) Throw_(err_NilPointer);
  if (!AreaFits(h)) Throw_(err_NilPointer);
  const UInt32 recordSize = UByteOrder::GetU32BE(bytes + kFirstRecordAt);
  if (recordSize > size_t(size) - kImageAt) Throw_(eofErr);
  CImage* image = CImage::UnflattenImage(bytes + kImageAt, recordSize);
  ThrowIfNil_(image);

  // From here on the window takes the file.
  DeletePreview();
  mPreviewImage = image;
  mEmptyZoom = image->GetWidth() <= 0 || image->GetHeight() <= 0;

  const bool film = Transparency();
  const EImageClass kind = image->GetImageClass();
  if ((kind == 1 || kind == 2) != film) {
    delete image;
    mPreviewImage = nullptr;
    if (mPageTone) mPageTone->SetTargetImage(nullptr, nullptr);
    mEmptyZoom = 0;
    return;
  }

  mPreviewDPI = UInt32(image->GetResolution());
  const double left = GetHost<double>(h, kLeftAt), top = GetHost<double>(h, kTopAt);
  mPreviewArea = TRect<double>(left, top, left + GetHost<double>(h, kWidthAt), top + GetHost<double>(h, kHeightAt));
  const EColorMode savedMode = image->GetColorMode();
  const EColorSetting savedSetting = image->GetColorSetting();
  UInt8 savedTone[kToneInfoBytes] = {};
  if (image->GetToneInfo()) std::memcpy(savedTone, image->GetToneInfo(), kToneInfoBytes);
  if (mImageView) {
    mImageView->SetImage(nullptr);
    mImageView->SetImageFrame(mPreviewArea);
  }
  image->ConvertColor(ColorMode(), false);
  image->SetThreshold(CCapMgr::GetCapValue(ICAP_THRESHOLD, TWTY_UINT32), false);
  image->SetColorSetting(EColorSetting(Cap(kCapColorSetting)), false,
                         mScanner ? mScanner->GetCMProf(kProfileInput, true) : nullptr,
                         mScanner ? mScanner->GetCMProf(kProfileOutput, true) : nullptr);
  image->SetUnsharp(Cap(kCapUnsharpMask) != 0, false);
  image->SetScale(Cap(kCapScale));
  if (undo) return;

  const short channel = short(GetHost<UInt16>(h, kChannelAt));
  const SInt32 toneMode = GetHost<SInt32>(h, kToneModeAt);
  StDisableAutoTone noAutoTone(mPageTone);
  StDisableCalcTone noCurves(mPageTone);
  {
    // The image is drawn once, when it has taken all of it.
    StDisableRefresh noRefresh(image);
    SetReserveData(header.bytes + kReserveAt);
    mZoomIn = h[kZoomAt];
    CCapMgr::SetCapValue(kCapNegaPosi, image->GetNegaPosi(), -1);
    CCapMgr::SetCapValue(kCapMirror, image->GetMirror(), -1);
    CCapMgr::SetCapValue(ICAP_ORIENTATION, image->GetRotate(), -1);
    CCapMgr::SetCapValue(kCapStadProcessing, image->IsStadMode(), -1);
    if (mImageView) {
      mImageView->SetImage(image);
      const bool fixedRatio = IsSimpleMode() && mPageSimple && mPageSimple->IsRatioFixedMode();
      mImageView->SetRemovalCropMode(!mZoomIn && !film && !fixedRatio);
      // The turn reports the restored crop, so the pages show its size and not the glass's.
      mImageView->SetRotate(long(image->GetRotate()));
      mImageView->SetMirror(image->GetMirror());
    }
    if (mPageTone) {
      mPageTone->SetTargetImage(image, mImageView);
      mPageTone->UpdateToneInfo(channel);
      if (toneMode >= 0) mPageTone->SetToneMode(EToneMode(toneMode));
      mPageTone->UpdateHistogram(false);
    }
  }
  if (image->IsDirty()) {
    if (!mZoomIn || !film) {
      CIop* iop = CIop::GetIop();
      if (savedMode != ColorMode() && CCapMgr::GetAppSettingFlag(ICAP_PIXELTYPE) && iop) {
        // The host chose the pixel type: the image's mode goes back into the settings.
        const kEProgramState state = iop->GetState();
        iop->SetState(kProgramUIShown);
        try {
          CCapMgr::SetCapValue(ICAP_PIXELTYPE, PixelTypeOfMode(savedMode), -1);
          if (CCapability* pixelType = CCapMgr::GetCapMgr()->GetCapability(ICAP_PIXELTYPE, true))
            HandlePixelType(kMsgAfterSet, nullptr, pixelType);
        } catch (...) {
          iop->SetState(state);
          throw;
        }
        iop->SetState(state);
        if (mPageMain) mPageMain->AdjustColorMode();
      } else {
        image->ImageProcessing(0, image->GetHeight(), true, false);
      }
    } else {
      CCapMgr::SetCapValue(kCapColorMode, savedMode, -1);
      CCapMgr::SetCapValue(kCapColorSetting, savedSetting, -1);
      image->ConvertColor(savedMode, false);
      image->SetColorSetting(savedSetting, true, mScanner ? mScanner->GetCMProf(kProfileInput, true) : nullptr,
                             mScanner ? mScanner->GetCMProf(kProfileOutput, true) : nullptr);
      if (mPageMain) mPageMain->AdjustColorMode();
      if (mPageTone) {
        mPageTone->SetTargetImage(image, mImageView);
        image->SetToneInfo(savedTone, long(kToneInfoBytes));
        mPageTone->UpdateToneInfo(channel);
        if (toneMode >= 0) mPageTone->SetToneMode(EToneMode(toneMode));
        mPageTone->UpdateHistogram(false);
      }
    }
  }
  if (mEmptyZoom) {
    if (mImageView) mImageView->SetImage(nullptr);
    if (mPageTone) mPageTone->SetTargetImage(nullptr, nullptr);
    delete mPreviewImage;
    mPreviewImage = nullptr;
  }
}

void CLumiformUI::DeletePreviewImage(unsigned long which) {
  FSSpec spec;
  if (PreviewFileSpec(which != 0, spec) == noErr) FSpDelete(&spec);
}

Boolean CLumiformUI::PreviewImageFileExists(bool undo) {
  FSSpec spec;
  return PreviewFileSpec(undo, spec) == noErr;
}

void CLumiformUI::SaveSettingUIFile(bool endMultipleCrop) {
  if (Cap(kCapUIOff)) return;
  SaveUiInfo();
  if (endMultipleCrop && mImageView && mPreviewImage && mPageMain) {
    TArray<Rect> crops;
    mImageView->GetCropTARect(crops);
    if (crops.GetCount() > 1) {
      StDisableRefresh noRefresh(mPreviewImage);
      mPageMain->OnResetMultipleCrop();
    }
  }
  SavePreviewImage(false);
}
