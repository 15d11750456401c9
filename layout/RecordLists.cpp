/*
 * Changes the linked lists of the layout tree and, for the children of a component, the parent's
 * block table along with them. Children added by add_rectblock are placed by position and entered
 * in the table, and their removal undoes both steps; sections, whites and lines touch only their
 * list and in some cases a count. transfer_block chains a removal and a sorted insertion, so
 * fromMode must name the list that holds the block now.
 */
#include "RecordLists.h"

#include "BlockTable.h"
#include "Geometry.h"
#include "bm.h"

namespace {

// On the same y0 a child comes first only if it ends at or before the block's start: x1 = 50
// against x0 = 50 passes, 51 does not.
bool TextGoesAfter(const rectblock* c, const rectblock* b) {
  return c->y0 < b->y0 || (c->y0 == b->y0 && c->x1 <= b->x0);
}

}  // namespace

// Unlike add_rectblock, this appends at the tail and makes no table entry.
rectblock* new_rectblock(rectblock* parent) {
  rectblock* b = bm_block_rect(1);
  list_append(text_list(parent), b);
  ++parent->textCount;
  return b;
}

void add_rectblock(int mode, rectblock* block, rectblock* parent) {
  compare_erect(rect_of(block), rect_of(parent));
  if (mode == 1) {
    rectblock* c = first_from_blktable(block, parent);
    while (c && !TextGoesAfter(c, block)) c = c->prev;
    list_insert_after(text_list(parent), c, block);
    ++parent->textCount;
    add_blk_to_table(block, parent);
    return;
  }
  // Equal y0 stops the walk, so the block lands behind a child already at its height.
  rectblock* c = firstnt_from_blktable(block, parent);
  while (c && c->y0 > block->y0) c = c->prev;
  list_insert_after(nontext_list(parent), c, block);
  add_ntblk_to_table(block, parent);
}

sectionblock* new_section(sectionblock* section) {
  sectionblock* s = bm_sectionblock(1);
  list_append(text_list(section), s);
  return s;
}

sectionblock* new_ntsection(sectionblock* section) {
  sectionblock* s = bm_sectionblock(1);
  s->seq = section->nonTextTail ? uint16_t(section->nonTextTail->seq + 1) : 1;
  list_append(nontext_list(section), s);
  return s;
}

void add_section(seclist head, sectionblock* s) { list_append(head, s); }

void transfer_block(int fromMode, int toMode, rectblock* block, rectblock* from, rectblock* to) {
  if (fromMode == 1) remove_textblock(block, from);
  else remove_nontextblock(block, from);
  add_rectblock(toMode, block, to);
}

void remove_textblock(rectblock* block, rectblock* parent) {
  remove_blk_from_table(block, parent);
  list_unlink(text_list(parent), block);
  --parent->textCount;
}

void remove_nontextblock(rectblock* block, rectblock* parent) {
  remove_ntblk_from_table(block, parent);
  list_unlink(nontext_list(parent), block);
}

void remove_section(seclist head, sectionblock* s) { list_unlink(head, s); }

void remove_white(rectblock* component, white* w) { list_unlink(reclist<white>{component->whiteHead, component->whiteTail}, w); }

void remove_line_from_sec(sectionline* line, sectionblock* section) {
  list_unlink(reclist<sectionline>{section->lineHead, section->lineTail}, line);
  --section->lines;
}

void remove_block_from_line(rectblock* block, sectionline* line) {
  list_unlink(blocklist{line->first, line->last}, block);
  // A line left empty keeps its old rectangle; otherwise it is rebuilt from the remaining blocks,
  // since a union cannot be shrunk by one member.
  if (!line->first) return;
  int16_t* r = rect_of(line);
  copy_rect_erect(rect_of(line->first), r);
  for (rectblock* c = line->first; c != line->last && c->next;) {
    c = c->next;
    compare_rect_erect(rect_of(c), r);
  }
}

void remove_block_from_sec(rectblock* block, sectionblock* section) {
  list_unlink(blocklist{section->compHead, section->compTail}, block);
  --section->compCount;
}

void remove_block(blocklist head, rectblock* block) { list_unlink(head, block); }

int count_block(const rectblock* list) { return list_count(list); }
int count_section(const sectionblock* list) { return list_count(list); }
int count_white(const white* list) { return list_count(list); }
