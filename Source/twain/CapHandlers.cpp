#include "CapHandlers.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

#include "CCapEnum.h"
#include "CCapMgr.h"
#include "CIop.h"
#include "CScanner.h"
#include "CTwException.h"
#include "ColorMatching.h"
#include "EColorMode.h"
#include "MacMemory.h"
#include "PrivateCaps.h"
#include "Resources.h"
#include "TRect.h"
#include "UTwHelper.h"
#include "sCapDesc.h"
#include "ItemTables.h"

namespace {

// Private capabilities the handlers read and write.

constexpr SInt32 kAsInteger = TWTY_UINT32;
constexpr SInt32 kAsHeld = -1;

// Device-type fields and the default-resolution entry the handlers use.
constexpr SInt32 kDevice16Bit = 4;
constexpr SInt32 kDeviceNoFilmDust = 7;
constexpr SInt32 kPaperResMode = 10;
constexpr SInt32 kPaperDPI = 1200;

constexpr short kLanguageList = 17000;

// ---- the scanner model's facts

// The scanner object reads the model-properties resource and keeps the resolution tables.
UInt32 ModelDeviceType(SInt32 query) { return UInt32(CScanner::GetDeviceType(EDeviceType(query))); }
SInt32 ModelDefaultDPI(SInt32 mode, SInt32 index) { return SInt32(CScanner::GetDPI(EDefaultResMode(mode), index)); }

const SCapModelFacts kModelFacts = {ModelDeviceType, ModelDefaultDPI};
const SCapModelFacts* sFacts = &kModelFacts;

// ---- value access

unsigned long Value(UInt32 id) { return CCapMgr::GetCapValue(id, kAsHeld); }
bool OnFilm() { return Value(ICAP_LIGHTPATH) == TWLP_TRANSMISSIVE; }
SInt32 Resolution(UInt32 id) { return SInt32(CCapMgr::GetCapValue(id, kAsInteger)); }
double HostResolution(UInt32 id) { return UTwHelper::Fix32ToFloat(UTwHelper::WordToFix32(UInt32(Value(id)))); }

double Edge(UInt32 id) {
  double edge;
  std::memcpy(&edge, reinterpret_cast<const void*>(Value(id)), sizeof edge);
  return edge;
}

void SetEdge(UInt32 id, double edge) { CCapMgr::SetCapValue(id, reinterpret_cast<unsigned long>(&edge), kAsHeld); }

// Linked settings written by one SET: put back, last first, unless the whole change went
// through. Each old value is one the capability held a moment ago, so putting it back cannot
// be refused.
class StCapRestore {
 public:
  StCapRestore() = default;
  StCapRestore(const StCapRestore&) = delete;
  StCapRestore& operator=(const StCapRestore&) = delete;
  ~StCapRestore() {
    for (auto it = mSaved.rbegin(); it != mSaved.rend(); ++it) {
      it->capability->SetCurrentValue(it->value);
      it->capability->SetApplicationSettingFlag(it->flag);
    }
  }

  // Writes a value, keeping the old one to put back.
  void Set(UInt32 id, unsigned long value, SInt32 itemType = kAsHeld) {
    Keep(CCapMgr::GetCapMgr()->GetCapability(id, true));
    CCapMgr::SetCapValue(id, value, itemType);
  }
  void SetCurrent(CCapability* capability, unsigned long value) {
    Keep(capability);
    capability->SetCurrentValue(value);
  }
  void RaiseFlag(UInt32 id) {
    Keep(CCapMgr::GetCapMgr()->GetCapability(id, true));
    CCapMgr::SetAppSettingFlag(id, true);
  }
  // A host-visible mirror of a setting, when its list (a host may have replaced it) holds
  // the value; the host's next GET refreshes it in any case.
  void Mirror(UInt32 id, unsigned long value) {
    CCapability* c = CCapMgr::GetCapMgr()->GetCapability(id, true);
    auto* e = dynamic_cast<CCapEnum*>(c);
    if (e && !e->Contains(UInt32(value))) return;
    SetCurrent(c, value);
  }
  void Commit() { mSaved.clear(); }

 private:
  struct Saved {
    CCapability* capability;
    unsigned long value;
    bool flag;
  };
  void Keep(CCapability* c) { mSaved.push_back({c, c->GetCurrentValue(), c->GetApplicationSettingFlag()}); }

  std::vector<Saved> mSaved;
};

[[noreturn]] void Refuse(unsigned short condition) { CTwException::Throw(TWRC_FAILURE, condition); }

// ---- colour mode, pixel type and bit depth

TW_UINT16 PixelTypeOf(EColorMode mode) {
  if (mode == kColorModeBW) return TWPT_BW;
  return IsGrayMode(mode) ? TWPT_GRAY : TWPT_RGB;
}

UInt32 DepthOf(EColorMode mode) {
  if (mode == kColorModeBW) return 1;
  return Is16bitMode(mode) ? 16 : 8;
}

// The colour mode of a depth and pixel type; refused when the scanner cannot give it.
EColorMode ModeOf(UInt32 depth, UInt32 pixelType) {
  bool sixteen = sFacts->deviceType(kDevice16Bit) != 0;
  switch (pixelType) {
    case TWPT_BW:
      if (depth == 1) return kColorModeBW;
      break;
    case TWPT_GRAY:
      if (depth == 8) return kColorModeGray;
      if (depth == 16 && sixteen) return kColorModeGray16;
      break;
    case TWPT_RGB:
      if (depth == 8) return kColorModeColor;
      if (depth == 16 && sixteen) return kColorModeColor48;
      break;
    default: return kColorModeBW;
  }
  Refuse(TWCC_BADVALUE);
}

// The colour mode of the new depth, with the colour setting following it in and out of
// colour; the colour setting of colour is kept aside while another mode is chosen.
void ApplyBitDepth(UInt32 depth, UInt32 pixelType, StCapRestore& restore) {
  EColorMode mode = ModeOf(depth, pixelType);
  EColorMode old = ColorMode();
  unsigned long setting = Value(kCapColorSetting);
  restore.Set(kCapColorMode, mode);
  if (IsColorMode(old) && !IsColorMode(mode)) {
    restore.Set(kCapTempColorSetting, setting);
    unsigned long grey = OnFilm() ? 0 : Value(kCapGrayColorSetting);
    restore.Set(kCapColorSetting, IsGrayMode(mode) ? grey : 0);
  } else if (!IsColorMode(old) && IsColorMode(mode)) {
    restore.Set(kCapColorSetting, Value(kCapTempColorSetting));
  } else if (!IsColorMode(old) && !IsColorMode(mode)) {
    restore.Set(kCapColorSetting, IsGrayMode(mode) && !IsGrayMode(old) ? Value(kCapGrayColorSetting) : 0);
  }
  restore.Mirror(kCapHostColorSetting, Value(kCapColorSetting));
}

// ---- dust-and-scratch retouching: film (0x8415) and documents (0x8416)

bool PrimApplies(bool film) {
  if (OnFilm() != film || ColorMode() == kColorModeBW) return false;
  return !film || sFacts->deviceType(kDeviceNoFilmDust) == 0;
}

bool HandlePrim(bool film, EMsg msg, CCapability* capability) {
  bool applies = PrimApplies(film);
  switch (msg) {
    case kMsgBeforeGet: capability->SetCurrentValue(applies ? 3 - Value(kCapRemoveDust) : 0); break;
    case kMsgBeforeSet:
      if (!applies) Refuse(TWCC_BADVALUE);
      break;
    case kMsgAfterSet: {
      if (!applies) break;
      StCapRestore restore;
      restore.Set(kCapRemoveDust, 3 - UInt32(capability->GetCurrentValue()));
      restore.RaiseFlag(kCapRemoveDust);
      restore.Commit();
      break;
    }
    default: break;
  }
  return false;
}

// ---- physical size

bool JapaneseSystem() {
  Str255 language;
  GetIndString(language, kLanguageList, 1);
  static const unsigned char kJapanese[] = "\010Japanese";
  return std::memcmp(language, kJapanese, sizeof kJapanese - 1) == 0;
}

// The paper of the chosen size; a code the tables lack gets the whole glass (no size).
SDim32 PaperOf(UInt32 code) {
  const bool japanese = JapaneseSystem();
  const TItem<UInt32>& codes = japanese ? sSupportedSizeItemsJap : sSupportedSizeItems;
  const TItem<SDim32>& sizes = japanese ? sPaperSizeJapItems : sPaperSizeItems;
  short index = codes.GetIndex(code);
  if (index < 0) index = codes.GetIndex(TWSS_NONE);
  const SDim32* size = sizes.GetValue(index);
  return size ? *size : SDim32{0, 0};
}

void PhysicalSize(bool width, CCapability* capability) {
  SInt32 base = sFacts->defaultDPI(kPaperResMode, 0);
  if (base <= 0) base = kPaperDPI;
  SDim32 paper = PaperOf(UInt32(Value(ICAP_SUPPORTEDSIZES)));
  SInt32 res = Resolution(width ? ICAP_XRESOLUTION : ICAP_YRESOLUTION);
  SInt64 length = width ? paper.width : paper.height;
  SInt64 pixels = (length * res + base / 2 + 1) / base;
  if (pixels < 0) pixels = 0;
  unsigned long r = res < 0 ? 0 : static_cast<unsigned long>(res);
  TW_FIX32 value;
  switch (Value(ICAP_UNITS)) {
    case TWUN_INCHES: value = UTwHelper::PixelToInch(static_cast<unsigned long>(pixels), r); break;
    case TWUN_CENTIMETERS: value = UTwHelper::PixelToCm(static_cast<unsigned long>(pixels), r); break;
    case TWUN_PIXELS: value = UTwHelper::FloatToFix32(float(pixels)); break;
    default: return;
  }
  capability->SetCurrentValue(UTwHelper::Fix32ToWord(value));
}

// ---- the host's item of a one value or of an enumeration at its current index

// The item's bytes, or null for an enumeration whose index lies outside its list.
const char* HostItem(const TW_CAPABILITY* cap, UInt64 itemBytes, TW_UINT16& hostType) {
  if (cap->ConType == TWON_ONEVALUE) {
    const char* p = CCapability::HostContainer(cap, offsetof(TW_ONEVALUE, Item) + itemBytes);
    std::memcpy(&hostType, p + offsetof(TW_ONEVALUE, ItemType), sizeof hostType);
    return p + offsetof(TW_ONEVALUE, Item);
  }
  const char* p = CCapability::HostContainer(cap, offsetof(TW_ENUMERATION, ItemList));
  TW_UINT32 count, current;
  std::memcpy(&hostType, p + offsetof(TW_ENUMERATION, ItemType), sizeof hostType);
  std::memcpy(&count, p + offsetof(TW_ENUMERATION, NumItems), sizeof count);
  std::memcpy(&current, p + offsetof(TW_ENUMERATION, CurrentIndex), sizeof current);
  if (current >= count) return nullptr;
  UInt64 at = offsetof(TW_ENUMERATION, ItemList) + UInt64(current) * itemBytes;
  return CCapability::HostContainer(cap, at + itemBytes) + at;
}

void CheckOneValueOrEnumeration(const TW_CAPABILITY* cap) {
  if (!cap) Refuse(TWCC_BADVALUE);
  if (cap->ConType != TWON_ONEVALUE && cap->ConType != TWON_ENUMERATION)
    CTwException::Throw(TWRC_CHECKSTATUS, TWCC_CAPBADOPERATION);
}

// ---- the frame: four doubles in pixels at the current resolutions

TRect<long> PixelFrame() {
  TRect<long> r;
  r.SetRect(EdgeCast_<long>(Edge(kCapFrameLeft)), EdgeCast_<long>(Edge(kCapFrameTop)),
            EdgeCast_<long>(Edge(kCapFrameRight)), EdgeCast_<long>(Edge(kCapFrameBottom)));
  return r;
}

unsigned long Unsigned(long x) { return x < 0 ? 0 : static_cast<unsigned long>(x); }

void FrameBeforeGet(CCapability* capability) {
  TRect<long> r = PixelFrame();
  UInt32 units = UInt32(Value(ICAP_UNITS));
  unsigned long x = Unsigned(Resolution(ICAP_XRESOLUTION)), y = Unsigned(Resolution(ICAP_YRESOLUTION));
  TW_FRAME frame;
  if (units == TWUN_INCHES || units == TWUN_CENTIMETERS) {
    auto convert = units == TWUN_INCHES ? UTwHelper::PixelToInch : UTwHelper::PixelToCm;
    frame.Left = convert(Unsigned(r.left), x);
    frame.Top = convert(Unsigned(r.top), y);
    frame.Right = convert(Unsigned(r.left + r.Width()), x);
    frame.Bottom = convert(Unsigned(r.top + r.Height()), y);
  } else if (units == TWUN_PIXELS) {
    UTwHelper::RectToTwFrame(r, frame);
  } else {
    return;
  }
  capability->SetCurrentValue(reinterpret_cast<unsigned long>(&frame));
}

// The host's frame goes into the four edges; the container itself keeps nothing.
void FrameSet(const TW_CAPABILITY* cap) {
  CheckOneValueOrEnumeration(cap);
  TW_UINT16 hostType;
  const char* item = HostItem(cap, sizeof(TW_FRAME), hostType);
  if (!item) Refuse(TWCC_BADVALUE);
  TW_FRAME frame;
  std::memcpy(&frame, item, sizeof frame);
  UInt32 units = UInt32(Value(ICAP_UNITS));
  unsigned long x = Unsigned(Resolution(ICAP_XRESOLUTION)), y = Unsigned(Resolution(ICAP_YRESOLUTION));
  double left, top, right, bottom;
  if (units == TWUN_INCHES || units == TWUN_CENTIMETERS) {
    auto convert = units == TWUN_INCHES ? UTwHelper::InchToPixel : UTwHelper::CmToPixel;
    left = double(convert(frame.Left, x));
    top = double(convert(frame.Top, y));
    right = double(convert(frame.Right, x));
    bottom = double(convert(frame.Bottom, y));
  } else if (units == TWUN_PIXELS) {
    TRect<long> r;
    UTwHelper::TwFrameToRect(frame, r);
    left = double(r.left);
    top = double(r.top);
    right = double(r.right);
    bottom = double(r.bottom);
  } else {
    return;
  }
  // The edges are one-value buffers: once all four are known to exist, nothing can refuse.
  CCapMgr* mgr = CCapMgr::GetCapMgr();
  for (UInt32 id : {kCapFrameTop, kCapFrameLeft, kCapFrameBottom, kCapFrameRight}) mgr->GetCapability(id, true);
  SetEdge(kCapFrameTop, top);
  SetEdge(kCapFrameLeft, left);
  SetEdge(kCapFrameBottom, bottom);
  SetEdge(kCapFrameRight, right);
}

// A device request of the controller; a missing controller or a refusal means the scanner
// cannot be reached.
void AskDevice(UInt32 capId, void* param) {
  CIop* iop = CIop::GetIop();
  if (!iop || iop->DoUIOffDeviceProcessing(capId, param) != 0) Refuse(TWCC_CHECKDEVICEONLINE);
}

}  // namespace

void SetCapModelFacts(const SCapModelFacts* facts) { sFacts = facts ? facts : &kModelFacts; }

bool IsScannableSetting() {
  // The host's values as it set them: a fraction above the range is outside it.
  const double x = HostResolution(ICAP_XRESOLUTION), y = HostResolution(ICAP_YRESOLUTION);
  for (UInt32 id : {ICAP_XRESOLUTION, ICAP_YRESOLUTION}) {
    const double res = id == ICAP_XRESOLUTION ? x : y;
    for (UInt32 i = 0; i < sNumOfCapDesc; ++i) {
      if (sCapDesc[i].capID != id || sCapDesc[i].containerType != TWON_RANGE) continue;
      const UInt32* range = static_cast<const UInt32*>(sCapDesc[i].data);  // maximum, minimum, ...
      const float maximum = UTwHelper::Fix32ToFloat(UTwHelper::WordToFix32(range[0]));
      const float minimum = UTwHelper::Fix32ToFloat(UTwHelper::WordToFix32(range[1]));
      if (res < minimum || res > maximum) return false;
    }
  }
  // The unsharp mask's kernels take square pixels only: asked for at unequal resolutions, no
  // scan can give it.
  if (x != y && Value(kCapUnsharpMask) && CCapMgr::GetAppSettingFlag(kCapUnsharpMask) && ColorMode() != kColorModeBW)
    return false;
  // The glass is the paper of no size, in pixels at the resolutions. The frame lies on it, but
  // for a pixel that a host's rounding of the glass's size in inches may add.
  SInt32 base = sFacts->defaultDPI(kPaperResMode, 0);
  if (base <= 0) base = kPaperDPI;
  const SDim32 glass = PaperOf(TWSS_NONE);
  const SInt32 xi = Resolution(ICAP_XRESOLUTION), yi = Resolution(ICAP_YRESOLUTION);
  const double width = double(glass.width) * xi / base, height = double(glass.height) * yi / base;
  constexpr double kRounding = 1;
  const double left = Edge(kCapFrameLeft), right = Edge(kCapFrameRight);
  const double top = Edge(kCapFrameTop), bottom = Edge(kCapFrameBottom);
  if (left < -kRounding || top < -kRounding || right > width + kRounding || bottom > height + kRounding) return false;
  return right - left >= 1 && bottom - top >= 1;
}

void KeepFrameOnGlass(UInt32 resolutionId, SInt32 before) {
  if (resolutionId != ICAP_XRESOLUTION && resolutionId != ICAP_YRESOLUTION) return;
  const SInt32 after = Resolution(resolutionId);
  if (before <= 0 || after <= 0 || after == before) return;
  const double scale = double(after) / double(before);
  const bool x = resolutionId == ICAP_XRESOLUTION;
  for (UInt32 id : {x ? kCapFrameLeft : kCapFrameTop, x ? kCapFrameRight : kCapFrameBottom})
    SetEdge(id, Edge(id) * scale);
}

bool HandleXferCount(EMsg msg, TW_CAPABILITY*, CCapability* capability) {
  if (msg != kMsgAfterSet) return false;
  CCapMgr::SetCapValue(kCapSingleScan, (capability->GetCurrentValue() & 0xFFFF) == 1 ? 1 : 0, kAsHeld);
  return false;
}

bool HandleBitDepth(EMsg msg, TW_CAPABILITY*, CCapability* capability) {
  if (msg == kMsgBeforeGet) capability->SetCurrentValue(DepthOf(ColorMode()));
  if (msg != kMsgAfterSet) return false;
  // The pixel type in force is the colour mode's, whatever the host last read of it.
  TW_UINT16 type = PixelTypeOf(ColorMode());
  StCapRestore restore;
  restore.Mirror(ICAP_PIXELTYPE, type);
  ApplyBitDepth(UInt32(capability->GetCurrentValue()), type, restore);
  restore.Commit();
  return false;
}

bool HandlePixelType(EMsg msg, TW_CAPABILITY*, CCapability* capability) {
  if (msg == kMsgBeforeGet) capability->SetCurrentValue(PixelTypeOf(ColorMode()));
  if (msg != kMsgAfterSet) return false;
  UInt32 type = UInt32(capability->GetCurrentValue());
  if (type > TWPT_RGB) Refuse(TWCC_BADVALUE);
  StCapRestore restore;
  restore.SetCurrent(CCapMgr::GetCapMgr()->GetCapability(ICAP_BITDEPTH, true), type == TWPT_BW ? 1 : 8);
  ApplyBitDepth(type == TWPT_BW ? 1 : 8, type, restore);
  restore.Commit();
  return false;
}

bool HandleColorMatching(EMsg msg, TW_CAPABILITY*, CCapability* capability) {
  if (msg == kMsgBeforeGet) capability->SetCurrentValue(Value(kCapColorSetting));
  if (msg != kMsgAfterSet) return false;
  unsigned long v = capability->GetCurrentValue();
  EColorMode mode = ColorMode();
  bool applies = v == 0 || (v == 1 && IsColorMode(mode)) || (v == 2 && mode != kColorModeBW);
  // A setting the mode cannot take is answered with success and not applied; the container
  // shows the setting in force at once, not only at the next GET.
  if (applies)
    CCapMgr::SetCapValue(kCapColorSetting, v, kAsHeld);
  else
    capability->SetCurrentValue(Value(kCapColorSetting));
  return false;
}

bool HandlePrim1(EMsg msg, TW_CAPABILITY*, CCapability* capability) { return HandlePrim(true, msg, capability); }
bool HandlePrim2(EMsg msg, TW_CAPABILITY*, CCapability* capability) { return HandlePrim(false, msg, capability); }

bool HandleCMProfileFileName(EMsg msg, TW_CAPABILITY*, CCapability* capability) {
  if (msg != kMsgBeforeGet) return false;
  UInt32 source;
  switch (Value(kCapColorSetting)) {
    case 1: source = kCapOutputProfile; break;
    case 2:
      // The film profiles have no capabilities (no film unit): on film this GET fails with
      // TWCC_BADCAP.
      source = OnFilm() ? (Value(ICAP_AUTOBRIGHT) ? kCapFilmProfileAuto : kCapFilmProfile) : kCapInputProfile;
      break;
    case 0: {
      SCMMProfInfo record = {};
      if (GetProfileNameAndHeader(&record, 1) != noErr) Refuse(TWCC_BADVALUE);
      capability->SetCurrentValue(reinterpret_cast<unsigned long>(&record));
      return false;
    }
    default: return false;
  }
  capability->SetCurrentValue(Value(source));
  return false;
}

bool HandleFilmMode(EMsg msg, TW_CAPABILITY*, CCapability* capability) {
  // The film type has no capability of its own: reading the film mode fails with TWCC_BADCAP.
  if (msg == kMsgBeforeGet) capability->SetCurrentValue(Value(kCapFilmType));
  if (msg != kMsgAfterSet) return false;
  if (!OnFilm()) Refuse(TWCC_BADVALUE);
  unsigned long v = capability->GetCurrentValue();
  StCapRestore restore;
  if (v <= 3) {
    // Refused before anything changes while the table has no film type.
    CCapMgr::GetCapMgr()->GetCapability(kCapFilmType, true);
    restore.Set(kCapFilmType, v);
    restore.RaiseFlag(kCapFilmType);
    restore.Set(ICAP_AUTOBRIGHT, v == 0 || v == 2 ? 1 : 0);
    restore.RaiseFlag(ICAP_AUTOBRIGHT);
  } else if (v == 5 || v == 6) {
    restore.Set(kCapMultiScan, 1);
  }
  restore.Commit();
  return false;
}

bool HandleDoCalibration(EMsg msg, TW_CAPABILITY*, CCapability* capability) {
  if (msg != kMsgAfterSet || (capability->GetCurrentValue() & 0xFFFF) == 0) return false;
  AskDevice(kCapDoCalibration, nullptr);
  return false;
}

bool HandleHighSpeedIf(EMsg msg, TW_CAPABILITY*, CCapability* capability) {
  if (msg != kMsgBeforeGet) return false;
  EInterfaceMode mode = kInterfaceUSB1;
  AskDevice(kCapHighSpeedIf, &mode);
  capability->SetCurrentValue(mode == kInterfaceUSB2 ? 1 : 0);
  return false;
}

bool HandleCalibrationLess(EMsg msg, TW_CAPABILITY*, CCapability* capability) {
  if (msg != kMsgAfterSet) return false;
  StCapRestore restore;
  restore.Set(kCapCalibEveryScan, (capability->GetCurrentValue() & 0xFFFF) == 0 ? 1 : 0);
  restore.RaiseFlag(kCapCalibEveryScan);
  restore.Commit();
  return false;
}

bool HandleDoseNotSupport(EMsg msg, TW_CAPABILITY* cap, CCapability*) {
  if (msg != kMsgBeforeSet) return false;
  CheckOneValueOrEnumeration(cap);
  TW_UINT16 hostType = 0;
  UInt32 value = 0xFFFFFFFF;
  bool oneValue = cap->ConType == TWON_ONEVALUE;
  if (oneValue) {
    const char* item = HostItem(cap, sizeof(TW_UINT32), hostType);
    CCapability::CopyItem(item, &value, hostType, true);
  } else {
    // The item size is known only from the host's type, read first.
    const char* head = CCapability::HostContainer(cap, offsetof(TW_ENUMERATION, ItemList));
    std::memcpy(&hostType, head + offsetof(TW_ENUMERATION, ItemType), sizeof hostType);
    UInt32 size = CCapability::GetCapSize(hostType);
    const char* item = size ? HostItem(cap, size, hostType) : nullptr;
    if (item) {
      value = 0;
      CCapability::CopyItem(item, &value, hostType, false);
    }
  }
  // Only "off" is taken; the container refuses an enumeration index outside its list.
  if (value != 0 && value != 0xFFFFFFFF) Refuse(TWCC_BADVALUE);
  return false;
}

bool HandlePhysicalWidth(EMsg msg, TW_CAPABILITY*, CCapability* capability) {
  if (msg == kMsgBeforeGet) PhysicalSize(true, capability);
  return false;
}

bool HandlePhysicalHeight(EMsg msg, TW_CAPABILITY*, CCapability* capability) {
  if (msg == kMsgBeforeGet) PhysicalSize(false, capability);
  return false;
}

bool HandleFrames(EMsg msg, TW_CAPABILITY* cap, CCapability* capability) {
  switch (msg) {
    case kMsgBeforeGet: FrameBeforeGet(capability); return false;
    case kMsgBeforeSet: FrameSet(cap); return true;
    default: return false;
  }
}
