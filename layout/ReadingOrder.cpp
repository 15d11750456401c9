#include "ReadingOrder.h"

#include "bm.h"

// SEAM: the reading order itself comes with its own stage; until then the tree keeps its own
// order and only a page without any element is told apart.
int32_t ocrRorder(ScanImage* image, const TargetRect* /*rect*/, sectionblock* root, int /*documentType*/,
                  int /*flowFlag*/) {
  image->width = image->rowBytes * 8;
  return root->textHead || root->nonTextHead ? 0 : kErrNothingFound;
}
