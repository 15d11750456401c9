/*
 * Turns overlap between sibling boxes into containment. The outer record keeps its place in the
 * sibling list and becomes a container, while its outline, whites and measures move to a copy
 * inside it. The scan over a parent's text list relies on that list being ordered by y0, and the
 * last step reverses the conversion when the copy is left without text beside it.
 */
#include "Nesting.h"

#include "Geometry.h"
#include "RecordLists.h"
#include "bm.h"

void converto_headblock(rectblock* c) {
  if (is_headblock(c)) return;
  rectblock* copy = bm_block_rect(1);
  copy->seq = 1;
  copy->x0 = c->x0;
  copy->x1 = c->x1;
  copy->y0 = c->y0;
  copy->y1 = c->y1;
  copy->width = c->width;
  copy->height = c->height;
  copy->blackCount = c->blackCount;
  copy->kind = c->kind;
  copy->blackPercent = c->blackPercent;
  copy->fillPercent = c->fillPercent;
  copy->flags = c->flags;
  set_role(copy, kCompCopy);
  copy->rows = c->rows;
  copy->whiteHead = c->whiteHead;
  copy->whiteTail = c->whiteTail;
  copy->innerGroups = c->innerGroups;
  copy->groupIndex = c->groupIndex;

  // The flags were copied above, so both records keep the other bits and differ in role alone.
  set_role(c, kCompHeadBlock);
  c->rows = nullptr;
  c->whiteHead = c->whiteTail = nullptr;
  c->innerGroups = 0;
  c->textHead = c->textTail = copy;
  c->textCount = 1;
  c->nonTextHead = c->nonTextTail = nullptr;
}

rectblock* headblock_copy(const rectblock* c) {
  for (rectblock* r = c->textHead; r; r = r->next)
    if ((r->flags & kCompRoleMask) == kCompCopy) return r;
  for (rectblock* r = c->nonTextHead; r; r = r->next)
    if ((r->flags & kCompRoleMask) == kCompCopy) return r;
  return nullptr;
}

void rearrange_rectblock(rectblock* p) {
  for (rectblock* c1 = p->textHead; c1;) {
    rectblock* nextC1 = nullptr;
    bool moved = false;
    // With the list ordered by y0, the first sibling that starts below c1 ends the scan; unsorted
    // input would leave nestings unfound.
    for (rectblock* c2 = c1->next; c2 && c2->y0 <= c1->y1;) {
      rectblock* next = c2->next;
      if (c2->groupIndex != c1->groupIndex) {
        c2 = next;
        continue;
      }
      if (within_block(c2, c1)) {
        converto_headblock(c1);
        set_role(c2, kCompNested);
        transfer_block(1, 1, c2, p, c1);
        c2 = next;
        continue;
      }
      if (!within_block(c1, c2)) {
        c2 = next;
        continue;
      }
      converto_headblock(c2);
      nextC1 = c1->next;
      if (is_headblock(c1)) {
        // A head block is dissolved into c2 rather than nested whole. Its copy becomes a plain
        // nested component, so that c2's own copy stays the one headblock_copy finds.
        while (rectblock* inner = c1->textHead) {
          set_role(inner, kCompNested);
          transfer_block(1, 1, inner, c1, c2);
        }
        remove_textblock(c1, p);
      } else {
        set_role(c1, kCompNested);
        transfer_block(1, 1, c1, p, c2);
      }
      moved = true;
      break;
    }
    c1 = moved ? nextC1 : c1->next;
  }
}

rectblock* one_nontext_contained(rectblock* c, rectblock* p) {
  rectblock* copy = c->nonTextHead;
  if (!is_headblock(c) || c->textHead || !copy || (copy->flags & kCompRoleMask) != kCompCopy) return c;
  c->nonTextHead = c->nonTextTail = nullptr;
  copy->prev = c->prev;
  copy->next = c->next;
  if (c->prev) c->prev->next = copy;
  else p->nonTextHead = copy;
  if (c->next) c->next->prev = copy;
  else p->nonTextTail = copy;
  c->prev = c->next = nullptr;
  // The buckets point into the same list, so one that named c must now name the copy.
  if (block_table* t = p->blockTable)
    for (int k = 0; t->nonTextBuckets && k < t->nonTextBucketCount; ++k)
      if (t->nonTextBuckets[k] == c) t->nonTextBuckets[k] = copy;
  set_role(copy, 0);
  copy->seq = c->seq;
  return copy;
}
