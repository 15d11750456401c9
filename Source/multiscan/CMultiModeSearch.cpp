// Where the documents lie on the scanned glass. A host that wants one transfer without the
// user interface gets one document area: the glass is reduced to 75 dpi, a page the tone
// engine calls text (or cannot name) is taken whole, and otherwise the layout analysis looks
// for picture blocks. Every other run searches the glass for photos, each a four-corner
// polygon the deskew later cuts out straight.
#include <cstring>
#include <memory>

#include "AdaptiveGamma.h"
#include "CBlockSelection.h"
#include "CCapMgr.h"
#include "CImage.h"
#include "CMultiMode.h"
#include "CMultiModeSupport.h"
#include "CScanFlow.h"
#include "CScanner.h"
#include "MC_Param.h"
#include "MacMemory.h"
#include "PrivateCaps.h"
#include "ShowMessage.h"
#include "StReadParamFile.h"
#include "ThresholdFiles.h"
#include "UException.h"
#include "UImage.h"
#include "kImg_Zoom.h"
#include "kNewPtr.h"

namespace {

// Both handlers below turn kErrNothingFound into this code once the message is shown, so an empty
// glass ends through kMultiCancel while other errors go to MultiExitDriver.
constexpr short kUserCancelled = -128;
constexpr UInt32 kWorkResolution = 75;
// Just the top four bits tell the kinds apart: 0x1234 & 0xF000 gives 0x1000 and counts as text.
constexpr UInt16 kTypeMask = 0xF000;
constexpr UInt16 kTypeText = 0x1000;
constexpr UInt16 kTypeUnknown = 0xF000;
// Bytes of the threshold record the binarisation takes: after a dark strip, else the plain one.
constexpr int kThresholdDark = 7;
constexpr int kThresholdPlain = 3;
constexpr int kThresholdStrip = 10;

using multimode::CodeOf;
using multimode::MemoryCode;
using multimode::UIShown;

bool SingleScan() { return Cap(kCapSingleScan) != 0; }

// Gives null when there is no flow object, so callers test the row before reading it.
const SScanFlow* CurrentFlow() {
  const CScanFlow* flow = CScanFlow::GetScanFlow();
  return flow ? flow->GetCurrent() : nullptr;
}

// A block found at the work resolution, in pixels of the scanned glass.
SPoly ScanPolygon(const Rect& r, UInt32 dpi, UInt32 xres, UInt32 yres) {
  SPoly poly{};
  // Multiplies before dividing and drops the fraction while still in integers: at 75 dpi, 150
  // becomes 150 * 300 / 75 = 600 on a 300 dpi scan, and 10 on a 200 dpi scan becomes 2000 / 75 =
  // 26.
  auto to = [dpi](long v, UInt32 res) { return double((unsigned long)(v * long(res)) / dpi); };
  poly.bounds.SetRect(to(r.left, xres), to(r.top, yres), to(r.right, xres), to(r.bottom, yres));
  return poly;
}

}  // namespace

// Tries to settle a single transfer without the interface here, and hands every other case to
// OnSearchOnImage. blockWay records which way is open: it starts false for other runs, and is
// cleared when the layout analysis finds several blocks. In both cases err stays noErr, which is
// what leads on to the photo search.
void CMultiMode::OnBlockSelection() {
  SetMultiMode(kMultiBlockSelect, true);
  bool blockWay = SingleScan() && !UIShown();
  short err = noErr;
  if (blockWay) {
    try {
      ThrowIfOSErr_(GetFileImage(kMultiFileGlass));
      STHRESHOLD_DATA thresholds{};
      ThrowIfOSErr_(GetFileThreshold(thresholds));
      UInt8 gammaApplied = 0;
      const EColorMode mode = GetScanColorMode();
      const SScanFlow* row = CurrentFlow();
      // The thresholds are adapted before either reader uses them: CardPhotoDistinction takes the
      // strip byte, the block selection the dark or plain one. gammaApplied tells the selection
      // that this has happened.
      if (row && row->device2ndGamma == 2) {
        Create_GammaThreshold(thresholds, 1.8);
        gammaApplied = 1;
      }
      // This needs the pixels at scan resolution, so it must come before DoScale75DPI, which
      // replaces mPixelBuffer with the reduced image. A nonzero answer skips the document type
      // below and selects the dark threshold.
      const UInt8 distinction = CardPhotoDistinction(mode, mXScanResolution, mYScanResolution, mScanWidth,
                                                     mScanHeight, mPixelBuffer, thresholds.bytes[kThresholdStrip],
                                                     nullptr);
      UInt32 dpi = 0, w = 0, h = 0;
      ThrowIfOSErr_(DoScale75DPI(&dpi, &w, &h));
      // A Rect is ordered top, left, bottom, right, hence height before width. Its 16-bit
      // coordinates reach 32767, which at 75 dpi is more than 430 inches.
      const Rect whole{0, 0, SInt16(h), SInt16(w)};
      bool takeWhole = false;
      if (!distinction) {
        std::unique_ptr<CImage> image(CreateNewImage(whole, long(dpi), 0));
        // Failing to get an image is not an error: takeWhole stays false and the layout analysis
        // decides.
        if (image) {
          unsigned char name[300] = {};
          if (mScanner) mScanner->GetDeviceName(name);
          CImage::SetDeviceName(reinterpret_cast<const char*>(name));
          ThrowIfOSErr_(image->SetRawData(0, long(h), mPixelBuffer));
          // The flow is looked up again instead of copied through row, because CreateNewImage has
          // called SetMultiScanFlow(0) since row was taken.
          SScanFlow current = row ? *CurrentFlow() : SScanFlow{};
          // GetDocumentType throws when the recognition fails, so such a failure ends the run with
          // a message and does not fall through to the layout analysis.
          const UInt16 type = UInt16(GetDocumentType(image.get(), 1, SInt16(dpi), whole, &current) & kTypeMask);
          takeWhole = type == kTypeText || type == kTypeUnknown;
        }
      }
      TArray<Rect> blocks;
      if (!takeWhole) {
        CBlockSelection selection(3, false);
        SBlockSelectionParam param{};
        param.colorMode = UInt32(mode);
        param.resolution = dpi;
        param.width = w;
        param.height = h;
        param.pixels = mPixelBuffer;
        param.bytesPerSample = Is16bitMode(mode) ? 2 : 1;
        param.distinction = distinction;
        param.threshold = thresholds.bytes[distinction ? kThresholdDark : kThresholdPlain];
        param.gammaApplied = gammaApplied;
        const short found = selection.ExecuteBlockSelection(param);
        // Finding no picture block is a valid answer and means the whole glass; any other code is
        // thrown as an error.
        if (found == kErrNothingFound) takeWhole = true;
        else ThrowIfOSErr_(found);
        if (found == noErr) selection.GetBlockArea(&blocks);
      }
      if (blocks.GetCount() < 2) {
        if (takeWhole) {
          blocks.RemoveAllItemsAfter(0);
          blocks.AddItem(whole);
        }
        // The single document becomes number 1, and polygons left from an earlier search are
        // dropped before the new one goes in.
        mCurrentNum = 1;
        mPolygons.RemoveAllItemsAfter(0);
        // TArray counts from 1, so the loop includes GetCount().
        for (ArrayIndexT i = 1; i <= blocks.GetCount(); ++i)
          mPolygons.AddItem(ScanPolygon(blocks[i], dpi, mXScanResolution, mYScanResolution));
      } else {
        // Two or more blocks cannot be given as one area. The polygons are left alone here, since
        // the photo search fills them itself.
        blockWay = false;
      }
    } catch (const LException& e) {
      err = CodeOf(e);
    } catch (const std::bad_alloc&) {
      err = memFullErr;
    }
    if (err == kErrNothingFound) {
      // Here the code came from one of the other calls, as the selection's own empty result was
      // dealt with above. The message is told whether the interface is off, and the run then
      // counts as cancelled.
      UInt8 uiOff = UIShown() ? 0 : 1;
      ShowMessage(err, &uiOff, 0);
      err = kUserCancelled;
    } else if (err != noErr) {
      ShowMessage(err, nullptr, 0);
    }
    // The buffer goes on success and failure alike; OnSearchOnImage loads the glass again for
    // itself.
    kDisposePtr(reinterpret_cast<char*>(mPixelBuffer));
    mPixelBuffer = nullptr;
    SetScanErrorOnce(err);
    // When the photo search follows, the progress window stays open and OnSearchOnImage closes it.
    if (err != noErr || blockWay)
      if (CIop* iop = CIop::GetIop()) iop->CloseProgressWindow();
  }
  if (err == noErr && blockWay) {
    // A found area is copied as it lies, not straightened.
    mSkipAdjust = 1;
    DoMultipleMode(UIShown() ? kMultiScanReserved : kMultiCorrectSlant, nullptr);
  } else if (err == noErr) {
    // Cleared before the search, which sets the flag again just for the two cases it copies
    // straight and otherwise leaves it as it finds it.
    mSkipAdjust = 0;
    OnSearchOnImage();
  } else if (err == kUserCancelled) {
    DoMultipleMode(kMultiCancel, nullptr);
  } else {
    MultiExitDriver();
  }
}

// Fills mPolygons from the glass and moves the run to its next mode. The outcome is kept in err
// until the buffer is released and the progress window closed, because DoMultipleMode and
// MultiExitDriver come last.
void CMultiMode::OnSearchOnImage() {
  SetMultiMode(kMultiSearching, true);
  short err = noErr;
  try {
    ThrowIfOSErr_(GetFileImage(kMultiFileGlass));
    const SMCImageInfo info = GlassImageInfo();
    const bool single = SingleScan();
    unsigned long found = 0;
    // The result is held back instead of thrown at once, since finding nothing still has a
    // fallback when the interface is off.
    short searched = CMultiCropThread::DoSearchOnImage(info, single ? kCropOverall : kCropEach, &mPolygons, &found);
    // Without the interface nobody can mark an area by hand, so the whole glass becomes the one
    // document, in scan pixels. With it, the same code goes on to the message and the cancel
    // below.
    if (!UIShown() && searched == kErrNothingFound) {
      mPolygons.RemoveAllItemsAfter(0);
      SPoly whole{};
      whole.bounds.SetRect(0, 0, double(mScanWidth), double(mScanHeight));
      mPolygons.AddItem(whole);
      searched = noErr;
      mSkipAdjust = 1;
    } else if (searched == noErr && single && found >= 2) {
      // The overall area is in the search's own unit; it is copied straight at the scan's.
      if (param.BasisResolution <= 0) ThrowIfOSErr_(CMultiCropThread::LoadParamFile());
      SPoly overall;
      // FetchItemAt fills a local copy, so the converted bounds must be written back with
      // SetItemAt. The basis is tested again because loading the parameters need not have made it
      // positive.
      if (mPolygons.FetchItemAt(1, overall) && param.BasisResolution > 0) {
        const long basis = long(param.BasisResolution);
        GetContrastBounds<double>(basis, basis, overall.bounds, long(mXScanResolution), long(mYScanResolution),
                                  overall.bounds);
        mPolygons.SetItemAt(1, overall);
      }
      mSkipAdjust = 1;
    }
    ThrowIfOSErr_(searched);
  } catch (const LException& e) {
    err = CodeOf(e);
  } catch (const std::bad_alloc&) {
    err = memFullErr;
  }
  if (err != noErr) {
    ShowMessage(err, nullptr, 0);
    // The user has already seen the message, so an empty glass ends as a cancel and leaves the
    // driver open to another try.
    if (err == kErrNothingFound) err = kUserCancelled;
  }
  kDisposePtr(reinterpret_cast<char*>(mPixelBuffer));
  mPixelBuffer = nullptr;
  SetScanErrorOnce(err);
  if (CIop* iop = CIop::GetIop()) iop->CloseProgressWindow();
  if (err == noErr) {
    mCurrentNum = 1;
    DoMultipleMode(UIShown() ? kMultiScanReserved : kMultiCorrectSlant, nullptr);
  } else if (err == kUserCancelled) {
    DoMultipleMode(kMultiCancel, nullptr);
  } else {
    MultiExitDriver();
  }
}

// Replaces mPixelBuffer with the glass reduced to 75 dpi. The rows are streamed from the temporary
// file, so the full image and the reduced one are not held together. The three results are written
// on success alone; a failure during the reduction leaves mPixelBuffer null.
short CMultiMode::DoScale75DPI(UInt32* dpi, UInt32* width, UInt32* height) {
  if (!dpi || !width || !height) return paramErr;
  // Nothing to reduce: the buffer the caller has already loaded is the result, so it must be
  // filled before this call.
  if (mXScanResolution == kWorkResolution && mYScanResolution == kWorkResolution) {
    *dpi = kWorkResolution, *width = mScanWidth, *height = mScanHeight;
    return noErr;
  }
  const EColorMode mode = GetScanColorMode();
  // One bit a pixel is never scanned for the search; read as 24 it would run past the rows.
  if (IsBackWhiteMode(mode)) return paramErr;
  kDisposePtr(reinterpret_cast<char*>(mPixelBuffer));
  mPixelBuffer = nullptr;
  // Rounds down: 2550 pixels at 300 dpi give 191250 / 300 = 637. A side of 3 pixels gives 225 /
  // 300 = 0, which is refused below before anything is allocated.
  const UInt32 w = mScanWidth * kWorkResolution / mXScanResolution;
  const UInt32 h = mScanHeight * kWorkResolution / mYScanResolution;
  const long bpp = long(multimode::FileBitsPerPixel(mode, 24));
  const size_t sourceBytes = size_t(mScanWidth) * size_t(bpp / 8);
  const size_t resultBytes = size_t(w) * size_t(bpp / 8);
  kZoomInfo* zoom = nullptr;
  unsigned char* source = nullptr;
  short err = noErr;
  bool opened = false;
  try {
    if (w == 0 || h == 0) Throw_(paramErr);
    if (kImg_ZoomOpen(&zoom, long(w), long(h), long(mScanWidth), long(mScanHeight), bpp) != 0 || !zoom)
      Throw_(MemoryCode());
    source = reinterpret_cast<unsigned char*>(kNewPtr(long(sourceBytes)));
    mPixelBuffer = reinterpret_cast<unsigned char*>(kNewPtr(long(resultBytes * h)));
    if (!source || !mPixelBuffer) Throw_(MemoryCode());
    ThrowIfOSErr_(MultiCreateFile(kMultiFileGlass, 0));
    opened = true;
    UInt32 made = 0;
    for (UInt32 y = 0; y < mScanHeight; ++y) {
      ThrowIfOSErr_(MultiReadFile(kMultiFileGlass, 1, UInt32(sourceBytes), source));
      long ready = 0;
      ThrowIfOSErr_(short(kImg_ZoomSend(zoom, source, &ready)));
      long remaining = ready;
      // One source row can complete no result row, one or several, so the zoom is drained after
      // each send. The test on made keeps a surplus row from being written past the h rows
      // allocated.
      while (remaining > 0 && made < h) {
        ThrowIfOSErr_(short(kImg_ZoomRead(zoom, mPixelBuffer + size_t(made) * resultBytes, &remaining)));
        ++made;
      }
    }
  } catch (const LException& e) {
    err = CodeOf(e);
  }
  // Shared by success and failure; opened is set after MultiCreateFile succeeds, so a file that
  // was not opened is not closed here.
  if (opened) MultiDeleteFile(kMultiFileGlass, 0);
  if (zoom) kImg_ZoomClose(&zoom);
  kDisposePtr(reinterpret_cast<char*>(source));
  if (err != noErr) {
    kDisposePtr(reinterpret_cast<char*>(mPixelBuffer));
    mPixelBuffer = nullptr;
    return err;
  }
  *dpi = kWorkResolution, *width = w, *height = h;
  return noErr;
}

// Returns the full type word, which OnBlockSelection masks itself. Failures are thrown, but not
// before the scratch image is released.
UInt16 CMultiMode::GetDocumentType(CImage* image, UInt8 flag, SInt16 dpi, const Rect& area, SScanFlow* row) {
  if (!image) Throw_(paramErr);
  TRect<double> analysed(area);
  // An empty area stands for the whole image.
  if (analysed.IsEmpty()) analysed = TRect<double>(0, 0, double(image->GetWidth()), double(image->GetHeight()));
  tagSTAD_IMAGE_INFO info{};
  // The returned scratch image is released by this method. The fields set below must follow this
  // call, so that they stand over whatever it writes into info.
  unsigned char* scratch = image->MakeStadImageInfo(dpi, &analysed, info, 0, row);
  if (!scratch) Throw_(err_NilPointer);
  if (Cap(ICAP_LIGHTPATH) == TWLP_TRANSMISSIVE)
    info.DevTypeOption = Cap(ICAP_AUTOBRIGHT) == 1 ? 0x3200 : 0x3100;
  else
    info.DevTypeOption = flag ? 0x1000 : 0x1080;
  info.GammaInputBits = info.GammaOutputBits = 16;
  UInt16 type = 0;
  short err = noErr;
  {
    // Inside this block errors are collected in err and not thrown, so that one kDisposePtr below
    // serves every outcome. The block also ends the parameter file's life before that.
    StReadParamFile param;
    if (!param.GetData()) err = MemoryCode();
    else if (param.GetError()) err = param.GetError();
    else {
      unsigned char name[300] = {};
      if (mScanner) mScanner->GetDeviceName(name);
      const uint8_t result = DocumentTypeRecognize(0, reinterpret_cast<const char*>(name), &info, scratch, &type,
                                                   param.GetDataSize(), param.GetData());
      err = short(result & 0xFF);
    }
  }
  kDisposePtr(reinterpret_cast<char*>(scratch));
  ThrowIfOSErr_(err);
  return type;
}

// The caller owns the result. Null stands for a missing flow row as well as for any exception from
// the constructor, so the caller cannot tell them apart.
CImage* CMultiMode::CreateNewImage(const Rect& bounds, long dpi, long rotation) {
  SetMultiScanFlow(0);
  const SScanFlow* row = CurrentFlow();
  if (!row) return nullptr;
  const uint32_t format = row->scanFormat;
  // Depth and samples follow the flow row's format, not the scan mode: kFlowFormatColor48 gives 16
  // bits and 3 samples, and a format not named here gives 8 bits and 1 sample.
  const long bits = format == kFlowFormatGray16 || format == kFlowFormatColor48 ? 16 : 8;
  const long samples = format == kFlowFormatColor24 || format == kFlowFormatColor48 ? 3 : 1;
  try {
    return new CImage(bounds, dpi, bits, samples, rotation, kImageClassPaper, 0);
  } catch (...) {
    return nullptr;
  }
}
