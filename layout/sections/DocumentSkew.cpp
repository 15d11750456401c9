/*
 * Estimates the page skew by fitting a straight line through the component edges of individual
 * text lines and averaging the angles. The sections are split by writing direction into one
 * temporary array, sorted by length, and each direction is measured from its longest section down.
 * Both passes add to one sum, so the result is a mean over lines and not over sections.
 */
#include "DocumentSkew.h"

#include <cmath>
#include <utility>
#include <cstddef>

#include "BlockSelection.h"
#include "RecordSorts.h"
#include "bm.h"

namespace {

constexpr int kPointsOfLine = 16;
constexpr int kLinesOfSection = 8;
constexpr int kLinesOfPass = 19;  // a pass ends once more than these are measured
constexpr int32_t kSkewUpright = 9000;
constexpr double kPi = 3.14156;  // the value the skew was always measured with

// One direction's pass over its sections, widest (tallest) last in the array.
int Pass(sectionblock** a, int n, bool vertical, int32_t* sum) {
  // The limit is tested between sections, so a pass standing at 19 lines can still take 8 more and
  // end at 27.
  int total = 0;
  for (int i = n - 1; i >= 0 && total <= kLinesOfPass; --i) {
    int counted = 0;
    for (const sectionline* l = a[i]->lineHead; l && counted < kLinesOfSection; l = l->next) {
      // Points are numbered from 1, with one extra for the far end: 16 components fill entries 1
      // to 17.
      int16_t xs[kPointsOfLine + 2], ys[kPointsOfLine + 2];
      int k = 0;
      const rectblock* last = nullptr;
      for (const rectblock* c = l->first; c && k < kPointsOfLine; c = c == l->last ? nullptr : c->next) {
        ++k;
        // For vertical writing the axes are exchanged so that the abscissa runs along the line;
        // the angle's sign is turned back when it is added.
        xs[k] = vertical ? c->y0 : c->x0;
        ys[k] = vertical ? c->x0 : c->y1;
        last = c;
      }
      if (!last) continue;
      xs[k + 1] = vertical ? last->y1 : last->x1;
      ys[k + 1] = vertical ? last->x0 : last->y1;
      int points = k + 1;
      int length = vertical ? l->y1 - l->y0 + 1 : l->x1 - l->x0 + 1;
      // Seven points mean six components; a line with so few is measured only if it is long
      // enough.
      if (points <= 7 && length < (vertical ? MAXFONT : MAXFONT_HRI)) continue;
      int32_t angle = mean_square(xs, ys, points);
      *sum += vertical ? -angle : angle;
      ++counted;
    }
    total += counted;
  }
  return total;
}

}  // namespace

int32_t doc_skew(const sectionblock* s, int16_t* lines) {
  int n = 0;
  for (const sectionblock* t = s->textHead; t; t = t->next) ++n;
  *lines = 0;
  if (!n) return kSkewUnknown;
  sectionblock** a = static_cast<sectionblock**>(bm_tmpmem_man(size_t(n) * sizeof(sectionblock*)));
  int h = 0, v = n;
  for (sectionblock* t = s->textHead; t; t = t->next) {
    // Horizontal sections fill the array from the front and vertical ones from the back, so they
    // cannot collide; sections of neither direction leave unused entries between.
    if (t->dir == kDirHorizontal) a[h++] = t;
    else if (t->dir == kDirVertical) a[--v] = t;
  }
  // Vertical ones were filled from the end: back into their list order before sorting.
  for (int i = v, j = n - 1; i < j; ++i, --j) std::swap(a[i], a[j]);
  bbsort_wordoffset(reinterpret_cast<void**>(a), h, offsetof(sectionblock, width));
  bbsort_wordoffset(reinterpret_cast<void**>(a + v), n - v, offsetof(sectionblock, height));
  int32_t sum = 0;
  int total = Pass(a, h, false, &sum) + Pass(a + v, n - v, true, &sum);
  bm_free_tmpmem(a, size_t(n) * sizeof(sectionblock*));
  *lines = int16_t(total);
  return total ? sum / total : kSkewUnknown;
}

int32_t mean_square(const int16_t* abscissas, const int16_t* ordinates, int n) {
  // Sums in 64 bits: the same as 32-bit ones wherever those did not wrap.
  int64_t count = 0, sx = 0, sy = 0, sxx = 0, sxy = 0;
  auto sample = [&](int64_t x, int64_t y) {
    ++count;
    sx += x;
    sy += y;
    sxx += x * x;
    sxy += x * y;
  };
  // Each point is repeated up to the next abscissa, so wide components weigh more. A next point
  // that does not lie further on adds no samples.
  for (int i = 1; i < n; ++i)
    for (int x = abscissas[i]; x < abscissas[i + 1]; ++x) sample(x, ordinates[i]);
  sample(abscissas[n], ordinates[n]);
  int64_t d = count * sxx - sx * sx;
  // No spread in the abscissas, as with a single sample, leaves the slope undefined.
  if (d == 0) return kSkewUpright;
  double slope = double(count * sxy - sx * sy) / double(d);
  // A slope of 0.01 gives -57, that is 0.57 degrees with the sign turned.
  return -int32_t(std::trunc(std::atan(slope) * 180 * 100 / kPi));
}
