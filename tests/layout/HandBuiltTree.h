// Section trees built by hand for the layout tests; the store owns the sections.
#pragma once
#include <cstdint>
#include <deque>
#include <vector>

#include "LayoutRecords.h"
#include "RecordLists.h"

// Creates sections, links them into a parent's text or non-text list and reads such a list back as
// a vector for comparison. The deque owns them and does not move its elements as it grows at the
// end, so the pointers handed out stay valid as long as the store. A section is chained through
// its own next field, so it belongs in one list at a time.
class SectionStore {
 public:
  sectionblock* Sec(uint16_t kind, int x0, int y0, int x1, int y1, int order = 0, uint8_t attr = 0,
                    uint8_t dir = kDirOpen) {
    sectionblock& s = mSections.emplace_back();
    s.kind = kind;
    set_rect(&s, x0, y0, x1, y1);
    s.order = int16_t(order);
    s.attr = attr;
    s.dir = dir;
    return &s;
  }
  static sectionblock* Text(sectionblock* parent, sectionblock* s) {
    list_append(text_list(parent), s);
    return s;
  }
  static sectionblock* NonText(sectionblock* parent, sectionblock* s) {
    list_append(nontext_list(parent), s);
    return s;
  }
  static std::vector<sectionblock*> Texts(const sectionblock* p) { return Chain(p->textHead); }
  static std::vector<sectionblock*> NonTexts(const sectionblock* p) { return Chain(p->nonTextHead); }

 private:
  static std::vector<sectionblock*> Chain(sectionblock* s) {
    std::vector<sectionblock*> v;
    for (; s; s = s->next) v.push_back(s);
    return v;
  }
  std::deque<sectionblock> mSections;
};
