/*
 * Collects copies of the low text elements, sorts them by bottom edge and moves the uncovered
 * one-line ones under a new paragraph node, which is then wrapped four times at the tail of the
 * root. The covering marks live on the copies, so the tree itself changes only through nodeClass
 * and the final moves.
 */
#include "PageNumbers.h"

#include <initializer_list>

#include "OrderPredicates.h"
#include "OrderSort.h"
#include "OrderTree.h"

namespace {

// Kept in localOrder to tell candidates from the other low text, which gets 1 and can only cover.
constexpr uint16_t kOneLineCandidate = 237;

// Page-number trees, table content, objects in the flow and frame tables read as text.
bool NotEntered(unsigned c) {
  return (c >= kClassPageNumberArticle && c <= kClassPageNumberGroup) || c == kClassPageNumberParagraph ||
         c == kClassPageNumberText || (c >= kClassTableRegion && c <= kClassTableText) ||
         c == kClassFrameTableInFlow || c == kClassFrameTableParagraph || c == kClassPictureInFlow ||
         c == kClassHalftoneInFlow;
}

bool Horizontal(const Ro* n) { return n->dir == 0 || (n->sai && n->sai->dir == 0) || n->width > n->height; }

}  // namespace

void makeTextTable(Ro* node, Ro* table, int* n) {
  const TargetRect* r = ocrJDoc.rect;
  // A page 3508 high that starts at 0 gives 4 * 701 = 2804; an element starting above that is
  // searched for lower children instead.
  int bottomFifth = r->y0 + 4 * (r->height / 5);
  for (Ro* c = node->childHead; c; c = c->next) {
    if (NotEntered(c->nodeClass)) continue;
    if (!ocrIsSentence(c) || c->y0 < bottomFifth) {
      makeTextTable(c, table, n);
      continue;
    }
    Ro* e = &table[(*n)++];
    ocrRo2RoCopy(c, e);
    e->mark = kMarkPending;
    e->localOrder = ocrIsOneLine(c, 0) && Horizontal(c) ? kOneLineCandidate : 1;
  }
}

int ocrGetPageNum() {
  Ro* root = ocrJRoot;
  if (!root || !ocrJDoc.rect) return -1;
  Ro *a = nullptr, *b = nullptr;
  if (ocrSetWork(&a)) return -1;
  if (ocrSetWork(&b)) {
    ocrReleaseWork(a);
    return -1;
  }
  int n = 0, numbers = 0;
  makeTextTable(root, a, &n);
  ocrQuickSort(a, n, ocrBottomY, 2, root->dir, 1);
  // An entry covers later ones even when it is covered itself or is no candidate, so of two
  // stacked lines only the lower can be a number.
  for (int i = 0; i < n; ++i) {
    for (int j = i + 1; j < n; ++j)
      if (ocrIsSameXY(&a[i], &a[j], 1, 1, 3)) a[j].mark = kMarkPlaced;
    if (a[i].mark == kMarkPlaced || a[i].localOrder != kOneLineCandidate) continue;
    b[numbers] = a[i];
    b[numbers].nodeClass = kClassPageNumberText;
    a[i].src->nodeClass = kClassPageNumberText;
    ++numbers;
  }
  int result = 0;
  if (numbers) {
    result = ocrAddLeaf(root, b, numbers, kClassPageNumberParagraph);
    // Each round wraps the root's last child, so this must directly follow the paragraph's append;
    // the article ends up outermost.
    for (uint16_t wrapper : {kClassPageNumberGroup, kClassPageNumberColumnSet, kClassPageNumberWrapper,
                             kClassPageNumberArticle})
      if (!result) result = ocrAddClassLeaf(root, wrapper);
  }
  ocrReleaseWork(b);
  ocrReleaseWork(a);
  return result;
}
