// The two temporary image files of a run, in the temporary folder, and their reading back. A
// file is created once a run (a new document's file replaces the last one's), appended to in
// blocks of rows and read whole or in the scan thread's blocks. The File Manager moves at most
// 2 GB a call, so large reads and writes go in chunks.
#include <climits>

#include "CCapMgr.h"
#include "CCommonRoutine.h"
#include "CMultiMode.h"
#include "CScanFlow.h"
#include "PrivateCaps.h"
#include "Resources.h"
#include "kNewPtr.h"

namespace {

constexpr OSType kUnknownType = FOUR_CHAR("????");
constexpr OSErr kNotOpen = -1;
constexpr uint64_t kChunk = 0x40000000;

bool IsReady(const SMFParam& row) { return row.created && row.open; }

// Moves total bytes in chunks the File Manager takes; the first failure ends it.
template <typename Move>
OSErr InChunks(uint64_t total, Move move) {
  for (uint64_t done = 0; done < total;) {
    SInt32 n = SInt32(total - done < kChunk ? total - done : kChunk);
    OSErr err = move(done, &n);
    if (err != noErr) return err;
    if (n <= 0) return ioErr;
    done += uint64_t(n);
  }
  return noErr;
}

}  // namespace

SMFParam* CMultiMode::GetFileParam(int32_t type) {
  SMFParam* row = mMFParam;
  while (row->type != type && row->type != kMultiFileEnd) ++row;
  return row;
}

short CMultiMode::MultiCreateFile(int32_t type, uint8_t create) {
  SMFParam* row = GetFileParam(type);
  // The last row names no file: creating it would take the folder itself for one.
  if (row->type == kMultiFileEnd) return paramErr;
  OSErr err = noErr;
  if (create) {
    if (row->created) MultiDeleteFile(type, 1);
    Str255 name;
    GetIndString(name, row->listID, row->index);
    if (name[0] == 0) return resNotFound;
    short v;
    SInt32 d;
    err = kFindTempFolder(&v, &d);
    if (err != noErr) return err;
    err = FSMakeFSSpec(v, d, name, &row->file);
    if (err != noErr && err != fnfErr) return err;
    err = FSpCreate(&row->file, kUnknownType, kUnknownType, smSystemScript);
    if (err == dupFNErr) err = noErr;
    if (err != noErr) return err;
    row->created = 1;
  }
  if (!row->created) return noErr;
  SInt16 ref = 0;
  err = FSpOpenDF(&row->file, fsRdWrPerm, &ref);
  if (err == opWrErr) err = noErr;
  if (err != noErr) return err;
  row->open = 1;
  row->refNum = ref;
  // A file left by an earlier run must not lend its tail to the new image.
  if (create) {
    err = SetEOF(ref, 0);
    if (err != noErr) return err;
  }
  return MultiSetFPos(type, 0, fsFromStart);
}

short CMultiMode::MultiDeleteFile(int32_t type, uint8_t remove) {
  SMFParam* row = GetFileParam(type);
  if (row->type == kMultiFileEnd) return paramErr;
  OSErr err = noErr;
  if (row->open) err = FSClose(row->refNum);
  row->open = 0;
  row->refNum = 0;
  if (remove && row->created) {
    FSSpec spec;
    err = FSMakeFSSpec(row->file.vRefNum, row->file.parID, row->file.name, &spec);
    if (err == noErr) err = FSpDelete(&spec);
    row->created = 0;
    row->file = FSSpec{};
  }
  return err;
}

short CMultiMode::MultiWriteFile(int32_t type, uint32_t count, const uint8_t* data) {
  SMFParam* row = GetFileParam(type);
  if (!IsReady(*row)) return kNotOpen;
  return InChunks(count, [&](uint64_t done, SInt32* n) { return FSWrite(row->refNum, n, data + done); });
}

short CMultiMode::MultiReadFile(int32_t type, uint32_t rows, uint32_t rowBytes, uint8_t* data) {
  SMFParam* row = GetFileParam(type);
  if (!IsReady(*row)) return kNotOpen;
  return InChunks(uint64_t(rows) * rowBytes,
                  [&](uint64_t done, SInt32* n) { return FSRead(row->refNum, n, data + done); });
}

short CMultiMode::MultiSetFPos(int32_t type, int32_t offset, int16_t mode) {
  SMFParam* row = GetFileParam(type);
  if (!IsReady(*row)) return kNotOpen;
  return SetFPos(row->refNum, mode, offset);
}

short CMultiMode::MultiGetFPos(int32_t type, int32_t* offset) {
  SMFParam* row = GetFileParam(type);
  if (!IsReady(*row)) return kNotOpen;
  return GetFPos(row->refNum, offset);
}

short CMultiMode::GetFileImage(int32_t type) {
  kDisposePtr(reinterpret_cast<char*>(mPixelBuffer));
  mPixelBuffer = nullptr;
  const bool document = type == kMultiFileDocument;
  const uint64_t rowBytes = RowBytesOf(GetScanColorMode(), document ? mDocumentWidth : mScanWidth);
  const uint32_t height = document ? mDocumentHeight : mScanHeight;
  const uint64_t size = rowBytes * height;
  if (rowBytes > UINT32_MAX || size > uint64_t(LONG_MAX)) return kErrNoImageMemory;
  mPixelBuffer = reinterpret_cast<unsigned char*>(kNewPtr(long(size)));
  if (!mPixelBuffer) return kErrNoImageMemory;
  OSErr err = MultiCreateFile(type, 0);
  if (err == noErr) err = MultiReadFile(type, height, uint32_t(rowBytes), mPixelBuffer);
  const OSErr closed = MultiDeleteFile(type, 0);
  if (err == noErr) err = closed;
  // A short file gives no image: a part-filled buffer would pass for the whole.
  if (err != noErr) {
    kDisposePtr(reinterpret_cast<char*>(mPixelBuffer));
    mPixelBuffer = nullptr;
  }
  return err;
}

short CMultiMode::OpenFileImage() { return MultiCreateFile(mDeskewedReady ? kMultiFileDocument : kMultiFileGlass, 0); }

short CMultiMode::ReadFileImage(uint32_t rows, uint32_t rowBytes, uint8_t* data) {
  return MultiReadFile(mDeskewedReady ? kMultiFileDocument : kMultiFileGlass, rows, rowBytes, data);
}

short CMultiMode::DeleteFileImage(uint8_t remove) {
  return MultiDeleteFile(mDeskewedReady ? kMultiFileDocument : kMultiFileGlass, remove);
}

uint64_t CMultiMode::RowBytesOf(EColorMode mode, uint32_t width) {
  if (IsBackWhiteMode(mode)) return (uint64_t(width) + 7) / 8;
  return uint64_t(width) * (IsColorMode(mode) ? 3 : 1) * (Is16bitMode(mode) ? 2 : 1);
}

void CMultiMode::SetMultiScanFlow(uint8_t raw) {
  const unsigned long setting = Cap(kCapColorSetting);
  SFlowHeader key{};
  const uint32_t effective = FlowColorSetting(uint32_t(setting), uint32_t(ColorMode()));
  key.flowKind = raw ? kFlowPreview : effective == 1 ? 7 : effective == 2 ? kFlowMultiScan2 : kFlowMultiScan0;
  key.film = Cap(ICAP_LIGHTPATH) == TWLP_TRANSMISSIVE ? 1 : 0;
  key.pixelTypeMask = FlowMaskOfColorMode(ColorMode());
  if (CScanFlow* flow = CScanFlow::GetScanFlow()) flow->Change(key);
}

EColorMode CMultiMode::GetScanColorMode() {
  SetMultiScanFlow(0);
  const CScanFlow* flow = CScanFlow::GetScanFlow();
  const SScanFlow* row = flow ? flow->GetCurrent() : nullptr;
  switch (row ? row->scanFormat : kFlowFormatLineArt) {
    case kFlowFormatColor24: return kColorModeColor;
    case kFlowFormatColor48: return kColorModeColor48;
    case kFlowFormatGray8: return kColorModeGray;
    case kFlowFormatGray16: return kColorModeGray16;
    default: return kColorModeBW;
  }
}
