// The window's settings record 'uInf' 0 in the resource fork of the settings file, beside the
// simple page's 'uInf' 1; the data fork holds the controller's capability record. The record is
// kept in host order at the offsets of its stored form and turned big-endian field by field.
#include <algorithm>
#include <cstring>
#include <memory>

#include "CCapMgr.h"
#include "CCommonRoutine.h"
#include "CIop.h"
#include "CLumiformUI.h"
#include "CPageSimple.h"
#include "CPageTone.h"
#include "MacMemory.h"
#include "Menus.h"
#include "PrivateCaps.h"
#include "Resources.h"
#include "SSimUiInfo.h"
#include "StStopBroadcaster.h"
#include "UByteOrder.h"
#include "UException.h"
#include "UResourceMgr.h"
#include "UTwHelper.h"
#include "UUI.h"
#include "UWindows.h"
#include "kNewPtr.h"

namespace {

constexpr UInt32 kUiInfoVersion = 8;
// The offsets describe the stored form, not a C struct: the doubles of the crop start at 20 and
// the folder at 54, where natural alignment would pad, so each field is reached by its offset.
constexpr size_t kVersionAt = 0, kAdvancedAt = 4, kRulersAt = 8, kBoundsAt = 12, kCropAt = 20, kToneVolumeAt = 52,
                 kToneFolderAt = 54, kToneNameAt = 58, kScalesAt = 124;
constexpr size_t kToneNameBytes = 64;
// 58 + 64 = 122 leaves two reserved bytes before the scales at 124; the scales and four reserved
// bytes then fill the record to 132.
static_assert(kToneNameAt + kToneNameBytes == 122 && kScalesAt + 8 == SUiInfo::kSize, "the record's layout");

constexpr ResType kUiInfoType = FOUR_CHAR("uInf");
constexpr ResID kWindowRecord = 0, kSimplePageRecord = 1;
constexpr OSType kUnknownType = FOUR_CHAR("????");
constexpr UInt32 kCapBookResolution = 0x8030;
constexpr unsigned long kNoPreview = 2;

using UByteOrder::SFieldRun;
// Version, mode, rulers; bounds; crop; the tone file's volume, folder and name; reserved;
// scales; reserved.
constexpr SFieldRun kUiInfoFields[] = {{3, 4}, {4, 2}, {4, 8}, {1, 2}, {1, 4}, {64, 1}, {2, 1}, {1, 4}, {4, 1}};
// Each run is a count and a width: 12 + 8 + 32 + 2 + 4 + 64 + 2 + 4 + 4 = 132 bytes. A field that
// is added or widened has to change both here and in the offsets, or the swap turns the wrong
// bytes.
static_assert(UByteOrder::RunBytes(kUiInfoFields) == SUiInfo::kSize, "the record's width list");

using UByteOrder::GetHost;
using UByteOrder::PutHost;

bool Transparency() { return Cap(ICAP_LIGHTPATH) == TWLP_TRANSMISSIVE; }

Rect MainScreen() {
  Rect screen = {0, 0, 0, 0};
  GetPixBounds(GetGDevPixMap(GetMainDevice()), &screen);
  return screen;
}

// The settings file of the driver's preferences folder; an error when it cannot be named.
OSErr SettingsFileSpec(FSSpec& spec) {
  short volume = 0;
  SInt32 folder = 0;
  OSErr err = kFindPrefDriverFolder(&volume, &folder, false);
  if (err != noErr) return err;
  Str255 name;
  GetIndString(name, kDriverFileNamesList, 2);
  // FSMakeFSSpec answers fnfErr when the folder holds no such file, so callers that test for noErr
  // go on only with a file that exists.
  return FSMakeFSSpec(volume, folder, name, &spec);
}

// The new record goes in before the old one goes, so a failure on the way leaves a readable
// one; a record that could not be made leaves the old one alone. True when the map took the
// handle.
bool ReplaceRecord(ResID id, Handle record) {
  if (!record || GetHandleSize(record) == 0) return false;
  // Looked up before the add, because afterwards two records share the type and number and the
  // lookup could return the new one. Get1Resource searches the current resource file alone, so the
  // settings fork must be current.
  Handle old = Get1Resource(kUiInfoType, id);
  AddResource(record, kUiInfoType, id, reinterpret_cast<ConstStr255Param>("\0"));
  if (ResError() != noErr) return false;
  if (old) {
    RemoveResource(old);
    // RemoveResource takes the record out of the map but leaves its memory to be freed here. If
    // the removal failed, the map still owns the old handle; the result stays true because the new
    // one was taken.
    if (ResError() == noErr) DisposeHandle(old);
  }
  return true;
}

}  // namespace

// Fills the handle in host order, growing it to 132 bytes when it is shorter; the bytes must be
// swapped before they are stored. On false, SaveUiInfo empties the handle so that nothing is
// written.
Boolean CLumiformUI::GetUIInfo(Handle handle) {
  if (!handle) return false;
  if (GetHandleSize(handle) < Size(SUiInfo::kSize)) {
    SetHandleSize(handle, Size(SUiInfo::kSize));
    if (MemError() != noErr || GetHandleSize(handle) < Size(SUiInfo::kSize)) return false;
  }
  UInt8* r = reinterpret_cast<UInt8*>(*handle);
  std::memset(r, 0, SUiInfo::kSize);
  PutHost<UInt32>(r, kVersionAt, kUiInfoVersion);
  PutHost<UInt32>(r, kAdvancedAt, mAdvancedMode);
  // Simple mode stores the remembered ruler choice instead of the current display, so the setting
  // of the advanced mode survives a session in simple mode.
  PutHost<UInt32>(r, kRulersAt, mAdvancedMode ? mRulersShown : mSavedRulers);
  const FSSpec tone = mPageTone ? mPageTone->GetLastAccSpec() : FSSpec{};
  PutHost<SInt16>(r, kToneVolumeAt, tone.vRefNum);
  PutHost<SInt32>(r, kToneFolderAt, tone.parID);
  // The name is a Str63: a length byte and up to 63 characters, 64 bytes in all. It is stored
  // whole and needs no swapping.
  std::memcpy(r + kToneNameAt, tone.name, kToneNameBytes);

  // Without a preview at the next opening the crop has nothing to stand on; on film it needs
  // the preview it was drawn on.
  const unsigned long type = Cap(kCapPreviewType);
  const bool preview = mPreviewImage != nullptr;
  // On a reflective original the crop is dropped only for type 2 with a preview present. On film
  // type 2 always drops it, and other types need a preview or mEmptyZoom. A dropped crop is stored
  // as a default rectangle.
  bool saveCrop = type != kNoPreview || !preview;
  if (Transparency() && (type == kNoPreview || (!preview && !mEmptyZoom))) saveCrop = false;
  TRect<double> crop;
  if (saveCrop && mImageView) mImageView->GetCropRect(crop);
  const double edges[4] = {crop.top, crop.left, crop.bottom, crop.right};
  for (size_t i = 0; i < 4; ++i) PutHost<double>(r, kCropAt + 8 * i, edges[i]);

  // SaveUiInfo fetches the simple page's record after this call, so that record already reflects
  // the reset output size. Fetching the page first would store the size from before it.
  if (type == kNoPreview && (mAdvancedMode || preview) && mPageSimple) mPageSimple->ResetOutputSizeItem(false, true);

  Rect bounds;
  GetGlobalBounds(bounds);
  const SInt16 sides[4] = {bounds.top, bounds.left, bounds.bottom, bounds.right};
  for (size_t i = 0; i < 4; ++i) PutHost<SInt16>(r, kBoundsAt + 2 * i, sides[i]);
  PutHost<UInt32>(r, kScalesAt, mSavedScales);
  return true;
}

void CLumiformUI::GetUIInfoSwapHostToBig(Handle handle) {
  if (handle && GetHandleSize(handle) >= Size(SUiInfo::kSize))
    UByteOrder::SwapRuns(reinterpret_cast<UInt8*>(*handle), kUiInfoFields, true);
}

void CLumiformUI::SetUIInfoSwapBigToHost(SUiInfo* record) {
  if (record) UByteOrder::SwapRuns(record->bytes, kUiInfoFields, false);
}

Boolean CLumiformUI::SetUIInfo(SUiInfo* record) {
  // The version is compared in host order, so the swap has to come first: on a little-endian host
  // an unswapped 8 reads as 0x08000000 and is refused. Nothing has been changed yet when this
  // returns false.
  if (!record || GetHost<UInt32>(record->bytes, kVersionAt) != kUiInfoVersion) return false;
  const UInt8* r = record->bytes;
  FSSpec tone = {};
  tone.vRefNum = GetHost<SInt16>(r, kToneVolumeAt);
  tone.parID = GetHost<SInt32>(r, kToneFolderAt);
  std::memcpy(tone.name, r + kToneNameAt, kToneNameBytes);
  if (mPageTone) mPageTone->SetLastAccSpec(tone);

  mAdvancedMode = GetHost<UInt32>(r, kAdvancedAt) != 0;
  if (Cap(kCapPreviewType) == 1) {
    const UInt32 rulers = GetHost<UInt32>(r, kRulersAt);
    // In advanced mode the value goes through the 'tRlr' control; in simple mode it is just
    // remembered. The test against 0 keeps a value such as 256 from becoming 0 in the one-byte
    // field.
    if (mAdvancedMode) UUI::SetValue(this, FOUR_CHAR("tRlr"), SInt32(rulers));
    else mSavedRulers = UInt8(rulers != 0);
  }

  Rect bounds = {GetHost<SInt16>(r, kBoundsAt), GetHost<SInt16>(r, kBoundsAt + 2), GetHost<SInt16>(r, kBoundsAt + 4),
                 GetHost<SInt16>(r, kBoundsAt + 6)};
  const Rect screen = MainScreen();
  Rect common;
  SectRect(&bounds, &screen, &common);
  // The intersection equals the bounds only if the window lies wholly on the main screen. On a
  // 1024-wide screen, a right edge of 1300 is cut to 1024, so the window is repositioned, and
  // centred if it still starts under the menu bar or left of the screen.
  if (!EqualRect(&common, &bounds)) {
    UWindows::PositionBoundsOnScreen(bounds);
    if (bounds.top < GetMBarHeight() || bounds.left < 0) GetCenterOfMainScreen(&bounds);
  }
  ResizeWindowTo(SInt16(bounds.right - bounds.left), SInt16(bounds.bottom - bounds.top));
  MoveWindowTo(bounds.left, bounds.top);

  if (mImageView) {
    // The record holds top, left, bottom, right, while TRect takes left, top, right, bottom.
    const double top = GetHost<double>(r, kCropAt), left = GetHost<double>(r, kCropAt + 8), bottom = GetHost<double>(r, kCropAt + 16),
                 right = GetHost<double>(r, kCropAt + 24);
    StStopBroadcaster quiet(mImageView);
    mImageView->SetCropRect(TRect<double>(left, top, right, bottom), false);
  }
  mSavedScales = GetHost<UInt32>(r, kScalesAt);
  return true;
}

// Builds a host-order record without applying it; the caller passes it to SetUIInfo. The zeroed
// fields mean simple mode, rulers off and no crop, while the tone file is copied from the page so
// that applying the record keeps it.
void CLumiformUI::SetDefaultUiInfo(SUiInfo* record) {
  if (!record) return;
  UInt8* r = record->bytes;
  std::memset(r, 0, SUiInfo::kSize);
  PutHost<UInt32>(r, kVersionAt, kUiInfoVersion);
  const FSSpec tone = mPageTone ? mPageTone->GetLastAccSpec() : FSSpec{};
  PutHost<SInt16>(r, kToneVolumeAt, tone.vRefNum);
  PutHost<SInt32>(r, kToneFolderAt, tone.parID);
  std::memcpy(r + kToneNameAt, tone.name, kToneNameBytes);
  // Both 16-bit halves hold 100 percent, one for each mode: 0x00640064. ChangeScale swaps the
  // halves.
  PutHost<UInt32>(r, kScalesAt, 100u | 100u << 16);
  Rect bounds;
  GetCenterOfMainScreen(&bounds);
  const SInt16 sides[4] = {bounds.top, bounds.left, bounds.bottom, bounds.right};
  for (size_t i = 0; i < 4; ++i) PutHost<SInt16>(r, kBoundsAt + 2 * i, sides[i]);
  // No preview outlives a lost settings record.
  DeletePreviewImage(0);
  DeletePreviewImage(1);
}

void CLumiformUI::GetCenterOfMainScreen(Rect* bounds) {
  if (!bounds) return;
  const Rect screen = MainScreen();
  Rect usable = screen;
  usable.top = SInt16(usable.top + GetMBarHeight());
  const unsigned long sw = static_cast<unsigned long>(std::max(screen.right - screen.left, 0));
  const unsigned long sh = static_cast<unsigned long>(std::max(screen.bottom - screen.top, 0));
  Rect window;
  GetGlobalBounds(window);
  // At least 1, since both sides serve as divisors below.
  const unsigned long bw = static_cast<unsigned long>(std::max(window.right - window.left, 1));
  const unsigned long bh = static_cast<unsigned long>(std::max(window.bottom - window.top, 1));
  // Keeps the window's proportions at 90 percent of the screen height, or of its width if that
  // comes out too wide. A 600 by 400 window on 1024 by 768 gives h = 691 and w = 1036, which is
  // over 1024, so w = 921 and h = 614.
  unsigned long h = sh * 90 / 100, w = bw * h / bh;
  if (w > sw) {
    w = sw * 90 / 100;
    h = bh * w / bw;
  }
  Rect limits;
  GetMinMaxSize(limits);
  // The left and top of the limits carry the least width and height. They win over the proportions
  // worked out above.
  w = std::max(w, static_cast<unsigned long>(std::max<SInt16>(limits.left, 0)));
  h = std::max(h, static_cast<unsigned long>(std::max<SInt16>(limits.top, 0)));
  *bounds = Rect{0, 0, SInt16(h), SInt16(w)};
  UWindows::CenterBoundsOnRect(*bounds, usable);
}

Boolean CLumiformUI::LoadUiInfo(Handle handle, short id, unsigned long size) {
  if (!handle) return false;
  StCurResFile saved;
  FSSpec spec;
  if (SettingsFileSpec(spec) != noErr) return false;
  const ResFileRefNum fork = FSpOpenResFile(&spec, fsRdWrPerm);
  if (fork == -1) return false;
  bool ok = false;
  if (Handle resource = Get1Resource(kUiInfoType, id)) {
    const Size bytes = GetHandleSize(resource);
    // A record of another size is of another format (-185): it is not read.
    if (size == 0 || bytes == Size(size)) {
      // The bytes are copied into the caller's handle because the resource's own memory is
      // released before the fork closes. A size of 0 accepts any length, even an empty record, so
      // callers check the length again.
      SetHandleSize(handle, bytes);
      ok = MemError() == noErr && GetHandleSize(handle) == bytes;
      if (ok && bytes) std::memcpy(*handle, *resource, size_t(bytes));
    }
    ReleaseResource(resource);
  }
  CloseResFile(fork);
  return ok;
}

void CLumiformUI::LoadSettingFile(unsigned long size) {
  // The preview area is the paper's until a page has chosen one.
  if (mPreviewArea.IsEmpty()) ResetPreviewArea(false, false, true);
  Handle handle = NewHandle(0);
  bool ok = handle && LoadUiInfo(handle, kWindowRecord, size) && GetHandleSize(handle) >= Size(SUiInfo::kSize);
  std::unique_ptr<char, void (*)(char*)> spare(nullptr, kDisposePtr);
  if (!ok) {
    // Large enough for a default record even when the caller asks for a smaller size or 0.
    spare.reset(kNewPtr(long(std::max<unsigned long>(size, SUiInfo::kSize))));
    if (!spare) {
      // Read before DisposeHandle, which sets MemError anew.
      const OSErr err = MemError();
      if (handle) DisposeHandle(handle);
      Throw_(err != noErr ? err : memFullErr);
    }
  }
  SUiInfo* record = reinterpret_cast<SUiInfo*>(ok ? *handle : spare.get());
  if (ok) {
    SetUIInfoSwapBigToHost(record);
    ok = SetUIInfo(record);
  }
  if (!ok) {
    // Reached with the spare block, or with the handle's own bytes when SetUIInfo refused the
    // version; both hold at least 132 bytes. The defaults carry the current version, so the second
    // SetUIInfo accepts them.
    SetDefaultUiInfo(record);
    SetUIInfo(record);
  }
  // The page's record is taken at any size, as long as all its fields are there.
  if (mPageSimple) {
    // The two records stand or fall together: once the window's is rejected, the page's is not
    // read.
    if (!ok) {
      mPageSimple->SetUIInfo(nullptr);
    } else if (LoadUiInfo(handle, kSimplePageRecord, 0) && GetHandleSize(handle) >= Size(SSimUiInfo::kSize)) {
      mPageSimple->SetUIInfoSwapBigToHost(*handle);
      mPageSimple->SetUIInfo(*handle);
    }
  }
  if (handle) DisposeHandle(handle);
}

void CLumiformUI::SaveUiInfo() {
  // Done before SaveCapabilities, so the resolution is already copied when the capabilities are
  // saved.
  if (mAdvancedMode && !Transparency() && ColorMode() != kColorModeBW)
    CCapMgr::SetCapValue(kCapBookResolution, CCapMgr::GetCapValue(ICAP_XRESOLUTION, TWTY_UINT32), -1);
  if (CIop* iop = CIop::GetIop()) iop->SaveCapabilities();

  Handle window = NewHandle(0), page = NewHandle(0);
  // A handle cut to zero length is refused by ReplaceRecord, so a failed fetch leaves the stored
  // record in place.
  if (window && GetUIInfo(window)) GetUIInfoSwapHostToBig(window);
  else if (window) SetHandleSize(window, 0);
  if (page && mPageSimple && mPageSimple->GetUIInfo(page)) mPageSimple->GetUIInfoSwapHostToBig(page);
  else if (page) SetHandleSize(page, 0);

  {
    StCurResFile saved;
    FSSpec spec;
    if (SettingsFileSpec(spec) == noErr) {
      ResFileRefNum fork = FSpOpenResFile(&spec, fsRdWrPerm);
      if (fork == -1) {
        SetCustomIcon(spec, kDriverIconFamily);
        // For a file that exists without a resource fork, this adds an empty one. If the second
        // open fails too, both handles are simply disposed of below.
        FSpCreateResFile(&spec, kUnknownType, kUnknownType, smSystemScript);
        fork = FSpOpenResFile(&spec, fsRdWrPerm);
      }
      if (fork != -1) {
        // A handle the map has taken is freed by CloseResFile, which also writes the changes out.
        // Clearing the pointer keeps the disposal below from freeing it twice.
        if (ReplaceRecord(kWindowRecord, window)) window = nullptr;
        if (ReplaceRecord(kSimplePageRecord, page)) page = nullptr;
        CloseResFile(fork);
      }
    }
  }
  if (window) DisposeHandle(window);
  if (page) DisposeHandle(page);
}
