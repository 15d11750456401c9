// The unsharp mask's machinery: lookup tables, filter shapes with their tap lists and byte
// offsets, the five zones of an image, and the band step of one stage.
//
//   InitAbsDiff, InitWeightTable, InitDosageTable        the tables
//   FilterSet4a, FilterSet4b, FilterSet8, FilterSetCircle the shapes on a 33 x 33 grid
//   FilterCalcBasicOffset, FilterCalcRealOffset           byte offsets per image, per line
//   DivideImage, ResizeZone                               the zones and their clipping
//   SeepBandExec, AusmBandExec                            one band through one stage
//   CopyBandExec, CopyBandBack                            plain copies
//
// A stage turns a stream of source bands into a stream of output bands. Its window is the
// lines carried from earlier calls followed by the band; a line is output once the lines its
// filter reaches below have arrived (all at once when the image's last line is in), at most
// as many as the destination holds, and the lines that later output still needs stay carried.
// A kernel adds a tap's offset to its centre pixel's address: the basic offset is the tap's
// place at the image's row bytes, and per line it is moved by the jump between the carried
// lines and the band for the taps on the other side of that seam. The image is cut into a
// centre zone, where every tap exists and the centre kernel runs without bounds tests, and
// four border zones for the border kernel. The fast kernels take the band's output in strips
// of columns, each strip through every zone it meets from its top line to its bottom one, so
// that the few lines a strip reads stay in the cache from one output line to the next; the
// strips are the parts a team of threads (FilterTeam.h) shares out. Every pixel is made from
// the input alone, so the output is the same whatever the strips and whoever makes them.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "AusmPrivate.h"
#include "FilterTeam.h"

namespace Ausm {

uint8_t s_bAbsDiffByte[256 * 256];
uint64_t s_WeightDivMultiplier[1024];
uint8_t s_WeightDivShift[1024];

void InitAbsDiff() {
  for (int a = 0; a < 256; ++a)
    for (int b = 0; b < 256; ++b) s_bAbsDiffByte[a * 256 + b] = uint8_t(a > b ? a - b : b - a);
  for (uint32_t d = 1; d < 1024; ++d) {
    uint32_t shift;
    DivisionBy(d, &s_WeightDivMultiplier[d], &shift);
    s_WeightDivShift[d] = uint8_t(shift);
  }
}

void DivisionBy(uint32_t divisor, uint64_t* multiplier, uint32_t* shift) {
  uint32_t l = 0;
  while ((1u << l) < divisor) ++l;
  *shift = 26 + l;
  *multiplier = (uint64_t(1) << *shift) / divisor + 1;
}

// The five points as a piecewise-linear curve from difference to weight percent.
void InitWeightTable(tagSEEP_DATA* seep) {
  const tagSEEP_POINT* p = seep->point;
  for (int v = 0; v < 766; ++v) {
    const double t = v / 765.0;
    int i = 1;
    while (i < 4 && p[i].x < t) ++i;
    const double y = p[i - 1].y - (p[i - 1].y - p[i].y) * (t - p[i - 1].x) / (p[i].x - p[i - 1].x);
    seep->weight[v] = uint8_t(int(100 * y));
  }
}

// -p0 up to level t0, rising to 0 at t1 and to +p2 at t2; tested from the top, so equal
// levels never divide by zero.
void InitDosageTable(tagAUSM_DATA* ausm) {
  const double D = ausm->mode == 1 ? 12 : 24;
  for (tagDOSAGE_DATA& b : ausm->dosage) {
    const double p0 = b.p0, p2 = b.p2;
    for (int i = 0; i < 6121; ++i) {
      const double x = i / D;
      if (x >= b.t2)
        b.dosage[i] = int32_t(b.p2);
      else if (x >= b.t1)
        b.dosage[i] = int32_t(p2 * (x - b.t1) / (b.t2 - b.t1));
      else if (x >= b.t0)
        b.dosage[i] = int32_t(p0 * (x - b.t0) / (b.t1 - b.t0) - p0);
      else
        b.dosage[i] = -int32_t(b.p0);
    }
  }
}

namespace {

void Clear(tagFILTER_INFO* f) { std::memset(f->weight, 0, sizeof f->weight); }

void Tap(tagFILTER_INFO* f, int dx, int dy) { f->weight[dy + kReach][dx + kReach] = 1; }

// The radius on the grid; the parameter checks keep it within 1.5..16.
int Reach(double radius) { return std::clamp(int(radius), 0, kReach); }

void Finish(tagFILTER_INFO* f) {
  FilterSetAttribute(f);
  FilterCheckEdge(f);
}

void Add(tagFILTER_LIST* list, int r, int c, int32_t weight) {
  list->entry[list->count++] = {c - kReach, r - kReach, weight};
}

void End(tagFILTER_LIST* list) { list->entry[list->count] = {0, 0, 0}; }

}  // namespace

void FilterSet4a(tagFILTER_INFO* f, double radius) {
  Clear(f);
  const int R = Reach(radius);
  Tap(f, 0, -R), Tap(f, 0, R), Tap(f, -R, 0), Tap(f, R, 0);
  Finish(f);
}

void FilterSet4b(tagFILTER_INFO* f, double radius) {
  Clear(f);
  const int d = Reach(std::sqrt(radius * radius / 2));
  Tap(f, -d, -d), Tap(f, d, d), Tap(f, -d, d), Tap(f, d, -d);
  Finish(f);
}

void FilterSet8(tagFILTER_INFO* f, double radius) {
  Clear(f);
  const int R = Reach(radius), d = Reach(std::sqrt(radius * radius / 2));
  Tap(f, 0, -R), Tap(f, 0, R), Tap(f, -R, 0), Tap(f, R, 0);
  Tap(f, -d, -d), Tap(f, d, d), Tap(f, -d, d), Tap(f, d, -d);
  Finish(f);
}

void FilterSetCircle(tagFILTER_INFO* f, double radius) {
  Clear(f);
  for (int dy = -kReach; dy <= kReach; ++dy)
    for (int dx = -kReach; dx <= kReach; ++dx)
      if (double(dx * dx + dy * dy) <= radius * radius) Tap(f, dx, dy);
  Finish(f);
}

void FilterSetAttribute(tagFILTER_INFO* f) {
  f->total = 0;
  f->scope = {0, 0, 0, 0};
  for (int r = 0; r < kGrid; ++r) {
    for (int c = 0; c < kGrid; ++c) {
      uint8_t a = 0;
      if (f->weight[r][c]) {
        a = kTap;
        if (c == 0 || !f->weight[r][c - 1]) a |= kLeftEdge;
        if (c == kGrid - 1 || !f->weight[r][c + 1]) a |= kRightEdge;
        f->total += f->weight[r][c];
        f->scope.up = std::max(f->scope.up, kReach - r);
        f->scope.down = std::max(f->scope.down, r - kReach);
        f->scope.left = std::max(f->scope.left, kReach - c);
        f->scope.right = std::max(f->scope.right, c - kReach);
      }
      f->attribute[r][c] = a;
    }
  }
}

void FilterCheckEdge(tagFILTER_INFO* f) {
  f->a.count = f->b.count = f->c.count = f->d.count = 0;
  for (int r = 0; r < kGrid; ++r) {
    for (int c = 0; c < kGrid; ++c) {
      const uint8_t a = f->attribute[r][c];
      if (!(a & kTap)) continue;
      const int32_t w = f->weight[r][c];
      Add(&f->a, r, c, w);
      if (!(a & kRightEdge)) Add(&f->b, r, c, w);
      if (a & kRightEdge) Add(&f->c, r, c, w);
      if (a & kLeftEdge) Add(&f->d, r, c, w);
    }
  }
  End(&f->a), End(&f->b), End(&f->c), End(&f->d);
}

void FilterCalcBasicOffset(tagFILTER_INFO* f, const tagAUSM_IMAGE_INFO_EX& image) {
  const intptr_t rowBytes = image.info.rowBytes, pixel = BytesPerPixel(image.info);
  for (tagFILTER_LIST* list : {&f->a, &f->b, &f->c, &f->d}) {
    for (int32_t i = 0; i < list->count; ++i)
      list->basicOffset[i] = list->entry[i].dy * rowBytes + list->entry[i].dx * pixel;
    list->basicOffset[list->count] = kEndOffset;
  }
}

void FilterCalcRealOffset(tagFILTER_LIST* list, const tagSTAGE_INFO& s, uint32_t y) {
  FilterRealOffsets(*list, s, y, list->realOffset);
}

void FilterRealOffsets(const tagFILTER_LIST& list, const tagSTAGE_INFO& s, uint32_t y, intptr_t* real) {
  const uint32_t bandStart = s.srcInfo->yOrigin;
  // The jump from where the band would begin if it followed the carried lines to where it is.
  const intptr_t delta = intptr_t(reinterpret_cast<uintptr_t>(s.srcBuffer) -
                                  reinterpret_cast<uintptr_t>(s.keepFirst + size_t(s.keep.info.lines) *
                                                                                 s.keepGeometry.rowBytes));
  const int64_t line = y;
  for (int32_t i = 0; i < list.count; ++i) {
    const bool inBand = line + list.entry[i].dy >= bandStart;
    intptr_t off = list.basicOffset[i];
    if (y < bandStart && inBand) off += delta;
    if (y >= bandStart && !inBand) off -= delta;
    real[i] = off;
  }
  real[list.count] = kEndOffset;
}

void DivideImage(const tagAUSM_IMAGE_INFO_EX& image, const tagFILTER_SCOPE& scope, tagZONE_INFO* z) {
  const uint32_t W = image.info.width, H = image.info.lines;
  z->bottom = image;
  z->bottom.info.lines = std::min<uint32_t>(scope.down, H);
  z->bottom.yOrigin = H - z->bottom.info.lines;
  z->bottom.xOrigin = 0;
  z->top = z->bottom;
  z->top.yOrigin = 0;
  z->top.info.lines = std::min<uint32_t>(scope.up, z->bottom.yOrigin);
  tagAUSM_IMAGE_INFO_EX middle = z->top;
  middle.yOrigin = z->top.info.lines;
  middle.info.lines = z->bottom.yOrigin - middle.yOrigin;
  z->left = z->right = z->centre = middle;
  z->left.info.width = std::min<uint32_t>(scope.left, W);
  z->right.info.width = std::min<uint32_t>(scope.right, W - z->left.info.width);
  z->right.xOrigin = W - z->right.info.width;
  z->centre.xOrigin = z->left.info.width;
  z->centre.info.width = z->right.xOrigin - z->left.info.width;
}

void ResizeZone(tagAUSM_IMAGE_INFO_EX* zone, const tagAUSM_IMAGE_INFO_EX& limit) {
  const uint64_t x0 = std::max(zone->xOrigin, limit.xOrigin);
  const uint64_t x1 = std::min(uint64_t(zone->xOrigin) + zone->info.width, uint64_t(limit.xOrigin) + limit.info.width);
  const uint64_t y0 = std::max(zone->yOrigin, limit.yOrigin);
  const uint64_t y1 = std::min(uint64_t(zone->yOrigin) + zone->info.lines, uint64_t(limit.yOrigin) + limit.info.lines);
  zone->xOrigin = uint32_t(x0);
  zone->info.width = x1 > x0 ? uint32_t(x1 - x0) : 0;
  zone->yOrigin = uint32_t(y0);
  zone->info.lines = y1 > y0 ? uint32_t(y1 - y0) : 0;
}

namespace {

// The last lines of the window that later output still needs. Those from the old carried
// lines are already in place at the end of them; the band's follow, and only when the buffer
// has no room left are the lines moved back to its start (a line never moves to a later row).
void Carry(tagSTAGE_INFO& s, uint32_t windowEnd) {
  const uint32_t carried = std::min(s.keepGeometry.lines, s.window.info.lines);
  const uint32_t first = windowEnd - carried;
  const uint32_t bandStart = s.srcInfo->yOrigin;
  const uint32_t kept = bandStart > first ? bandStart - first : 0;
  const size_t rowBytes = s.keepGeometry.rowBytes;
  const size_t lineBytes = size_t(s.keepGeometry.width) * BytesPerPixel(s.keepGeometry);
  uint8_t* start = s.keepFirst + size_t(s.keep.info.lines - kept) * rowBytes;
  if (start + carried * rowBytes > s.keepBuffer + size_t(s.keepRows) * rowBytes) {
    std::memmove(s.keepBuffer, start, kept * rowBytes);
    start = s.keepBuffer;
  }
  for (uint32_t y = std::max(first, bandStart); y < windowEnd; ++y)
    std::memcpy(start + size_t(y - first) * rowBytes, InputLine(s, y), lineBytes);
  s.keepFirst = start;
  s.keep.yOrigin = first;
  s.keep.info.lines = carried;
}

template <typename Info>
const tagFILTER_SCOPE& Scope(const Info* info);
template <>
const tagFILTER_SCOPE& Scope(const tagSEEP_INFO* info) {
  return info->ring.scope;
}
template <>
const tagFILTER_SCOPE& Scope(const tagAUSM_INFO* info) {
  return info->active.scope;
}

// Strips of a band's columns: about kStripPixels wide so that the lines a strip's kernels read
// stay in the second-level cache, at least two for each thread of a team, none narrower than
// kNarrowestStrip; their edges on whole vectors of eight pixels.
constexpr uint32_t kStripPixels = 384;
constexpr uint32_t kNarrowestStrip = 128;

uint32_t StripCount(uint32_t width) {
  const uint32_t byCache = (width + kStripPixels - 1) / kStripPixels;
  const uint32_t byTeam = StFilterTeam::Size() > 1 ? 2 * StFilterTeam::Size() : 1;
  return std::max(1u, std::min(std::max(byCache, byTeam), width / kNarrowestStrip));
}

uint32_t StripEdge(uint32_t width, uint32_t strips, uint32_t i) {
  return i >= strips ? width : uint32_t(uint64_t(width) * i / strips) & ~7u;
}

// A stage whose one kernel serves every zone takes the whole part at once.
template <typename Info>
void RunZones(Info* info, const tagAUSM_IMAGE_INFO_EX& whole, const tagAUSM_IMAGE_INFO_EX (&zones)[5],
              SAusmScratch* scratch) {
  if (scratch && info->pfnCenter == info->pfnBorder) {
    if (whole.info.lines && whole.info.width) info->pfnCenter(info, &whole, scratch);
    return;
  }
  if (zones[0].info.lines && zones[0].info.width) info->pfnCenter(info, &zones[0], scratch);
  for (int z = 1; z < 5; ++z)
    if (zones[z].info.lines && zones[z].info.width) info->pfnBorder(info, &zones[z], scratch);
}

template <typename Info>
void StageBandExec(Info* info) {
  tagSTAGE_INFO& s = info->stage;
  const uint32_t H = s.all->src.info.lines;
  const uint32_t down = uint32_t(Scope(info).down);
  s.window = s.keep;
  s.window.info.lines = s.keep.info.lines + s.srcInfo->info.lines;
  const uint32_t windowEnd = s.window.yOrigin + s.window.info.lines;

  tagAUSM_IMAGE_INFO_EX out = s.produced;
  out.yOrigin = s.produced.yOrigin + s.produced.info.lines;
  uint32_t lines = windowEnd > out.yOrigin ? windowEnd - out.yOrigin : 0;
  if (windowEnd < H) lines = lines > down ? lines - down : 0;  // still without their lower taps
  lines = std::min(lines, s.dstSize / s.all->dst.info.rowBytes);
  out.info.lines = lines;
  out.info.rowBytes = s.all->dst.info.rowBytes;
  *s.dstInfo = out;

  if (lines) {
    // Centre first, then top, left, right and bottom.
    tagAUSM_IMAGE_INFO_EX zones[5] = {out, out, out, out, out};
    ResizeZone(&zones[0], s.zones.centre);
    ResizeZone(&zones[1], s.zones.top);
    ResizeZone(&zones[2], s.zones.left);
    ResizeZone(&zones[3], s.zones.right);
    ResizeZone(&zones[4], s.zones.bottom);
    if (AusmPlainKernels()) {
      RunZones(info, out, zones, nullptr);
    } else {
      const uint32_t width = out.info.width, strips = StripCount(width);
      for (uint32_t i = 0; i < strips; ++i) PartScratch(i);  // made here, not on the team
      StFilterTeam::Run(strips, [&](unsigned i) {
        tagAUSM_IMAGE_INFO_EX strip = out;
        strip.xOrigin = StripEdge(width, strips, i);
        strip.info.width = StripEdge(width, strips, i + 1) - strip.xOrigin;
        tagAUSM_IMAGE_INFO_EX parts[5];
        for (int z = 0; z < 5; ++z) {
          parts[z] = zones[z];
          ResizeZone(&parts[z], strip);
        }
        RunZones(info, strip, parts, PartScratch(i));
      });
    }
  }
  s.produced.info.lines += lines;
  if (s.produced.info.lines < H) Carry(s, windowEnd);
}

void Copy(tagCOPY_INFO* copy, uint32_t toRowBytes) {
  *copy->to = *copy->from;
  copy->to->info.rowBytes = toRowBytes;
  const size_t lineBytes = size_t(copy->from->info.width) * BytesPerPixel(copy->from->info);
  for (uint32_t y = 0; y < copy->from->info.lines; ++y)
    std::memmove(copy->toBuffer + size_t(y) * toRowBytes, copy->fromBuffer + size_t(y) * copy->from->info.rowBytes,
                 lineBytes);
}

}  // namespace

void SeepBandExec(tagSEEP_INFO* seep) { StageBandExec(seep); }
void AusmBandExec(tagAUSM_INFO* ausm) { StageBandExec(ausm); }

void CopyBandExec(tagCOPY_INFO* copy) { Copy(copy, copy->all->dst.info.rowBytes); }
void CopyBandBack(tagCOPY_INFO* copy) { Copy(copy, copy->all->src.info.rowBytes); }

}  // namespace Ausm
