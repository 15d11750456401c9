/*
 * Builds a section tree straight from the block list of a printed test page. InstallSectionStageOf
 * keeps the page and two options in file-level variables and registers Stage, which reads them
 * when it is called. Stage scales page coordinates to the reduced image and hangs tables, pictures
 * and rules first, then texts, because a text names its owner by block index.
 */
#include "TestSectionStage.h"

#include <vector>

#include "BlockSelection.h"
#include "Geometry.h"
#include "SectionForming.h"
#include "RecordLists.h"
#include "bm.h"

namespace {

// Points at the caller's page without copying it, so the page must outlive every run of Stage.
const TestPage* gPage = nullptr;
bool gLabel = false;
int gExtra = 0;

// At a ratio of 4 with both origins 0, x 40 becomes 12 and RY turns y 40 into 11: the two offsets
// differ.
int16_t RX(int x) { return int16_t((x - reduce_image.x) / HSCALE_RATIO + 2); }
int16_t RY(int y) { return int16_t((y - trect.y0) / VSCALE_RATIO + 1); }

void Place(int16_t* r, const TestPageRect& p) {
  // Section rectangles run x0, x1, y0, y1, unlike TestPageRect, which runs x0, y0, x1, y1.
  const int16_t box[] = {RX(p.x0), RX(p.x1), RY(p.y0), RY(p.y1)};
  copy_rect_erect(box, r);
}

sectionblock* TextSection(seclist list, const TestPageBlock& b) {
  sectionblock* s = bm_sectionblock(1);
  s->kind = b.kind == "title" ? kKindTitle : kKindText;
  Place(rect_of(s), b.rect);
  for (const TestPageRect& l : b.lines) {
    auto* line = static_cast<sectionline*>(bm_zmem_man(sizeof(sectionline)));
    Place(rect_of(line), l);
    list_append(reclist<sectionline>{s->lineHead, s->lineTail}, line);
    ++s->lines;
  }
  if (b.kind == "caption") s->attr = kAttrCaption | (b.captionAbove ? kAttrCaptionBefore : 0);
  list_append(list, s);
  return s;
}

void Stage(sectionblock* root, rectblock*) {
  const std::vector<TestPageBlock>& blocks = gPage->blocks;
  std::vector<sectionblock*> made(blocks.size(), nullptr);
  // Tables and pictures first, so their captions and cells find them.
  for (size_t i = 0; i < blocks.size(); ++i) {
    const TestPageBlock& b = blocks[i];
    if (b.kind == "table") {
      sectionblock* t = new_ntsection(root);
      t->kind = kKindFrameTable;
      t->attr = kAttrRuled;
      Place(rect_of(t), b.rect);
      // Borders include both outer edges, so four column borders make three columns.
      t->columns = int16_t(b.columnBorders.size() - 1);
      t->lines = int16_t(b.rowBorders.size() - 1);
      t->columnBorders = bm_svector(b.columnBorders.size(), 0);
      t->rowBorders = bm_svector(b.rowBorders.size(), 0);
      for (size_t k = 0; k < b.columnBorders.size(); ++k) t->columnBorders[k] = RX(b.columnBorders[k]);
      for (size_t k = 0; k < b.rowBorders.size(); ++k) t->rowBorders[k] = RY(b.rowBorders[k]);
      made[i] = t;
    } else if (b.kind == "picture") {
      sectionblock* group = new_ntsection(root);
      group->kind = kKindPicture;
      group->attr = kAttrGroup;
      sectionblock* p = new_ntsection(group);
      p->kind = kKindPicture;
      Place(rect_of(p), b.rect);
      copy_rect_erect(rect_of(p), rect_of(group));
      made[i] = group;
      if (gLabel) {
        TestPageBlock label;
        label.kind = "text";
        label.rect = {b.rect.x0 + 4, b.rect.y0 + 4, b.rect.x0 + 11, b.rect.y0 + 11};
        TextSection(text_list(p), label)->attr = 1;
        // Cleared after use, so later pictures, and later runs without a new install, get no
        // label.
        gLabel = false;
      }
    } else if (b.kind == "rule") {
      sectionblock* r = new_ntsection(root);
      r->kind = kKindHLine;
      Place(rect_of(r), b.rect);
    }
  }
  for (size_t i = 0; i < blocks.size(); ++i) {
    const TestPageBlock& b = blocks[i];
    if (b.kind == "table" || b.kind == "picture" || b.kind == "rule") continue;
    // An owner index must name a table or picture, since the first pass fills no other entries of
    // made.
    sectionblock* owner = b.owner >= 0 ? made[size_t(b.owner)] : root;
    sectionblock* s = TextSection(text_list(owner), b);
    if (owner != root && owner->kind == kKindPicture) compare_rect_erect(rect_of(s), rect_of(owner));
  }
  for (int k = 0; k < gExtra; ++k) {
    TestPageBlock dot;
    dot.kind = "text";
    // Sixty dots to a row, 8 pixels apart: dot 61 lands at (8, 8).
    int x = 8 * (k % 60), y = 8 * (k / 60);
    dot.rect = {x, y, x + 3, y + 3};
    TextSection(text_list(root), dot);
  }
}

}  // namespace

void InstallSectionStageOf(const TestPage& page, bool label, int extra) {
  gPage = &page;
  gLabel = label;
  gExtra = extra;
  set_section_stage_for_tests(Stage);
}
