// Small reduced images for the component stage's tests: drawn from text rows ('#' black) with
// a white border of two pixels, in an arena of their own, with the scale values of a page at
// 300 dpi reduced by four.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BlockSelection.h"
#include "ContourTracing.h"
#include "FirstLevel.h"
#include "bm.h"

class ComponentImage : public ::testing::Test {
 protected:
  static constexpr int kBorder = 2;
  void SetUp() override {
    bm_init(mWork.data(), mWork.size() * 8);
    Scale(4);
    DOCUMENT_T = 2;
    spm_flag = 0;
  }
  void TearDown() override {
    bm_free_allmem();
    DOCUMENT_T = 2;
    spm_flag = 0;
  }
  // The values of a page at 75 dpi a reduced pixel (300 dpi reduced by four), worked from
  // their definitions by hand.
  static void Scale(int r) {
    MAXFONT_HRI = MAXFONT_VRI = 75;
    HSPOINTI = VSPOINTI = 3;
    HSFONT = VSFONT = 12;
    HSFONT10 = VSFONT10 = 125;
    HSFONT05 = VSFONT05 = 6;
    HSFONT15 = VSFONT15 = 18;
    HSFONT2 = VSFONT2 = 25;
    PAIRT = 37;
    HSPOINT10 = VSPOINT10 = 31;
    HSFONT064 = VSFONT064 = 8;
    MAXFONT_HRI15 = MAXFONT_VRI15 = 112;
    HSCALE_RATIO = VSCALE_RATIO = uint16_t(r);
  }
  // The image of the rows, framed by the white border; pixel (0, 0) of the rows lies at
  // (kBorder, kBorder).
  uint8_t** Image(const std::vector<std::string>& rows) {
    int w = 0;
    for (const std::string& r : rows) w = std::max(w, int(r.size()));
    return Blank(w + 2 * kBorder, int(rows.size()) + 2 * kBorder, rows);
  }
  uint8_t** Blank(int width, int height, const std::vector<std::string>& rows = {}) {
    mWidth = width;
    mHeight = height;
    mPixels.assign(size_t(width) * height, 0);
    mRows.resize(size_t(height));
    for (int y = 0; y < height; ++y) mRows[size_t(y)] = mPixels.data() + size_t(y) * width;
    for (size_t y = 0; y < rows.size(); ++y)
      for (size_t x = 0; x < rows[y].size(); ++x)
        if (rows[y][x] == '#') mRows[y + kBorder][x + kBorder] = 1;
    IMAGE_WIDTH = uint16_t(width);
    IMAGE_HEIGHT = uint16_t(height);
    return mRows.data();
  }
  // The traced tree, text told from non-text; with `nonText` the non-text analysis too.
  rectblock* Stage(bool nonText = false) { return block_circumulate(mRows.data(), mWidth, mHeight, nonText); }
  // A long-run table and a collector of the image's size, for calls after the stage.
  void Temporaries() {
    mLongRuns = bm_row_table(size_t(mHeight), size_t(long_pair_capacity + 1));
    for (int y = 0; y < mHeight; ++y) mLongRuns[y][0] = 0;
    mCollector = static_cast<outline_entry*>(bm_ztmpmem_man(size_t(mHeight) * sizeof(outline_entry)));
  }
  static std::vector<rectblock*> Children(const rectblock* p) {
    std::vector<rectblock*> v;
    for (rectblock* c = p->textHead; c; c = c->next) v.push_back(c);
    for (rectblock* c = p->nonTextHead; c; c = c->next) v.push_back(c);
    return v;
  }
  // Outline row i as {start, end, start, end, ...}.
  static std::vector<int> Runs(const rectblock* c, int i) {
    std::vector<int> v;
    const uint16_t* row = c->rows[i];
    for (int k = 0; k < row[0]; ++k) {
      v.push_back(row[2 + 2 * k]);
      v.push_back(row[3 + 2 * k]);
    }
    return v;
  }
  uint8_t At(int x, int y) const { return mRows[size_t(y + kBorder)][x + kBorder]; }
  // Sets a rectangle of the image, in image positions (the border included).
  void Paint(int x0, int y0, int x1, int y1, uint8_t v = 1) {
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) mRows[size_t(y)][x] = v;
  }

  int mWidth = 0, mHeight = 0;
  uint16_t** mLongRuns = nullptr;
  outline_entry* mCollector = nullptr;
  std::vector<uint8_t> mPixels;
  std::vector<uint8_t*> mRows;
  std::vector<uint64_t> mWork = std::vector<uint64_t>(1 << 20);  // 8 MB, the framework's
};
