/*
 * Decides whether the text of an area runs horizontally or vertically by counting black samples
 * per row and per column and comparing how unevenly the two counts are spread. Measure judges one
 * window and also yields a size; PageVote judges one window with coarser sampling and trimmed
 * margins, and the page entry counts such votes. kumi_test applies the single-window measure to a
 * section tree and stores the answers there. The profiles sit in static arrays that are
 * overwritten by the next call, so calls sharing a set must not overlap.
 */
#include "ImageDirection.h"

#include <algorithm>
#include <functional>

namespace {

constexpr int kBins = 1024;
constexpr int kMinRun = 10;  // runs longer than this count

// The work arrays of one measure.
struct Profiles {
  int16_t x_hist[kBins];
  int16_t y_hist[kBins];
  int16_t seg_width[kBins];
  int16_t seg_height[kBins];
};
Profiles gDir, gLocal, gPage;

// How Measure settles a doubtful window with enough runs: Both1 answers vertical whatever the
// profiles said, Swap answers the opposite of their verdict.
enum class Doubt { Both1, Swap };

bool Black(const ScanImage* image, int y, int k, uint8_t mask) {
  return image->baseAddr[size_t(y) * size_t(image->rowBytes) + size_t(k)] & mask;
}

// Runs of non-zero entries longer than kMinRun, in `seg`; returns their number.
int Runs(const int16_t* profile, int n, int16_t* seg) {
  int count = 0, run = 0;
  // The extra pass at i == n closes a run that reaches the last entry. A run of 10 is dropped, one
  // of 11 is kept.
  for (int i = 0; i <= n; ++i) {
    if (i < n && profile[i]) {
      ++run;
      continue;
    }
    if (run > kMinRun) seg[count++] = int16_t(run);
    run = 0;
  }
  return count;
}

// Twice the (n / 4 + 1)-th longest run, or `fallback` with no run.
int Typical(int16_t* seg, int n, int fallback) {
  if (!n) return fallback;
  // Eight runs give k = 2, the third longest, so two outliers cannot set the size. The doubling
  // turns samples, taken at every second pixel, back into pixels.
  int k = n / 4;
  std::nth_element(seg, seg + k, seg + n, std::greater<int16_t>());
  return 2 * seg[k];
}

struct Stats {
  int64_t mean, var;
};

Stats MeanVar(const int16_t* p, int n) {
  int64_t sum = 0, squares = 0;
  for (int i = 0; i < n; ++i) {
    sum += p[i];
    squares += int64_t(p[i]) * p[i];
  }
  // The mean loses its fraction before it is squared, so the variance can come out high but never
  // negative: 2 and 3 give mean 2 and variance 6 - 4 = 2.
  int64_t mean = sum / n;
  return {mean, squares / n - mean * mean};
}

// Writes *dir and *size only when it returns 0; after a refusal the caller's values stand.
int Measure(Profiles& w, const ScanImage* image, const DirRect* rect, Doubt doubt, int* dir, int* size) {
  int wx = rect->x, ww = rect->width, wy = rect->y, wh = rect->height;
  if (ww > kBins) {
    int cut = (ww - kBins) / 2;
    wx += cut;
    ww -= 2 * cut;
  }
  if (wh > kBins) {
    int cut = (wh - kBins) / 2 + 1;
    wy += cut;
    wh -= 2 * cut;
  }
  // Starting after the byte that holds the left edge keeps pixels left of the area out: x 16 and
  // width 100 give bytes 3 to 14, 48 bins.
  int firstByte = wx / 8 + 1, lastByte = (wx + ww - 1) / 8;
  int bins = 4 * (lastByte - firstByte + 1), rows = wh / 2;
  if (bins < 5 || bins > kBins - 1 || rows < 5 || rows > kBins - 1) return 1;
  std::fill(w.x_hist, w.x_hist + bins, 0);
  static const uint8_t kMasks[4] = {0x80, 0x20, 0x08, 0x02};
  for (int i = 0; i < rows; ++i) {
    int y = wy + 2 * i, black = 0;
    for (int k = firstByte; k <= lastByte; ++k)
      for (int m = 0; m < 4; ++m)
        if (Black(image, y, k, kMasks[m])) {
          ++w.x_hist[4 * (k - firstByte) + m];
          ++black;
        }
    w.y_hist[i] = int16_t(black);
  }
  Stats y = MeanVar(w.y_hist, rows);
  if (y.mean < 2) return 3;
  Stats x = MeanVar(w.x_hist, bins);
  if (x.mean < 2) return 4;
  // Variance over mean, with y weighted by 110 against 100, so near-equal profiles lean to
  // horizontal. The refusals above also keep both divisors from being zero.
  int64_t cvX = x.var * 100 / x.mean, cvY = y.var * 110 / y.mean;
  int nX = Runs(w.x_hist, bins, w.seg_width), nY = Runs(w.y_hist, rows, w.seg_height);
  int qX = Typical(w.seg_width, nX, 2 * rows), qY = Typical(w.seg_height, nY, 2 * bins);

  int first = cvX >= cvY ? 1 : 0, d = first;
  // The verdict is doubtful when the area is less than two typical columns tall, or less than two
  // typical lines wide.
  bool inDoubt = first == 1 ? rect->height < 2 * qX : rect->width < 2 * qY;
  if (inDoubt) {
    // With so few runs the axis with fewer wins: one x run and two y runs look like a single
    // column, hence vertical.
    if (nX * nY < 3) d = nX <= nY ? 1 : 0;
    else d = doubt == Doubt::Both1 ? 1 : 1 - first;
  }
  *dir = d;
  *size = first == 1 ? qX : qY;
  // An overturned verdict makes the area a single line or column, so its whole height or width is
  // the size.
  if (d != first) *size = first == 1 ? rect->height : rect->width;
  return 0;
}

// One window of the page vote; -1 when it has no vote.
int PageVote(const ScanImage* image, int firstByte, int lastByte, int top, int bottom) {
  Profiles& w = gPage;
  lastByte = std::min(lastByte, firstByte + kBins / 2 - 1);
  int bins = 2 * (lastByte - firstByte + 1);
  if (bins < 5) return -1;
  int rows = 0;
  std::fill(w.x_hist, w.x_hist + bins, 0);
  for (int y = top; y <= bottom && rows < kBins; y += 4, ++rows) {
    int black = 0;
    for (int k = firstByte; k <= lastByte; ++k)
      for (int m = 0; m < 2; ++m)
        if (Black(image, y, k, m ? 0x08 : 0x80)) {
          ++w.x_hist[2 * (k - firstByte) + m];
          ++black;
        }
    w.y_hist[rows] = int16_t(black);
  }
  // Strips white entries from both ends but keeps inner gaps, which carry the contrast. An
  // all-white profile returns 0 and so gets no vote.
  auto trim = [](const int16_t* p, int n, int& from) {
    int a = 0, b = n - 1;
    while (a < n && !p[a]) ++a;
    while (b >= a && !p[b]) --b;
    from = a;
    return b - a + 1;
  };
  int ya = 0, xa = 0;
  int yn = trim(w.y_hist, rows, ya), xn = trim(w.x_hist, bins, xa);
  if (yn < 5 || xn <= 4) return -1;
  Stats y = MeanVar(w.y_hist + ya, yn), x = MeanVar(w.x_hist + xa, xn);
  if (y.mean < 2 || x.mean <= 1) return -1;
  return x.var * 100 / x.mean >= 115 * y.var / y.mean ? 1 : 0;
}

}  // namespace

int img_dir(const ScanImage* image, const DirRect* rect, int* dir, int* size) {
  return Measure(gDir, image, rect, Doubt::Both1, dir, size);
}

int bs_ocrImgdirLocal(const ScanImage* image, const DirRect* rect, int* dir, int* size) {
  return Measure(gLocal, image, rect, Doubt::Swap, dir, size);
}

// A tie, or no window with a vote, gives horizontal; the return value is 0 in either case.
int bs_ocrImgdirPage(const ScanImage* image, const DirRect* rect, int* dir) {
  int votes[2] = {0, 0};
  int lastOfRect = (rect->x + rect->width - 1) / 8, bottomOfRect = rect->y + rect->height - 1;
  // A window runs from the byte after the one holding its left edge; it stays inside the
  // rectangle's bytes and rows.
  auto vote = [&](int x, int lastByte, int y, int height) {
    int v = PageVote(image, x / 8 + 1, std::min(lastByte, lastOfRect), y, std::min(y + height - 1, bottomOfRect));
    if (v >= 0) ++votes[v];
  };
  int w = rect->width, h = rect->height;
  if (std::min(w, h) < 401) {
    if (h >= w) {
      // A narrow area gets one window, shortened by a quarter of the excess at each end: 300 wide
      // and 700 tall skips 100 rows and takes 500.
      vote(rect->x, lastOfRect, rect->y + (h - w) / 4, h - 2 * ((h - w) / 4));
    } else {
      int x = rect->x + (w - h) / 4;
      vote(x, (x + w - 2 * ((w - h) / 4) - 1) / 8, rect->y, h);
    }
  } else {
    int nx = std::clamp(w / 800, 1, 10), ny = std::clamp(h / 800, 1, 10);
    // Equal gaps lie before, between and after the windows: width 2500 gives 3 windows, gaps of
    // 325 and offsets 325, 1050 and 1775.
    int gx = (w - 400 * nx) / (nx + 1), gy = (h - 400 * ny) / (ny + 1);
    for (int j = 0; j < ny; ++j)
      for (int i = 0; i < nx; ++i) {
        int x = rect->x + gx + (gx + 400) * i, y = rect->y + gy + (gy + 400) * j;
        vote(x, x / 8 + 51, y, 400);
      }
  }
  *dir = votes[1] > votes[0] ? 1 : 0;
  return 0;
}

int bs_ocrImgdirAuto(const ScanImage* image, const DirRect* rect, int* dir) {
  if (rect->width >= 901 && rect->height >= 901) return bs_ocrImgdirPage(image, rect, dir);
  int size = 0;
  return bs_ocrImgdirLocal(image, rect, dir, &size);
}

void kumi_test(const ScanImage* image, sectionblock* section, int documentType) {
  for (sectionblock* t = section->textHead; t; t = t->next) {
    DirRect r{t->x0, t->y0, t->width, t->height};
    int d = 0, size = 0;
    // A direction already set is measured again only for tall texts directly in a table, from 62
    // pixels at resolution 300; a refusal there means horizontal.
    if (t->dir != kDirOpen) {
      if (section->kind == kKindTable && t->height >= image->resolution * 15 / 72)
        t->dir = uint8_t(img_dir(image, &r, &d, &size) == 0 ? d : kDirHorizontal);
      continue;
    }
    // Document types 0 and 1 dictate the direction. Otherwise it is measured, and a refusal leaves
    // it open.
    if (documentType == 0) t->dir = kDirHorizontal;
    else if (documentType == 1) t->dir = kDirVertical;
    else t->dir = uint8_t(img_dir(image, &r, &d, &size) == 0 ? d : kDirOpen);
  }
  for (sectionblock* n = section->nonTextHead; n; n = n->next) kumi_test(image, n, documentType);
}
