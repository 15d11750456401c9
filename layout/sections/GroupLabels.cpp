// Group labels of sections.
#include "GroupLabels.h"

#include "BlockSelection.h"

namespace {

void Label(sectionblock* s, const uint8_t* id, uint8_t type) {
  s->groupBytes[0] = id[2];
  s->groupBytes[1] = id[1];
  s->groupBytes[2] = id[0];
  s->groupBytes[3] = type;
}

uint8_t TypeByte(const BGroup* g) { return uint8_t(g->type & 0xFF); }

bool FirstHas(const sectionblock* s, uint16_t flag) { return s->compHead && (s->compHead->flags & flag); }

// Allows a margin on each side, so a cell slightly larger than the group's box still belongs to
// it.
bool WithinGrown(const sectionblock* s, const BGroup* g) {
  return s->x0 >= g->x0 - HSPOINTI && s->x1 <= g->x1 + HSPOINTI && s->y0 >= g->y0 - VSPOINTI &&
         s->y1 <= g->y1 + VSPOINTI;
}

// The cell takes the group's own identifier and the texts in it the text identifier, with type 4
// or 0 depending on the group's label bit.
void LabelCell(sectionblock* cell, const BGroup* g, uint8_t type) {
  Label(cell, g->groupId, type);
  for (sectionblock* t = cell->textHead; t; t = t->next) Label(t, g->textId, g->type & kGroupLabelBit ? 4 : 0);
}

}  // namespace

// The frame check comes first and runs even without a group tree, since it changes the kinds and
// flags that rq_assign chooses its branch by.
void assign_bgroups(sectionblock* s) {
  chk_cfrm_section(s);
  if (!rootBG) return;
  Label(s, rootBG->groupId, uint8_t((TypeByte(rootBG) & kGroupLabelBit) | 1));
  rq_assign(s, rootBG, rootBG);
}

void chk_cfrm_section(sectionblock* s) {
  const long inch = long(MAXFONT_HRI) * MAXFONT_VRI;
  for (sectionblock* n = s->nonTextHead; n; n = n->next) {
    if (n->kind != kKindFrameTable || !FirstHas(n, kCompGroupFrame)) {
      chk_cfrm_section(n);
      continue;
    }
    const sectionblock* x = n->nonTextHead;
    bool frame = false;
    if (x) {
      long a = long(x->width) * x->height;
      int texts = 0;
      for (const sectionblock* t = x->textHead; t; t = t->next) ++texts;
      const sectionblock* t = x->textHead;
      long s2 = 0;
      for (const sectionblock* d = x->nonTextHead; d; d = d->next) s2 += long(d->width) * d->height;
      // Reasons to remain a frame: several ruled cells, a large area, several texts, one text that
      // is small, of low quality or a single line, or sparse non-text content. With an inner area
      // of 10000, a text of 7000 is below 75 percent and keeps the frame; 8000 does not by itself.
      // A frame without an inner section becomes a picture.
      frame = (n->attr == kAttrRuled && (n->columns != 1 || n->lines != 1)) || a > 16 * inch || texts > 1 ||
              (texts == 1 && (long(t->width) * t->height * 100 < a * 75 || !(t->textQuality & 0x02) ||
                              t->lineHead == t->lineTail)) ||
              (s2 > 0 && s2 * 100 < a * 40);
    }
    if (frame) {
      chk_cfrm_section(n);
      continue;
    }
    n->kind = kKindPicture;
    // The flag moves from frame to picture so that rq_assign still looks the group up through this
    // component.
    n->compHead->flags = uint16_t((n->compHead->flags & ~(kCompGroupFrame | kCompGroupLabel)) | kCompGroupPicture);
    n->nonTextHead = n->nonTextTail = nullptr;
  }
}

void rq_assign(sectionblock* s, BGroup* root, BGroup* g) {
  BGroup* k = g;
  if (s->kind == kKindTable) {
    // A table that is a group frame passes null, which makes its cells take labels from the groups
    // found for the table itself.
    assign_table_bgroup(s, root, FirstHas(s, kCompGroupFrame) ? nullptr : g);
    return;
  }
  if (s->kind == kKindRegion && g) {
    Label(s, g->groupId, TypeByte(g));
    if (FirstHas(s, kCompGroupPicture))
      if (BGroup* f = search_bgroup(root, s->compHead)) s->groupBytes[3] = TypeByte(f);
    put_text_fgc(s, g, 0);
  } else if (s->kind == kKindFrameTable && FirstHas(s, kCompGroupFrame)) {
    // Ends because search_bgroup clears the link of each group it returns. If none is found, k
    // stays null and the children inherit no group.
    k = nullptr;
    while (BGroup* f = search_bgroup(root, s->compHead)) k = f;
    if (k) {
      Label(s, k->groupId, uint8_t(TypeByte(k) | (k->flags & kGroupUnder ? 0x10 : 0)));
      put_text_fgc(s, k, 0);
    }
  } else if (s->kind == kKindFrameTable) {
    if (g) {
      uint8_t v = g->type & kGroupLabelBit ? 255 : 0;
      s->groupBytes[0] = s->groupBytes[1] = s->groupBytes[2] = v;
      s->groupBytes[3] = uint8_t(g->type & kGroupLabelBit);
      put_text_fgc(s, g, 0);
    }
  } else {
    if (FirstHas(s, kCompGroupPicture))
      if (BGroup* f = search_bgroup(root, s->compHead)) s->groupBytes[3] = TypeByte(f);
    if (g) put_text_fgc(s, g, 0);
  }
  for (sectionblock* c = s->nonTextHead; c; c = c->next) rq_assign(c, root, k);
}

// Finding a group uses it up, so a second search for the same component goes on to the next match.
// Siblings are searched before children.
BGroup* search_bgroup(BGroup* g, const rectblock* c) {
  if (!g || !c) return nullptr;
  if (g->link == c) {
    g->link = nullptr;
    return g;
  }
  if (BGroup* f = search_bgroup(g->next, c)) return f;
  return search_bgroup(g->child, c);
}

// With captions 0 it labels the ordinary texts of s, then calls itself with 1 for the frames and
// tables directly below, whose captions belong to the surrounding group. That second call goes no
// deeper.
void put_text_fgc(sectionblock* s, const BGroup* g, int captions) {
  for (sectionblock* t = s->textHead; t; t = t->next)
    if (((t->attr & kAttrCaption) != 0) == (captions == 1)) Label(t, g->textId, TypeByte(g));
  if (captions) return;
  for (sectionblock* n = s->nonTextHead; n; n = n->next)
    if (n->kind == kKindFrameTable || n->kind == kKindTable) put_text_fgc(n, g, 1);
}

void assign_table_bgroup(sectionblock* t, BGroup* root, BGroup* g) {
  if (g) {
    for (sectionblock* x = t->cell; x; x = x->next) LabelCell(x, g, uint8_t(g->type & kGroupLabelBit));
    return;
  }
  // Each group found labels the cells inside it, so a cell inside two groups keeps the label of
  // the later one.
  while (BGroup* k = search_bgroup(root, t->compHead))
    for (sectionblock* x = t->cell; x; x = x->next)
      if (WithinGrown(x, k)) LabelCell(x, k, TypeByte(k));
}
