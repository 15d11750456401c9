// What the multiple-document mode writes before each of its scans: the scan of the glass (or
// of the crops) is made raw at the resolutions the documents need, over the bed or the crops'
// union grown a little; each document is then handed over at the output resolution in the
// user's colour mode, its tone built from the device parameter database.
#include <algorithm>
#include <cstring>

#include "CCapMgr.h"
#include "CIop.h"
#include "CLumiformUI.h"
#include "CMultiMode.h"
#include "CMultiModeSupport.h"
#include "CParamDB.h"
#include "CScanFlow.h"
#include "CScanThread.h"
#include "CScanner.h"
#include "MacMemory.h"
#include "PrivateCaps.h"
#include "ShowMessage.h"
#include "UException.h"
#include "UImage.h"
#include "ValueHelpers.h"
#include "kNewPtr.h"

namespace {

constexpr SInt32 kAsInteger = TWTY_UINT32;
constexpr UInt32 kCapWizardResolution = 0x8021;
constexpr UInt32 kCapWizardDescreen = 0x8022;
// Every other value of the capability counts as dust removal being asked for.
constexpr UInt32 kDustOff = 3;
// Marks that no document type has been fetched yet, so SetImageCaps knows whether it still has to
// ask GetDocType.
constexpr UInt16 kNoDocumentType = 0xFFFF;
// One entry for each 16-bit sample value. Colour tables hold three such curves back to back, so
// the third starts at entry 131072.
constexpr unsigned long kCurveEntries = 65536;
// Crops are grown by 6 pixels at 75 dpi on each side, about 2 mm.
constexpr double kCropMargin = 6;
constexpr double kCropMarginResolution = 75;

using multimode::MemoryCode;
using multimode::UIShown;

bool Reflective() { return Cap(ICAP_LIGHTPATH) == TWLP_REFLECTIVE; }
UInt32 DefaultThreshold() { return UInt32(CCapMgr::GetCapDefaultValue(ICAP_THRESHOLD, kAsInteger)); }

// The value travels as the address of the parameter v, cast to an integer, and that address is
// good only until this function returns.
void SetDouble(UInt32 id, double v) { CCapMgr::SetCapValue(id, reinterpret_cast<unsigned long>(&v), -1); }

// Null when there is no scanner or its thread is of another class, so callers must test the
// result.
CScanThread* ScanThreadOf(CScanner* scanner) {
  return scanner ? dynamic_cast<CScanThread*>(scanner->GetScanThread()) : nullptr;
}

}  // namespace

// SetImageCaps has to come first: during a scan it works out the scan resolutions and the area
// that the lines after it write. The first error ends the sequence, and capabilities already
// written stay written.
short CMultiMode::SetScanCapability() {
  TRect<unsigned long> area;
  UInt8 needGamma = 0;
  short err = SetImageCaps(&area, &needGamma);
  if (err != noErr) return err;
  const bool scan = IsScanning();
  CCapMgr::SetCapValue(ICAP_XRESOLUTION, scan ? mXScanResolution : mOutputResolution, kAsInteger);
  CCapMgr::SetCapValue(ICAP_YRESOLUTION, scan ? mYScanResolution : mOutputResolution, kAsInteger);
  // The edges are pixels at the resolution just set, so the frame and the resolution must be taken
  // from the same branch of scan or document.
  SetDouble(kCapFrameTop, double(area.top));
  SetDouble(kCapFrameLeft, double(area.left));
  SetDouble(kCapFrameBottom, double(area.bottom));
  SetDouble(kCapFrameRight, double(area.right));
  const EColorMode mode = scan ? GetScanColorMode() : ColorMode();
  struct SPixel {
    UInt32 type, depth;
  };
  // Indexed by EColorMode, so the rows must keep the order of its values: mode 2 gives 16-bit
  // grey, while modes 3 and 4 both give 8-bit RGB.
  static const SPixel kPixels[] = {{TWPT_BW, 1},  {TWPT_GRAY, 8}, {TWPT_GRAY, 16},
                                   {TWPT_RGB, 8}, {TWPT_RGB, 8},  {TWPT_RGB, 16}};
  // The cast turns a negative mode into a large number, so one test rejects both ends; the pixel
  // type and depth then stay as they were.
  if (UInt32(mode) < sizeof kPixels / sizeof *kPixels) {
    CCapMgr::SetCapValue(ICAP_PIXELTYPE, kPixels[mode].type, -1);
    CCapMgr::SetCapValue(ICAP_BITDEPTH, kPixels[mode].depth, -1);
  }
  CCapMgr::SetCapValue(ICAP_THRESHOLD, DefaultThreshold(), kAsInteger);
  GammaInfo info;
  err = MakeMultiGammaInfo(info, 0);
  CIop* iop = CIop::GetIop();
  if (err == noErr && iop) err = iop->SetDownloadGammaAndMasking(info);
  return err;
}

// Either pointer may be null. Failures inside are thrown and turned into a return code at the end.
short CMultiMode::SetImageCaps(TRect<unsigned long>* area, UInt8* needGamma) {
  try {
    if (needGamma) *needGamma = 1;
    CCapMgr::SetCapValue(ICAP_ORIENTATION, TWOR_ROT0, -1);
    CCapMgr::SetCapValue(kCapMirror, 0, -1);
    CCapMgr::SetCapValue(kCapNegaPosi, 0, -1);
    // For crops, or without the user interface, the values already held for descreening,
    // sharpening and dust removal stand.
    if (!mCropScan && UIShown()) {
      const bool descreen = Cap(kCapWizardDescreen) != 0;
      CCapMgr::SetCapValue(kCapDescreen, descreen, -1);
      // The resolution of the step before, as the wizard has always compared it.
      const bool belowLimit = long(mOutputResolution) <= CScanner::GetDPI(kResModeDescreenLimit, 0);
      // Sharpening goes off only when descreening is asked for and the resolution is within the
      // limit. Were the limit 300, descreening at 300 would give 0 and at 400 would give 1.
      CCapMgr::SetCapValue(kCapUnsharpMask, belowLimit && descreen ? 0 : 1, -1);
      CCapMgr::SetCapValue(kCapRemoveDust, kDustOff, -1);
      CCapMgr::SetCapValue(kCapVexaG, 0, -1);
    }
    CCapMgr::SetCapValue(kCapVexaC, 0, -1);
    CCapMgr::SetCapValue(ICAP_XSCALING, 1, kAsInteger);
    CCapMgr::SetCapValue(kCapScale, 100, -1);
    CCapMgr::SetCapValue(kCapInputResolution, 0, -1);

    UInt16 documentType = kNoDocumentType;
    const bool scan = IsScanning();
    const EColorMode mode = scan ? GetScanColorMode() : ColorMode();
    const unsigned long setting = Cap(kCapColorSetting);
    // MakeMultiGammaInfo later reads kCapStadProcessing to choose its tone source, so GetStadGamma
    // must have succeeded before the curves are wanted.
    if (scan || mode == kColorModeBW || setting == 1 || setting == 2) {
      CCapMgr::SetCapValue(kCapStadProcessing, 0, -1);
    } else {
      CCapMgr::SetCapValue(kCapStadProcessing, 1, -1);
      ThrowIfOSErr_(GetStadGamma(&documentType));
    }
    const bool dust = Cap(kCapRemoveDust) != kDustOff && Reflective();
    const bool unsharp = Cap(kCapUnsharpMask) != 0;
    if (!scan && mode != kColorModeBW && (dust || unsharp)) {
      // GetStadGamma may have supplied the type above; it is fetched here only if that branch was
      // not taken or left it unset.
      if (documentType == kNoDocumentType) ThrowIfOSErr_(GetDocType(&documentType));
      if (CScanThread* thread = ScanThreadOf(mScanner)) {
        thread->SetDocmenType(documentType);
        thread->SetUSMRmsFlag(mDeskewedReady != 0);
      }
    }

    TRect<unsigned long> local;
    // With no area from the caller a local one stands in, because GetMultiScanArea must still run
    // to set the scan's origin and size.
    TRect<unsigned long>& out = area ? *area : local;
    if (!scan) {
      const TRect<unsigned long> document(0, 0, mDocumentWidth, mDocumentHeight);
      GetContrastBounds<unsigned long>(long(mXScanResolution), long(mYScanResolution), document,
                                       long(mOutputResolution), long(mOutputResolution), out);
    } else {
      // The resolutions must be settled before the area, which GetMultiScanArea expresses in
      // pixels of mXScanResolution and mYScanResolution.
      GetMultiScanRes(&mXScanResolution, &mYScanResolution, &mOutputResolution);
      GetMultiScanArea(out, &mScanWidth, &mScanHeight);
    }
    return noErr;
  } catch (const LException& e) {
    // An exception carrying code 0 would read as success, so it becomes -1.
    return e.GetErrorCode() ? short(e.GetErrorCode()) : short(-1);
  }
}

UInt32 CMultiMode::GetMultiWizardResolution() { return UInt32(Cap(kCapWizardResolution)); }

// The requested resolution r comes from the host's capability or from the wizard. It is returned
// unchanged as the output resolution, while for reflective originals the scanner may replace the x
// and y scan resolutions.
void CMultiMode::GetMultiScanRes(UInt32* x, UInt32* y, UInt32* output) {
  const bool hostRes = mCropScan || !UIShown();
  const UInt32 r = hostRes ? UInt32(CCapMgr::GetCapValue(ICAP_XRESOLUTION, kAsInteger)) : GetMultiWizardResolution();
  unsigned long sx = r, sy = r;
  if (Reflective() && mScanner) {
    const bool asked = (hostRes ? Cap(kCapDescreen) : Cap(kCapWizardDescreen)) != 0;
    const bool possible = ColorMode() != kColorModeBW && asked && CScanner::GetDPI(kResModeDescreenLimit, 0) >= long(r);
    const bool dustAsked = Cap(kCapRemoveDust) != kDustOff;
    const unsigned long oldX = Cap(ICAP_XRESOLUTION), oldY = Cap(ICAP_YRESOLUTION);
    // The two validity checks take no resolution argument, so the capabilities hold r while they
    // run and get their old values back afterwards.
    CCapMgr::SetCapValue(ICAP_XRESOLUTION, r, kAsInteger);
    CCapMgr::SetCapValue(ICAP_YRESOLUTION, r, kAsInteger);
    const bool dust = CIop::IsValidRemoveDust(dustAsked, possible, 0, 0);
    const bool descreen = CIop::IsValidDescreen(possible, 0);
    if (Cap(ICAP_XRESOLUTION) != oldX) CCapMgr::SetCapValue(ICAP_XRESOLUTION, oldX, -1);
    if (Cap(ICAP_YRESOLUTION) != oldY) CCapMgr::SetCapValue(ICAP_YRESOLUTION, oldY, -1);
    mScanner->GetRealScanRes(false, r, descreen, dust, sx, sy);
  }
  if (x) *x = UInt32(sx);
  if (y) *y = UInt32(sy);
  if (output) *output = r;
}

// Both branches end in pixels at the scan resolution. The origin goes into mScanLeft and mScanTop,
// the size to the caller's pointers if given.
void CMultiMode::GetMultiScanArea(TRect<unsigned long>& area, UInt32* width, UInt32* height) {
  unsigned long base = 0;
  TRect<unsigned long> bed;
  if (mScanner) mScanner->GetBookScanArea(&base, &bed);
  if (!mCropScan) {
    GetContrastBounds<unsigned long>(long(base), long(base), bed, long(mXScanResolution), long(mYScanResolution), area);
  } else {
    // Signed: a crop near the glass's top or left edge grows past it before it is clipped.
    long left = 0, top = 0, right = 0, bottom = 0;
    // The array counts from 1. The first crop replaces the zeros outright; taking a minimum with
    // them would pin the union to the top left corner.
    for (ArrayIndexT i = 1; i <= mPolygons.GetCount(); ++i) {
      const TRect<double>& b = mPolygons[i].bounds;
      const long l = EdgeCast_<long>(b.left), t = EdgeCast_<long>(b.top);
      const long r = EdgeCast_<long>(b.right), bt = EdgeCast_<long>(b.bottom);
      if (i == 1) {
        left = l, top = t, right = r, bottom = bt;
      } else {
        left = std::min(left, l), top = std::min(top, t), right = std::max(right, r), bottom = std::max(bottom, bt);
      }
    }
    // At a crop resolution of 300 the margin is 6 * 300 / 75 = 24 pixels a side.
    const long margin = long(ConvertRes_<double>(kCropMargin, kCropMarginResolution, double(mCropResolution)));
    left -= margin, top -= margin, right += margin, bottom += margin;
    TRect<unsigned long> limit;
    GetContrastBounds<unsigned long>(long(base), long(base), bed, long(mCropResolution), long(mCropResolution), limit);
    left = std::max(left, long(limit.left)), top = std::max(top, long(limit.top));
    right = std::min(right, long(limit.right)), bottom = std::min(bottom, long(limit.bottom));
    // A crop wholly off the bed would leave right below left, and the unsigned width would wrap.
    // With left 2600 and the limit at 2550, right is raised back to 2600 and the width is 0.
    right = std::max(right, left), bottom = std::max(bottom, top);
    const TRect<unsigned long> crops((unsigned long)left, (unsigned long)top, (unsigned long)right,
                                     (unsigned long)bottom);
    GetContrastBounds<unsigned long>(long(mCropResolution), long(mCropResolution), crops, long(mXScanResolution),
                                     long(mYScanResolution), area);
  }
  mScanLeft = UInt32(area.left);
  mScanTop = UInt32(area.top);
  if (width) *width = UInt32(area.Width());
  if (height) *height = UInt32(area.Height());
}

void CMultiMode::ResetScanSize() {
  if (IsTransferImage() && mScanner)
    mScanner->SetMultiScanParam(mXScanResolution, mYScanResolution, mDocumentWidth, mDocumentHeight, mOutputResolution);
}

// Gives neutral settings with a fixed mid threshold of 128, where MultiGetScanParam takes the
// capability's default. The resolutions are zeroed even when there is no param.
void CMultiMode::MultiGetPrevParam(SMultiScanParam& p) {
  if (SScanParam* param = p.param) {
    param->orientation = 0;
    param->mirror = 0;
    param->descreen = 0;
    param->unsharpMask = 0;
    param->colorSetting = 0;
    param->threshold = 128;
  }
  p.xResolution = p.yResolution = 0;
}

// During the raw scan the output format is made equal to the scan format, so no colour conversion
// is asked for. When a document is handed over, param is left alone and just the resolutions are
// filled.
void CMultiMode::MultiGetScanParam(SMultiScanParam& p) {
  if (SScanParam* param = p.param; param && IsScanning()) {
    param->descreen = 0;
    param->unsharpMask = 0;
    param->removeDust = kDustOff;
    param->threshold = UInt16(DefaultThreshold());
    param->outputColorMode = param->scanColorMode;
    param->outputBits = param->scanBits;
  }
  p.xResolution = mXScanResolution;
  p.yResolution = mYScanResolution;
}

short CMultiMode::CheckMultiScanFlow() {
  // This moves the shared CScanFlow to the row for the current colour mode; GetCurrent below
  // depends on it.
  SetMultiScanFlow(0);
  const CScanFlow* flow = CScanFlow::GetScanFlow();
  const SScanFlow* row = flow ? flow->GetCurrent() : nullptr;
  if (!row) return kErrNoScanFlow;
  // Search and deskew take 8 bits a sample: 16-bit rows are only ever copied.
  const bool sixteen = row->scanFormat == kFlowFormatColor48 || row->scanFormat == kFlowFormatGray16;
  // A 16-bit row passes only when crops are scanned and adjustment is skipped; either one alone is
  // refused.
  if (sixteen && !(mCropScan && mSkipAdjust)) return kErrNoScanFlow;
  return noErr;
}

// The info borrows its curves from mDefaultUserGamma, mStadGamma and the parameter database, so
// those must outlive its use. A nonzero raw selects the preview flow and leaves out the user gamma
// and the mStadGamma curves.
short CMultiMode::MakeMultiGammaInfo(GammaInfo& info, UInt8 raw) {
  try {
    std::memset(&info, 0, sizeof info);
    info.customGamma = 0;
    const bool colour = IsColorMode(ColorMode());
    SetMultiScanFlow(raw);
    const CScanFlow* flow = CScanFlow::GetScanFlow();
    const SScanFlow* row = flow ? flow->GetCurrent() : nullptr;
    if (!row) Throw_(kErrNoScanFlow);
    if (!raw && (row->device2ndGamma == 4 || row->toneCurves != 0)) {
      kDisposePtr(reinterpret_cast<char*>(mDefaultUserGamma));
      // The result is stored before it is tested, so after a failed allocation the member is null
      // and does not point at the freed table.
      mDefaultUserGamma = GetDefaultUserGamma(0);
      if (!mDefaultUserGamma) Throw_(MemoryCode());
      for (auto& table : info.userGamma) table = mDefaultUserGamma;
    }
    if (Cap(kCapStadProcessing) && !raw) {
      if (mStadGamma) {
        // Colour takes three consecutive curves; grey fills slot 1 alone, unlike the database
        // branch below, which puts its one curve in all three slots.
        if (colour)
          for (int c = 0; c < 3; ++c) info.stadGamma[c] = mStadGamma + c * kCurveEntries;
        else
          info.stadGamma[1] = mStadGamma;
      }
    } else {
      // Raw calls come here even with kCapStadProcessing on. If the database or the record is
      // absent, the pointers keep the null from the memset.
      const SPDBHeader key{kPDBKindIdResolution, UInt16(Cap(ICAP_LIGHTPATH)), UInt32(colour ? 2 : 1),
                           UInt8(Cap(ICAP_AUTOBRIGHT) & 0xFF), kPDB2ndGamma8};
      auto* data = CParamDB::GetDB() ? static_cast<unsigned short*>(CParamDB::GetDB()->GetData(key)) : nullptr;
      if (data)
        for (int c = 0; c < 3; ++c) info.stadGamma[c] = colour ? data + c * kCurveEntries : data;
    }
    CLumiformUI::GetInfoToMonitorGamma(info.monitorGamma, nullptr);
    if (mScanner) {
      if (Cap(kCapVexaC) == 0) mScanner->SetVexaC(nullptr);
      mScanner->SetVexaG(EVexaG(Cap(kCapVexaG)));
    }
    return noErr;
  } catch (const LException& e) {
    const short code = e.GetErrorCode() ? short(e.GetErrorCode()) : short(-1);
    ShowMessage(code, nullptr, 0);
    return code;
  }
}

// The caller owns the table and frees it with kDisposePtr; null means memory ran out. It takes
// 65536 * 2 = 131072 bytes.
unsigned short* CMultiMode::GetDefaultUserGamma(UInt8 linearOnly) {
  auto* table = reinterpret_cast<unsigned short*>(kNewPtr(long(kCurveEntries * sizeof(unsigned short))));
  if (!table) return nullptr;
  // The linear curve is laid down first, so each later return hands back a filled table.
  MakeLinearCurve(table, kCurveEntries);
  if (linearOnly) return table;
  const SPDBHeader key{kPDBKindId, UInt16(Cap(ICAP_LIGHTPATH)), 0, UInt8(Cap(ICAP_AUTOBRIGHT) & 0xFF), kPDBToneParam};
  // Without its record the table stays linear, as for any scan without the user interface.
  if (void* points = CParamDB::GetDB() ? CParamDB::GetDB()->GetData(key) : nullptr)
    UImage::GetDefaultToneCurve(table, table, table, points);
  return table;
}
