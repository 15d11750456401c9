// The grain filter: parameter sets and the line protocol.
//
// Entry points:
//   VexaGInit     start an image: read its set, build masks and ring raster, point the caller
//                 at the slot for line 0
//   VexaGLine     one call of the line protocol
//   VexaGEnd      release the ring raster
//   VexaGAccess   read a parameter set, write one back, or read only a point set
//
// The set comes from block 0x10a00 of the image-processing parameter file: the document type
// picks a class, and the first set whose mode, sub-mode, class and level match and whose
// highest resolution is at least the image's serves it. Its five point pairs give, by linear
// interpolation, the weight (in percent) of a neighbour in the mean by its difference from the
// pixel. The caller writes each input line into the slot the filter names and gets an output
// line whenever one is due: output lags input by the neighbourhood's bottom reach, so after
// the last input line the caller keeps calling, with no input, until every line has come out.
// All state lives in file statics: one image at a time.
#include "VexaG.h"

#include "FilterSamples.h"
#include "UByteOrder.h"
#include "UParamFile.h"
#include "VexaGKernels.h"

namespace {

constexpr uint32_t kGrainBlock = 0x10a00;
constexpr char kSubSignature[] = "VGPPSB  ";
constexpr uint32_t kSubVersion = 0x00010001;
constexpr uint32_t kShortEntry = 16;  // tables 1 and 2
constexpr uint32_t kLongEntry = 32;   // point sets and parameter sets
constexpr int kPoints = 5;

enum : uint32_t {
  kErrMode = 16,
  kErrSubMode = 17,
  kErrDocumentType = 18,
  kErrWidth = kVexaGBadWidth,
  kErrLines = 33,
  kErrXResolution = 34,
  kErrYResolution = 35,
  kErrResolutionsDiffer = 36,
  kErrSamples = 37,
  kErrBits = 38,
  kErrLevel = 48,
  kErrNull = 64,
  kErrOutOfStep = 80,
  kErrNoOutput = 81,
  kErrBadSet = 216,
  kErrRange = 240,
  kErrState = 241,
};

tagVEXAG_PARAM s_VexaGParam;
tagVEXAG_IMAGE_INFO s_VexaGImageInfo;
tagVEXAG_LINE_INFO s_TheLastVexaGLineInfo;
vexag::VexaGLineFunction s_pfnLine = vexag::CopyLine;
bool s_Started = false;

void InitWeightTable(tagVEXAG_PARAM* p) {
  for (int d = 0; d < kVexaGWeights; ++d) {
    const double t = d / 765.0;
    int k = 1;
    while (k < 4 && p->point[k].x < t) ++k;
    const SVexaGPoint &a = p->point[k - 1], &b = p->point[k];
    const double y = a.y - (a.y - b.y) * (t - a.x) / (b.x - a.x);
    const double percent = 100.0 * y;
    p->weight[d] = percent <= 0.0 ? 0 : percent >= 100.0 ? 100 : uint8_t(percent);
  }
}

struct SGrainTables {
  const uint8_t* file;
  uint32_t size;
  SParamSubBlock sub;
  SParamTable first, classes, points, sets;
};

uint32_t ReadTable(SGrainTables* t, uint32_t at, uint32_t entrySize, SParamTable* table) {
  return UParamFile::ReadTable(t->file, t->size, t->sub, at, entrySize, false, table);
}

uint32_t LocateTables(SGrainTables* t) {
  if (uint8_t err = UParamFile::CheckFramedSubBlock(t->file, t->size, t->sub, kSubSignature, kSubVersion)) return err;
  if (uint32_t err = ReadTable(t, t->sub.offset + UParamFile::kFrameHeaderSize, kShortEntry, &t->first)) return err;
  if (uint32_t err = ReadTable(t, t->first.next, kShortEntry, &t->classes)) return err;
  return ReadTable(t, t->classes.next, kLongEntry, &t->points);
}

uint16_t ClassOf(const SGrainTables& t, uint16_t documentType) {
  uint16_t c = 0;
  for (uint32_t i = 0; i < t.classes.count; ++i) {
    const uint8_t* e = t.file + t.classes.entries + i * kShortEntry;
    if (UByteOrder::GetU16LE(e) == (documentType & 0xF000)) c = UByteOrder::GetU16LE(e + 2);  // the last wins
  }
  return c;
}

uint8_t* PointSet(const SGrainTables& t, uint32_t index) {
  return const_cast<uint8_t*>(t.file) + t.points.entries + index * kLongEntry;
}

void ReadPoints(const uint8_t* e, tagVEXAG_PARAM* p) {
  for (int k = 0; k < kPoints; ++k) {
    p->point[k].y = UByteOrder::GetU16LE(e + 2 * k) / 1000.0;
    p->point[k].x = UByteOrder::GetU16LE(e + 16 + 2 * k) / 1000.0;
  }
}

uint8_t* FindSet(const SGrainTables& t, const uint16_t* selector, uint16_t classId, uint32_t resolution,
                 uint16_t level) {
  const uint16_t mode = selector[kVexaGMode];
  const uint16_t subMode = mode == 1 ? selector[kVexaGSubMode] : 0;
  for (uint32_t i = 0; i < t.sets.count; ++i) {
    const uint8_t* e = t.file + t.sets.entries + i * kLongEntry;
    if (e[0] == mode && e[1] == subMode && UByteOrder::GetU16LE(e + 2) == classId &&
        UByteOrder::GetU32LE(e + 4) >= resolution && e[8] == level)
      return const_cast<uint8_t*>(e);
  }
  return nullptr;
}

bool InRange(double v, double low, double high) { return v >= low && v <= high; }

uint32_t ReadSet(const SGrainTables& t, const uint8_t* e, uint16_t classId, tagVEXAG_PARAM* p) {
  const uint8_t function = e[16], blend = e[17];
  const double meanRadius = UByteOrder::GetU16LE(e + 18) / 10.0;
  const uint32_t index = UByteOrder::GetU32LE(e + 20);
  if (function > 1 || blend > 16 || !InRange(meanRadius, 1.5, 8.0) || index >= t.points.count) return kErrBadSet;
  const uint8_t* points = PointSet(t, index);
  for (int k = 0; k < kPoints; ++k)
    if (UByteOrder::GetU16LE(points + 2 * k) > 1000) return kErrBadSet;
  if (UByteOrder::GetU16LE(points + 16) != 0 || UByteOrder::GetU16LE(points + 24) != 1000) return kErrRange;
  for (int k = 1; k < kPoints; ++k)
    if (UByteOrder::GetU16LE(points + 16 + 2 * k) <= UByteOrder::GetU16LE(points + 14 + 2 * k)) return kErrRange;
  const double medianRadius = UByteOrder::GetU16LE(e + 24) / 10.0;
  const uint8_t numerator = e[26], denominator = e[27];
  if (!InRange(medianRadius, 1.5, 16.0) || denominator == 0) return kErrBadSet;
  const double ratio = double(numerator) / double(denominator);
  if (ratio > 1.0) return kErrBadSet;

  p->classId = classId;
  p->function = function;
  p->blend = blend;
  p->meanRadius = meanRadius;
  p->pointSetIndex = index;
  ReadPoints(points, p);
  p->medianRadius = medianRadius;
  p->medianRatio = ratio;
  p->carried = e[28];
  InitWeightTable(p);
  p->medianStrength = uint32_t(256.0 * ratio);
  return 0;
}

uint32_t WriteSet(const SGrainTables& t, uint8_t* e, const tagVEXAG_PARAM& p) {
  bool valid = p.function <= 1 && p.blend <= 16 && InRange(p.meanRadius, 1.5, 8.0) &&
               p.pointSetIndex < t.points.count && InRange(p.medianRadius, 1.5, 16.0) &&
               InRange(p.medianRatio, 0.0, 1.0) && p.point[0].x == 0.0 && p.point[kPoints - 1].x == 1.0;
  for (int k = 0; k < kPoints; ++k) {
    if (!InRange(p.point[k].y, 0.0, 1.0)) valid = false;
    if (k > 0 && p.point[k].x <= p.point[k - 1].x) valid = false;
  }
  if (!valid) return kErrRange;
  e[16] = uint8_t(p.function);
  e[17] = p.blend;
  UByteOrder::PutU16LE(e + 18, uint16_t(p.meanRadius * 10.0));
  UByteOrder::PutU32LE(e + 20, p.pointSetIndex);
  uint8_t* points = PointSet(t, p.pointSetIndex);
  for (int k = 0; k < kPoints; ++k) {
    UByteOrder::PutU16LE(points + 2 * k, uint16_t(p.point[k].y * 1000.0));
    UByteOrder::PutU16LE(points + 16 + 2 * k, uint16_t(p.point[k].x * 1000.0));
  }
  UByteOrder::PutU16LE(e + 24, uint16_t(p.medianRadius * 10.0));
  e[26] = uint8_t(100.0 * p.medianRatio);
  e[27] = 100;
  e[28] = p.carried;
  return 0;
}

}  // namespace

uint32_t VexaGAccess(void* paramBuffer, uint32_t paramSize, const char* productId, const uint16_t selector[3],
                     const tagVEXAG_IMAGE_INFO* image, uint16_t level, tagVEXAG_PARAM* param, uint32_t accessMode) {
  if (!paramBuffer || !productId || !selector || !image || !param) return kErrNull;
  SGrainTables t = {static_cast<const uint8_t*>(paramBuffer), paramSize, {}, {}, {}, {}, {}};
  if (uint8_t err = UParamFile::LocateSubBlock(t.file, t.size, kGrainBlock, productId, false, 0, &t.sub)) return err;
  if (uint32_t err = LocateTables(&t)) return err;
  const uint16_t classId = ClassOf(t, selector[kVexaGDocumentType]);
  if (accessMode == kVexaGReadPoints) {
    if (param->pointSetIndex >= t.points.count) return kErrBadSet;
    ReadPoints(PointSet(t, param->pointSetIndex), param);
    return 0;
  }
  if (uint32_t err = ReadTable(&t, t.points.next, kLongEntry, &t.sets)) return err;
  uint8_t* set = FindSet(t, selector, classId, image->xResolution, level);
  if (!set) return kErrBadSet;
  switch (accessMode) {
    case kVexaGRead: return ReadSet(t, set, classId, param);
    case kVexaGWrite: return WriteSet(t, set, *param);
    default: return kErrState;
  }
}

uint32_t VexaGInit(void* paramBuffer, uint32_t paramSize, const char* productId, const uint16_t selector[3],
                   const tagVEXAG_IMAGE_INFO* image, uint16_t level, tagVEXAG_LINE_INFO* line) {
  if (!s_Started) {
    vexag::InitAbsDiff();
    s_Started = true;
  }
  if (!paramBuffer) return kErrNull;
  if (paramSize == 0) return kErrRange;
  if (!productId || !selector) return kErrNull;
  if (selector[kVexaGMode] > 1) return kErrMode;
  if (selector[kVexaGMode] == 1 && selector[kVexaGSubMode] > 1) return kErrSubMode;
  if (!FilterSamples::IsKnownDocumentType(selector[kVexaGDocumentType])) return kErrDocumentType;
  if (!image) return kErrNull;
  if (image->width == 0) return kErrWidth;
  if (image->lines == 0) return kErrLines;
  if (image->xResolution == 0) return kErrXResolution;
  if (image->yResolution == 0) return kErrYResolution;
  if (image->xResolution != image->yResolution) return kErrResolutionsDiffer;
  if (image->samplesPerPixel != 1 && image->samplesPerPixel != 3) return kErrSamples;
  if (image->bitsPerSample != 8 && image->bitsPerSample != 16) return kErrBits;
  if (level > 2) return kErrLevel;
  if (!line) return kErrNull;

  // Nothing of a running image changes until the new one is sure to start.
  tagVEXAG_PARAM param = {};
  if (uint32_t err = VexaGAccess(paramBuffer, paramSize, productId, selector, image, level, &param, kVexaGRead))
    return err;
  if (vexag::RasterHeld()) return kErrState;
  s_VexaGImageInfo = *image;
  s_VexaGParam = param;
  uint8_t* first = nullptr;
  if (uint32_t err = vexag::SetUpImage(&s_VexaGParam, s_VexaGImageInfo, &first)) return err;
  s_pfnLine = vexag::ChooseLineFunction(s_VexaGParam.function, s_VexaGImageInfo);
  line->inputLine = first;
  s_TheLastVexaGLineInfo = *line;
  return 0;
}

uint32_t VexaGLine(tagVEXAG_LINE_INFO* line) {
  if (!line) return kErrNull;
  // Without a raster (ended, or never started) there is nothing the lines could go through.
  if (!vexag::RasterHeld()) return kErrState;
  if (line->inputLine != s_TheLastVexaGLineInfo.inputLine) return kErrOutOfStep;
  if (!line->outputLine) return kErrNoOutput;
  const uint32_t err = s_pfnLine(line);
  if (err == 0) s_TheLastVexaGLineInfo = *line;
  return err;
}

uint32_t VexaGEnd() {
  vexag::EndImage();
  return 0;
}
