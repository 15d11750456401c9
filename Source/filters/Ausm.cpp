// The advanced unsharp mask: entry points and the parameter set.
//
// Entry points:
//   AusmInit          check the image and the request, read the parameter set, set the stages up
//   AusmExec          one band in (0 lines to flush), the lines that are ready out
//   AusmEnd           end the image, free the carried lines
//   AusmParamAccess   read (mode 1), write back (mode 0) or read the point set (mode 2)
//
// An image runs through up to two stages: an edge-preserving smoothing, then a sharpening
// whose amount follows the local contrast through one curve per channel. The parameter set
// comes from block 0x10100 of the image-processing parameter file: the product's sub-block
// maps the document type to a class, and the first parameter set whose keys (film flag, kind
// and option, class, option, largest resolution, selector) fit the request gives the stages,
// their radii, the point set of the smoothing weights and the three dosage curves. Each stage
// delays its output by its filter's reach below the line and carries the lines it still needs
// (AusmBand.cpp); the kernels are in AusmKernels.cpp. All state is in file statics, so one
// image is filtered at a time.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "AusmPrivate.h"
#include "UByteOrder.h"
#include "UParamFile.h"
#include "kNewPtr.h"

namespace {

using namespace Ausm;

constexpr uint32_t kBlockId = 0x10100;
constexpr uint32_t kSubBlockVersion = 0x00020000;
const char kSignature[9] = "AUPPSB  ";
// Record sizes in bytes. ChooseSet and the point lookups step through the tables with them, and
// SetPfAusmInfo hands them to ReadTable, so they must match the records in the file.
constexpr uint32_t kClassEntry = 16, kPointEntry = 32, kSetEntry = 96, kUnreadEntry = 16;

// The reader's working records.
struct tagPF_FILE_INFO {
  // The later searches compare this pointer with their own buffer and give kAusmForeignRecord when
  // they differ, because the offsets found here hold only for the file they were read from.
  const uint8_t* buffer;
  uint32_t blockCount;
  uint32_t index;
  uint32_t id;
  uint16_t flag;
  uint32_t size;
  uint32_t offset;
};

struct tagPF_MODULE_INFO {
  uint32_t block;  // offset from the start of the file
  uint32_t productCount;
  uint32_t index;
  // Sixteen bytes from the file and a terminating zero, which comes from the record's
  // initialisation.
  char productId[17];
  uint32_t stamp;
  // Counted from the start of the file, unlike subOffset, so that a write-back can store the new
  // stamp directly.
  uint32_t stampOffset;
  uint16_t flag;
  uint32_t subSize;
  uint32_t subOffset;  // from the start of the block
};

struct tagPF_AUSM_INFO {
  SParamSubBlock sub;
  SParamTable table[4];  // not read, classes, point sets, parameter sets
};

bool InitFlag;
uint32_t cpu_flag;
bool s_StateAusmInit;
// Twice the smoothing switch plus the sharpening switch: 0 copies, 1 sharpens, 2 smooths and 3
// smooths before sharpening. AusmExec picks its path by it.
uint32_t s_FuncType;
tagALL_IMAGE s_AllImage;
tagSEEP_INFO s_SeepInfo;
tagAUSM_INFO s_AusmInfo;
tagCOPY_INFO s_CopyInfo;
// The parameter set as read by AusmInit. Each stage works on its own copy of its half, taken
// before that stage is set up.
SeepAusmData s_SeepAusmData;

uint16_t GetWordIntel(const uint8_t* p) { return UByteOrder::GetU16LE(p); }
uint32_t GetDwordIntel(const uint8_t* p) { return UByteOrder::GetU32LE(p); }
void SetWordIntel(uint8_t* p, uint16_t v) { UByteOrder::PutU16LE(p, v); }
void SetDwordIntel(uint8_t* p, uint32_t v) { UByteOrder::PutU32LE(p, v); }

// Whether [offset, offset + length) lies inside size bytes.
bool Inside(uint64_t offset, uint64_t length, uint64_t size) { return offset <= size && length <= size - offset; }

// No vector unit is reported, so the kernels named after one are never chosen.
uint32_t CheckCPU() { return 0; }

// Every entry point calls this first, so the difference table and the processor flags exist before
// any kernel is chosen or run; later calls return at once.
void InitModule() {
  if (InitFlag) return;
  InitAbsDiff();
  cpu_flag = CheckCPU();
  InitFlag = true;
}

// A value read as tenths or thousandths, back as the whole number it was stored as.
int64_t Scaled(double v, double by) { return int64_t(std::floor(v * by + 1e-6)); }

// The line count is left out on purpose of this check, since a flushing band has 0 lines; AusmInit
// tests it separately for the whole image. The first failed test decides the code.
uint16_t CheckImageInfo(const tagAUSM_IMAGE_INFO& i) {
  if (i.width == 0) return kAusmNoWidth;
  if (i.xResolution == 0) return kAusmNoXResolution;
  if (i.yResolution == 0) return kAusmNoYResolution;
  if (i.xResolution != i.yResolution) return kAusmResolutionsDiffer;
  if (i.samplesPerPixel != 1 && i.samplesPerPixel != 3) return kAusmBadSamples;
  if (i.bitsPerSample != 8 && i.bitsPerSample != 16) return kAusmBadBits;
  // The product is formed in 64 bits, so a large width cannot wrap round and pass as a short row.
  if (i.rowBytes < uint64_t(i.width) * BytesPerPixel(i)) return kAusmShortRows;
  return 0;
}

uint16_t CheckAusmParam(const tagAUSM_PARAM& p) {
  if (p.filmFlag > 1) return kAusmBadFilmFlag;
  if (p.filmKind > 2) return kAusmBadFilmKind;
  if (p.filmOption > 1) return kAusmBadFilmOption;
  if (p.usmOption > 1) return kAusmBadOption;
  // Only the upper four bits count, so 0x1001 is accepted like 0x1000, and 0xF lets an
  // undetermined type through.
  switch (p.documentType >> 12) {
    case 0x0: case 0x1: case 0x2: case 0x3: case 0xF: return 0;
    default: return kAusmBadDocumentType;
  }
}

uint16_t CheckParamBuff(const void* buffer, uint32_t size, const char* productId) {
  if (!buffer || size == 0) return UParamFile::kNoImage;
  if (!productId) return UParamFile::kNoProduct;
  return 0;
}

// The file header and the directory entry of the block.
uint16_t SearchModuleID(const uint8_t* buffer, uint32_t size, uint32_t blockId, tagPF_FILE_INFO* file) {
  if (uint8_t err = UParamFile::CheckHeader(buffer, size)) return err;
  const uint32_t count = GetDwordIntel(buffer + 16);
  if (count == 0) return UParamFile::kNoImage;
  for (uint32_t i = 0; i < count; ++i) {
    const uint64_t at = UParamFile::kHeaderSize + uint64_t(i) * UParamFile::kBlockEntrySize;
    if (!Inside(at, UParamFile::kBlockEntrySize, size)) break;  // the rest is not in the file
    const uint8_t* e = buffer + at;
    if (GetDwordIntel(e) != blockId) continue;
    *file = {buffer, count, i, blockId, GetWordIntel(e + 4), GetDwordIntel(e + 8), GetDwordIntel(e + 12)};
    return 0;
  }
  return UParamFile::kNoBlock;
}

// The block header and the product's entry: the first whose 16 bytes equal the product id.
uint16_t SearchProductID(const uint8_t* buffer, uint32_t size, const tagPF_FILE_INFO& file, const char* productId,
                         tagPF_MODULE_INFO* module) {
  if (file.buffer != buffer) return kAusmForeignRecord;
  // The size stored in the file header must equal the size the caller gives, so a cut or padded
  // file is refused before its offsets are used.
  if (GetDwordIntel(buffer + 12) != size) return UParamFile::kBadFileSize;
  if (!Inside(file.offset, UParamFile::kBlockHeaderSize, size)) return UParamFile::kBadBlock;
  const uint8_t* b = buffer + file.offset;
  if (std::memcmp(b, "IPPB    ", 8) != 0) return UParamFile::kBadBlock;
  if (GetDwordIntel(b + 8) != file.id) return UParamFile::kNoBlock;
  // The block repeats its size, and it must agree with the directory entry; only then can
  // file.size bound the product entries below.
  if (GetDwordIntel(b + 12) != file.size || !Inside(file.offset, file.size, size)) return 212;
  const uint32_t count = GetDwordIntel(b + 16);
  if (count == 0) return UParamFile::kBadBlock;
  for (uint32_t i = 0; i < count; ++i) {
    const uint64_t at = UParamFile::kBlockHeaderSize + uint64_t(i) * UParamFile::kProductEntrySize;
    if (!Inside(at, UParamFile::kProductEntrySize, file.size)) break;
    const uint8_t* e = b + at;
    // All 16 bytes are compared, so the caller's id must be at least 16 bytes long and padded
    // exactly as in the file.
    if (std::memcmp(e, productId, 16) != 0) continue;
    *module = tagPF_MODULE_INFO{file.offset, count, i, {}, GetDwordIntel(e + 16), uint32_t(file.offset + at + 16),
                                GetWordIntel(e + 20), GetDwordIntel(e + 24), GetDwordIntel(e + 28)};
    std::memcpy(module->productId, e, 16);
    return 0;
  }
  return UParamFile::kNoProduct;
}

// The sub-block's frame and its four tables, every one inside the sub-block.
uint16_t SetPfAusmInfo(const uint8_t* buffer, uint32_t size, const tagPF_FILE_INFO& file,
                       const tagPF_MODULE_INFO& module, tagPF_AUSM_INFO* ausm) {
  if (file.buffer != buffer) return kAusmForeignRecord;
  if (GetDwordIntel(buffer + 12) != size) return UParamFile::kBadFileSize;
  // Both offsets are 32 bits wide, so their sum is formed in 64 bits and cannot wrap. The test
  // below holds the sub-block inside its block, which SearchProductID has already held inside the
  // file.
  const uint64_t offset = uint64_t(module.block) + module.subOffset;
  if (module.subOffset > file.size || !Inside(offset, module.subSize, uint64_t(module.block) + file.size))
    return UParamFile::kBadRange;
  const uint8_t* s = buffer + offset;
  const uint32_t frame = UParamFile::kFrameHeaderSize + UParamFile::kFrameTrailerSize;
  if (module.subSize < frame || std::memcmp(s, kSignature, 8) != 0) return UParamFile::kBadSubBlock;
  if (GetDwordIntel(s + 8) != kSubBlockVersion) return UParamFile::kBadSubBlock;
  if (GetDwordIntel(s + 12) != module.subSize) return UParamFile::kBadRange;
  // The record must be filled before the frame check and the table reads, which take their bounds
  // from it.
  ausm->sub = {uint32_t(offset), module.subSize, module.stampOffset, module.stamp};
  if (uint8_t err = UParamFile::CheckFramedSubBlock(buffer, size, ausm->sub, kSignature, kSubBlockVersion)) return err;
  const uint32_t entry[4] = {kUnreadEntry, kClassEntry, kPointEntry, kSetEntry};
  uint32_t at = ausm->sub.offset + UParamFile::kFrameHeaderSize;
  // The tables follow one another, and each read yields the start of the next. The first table
  // therefore has to be walked too, although its entries are not used; the flag marks the last
  // one.
  for (int t = 0; t < 4; ++t) {
    if (uint8_t err = UParamFile::ReadTable(buffer, size, ausm->sub, at, entry[t], t == 3, &ausm->table[t])) return err;
    at = ausm->table[t].next;
  }
  return 0;
}

// The first parameter set whose keys fit the request, or null.
uint8_t* ChooseSet(uint8_t* buffer, const tagPF_AUSM_INFO& a, const tagAUSM_PARAM& p, uint32_t xResolution) {
  const uint16_t type = p.documentType & 0xF000;
  // A document type without an entry in the class table keeps class 0 and can still match sets of
  // that class.
  uint8_t cls = 0;
  for (uint32_t i = 0; i < a.table[1].count; ++i) {
    const uint8_t* e = buffer + a.table[1].entries + i * kClassEntry;
    if (GetWordIntel(e) == type) {
      cls = e[2];
      break;
    }
  }
  for (uint32_t i = 0; i < a.table[3].count; ++i) {
    uint8_t* e = buffer + a.table[3].entries + i * kSetEntry;
    if (e[0] != p.filmFlag) continue;
    // Option and kind are compared for film only; for other originals the set's two bytes are
    // ignored.
    if (e[0] == 1 && (e[1] != p.filmOption || e[2] != p.filmKind)) continue;
    if (e[3] != cls || e[4] != p.usmOption) continue;
    // The resolution in a set is an inclusive upper limit: a limit of 300 serves 300 but not 400.
    // Since the first fit wins, a set for 600 listed before one for 300 would also take a request
    // at 300.
    if (GetDwordIntel(e + 6) < xResolution || e[10] != p.selector) continue;
    return e;
  }
  return nullptr;
}

// Heights must lie within 0 to 1000 thousandths, and the positions must start at 0, end at 1 and
// rise strictly, so no two neighbouring points share a position. The comparisons go through Scaled
// to absorb rounding from the division on reading.
bool CheckPoints(const tagSEEP_DATA& seep) {
  for (const tagSEEP_POINT& pt : seep.point)
    if (Scaled(pt.y, 1000) < 0 || Scaled(pt.y, 1000) > 1000) return false;
  if (Scaled(seep.point[0].x, 1000) != 0 || Scaled(seep.point[4].x, 1000) != 1000) return false;
  for (int i = 1; i < 5; ++i)
    if (!(seep.point[i].x > seep.point[i - 1].x)) return false;
  return true;
}

// 0 when the values are in range, 1 otherwise; the tests hold whether a stage is on or off.
int CheckSeepData(const tagSEEP_DATA& seep) {
  // The test is written as a negated range so that a NaN radius fails as well.
  if (!(seep.radius >= 1.5 && seep.radius <= 16.0)) return 1;
  return CheckPoints(seep) ? 0 : 1;
}

// The radius is compared in tenths, 15 to 160, the same 1.5 to 16.0 as for the smoothing. The
// thresholds of each channel must not fall from t0 to t2 and must stay within 0 to 255.0; equal
// thresholds are allowed.
int CheckAusmData(const tagAUSM_DATA& ausm) {
  const int64_t r = Scaled(ausm.radius, 10);
  if (r < 15 || r > 160) return 1;
  for (const tagDOSAGE_DATA& d : ausm.dosage) {
    if (d.p0 > 100 || d.p1 != 0 || d.p2 > 400) return 1;
    const int64_t t0 = Scaled(d.t0, 10), t2 = Scaled(d.t2, 10);
    if (t0 < 0 || t0 > 2550 || d.t1 < d.t0 || d.t2 < d.t1 || t2 > 2550) return 1;
  }
  return 0;
}

// An entry holds its five heights first and its five positions from byte 16, all in thousandths: a
// stored 250 reads as 0.25.
void ReadPoints(const uint8_t* e, tagSEEP_DATA* seep) {
  for (int i = 0; i < 5; ++i) {
    seep->point[i].x = GetWordIntel(e + 16 + 2 * i) / 1000.0;
    seep->point[i].y = GetWordIntel(e + 2 * i) / 1000.0;
  }
}

// Bytes 0 to 15 of a set hold the keys that ChooseSet compares, the smoothing starts at 16, the
// sharpening at 32 and the three channels at 48, 64 and 80. The set only names its point set by
// number, so ReadPoints has to follow, after that number is checked.
void ReadSet(const uint8_t* set, SeepAusmData* data) {
  tagSEEP_DATA& seep = data->seep;
  seep.on = set[16] != 0;
  seep.radius = GetWordIntel(set + 18) / 10.0;
  seep.pointSet = GetDwordIntel(set + 20);
  tagAUSM_DATA& ausm = data->ausm;
  ausm.on = set[32] != 0;
  ausm.radius = GetWordIntel(set + 34) / 10.0;
  ausm.mode = set[36];
  for (int ch = 0; ch < 3; ++ch) {
    const uint8_t* d = set + 48 + 16 * ch;
    tagDOSAGE_DATA& b = ausm.dosage[ch];
    b.p0 = GetWordIntel(d);
    b.p1 = GetWordIntel(d + 2);
    b.p2 = GetWordIntel(d + 4);
    b.t0 = GetWordIntel(d + 6) / 10.0;
    b.t1 = GetWordIntel(d + 8) / 10.0;
    b.t2 = GetWordIntel(d + 10) / 10.0;
  }
}

// Mirrors ReadSet and ReadPoints field by field, so a change to one layout needs the same change
// here. The key bytes stay as they are and the same request finds the set again. Points are
// written into the shared table, so every set naming the same number gets the new ones.
void WriteSet(uint8_t* set, uint8_t* points, const SeepAusmData& data) {
  const tagSEEP_DATA& seep = data.seep;
  set[16] = seep.on ? 1 : 0;
  // Scaled adds a tiny amount before rounding down; without it a tenth that is slightly low in
  // binary would be stored one unit too small.
  SetWordIntel(set + 18, uint16_t(Scaled(seep.radius, 10)));
  SetDwordIntel(set + 20, seep.pointSet);
  for (int i = 0; i < 5; ++i) {
    SetWordIntel(points + 16 + 2 * i, uint16_t(Scaled(seep.point[i].x, 1000)));
    SetWordIntel(points + 2 * i, uint16_t(Scaled(seep.point[i].y, 1000)));
  }
  const tagAUSM_DATA& ausm = data.ausm;
  set[32] = ausm.on ? 1 : 0;
  SetWordIntel(set + 34, uint16_t(Scaled(ausm.radius, 10)));
  set[36] = uint8_t(ausm.mode);
  for (int ch = 0; ch < 3; ++ch) {
    uint8_t* d = set + 48 + 16 * ch;
    const tagDOSAGE_DATA& b = ausm.dosage[ch];
    SetWordIntel(d, uint16_t(b.p0));
    SetWordIntel(d + 2, uint16_t(b.p1));
    SetWordIntel(d + 4, uint16_t(b.p2));
    SetWordIntel(d + 6, uint16_t(Scaled(b.t0, 10)));
    SetWordIntel(d + 8, uint16_t(Scaled(b.t1, 10)));
    SetWordIntel(d + 10, uint16_t(Scaled(b.t2, 10)));
  }
}

// The pointers are cleared along with the buffer, so ending the stages again does not release the
// same memory twice.
void FreeStage(tagSTAGE_INFO* s) {
  kDisposePtr(reinterpret_cast<char*>(s->keepBuffer));
  s->keepBuffer = s->keepFirst = nullptr;
  s->keepSize = 0;
  s->keep.info.lines = 0;
}

// Carried geometry, buffer, zones and the produced record of a stage whose filter has the
// given reach, over the whole source image.
uint16_t SetUpStage(tagSTAGE_INFO* s, const tagFILTER_SCOPE& scope) {
  const tagAUSM_IMAGE_INFO_EX& image = s_AllImage.src;
  s->all = &s_AllImage;
  DivideImage(image, scope, &s->zones);
  s->keepGeometry = image.info;
  s->keepGeometry.lines = uint32_t(scope.up + scope.down);
  // The carried lines are the filter's whole vertical reach. With 8 up and 8 down that is 16
  // lines, and the buffer below gets 2 x 16 + 1 = 33 rows; even a reach of 0 leaves one row.
  s->keepRows = 2 * s->keepGeometry.lines + 1;
  const uint64_t bytes = uint64_t(s->keepRows) * image.info.rowBytes;
  // The size is passed on as a long, which may have only 32 bits, so anything above 2^31 - 1
  // counts as out of memory.
  if (bytes > 0x7FFFFFFF) return kAusmNoMemory;
  s->keepBuffer = reinterpret_cast<uint8_t*>(kNewPtr(long(bytes)));
  if (!s->keepBuffer) return kAusmNoMemory;
  s->keepSize = uint32_t(bytes);
  s->keepFirst = s->keepBuffer;
  s->keep = {s->keepGeometry, 0, 0};
  // The carried band has the image's geometry but starts empty, as does the produced record below;
  // lines are counted only when bands arrive.
  s->keep.info.lines = 0;
  s->produced = s_AllImage.dst;
  s->produced.info.lines = 0;
  return 0;
}

// The ring must be built from the radius before its offsets are worked out for the image, and its
// scope then sizes the stage. The kernels depend on the bits of a whole pixel: 8, 16, 24 or 48.
uint16_t SetUpSeep() {
  tagSEEP_INFO& seep = s_SeepInfo;
  FilterSet8(&seep.ring, seep.data.radius);
  FilterCalcBasicOffset(&seep.ring, s_AllImage.src);
  const uint32_t bits = BytesPerPixel(s_AllImage.src.info) * 8;
  const tagSEEP_KERNELS* k = SeepKernelsFor(bits);
  seep.pfnBorder = k->border;
  seep.pfnCenter = k->center;
  // The plain kernels are already in place here and are replaced unless they are asked for.
  // Without a fast kernel for this pixel size, border and centre each get their own row kernel.
  if (!AusmPlainKernels()) {
    // One vector kernel for every zone where the processor has it.
    const SeepKernel fast = SeepRowsFastFor(bits);
    seep.pfnBorder = fast ? fast : SeepBorderRowsFor(bits);
    seep.pfnCenter = fast ? fast : SeepRowKernelFor(bits);
  }
  return SetUpStage(&seep.stage, seep.ring.scope);
}

uint16_t SetUpAusm() {
  tagAUSM_INFO& ausm = s_AusmInfo;
  const double radius = ausm.data.radius;
  const tagDOSAGE_DATA* d = ausm.data.dosage;
  // True only when all three channels have byte-identical curves; the two comparisons cover the
  // third pair as well.
  ausm.oneDosage = std::memcmp(d[0].dosage, d[1].dosage, sizeof d[0].dosage) == 0 &&
                   std::memcmp(d[1].dosage, d[2].dosage, sizeof d[0].dosage) == 0;
  for (int ch = 0; ch < 3; ++ch)  // amounts lie within -100..400
    for (int i = 0; i < 6121; ++i) ausm.dosage16[ch][i] = int16_t(d[ch].dosage[i]);
  const uint32_t bits = BytesPerPixel(s_AllImage.src.info) * 8;
  // A non-zero mode works with a cross and a diagonal filter, mode 0 with a disc and a ring. Each
  // branch must leave its filter in active, because that scope decides the zones and the carried
  // lines at the end.
  if (ausm.data.mode != 0) {
    FilterSet4a(&ausm.cross, radius);
    FilterSet4b(&ausm.diagonal, radius);
    FilterCalcBasicOffset(&ausm.cross, s_AllImage.src);
    FilterCalcBasicOffset(&ausm.diagonal, s_AllImage.src);
    ausm.active = ausm.cross;
    const tagAUSM_KERNELS* k = Ausm5KernelsFor(bits);
    ausm.pfnBorder = k->border;
    ausm.pfnCenter = bits == 24 && (cpu_flag & 1) ? Ausm5BlockCenter24MMX : k->center;
    if (!AusmPlainKernels()) {
      ausm.pfnBorder = Ausm5RowKernelsFor(bits)->border;
      ausm.pfnCenter = Ausm5RowKernelsFor(bits)->center;
    }
  } else {
    FilterSetCircle(&ausm.disc, radius);
    FilterSet8(&ausm.ring, radius);
    FilterCalcBasicOffset(&ausm.disc, s_AllImage.src);
    FilterCalcBasicOffset(&ausm.ring, s_AllImage.src);
    ausm.active = ausm.disc;
    DivisionBy(uint32_t(ausm.disc.a.count), &ausm.discMultiplier, &ausm.discShift);
    const tagAUSM_KERNELS* k = Ausm6KernelsFor(bits);
    ausm.pfnBorder = k->border;
    ausm.pfnCenter = k->center;
    // The block kernels named after a vector unit are considered only for 24-bit pixels and discs
    // of 2 to 128 points.
    const bool vector = bits == 24 && ausm.disc.a.count >= 2 && ausm.disc.a.count <= 128;
    if (vector && (cpu_flag & 2))
      ausm.pfnCenter = Ausm6BlockCenter24EMMX;
    else if (vector && (cpu_flag & 1))
      ausm.pfnCenter = Ausm6BlockCenter24MMX;
    // For each column of the grid, finds the lowest row the disc covers, counted from the centre
    // row: a centre column reaching two rows down gets 2. A column the disc does not touch keeps
    // -1.
    for (int dx = 0; dx < kGrid; ++dx) {
      ausm.discHeight[dx] = -1;
      for (int dy = 0; dy < kGrid; ++dy)
        if (ausm.disc.weight[dy][dx]) ausm.discHeight[dx] = std::max(ausm.discHeight[dx], dy - kReach);
    }
    if (!AusmPlainKernels()) ausm.pfnBorder = ausm.pfnCenter = Ausm6RowKernelFor(bits);
  }
  return SetUpStage(&ausm.stage, ausm.active.scope);
}

// Both stages are released whichever of them ran, and clearing the flag lets AusmInit start the
// next image.
void EndStages() {
  FreeStage(&s_SeepInfo.stage);
  FreeStage(&s_AusmInfo.stage);
  s_StateAusmInit = false;
}

// The stage keeps these pointers and copies nothing, so the buffers and records must outlive the
// band call, and AusmExec attaches anew before every run of a stage.
void Attach(tagSTAGE_INFO* s, const uint8_t* src, uint32_t srcSize, const tagAUSM_IMAGE_INFO_EX* band, uint8_t* dst,
            uint32_t dstSize, tagAUSM_IMAGE_INFO_EX* out) {
  s->srcBuffer = src;
  s->srcSize = srcSize;
  s->srcInfo = band;
  s->dstBuffer = dst;
  s->dstSize = dstSize;
  s->dstInfo = out;
}

}  // namespace

uint16_t AusmParamAccess(SeepAusmData* data, const tagAUSM_IMAGE_INFO* imageInfo, const tagAUSM_PARAM* param,
                         const char* productId, void* paramBuffer, uint32_t paramSize, uint16_t mode) {
  InitModule();
  if (!paramBuffer || paramSize == 0) return UParamFile::kNoImage;
  if (mode > 2 || !data || !imageInfo || !param) return kAusmBadState;
  if (!productId) return UParamFile::kNoProduct;
  uint8_t* buffer = static_cast<uint8_t*>(paramBuffer);
  tagPF_FILE_INFO file;
  tagPF_MODULE_INFO module;
  tagPF_AUSM_INFO ausm;
  // Each search needs the record filled by the one before: directory entry, product entry, then
  // sub-block. The first failure ends the call with its code.
  if (uint16_t err = SearchModuleID(buffer, paramSize, kBlockId, &file)) return err;
  if (uint16_t err = SearchProductID(buffer, paramSize, file, productId, &module)) return err;
  if (uint16_t err = SetPfAusmInfo(buffer, paramSize, file, module, &ausm)) return err;
  uint8_t* set = ChooseSet(buffer, ausm, *param, imageInfo->xResolution);
  if (!set) return UParamFile::kBadSubBlock;
  const SParamTable& points = ausm.table[2];

  if (mode == 0) {
    // The values and the point-set number are checked before the first byte is written, so a
    // refused write-back leaves the buffer unchanged.
    if (CheckSeepData(data->seep) || CheckAusmData(data->ausm)) return kAusmBadState;
    if (data->seep.pointSet >= points.count) return UParamFile::kBadSubBlock;
    WriteSet(set, buffer + points.entries + data->seep.pointSet * kPointEntry, *data);
    SetDwordIntel(buffer + module.stampOffset, data->stamp);
    return 0;
  }
  if (mode == 2) {
    if (data->seep.pointSet >= points.count) return UParamFile::kBadSubBlock;
    // The points are read into a copy, so the caller's set keeps its old points and stamp if the
    // new ones fail the check.
    tagSEEP_DATA seep = data->seep;
    ReadPoints(buffer + points.entries + seep.pointSet * kPointEntry, &seep);
    if (!CheckPoints(seep)) return UParamFile::kBadSubBlock;
    std::memcpy(data->seep.point, seep.point, sizeof seep.point);
    data->stamp = module.stamp;
    return 0;
  }
  // This mode reads straight into the caller's record, which therefore holds the rejected values
  // when one of the checks below fails.
  ReadSet(set, data);
  if (data->seep.pointSet >= points.count) return UParamFile::kBadSubBlock;
  ReadPoints(buffer + points.entries + data->seep.pointSet * kPointEntry, &data->seep);
  if (CheckSeepData(data->seep) || CheckAusmData(data->ausm)) return UParamFile::kBadSubBlock;
  // The lookup tables are built only in this mode, and only from values that passed the range
  // checks.
  InitWeightTable(&data->seep);
  InitDosageTable(&data->ausm);
  data->stamp = module.stamp;
  return 0;
}

uint16_t AusmInit(void* paramBuffer, uint32_t paramSize, const char* productId, const tagAUSM_PARAM* param,
                  const tagAUSM_IMAGE_INFO* srcInfo, const tagAUSM_IMAGE_INFO* dstInfo) {
  InitModule();
  // An image still open must be closed with AusmEnd first, since its stages own the carried
  // buffers.
  if (s_StateAusmInit) return kAusmBadState;
  if (uint16_t err = CheckParamBuff(paramBuffer, paramSize, productId)) return err;
  if (!param || !srcInfo || !dstInfo) return kAusmBadState;
  if (uint16_t err = CheckAusmParam(*param)) return err;
  const tagAUSM_IMAGE_INFO src = *srcInfo, dst = *dstInfo;
  if (uint16_t err = CheckImageInfo(src)) return err;
  if (src.lines == 0) return kAusmBadLines;
  if (uint16_t err = CheckImageInfo(dst)) return err;
  if (dst.lines == 0) return kAusmBadLines;
  // Source and destination must agree in everything but the bytes per row, which may differ as
  // long as each row holds its pixels.
  if (src.width != dst.width) return kAusmNoWidth;
  if (src.lines != dst.lines) return kAusmBadLines;
  if (src.xResolution != dst.xResolution) return kAusmNoXResolution;
  if (src.yResolution != dst.yResolution) return kAusmNoYResolution;
  if (src.samplesPerPixel != dst.samplesPerPixel) return kAusmBadSamples;
  if (src.bitsPerSample != dst.bitsPerSample) return kAusmBadBits;

  FastRelease();  // nothing of an earlier image's parts serves this one
  s_AllImage = tagALL_IMAGE{};
  s_AllImage.src = {src, 0, 0};
  s_AllImage.dst = {dst, 0, 0};
  s_AllImage.consumed = s_AllImage.src;
  s_AllImage.consumed.info.lines = 0;
  s_AllImage.produced = s_AllImage.dst;
  s_AllImage.produced.info.lines = 0;
  // A failure here needs no cleanup: no stage has been set up and the state flag is still off.
  if (uint16_t err = AusmParamAccess(&s_SeepAusmData, &src, param, productId, paramBuffer, paramSize, 1)) return err;
  s_SeepInfo.data = s_SeepAusmData.seep;
  s_AusmInfo.data = s_SeepAusmData.ausm;
  s_FuncType = 2 * s_SeepInfo.data.on + s_AusmInfo.data.on;
  uint16_t err = 0;
  if (s_SeepInfo.data.on) err = SetUpSeep();
  if (!err && s_AusmInfo.data.on) err = SetUpAusm();
  // If the sharpening fails to set up after the smoothing succeeded, the smoothing's buffer is
  // released here too, and a new AusmInit is possible.
  if (err) {
    EndStages();
    return err;
  }
  s_CopyInfo.all = &s_AllImage;
  s_StateAusmInit = true;
  return 0;
}

uint16_t AusmExec(void* srcBuffer, uint32_t srcSize, const tagAUSM_IMAGE_INFO* srcInfo, void* dstBuffer,
                  uint32_t dstSize, tagAUSM_IMAGE_INFO* dstInfo) {
  InitModule();
  if (!s_StateAusmInit) return kAusmBadState;
  if (!srcBuffer || !dstBuffer || !srcInfo || !dstInfo) return kAusmBadState;
  const tagAUSM_IMAGE_INFO band = *srcInfo;
  if (uint16_t err = CheckImageInfo(band)) return err;
  // Bands are read and carried at the image's geometry.
  const tagAUSM_IMAGE_INFO& image = s_AllImage.src.info;
  if (band.width != image.width) return kAusmNoWidth;
  if (band.xResolution != image.xResolution) return kAusmNoXResolution;
  if (band.yResolution != image.yResolution) return kAusmNoYResolution;
  if (band.samplesPerPixel != image.samplesPerPixel) return kAusmBadSamples;
  if (band.bitsPerSample != image.bitsPerSample) return kAusmBadBits;
  // Longer rows are refused as well as shorter ones, because the filter offsets and the carried
  // lines were laid out for exactly the image's row length.
  if (band.rowBytes != image.rowBytes) return kAusmShortRows;
  // Consumed never exceeds the image's lines, so the subtraction cannot wrap. With 960 of 1000
  // lines taken, a band may bring at most 40.
  if (band.lines > image.lines - s_AllImage.consumed.info.lines) return kAusmBadLines;
  const uint32_t dstRowBytes = s_AllImage.dst.info.rowBytes;
  // A flushing call has no lines, yet both buffers must still hold at least one row.
  const uint64_t rows = std::max<uint32_t>(band.lines, 1);
  if (srcSize < rows * band.rowBytes || dstSize < rows * dstRowBytes) return kAusmBadBuffer;

  uint8_t* src = static_cast<uint8_t*>(srcBuffer);
  uint8_t* dst = static_cast<uint8_t*>(dstBuffer);
  tagAUSM_IMAGE_INFO_EX& in = s_AllImage.band;
  tagAUSM_IMAGE_INFO_EX& out = s_AllImage.output;
  in = {band, 0, s_AllImage.consumed.info.lines};
  switch (s_FuncType) {
    case 1:
      Attach(&s_AusmInfo.stage, src, srcSize, &in, dst, dstSize, &out);
      AusmBandExec(&s_AusmInfo);
      break;
    case 2:
      Attach(&s_SeepInfo.stage, src, srcSize, &in, dst, dstSize, &out);
      SeepBandExec(&s_SeepInfo);
      break;
    case 3: {
      // The smoothed rows go back into the source buffer as the sharpening's band, so no
      // more of them than it holds.
      const uint64_t fit = std::min<uint64_t>(dstSize / dstRowBytes, srcSize / band.rowBytes);
      tagAUSM_IMAGE_INFO_EX smoothed;
      // The smaller capacity is passed as the destination size: with room for 40 rows in the
      // destination and 32 in the source, the smoothing is offered 32.
      Attach(&s_SeepInfo.stage, src, srcSize, &in, dst, uint32_t(fit * dstRowBytes), &smoothed);
      SeepBandExec(&s_SeepInfo);
      tagAUSM_IMAGE_INFO_EX back;
      s_CopyInfo = {&s_AllImage, dst, dstSize, &smoothed, src, srcSize, &back};
      // This overwrites the caller's source band, so its pixels cannot be used again after the
      // call when both stages are on.
      CopyBandBack(&s_CopyInfo);
      Attach(&s_AusmInfo.stage, src, srcSize, &back, dst, dstSize, &out);
      AusmBandExec(&s_AusmInfo);
      break;
    }
    default:
      s_CopyInfo = {&s_AllImage, src, srcSize, &in, dst, dstSize, &out};
      CopyBandExec(&s_CopyInfo);
      break;
  }
  *dstInfo = out.info;
  // The band counts as consumed in full, while only the lines delivered count as produced; the
  // difference is what the stages hold back until later bands or a flush.
  s_AllImage.consumed.info.lines += band.lines;
  s_AllImage.produced.info.lines += out.info.lines;
  return 0;
}

uint16_t AusmEnd() {
  InitModule();
  // A second call, or one after a failed AusmInit, gives kAusmBadState and releases nothing.
  if (!s_StateAusmInit) return kAusmBadState;
  EndStages();
  FastRelease();
  return 0;
}
