// The images' temporary files and the four shared tone tables. One copy of each table serves
// all images and is lent to one at a time; an image's own copy waits in its temporary file while
// another image holds the table. A copy that cannot be written stays with its image in memory,
// still marked newer than the file, so a full disk never costs an image its curves.
#include <cstring>

#include "CImage.h"
#include "MacMemory.h"
#include "UException.h"
#include "kNewPtr.h"

namespace {

constexpr long kBlockOffset[5] = {0, 0x60000, 0xC0000, 0x120000, 0x180000};
constexpr long kFileMinimum = 0x180000;
constexpr unsigned char kPrefix[] = "~LFI_";
constexpr OSType kUnknownType = 0x3F3F3F3F;  // '????'

unsigned short* NewTable() { return reinterpret_cast<unsigned short*>(kNewPtr(kToneTableBytes)); }

void FreeTable(unsigned short*& table) {
  kDisposePtr(reinterpret_cast<char*>(table));
  table = nullptr;
}

OSErr ThisOrMemFull(OSErr err) { return err ? err : memFullErr; }

// Deletes the folder's files whose names begin with the image files' prefix.
void DeleteLeftovers(short vRefNum, long dirID) {
  if (vRefNum == 0 || dirID == 0) return;
  TArray<FSSpec> found;
  for (SInt16 index = 1;; ++index) {
    Str63 name{};
    CInfoPBRec pb{};
    pb.hFileInfo.ioNamePtr = name;
    pb.hFileInfo.ioVRefNum = vRefNum;
    pb.hFileInfo.ioFDirIndex = index;
    pb.hFileInfo.ioDirID = SInt32(dirID);
    if (PBGetCatInfoSync(&pb) != noErr) break;
    if (pb.hFileInfo.ioFlAttrib & kioFlAttribDirMask) continue;
    const size_t prefix = sizeof kPrefix - 1;
    if (name[0] < prefix || std::memcmp(name + 1, kPrefix, prefix) != 0) continue;
    FSSpec spec{};
    if (FSMakeFSSpec(vRefNum, SInt32(dirID), name, &spec) == noErr) found.AddItem(spec);
  }
  for (ArrayIndexT i = 1; i <= found.GetCount(); ++i) {
    FSSpec spec{};
    if (found.FetchItemAt(i, spec)) FSpDelete(&spec);
  }
}

// Writes a block into the file, made and extended to its fixed blocks when needed.
OSErr WriteBlock(const FSSpec& spec, long offset, const void* data, long size) {
  OSErr err = FSpCreate(&spec, kUnknownType, kUnknownType, smSystemScript);
  if (err != noErr && err != dupFNErr) return err;
  SInt16 ref = 0;
  if ((err = FSpOpenDF(&spec, fsRdWrPerm, &ref)) != noErr) return err;
  SInt32 eof = 0;
  err = GetEOF(ref, &eof);
  if (err == noErr && eof < kFileMinimum) err = SetEOF(ref, kFileMinimum);
  if (err == noErr) err = SetFPos(ref, fsFromStart, SInt32(offset));
  SInt32 count = SInt32(size);
  if (err == noErr) err = FSWrite(ref, &count, data);
  const OSErr closed = FSClose(ref);
  return err ? err : closed;
}

}  // namespace

void CImage::InitializeImageCache(short vRefNum, long dirID) {
  ReleaseImageCache();
  sVRefNum = vRefNum;
  sParID = uint32_t(dirID);
  sUniqueNum = 0;
  DeleteLeftovers(vRefNum, dirID);
  if (!(s1stGamma = NewTable())) Throw_(ThisOrMemFull(MemError()));
  for (int c = 0; c < 3; ++c) MakeLinearCurve(s1stGamma + c * kToneCurveEntries, kToneCurveEntries);
  if (!(s2ndGamma = NewTable()) || !(sHistGamma = NewTable()) || !(sSTADGamma = NewTable()))
    Throw_(ThisOrMemFull(MemError()));
}

void CImage::ReleaseImageCache() {
  FreeTable(s1stGamma);
  FreeTable(s2ndGamma);
  FreeTable(sSTADGamma);
  FreeTable(sHistGamma);
  DeleteLeftovers(sVRefNum, long(sParID));
  sVRefNum = 0;
  sParID = 0;
}

unsigned short* CImage::Table(EImageDataType type) const {
  switch (type) {
    case kFirstGamma: return s1stGamma;
    case kSecondGamma: return s2ndGamma;
    case kSTADGamma: return sSTADGamma;
    case kHistGamma: return sHistGamma;
    default: return nullptr;
  }
}

CImage*& CImage::Owner(EImageDataType type) const {
  switch (type) {
    case kFirstGamma: return s1stGammaOwner;
    case kSecondGamma: return s2ndGammaOwner;
    case kSTADGamma: return sStadGammaOwner;
    default: return sHistGammaOwner;
  }
}

void CImage::ReleaseTables() {
  for (EImageDataType type : {kSecondGamma, kSTADGamma, kFirstGamma, kHistGamma})
    if (Owner(type) == this) Owner(type) = nullptr;
}

void CImage::KeepBlock(EImageDataType type, const void* data) {
  if (!mHeldBlock[type]) mHeldBlock[type] = reinterpret_cast<unsigned char*>(kNewPtr(kToneTableBytes));
  if (mHeldBlock[type]) std::memcpy(mHeldBlock[type], data, kToneTableBytes);
}

// This image owns the table and its copy there is newer than its file.
OSErr CImage::SaveTable(EImageDataType type) {
  unsigned short* table = Table(type);
  if (!table) return noErr;
  const OSErr err = WriteBlock(mFile, kBlockOffset[type], table, kToneTableBytes);
  if (err == noErr) {
    mBlockWritten[type] = true;
    mTableDirty[type] = false;
    kDisposePtr(reinterpret_cast<char*>(mHeldBlock[type]));
    mHeldBlock[type] = nullptr;
    return noErr;
  }
  KeepBlock(type, table);
  return mHeldBlock[type] ? noErr : err;
}

void CImage::LoadTable(EImageDataType type) {
  unsigned short* table = Table(type);
  if (!table) return;
  if (mHeldBlock[type]) {
    // Still newer than the file: the flag stays, so the next save tries the file again.
    std::memcpy(table, mHeldBlock[type], kToneTableBytes);
    kDisposePtr(reinterpret_cast<char*>(mHeldBlock[type]));
    mHeldBlock[type] = nullptr;
    return;
  }
  long size = kToneTableBytes;
  GetImageData(mFile, type, table, size);
}

OSErr CImage::UseTable(EImageDataType type, unsigned char load) {
  CImage*& owner = Owner(type);
  if (owner == this) return noErr;
  if (owner && owner->mTableDirty[type])
    if (const OSErr err = owner->SaveTable(type)) return err;
  owner = this;
  if (load) LoadTable(type);
  return noErr;
}

OSErr CImage::SetTable(EImageDataType type, const unsigned short* curves) {
  CImage*& owner = Owner(type);
  if (owner && owner->mTableDirty[type])
    if (const OSErr err = owner->SaveTable(type)) return err;
  owner = this;
  mTableDirty[type] = true;
  if (curves && Table(type)) std::memcpy(Table(type), curves, kToneTableBytes);
  return noErr;
}

void CImage::SetSTADGamma(unsigned short* curves) { SetTable(kSTADGamma, curves); }

void CImage::SetFirstGamma(unsigned short* curves) {
  SetTable(kFirstGamma, curves);
  mLastStadArea = Rect{0, 0, 0, 0};
}

namespace {
void CopyCurves(unsigned short* table, const unsigned short* red, const unsigned short* green,
                const unsigned short* blue) {
  if (!table) return;
  const unsigned short* curves[3] = {red, green, blue};
  for (int c = 0; c < 3; ++c)
    if (curves[c]) std::memcpy(table + c * kToneCurveEntries, curves[c], kToneCurveEntries * 2);
}
}  // namespace

void CImage::SetToneCurve(unsigned short* red, unsigned short* green, unsigned short* blue, bool reprocess) {
  if (Use2ndGamma(false) != noErr) return;
  mTableDirty[kSecondGamma] = true;
  CopyCurves(s2ndGamma, red, green, blue);
  if (reprocess) ImageProcessing(0, GetHeight(), 1, 1);
}

void CImage::SetHistCurve(unsigned short* red, unsigned short* green, unsigned short* blue) {
  if (UseHistGamma(false) != noErr) return;
  mTableDirty[kHistGamma] = true;
  CopyCurves(sHistGamma, red, green, blue);
}

namespace {
void Curves(unsigned short* table, unsigned short** red, unsigned short** green, unsigned short** blue) {
  if (red) *red = table;
  if (green) *green = table ? table + kToneCurveEntries : nullptr;
  if (blue) *blue = table ? table + 2 * kToneCurveEntries : nullptr;
}
}  // namespace

void CImage::GetFirstGamma(unsigned short** red, unsigned short** green, unsigned short** blue) {
  const bool ok = Use1stGamma(true) == noErr;
  Curves(ok ? s1stGamma : nullptr, red, green, blue);
}

void CImage::GetToneCurve(unsigned short** red, unsigned short** green, unsigned short** blue) {
  const bool ok = Use2ndGamma(true) == noErr;
  Curves(ok ? s2ndGamma : nullptr, red, green, blue);
}

void CImage::GetDataOffsetAndSize(EImageDataType type, long& offset, long& size) {
  offset = kBlockOffset[type];
  size = type == kRawImage ? 0 : kToneTableBytes;
}

bool CImage::SetImageData(const FSSpec& spec, EImageDataType type, void* data, long size) {
  if (WriteBlock(spec, kBlockOffset[type], data, size) != noErr) return false;
  mBlockWritten[type] = true;
  return true;
}

bool CImage::GetImageData(const FSSpec& spec, EImageDataType type, void* data, long& size) {
  // A block never written holds nothing of this image's: whatever lies there is not read.
  if (!mBlockWritten[type]) return true;
  SInt16 ref = 0;
  OSErr err = FSpOpenDF(&spec, fsRdPerm, &ref);
  if (err == fnfErr) return true;
  if (err != noErr) return false;
  err = SetFPos(ref, fsFromStart, SInt32(kBlockOffset[type]));
  SInt32 count = SInt32(size);
  if (err == noErr) err = FSRead(ref, &count, data);
  FSClose(ref);
  size = count;
  return err == noErr;
}

void CImage::LoadRawImage() {
  if (mBaseImage && mBaseImage->mRawInFile) mBaseImage->LoadRawImage();
  if (mRawInFile && !mRaw) {
    const long size = long(mRawRowBytes) * GetHeight();
    mRaw = reinterpret_cast<unsigned char*>(kNewPtr(size));
    long got = size;
    if (mRaw && (!GetImageData(mFile, kRawImage, mRaw, got) || got != size)) {
      kDisposePtr(reinterpret_cast<char*>(mRaw));
      mRaw = nullptr;
    }
  }
  mRawInFile = false;
}

void CImage::Purge() {
  if (!mRaw) return;
  // Rows that cannot be written stay in memory.
  if (!SetImageData(mFile, kRawImage, mRaw, long(mRawRowBytes) * GetHeight())) return;
  mRawInFile = true;
  kDisposePtr(reinterpret_cast<char*>(mRaw));
  mRaw = nullptr;
}
