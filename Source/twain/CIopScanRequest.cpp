// The controller's scan requests to the scanner object: the request record of a preview or a
// scan built from capability values, the image size in pixels, the effective input
// resolution, the validity of descreen and dust removal, and the gamma and masking tables the
// device and the final processing take.
//
// Host scaling (ICAP_XSCALING) other than 100 % and the user interface's scale enlarges the
// image: the resolutions and the frame are both multiplied, so the area scanned is the host's
// frame itself and the image the host receives is the frame enlarged.
#include <cmath>
#include <cstring>
#include <new>

#include "CCapMgr.h"
#include "CIop.h"
#include "CImage.h"
#include "CScanFlow.h"
#include "CScanner.h"
#include "EColorMode.h"
#include "GammaTable.h"
#include "PrivateCaps.h"
#include "SMultiScanParam.h"
#include "UImage.h"
#include "UTwHelper.h"
#include "tpm.h"

namespace {

// The type asked of GetCapValue for the threshold and the X resolution, whose results are used
// directly as whole numbers.
constexpr SInt32 kAsInteger = TWTY_UINT32;
// Dust removal is off at 3, not at 0: GetScanParam takes every other value, 0 included, as a
// request.
constexpr UInt32 kDustOff = 3;
constexpr long kMessagePreviewRequest = 10006;
constexpr long kMessageScanRequest = 10007;
constexpr long kMessageEvenWidth = 10016;
constexpr unsigned long kGammaEntries = 65536;

// Only 90 and 270 degrees exchange width and length; a half turn keeps them.
bool QuarterTurn(unsigned long orientation) { return orientation == TWOR_ROT90 || orientation == TWOR_ROT270; }

// A capability the table may not have reads as 0.
unsigned long CapOrZero(UInt32 id) {
  CCapMgr* mgr = CCapMgr::GetCapMgr();
  return mgr && mgr->GetCapability(id, false) ? Cap(id) : 0;
}


// Cap gives the fixed-point number packed into a 32-bit word, so it has to be unpacked here before
// any arithmetic.
float Fix32Cap(UInt32 id) { return UTwHelper::Fix32ToFloat(UTwHelper::WordToFix32(UInt32(Cap(id)))); }

// Drops the fraction, so 2549.9 gives 2549. The negated test also sends NaN to 0, and the upper
// limit is applied before the cast because converting an out-of-range double is undefined.
unsigned long Trunc32(double v) {
  if (!(v > 0)) return 0;
  return v >= 4294967295.0 ? 0xFFFFFFFFul : (unsigned long)v;
}

// The scale of the request: the host's (ICAP_XSCALING) and the base (the user interface's,
// 100 with an input resolution).
struct SScale {
  // 0 when no input resolution is set; the resolution is then worked out from the scale.
  unsigned long inputRes;
  unsigned long scale;
  unsigned long base;
  // True when the frame has to be multiplied by scale / base.
  bool rescale;
};

// Shared by GetScanParam and GetMaxScanSize, so the area requested and the size reported rest on
// the same scale.
SScale RequestScale() {
  SScale s;
  s.inputRes = Cap(kCapInputResolution);
  // Whole percent: a host factor of 1.5 becomes 150, and a fraction of a percent is dropped.
  s.scale = (unsigned long)std::trunc(100.0f * Fix32Cap(ICAP_XSCALING));
  s.base = s.inputRes ? 100 : Cap(kCapScale);
  // A host scale of 100 asks for nothing, and one equal to the base would multiply the frame by 1.
  // With scale 100 and base 50 the base alone applies.
  s.rescale = s.scale != 100 && s.scale != s.base;
  return s;
}

TRect<double> Frame(const SScale& s) {
  TRect<double> r(CapDouble(kCapFrameLeft), CapDouble(kCapFrameTop), CapDouble(kCapFrameRight),
                  CapDouble(kCapFrameBottom));
  // The base is a divisor, so a base of 0 leaves the frame as it is. With scale 150 and base 100 a
  // frame 2550 wide becomes 3825, and GetScanParam raises 300 dpi to 450, so both describe the
  // same 8.5 inches.
  if (s.rescale && s.base) {
    const double f = double(s.scale) / double(s.base);
    r.SetRect(r.left * f, r.top * f, r.right * f, r.bottom * f);
  }
  return r;
}

// Hosts that want rows of an even number of bytes: line art loses its last byte when the row
// has an odd number of them (one byte stays), 8-bit grey its last pixel of an odd width.
unsigned long EvenRowWidth(CIop* iop, unsigned long width) {
  // Both the permission and an ExecuteAttachments result of true are needed; otherwise the width
  // is left alone.
  if (!tpm::IsPermitted(kAskEvenRowBytes, nullptr) || !iop->ExecuteAttachments(kMessageEvenWidth, nullptr))
    return width;
  const EColorMode mode = ColorMode();
  // Pixels are packed eight to a byte and a started byte counts whole. Line art 2550 wide takes
  // 319 bytes, an odd number, so the width becomes 318 * 8 = 2544.
  const unsigned long bytes = (width + 7) / 8;
  if (mode == kColorModeBW && bytes % 2 == 1 && bytes != 1) return (bytes - 1) * 8;
  if (mode == kColorModeGray && width % 2 == 1) return width - 1;
  return width;
}

void FillLinearCurve(unsigned short* table) { MakeLinearCurve<unsigned short>(table, kGammaEntries); }

void FillGammaCurve(unsigned short* table, double gamma) {
  // Zero, negative, NaN and anything above 10 fall back to the identity curve instead of reaching
  // Create_GammaTable.
  if (!(gamma > 0) || gamma > 10) {
    FillLinearCurve(table);
    return;
  }
  Create_GammaTable(table, long(kGammaEntries), long(kGammaEntries), gamma);
}

}  // namespace

// Builds the request record, lets the attachments change it, then passes it to the scanner. The
// dpi and area arguments count for a preview only; a scan takes both from the settings.
short CIop::SetScanParameter(unsigned char preview, unsigned long dpi, const TRect<double>* area) {
  if (!mScanner) return paramErr;
  SScanParam param;
  const TRect<double> none;
  short err = preview ? GetPrevParam(&param, dpi, area ? *area : none) : GetScanParam(&param);
  if (err != noErr) return err;
  // The attachments work on a copy. Their record, which may be a different one by then, is taken
  // only when ExecuteAttachments answers false; otherwise the record built here stands. The two
  // resolutions in the wrapper go to the scanner either way.
  SScanParam copy = param;
  SMultiScanParam record = {&copy, 0, 0};
  if (!ExecuteAttachments(preview ? kMessagePreviewRequest : kMessageScanRequest, &record) && record.param)
    param = *record.param;
  return mScanner->SetScanParam(&param, preview != 0, record.xResolution, record.yResolution);
}

// Unlike GetScanParam this takes resolution and area as given, with no scaling, and copies
// descreen without a validity check.
short CIop::GetPrevParam(SScanParam* param, unsigned long dpi, const TRect<double>& area) {
  if (!param) return paramErr;
  *param = SScanParam();
  param->xResolution = param->yResolution = float(dpi);
  param->area = area;
  param->orientation = UInt16(Cap(ICAP_ORIENTATION));
  param->descreen = UInt16(Cap(kCapDescreen));
  param->unsharpMask = UInt16(Cap(kCapUnsharpMask));
  param->removeDust = kDustOff;
  param->mirror = UInt16(Cap(kCapMirror));
  param->colorSetting = UInt32(Cap(kCapColorSetting));
  param->threshold = UInt16(CCapMgr::GetCapValue(ICAP_THRESHOLD, kAsInteger));
  param->negaPosi = Cap(kCapNegaPosi) != 0;
  param->calibEveryScan = Cap(kCapCalibEveryScan) != 0;
  param->deviceOption = CScanner::GetDeviceType(kDeviceTypeSilent) ? Cap(kCapSilentMode) != 0 : 0;
  short err = GetCommonScanParam(param);
  if (err != noErr) return err;
  // Replaces the output format GetCommonScanParam took from the colour mode, so it must come after
  // that call. A preview keeps the scanned layout: line art scanned as 8-bit grey stays 8-bit
  // grey.
  param->outputColorMode = param->scanColorMode;
  param->outputBits = param->scanBits;
  return noErr;
}

short CIop::GetScanParam(SScanParam* param) {
  if (!param) return paramErr;
  TW_IMAGEINFO info = {};
  GetImageInfo(&info);
  *param = SScanParam();
  const SScale s = RequestScale();
  // The host's scale replaces the base rather than adding to it, since Frame has already divided
  // the base out. At 300 dpi, scale 200 over base 50 gives 600 dpi; without a host scale the base
  // gives 150 dpi.
  const unsigned long effective = s.rescale ? s.scale : s.base;
  if (s.inputRes) {
    // An input resolution is used as it stands on both axes, without the scale.
    param->xResolution = param->yResolution = float(s.inputRes);
  } else {
    param->xResolution = UTwHelper::Fix32ToFloat(info.XResolution) * float(effective) / 100.0f;
    param->yResolution = UTwHelper::Fix32ToFloat(info.YResolution) * float(effective) / 100.0f;
  }
  param->area = Frame(s);
  const unsigned long orientation = Cap(ICAP_ORIENTATION);
  param->orientation = UInt16(orientation);
  param->mirror = UInt16(Cap(kCapMirror));
  param->descreen = IsValidDescreen(UInt8(Cap(kCapDescreen)), 0) ? UInt16(Cap(kCapDescreen)) : 0;
  const unsigned long dust = Cap(kCapRemoveDust);
  // The raw descreen value is passed because IsValidRemoveDust checks for itself whether descreen
  // really applies. A refused request is written as 3, the off value, not as 0.
  param->removeDust = IsValidRemoveDust(dust != kDustOff, UInt8(Cap(kCapDescreen)), 0, 0) ? UInt32(dust) : kDustOff;
  param->unsharpMask = Cap(ICAP_PIXELTYPE) != TWPT_BW ? UInt16(Cap(kCapUnsharpMask)) : 0;
  param->colorSetting = UInt32(Cap(kCapColorSetting));
  // Without user interface the device gets the threshold as the host's question made it.
  param->threshold = IsRealUIOffScanMode() ? UInt16(mUIOffThreshold)
                                           : UInt16(CCapMgr::GetCapValue(ICAP_THRESHOLD, kAsInteger));
  param->secondColorMode = Cap(kCapUIOff) ? Cap(kCapColorDocument) != 0 : ColorMode() == kColorModeColorDoc;
  param->negaPosi = Cap(kCapNegaPosi) != 0;
  param->calibEveryScan = Cap(kCapCalibEveryScan) != 0;
  param->spareOption = 0;
  short err = GetCommonScanParam(param);
  if (err != noErr) return err;

  if (tpm::IsPermitted(kAskEvenRowBytes, nullptr)) {
    unsigned long width = Trunc32(param->area.Width()), height = Trunc32(param->area.Height());
    // From here width means the width of the image the host receives. The area is still unturned,
    // so after a quarter turn it is the area's height that must shrink: in grey, a height of 2551
    // moves the bottom edge to top + 2550. GetMaxScanSize applies the same rounding, which keeps
    // the two in step.
    if (QuarterTurn(orientation)) std::swap(width, height);
    const unsigned long even = EvenRowWidth(this, width);
    if (even != width) {
      if (QuarterTurn(orientation))
        param->area.bottom = param->area.top + double(even);
      else
        param->area.right = param->area.left + double(even);
    }
  }
  param->deviceOption = CScanner::GetDeviceType(kDeviceTypeSilent) ? Cap(kCapSilentMode) != 0 : 0;
  return noErr;
}

// Fills two independent formats: what the device scans, from the current scan-flow row, and what
// the image ends up as, from the colour mode. They may differ when later processing converts the
// samples.
short CIop::GetCommonScanParam(SScanParam* param) {
  if (!param) return paramErr;
  CScanFlow* flow = CScanFlow::GetScanFlow();
  const SScanFlow* row = flow ? flow->GetCurrent() : nullptr;
  if (!row) return kErrNoScanFlow;
  switch (row->scanFormat) {
    case kFlowFormatColor24: param->scanColorMode = kScanColor, param->scanBits = 24; break;
    case kFlowFormatColor48: param->scanColorMode = kScanColor, param->scanBits = 48; break;
    case kFlowFormatGray8: param->scanColorMode = kScanGray, param->scanBits = 8; break;
    case kFlowFormatGray16: param->scanColorMode = kScanGray, param->scanBits = 16; break;
    case kFlowFormatLineArt: param->scanColorMode = kScanLineArt, param->scanBits = 1; break;
    default: return kErrNoScanFlow;
  }
  switch (ColorMode()) {
    case kColorModeBW: param->outputColorMode = kScanLineArt, param->outputBits = 1; break;
    case kColorModeGray: param->outputColorMode = kScanGray, param->outputBits = 8; break;
    case kColorModeGray16: param->outputColorMode = kScanGray, param->outputBits = 16; break;
    case kColorModeColor:
    case kColorModeColorDoc: param->outputColorMode = kScanColor, param->outputBits = 24; break;
    case kColorModeColor48: param->outputColorMode = kScanColor, param->outputBits = 48; break;
    // An unknown colour mode leaves the output fields as the caller had them; an unknown scan
    // format above is an error instead.
    default: break;
  }
  return noErr;
}

void CIop::GetMaxScanSize(unsigned long* width, unsigned long* length) {
  const TRect<double> frame = Frame(RequestScale());
  unsigned long w = Trunc32(frame.Width()), l = Trunc32(frame.Height());
  // The swap comes before the rounding, because it is the rows of the turned image that must have
  // an even length.
  if (QuarterTurn(Cap(ICAP_ORIENTATION))) std::swap(w, l);
  w = EvenRowWidth(this, w);
  if (width) *width = w;
  if (length) *length = l;
}

unsigned long CIop::GetMaxScanWidth() {
  unsigned long w = 0;
  GetMaxScanSize(&w, nullptr);
  return w;
}

unsigned long CIop::GetMaxScanLength() {
  unsigned long w = 0, l = 0;
  GetMaxScanSize(&w, &l);
  const unsigned long orientation = Cap(ICAP_ORIENTATION);
  // GetMaxScanSize has already swapped the sides. For a turned image 3300 wide and 2550 long this
  // answers 2550 when the rotation is buffered and 3300 when it is not; SetProgress divides the
  // rows done by it.
  if (!QuarterTurn(orientation) || mBufferedRotate) return l;
  return w;  // a quarter turn straight from the FIFO counts scan lines
}

unsigned long CIop::GetInputResolution() {
  if (unsigned long res = Cap(kCapInputResolution)) return res;
  // Multiplies before dividing to keep precision: 300 dpi at a scale of 50 gives 150.
  return CCapMgr::GetCapValue(ICAP_XRESOLUTION, kAsInteger) * Cap(kCapScale) / 100;
}

// Refused for line art, for film and when neither flag asks for it; otherwise the resolution
// decides, the limit itself still being allowed.
bool CIop::IsValidDescreen(unsigned char asked, unsigned char asked2) {
  if (ColorMode() == kColorModeBW || Cap(ICAP_LIGHTPATH) == TWLP_TRANSMISSIVE) return false;
  if (!asked && !asked2) return false;
  return long(GetInputResolution()) <= CScanner::GetDPI(kResModeDescreenLimit, 0);
}

bool CIop::IsValidRemoveDust(unsigned char dustAsked, unsigned char descreenAsked, unsigned char asked2,
                             unsigned char skipResolution) {
  bool ok = ColorMode() != kColorModeBW;
  if (Cap(ICAP_LIGHTPATH) == TWLP_TRANSMISSIVE) {
    // A device without the film type capability reads as 0 here, which does not rule dust removal
    // out.
    const unsigned long filmType = CapOrZero(kCapFilmType);
    if (CScanner::GetDeviceType(kDeviceTypeNoFilmDust) || filmType == 2 || filmType == 3) ok = false;
  } else if (IsValidDescreen(descreenAsked, 0)) {
    ok = false;  // descreen and dust removal exclude each other on paper
  }
  const bool result = (dustAsked || asked2) ? ok : false;
  // With skipResolution set the answer covers mode, light path and descreen only.
  if (skipResolution || !result) return result;
  return long(GetInputResolution()) <= CScanner::GetDPI(kResModeDustLimit, 0);
}

short CIop::SetDownloadGammaAndMasking(GammaInfo& gi) {
  CScanFlow* flow = CScanFlow::GetScanFlow();
  const SScanFlow* row = flow ? flow->GetCurrent() : nullptr;
  if (!row) return kErrNoScanFlow;
  if (!mScanner || !mSecondGamma) return paramErr;

  // One buffer holds the three channel tables end to end, at entries 0, 65536 and 131072.
  unsigned short* second[3] = {mSecondGamma, mSecondGamma + kGammaEntries, mSecondGamma + 2 * kGammaEntries};
  for (int c = 0; c < 3; ++c) {
    switch (row->device2ndGamma) {
      case 1: FillLinearCurve(second[c]); break;
      case 2: FillGammaCurve(second[c], 1.8); break;
      case 3: FillGammaCurve(second[c], gi.monitorGamma[0]); break;
      case 4: {
        // A table the set does not give is the identity.
        const unsigned short* user = gi.userGamma[c];
        const unsigned short* stad = gi.stadGamma[c];
        for (unsigned long i = 0; i < kGammaEntries; ++i) {
          const unsigned short t = stad ? stad[i] : (unsigned short)i;
          // The automatic tone comes first and the user's curve is applied to its result: if
          // stad[1000] is 1200 and user[1200] is 1500, entry 1000 becomes 1500.
          second[c][i] = user ? user[t] : t;
        }
        break;
      }
      case 5:
        if (mFirstGamma) std::memcpy(second[c], mFirstGamma + c * kGammaEntries, kGammaEntries * sizeof(unsigned short));
        break;
      // Other codes leave the table as the buffer last held it.
      default: break;
    }
  }

  const long lightPath = long(Cap(ICAP_LIGHTPATH));
  const unsigned char autoBright = UInt8(Cap(ICAP_AUTOBRIGHT) & 0xFF);
  // Relies on the numeric order of the format codes: those up to kFlowFormatColor48 are kind 2,
  // higher ones kind 1.
  const long kind = row->scanFormat <= kFlowFormatColor48 ? 2 : 1;
  std::memset(mMaskingTable, 0, sizeof mMaskingTable);
  // Stays null when the row asks for neither kind of device masking, and the scanner is then given
  // null.
  unsigned short* masking = nullptr;
  if (row->deviceMasking == 1) {
    masking = UImage::MakeLinearMasking(mMaskingTable);
  } else if (row->deviceMasking == 2) {
    masking = UImage::GetDownloadMaskingData(lightPath, autoBright, kind, gi.customGamma, mMaskingTable);
  }
  SMasking* soft = row->softMasking == 1 ? UImage::GetSoftMaskingData(lightPath, autoBright, kind, gi.customGamma)
                                         : nullptr;

  // The scanner is first touched here, so the error returns above leave its tables unchanged.
  mScanner->SetDownloadMasking(masking);
  mScanner->SetSoftMasking(soft);
  mScanner->SetDownload2ndGamma(second[0], second[1], second[2]);
  mScanner->SetMonitorGamma(gi.monitorGamma[0]);
  mScanner->SetUserGamma(gi.userGamma[0], gi.userGamma[1], gi.userGamma[2]);
  mScanner->SetSTADGamma(gi.stadGamma[0], gi.stadGamma[1], gi.stadGamma[2]);
  return noErr;
}

CImage* CIop::CreateNewImage(const Rect& bounds, long resolution, long rotation) {
  const EColorMode mode = ColorMode();
  // The key is built from the colour mode, and the row is looked up by it instead of taken from
  // GetCurrent as the scan requests do.
  const SFlowHeader key{FlowColorSetting(UInt32(Cap(kCapColorSetting)), UInt32(mode)), 0,
                        IsColorMode(mode) ? kFlowMaskColor24 : IsGrayMode(mode) ? kFlowMaskGray8 : kFlowMaskBW};
  CScanFlow* flow = CScanFlow::GetScanFlow();
  const SScanFlow* row = flow ? flow->Get(key) : nullptr;
  if (!row) return nullptr;
  // Bits are per sample, so 48-bit colour is three samples of 16. Line art falls to one 8-bit
  // sample.
  const long bits = row->scanFormat == kFlowFormatColor48 || row->scanFormat == kFlowFormatGray16 ? 16 : 8;
  const long samples = row->scanFormat == kFlowFormatColor24 || row->scanFormat == kFlowFormatColor48 ? 3 : 1;
  // Only a lack of memory becomes null; other exceptions reach the caller, who also owns the image
  // returned.
  try {
    return new CImage(bounds, resolution, bits, samples, rotation, kImageClassPaper, 0);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
