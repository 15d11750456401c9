/*
 * Turns calibration records into bytes of the cache file and back, and judges from them whether
 * the cache still serves. The file position is the state these functions share: a search that
 * finds a record stops right behind its DATA_HEAD, and the next read or relative seek carries on
 * from there, so nothing may move the file in between. The entry functions open and close the file
 * within one call, while the calibration keeps its own reference open and builds a record from the
 * smaller pieces.
 */
#include "CalibrationCache.h"

#include <cstring>
#include <vector>

#include "CalibrationProcedure.h"
#include "DriverRecords.h"
#include "Files.h"
#include "IImage.h"
#include "PlugInUtilities.h"
#include "ScanCtrl.h"
#include "ScanParameter.h"
#include "TimingTables.h"
#include "UByteOrder.h"

unsigned char CaliFileName[256];
unsigned char BkOfFileName[256];
SInt16 hCaliFile = -1;
UInt32 DataTopAddress = kCacheHeaderBytes;
const char bVenderName[] = "ORVIN";
const char bFirmwareVersion[] = "1.00";

namespace {

// The fields take 10 + 20 + 8 = 38 bytes, so the count lies at 38 and the reserved byte at 39.
constexpr size_t kVendorField = 10, kModelField = 20, kFirmwareField = 8;
constexpr size_t kModelOffset = kVendorField, kFirmwareOffset = kModelOffset + kModelField;
constexpr size_t kCountOffset = kFirmwareOffset + kFirmwareField;
static_assert(kCountOffset + 2 == kCacheHeaderBytes, "the header ends with the count and a reserved byte");

// Makes a length-prefixed string without a closing 0. The length is one byte, so text may have at
// most 255 characters, which just fills the 256-byte name arrays.
void SetName(unsigned char* out, const char* text) {
  size_t n = std::strlen(text);
  out[0] = UInt8(n);
  std::memcpy(out + 1, text, n);
}

// The first n characters of text, a 0 and zeros up to the field's width.
void PutString(CByteWriter& w, const char* text, size_t n, size_t width) {
  // strnlen cuts a longer text at n. The width must be at least k, since width - k is unsigned and
  // would wrap to a huge count.
  size_t k = strnlen(text, n);
  w.Bytes(text, k);
  w.Zeros(width - k);
}

std::vector<UInt8> HeaderImage(UInt8 scanCount) {
  CByteWriter w;
  PutString(w, bVenderName, 5, kVendorField);
  PutString(w, bModelName, 9, kModelField);
  PutString(w, bFirmwareVersion, 4, kFirmwareField);
  w.U8(scanCount);
  w.U8(0);
  return w.Bytes();
}

// The file's string up to its first 0 must be ours at the same places; a shorter one is a prefix.
bool SameString(const UInt8* field, size_t width, const char* ours) {
  // "ORV" in the file matches "ORVIN", and so does an empty field, while "ORVINX" fails at i = 5.
  // The same rule lets a model name cut to 9 characters by HeaderImage match.
  size_t n = std::strlen(ours);
  for (size_t i = 0; i < width && field[i] != 0; ++i)
    if (i >= n || UInt8(ours[i]) != field[i]) return false;
  return true;
}

// Rewrites all 40 bytes, strings included, and leaves the file behind them, where the first record
// or the end record belongs.
int WriteHeader(SInt16 ref, UInt8 scanCount) {
  std::vector<UInt8> image = HeaderImage(scanCount);
  if (m_SetFilePointer(ref, 0, fsFromStart) != 0) return 0;
  return m_WriteFile(ref, image.data(), SInt32(image.size()));
}

int ReadDataHead(SInt16 ref, DATA_HEAD* head) {
  UInt8 image[kDataHeadBytes];
  if (!m_ReadFile(ref, image, sizeof image)) return 0;
  CByteReader r(image, sizeof image);
  head->wConnection = r.U16();
  head->wColorMode = r.U16();
  head->wXResolution = r.U16();
  head->wTimingMode = r.U16();
  head->wLinePeriod = r.U16();
  head->dwDataSize = r.U32();
  head->dwEndFlag = r.U32();
  return r.Ok() ? 1 : 0;
}

void PutDataHead(CByteWriter& w, const DATA_HEAD& h) {
  w.U16(h.wConnection);
  w.U16(h.wColorMode);
  w.U16(h.wXResolution);
  w.U16(h.wTimingMode);
  w.U16(h.wLinePeriod);
  w.U32(h.dwDataSize);
  w.U32(h.dwEndFlag);
}

// The data size and the end flag are no keys. Without the line period, a record measured at
// another period matches too.
bool SameMode(const DATA_HEAD& a, const DATA_HEAD& b, bool compareLinePeriod) {
  return a.wConnection == b.wConnection && a.wColorMode == b.wColorMode && a.wXResolution == b.wXResolution &&
         a.wTimingMode == b.wTimingMode && (!compareLinePeriod || a.wLinePeriod == b.wLinePeriod);
}


// Opens the cache and finds the current mode's record, the file left at its CALI_DATA_HEAD.
int OpenCurrentRecord(SInt16* ref, DATA_HEAD* head) {
  *ref = OpenCacheFile(CaliFileName);
  if (*ref == -1) return kStatusCalibrationCache;
  UInt32 at = 0;
  ESearch found = ReadCacheHeader(*ref) != ECacheHeader::Ours
                      ? ESearch::Unreadable
                      : SearchCacheRecords(*ref, CurrentMode(), true, true, kCacheRecordLimit, head, &at);
  // The file stays open on success, and the caller must close it.
  if (found == ESearch::Found) return 0;
  CloseCacheFile(ref);
  return kStatusCalibrationCache;
}

// Where one array of a record lies after its CALI_DATA_HEAD, and its size in bytes. A record of
// one channel (4 (N + 1) bytes) holds the gain and the dark levels; the others the gains of
// red, green and blue, then the dark levels of red, green and blue.
void ArrayOf(const DATA_HEAD& head, UInt8 kind, UInt8 channel, UInt32* offset, UInt32* bytes) {
  // With a maximum width of 10000 and an optical resolution of 1200, a 600 dpi record has n =
  // 5000. One channel then takes 4 * 5001 = 20004 bytes, the dark levels at 10002. Colour takes
  // 60012 bytes in six arrays of 10002: the blue gains start at 20004, and the dark levels given
  // are green's, at 40008.
  const UInt32 n = ScanObj.GetMaxScanWidth() * UInt32(head.wXResolution) / UInt32(ScanObj.GetOpticalResolution());
  if (head.dwDataSize == 4 * (n + 1)) {
    *bytes = head.dwDataSize / 2;
    *offset = kind == 0 ? *bytes : 0;
    return;
  }
  *bytes = head.dwDataSize / 6;
  *offset = kind == 0 ? *bytes * 4 : *bytes * (channel - 1u);
}

int Transfer(UInt16* buffer, UInt8 kind, UInt8 channel, UInt32 bytes, bool write) {
  if (bytes == 0 || (kind != 0 && kind != 1) || !buffer) return kStatusBadParameter;
  if (channel == 0) channel = 1;
  if (channel > 3) return kStatusBadParameter;
  // Dark levels come from green whichever channel is named, but a channel above 3 has been refused
  // by then.
  if (kind == 0) channel = 2;
  SInt16 ref = -1;
  DATA_HEAD head{};
  int code = OpenCurrentRecord(&ref, &head);
  if (code) return code;
  UInt32 offset = 0, size = 0;
  ArrayOf(head, kind, channel, &offset, &size);
  // A count beyond the array would reach into the next array or record.
  if (bytes > size) {
    CloseCacheFile(&ref);
    return kStatusBadParameter;
  }
  const UInt32 words = bytes / 2;
  // The search left the file at the CALI_DATA_HEAD, so the seek skips its 20 bytes and the arrays
  // before the wanted one.
  int ok = m_SetFilePointer(ref, kCaliDataHeadBytes + offset, fsFromMark) != kBadFilePosition;
  if (ok && write) {
    std::vector<UInt8> image(size_t(words) * 2);
    for (UInt32 i = 0; i < words; ++i) UByteOrder::PutU16BE(&image[size_t(i) * 2], buffer[i]);
    ok = m_WriteFile(ref, image.data(), SInt32(image.size()));
  } else if (ok) {
    ok = ReadWords(ref, buffer, words);
  }
  CloseCacheFile(&ref);
  return ok ? 0 : kStatusCalibrationCache;
}

}  // namespace

// Takes the keys from the global settings, so gShadingXRes, gShadingMotBPP and gLinePeriod must be
// set for the mode before the call.
DATA_HEAD CurrentMode() {
  DATA_HEAD h{};
  h.wConnection = UInt16(Get_USBtype() + 1);
  h.wColorMode = gDeviceExtension.wColorMode;
  h.wXResolution = gShadingXRes;
  h.wTimingMode = gShadingMotBPP;
  h.wLinePeriod = gLinePeriod;
  return h;
}

// Only sensor type 1 has a cache file per connection; the black-offset name depends on the
// connection alone.
void ChooseCalibrationFileNames(UInt32 sensorType, UInt32 connection) {
  if (sensorType == 1)
    SetName(CaliFileName, connection == 1 ? ":Vistrana Kora 60:TRVX7741_1.shd" : ":Vistrana Kora 60:TRVX7741_2.shd");
  else
    SetName(CaliFileName, ":Vistrana Kora 60:TRVX7741UB.shd");
  SetName(BkOfFileName, connection == 1 ? ":Vistrana Kora 60:TRVX7741_1B.shd" : ":Vistrana Kora 60:TRVX7741_2B.shd");
}

SInt16 OpenCacheFile(const unsigned char* name) { return name && name[0] ? m_CreatFile(name, kOpenFile) : -1; }

SInt16 CreateCacheFile(const unsigned char* name) {
  if (!name || !name[0]) return -1;
  SInt16 ref = m_CreatFile(name, kCreateFile);
  if (ref == -1) return -1;
  // WriteEndRecord writes where WriteHeader stopped, so the order matters. A half-written file is
  // deleted, for a later walk would find no end record in it.
  if (!WriteHeader(ref, 0) || !WriteEndRecord(ref)) {
    CloseCacheFile(&ref);
    m_DeleteFile(name);
    return -1;
  }
  return ref;
}

void CloseCacheFile(SInt16* ref) {
  if (!ref || *ref == -1) return;
  m_CloseHandle(ref);
  *ref = -1;
}

ECacheHeader ReadCacheHeader(SInt16 ref, UInt8* scanCount) {
  UInt8 image[kCacheHeaderBytes];
  if (m_SetFilePointer(ref, 0, fsFromStart) != 0 || !m_ReadFile(ref, image, sizeof image))
    return ECacheHeader::Unreadable;
  if (scanCount) *scanCount = image[kCountOffset];
  bool ours = SameString(image, kVendorField, bVenderName) && SameString(image + kModelOffset, kModelField, bModelName) &&
              SameString(image + kFirmwareOffset, kFirmwareField, bFirmwareVersion);
  return ours ? ECacheHeader::Ours : ECacheHeader::Foreign;
}

ESearch SearchCacheRecords(SInt16 ref, const DATA_HEAD& want, bool compareLinePeriod, bool caliHeads, int limit,
                           DATA_HEAD* found, UInt32* at) {
  UInt32 position = kCacheHeaderBytes;
  if (m_SetFilePointer(ref, position, fsFromStart) != position) return ESearch::Unreadable;
  // The extra pass at k == limit looks only for the end record: with a limit of 15, fifteen
  // records are compared and the sixteenth head must be the end. A full file thus yields End, not
  // TooMany.
  for (int k = 0; k <= limit; ++k) {
    DATA_HEAD head{};
    if (!ReadDataHead(ref, &head)) return ESearch::Unreadable;
    if (head.dwEndFlag == 1) {
      if (at) *at = position;
      return ESearch::End;
    }
    if (k == limit) break;
    if (SameMode(head, want, compareLinePeriod)) {
      if (found) *found = head;
      if (at) *at = position;
      return ESearch::Found;
    }
    // The sum is 64 bits wide so that a damaged size cannot wrap round to an earlier position. A
    // cache record of 20004 data bytes at 40 leads to 40 + 18 + 20 + 20004 = 20082.
    UInt64 next = UInt64(position) + kDataHeadBytes + (caliHeads ? kCaliDataHeadBytes : 0) + head.dwDataSize;
    if (next > 0x7FFFFFFF) return ESearch::Unreadable;
    position = UInt32(next);
    if (m_SetFilePointer(ref, position, fsFromStart) != position) return ESearch::Unreadable;
  }
  return ESearch::TooMany;
}

int ReadCaliDataHead(SInt16 ref, CALI_DATA_HEAD* head) {
  UInt8 image[kCaliDataHeadBytes];
  if (!m_ReadFile(ref, image, sizeof image)) return 0;
  CByteReader r(image, sizeof image);
  for (UInt16& w : head->wLampOffReg) w = r.U16();
  for (UInt8& b : head->bStaticOffReg) b = r.U8();
  for (UInt8& b : head->bStaticGainReg) b = r.U8();
  return r.Ok() ? 1 : 0;
}

// Without cali only the 18-byte head is written, with it 38 bytes, the last two as filler. Either
// way the file is left where the arrays begin.
int WriteRecordHeads(SInt16 ref, UInt32 position, const DATA_HEAD& head, const CALI_DATA_HEAD* cali) {
  CByteWriter w;
  PutDataHead(w, head);
  if (cali) {
    for (UInt16 v : cali->wLampOffReg) w.U16(v);
    for (UInt8 b : cali->bStaticOffReg) w.U8(b);
    for (UInt8 b : cali->bStaticGainReg) w.U8(b);
    w.Zeros(2);
  }
  if (m_SetFilePointer(ref, position, fsFromStart) != position) return 0;
  return m_WriteFile(ref, w.Bytes().data(), SInt32(w.Size()));
}

int WriteEndRecord(SInt16 ref) {
  DATA_HEAD end{};
  end.dwEndFlag = 1;
  CByteWriter w;
  PutDataHead(w, end);
  return m_WriteFile(ref, w.Bytes().data(), SInt32(w.Size()));
}

int ReadWords(SInt16 ref, UInt16* words, UInt32 count) {
  std::vector<UInt8> image(size_t(count) * 2);
  // The words are converted only after the whole block has been read, so a failed read leaves the
  // caller's array as it was.
  if (!m_ReadFile(ref, image.data(), SInt32(image.size()))) return 0;
  for (UInt32 i = 0; i < count; ++i) words[i] = UByteOrder::GetU16BE(&image[size_t(i) * 2]);
  return 1;
}

int WriteWordsAt(SInt16 ref, UInt32 position, const UInt16* words, UInt32 count) {
  std::vector<UInt8> image(size_t(count) * 2);
  for (UInt32 i = 0; i < count; ++i) UByteOrder::PutU16BE(&image[size_t(i) * 2], words[i]);
  if (m_SetFilePointer(ref, position, fsFromStart) != position) return 0;
  return m_WriteFile(ref, image.data(), SInt32(image.size()));
}

// ---- The entries -------------------------------------------------------------------------

int CheckShadingDataSub(UInt8* status) {
  UInt8 ignored = 0;
  if (!status) status = &ignored;
  *status = 2;
  SInt16 ref = OpenCacheFile(CaliFileName);
  if (ref == -1) return 0;
  UInt8 count = 0;
  ECacheHeader header = ReadCacheHeader(ref, &count);
  if (header != ECacheHeader::Ours) {
    CloseCacheFile(&ref);
    return header == ECacheHeader::Unreadable ? kStatusCalibrationCache : 0;
  }
  // Only the count is reset and the records stay, so once the rewrite succeeds the next check
  // judges the records again.
  if (count > kScanCountLimit) {
    WriteHeader(ref, 0);  // a failed rewrite still reports the cache expired
    CloseCacheFile(&ref);
    *status = 1;
    return 0;
  }
  std::vector<DATA_HEAD> kept;
  UInt32 position = kCacheHeaderBytes;
  for (;;) {
    DATA_HEAD head{};
    if (m_SetFilePointer(ref, position, fsFromStart) != position || !ReadDataHead(ref, &head)) {
      CloseCacheFile(&ref);
      return kStatusCalibrationCache;
    }
    if (head.dwEndFlag == 1) break;
    // More records than a cache holds: the file is not one of ours to trust; rebuild it.
    if (kept.size() == size_t(kCacheRecordLimit)) {
      CloseCacheFile(&ref);
      return 0;
    }
    kept.push_back(head);
    position += kRecordDataOffset + head.dwDataSize;
  }
  CloseCacheFile(&ref);
  const UInt16 connection = UInt16(Get_USBtype() + 1);
  UInt16(*rows)[kCaliModeWords] = GetCaliMode();
  for (size_t i = 0; rows[i][0] != kCaliModeEnd; ++i) {
    // A row holds resolution, colour mode, timing mode, line period and connection at 0, 1, 3, 4
    // and 5. Every row of the present connection needs a record: with the shipped table USB 2.0
    // needs five, and one absent record leaves the status at 2.
    const UInt16* row = rows[i];
    if (row[5] != connection) continue;
    bool present = false;
    for (const DATA_HEAD& h : kept)
      present = present || (h.wXResolution == row[0] && h.wColorMode == row[1] && h.wTimingMode == row[3] &&
                            h.wLinePeriod == row[4]);
    if (!present) return 0;
  }
  *status = 0;
  return 0;
}

// A missing cache is no error, as there is nothing to count. CheckShadingDataSub sets the count
// back to 0 once it finds it above 99.
int ScanCounterUp() {
  SInt16 ref = OpenCacheFile(CaliFileName);
  if (ref == -1) return 0;
  UInt8 count = 0;
  if (ReadCacheHeader(ref, &count) != ECacheHeader::Ours) {
    CloseCacheFile(&ref);
    return kStatusCalibrationCache;
  }
  int ok = WriteHeader(ref, UInt8(count + 1));
  CloseCacheFile(&ref);
  return ok ? 0 : kStatusCalibrationCache;
}

int GetShadingDataSub(UInt16* buffer, UInt8 kind, UInt8 channel, UInt16, UInt16 bytes, UInt8) {
  return Transfer(buffer, kind, channel, bytes, false);
}

// Casting const away holds only because Transfer just reads the buffer when write is true.
int SetShadingDataSub(const UInt16* buffer, UInt8 kind, UInt8 channel, UInt16, UInt32 bytes, UInt8) {
  return Transfer(const_cast<UInt16*>(buffer), kind, channel, bytes, true);
}
