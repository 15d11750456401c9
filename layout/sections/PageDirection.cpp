/*
 * Chooses one writing direction for the page from the shapes of a component's text children, and
 * stores it in DOCUMENT_T. Three tests run from the strictest to the loosest, and the first clear
 * answer ends the search; a component with little text passes the question down to its non-text
 * children.
 */
#include "PageDirection.h"

#include <algorithm>

#include "BlockSelection.h"
#include "FirstLevel.h"
#include "WritingDirection.h"
#include "bm.h"

namespace {

struct Strokes {
  int maxH = 0, maxW = 0, tall = 0, wide = 0, n = 0;
  int64_t sumH = 0, sumW = 0, sumHH = 0, sumWW = 0;
};

Strokes Measure(const rectblock* component) {
  Strokes st;
  for (const rectblock* c = component->textHead; c; c = c->next) {
    int h = c->height, w = c->width;
    st.maxH = std::max(st.maxH, h);
    st.maxW = std::max(st.maxW, w);
    if (!(h > VSPOINTI && w > HSPOINTI)) continue;
    if (C_SIZE <= w && w < C_SIZE2 && h > 4 * w) ++st.tall;
    else if (C_SIZE <= h && h < C_SIZE2 && w > 4 * h) ++st.wide;
    bool big = (h > C_SIZE2 && w > C_SIZE4) || (w > C_SIZE2 && h > C_SIZE4);
    if (big) continue;
    ++st.n;
    st.sumH += h;
    st.sumW += w;
    st.sumHH += int64_t(h) * h;
    st.sumWW += int64_t(w) * w;
  }
  return st;
}

int32_t Decided(uint16_t direction) {
  DOCUMENT_T = direction;
  return 0;
}

}  // namespace

int32_t direction_test(rectblock* component, int total) {
  int n = 0;
  for (const rectblock* c = component->textHead; c; c = c->next) ++n;
  // With a total of 500, up to 150 text children send the search downwards and 151 are measured
  // here; from 300 on they are measured whatever the total.
  if (100 * n <= 30 * total && n < 300) {
    for (rectblock* child = component->nonTextHead; child; child = child->next) {
      int32_t r = direction_test(child, total);
      if (r != kDirectionUndecided) return r;
    }
    return kDirectionUndecided;
  }

  Strokes st = Measure(component);
  // Strokes decide only when they all point one way; a mixed page goes on to the spreads.
  if (st.wide > 0 && st.tall == 0) return Decided(kDirHorizontal);
  if (st.tall > 0 && st.wide == 0) return Decided(kDirVertical);

  int64_t varH = 0, varW = 0;
  if (st.n > 0) {
    int64_t k = st.n;
    varH = 10 * st.sumHH / k - 10 * st.sumH * st.sumH / (k * k);
    varW = 10 * st.sumWW / k - 10 * st.sumW * st.sumW / (k * k);
  }
  // Both spreads carry the same factor 10, so only their ratio counts: with varH at 40, varW must
  // reach 60.
  if (varW >= 3 * varH / 2 && st.maxW >= 2 * st.maxH && st.maxW > C_SIZE15) return Decided(kDirHorizontal);
  if (varH >= 3 * varW / 2 && st.maxH >= 2 * st.maxW && st.maxH > C_SIZE15) return Decided(kDirVertical);

  // The neighbour vote works on a section; one over the component's text, never linked.
  sectionblock s{};
  s.kind = kKindUnclassified;
  s.dir = kDirOpen;
  copy_box(component, &s);
  s.compHead = component->textHead;
  s.compTail = component->textTail;
  s.compCount = int16_t(n);
  dist_neighbor(&s);
  // An open result is stored too but reported as undecided, so a calling level tries its next
  // child.
  DOCUMENT_T = s.dir;
  return s.dir == kDirOpen ? kDirectionUndecided : 0;
}
