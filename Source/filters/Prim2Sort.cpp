// The sorting photo kernels of the dust filter.
//
// Entry points (for Prim2Kernels.cpp and Prim2.cpp):
//   SortServes, SortSetup   whether a set suits them; an image's set, on its first band
//   SortBand, SortEnd       a band's level planes before its lines; their release
//   PhotoLineSort           one line, with the same output as PhotoLine8/16/24/48
//
// For the cross and the squares of side 3, 5 and 7 the photo kernel's per-pixel work, the
// level-window test and the median, both follow from the neighbourhood's sorted levels, which
// comparator networks give for a whole vector of pixels at once (Prim2SortKernels.inc, built
// here for the baseline and in Prim2SortAvx2.cpp for AVX2). The samples' levels of a band's
// work window are first split into one plane a channel, so that the pixels of a line lie side
// by side. Per image the set's window tables become, for each level, the top of the widest
// window that starts at or below it, and the least and the most such a top rises.
#include "Prim2Sort.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "FilterTeam.h"
#include "Prim2Networks.h"

#if defined(__x86_64__)
#include <immintrin.h>

#define PS_NAMESPACE sort_base
#define PS_TABLE kSortKernelsBase
#define PS_AVX2 0
#include "Prim2SortKernels.inc"
#undef PS_NAMESPACE
#undef PS_TABLE
#undef PS_AVX2
#endif

namespace prim2 {

#if defined(__x86_64__)
extern const SSortKernels kSortKernelsAvx2;
const SSortKernels* SortKernelsBase() { return &kSortKernelsBase; }
const SSortKernels* SortKernelsAvx2() { return __builtin_cpu_supports("avx2") ? &kSortKernelsAvx2 : nullptr; }
#else
const SSortKernels* SortKernelsBase() { return nullptr; }
const SSortKernels* SortKernelsAvx2() { return nullptr; }
#endif

namespace {

constexpr size_t kPlanePad = 128;  // readable bytes past a plane row's width

SSortImage s_Image;
const SSortKernels* s_Kernels = nullptr;
std::vector<uint8_t> s_Planes;  // the current band's level planes, row after row
size_t s_PlaneStride = 0;
int64_t s_PlanesTop = 0;  // the whole-image line of the planes' first row

// A window table's tops by level: the highest top of the windows whose bottoms lie at or
// below it. False when the bottoms or tops fall somewhere, which the sorted test cannot take.
bool Tops(const SLevelWindow* table, int16_t* top, int* least, int* most) {
  int e = 0;
  for (; table[e].first != -1; ++e)
    if (e > 0 && (table[e].low < table[e - 1].low || table[e].high < table[e - 1].high)) return false;
  if (e == 0 || table[0].low != 0) return false;
  *least = 255;
  *most = -255;
  int w = 0;
  for (int level = 0; level < 256; ++level) {
    while (w + 1 < e && table[w + 1].low <= level) ++w;
    top[level] = int16_t(table[w].high);
    const int rise = table[w].high - level;
    *most = std::max(*most, rise);
    if (table[w].high < 255) *least = std::min(*least, rise);
  }
  return true;
}

// The photo kernel's run over four pixels, entered with left pixels of a run to go: a run
// starts at a jump where none goes on, each pixel that may not be replaced ends it there.
void RunSteps(int length, uint32_t (*step)[16]) {
  for (int jumps = 0; jumps < 16; ++jumps) {
    for (int ok = 0; ok < 16; ++ok) {
      uint32_t all = 0;
      for (int entry = 0; entry < 4; ++entry) {
        int left = std::min(entry, length - 1), replaced = 0;
        for (int i = 0; i < 4; ++i) {
          if (left == 0) {
            if (!(jumps >> i & 1)) continue;
            left = length;
          }
          if (!(ok >> i & 1)) {
            left = 0;
            continue;
          }
          replaced |= 1 << i;
          --left;
        }
        all |= uint32_t(replaced | left << 4) << (6 * entry);
      }
      step[jumps][ok] = all;
    }
  }
}

}  // namespace

bool SortServes() {
  if (!SortKernelsBase()) return false;
  for (int c = 0; c < 3; ++c) {
    int16_t top[256];
    int least = 0, most = 0;
    if (!Tops(LevelWindows(c), top, &least, &most)) return false;
  }
  return true;
}

void SortSetup(const tagPRIM2_PARAM& param, const tagPRIM2_IMAGE_INFO& source, int reach, bool baseline) {
  SSortImage& m = s_Image;
  m.channels = source.bitsPerPixel >= 24 ? 3 : 1;
  m.sampleBytes = source.bitsPerPixel == 16 || source.bitsPerPixel == 48 ? 2 : 1;
  m.columns = param.radius < 1.0 ? 0 : 2 * reach + 1;
  m.points = ImageFilter().count[kAllPoints];
  m.need = m.points * param.dominancePercent / 100;
  m.runLength = int(param.radius) + 1;
  RunSteps(m.runLength, m.runStep);
  m.nearDistance = param.nearDistance;
  m.farDistance = param.farDistance;
  m.jumpThreshold = param.jumpThreshold;
  m.differenceThreshold = param.differenceThreshold;
  for (int c = 0; c < 3; ++c) {
    // Grey images judge by the green windows.
    const SLevelWindow* table = LevelWindows(m.channels == 1 ? 1 : c);
    Tops(table, m.top[c], &m.rise[c][0], &m.rise[c][1]);
    for (int b = 0; b < 16; ++b) {
      const int first = 16 * b, reach = std::max<int>(m.top[c][16 * b + 15], first);
      m.lastBin[c][b] = uint8_t(std::min(reach / 16, 15));
      const int whole = (m.top[c][first] - first + 1) / 16;
      m.wholeBins[c][b] = uint8_t(std::clamp(whole, 0, 16 - b));
    }
  }
  const SSortKernels* avx2 = SortKernelsAvx2();
  s_Kernels = avx2 && !baseline ? avx2 : SortKernelsBase();
  s_PlaneStride = (size_t(source.width) + kPlanePad + 63) / 64 * 64;
}

void SortBand(const SPrim2Band& band) {
  const tagPRIM2_IMAGE_INFO& work = *band.work;
  const size_t size = size_t(work.lines) * size_t(s_Image.channels) * s_PlaneStride + kPlanePad;
  if (s_Planes.size() < size) s_Planes.resize(size, 0);
  s_PlanesTop = work.yOrigin;
  const uint32_t lines = work.lines;
  const unsigned parts = std::max(1u, std::min(4 * StFilterTeam::Size(), lines / 8));
  StFilterTeam::Run(parts, [&](unsigned i) {
    s_Kernels->planes(s_Image, band.workBuffer, work.rowBytes, uint32_t(uint64_t(lines) * i / parts),
                      uint32_t(uint64_t(lines) * (i + 1) / parts), work.width, s_Planes.data(), s_PlaneStride);
  });
}

void SortEnd() { std::vector<uint8_t>().swap(s_Planes); }

uint32_t PhotoLineSort(const SPrim2Band& band, const tagLINE_INFO& line) {
  if (line.firstX >= line.endX) return 0;
  SSortLine l = {};
  const ptrdiff_t rowStep = ptrdiff_t(s_Image.channels) * ptrdiff_t(s_PlaneStride);
  const uint8_t* row = s_Planes.data() + (int64_t(line.y) - s_PlanesTop) * rowStep;
  for (int c = 0; c < s_Image.channels; ++c) l.plane[c] = row + ptrdiff_t(c) * ptrdiff_t(s_PlaneStride);
  l.rowStep = rowStep;
  l.out = CalcAdrsAt(band.dest, band.destBuffer, 0, int32_t(line.y));
  l.firstX = line.firstX;
  l.endX = line.endX;
  s_Kernels->line(s_Image, l);
  return 0;
}

}  // namespace prim2
