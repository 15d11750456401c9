// The dust-removal filter.
//
// Entry points:
//   Prim2BandHeight   how many lines an output band may exceed its input band by
//   Prim2Execute      filter one band of an image, top band first
//   Prim2Cancel       release the lines carried from an image that ended early
//   Prim2Param        read a parameter set from the parameter file, or write one back
//
// The set comes from block 0x10400 of the image-processing parameter file, by model,
// document type (its upper nibble picks copy, photo or text), resolution and level; it is read
// on an image's first band. A neighbourhood reaches above and below the line it judges, so the
// module carries lines from one band to the next: each call works in a window made of the
// carried lines followed by the new band, outputs the lines that are final, and keeps the
// lines that the next band's neighbourhoods need. Lines and columns nearer to the image's
// edges than the variant's margins pass unfiltered. Over a whole image the output has exactly
// the input's lines, each once, in order; the photo variant outputs a line once no later
// neighbourhood needs it unfiltered, the text variant once no later neighbourhood can paint
// into it (its paint on carried lines travels with them). All state lives in file statics:
// one image at a time. Bands after the first must keep the first band's geometry; a failure
// ends the image.
#include "Prim2.h"

#include <algorithm>
#include <cstring>

#include "FilterSamples.h"
#include "FilterTeam.h"
#include "Prim2Kernels.h"
#include "Prim2Sort.h"
#include "UByteOrder.h"
#include "UParamFile.h"
#include "kNewPtr.h"

using namespace prim2;

namespace {

constexpr uint32_t kDustBlock = 0x10400;
constexpr char kSubSignature[] = "PTPPSB  ";
constexpr uint32_t kSubVersion = 0x00020001;
constexpr uint32_t kShortEntry = 16;  // resolution and document-type entries
constexpr uint32_t kSetEntry = 32;    // photo and text sets
constexpr uint32_t kSpareLines = 10;

enum : uint32_t {
  kErrWidth = 16,
  kErrRowBytes = 17,
  kErrLines = 18,
  kErrXOrigin = 19,
  kErrYOrigin = 20,
  kErrResolution = 21,
  kErrResolutionsDiffer = 23,
  kErrBits = 24,
  kErrFlags = 25,
  kErrLevel = 32,
  kErrDocumentType = 48,
  kErrNoBuffer = 208,
  kErrBadSet = 216,
  kErrMemory = 224,
  kErrState = 240,
};

tagPRIM2_PARAM s_Prim2Param;
bool s_DifferenceTableBuilt = false;

tagPRIM2_IMAGE_INFO s_KeepImageInfo;
uint8_t* s_pvKeepImageBuffer = nullptr;
uint32_t s_KeepCapacity = 0;  // lines the carried-lines buffer holds
tagPRIM2_IMAGE_INFO s_WorkImageInfo;
uint8_t* s_pvWorkImageBuffer = nullptr;
tagPRIM2_IMAGE_INFO* s_pDestImageInfo = nullptr;
uint8_t* s_pvDestImageBuffer = nullptr;
tagPRIM2_IMAGE_INFO s_TheLastDestImageInfo;

SPrim2Setup s_PhotoSetup;
SPrim2Setup s_TextSetup;

// The image whose first band was taken and whose last band has not come: later bands must
// match its geometry, which the carried lines and the offset lists were made for.
struct SImageInProgress {
  bool open;
  uint32_t width;
  uint32_t rowBytes;
  uint16_t bitsPerPixel;
};
SImageInProgress s_Image;

uint8_t* TakeLines(uint64_t lines, uint32_t rowBytes) { return reinterpret_cast<uint8_t*>(kNewPtr(long(lines * rowBytes))); }
void Release(uint8_t** buffer) {
  kDisposePtr(reinterpret_cast<char*>(*buffer));
  *buffer = nullptr;
}

void ReleaseCarriedLines() {
  Release(&s_pvKeepImageBuffer);
  s_KeepCapacity = 0;
}

void EndImage() {
  ReleaseCarriedLines();
  SortEnd();
  s_Image.open = false;
}

// ---- The parameter set ----

// The four tables of the model's sub-block; the later ones are read as they are needed, each
// checked to lie inside the sub-block.
struct SDustTables {
  const uint8_t* file;
  uint32_t size;
  SParamSubBlock sub;
  SParamTable resolutions, types, photo, text;
};

uint32_t ReadTable(SDustTables* t, uint32_t at, uint32_t entrySize, SParamTable* table) {
  return UParamFile::ReadTable(t->file, t->size, t->sub, at, entrySize, false, table);
}

// The first set of a set table for the resolution and level, or null.
uint8_t* FindSet(const SDustTables& t, const SParamTable& table, uint32_t resolution, uint16_t level) {
  for (uint32_t i = 0; i < table.count; ++i) {
    const uint8_t* e = t.file + table.entries + i * kSetEntry;
    if (UByteOrder::GetU16LE(e) == resolution && e[2] == level) return const_cast<uint8_t*>(e);
  }
  return nullptr;
}

bool PhotoValuesInRange(const tagPRIM2_PARAM& p) {
  return p.nearDistance <= 32 && p.farDistance <= 32 && p.nearDistance <= p.farDistance && p.jumpThreshold <= 765 &&
         p.dominancePercent <= 100 && p.radius >= 0.5 && p.radius <= 32.0 && p.windowExponent >= 0.1 &&
         p.windowExponent <= 4.0 && p.redWindow != 0 && p.greenWindow != 0 && p.blueWindow != 0;
}

bool GroupInRange(const uint8_t* g) {
  return g[kTextContrast] >= g[kTextWindow] && g[kTextWindow] >= g[kTextTolerance] && g[kTextPercent] <= 100;
}

bool TextValuesInRange(const tagPRIM2_PARAM& p) {
  return p.textRadius <= 32.0 && GroupInRange(p.bright) && GroupInRange(p.dark);
}

// The text mask's reach: 1 for the cross of radii below 1.
uint16_t TextReach(double radius) { return radius < 1.0 ? 1 : uint16_t(radius); }

uint32_t ReadPhotoSet(const SDustTables& t, uint32_t resolution, uint16_t level, tagPRIM2_PARAM* p) {
  const uint8_t* e = FindSet(t, t.photo, resolution, level);
  if (!e) return kErrBadSet;
  const uint8_t* header = t.file + t.photo.entries - UParamFile::kTableHeaderSize;
  p->nearDistance = e[16];
  p->farDistance = e[17];
  p->jumpThreshold = UByteOrder::GetU16LE(e + 18);
  p->redWindow = e[20];
  p->dominancePercent = e[21];
  p->greenWindow = e[22];
  p->blueWindow = e[23];
  p->radius = UByteOrder::GetU16LE(e + 24) / 10.0;
  p->differenceThreshold = e[26];
  p->windowExponent = header[5] ? double(header[4]) / double(header[5]) : 0.0;
  // A window of no level would end below its start.
  if (!PhotoValuesInRange(*p)) return kErrBadSet;
  p->timeStamp = t.sub.stamp;
  p->extraLines = uint16_t(1.0 + 2.0 * p->radius);
  return 0;
}

uint32_t ReadTextSet(const SDustTables& t, uint32_t resolution, uint16_t level, tagPRIM2_PARAM* p) {
  const uint8_t* e = FindSet(t, t.text, resolution, level);
  if (!e) return kErrBadSet;
  p->textRadius = UByteOrder::GetU16LE(e + 16) / 10.0;
  std::memcpy(p->bright, e + 20, 4);
  std::memcpy(p->dark, e + 26, 4);
  if (!TextValuesInRange(*p)) return kErrBadSet;
  p->timeStamp = t.sub.stamp;
  p->extraLines = uint16_t(2 * TextReach(p->textRadius) + 1);
  return 0;
}

uint32_t WritePhotoSet(const SDustTables& t, uint32_t resolution, uint16_t level, const tagPRIM2_PARAM& p) {
  uint8_t* e = FindSet(t, t.photo, resolution, level);
  if (!e) return kErrBadSet;
  if (!PhotoValuesInRange(p)) return kErrState;
  uint8_t* header = const_cast<uint8_t*>(t.file) + t.photo.entries - UParamFile::kTableHeaderSize;
  e[16] = p.nearDistance;
  e[17] = p.farDistance;
  UByteOrder::PutU16LE(e + 18, p.jumpThreshold);
  e[20] = p.redWindow;
  e[21] = p.dominancePercent;
  e[22] = p.greenWindow;
  e[23] = p.blueWindow;
  UByteOrder::PutU16LE(e + 24, uint16_t(p.radius * 10.0));
  e[26] = p.differenceThreshold;
  header[4] = uint8_t(10.0 * p.windowExponent);
  header[5] = 10;
  return 0;
}

uint32_t WriteTextSet(const SDustTables& t, uint32_t resolution, uint16_t level, const tagPRIM2_PARAM& p) {
  uint8_t* e = FindSet(t, t.text, resolution, level);
  if (!e) return kErrBadSet;
  if (!TextValuesInRange(p)) return kErrState;
  UByteOrder::PutU16LE(e + 16, uint16_t(p.textRadius * 10.0));
  std::memcpy(e + 20, p.bright, 4);
  std::memcpy(e + 26, p.dark, 4);
  return 0;
}

// ---- The band protocol ----

// The photo and text variants: the call's window of carried lines and new band, the lines it
// outputs and the lines it carries on, then the kernel over the lines inside the margins.
uint32_t FilterBand(bool text, tagPRIM2_IMAGE_INFO* dest, void* destBuffer, tagPRIM2_IMAGE_INFO* src,
                    void* srcBuffer) {
  const bool first = src->flags & kPrim2FirstBand, last = src->flags & kPrim2LastBand;
  SPrim2Setup& setup = text ? s_TextSetup : s_PhotoSetup;
  if (first) {
    s_TheLastDestImageInfo = *src;
    s_TheLastDestImageInfo.yOrigin = 0;
    s_TheLastDestImageInfo.lines = 0;
    if (text)
      SetupText(s_Prim2Param, *src, &setup);
    else
      SetupPhoto(s_Prim2Param, *src, &setup);
  }
  const int64_t top = setup.margin[kMarginTop], bottom = setup.margin[kMarginBottom];
  const uint32_t left = setup.margin[kMarginLeft], right = setup.margin[kMarginRight];

  src->yOrigin = first ? 0 : s_KeepImageInfo.yOrigin + s_KeepImageInfo.lines;
  tagPRIM2_IMAGE_INFO work = *src;
  work.xOrigin = 0;
  if (!first) {
    work.yOrigin = s_KeepImageInfo.yOrigin;
    work.lines += s_KeepImageInfo.lines;
  }
  const int64_t workTop = work.yOrigin;
  const int64_t end = workTop + work.lines;
  const int64_t keepBottom = std::min<int64_t>(bottom, work.lines);
  const int64_t procEnd = end - keepBottom;
  const int64_t skipTop = std::min<int64_t>(top, procEnd - workTop);
  const int64_t firstProc = workTop + skipTop;
  const int64_t carryStart = std::max<int64_t>(workTop, procEnd - top);

  tagPRIM2_IMAGE_INFO out = work;
  if (text) {
    out.lines = last ? work.lines : uint32_t(carryStart - workTop);
  } else {
    out.yOrigin = s_TheLastDestImageInfo.yOrigin + s_TheLastDestImageInfo.lines;
    out.lines = uint32_t(procEnd - out.yOrigin + (last ? keepBottom : 0));
  }
  tagPRIM2_IMAGE_INFO keep = work;
  keep.yOrigin = uint32_t(carryStart);
  keep.lines = uint32_t(procEnd - carryStart + keepBottom);
  keep.flags = uint16_t(keep.flags & ~kPrim2FirstBand);
  if (last) {
    keep.yOrigin = uint32_t(end);
    keep.lines = 0;
  }
  if (!destBuffer) {
    *dest = out;
    return 0;
  }
  if (!first && s_KeepImageInfo.lines > 0 && !s_pvKeepImageBuffer) return kErrState;

  const uint32_t rowBytes = work.rowBytes;
  s_WorkImageInfo = work;
  s_pvWorkImageBuffer = TakeLines(uint64_t(work.lines) + kSpareLines, rowBytes);
  if (!s_pvWorkImageBuffer) return kErrMemory;
  size_t filled = 0;
  if (!first) {
    filled = size_t(s_KeepImageInfo.lines) * rowBytes;
    std::memcpy(s_pvWorkImageBuffer, s_pvKeepImageBuffer, filled);
  }
  std::memcpy(s_pvWorkImageBuffer + filled, srcBuffer, size_t(src->lines) * rowBytes);

  if (last) ReleaseCarriedLines();
  s_KeepImageInfo = keep;
  if (first && !last) {
    ReleaseCarriedLines();
    const uint32_t capacity = uint32_t(top + bottom) + kSpareLines;
    s_pvKeepImageBuffer = TakeLines(capacity, rowBytes);
    if (!s_pvKeepImageBuffer) {
      Release(&s_pvWorkImageBuffer);
      return kErrMemory;
    }
    s_KeepCapacity = capacity;
  }
  // Lines to carry on need a buffer made for them; anything else means the set-up changed
  // under an image in progress.
  if (!last && (!s_pvKeepImageBuffer || keep.lines > s_KeepCapacity)) {
    Release(&s_pvWorkImageBuffer);
    return kErrState;
  }

  *dest = out;
  s_pDestImageInfo = dest;
  s_pvDestImageBuffer = static_cast<uint8_t*>(destBuffer);
  const int64_t outRow = text ? 0 : int64_t(out.yOrigin) - workTop;
  std::memcpy(destBuffer, s_pvWorkImageBuffer + outRow * rowBytes, size_t(out.lines) * rowBytes);
  if (s_pvKeepImageBuffer)
    std::memcpy(s_pvKeepImageBuffer, s_pvWorkImageBuffer + (carryStart - workTop) * rowBytes,
                size_t(keep.lines) * rowBytes);

  if (work.width >= left + right + 1) {
    const SPrim2Band band = {&s_Prim2Param,       &s_WorkImageInfo, s_pvWorkImageBuffer, s_pDestImageInfo,
                             s_pvDestImageBuffer, &s_KeepImageInfo, s_pvKeepImageBuffer};
    if (setup.prepare) setup.prepare(band);
    // A photo line reads the work window and writes only its own output line, so the lines
    // may go to a team the caller lends; the text kernel paints over neighbouring lines.
    const int64_t lines = procEnd - firstProc;
    const unsigned parts = text ? 1u : unsigned(std::min<int64_t>(4 * StFilterTeam::Size(), std::max<int64_t>(lines, 1)));
    StFilterTeam::Run(parts, [&](unsigned i) {
      for (int64_t y = firstProc + lines * i / parts; y < firstProc + lines * (i + 1) / parts; ++y) {
        const tagLINE_INFO line = {left, work.width - right, uint32_t(y)};
        setup.kernel(band, line);
      }
    });
  }
  Release(&s_pvWorkImageBuffer);
  if (last) SortEnd();
  s_TheLastDestImageInfo = out;
  return 0;
}

uint32_t PRIM2Photo(tagPRIM2_IMAGE_INFO* dest, void* destBuffer, tagPRIM2_IMAGE_INFO* src, void* srcBuffer) {
  return FilterBand(false, dest, destBuffer, src, srcBuffer);
}

uint32_t PRIM2Text(tagPRIM2_IMAGE_INFO* dest, void* destBuffer, tagPRIM2_IMAGE_INFO* src, void* srcBuffer) {
  return FilterBand(true, dest, destBuffer, src, srcBuffer);
}

uint32_t PRIM2Copy(tagPRIM2_IMAGE_INFO* dest, void* destBuffer, tagPRIM2_IMAGE_INFO* src, void* srcBuffer) {
  const bool first = src->flags & kPrim2FirstBand;
  src->yOrigin = first ? 0 : s_KeepImageInfo.yOrigin + s_KeepImageInfo.lines;
  *dest = *src;
  if (!destBuffer) return 0;
  std::memcpy(destBuffer, srcBuffer, size_t(src->rowBytes) * src->lines);
  ReleaseCarriedLines();
  if (first) s_KeepImageInfo = *src;
  s_KeepImageInfo.yOrigin = src->yOrigin + src->lines;
  s_KeepImageInfo.lines = 0;
  return 0;
}

uint32_t CheckSource(const tagPRIM2_IMAGE_INFO& s) {
  if (s.width == 0) return kErrWidth;
  if (s.rowBytes < uint64_t(s.width) * (s.bitsPerPixel / 8)) return kErrRowBytes;
  if (s.lines == 0) return kErrLines;
  if (s.xOrigin != 0) return kErrXOrigin;
  if (s.yOrigin != kPrim2NoOrigin) return kErrYOrigin;
  if (s.xResolution != s.yResolution) return kErrResolutionsDiffer;
  if (s.bitsPerPixel != 8 && s.bitsPerPixel != 16 && s.bitsPerPixel != 24 && s.bitsPerPixel != 48) return kErrBits;
  if (s.flags & ~(kPrim2FirstBand | kPrim2LastBand)) return kErrFlags;
  return 0;
}

uint32_t Execute(tagPRIM2_IMAGE_INFO* destInfo, void* destBuffer, tagPRIM2_IMAGE_INFO* srcInfo, void* srcBuffer,
                 uint16_t level, uint16_t documentType, const char* productId, void* paramBuffer, uint32_t paramSize) {
  if (!destInfo || !srcInfo || (destBuffer && !srcBuffer)) return kErrState;
  if (uint32_t err = CheckSource(*srcInfo)) return err;
  if (level > 2) return kErrLevel;
  if (!FilterSamples::IsKnownDocumentType(documentType)) return kErrDocumentType;
  if (!paramBuffer) return kErrNoBuffer;
  if (srcInfo->flags & kPrim2FirstBand) {
    if (uint32_t err = Prim2Param(&s_Prim2Param, srcInfo->xResolution, level, documentType, productId, paramBuffer,
                                  paramSize, 1))
      return err;
    s_Image = {true, srcInfo->width, srcInfo->rowBytes, srcInfo->bitsPerPixel};
  } else if (!s_Image.open || srcInfo->width != s_Image.width || srcInfo->rowBytes != s_Image.rowBytes ||
             srcInfo->bitsPerPixel != s_Image.bitsPerPixel) {
    return kErrState;
  }
  switch (s_Prim2Param.mode) {
    case kPrim2Photo: return PRIM2Photo(destInfo, destBuffer, srcInfo, srcBuffer);
    case kPrim2Text: return PRIM2Text(destInfo, destBuffer, srcInfo, srcBuffer);
    default: return PRIM2Copy(destInfo, destBuffer, srcInfo, srcBuffer);
  }
}

}  // namespace

uint32_t Prim2Param(tagPRIM2_PARAM* param, uint32_t resolution, uint16_t level, uint16_t documentType,
                    const char* productId, void* paramBuffer, uint32_t paramSize, uint32_t readFlag) {
  if (!paramBuffer) return kErrNoBuffer;
  if (!param) return kErrState;
  SDustTables t = {static_cast<const uint8_t*>(paramBuffer), paramSize, {}, {}, {}, {}, {}};
  if (uint8_t err = UParamFile::LocateSubBlock(t.file, t.size, kDustBlock, productId, false, 0, &t.sub)) return err;
  if (uint8_t err = UParamFile::CheckFramedSubBlock(t.file, t.size, t.sub, kSubSignature, kSubVersion)) return err;
  if (uint32_t err = ReadTable(&t, t.sub.offset + UParamFile::kFrameHeaderSize, kShortEntry, &t.resolutions))
    return err;
  bool known = false;
  for (uint32_t i = 0; i < t.resolutions.count && !known; ++i)
    known = UByteOrder::GetU16LE(t.file + t.resolutions.entries + i * kShortEntry) == resolution;
  if (!known) return kErrResolution;

  if (uint32_t err = ReadTable(&t, t.resolutions.next, kShortEntry, &t.types)) return err;
  bool typed = false;
  uint8_t mode = 0;
  for (uint32_t i = 0; i < t.types.count; ++i) {
    const uint8_t* e = t.file + t.types.entries + i * kShortEntry;
    if (UByteOrder::GetU16LE(e) != (documentType & 0xF000)) continue;
    typed = true;
    mode = e[2];  // the last entry of the type wins
  }
  if (!typed) return kErrDocumentType;
  if (readFlag) param->mode = mode;

  if (param->mode == kPrim2Photo || param->mode == kPrim2Text) {
    if (uint32_t err = ReadTable(&t, t.types.next, kSetEntry, &t.photo)) return err;
  }
  if (param->mode == kPrim2Text) {
    if (uint32_t err = ReadTable(&t, t.photo.next, kSetEntry, &t.text)) return err;
  }
  uint8_t* stamp = static_cast<uint8_t*>(paramBuffer) + t.sub.stampOffset;
  if (readFlag) {
    switch (param->mode) {
      case kPrim2Photo: return ReadPhotoSet(t, resolution, level, param);
      case kPrim2Text: return ReadTextSet(t, resolution, level, param);
      case kPrim2Copy:
        param->timeStamp = t.sub.stamp;
        param->extraLines = 1;
        return 0;
      default: return kErrBadSet;
    }
  }
  uint32_t err = 0;
  switch (param->mode) {
    case kPrim2Photo: err = WritePhotoSet(t, resolution, level, *param); break;
    case kPrim2Text: err = WriteTextSet(t, resolution, level, *param); break;
    case kPrim2Copy: break;
    default: return kErrState;
  }
  if (err) return err;
  UByteOrder::PutU32LE(stamp, param->timeStamp);
  return 0;
}

uint32_t Prim2Execute(tagPRIM2_IMAGE_INFO* destInfo, void* destBuffer, tagPRIM2_IMAGE_INFO* srcInfo,
                      void* srcBuffer, uint16_t level, uint16_t documentType, const char* productId,
                      void* paramBuffer, uint32_t paramSize) {
  if (!s_DifferenceTableBuilt) {
    InitDiffernceTable();
    s_DifferenceTableBuilt = true;
  }
  const uint32_t err = Execute(destInfo, destBuffer, srcInfo, srcBuffer, level, documentType, productId, paramBuffer,
                               paramSize);
  if (err)
    EndImage();
  else if (destBuffer && (srcInfo->flags & kPrim2LastBand))
    s_Image.open = false;
  return err;
}

uint32_t Prim2BandHeight(uint32_t* extraLines, uint32_t xResolution, uint32_t yResolution, uint16_t level,
                         uint16_t documentType, const char* productId, void* paramBuffer, uint32_t paramSize) {
  if (xResolution != yResolution) return kErrResolutionsDiffer;
  if (level > 2) return kErrLevel;
  if (!FilterSamples::IsKnownDocumentType(documentType)) return kErrDocumentType;
  if (!paramBuffer) return kErrNoBuffer;
  if (!extraLines) return kErrState;
  tagPRIM2_PARAM param = {};
  if (uint32_t err = Prim2Param(&param, xResolution, level, documentType, productId, paramBuffer, paramSize, 1))
    return err;
  *extraLines = param.extraLines;
  return 0;
}

uint32_t Prim2Cancel() {
  EndImage();
  return 0;
}
