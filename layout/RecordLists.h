// Creating, hanging in, unlinking and counting the records of the layout tree.
//
//   new_rectblock, add_rectblock, transfer_block          components under a parent
//   new_section, new_ntsection, add_section              sections
//   remove_textblock, remove_nontextblock, remove_section, remove_white,
//   remove_line_from_sec, remove_block_from_line, remove_block_from_sec, remove_block
//   count_block, count_section, count_white
//
// Every list keeps its owner's first and last right and clears a removed record's links.
// A text child goes in by y0 then x, a non-text child by y0: the search starts where the
// parent's block table points (the first child after the block, else the tail) and walks
// backwards to the first child the block belongs after.
#pragma once
#include "LayoutRecords.h"

// A {first, last} pair of an owner, as the list operations take it.
template <typename T>
struct reclist {
  T*& first;
  T*& last;
};
using seclist = reclist<sectionblock>;
using blocklist = reclist<rectblock>;

inline seclist text_list(sectionblock* s) { return {s->textHead, s->textTail}; }
inline seclist nontext_list(sectionblock* s) { return {s->nonTextHead, s->nonTextTail}; }
inline blocklist text_list(rectblock* b) { return {b->textHead, b->textTail}; }
inline blocklist nontext_list(rectblock* b) { return {b->nonTextHead, b->nonTextTail}; }

// Generic list steps shared by every record type.
template <typename T>
void list_append(reclist<T> l, T* r) {
  r->next = nullptr;
  r->prev = l.last;
  if (l.last) l.last->next = r;
  else l.first = r;
  l.last = r;
}

template <typename T>
void list_unlink(reclist<T> l, T* r) {
  if (r->prev) r->prev->next = r->next;
  else l.first = r->next;
  if (r->next) r->next->prev = r->prev;
  else l.last = r->prev;
  r->prev = nullptr;
  r->next = nullptr;
}

// Puts r after `after`, or first when `after` is null.
template <typename T>
void list_insert_after(reclist<T> l, T* after, T* r) {
  r->prev = after;
  r->next = after ? after->next : l.first;
  if (r->next) r->next->prev = r;
  else l.last = r;
  if (after) after->next = r;
  else l.first = r;
}

// Links the n records of an array into a list in the array's order.
template <typename T>
void list_relink(T** a, int n, T*& first, T*& last) {
  for (int i = 0; i < n; ++i) {
    a[i]->prev = i ? a[i - 1] : nullptr;
    a[i]->next = i + 1 < n ? a[i + 1] : nullptr;
  }
  first = n ? a[0] : nullptr;
  last = n ? a[n - 1] : nullptr;
}

template <typename T>
int list_count(const T* r) {
  int n = 0;
  for (; r; r = r->next) ++n;
  return n;
}

rectblock* new_rectblock(rectblock* parent);
void add_rectblock(int mode, rectblock* block, rectblock* parent);
sectionblock* new_section(sectionblock* section);
sectionblock* new_ntsection(sectionblock* section);
void add_section(seclist head, sectionblock* s);
void transfer_block(int fromMode, int toMode, rectblock* block, rectblock* from, rectblock* to);

void remove_textblock(rectblock* block, rectblock* parent);
void remove_nontextblock(rectblock* block, rectblock* parent);
void remove_section(seclist head, sectionblock* s);
void remove_white(rectblock* component, white* w);
void remove_line_from_sec(sectionline* line, sectionblock* section);
void remove_block_from_line(rectblock* block, sectionline* line);
void remove_block_from_sec(rectblock* block, sectionblock* section);
void remove_block(blocklist head, rectblock* block);

int count_block(const rectblock* list);
int count_section(const sectionblock* list);
int count_white(const white* list);
