// Order trees built by hand on the pool of a reading order of ten records.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "OrderTree.h"
#include "bm.h"

// SetUp starts the pool over mWork and clears ocrJDoc, giving it a 300 dpi image and ten records
// before ocrGetMemory runs. Leaf joins nodes to a parent, and Children reads the chain back for
// comparison.
class Tree : public ::testing::Test {
 protected:
  void SetUp() override {
    bm_init(mWork.data(), mWork.size() * 8);
    ocrJDoc = OcrJDoc{};
    ocrJDoc.image = &mImage;
    ocrJDoc.count = 10;
    ASSERT_EQ(ocrGetMemory(), 0);
  }
  void TearDown() override {
    ocrFreeMemory();
    // The low end must be back at its base, so a block left unfreed fails the test.
    EXPECT_EQ(mem1->lowTop, mem1->base);
    bm_free_allmem();
  }
  static Ro* Leaf(Ro* parent, int x0, int y0, int x1, int y1, uint16_t code = kCodeText, uint16_t dir = 0) {
    Ro* n = nullptr;
    EXPECT_EQ(ocrJoinTree(parent, &n), 0);
    set_rect(n, x0, y0, x1, y1);
    n->code = code;
    n->dir = dir;
    n->cwidth = 20;
    n->lines = 2;
    return n;
  }
  static std::vector<Ro*> Children(const Ro* p) {
    std::vector<Ro*> v;
    for (Ro* c = p->childHead; c; c = c->next) v.push_back(c);
    return v;
  }
  std::vector<uint64_t> mWork = std::vector<uint64_t>(1 << 16);
  ScanImage mImage{nullptr, 0, 0, 0, 300};
};

