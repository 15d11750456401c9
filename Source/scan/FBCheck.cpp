/*
 * Judges a scanned strip by the mean brightness of three row zones, with limits that depend on the
 * scanner model. GetDevType turns a model name into a type, Param picks that type's parameter row,
 * and the GetCheck look-ups copy fields out of it. FBCheckCalcScanArea uses them to say what to
 * scan; FBCheckExecute uses them again to turn border lines into row numbers and hands the zones
 * to FBcheckFunc. Both calls therefore need the same model name for one strip, as no state is kept
 * between them.
 */
#include "FBCheck.h"

#include <cstring>

// Names are compared with their trailing blanks, so "RT-51900K" without the padding gives
// kDevTypeOther. Ten models and the closing null row make up kDevNameRows, which has to grow with
// the table.
const SDevName sDevName[kDevNameRows] = {
    {"RT-51900K       ", kDevType0}, {"RT-52000K       ", kDevType1}, {"RT-51300K       ", kDevType2},
    {"RT-52100K       ", kDevType3}, {"RT-51400K       ", kDevType4}, {"RT-52400K       ", kDevType5},
    {"RT-51500K       ", kDevType6}, {"RT-52200K       ", kDevType7}, {"RT-52300K       ", kDevType8},
    {"RT-52500K       ", kDevType9}, {nullptr, kDevTypeOther},
};

namespace {

// Lengths in centimetres along the glass.
struct SCheckParam {
  double left, top, width, height;
  unsigned short colorMode;
  double border1, border2;
  unsigned char bandLow, bandHigh, dark;
};

constexpr SCheckParam kType3 = {0, 0, 8.47, 3.048, 3, 2.5, 3.5, 12, 42, 24};
constexpr SCheckParam kType6 = {10, 0.32, 2, 5, 1, 2.64, 3.27, 70, 170, 20};
constexpr SCheckParam kType1 = {10, 0, 2, 4, 1, 2.56, 3.56, 12, 42, 24};
constexpr SCheckParam kOthers = {10, 0, 2, 4, 1, 2.5, 3.5, 12, 42, 24};

// Three types have a row of their own; the rest, kDevTypeOther included, share kOthers, so an
// unknown model gets default parameters rather than an error.
const SCheckParam& Param(EDevType type) {
  switch (type) {
    case kDevType3: return kType3;
    case kDevType6: return kType6;
    case kDevType1: return kType1;
    default: return kOthers;
  }
}

// The third resolution of that model stands for 3200/48 dpi.
double Resolution(double r, EDevType type) { return type == kDevType5 && (r == 0 || r == 66) ? 3200.0 / 48 : r; }

uint32_t Truncate(double v) {
  // The negated test also sends NaN to 0. Both range tests must precede the cast, because
  // converting a double that does not fit uint32_t is undefined.
  if (!(v > 0)) return 0;
  if (v >= 4294967295.0) return 0xFFFFFFFFu;
  return uint32_t(v);
}

// The mean of the first width bytes of rows [from, to); false for a zone without rows.
bool ZoneMean(const unsigned char* rows, const SFBCheckFuncParam& p, uint32_t from, uint32_t to, uint32_t& mean) {
  if (to <= from || p.width == 0) return false;
  // 64 bits are needed because a 32-bit sum could overflow after some 16.8 million bytes of 255.
  uint64_t sum = 0;
  for (uint32_t y = from; y < to; ++y) {
    // Rows are rowBytes apart but only width bytes count, so padding at the end of a row does not
    // affect the mean.
    const unsigned char* row = rows + size_t(y) * p.rowBytes;
    for (uint32_t x = 0; x < p.width; ++x) sum += row[x];
  }
  mean = uint32_t(sum / (uint64_t(to - from) * p.width));
  return true;
}

}  // namespace

EDevType GetDevType(const char* name) {
  if (!name) return kDevTypeOther;
  // The loop covers the closing row as well, so its null name must be tested before strcmp.
  for (const SDevName& row : sDevName)
    if (row.name && std::strcmp(row.name, name) == 0) return row.type;
  return kDevTypeOther;
}

void GetCheckScanArea(double* left, double* top, double* width, double* height, EDevType type) {
  const SCheckParam& p = Param(type);
  *left = p.left;
  *top = p.top;
  *width = p.width;
  *height = p.height;
}

void GetCheckScanColorMode(unsigned short* mode, EDevType type) { *mode = Param(type).colorMode; }

void GetCheckBorderLine(double* first, double* second, EDevType type) {
  *first = Param(type).border1;
  *second = Param(type).border2;
}

void GetCheckThreshold(unsigned char* bandLow, unsigned char* bandHigh, unsigned char* dark, EDevType type) {
  const SCheckParam& p = Param(type);
  *bandLow = p.bandLow;
  *bandHigh = p.bandHigh;
  *dark = p.dark;
}

uint32_t CmToPixel_(double resolution, double cm, EDevType type) {
  // 100/12192 is 1/(48 * 2.54), so this is the 3200/48 dpi of Resolution applied to centimetres.
  // For 2.5 cm it gives 65.6, cut to 65, where a plain 66 dpi would give 64.
  if (type == kDevType5 && (resolution == 0 || resolution == 66)) return Truncate(cm * 3200 * 100 / 12192);
  return Truncate(cm * resolution / 2.54);
}

uint32_t ConvertRes_(double value, double from, double to, EDevType type) {
  // Equal resolutions return before the division, so 0 to 0 keeps the value for every type.
  if (from == to) return Truncate(value);
  from = Resolution(from, type);
  to = Resolution(to, type);
  // A source of 0 dpi is left only for types that Resolution does not map; it would divide by
  // zero.
  if (!(from > 0)) return 0;
  return Truncate(value * to / from);
}

short FBCheckCalcScanArea(const char* name, const unsigned long in[4], SFBCheckArea* out) {
  const EDevType type = GetDevType(name);
  double cm[4];
  GetCheckScanArea(&cm[0], &cm[1], &cm[2], &cm[3], type);
  GetCheckScanColorMode(&out->colorMode, type);
  out->left = cm[0] * 10;
  out->top = cm[1] * 10;
  out->width = cm[2] * 10;
  out->height = cm[3] * 10;
  const double scan = double(in[0]), basic = double(in[1]);
  out->scanResolution = uint32_t(in[0]);
  out->basicResolution = uint32_t(in[1]);
  uint32_t* scanPixels[4] = {&out->scanLeft, &out->scanTop, &out->scanWidth, &out->scanHeight};
  uint32_t* basicPixels[4] = {&out->basicLeft, &out->basicTop, &out->basicWidth, &out->basicHeight};
  // Basic pixels come from the already truncated scan pixels, not from the centimetres. At 200 dpi
  // 4 cm is 314 pixels, which becomes 942 at 600 dpi; converting the length directly would give
  // 944.
  for (int i = 0; i < 4; ++i) {
    *scanPixels[i] = CmToPixel_(scan, cm[i], type);
    *basicPixels[i] = ConvertRes_(*scanPixels[i], scan, basic, type);
  }
  return 0;
}

short FBcheckFunc(const unsigned char* rows, const SFBCheckFuncParam* p) {
  uint32_t m1 = 0, m2 = 0, m3 = 0;
  // Null rows or an empty zone answer 0, the same as an absent pattern.
  if (!rows || !ZoneMean(rows, *p, p->zone1From, p->zone1To, m1) || !ZoneMean(rows, *p, p->zone2From, p->zone2To, m2) ||
      !ZoneMean(rows, *p, p->zone3From, p->zone3To, m3))
    return 0;
  // The comparisons are strict. With outer means of 15 and 18 and thresholds 12, 42 and 24, the
  // middle mean must lie from 24 to 41: above 18 + 5 and below 42.
  return m1 < p->dark && m3 < p->dark && p->bandLow < m2 && m2 < p->bandHigh && m2 > m1 + 5 && m2 > m3 + 5;
}

short FBCheckExecute(const char* name, const SFBCheckImage* image, unsigned short* answer) {
  *answer = 2;
  const EDevType type = GetDevType(name);
  unsigned short mode = 0;
  GetCheckScanColorMode(&mode, type);
  if (image->colorMode != mode) return 1;
  double border1 = 0, border2 = 0;
  GetCheckBorderLine(&border1, &border2, type);
  // Signed 64-bit values let a border closer than six rows to the start show up as a negative
  // bound instead of wrapping to a huge row number.
  const int64_t b1 = CmToPixel_(image->resolution, border1, type), b2 = CmToPixel_(image->resolution, border2, type);
  const int64_t height = image->height;
  // Pairs of from and to, the upper one excluded. For kOthers at 300 dpi the borders fall on rows
  // 295 and 413 and a 4 cm strip has 472 rows, giving zones 6 to 289, 301 to 407 and 419 to 471.
  const int64_t bounds[6] = {6, b1 - 6, b1 + 6, b2 - 6, b2 + 6, height - 1};
  // A zone without rows has no mean, and one reaching past the strip reads what is not there.
  for (int z = 0; z < 6; z += 2)
    if (bounds[z] < 0 || bounds[z + 1] <= bounds[z] || bounds[z + 1] > height) return paramErr;
  SFBCheckFuncParam p = {};
  p.width = image->width;
  p.rowBytes = image->rowBytes;
  p.height = image->height;
  GetCheckThreshold(&p.bandLow, &p.bandHigh, &p.dark, type);
  p.zone1From = uint32_t(bounds[0]);
  p.zone1To = uint32_t(bounds[1]);
  p.zone2From = uint32_t(bounds[2]);
  p.zone2To = uint32_t(bounds[3]);
  p.zone3From = uint32_t(bounds[4]);
  p.zone3To = uint32_t(bounds[5]);
  // A row shorter than width would make ZoneMean read into the next row, and past the image on the
  // last one.
  if (p.width == 0 || p.rowBytes < p.width) return paramErr;
  *answer = static_cast<unsigned short>(FBcheckFunc(image->rows, &p));
  return 0;
}

void GetFBcheckParam(SFBcheckParam* p, int argument, int resolution, EDevType type) {
  // For other types the record is left untouched, so the caller must not rely on its contents.
  if (type != kDevType3) return;
  // The lengths are given at 75 dpi and scaled to the requested resolution: 52 becomes 208 at 300
  // dpi.
  p->length1 = ConvertRes_(52, 75, resolution, type);
  p->length2 = ConvertRes_(24, 75, resolution, type);
  p->length3 = ConvertRes_(13, 75, resolution, type);
  p->length4 = ConvertRes_(10, 75, resolution, type);
  p->level1 = 190;
  p->level2 = 65;
  p->argument = argument;
  p->length5 = ConvertRes_(121, 75, resolution, type);
  p->length6 = ConvertRes_(5, 75, resolution, type);
  p->ratio = 0.954;
}
