/*
 * Drives the scanner through a loadable plug-in. The library is loaded, the scanner found and the
 * driver and scanner initialised before other device calls; closing terminates the driver and then
 * unloads. Plug-in calls answer with status bytes, which ThrowIfDeviceError turns into exceptions
 * and the outer methods turn into short codes. The settings in mScanInfo are translated into
 * plug-in records by the Make methods. Scan lines pass from ReadScan through an optional line
 * filter, with mLinesRead counting the lines taken from the device rather than those handed out.
 */
#include "CDevScanner.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "CCommonRoutine.h"
#include "CFilter.h"
#include "DevicePlugIn.h"
#include "Events.h"
#include "Resources.h"
#include "ShowMessage.h"
#include "StCurResAndSetLFResFile.h"
#include "UException.h"
#include "ValueHelpers.h"

namespace {

UInt8 sTheErr = 0;

// A film-unit change is waited for at most this long (the plug-in never asks for it).
constexpr UInt32 kFilmUnitWaitBound = kBusyRetryBound;
static_assert(sizeof(tagsAgData) == 11 * sizeof(UInt32), "the AG record is 11 words");

// A C string field of the ability record, at most n characters.
void CopyField(char* dst, const char* field, size_t n) {
  // The field may fill its n bytes without a terminator, so the length is bounded; dst needs room
  // for n + 1.
  size_t k = strnlen(field, n);
  std::memcpy(dst, field, k);
  dst[k] = 0;
}

short IdentityList() { return CScanner::Is2ndScanner() ? kScannerIdentityList2nd : kScannerIdentityList; }
short DriverList() { return CScanner::Is2ndScanner() ? kDriverNamesList2nd : kDriverNamesList; }

// The path of the USB access bundle, from the model's list, below this system's local domain.
std::string USBAccessPath() {
  StCurResAndSetLFResFile resources;
  Str255 text;
  GetIndString(text, DriverList(), kUSBAccessPathItem);
  std::string path(reinterpret_cast<const char*>(text + 1), text[0]);
  return MapLocalLibraryPath(path.c_str());
}

void Identity(Str255 identity) {
  StCurResAndSetLFResFile resources;
  GetIndString(identity, IdentityList(), kScannerIdentityItem);
}

short CodeOf(const LException& e) { return short(e.GetErrorCode()); }

}  // namespace

void CDevScanner::ThrowIfDeviceError(UInt8 status) {
  sTheErr = status;
  // Two statuses count as success. The others are thrown with the status as error code, which
  // CodeOf later gives back.
  if (status != kDeviceOK && status != kDeviceOK2) Throw_(status);
}

CDevScanner::CDevScanner() = default;

CDevScanner::~CDevScanner() {
  unload_library();
  DoFilterClose();
}

// ---- finding and opening

bool CDevScanner::Find(unsigned char second) {
  // Set first, because the identity and the access path are both read from lists chosen by this
  // mode.
  Set2ndDeviceMode(second);
  Str255 identity;
  Identity(identity);
  return ExecuteFindScanner(identity, USBAccessPath().c_str());
}

bool CDevScanner::ExecuteFindScanner(const unsigned char* identity, const char* usbPath) {
  UInt8 status = kDeviceNotBound;
  // A library that fails to load ends up as "not found" instead of an error. The driver is
  // terminated and the library unloaded on both paths, so a search leaves nothing open.
  try {
    short err = load_library(identity);
    if (err != 0) Throw_(err);
    std::string path = usbPath ? usbPath : "";
    status = exec_FindScannerEx(&path[0]);
  } catch (const LException&) {
    status = kDeviceNotBound;
  }
  exec_TerminateDriver();
  unload_library();
  // Stricter than ThrowIfDeviceError: kDeviceOK2 does not count as found.
  return status == kDeviceOK;
}

// Throws at the first step that fails and does not undo the earlier ones, so the library can still
// be loaded when the exception reaches the caller. Without ability, the device name, resolution
// and maximum sizes keep their former values.
void CDevScanner::OpenDevice(bool ability) {
  Str255 identity;
  Identity(identity);
  short err = load_library(identity);
  if (err != 0) Throw_(err);
  std::string path = USBAccessPath();
  ThrowIfDeviceError(exec_FindScannerEx(&path[0]));
  ThrowIfDeviceError(exec_InitializeDriver());
  ThrowIfDeviceError(exec_InitializeScanner());
  if (!ability) return;
  SCANNERABILITYEX a;
  std::memset(&a, 0, sizeof a);
  ThrowIfDeviceError(exec_GetScannerAbilityEx(&a));
  CopyField(mDeviceName, a.szModelName, sizeof a.szModelName);
  // The length runs on past szFirmwareVersion into bFirmwareEnd, so this relies on the two fields
  // being adjacent in the record.
  CopyField(mFirmwareVersion, a.szFirmwareVersion, sizeof a.szFirmwareVersion + sizeof a.bFirmwareEnd);
  CopyField(mInterface, a.szInterfaceType, sizeof a.szInterfaceType);
  mBasicXResolution = mBasicYResolution = a.wOpticalXResolution;
  mMaxWidth = a.wMaxScanWidth;
  mMaxLength = a.wMaxScanLength;
}

short CDevScanner::Initialize() {
  try {
    OpenDevice(true);
    tagTPUParameter tpu{};
    // A failed query is no error here: mFilmUnit just keeps its value.
    if (exec_GetTPUMode(&tpu) == kDeviceOK) mFilmUnit = tpu.bConnected == 1;
    short err = CScanner::Initialize();
    if (err != 0) Throw_(err);
    return 0;
  } catch (const LException& e) {
    short code = CodeOf(e);
    ShowMessage(code, nullptr, 0);
    return code;
  } catch (...) {
    ShowMessage(memFullErr, nullptr, 0);
    return memFullErr;
  }
}

// Runs an operation on the session that is already open, or opens one just for it. A borrowed
// session stays open afterwards; an own one is closed. An LException becomes the result code, so
// values the operation passes out by reference count only when the result is 0.
template <class Operation>
short CDevScanner::WithDevice(Operation operation) {
  bool opened = false;
  short result = 0;
  try {
    if (!gLibraryLoaded) {
      // Set before opening, so that an OpenDevice that throws halfway is still terminated and
      // unloaded below.
      opened = true;
      OpenDevice(false);
    }
    result = operation();
  } catch (const LException& e) {
    result = CodeOf(e);
  }
  if (opened) {
    exec_TerminateDriver();
    unload_library();
  }
  return result;
}

short CDevScanner::GetInterfaceMode(EInterfaceMode& mode) {
  return WithDevice([&]() -> short {
    SCANNERABILITYEX a;
    std::memset(&a, 0, sizeof a);
    ThrowIfDeviceError(exec_GetScannerAbilityEx(&a));
    // Only the first four characters count: "USB1.1" gives USB1, and any other text, an empty one
    // included, gives USB2.
    mode = std::strncmp(a.szInterfaceType, "USB1", 4) == 0 ? kInterfaceUSB1 : kInterfaceUSB2;
    return 0;
  });
}

short CDevScanner::DoForcedCalibration() {
  return WithDevice([&]() -> short { return DoCalibration(); });
}

// The about box asks while a session may hold the device: it is opened and closed only when
// nothing is bound.
short CDevScanner::GetLLDVerName(unsigned char* name) {
  // The name stays an empty Pascal string if the device can't be asked.
  name[0] = 0;
  // The query goes to the first device, so the mode is switched for the call and put back after
  // it. WithDevice returns device errors as a code, so they too reach the line that restores the
  // mode.
  const bool second = Is2ndScanner();
  Set2ndDeviceMode(0);
  const short result = WithDevice([&]() -> short {
    SCANNERABILITYEX a;
    std::memset(&a, 0, sizeof a);
    ThrowIfDeviceError(exec_GetScannerAbilityEx(&a));
    char firmware[8];
    CopyField(firmware, a.szFirmwareVersion, sizeof a.szFirmwareVersion);
    // Text goes behind the length byte, and 254 includes the terminator, so the buffer needs 255
    // bytes. Firmware "1.2" becomes "1.20" with length 4.
    int n = std::snprintf(reinterpret_cast<char*>(name + 1), 254, "%.2f", std::atof(firmware));
    name[0] = static_cast<unsigned char>(n < 0 ? 0 : n);
    return 0;
  });
  Set2ndDeviceMode(second);
  return result;
}

bool CDevScanner::FAUConnectedMode() {
  const bool second = Is2ndScanner();
  Set2ndDeviceMode(0);
  // Stays false when the device can't be opened or asked, since the result code is dropped.
  bool connected = false;
  WithDevice([&]() -> short {
    tagTPUParameter tpu{};
    ThrowIfDeviceError(exec_GetTPUMode(&tpu));
    connected = tpu.bConnected == 1;
    return 0;
  });
  Set2ndDeviceMode(second);
  return connected;
}

void CDevScanner::CloseDriver() {
  CScanner::CloseDriver();
  // Must come before the driver is terminated: ending a scan still calls the plug-in to stop it
  // and, after a film prescan, to fetch the AG data.
  FinishScan();
  exec_TerminateDriver();
  unload_library();
}

// ---- geometry and resolutions

void CDevScanner::GetBasicResolution(short& x, short& y) {
  x = short(mBasicXResolution);
  y = short(mBasicYResolution);
}

void CDevScanner::GetPreScanDPI(unsigned long& dpi, SInt8 mode) {
  // A film prescan flag is never set, so mode -1 is the reflective rule.
  if (mode == -1) mode = 0;
  if (mode != 0) {
    dpi = 300;
    return;
  }
  if (mScanInfo.film) {
    dpi = dpi <= 300 ? 300 : 600;
    return;
  }
  // Rounds up to the next prescan step and stops at 600: 100 becomes 150, 1200 becomes 600.
  dpi = dpi <= 75 ? 75 : dpi <= 150 ? 150 : dpi <= 300 ? 300 : 600;
}

unsigned long CDevScanner::GetBandPixel(bool whole) { return whole ? 1 : CScanner::GetBandPixel(whole); }

void CDevScanner::GetActualResolution(const SScanParam& p, unsigned long& x, unsigned long& y, bool preview) {
  bool blackWhite = p.outputColorMode == 0;
  unsigned long dpi = p.xResolution < 0 ? 0 : (unsigned long)p.xResolution;
  // Descreening needs a reflective grey or colour scan at or below the limit. The next flag
  // excludes it, so at most one of the two is set, and black and white gets neither.
  bool useDescreen = !mScanInfo.film && !blackWhite && p.descreen != 0 && long(dpi) <= GetDPI(kResModeDescreenLimit, 0);
  bool usePrim = !blackWhite && !useDescreen && p.removeDust != 3;
  GetRealScanRes(preview, dpi, useDescreen, usePrim, x, y);
}

void CDevScanner::GetBookScanArea(unsigned long* res, TRect<unsigned long>* area) {
  *res = mBasicXResolution;
  *area = TRect<unsigned long>(0, 0, mMaxWidth, mMaxLength);
}

void CDevScanner::GetFilmScanArea(unsigned long* res, TRect<unsigned long>* area) {
  *res = mBasicXResolution;
  *area = mFilmScanArea;
}

void CDevScanner::SetFilmScanArea(TRect<unsigned long>& area) { mFilmScanArea = area; }

// ---- records for the plug-in

void CDevScanner::MakeScanParam(SCANPARAMETER& p) {
  std::memset(&p, 0, sizeof p);
  const SScanInfo& s = mScanInfo;
  short bx, by;
  GetBasicResolution(bx, by);
  // The resolutions come back as signed shorts; going through UInt16 keeps values above 32767
  // positive.
  const double basicX = double(UInt16(bx)), basicY = double(UInt16(by));
  const bool film = s.film != 0;
  const bool finalFilm = s.film == 1 && !mPrescan;
  p.wXResolution = UInt16(Reso_(s.xResolution));
  p.wYResolution = UInt16(Reso_(s.yResolution));
  // Positions are cut, and an area that reaches past the glass ends at its edge.
  auto toBasic = [](double v, double from, double to) -> UInt32 {
    double d = ConvertRes_<double>(v, from, to);
    // Limited while still a double, because converting a negative or too large double to an
    // unsigned integer is undefined.
    return d <= 0 ? 0 : d >= 65535 ? 65535 : UInt32(d);
  };
  UInt32 left = toBasic(s.left, s.xResolution, basicX) + (film ? UInt32(mFilmScanArea.left) : 0);
  UInt32 top = toBasic(s.top, s.yResolution, basicY) + (film ? UInt32(mFilmScanArea.top) : 0);
  UInt32 width = toBasic(s.width, s.xResolution, basicX);
  UInt32 length = toBasic(s.height, s.yResolution, basicY);
  // With a maximum of 10200, left 5000 and width 6000 give width 5200. A start at or past the edge
  // gives 0, where the plain subtraction would wrap round.
  if (left + width > mMaxWidth) width = left < mMaxWidth ? mMaxWidth - left : 0;
  if (top + length > mMaxLength) length = top < mMaxLength ? mMaxLength - top : 0;
  p.wLeft = UInt16(left);
  p.wTop = UInt16(top);
  p.wWidth = UInt16(width);
  p.wLength = UInt16(length);
  p.bImageType = s.colorMode == 0 ? 0 : s.colorMode == 1 ? 2 : 4;
  p.bFilm = film ? 2 : 0;
  p.bBits = s.bits;
  p.b19 = 1;
  p.b22 = 1;
  p.b23 = 0xFF;
  p.b25 = 2;
  p.bThreshold = s.threshold;
  // In a final film scan, filmOption sets the first flag and its absence the second. The first is
  // also set for any scan while mCalibEveryScan is off, so both can be 1 together.
  p.bFilmOptions1 = (!mCalibEveryScan || (finalFilm && s.filmOption)) ? 1 : 0;
  p.bFilmOptions2 = (finalFilm && !s.filmOption) ? 1 : 0;
  p.bOption = mSpareOption;
}

void CDevScanner::MakeTPUParam(tagTPUParameter& tpu) {
  // The connected state comes from the plug-in's own answer, so it is carried across the clearing.
  // Callers therefore fill the record with exec_GetTPUMode first.
  UInt8 connected = tpu.bConnected;
  std::memset(&tpu, 0, sizeof tpu);
  tpu.bConnected = connected;
  const SScanInfo& s = mScanInfo;
  UInt8* b = reinterpret_cast<UInt8*>(&tpu);  // b[n] is byte n of the record
  b[3] = s.film ? 1 : 0;
  b[5] = (s.film == 1 && s.filmOption == 1) ? 1 : 0;
  if (!s.film) return;
  if (mPrescan) {
    b[8] = s.filmKind <= 3 ? 1 : 0;
    return;
  }
  // Indexed by filmKind, with the test below keeping it in range: kind 2 gives 5, kind 4 or more
  // gives 0. A prescan has sent 1 for all four kinds by now.
  static const UInt8 kKindCodes[] = {1, 0, 5, 4};
  b[8] = s.filmKind <= 3 ? kKindCodes[s.filmKind] : 0;
}

void CDevScanner::MakeMaskParam(unsigned short* table) {
  std::memset(table, 0, kMaskingTableWords * sizeof *table);
  // This case wins over a downloaded table: words 0 to 2, 9 to 11 and 18 to 20 get 2730 and the
  // rest stay zero. With neither, the whole table is zero.
  if (mScanInfo.film && mScanInfo.filmOption) {
    for (int row : {0, 9, 18})
      for (int i = 0; i < 3; ++i) table[row + i] = 2730;
    return;
  }
  if (mDownloadMasking) std::memcpy(table, mDownloadMasking, kMaskingTableWords * sizeof *table);
}

void CDevScanner::GetDoCalibPram(ECalibMode mode, unsigned short* a, unsigned short* b, unsigned short* c,
                                 long resolution) {
  *a = mScanInfo.film ? (mScanInfo.filmOption ? 2 : 1) : 0;
  // Other modes leave b untouched, so the caller gives it a value first.
  if (mode == kCalibFromSettings) *b = 2;
  if (mode == kCalibBeforeScan) *b = 1;
  *c = resolution == -1 ? 0 : (unsigned short)resolution;
}

void CDevScanner::MakeDownloadToneCurve(unsigned short* r, unsigned short* g, unsigned short* b,
                                        unsigned long count) {
  // Thins each table in place to 16384 entries, taking every fourth one with its two low bits
  // cleared: entry 3 comes from entry 12. Reading runs ahead of writing, so no entry is
  // overwritten before it is used. The last read is entry 65532, so a table must reach that far
  // although count is 32768.
  if (count != 32768) return;
  for (unsigned long i = 0; i < count / 2; ++i)
    for (unsigned short* t : {r, g, b})
      if (t) t[i] = t[4 * i] & 0xFFFC;
}

// ---- calibration, film unit, self test

namespace {

SCalibrationDialogHooks gDialogHooks = {nullptr, nullptr, nullptr};

}  // namespace

void CDevScanner::SetCalibrationDialogHooks(const SCalibrationDialogHooks* hooks) {
  // The hooks are copied, so the caller's record need not outlive the call; null removes them, and
  // calibration then runs without a dialog.
  gDialogHooks = hooks ? *hooks : SCalibrationDialogHooks{nullptr, nullptr, nullptr};
}

CDevScanner::StCalibrationDialog::StCalibrationDialog(short layoutID) {
  if (!gDialogHooks.open) return;
  short err = noErr;
  mDialog = gDialogHooks.open(layoutID, &err);
  if (err == noErr) return;
  // A constructor that throws gets no destructor call, so a dialog that came back together with an
  // error is closed here.
  if (mDialog && gDialogHooks.close) gDialogHooks.close(mDialog);
  mDialog = nullptr;
  Throw_(err);
}

CDevScanner::StCalibrationDialog::~StCalibrationDialog() {
  if (mDialog && gDialogHooks.close) gDialogHooks.close(mDialog);
}

void CDevScanner::StCalibrationDialog::RefreshWindows() {
  if (gDialogHooks.refreshWindows) gDialogHooks.refreshWindows();
}

short CDevScanner::DoCalibration() {
  try {
    // Lives until the try block is left, so the dialog closes on success and on a thrown error
    // alike.
    StCalibrationDialog dialog(GetDeviceType(EDeviceType(1)) ? kCalibrationDialogDeviceType1ID : kCalibrationDialogID);
    StCalibrationDialog::RefreshWindows();
    tagTPUParameter tpu{};
    ThrowIfDeviceError(exec_GetTPUMode(&tpu));
    MakeTPUParam(tpu);
    UInt8 status = exec_SetTPUMode(&tpu);
    // Held to the busy bound: the wait runs on the main thread and the plug-in never asks.
    UInt32 start = TickCount();
    // The unsigned difference stays right when the tick count wraps. If the bound runs out, status
    // is still kDeviceWaitFilm, and the check after the loop throws it.
    while (status == kDeviceWaitFilm && TickCount() - start < kFilmUnitWaitBound) {
      PollTicks(kBusyRetryInterval);
      status = exec_SetTPUMode(&tpu);
    }
    ThrowIfDeviceError(status);
    unsigned short a = 0, b = 0, c = 0;
    GetDoCalibPram(kCalibFromSettings, &a, &b, &c, -1);
    ThrowIfDeviceError(exec_DoCalibration(UInt8(a), UInt8(b), c));
    return 0;
  } catch (const LException& e) {
    return CodeOf(e);
  }
}

short CDevScanner::ChangeTheLamp(bool film, unsigned long filmType, unsigned char checkOnly) {
  tagTPUParameter tpu{};
  try {
    ThrowIfDeviceError(exec_GetTPUMode(&tpu));
    if (film && tpu.bConnected == 0) Throw_(-20024);
  } catch (const LException& e) {
    return CodeOf(e);
  }
  // A check reports a missing film unit through the test above but leaves the settings and the
  // lamp as they were.
  if (checkOnly) return 0;
  mScanInfo.film = film ? 1 : 0;
  mScanInfo.filmOption = 0;
  mScanInfo.filmKind = UInt32(filmType);
  MakeTPUParam(tpu);
  exec_SetTPUMode(&tpu);
  return 0;
}

short CDevScanner::DoTestScanner() { return exec_TestScanner(4, 0, 0, 0); }

short CDevScanner::SetLampOffCount(long count) {
  UInt8 value = count == -1 ? 255 : UInt8(count & 0xFF);
  UInt8 status = exec_TestScanner(32, 0, 1, value);
  if (status == kDeviceOK) return 0;
  // The status goes back to the caller only when ShowMessage returns non-zero; otherwise the call
  // counts as done.
  return ShowMessage(status, nullptr, 0) == 0 ? 0 : status;
}

void CDevScanner::GetUploadAGData(void* data) { std::memcpy(data, &mUploadAGData, sizeof mUploadAGData); }
void CDevScanner::GetDownloadAGData(void* data) { std::memcpy(data, &mDownloadAGData, sizeof mDownloadAGData); }
void CDevScanner::SetDownloadAGData(void* data) { std::memcpy(&mDownloadAGData, data, sizeof mDownloadAGData); }

// ---- reading lines

short CDevScanner::ContinueScan(long lines, unsigned char* buffer) {
  short err = GetScanError();
  if (err != 0) return err;
  long n = lines;
  long height = long(mScanInfo.height);
  // Never asks the device for lines past the image: with height 1000 and 990 read, a request for
  // 32 reads 10.
  if (long(mLinesRead) + n > height) n = height > long(mLinesRead) ? height - long(mLinesRead) : 0;
  short status = n ? ReadScan(n, buffer) : 0;
  // Called even when n is 0, so that lines the filter still holds can come out. It gets the
  // original request as the number of rows to fill.
  if (status == 0) status = DoFilterApply(n, buffer, lines);
  return status;
}

short CDevScanner::ReadScan(long lines, unsigned char* buffer) {
  UInt8 dummy = 0;
  // The buffer must hold lines times rowBytes. The line count moves on only after a status that is
  // accepted here.
  UInt8 status = exec_ReadScan(&dummy, buffer, UInt32(lines) * mScanInfo.rowBytes);
  if (status != kDeviceOK && status != kDeviceOK2 && status != kDeviceWaitFilm) {
    ShowMessage(status, nullptr, 0);
    return status;
  }
  mLinesRead += UInt32(lines);
  return 0;
}

void CDevScanner::FinishScan() {
  if (IsScanMode()) {
    exec_StopScan();
    // Kept for GetUploadAGData, and fetched only after a film prescan.
    if (mPrescan && mScanInfo.film) exec_GetAGData(reinterpret_cast<tagsAgData*>(mUploadAGData));
  }
  DoFilterClose();
  CScanner::FinishScan();
}

short CDevScanner::ResetImageInfo(unsigned long bytesPerLine, unsigned long lines) {
  short err = CScanner::ResetImageInfo(bytesPerLine, lines);
  // Only final scans without filmOption are filtered; a prescan returns before a filter is opened.
  if (err != 0 || mPrescan || mScanInfo.filmOption) return err;
  return DoFilterOpen();
}

short CDevScanner::DoFilterOpen() {
  const SScanInfo& s = mScanInfo;
  UInt32 kind = !s.film ? 1 : (s.filmKind == 1 || s.filmKind == 3) ? 3 : 2;
  const SFilterParamEntry* row = nullptr;
  // Takes the first enabled row whose kind and both resolutions match exactly. Having no such row
  // is no error: the scan then goes on without opening a filter.
  for (const SFilterParamEntry& e : sFilterParam) {
    if (!e.enabled || e.kind != kind || e.xResolution != s.xResolution || e.yResolution != s.yResolution) continue;
    row = &e;
    break;
  }
  if (!row || s.colorMode == 0) return 0;
  DoFilterClose();
  mLineFilter = new (std::nothrow) CFilter;
  if (!mLineFilter) return memFullErr;
  const bool grey = s.colorMode == 1;
  const bool deep = s.bits == 16 || s.bits == 48;
  // The fourth value is bytes per pixel: grey 1 or 2, colour 3 or 6, the larger one for 16 or 48
  // bits.
  SFilterImageInfo info{s.rowBytes, UInt32(s.width), UInt32(s.height), UInt32(grey ? (deep ? 2 : 1) : (deep ? 6 : 3)),
                        const_cast<FilterParam*>(&row->kernel)};
  return short(mLineFilter->Initialize(info));
}

short CDevScanner::DoFilterApply(long lines, unsigned char* buffer, long wanted) {
  if (!mLineFilter) return 0;
  const UInt32 rowBytes = mScanInfo.rowBytes;
  long out = 0;
  short status = 0;
  for (long i = 0; i < lines; ++i) {
    unsigned char* line = buffer + size_t(i) * rowBytes;
    // Count goes in as 1 and comes back as 0 when the filter keeps the line and gives none out.
    unsigned long count = 1;
    status = short(mLineFilter->DoExecuteFilter(line, &count));
    if (status != 0) return status;
    if (!count) continue;
    // Closes the gaps left by held lines. If the first two of eight calls give nothing, rows 2 to
    // 7 move to 0 to 5, and the refill starts at row 6.
    if (out != i) std::memmove(buffer + size_t(out) * rowBytes, line, rowBytes);
    ++out;
  }
  // The filter holds lines back: read more to fill what was asked. A failed read or filter
  // call ends the refill with its status.
  while (out < wanted) {
    unsigned char* line = buffer + size_t(out) * rowBytes;
    // Once the whole image is read the filter is still called, without a new line, to hand out
    // what it holds. A zero count ends the refill even if rows are still wanted.
    if (mLinesRead < UInt32(mScanInfo.height)) {
      status = ReadScan(1, line);
      if (status != 0) return status;
    }
    unsigned long count = 1;
    status = short(mLineFilter->DoExecuteFilter(line, &count));
    if (status != 0 || count == 0) return status;
    out += long(count);
  }
  return status;
}

void CDevScanner::DoFilterClose() {
  delete mLineFilter;
  // Cleared so that closing again does nothing: FinishScan, DoFilterOpen and the destructor all
  // come through here.
  mLineFilter = nullptr;
}
