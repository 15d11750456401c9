/*
 * Names the non-text children of a parent and works down into them. The search sweeps the list
 * until each child carries the done mark: a child is classified, measured, named from its whites
 * and densities, searched inside and divided into regions, and these are searched by the same
 * function again. Passes over the whole parent follow, for broken tables, little groups, gaps,
 * unknowns and line splits. Naming and contents need the whites still attached to the component,
 * since building regions hands them over. The size thresholds are shared by the page and worked
 * out on first use.
 */
#include "NonTextSearch.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "BlockSelection.h"
#include "BlockTable.h"
#include "ComponentMeasures.h"
#include "FirstLevel.h"
#include "FrameTables.h"
#include "Geometry.h"
#include "HalftoneText.h"
#include "InvisibleLines.h"
#include "LineSplits.h"
#include "LittleGroups.h"
#include "Nesting.h"
#include "NonTextClassification.h"
#include "PendingStages.h"
#include "RecordLists.h"
#include "RecordSorts.h"
#include "SlantedLines.h"
#include "TableCells.h"
#include "TableChecks.h"
#include "TextDiscrimination.h"
#include "TextRecovery.h"
#include "UnknownComponents.h"
#include "UnknownRecheck.h"
#include "WhiteDivision.h"
#include "WhiteSearch.h"
#include "WhiteTables.h"
#include "bm.h"

namespace {

constexpr uint32_t kSpecCellTables = 0x10, kSpecWideWhites = 0x20, kSpecHalftoneDots = 0x40;
constexpr uint32_t kSpecWhiteTables = 0x100, kSpecFrameCells = 0x1000, kSpecNoRuledTables = 0x400000;
constexpr int kFewChildren = 20, kCrowdedArea = 100;

int v_th1, h_th1, v_th2, h_th2;

bool IsLine(uint16_t k) { return !(k & kKindUnclassified) && (k & (kKindHLine | kKindVLine)); }
bool IsTable(uint16_t k) { return !(k & kKindUnclassified) && (k & kKindTable); }
bool IsPicture(uint16_t k) { return !(k & kKindUnclassified) && (k & kKindPicture); }
int Whites(const rectblock* e) { return count_white(e->whiteHead); }

void PageThresholds() {
  // A block_inside of -1 means the thresholds are still to be worked out; they then stand until it
  // is set back to -1. On a small-text page a MAXFONT_VRI of 300 gives v_th1 = 200, while v_th2
  // stays at 1500.
  if (block_inside != -1) return;
  bool smallText = total_text >= 400 && std::min(text_length, text_width) < 10 * HSFONT2;
  v_th1 = smallText ? 2 * MAXFONT_VRI / 3 : MAXFONT_VRI;
  h_th1 = smallText ? 4 * MAXFONT_HRI / 5 : MAXFONT_HRI;
  v_th2 = 5 * MAXFONT_VRI;
  h_th2 = 5 * MAXFONT_HRI;
  block_inside = 1;
}

// The number of whites from which Name tries e as a table. A child of the root wider or higher
// than 95 percent of it gets a limit of its own, as a frame around the page would otherwise reach
// the common limit easily.
int MinWhites(const rectblock* p, const rectblock* e) {
  if (!(spm_flag & (kSpecCellTables | kSpecWideWhites | kSpecHalftoneDots))) return 4;
  const rectblock* root = root_rectblock;
  if (p == root && (e->width * 20 > root->width * 19 || e->height * 20 > root->height * 19)) {
    if (!(spm_flag & kSpecHalftoneDots)) return 8;
    return e->width * 4 >= root->width && e->height * 4 >= root->height ? 8 : 1;
  }
  if (spm_flag & kSpecHalftoneDots) return 1;
  return spm_flag & kSpecWideWhites ? 2 : 4;
}

// The width and height a child is measured against: a region's white area, else the parent.
void Room(const rectblock* p, int* w, int* h) {
  *w = p->width;
  *h = p->height;
  if (p->kind == kKindRegion && p->whiteHead) {
    *w = p->whiteHead->width;
    *h = p->whiteHead->height;
  }
}

// Whether e is worth analysing at all. For document types 0 and 1 a child is refused only if it is
// small in one direction, within the largest font size in both, and under half the room in width
// (type 0) or height (type 1). Type 2 looks at the font limits alone.
bool Large(const rectblock* p, const rectblock* e) {
  int pw, ph, w = e->width, h = e->height;
  Room(p, &pw, &ph);
  bool smallish = h <= MAXFONT_VRI / 2 || w <= MAXFONT_HRI / 2;
  switch (DOCUMENT_T) {
    case 2: return h > MAXFONT_VRI || w > MAXFONT_HRI;
    case 0: return !(smallish && 2 * w < pw && h <= MAXFONT_VRI && w <= MAXFONT_HRI);
    case 1: return !(smallish && 2 * h < ph && w <= MAXFONT_HRI && h <= MAXFONT_VRI);
    default: return true;
  }
}

// Run ends are inclusive, hence the + 1: runs 10 to 14 and 20 to 20 make 6 pixels. Missing rows
// count as 0.
int64_t RunTotal(uint16_t** rows, int height) {
  int64_t n = 0;
  for (int i = 0; rows && i < height; ++i)
    for (int k = 0; k < rows[i][0]; ++k) n += rows[i][3 + 2 * k] - rows[i][2 + 2 * k] + 1;
  return n;
}

// A white with sub-areas is measured through them; its own rows are left out, so nothing is
// counted twice.
int64_t WhiteSize(const white* w) {
  if (!w->subCount) return RunTotal(w->rows, w->height);
  int64_t n = 0;
  for (int k = 0; k < w->subCount; ++k) n += RunTotal(w->subAreas[k].rows, w->subAreas[k].height);
  return n;
}

// Unlinks the whites and resets their count; the white records themselves are not released here.
void DropWhites(rectblock* e) {
  e->whiteHead = e->whiteTail = nullptr;
  e->innerGroups = 0;
}

// With bit 0x10 of `spm_flag`: whites whose cell range spans at least a twelfth of an inch.
int WideCells(const rectblock* e) {
  int n = 0;
  for (const white* w = e->whiteHead; w; w = w->next)
    if (w->lastColumn - w->firstColumn + 1 >= HSFONT05 && w->lastRow - w->firstRow + 1 >= VSFONT05) ++n;
  return n;
}

// Settles the kind of e from its number of whites. Below wmin it can only be a slanted line or be
// judged by density; from wmin on the table tests come first, and density decides what they leave
// over. Frames that turn out mostly black end as halftones.
void Name(rectblock* p, rectblock* c, rectblock* e, int wmin) {
  int n = Whites(e);
  if (n < wmin) {
    if (!(e->kind == kKindFrameTable && e->blackPercent < 50)) {
      slant_line(e);
      // detect_pic_grey overwrites the kind without looking at it, so a table or line already
      // found is kept away from it.
      if (!(e->kind & (kKindTable | kKindHLine | kKindVLine))) detect_pic_grey(e, p, v_th1, h_th1, v_th2, h_th2);
    }
  } else {
    int filled = 0;
    fill_white_into_rect(e, &filled);
    // The strict table test needs whites that cover at least 60 percent of their common box, and a
    // component that is not the copy inside a head block.
    if (filled < 60 || e != c) {
      if_broken_table(e);
    } else if (!if_table(e)) {
      recover_combined_white(e);
      if_broken_table(e);
    } else if (n >= 30 || table_edge_thin(e)) {
      // Passing if_table is not enough: it also takes 30 whites, thin edges or, with the cell
      // option, wmin whites of a fair size.
      e->kind = kKindTable;
    } else if ((spm_flag & kSpecCellTables) && WideCells(e) >= wmin) {
      e->kind = kKindTable;
    }
    if (!IsTable(e->kind)) {
      slant_line(e);
      bool frameKept = (spm_flag & kSpecWideWhites) && e->kind == kKindFrameTable;
      if (!IsLine(e->kind) && !frameKept) detect_pic_grey(e, p, v_th1, h_th1, v_th2, h_th2);
    }
    if (e->kind == kKindPicture || e->kind == kKindUnclassified || e->kind == kKindHalftone) recover_combined_white(e);
  }
  if (e->kind == kKindFrameTable) {
    // Above 79 percent black the frame is a halftone outright; from 50 to 79 it must also be under
    // three font sizes in one direction and hold only small light marks.
    if (e->blackPercent > 79) e->kind = kKindHalftone;
    else if (e->blackPercent >= 50 && (e->height < 3 * VSFONT || e->width < 3 * HSFONT) && simple_reversed_box(e))
      e->kind = kKindHalftone;
  }
  if ((spm_flag & kSpecHalftoneDots) && e->kind == kKindUnclassified)
    for (const white* w = e->whiteHead; w; w = w->next)
      if (w->height > VSFONT2 && w->width > HSFONT2) {
        e->kind = kKindPicture;
        break;
      }
  // Tested last: without a white area there is no inside to search, so the component cannot stay a
  // frame.
  if (e->kind == kKindFrameTable && !e->whiteHead) e->kind = kKindHalftone;
}

// Text children of a picture counted per white area before the search renumbered them.
void GroupPicture(rectblock* e, int before, int wmin) {
  // pub_list1 serves as a scratch counter indexed by white number, and entry before is written
  // too, so before must stay under LIST_SIZE.
  if (before <= 0 || before >= LIST_SIZE) return;
  std::fill(pub_list1, pub_list1 + before + 1, int16_t(0));
  for (const rectblock* t = e->textHead; t; t = t->next)
    if (t->groupIndex >= 1 && t->groupIndex <= before && pub_list1[t->groupIndex] < 32767) ++pub_list1[t->groupIndex];
  // One area with more than 100 text children is enough to leave the picture ungrouped.
  for (int i = 1; i <= before; ++i)
    if (pub_list1[i] > kCrowdedArea) return;
  int left = Whites(e);
  // Grouped means the search left fewer than half of the whites, yet at least wmin. With 10 before
  // and wmin 4, 4 left sets the flag and 5 do not.
  if (2 * left < before && left >= wmin) e->flags |= kCompGrouped;
}

// Each component takes the number of the white area that holds it.
void Renumber(rectblock* e) {
  // Relies on each text child's whiteTail pointing at the white that holds it, so it must run
  // before Contents clears those pointers.
  uint16_t k = 0;
  for (white* w = e->whiteHead; w; w = w->next) w->number = ++k;
  e->innerGroups = int16_t(k);
  for (rectblock* t = e->textHead; t; t = t->next)
    if (t->whiteTail) t->groupIndex = t->whiteTail->number;
}

// Searches the inside of e and corrects its kind by what is found there. False tells Analyse to
// stop: e is a halftone or some other kind without contents to divide.
bool Contents(rectblock* e, uint8_t** image, uint16_t** longRuns, outline_entry* collector, int wmin) {
  if (e->kind == kKindHalftone) {
    // One that held text is a grey picture now, its regions built from that text below.
    text_from_hpic(e, image, longRuns, collector);
    return e->kind == kKindPicture;
  }
  if (!(e->kind & (kKindPicture | kKindTable)) && e->kind != kKindFrameTable) return false;
  if (e->kind == kKindFrameTable && Whites(e) > 1 && b6_check_f2t_ok(e)) e->kind = kKindTable;
  if (!(spm_flag & (kSpecNoRuledTables | kSpecFrameCells)) && IsTable(e->kind)) b5_rearrange_whites(e);
  // Counted ahead of search_block_in_block, which can change the white list; GroupPicture compares
  // the two counts.
  int before = Whites(e);
  if (e->blackPercent != 100) search_block_in_block(e, image, longRuns, collector);
  if (IsPicture(e->kind)) GroupPicture(e, before, wmin);
  // A table needs cells: with no whites left it becomes a picture, and so does a grouped one whose
  // cells are mostly unfilled.
  if (IsTable(e->kind) && !e->whiteHead) {
    e->kind = kKindPicture;
    recover_combined_white(e);
  } else if (IsTable(e->kind) && (e->flags & kCompGrouped) && !most_cell_filled(e)) {
    e->kind = kKindPicture;
    recover_combined_white(e);
    Renumber(e);
  }
  // For a text child this pointer was only the link to its white area. Renumber has used it by
  // now, and left in place it would look like the tail of a white list of the child's own.
  for (rectblock* t = e->textHead; t; t = t->next) t->whiteTail = nullptr;
  if (e->kind == kKindPicture && if_halftone(e) == kKindHalftone) {
    e->kind = kKindHalftone;
    // The marks are the dots of the halftone, so they are dropped instead of being read as text.
    e->textHead = e->textTail = nullptr;
    e->textCount = 0;
  }
  if (e->kind != kKindHalftone) {
    // rearrange_rectblock stops at the first sibling that starts lower down, so the list has to be
    // in y0 order before it runs.
    if (Whites(e) > 1) bbsort_blocklink(&e->textHead, &e->textTail, offsetof(rectblock, y0));
    rearrange_rectblock(e);
  }
  int n = Whites(e);
  if (e->kind == kKindFrameTable && (n == 2 || n == 3) && test_frame_for_table(e)) e->kind = kKindTable;
  return true;
}

bool Elongated(const rectblock* t) {
  return t->height > VSFONT2 && t->width > HSFONT2 && size_diff_long(t->width, t->height) > 20;
}

// Mean size of a record's text children, in tenths.
void OwnMeans(rectblock* r) {
  // Heights 10 and 11 give 210 / 2 = 105, that is 10.5 pixels; a record without text gets 0 for
  // both means.
  int64_t h = 0, w = 0;
  int n = 0;
  for (const rectblock* t = r->textHead; t; t = t->next, ++n) h += t->height, w += t->width;
  r->measure1 = uint16_t(n ? h * 10 / n : 0);
  r->measure2 = uint16_t(n ? w * 10 / n : 0);
}

// Whether an area of a mostly empty component holds something like text. q counts children that
// are big both ways or mere specks. More than five children pass regardless of q; with five at
// most one may be odd, and a single child fails because q < 0 cannot hold.
bool PassesTest(const rectblock* r) {
  if (!r->textHead) return false;
  int x0 = r->textHead->x0, x1 = r->textHead->x1, y0 = r->textHead->y0, y1 = r->textHead->y1, m = 0, q = 0;
  for (const rectblock* t = r->textHead; t; t = t->next) {
    x0 = std::min<int>(x0, t->x0), x1 = std::max<int>(x1, t->x1);
    y0 = std::min<int>(y0, t->y0), y1 = std::max<int>(y1, t->y1);
    ++m;
    if ((t->height > 2 * VSFONT && t->width > 2 * HSFONT) || (t->height <= VSPOINTI && t->width <= HSPOINTI)) ++q;
  }
  bool span = y1 - y0 + 1 >= MAXFONT_VRI / 2 || x1 - x0 + 1 > MAXFONT_HRI / 2;
  bool size = r->height >= MAXFONT_VRI || r->width >= MAXFONT_HRI;
  return span && size && (m > 5 || q < m / 2);
}

// A picture's white area with a single text child: only a real mark makes it a region.
bool SingleMarkRegion(const rectblock* e, rectblock* r, uint8_t** image) {
  if (!IsPicture(e->kind) || r->textCount != 1) return true;
  rectblock* t = r->textHead;
  if (t->height < HSFONT && t->width < HSFONT) return false;
  // A head block has given its outline to its copy, the first of its text children, so the copy is
  // what gets measured.
  rectblock* d = is_headblock(t) && t->textHead ? t->textHead : t;
  if (!d->rows) return true;
  block_density(image, d);
  // A mark that is black throughout does not make a region.
  return d->blackPercent != 100;
}

// Gives each white area of e a region record and moves the children with that area's number into
// it. White k of the list goes with rec[k - 1], so groupIndex must match the list order on entry.
// Records that hold something and pass the checks become non-text children of e; the whites leave
// e in either case.
void BuildRegions(rectblock* e, uint8_t** image) {
  if (!e->textHead && !e->nonTextHead) {
    e->kind = kKindPicture;
    DropWhites(e);
    return;
  }
  // A lone text child over half as high and half as wide as e is too big for text. It moves to the
  // non-text list and is reset to unclassified, because nontext_classify skips anything that has a
  // kind.
  if (e->textHead && e->textHead == e->textTail && 2 * e->textHead->height > e->height &&
      2 * e->textHead->width > e->width) {
    rectblock* t = e->textHead;
    transfer_block(1, 0, t, e, e);
    t->kind = kKindUnclassified;
    if (is_headblock(t))
      for (rectblock* r = t->textHead; r; r = r->next)
        if ((r->flags & kCompRoleMask) == kCompCopy) {
          // Examine looks for the copy at the head of the non-text list, so it has to move there
          // along with its head block.
          transfer_block(1, 0, r, t, t);
          break;
        }
  }
  const int n = Whites(e);
  if (n <= 0) return;
  // List heads and counters are used below without being set, so the records must arrive zeroed.
  rectblock* rec = bm_block_rect(size_t(n));
  std::vector<white*> area(static_cast<size_t>(n));
  {
    int k = 0;
    // The whites are gathered first because their links are cut below, after which the list can no
    // longer be walked.
    for (white* w = e->whiteHead; w && k < n; w = w->next) area[size_t(k++)] = w;
  }
  int placed = 0, elongated = 0;
  std::vector<rectblock*> stay;  // children without an area stay with e
  for (rectblock* t = e->textHead; t;) {
    // Read before the append, which relinks t into the region's list.
    rectblock* next = t->next;
    if (t->groupIndex >= 1 && t->groupIndex <= n) {
      rectblock* r = &rec[t->groupIndex - 1];
      list_append(text_list(r), t);
      ++r->textCount;
      ++placed;
      if (Elongated(t)) ++elongated;
    } else {
      stay.push_back(t);
    }
    t = next;
  }
  std::vector<rectblock*> stayNonText;
  for (rectblock* t = e->nonTextHead; t;) {
    rectblock* next = t->next;
    if (t->groupIndex >= 1 && t->groupIndex <= n) {
      list_append(nontext_list(&rec[t->groupIndex - 1]), t);
      ++placed;
    } else {
      stayNonText.push_back(t);
    }
    t = next;
  }
  for (int k = 0; k < n; ++k) {
    rectblock* r = &rec[k];
    white* w = area[size_t(k)];
    w->prev = w->next = nullptr;
    r->whiteHead = r->whiteTail = w;
    copy_box(w, r);
  }
  // The table indexes lists that are rebuilt here, so it cannot be kept.
  e->blockTable = nullptr;
  e->whiteHead = e->whiteTail = nullptr;
  e->textHead = e->textTail = e->nonTextHead = e->nonTextTail = nullptr;
  e->textCount = 0;
  for (rectblock* t : stay) list_append(text_list(e), t), ++e->textCount;
  for (rectblock* t : stayNonText) list_append(nontext_list(e), t);

  // With fewer than 20 children placed, of which more than half are elongated, no region is
  // attached: 4 of 7 is enough. The children already moved leave e together with their records.
  bool dropped = placed < kFewChildren && 2 * elongated > placed;
  bool tested = false;
  if (!dropped && n > 2) {
    int holding = 0, crowded = 0;
    for (int k = 0; k < n; ++k) {
      const rectblock* r = &rec[k];
      bool holds = r->textHead != nullptr;
      for (const rectblock* t = r->nonTextHead; t && !holds; t = t->next)
        holds = t->height > 2 * MAXFONT_VRI && t->width > 2 * MAXFONT_HRI;
      if (holds) ++holding;
      if (r->textCount >= kFewChildren) ++crowded;
    }
    // Areas are checked one by one when fewer than half hold anything and none has 20 text
    // children. With 10 areas, 4 holding give 8 < 10 and the check is on; 5 switch it off.
    tested = 2 * holding < n && !crowded;
  }
  if (tested && e->kind == kKindFrameTable) e->kind = kKindPicture;
  int16_t kept = 0;
  if (!dropped) {
    // With a single area its text is that of e, so means already present on e are passed on
    // instead of being worked out again.
    bool singleMean = n == 1 && e->measure1;
    for (int k = 0; k < n; ++k) {
      rectblock* r = &rec[k];
      if (!r->textHead && !r->nonTextHead) continue;
      if (tested && !PassesTest(r)) continue;
      if (!SingleMarkRegion(e, r, image)) continue;
      r->kind = kKindRegion;
      // Only kept regions are numbered, so the numbers run from 1 without gaps. The children take
      // the new number because their old one referred to the white list.
      r->groupIndex = uint16_t(++kept);
      for (rectblock* t = r->textHead; t; t = t->next) t->groupIndex = r->groupIndex;
      for (rectblock* t = r->nonTextHead; t; t = t->next) t->groupIndex = r->groupIndex;
      if (singleMean) {
        r->measure1 = e->measure1;
        r->measure2 = e->measure2;
      } else {
        OwnMeans(r);
      }
      make_blk_table(r);
      list_append(nontext_list(e), r);
    }
  }
  e->innerGroups = kept;
}

void ThickLinePieces(rectblock* p, rectblock* x, uint8_t** image) {
  // A slanted line qualifies while its box is at most twice as high as its longest vertical run:
  // with maxVertical 6 a box 12 high passes and one 13 high does not. The vertical case mirrors
  // this with widths.
  if ((x->kind == kKindHLine && x->height > VSPOINTI) ||
      (x->kind == kKindSlantedHLine && x->height <= 2 * x->maxVertical && x->height > VSPOINTI))
    collect_thick_hline(p, x, image);
  else if ((x->kind == kKindVLine && x->width > HSPOINTI) ||
           (x->kind == kKindSlantedVLine && x->width <= 2 * x->widestRow && x->width > HSPOINTI))
    collect_thick_vline(p, x, image);
}

// Steps on e, the child itself or its copy: naming, contents and the recursion.
void Analyse(rectblock* p, rectblock* c, rectblock* e, uint8_t** image, uint16_t** longRuns, outline_entry* collector) {
  if (IsLine(e->kind)) return;
  int wmin = MinWhites(p, e);
  if (e->kind != kKindFrameTable) {
    bool analysed = Large(p, e) || ((spm_flag & kSpecHalftoneDots) && e->whiteHead);
    if (!analysed) return;
  }
  if (e->height < 3 || e->width < 3) {
    // Height is tested first, so a 2 by 2 speck becomes a horizontal line.
    e->kind = e->height < 3 ? kKindHLine : kKindVLine;
    return;
  }
  PageThresholds();
  // A share of 0 is taken as not yet measured.
  if (!(e->blackPercent && e->fillPercent))
    density_of_object(e, longRuns, image, nullptr, nullptr, nullptr, nullptr, nullptr, collector);
  if (Whites(e) > 2 * LIST_SIZE) {
    // Too many whites to work with. The value 100 is also what Contents checks before searching
    // inside, so dropping the whites switches that search off as well.
    e->blackPercent = e->fillPercent = 100;
    DropWhites(e);
  }
  if (spm_flag & kSpecWhiteTables) {
    mextract_tables(e, p);
    // The mark is only left on e here; removal waits until the sweep over the parent's list has
    // ended.
    if (e->flags & kCompDroppedByTables) return;
  }
  // One more than the number of whites sends Name down its short branch, so a frame around most of
  // the page is not tried as a table.
  if ((spm_flag & kSpecHalftoneDots) && e->kind == kKindFrameTable && e->whiteHead && chk_big_frame(e))
    wmin = Whites(e) + 1;
  Name(p, c, e, wmin);
  if (!Contents(e, image, longRuns, collector, wmin)) return;

  if (e != c && (e->kind & (kKindPicture | kKindHalftone | kKindTable))) {
    // The container takes on the kind found for its copy. The mask clears the unclassified bit,
    // without which IsTable and IsPicture would refuse c.
    c->kind = uint16_t((c->kind | (e->kind & (kKindPicture | kKindHalftone | kKindTable))) & 0x7FFF);
    c->flags |= e->flags & kCompGrouped;
  }
  if (e->kind == kKindPicture && !(e->flags & kCompGreyPicture)) if_JSOLID(c);
  if (e->kind == kKindFrameTable || IsPicture(e->kind) || IsTable(e->kind)) {
    // Runs while the text is still gathered on e; BuildRegions then spreads it over the regions.
    text_discriminate(e, image);
    if (e->innerGroups && !IsTable(e->kind)) BuildRegions(e, image);
    bool regions = e->nonTextHead && e->nonTextHead->kind == kKindRegion;
    if (regions && !IsTable(e->kind) && (e->kind == kKindFrameTable || IsPicture(e->kind)))
      for (rectblock* r = e->nonTextHead; r; r = r->next)
        if (r->kind == kKindRegion) firstlevelnontextsearch(r, image, longRuns, collector);
    if (IsTable(e->kind)) {
      firstlevelnontextsearch(e, image, longRuns, collector);
      table_group(e, image);
    }
    if (e->kind == kKindFrameTable || e->kind == (kKindFrameTable | kKindPicture) || IsPicture(e->kind))
      firstlevelnontextsearch(e, image, longRuns, collector);
  }
}

void Examine(rectblock* p, rectblock* c, uint8_t** image, uint16_t** longRuns, outline_entry* collector) {
  // The loop goes round again only when a head block gives way to its copy and that copy has no
  // kind yet.
  for (;;) {
    nontext_classify(image, c, p, longRuns, collector);
    rectblock* e = nullptr;
    rectblock* first = c->nonTextHead;
    // A childless component is analysed itself; for a head block whose first non-text child is its
    // bare copy, the copy is analysed in its place.
    if (!c->textHead && !first) e = c;
    else if (!(is_headblock(c) && c->kind == kKindHalftone) && first && !first->textHead && !first->nonTextHead &&
             (first->flags & kCompRoleMask) == kCompCopy)
      e = first;  // a region's own children are searched with the region, never in its name
    if (e) Analyse(p, c, e, image, longRuns, collector);
    ThickLinePieces(p, e ? e : c, image);
    if (is_headblock(c) && !(e && IsTable(e->kind) && (e->flags & kCompGrouped))) {
      if (c->kind == kKindHalftone) {
        hpic_square(p, c);
        if (!is_headblock(c) || (c->flags & 0x60) == 0x60) break;
      }
      // one_nontext_contained acts only when no text children are left, so this has to come first.
      if (c->textHead) text_recover(p, c, image);
      rectblock* r = one_nontext_contained(c, p);
      if (r != c) {
        if (r->kind == kKindUnclassified) {
          // From here c is the record that now stands in the parent's list, so the mark at the end
          // lands on the right one.
          c = r;
          continue;
        }
        c = r;
      }
    }
    break;
  }
  // Without this mark the sweep in firstlevelnontextsearch would find the child again each time
  // and not end.
  c->sortMark2 = kSearchDone;
}

// Black over the whole box: the measure's own share when it was measured, else the count.
bool Solid(uint8_t** image, rectblock* x) {
  if (x->fillPercent) return x->fillPercent >= 100;
  block_density(image, x);
  int64_t box = int64_t(x->width) * x->height;
  return box && int64_t(x->blackCount) * 100 / box >= 100;
}

void SplitLines(rectblock* p, uint8_t** image) {
  // The splitters are handed p and may change its list, so the walk goes over a snapshot; pieces
  // they add are not split in the same pass.
  std::vector<rectblock*> lines;
  for (rectblock* x = p->nonTextHead; x; x = x->next) lines.push_back(x);
  constexpr uint16_t kTopMark = 0x200, kBottomMark = 0x100;
  using Split = void (*)(rectblock*, rectblock*);
  for (rectblock* x : lines) {
    if (x->kind & kKindUnclassified) continue;
    bool horizontal = x->kind & kKindHLine;
    if (!horizontal && !(x->kind & kKindVLine)) {
      if (x->kind == kKindFrameTable && !(x->flags & kCompLineDrawing) && x->rows) split_frame_vattach(x, p);
      continue;
    }
    // The bit 0x200 marks the side whose edge is straight: the line lies there.
    int across = horizontal ? x->height : x->width, least = (horizontal ? VSFONT05 : HSFONT05) + 1;
    Split top = horizontal ? split_top_of_line : split_left_of_line;
    Split bottom = horizontal ? split_bottom_of_line : split_right_of_line;
    // A thin line, one without an outline and one that is solid black have no attachment to cut
    // off; they fall through and merely lose their mark bits.
    if (across > least && x->rows && !Solid(image, x)) {
      if (x->kind & kTopMark) {
        top(x, p);
        continue;
      }
      if (x->kind & kBottomMark) {
        bottom(x, p);
        continue;
      }
    }
    x->kind = uint16_t(x->kind & ~(kTopMark | kBottomMark));
  }
}

}  // namespace

// Searches the non-text children of p, then runs the passes that need them all named. Examining
// one child may add others to the list, so sweeps repeat until one meets only marked children.
void firstlevelnontextsearch(rectblock* p, uint8_t** image, uint16_t** longRuns, outline_entry* collector) {
  for (bool any = true; any;) {
    any = false;
    for (rectblock* c = p->nonTextHead; c;) {
      rectblock* next = c->next;
      if (c->sortMark2 != kSearchDone) {
        any = true;
        Examine(p, c, image, longRuns, collector);
      }
      c = next;
    }
  }
  if ((spm_flag & kSpecWhiteTables) && !(spm_flag & kSpecFrameCells))
    for (rectblock* c = p->nonTextHead; c;) {
      rectblock* next = c->next;
      // Taken out only now, when no sweep is walking the list any more.
      if (c->flags & kCompDroppedByTables) remove_nontextblock(c, p);
      c = next;
    }
  for (rectblock* c = p->nonTextHead; c;) {
    rectblock* next = c->next;
    // The grouped table may be the child itself or the first non-text child of a head block; in
    // the second case the head block is passed along too.
    rectblock* t = IsTable(c->kind) && (c->flags & kCompGrouped) ? c : nullptr;
    if (!t && is_headblock(c) && c->nonTextHead && IsTable(c->nonTextHead->kind) &&
        (c->nonTextHead->flags & kCompGrouped))
      t = c->nonTextHead;
    if (t) arrange_broken_table(p, t == c ? nullptr : c, t);
    c = next;
  }
  // Comes ahead of the other passes because the lines it forms join the non-text children, where
  // SplitLines then meets them.
  if (!IsTable(p->kind)) make_little_group(p, image);
  make_gap(p, image);
  check_unknown_image(p);
  check_unknown(p, image);
  SplitLines(p, image);
  for (rectblock* c = p->nonTextHead; c; c = c->next)
    if (IsPicture(c->kind)) make_pic_gap(p, c);
  rearrange_invisible_line(p);
}

// Decides between picture and halftone for a component large by the given thresholds, by its share
// of the parent or by the document type. Anything smaller keeps its kind.
void detect_pic_grey(rectblock* e, const rectblock* p, int vth1, int hth1, int vth2, int hth2) {
  int w = e->width, h = e->height;
  bool large = Whites(e) > 8 || (h >= vth1 && w >= hth1) ||
               (2 * h > p->height && (w > HSFONT2 || e->blackPercent > 98)) ||
               (2 * w > p->width && (h > VSFONT2 || e->blackPercent > 98));
  if (!large) {
    if (DOCUMENT_T == 2) large = (h > vth2 && w > MAXFONT_HRI / 2) || (w > hth2 && h > MAXFONT_VRI / 2);
    else if (DOCUMENT_T == 1) large = w > MAXFONT_HRI;
    else if (DOCUMENT_T == 0) large = h > MAXFONT_VRI;
  }
  if (!large) return;
  int longRows = e->measure1, meanBlack = e->measure3, meanWhite = e->measure4;
  if (meanWhite == 0) {
    e->kind = e->fillPercent > 30 && longRows > 30 ? kKindHalftone : kKindPicture;
    return;
  }
  // Long white runs with few long rows mean a picture: a mean white of 12 against a mean black of
  // 8 with 20 long rows takes this branch. Otherwise more than half black makes a halftone.
  if ((meanWhite > meanBlack && longRows <= 29) || (e->fillPercent <= 30 && longRows <= 30)) e->kind = kKindPicture;
  else e->kind = e->blackPercent > 50 ? kKindHalftone : kKindPicture;
}

void fill_white_into_rect(const rectblock* e, int* percent) {
  *percent = 0;
  // A white with sub-areas is represented by those instead of by its own rows. Without whites the
  // result stays 0.
  std::vector<const white*> areas;
  for (const white* w = e->whiteHead; w; w = w->next) {
    if (!w->subCount) areas.push_back(w);
    for (int k = 0; k < w->subCount; ++k) areas.push_back(&w->subAreas[k]);
  }
  if (areas.empty()) return;
  int x0 = areas[0]->x0, x1 = areas[0]->x1, y0 = areas[0]->y0, y1 = areas[0]->y1;
  for (const white* w : areas) {
    x0 = std::min<int>(x0, w->x0), x1 = std::max<int>(x1, w->x1);
    y0 = std::min<int>(y0, w->y0), y1 = std::max<int>(y1, w->y1);
  }
  int W = x1 - x0 + 1, H = y1 - y0 + 1;
  // Painting into a mask counts overlapping areas once.
  std::vector<uint8_t> m(size_t(W) * H, 0);
  for (const white* w : areas)
    for (int i = 0; w->rows && i < w->height; ++i) {
      const uint16_t* row = w->rows[i];
      if (!row[0]) continue;
      int from = row[2], to = row[1 + 2 * row[0]];
      // Each row is filled from its first start to its last end, so gaps between runs count as
      // white: runs 10 to 20 and 30 to 40 fill 31 pixels.
      std::fill(m.begin() + (w->y0 + i - y0) * W + (from - x0), m.begin() + (w->y0 + i - y0) * W + (to - x0) + 1,
                uint8_t(1));
    }
  int64_t filled = std::count(m.begin(), m.end(), uint8_t(1));
  *percent = int(filled * 100 / (int64_t(W) * H));
}

int simple_reversed_box(const rectblock* e) {
  int64_t area = RunTotal(e->rows, e->height), total = 0, largest = 0;
  if (area <= 0) return 0;
  for (const white* w = e->whiteHead; w; w = w->next) {
    int64_t s = WhiteSize(w);
    total += s;
    largest = std::max(largest, s);
  }
  // The whites must cover under 30 percent of the outline, and the largest under two thirds of
  // them. For an outline of 1000 pixels, whites of 120, 100 and 60 pass: 280 is below 300 and 360
  // below 560. With no whites, 0 < 0 fails.
  return total * 100 < 30 * area && 3 * largest < 2 * total;
}

// Whether e is a big frame around one dominant white area. Both its own box and the common box of
// its whites must reach three quarters of the root in one direction and twice the largest font
// size in both.
int chk_big_frame(const rectblock* e) {
  const rectblock* root = root_rectblock;
  auto big = [&](int w, int h) {
    return (4 * w >= 3 * root->width || 4 * h >= 3 * root->height) && w >= 2 * MAXFONT_HRI && h >= 2 * MAXFONT_VRI;
  };
  if (!e->whiteHead || !big(e->width, e->height)) return 0;
  int x0 = e->whiteHead->x0, x1 = e->whiteHead->x1, y0 = e->whiteHead->y0, y1 = e->whiteHead->y1;
  for (const white* w = e->whiteHead; w; w = w->next) {
    x0 = std::min<int>(x0, w->x0), x1 = std::max<int>(x1, w->x1);
    y0 = std::min<int>(y0, w->y0), y1 = std::max<int>(y1, w->y1);
  }
  int uw = x1 - x0 + 1, uh = y1 - y0 + 1;
  if (!big(uw, uh)) return 0;
  if (!(spm_flag & kSpecHalftoneDots) && (5 * uw < 4 * root->width || 5 * uh < 4 * root->height)) return 0;
  int most = 0, wide = 0;
  for (const white* w = e->whiteHead; w; w = w->next) {
    // One white must fill over nine tenths of the common box both ways. In a box of 2000 by 3000,
    // one of 1850 by 2750 does; a second white over a tenth in either direction usually spoils the
    // result.
    if (10 * w->width > 9 * uw && 10 * w->height > 9 * uh) ++most;
    if (w->width > std::max<int>(uw / 10, HSFONT) || w->height > std::max<int>(uh / 10, VSFONT)) ++wide;
  }
  return most == 1 && wide <= 1;
}

void convert_pic_to_hpic(rectblock* c) {
  for (rectblock* x = c->nonTextHead; x; x = x->next) {
    // Recursion goes through regions alone: the children of x are reached only if its first
    // non-text child is a region.
    if (x->nonTextHead && x->nonTextHead->kind == kKindRegion)
      for (rectblock* r = x->nonTextHead; r; r = r->next) convert_pic_to_hpic(r);
    if (x->kind == kKindPicture && (x->flags & kCompGreyPicture)) x->kind = kKindHalftone;
  }
}
