/*
 * Walks a section tree depth first and reports the first inconsistency as text, changing nothing.
 * Check tests a section's own size, components, lines and counts before it descends into its text
 * children and then its non-text ones. Walk proves a linked list sound before other code follows
 * its next pointers. Each string helper returns an empty string for no fault, and its caller
 * passes on the first non-empty one.
 */
#include "TreeCheck.h"

#include <sstream>

namespace {

// Walks first .. last along next, checking each record's prev; the length, or -1.
template <typename T>
int Walk(const T* first, const T* last) {
  // Two nulls are an empty list of length 0; a single null is a broken one.
  if (!first || !last) return first == last ? 0 : -1;
  if (first->prev || last->next) return -1;
  int n = 0;
  const T* prev = nullptr;
  for (const T* r = first; r; prev = r, r = r->next) {
    if (r->prev != prev || ++n > 100000) return -1;
  }
  // The walk must end on the recorded last, which may otherwise be a detached record with a null
  // next.
  return prev == last ? n : -1;
}

std::string Name(const sectionblock* s) {
  std::ostringstream o;
  o << "section kind " << s->kind << " at " << s->x0 << "," << s->y0 << "-" << s->x1 << "," << s->y1;
  return o.str();
}

std::string CheckComponent(const rectblock* c) {
  int n = Walk(c->textHead, c->textTail);
  if (n < 0) return "a component's text list is broken";
  // With no text children the count is not looked at.
  if (c->textHead && n != c->textCount) return "a component's text-child count differs from its list";
  if (Walk(c->nonTextHead, c->nonTextTail) < 0) return "a component's non-text list is broken";
  return {};
}

std::string Covers(const sectionblock* s, const rectblock* c) {
  if (c->x0 < s->x0 || c->x1 > s->x1 || c->y0 < s->y0 || c->y1 > s->y1) return Name(s) + ": a component outside it";
  return CheckComponent(c);
}

std::string Check(const sectionblock* s, int depth) {
  // The root is depth 0, so depth 64 still passes; the limit ends the recursion if a section is
  // reached from below itself.
  if (depth > 64) return "the tree is deeper than 64 levels";
  // Both edges belong to the rectangle: 100 to 160 is 61 wide.
  if (s->width != s->x1 - s->x0 + 1 || s->height != s->y1 - s->y0 + 1) return Name(s) + ": width or height stale";
  int n = Walk(s->compHead, s->compTail);
  if (n < 0) return Name(s) + ": component chain broken";
  for (const rectblock* c = s->compHead; c; c = c->next) {
    std::string f = Covers(s, c);
    if (!f.empty()) return f;
  }
  int lines = Walk(s->lineHead, s->lineTail);
  if (lines < 0) return Name(s) + ": line list broken";
  // Frame tables are excused from the count, but their line list must still be intact.
  if (s->kind != kKindFrameTable && lines != s->lines)
    return Name(s) + ": line count " + std::to_string(s->lines) + ", list " + std::to_string(lines);
  // A section whose components went into its lines counts those.
  int inLines = 0;
  // A line is a stretch of a chain, so the walk stops at its last even where next leads on. The
  // limit covers all of the section's lines together.
  for (const sectionline* l = s->lineHead; l; l = l->next)
    for (const rectblock* c = l->first; c; c = c == l->last ? nullptr : c->next) {
      if (++inLines > 100000) return Name(s) + ": a line's chain misses its last";
      std::string f = Covers(s, c);
      if (!f.empty()) return f;
    }
  // With a chain present, components in lines are tested for position but not counted.
  if (!s->compHead) n = inLines;
  if (n != s->compCount) return Name(s) + ": component count " + std::to_string(s->compCount) + ", components " + std::to_string(n);
  if (Walk(s->textHead, s->textTail) < 0) return Name(s) + ": text list broken";
  if (Walk(s->nonTextHead, s->nonTextTail) < 0) return Name(s) + ": non-text list broken";
  for (const sectionblock* t = s->textHead; t; t = t->next) {
    std::string f = Check(t, depth + 1);
    if (!f.empty()) return f;
  }
  for (const sectionblock* t = s->nonTextHead; t; t = t->next) {
    std::string f = Check(t, depth + 1);
    if (!f.empty()) return f;
  }
  return {};
}

}  // namespace

std::string CheckSectionTree(const sectionblock* root) { return Check(root, 0); }
