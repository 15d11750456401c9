/*
 * Sorts tables of order nodes by a key, then turns the finished tree into running numbers.
 * ocrQuickSort and ocrSetLOrder serve the class sorts, which work on copies. Once the tree is
 * linked, ocrSetSaiOrder numbers nodes and their records depth first, and ocrModifyCaptionOrder
 * then swaps numbers so that some captions come before their object. ocrSetOrderNoise draws on the
 * same counter, so the records it numbers follow those numbered before it.
 */
#include "OrderSort.h"

#include <cstdlib>

#include "OrderTree.h"

namespace {

int Cmp(int a, int b) { return a < b ? -1 : a > b ? 1 : 0; }

// Insertion sort: stable and in place, on the small tables of one page.
void StableSort(Ro* table, int n, OcrKey key) {
  for (int i = 1; i < n; ++i) {
    Ro moving = table[i];
    int j = i;
    for (; j > 0 && key(&moving, &table[j - 1]) < 0; --j) table[j] = table[j - 1];
    table[j] = moving;
  }
}

int BandValue(const Ro* r, int mode) {
  switch (mode) {
    case 1: return r->y0;
    case 2: return r->y1;
    case 3: return r->x0;
    case 4: return r->x1;
    case 5: return r->mark;
    case 6: return r->width;
    default: return r->height;
  }
}

OcrKey InnerKey(int mode, unsigned dirFlag) {
  if (mode == 1 || mode == 2) return dirFlag ? ocrRightCenterX : ocrLeftCenterX;
  if (mode == 7) return dirFlag ? ocrRightCenterX : ocrTopCenterY;
  return ocrTopCenterY;
}

void Number(Ro* n) {
  n->sai->order = n->order = ocrJDoc.orderCounter++;
}

void NumberList(Ro* head) {
  for (Ro* c = head; c; c = c->next) {
    if (c->sai) Number(c);
    ocrSetSaiOrder(c);
  }
}

void SwapOrders(Ro* a, Ro* b) {
  uint16_t t = a->order;
  a->order = b->order;
  b->order = t;
  t = a->sai->order;
  a->sai->order = b->sai->order;
  b->sai->order = t;
}

bool IsObjectClass(unsigned c) {
  return c == kClassTableObject || c == kClassFrameTableInFlow || c == kClassPictureInFlow || c == kClassHalftoneInFlow;
}

}  // namespace

// A negative result puts a first. The bottom, right, width, height and mark keys put the largest
// value first, but ocrBigMenseki puts the smallest area first.
int ocrTopY(const Ro* a, const Ro* b) { return Cmp(a->y0, b->y0); }
int ocrBottomY(const Ro* a, const Ro* b) { return Cmp(b->y1, a->y1); }
int ocrLeftX(const Ro* a, const Ro* b) { return Cmp(a->x0, b->x0); }
int ocrRightX(const Ro* a, const Ro* b) { return Cmp(b->x1, a->x1); }
int ocrTopCenterY(const Ro* a, const Ro* b) { return Cmp(a->y0 + a->y1, b->y0 + b->y1); }
int ocrLeftCenterX(const Ro* a, const Ro* b) { return Cmp(a->x0 + a->x1, b->x0 + b->x1); }
int ocrRightCenterX(const Ro* a, const Ro* b) { return Cmp(b->x0 + b->x1, a->x0 + a->x1); }
int ocrWidth(const Ro* a, const Ro* b) { return Cmp(b->width, a->width); }
int ocrHeight(const Ro* a, const Ro* b) { return Cmp(b->height, a->height); }
int ocrBigCheck(const Ro* a, const Ro* b) { return Cmp(b->mark, a->mark); }
int ocrBigMenseki(const Ro* a, const Ro* b) { return Cmp(a->width * a->height, b->width * b->height); }
int ocrLocalOrder(const Ro* a, const Ro* b) { return Cmp(a->localOrder, b->localOrder); }

int ocrBandTolerance(int exact) {
  if (exact == 1) return 0;
  int dpi = ocrJDoc.image ? ocrJDoc.image->resolution : 0;
  return dpi < 300 ? 24 : dpi < 400 ? 36 : 48;
}

void ocrQuickSort(Ro* table, int n, OcrKey key, int mode, unsigned dirFlag, int exact) {
  if (n < 2) return;
  StableSort(table, n, key);
  if (dirFlag > 1) {
    dirFlag = 0;
    for (int k = 0; k < n; ++k)
      if (table[k].dir != 2) {
        dirFlag = table[k].dir == 1 ? 1 : 0;
        break;
      }
  }
  if (mode >= 1 && mode <= 7) {
    int tolerance = ocrBandTolerance(exact);
    for (int i = 0, j; i < n; i = j) {
      // A band is measured from its first entry, not from neighbour to neighbour: with a tolerance
      // of 24, tops 100, 110 and 130 make the bands 100, 110 and 130 alone. The mode must name the
      // value the key sorted by, or close values would not stand together.
      for (j = i + 1; j < n && std::abs(BandValue(&table[j], mode) - BandValue(&table[i], mode)) <= tolerance; ++j) {
      }
      if (j - i > 1) StableSort(table + i, j - i, InnerKey(mode, dirFlag));
    }
  }
  for (int k = 0; k < n; ++k) {
    table[k].prev = k ? &table[k - 1] : nullptr;
    table[k].next = k + 1 < n ? &table[k + 1] : nullptr;
  }
}

void ocrSetLOrder(Ro* table, int n, int* counter) {
  for (int k = 0; k < n; ++k) table[k].src->localOrder = uint16_t((*counter)++);
}

void ocrSetSaiOrder(Ro* node) {
  NumberList(node->childHead);
  NumberList(node->subHead);
}

// Once a list has shown a caption, its later siblings are no longer searched inside, though
// captions among them still count.
void getCaption(Ro* node, Ro** table, int* count) {
  int found = 0;
  for (Ro* c = node->childHead; c; c = c->next) {
    if (c->code == kCodeCaption) {
      table[(*count)++] = c;
      ++found;
    } else if (!found) {
      getCaption(c, table, count);
    }
  }
}

void ocrModifyCaptionOrder(Ro* node) {
  for (Ro* c = node->childHead; c; c = c->next) {
    if (!c->sai || !IsObjectClass(c->nodeClass)) {
      ocrModifyCaptionOrder(c);
      continue;
    }
    Ro** captions = nullptr;
    if (ocrSetWorkAddr(&captions)) return;
    int count = 0;
    getCaption(c, captions, &count);
    bool vertical = c->parent && c->parent->dir == 1;
    for (int k = 0; k < count; ++k) {
      Ro* p = captions[k];
      if (!p->sai) continue;
      bool before = vertical ? c->sai->x1 <= p->x1 : p->y0 <= c->sai->y0;
      // An object is numbered before its captions, so a swap hands the caption the lower number.
      // With the object at 5 and two such captions at 6 and 7, the captions end at 5 and 6 and the
      // object at 7. A second run would disturb this order, so it must run once, after the
      // numbering.
      if (before) SwapOrders(c, p);
    }
    ocrReleaseWorkAddr(captions);
  }
}

void ocrSetOrderNoise() {
  for (int k = 0; k < ocrJDoc.count; ++k) {
    Sai* s = &ocrJDoc.records[k];
    switch (s->code) {
      case 12:
      case 13:
      case 21:
      case 22:
      case 23:
      case 42: s->order = ocrJDoc.orderCounter++; break;
      // Small text is counted apart from 20000 up, replacing any order its record had.
      case kCodeSmallText: s->order = uint16_t(20000 + ocrJDoc.noiseCounter++); break;
      default: break;
    }
  }
}
