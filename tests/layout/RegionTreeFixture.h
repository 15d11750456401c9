// An order tree of one article region under the page root of a 1000 x 1000 page, with
// blocks, children and rules placed by hand.
#pragma once
#include "OrderTreeFixture.h"

// A node's box with the sizes it implies.
inline void ExpectBox(const Ro* n, int x0, int y0, int x1, int y1, const char* what = "") {
  EXPECT_EQ(n->x0, x0) << what;
  EXPECT_EQ(n->y0, y0) << what;
  EXPECT_EQ(n->x1, x1) << what;
  EXPECT_EQ(n->y1, y1) << what;
  EXPECT_EQ(n->width, x1 - x0 + 1) << what;
  EXPECT_EQ(n->height, y1 - y0 + 1) << what;
}

class RegionTree : public Tree {
 protected:
  void SetUp() override {
    Tree::SetUp();
    mImage.height = 1000;
    ocrJDoc.lineCount = 0;
    root = ocrMakeLeaf();
    root->nodeClass = kClassRoot;
    ocrJRoot = root;
    region = Leaf(root, 0, 0, 999, 999, kCodeGroup);
    region->nodeClass = kClassArticleRegion;
  }
  // A block in the region's block list.
  Ro* Block(int x0, int y0, int x1, int y1, int lines, uint16_t code = kCodeText, uint16_t dir = 0) {
    Ro* b = ocrMakeLeaf();
    set_rect(b, x0, y0, x1, y1);
    b->code = code;
    b->dir = dir;
    b->cwidth = 20;
    b->lines = uint16_t(lines);
    b->flags = 0;
    ocrAppendList(region, RoList::Blocks, b);
    return b;
  }
  void Rule(int x0, int y0, int x1, int y1, uint16_t dir) {
    Ro* r = &ocrJDoc.lines[ocrJDoc.lineCount++];
    ocrRoInit(r);
    set_rect(r, x0, y0, x1, y1);
    r->dir = dir;
    r->code = dir ? kCodeVRule : kCodeHRule;
  }
  Ro* root = nullptr;
  Ro* region = nullptr;
};
