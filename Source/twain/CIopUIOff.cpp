// The controller's side of a scan without user interface: which host settings are taken,
// defaulted or corrected before the scan, the confirmation for very large images, the tone
// curve that stands in for the user interface's tone settings, the gamma set built from the
// device parameter database, and the device requests that capability handlers make.
//
// Brightness, contrast and threshold reach the device inverted (255 minus the host's value);
// the inverted values are kept here for the scan and never written back into the host's own
// capabilities, so a GET answers what the host set and a second enable inverts nothing twice.
#include <cstring>

#include "CCapMgr.h"
#include "CIop.h"
#include "CLumiformUI.h"
#include "CParamDB.h"
#include "CScanFlow.h"
#include "CScanner.h"
#include "DialogAlert.h"
#include "EColorMode.h"
#include "MacMemory.h"
#include "PrivateCaps.h"
#include "ShowMessage.h"
#include "UException.h"
#include "UImage.h"
#include "UTwHelper.h"
#include "kNewPtr.h"
#include "tpm.h"

namespace {

constexpr SInt32 kAsInteger = TWTY_INT32;
constexpr UInt32 kDustOff = 3;
constexpr short kLargeImageAlert = 16004;
constexpr short kLargeImageDialog = 301;
constexpr unsigned long kLargeImageMegabytes = 100;
constexpr long kCurveEntries = 65536;
constexpr long kCurveBytes = kCurveEntries * 2;
constexpr short kUserCancelled = -128;

bool HostSet(UInt32 id) { return CCapMgr::GetAppSettingFlag(id); }


long Trunc(double v) { return v > 0 ? long(v) : 0; }

// A capability's value as an integer, truncated toward zero (FIX32 values included).
long IntegerCap(UInt32 id) {
  const TW_FIX32 f = UTwHelper::WordToFix32(UInt32(Cap(id)));
  return long(UTwHelper::Fix32ToFloat(f));
}

// Sets a capability the way a host's SET does, so its handler keeps the dependent settings
// consistent, but without marking it as the host's.
void SetLikeHost(UInt32 id, UInt16 itemType, UInt32 value) {
  CCapability* c = CCapMgr::GetCapMgr() ? CCapMgr::GetCapMgr()->GetCapability(id, false) : nullptr;
  if (!c) return;
  TW_CAPABILITY cap{};
  cap.Cap = TW_UINT16(id);
  cap.ConType = TWON_ONEVALUE;
  cap.hContainer = NewHandleClear(sizeof(TW_ONEVALUE));
  if (!cap.hContainer) Throw_(memFullErr);
  TW_ONEVALUE* one = reinterpret_cast<TW_ONEVALUE*>(*static_cast<Handle>(cap.hContainer));
  one->ItemType = itemType;
  CCapability::CopyItem(value, &one->Item, itemType);
  const bool flag = c->GetApplicationSettingFlag();
  try {
    c->SetItem(&cap);
  } catch (...) {
    DisposeHandle(static_cast<Handle>(cap.hContainer));
    c->SetApplicationSettingFlag(flag);
    throw;
  }
  DisposeHandle(static_cast<Handle>(cap.hContainer));
  c->SetApplicationSettingFlag(flag);
}

}  // namespace

bool CIop::IsRealUIOffScanMode() {
  if (!Cap(kCapUIOff)) return false;
  // A film scan in film mode 4 opens the user interface even when the host asked for none.
  const bool film = Cap(ICAP_LIGHTPATH) == TWLP_TRANSMISSIVE;
  return !(film && Cap(kCapFilmMode) == 4);
}

short CIop::SetUIOffCapabilities() {
  try {
    return ApplyUIOffCapabilities();
  } catch (const LException& e) {
    return e.GetErrorCode() ? short(e.GetErrorCode()) : short(memFullErr);
  }
}

short CIop::ApplyUIOffCapabilities() {
  if (!HostSet(ICAP_LIGHTPATH)) CCapMgr::SetCapValue(ICAP_LIGHTPATH, TWLP_REFLECTIVE, -1);
  if (!HostSet(ICAP_PIXELTYPE)) SetLikeHost(ICAP_PIXELTYPE, TWTY_UINT16, TWPT_RGB);
  CCapMgr::SetCapValue(kCapInputResolution, 0, -1);
  if (Cap(ICAP_LIGHTPATH) == TWLP_TRANSMISSIVE) {
    const unsigned long mode = Cap(kCapFilmMode);
    if (mode != 4 && mode != 5 && mode != 6) {
      CCapMgr::SetCapValue(kCapFilmMode, 5, -1);
      CCapMgr::SetCapValue(kCapMultiScan, 1, -1);
    }
  }

  // The size check, in 64 bits: the frame is in pixels.
  const EColorMode mode = ColorMode();
  const uint64_t samples = IsColorMode(mode) ? 3 : 1, sampleBytes = Is16bitMode(mode) ? 2 : 1;
  const uint64_t width = uint64_t(Trunc(CapDouble(kCapFrameRight) - CapDouble(kCapFrameLeft)));
  const uint64_t height = uint64_t(Trunc(CapDouble(kCapFrameBottom) - CapDouble(kCapFrameTop)));
  const uint64_t bytes = mode == kColorModeBW ? (width + 7) / 8 * height : width * samples * sampleBytes * height;
  if (bytes / 1024 / 1024 >= kLargeImageMegabytes && tpm::IsPermitted(kAskNotTwainBridge, nullptr) &&
      DialogAlert(kLargeImageAlert, kLargeImageDialog, nullptr) == kAlertNo)
    return kUserCancelled;

  CCapMgr::SetCapValue(kCapScale, 100, -1);
  CCapMgr::SetCapValue(kCapCalibEveryScan, 0, -1);
  const unsigned long descreen =
      HostSet(kCapDescreen) && IsValidDescreen(UInt8(Cap(kCapDescreen)), 0) ? Cap(kCapDescreen) : 0;
  CCapMgr::SetCapValue(kCapDescreen, descreen, -1);
  if (!HostSet(kCapUnsharpMask)) {
    unsigned long usm = 1;
    if (mode == kColorModeBW)
      usm = 0;
    else if (Cap(kCapMultiScan) != 0)
      usm = descreen == 0 ? 1 : 0;
    // Its kernels take square pixels only: at unequal resolutions the host gets its scan
    // without the sharpening it did not ask for.
    if (Cap(ICAP_XRESOLUTION) != Cap(ICAP_YRESOLUTION)) usm = 0;
    CCapMgr::SetCapValue(kCapUnsharpMask, usm, -1);
  }
  const unsigned long dust = Cap(kCapRemoveDust);
  if (!(HostSet(kCapRemoveDust) && IsValidRemoveDust(dust != kDustOff, UInt8(descreen), 0, 0)))
    CCapMgr::SetCapValue(kCapRemoveDust, kDustOff, -1);
  if (!(HostSet(kCapVexaC) && IsColorMode(mode))) CCapMgr::SetCapValue(kCapVexaC, 0, -1);
  if (!(HostSet(kCapVexaG) && mode != kColorModeBW)) CCapMgr::SetCapValue(kCapVexaG, 0, -1);
  if (!HostSet(kCapCustomGamma)) CCapMgr::SetCapValue(kCapCustomGamma, 0, -1);

  if (!HostSet(ICAP_THRESHOLD)) {
    const TW_FIX32 def = UTwHelper::WordToFix32(UInt32(CCapMgr::GetCapDefaultValue(ICAP_THRESHOLD, -1)));
    CCapMgr::SetCapValue(ICAP_THRESHOLD, (unsigned long)long(UTwHelper::Fix32ToFloat(def)), kAsInteger);
    mUIOffThreshold = UInt32(long(UTwHelper::Fix32ToFloat(def)));
  } else {
    const long v = IntegerCap(ICAP_THRESHOLD);
    mUIOffThreshold = UInt32(tpm::IsPermitted(kAskInvertThreshold, nullptr) ? 255 - v : v);
  }
  mUIOffBrightness = HostSet(ICAP_BRIGHTNESS) ? UInt32(255 - IntegerCap(ICAP_BRIGHTNESS)) : 128;
  mUIOffContrast = HostSet(ICAP_CONTRAST) ? UInt32(255 - IntegerCap(ICAP_CONTRAST)) : 128;
  return noErr;
}

short CIop::SetUIOffScanGamma() {
  try {
    const EColorMode mode = ColorMode();
    const unsigned long setting = Cap(kCapColorSetting);
    kDisposePtr(reinterpret_cast<char*>(mUIOffGamma));
    mUIOffGamma = nullptr;
    if (!(IsColorMode(mode) && setting == 1)) {
      mUIOffGamma = reinterpret_cast<unsigned short*>(kNewPtr(kCurveBytes));
      if (!mUIOffGamma) Throw_(MemError() != noErr ? MemError() : memFullErr);
      SToneParam param;
      UImage::GetDefaultParam(&param);
      // The host's one brightness and contrast act once: on the master entry, which the curve
      // maker applies after each channel's own; the channels stay neutral.
      param.brightness[0] = mUIOffBrightness & 0xFF;
      param.contrast[0] = mUIOffContrast & 0xFF;
      for (int ch = 0; ch < 4; ++ch) param.curve[ch] = mUIOffGamma;
      for (int ch = 1; ch < 4; ++ch) param.brightness[ch] = param.contrast[ch] = 128;
      MakeLinearCurve(mUIOffGamma, kCurveEntries);
      SPDBHeader key{kPDBKindId, UInt16(Cap(ICAP_LIGHTPATH)), 0, UInt8(Cap(ICAP_AUTOBRIGHT) & 0xFF), kPDBToneParam};
      void* points = CParamDB::GetDB() ? CParamDB::GetDB()->GetData(key) : nullptr;
      UImage::MakeToneCurve(param, mUIOffGamma, mUIOffGamma, mUIOffGamma, kCurveEntries, points);
    }
    GammaInfo gi;
    MakeUIOffGammaInfo(gi, 0);
    if (short err = SetDownloadGammaAndMasking(gi)) Throw_(err);
    return noErr;
  } catch (const LException& e) {
    const short code = e.GetErrorCode() ? short(e.GetErrorCode()) : short(-1);
    ShowMessage(code, nullptr, false);
    return code;
  }
}

short CIop::MakeUIOffGammaInfo(GammaInfo& gi, unsigned char flag) {
  const bool custom = Cap(ICAP_LIGHTPATH) == TWLP_REFLECTIVE && Cap(kCapUIOff) && Cap(kCapCustomGamma);
  std::memset(&gi, 0, sizeof gi);
  SetUIOffScanFlow(flag);
  const bool colour = IsColorMode(ColorMode());
  SPDBHeader key{kPDBKindIdResolution, UInt16(Cap(ICAP_LIGHTPATH)), UInt32(colour ? 2 : 1),
                 UInt8(Cap(ICAP_AUTOBRIGHT) & 0xFF), custom ? kPDB2ndGamma16 : kPDB2ndGamma8};
  unsigned short* data = CParamDB::GetDB() ? static_cast<unsigned short*>(CParamDB::GetDB()->GetData(key)) : nullptr;
  gi.customGamma = custom ? 1 : 0;
  for (int c = 0; c < 3; ++c) gi.userGamma[c] = mUIOffGamma;
  // Without a record the automatic-tone tables stay null, which stands for the linear curve.
  if (data)
    for (int c = 0; c < 3; ++c) gi.stadGamma[c] = colour ? data + c * kCurveEntries : data;
  CLumiformUI::GetInfoToMonitorGamma(gi.monitorGamma, nullptr);
  return noErr;
}

const SScanFlow* CIop::SetUIOffScanFlow(unsigned char flag) {
  const unsigned long setting = Cap(kCapColorSetting);
  SFlowHeader key{};
  key.flowKind = (flag ? kFlowPreview : kFlowScan) + FlowColorSetting(UInt32(setting), UInt32(ColorMode()));
  key.film = Cap(ICAP_LIGHTPATH) == TWLP_TRANSMISSIVE ? 1 : 0;
  key.pixelTypeMask = FlowMaskOfColorMode(UInt32(ColorMode()));
  CScanFlow* flow = CScanFlow::GetScanFlow();
  if (!flow) flow = new CScanFlow;  // the current holder until the next one replaces it
  return flow->Change(key);
}
