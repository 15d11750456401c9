/*
 * Walks the component tree and, at the tables it meets, rebuilds the cells from the page image.
 * For each table mid_h is measured first, because band removal, ruling tests and piece sorting all
 * scale with it. Ink bands then lose their false cells, and the remaining cells are re-traced
 * outside their whites into rows of runs, cleared of long rulings and cut into connected pieces. A
 * table's whites and cells are parallel lists, the n-th white belonging to the n-th cell, so both
 * are walked and shortened together.
 */
#include "CellContents.h"

#include <algorithm>
#include <numeric>
#include <vector>

#include "BlockSelection.h"
#include "ComponentMeasures.h"
#include "DottedLines.h"
#include "FirstLevel.h"
#include "InvisibleLines.h"
#include "RecordLists.h"
#include "bm.h"

// Set by MidHeight for the table being worked on. There is one value at a time, so a nested table
// replaces that of the table around it.
int16_t mid_h;

namespace {

// Bit 0x40 lets likely cells survive in an ink band, and 0x1000 also rebuilds regions inside
// pictures. Either 0x1000 or 0x400000 sends a cell's pieces to SortIntoRulings instead of
// b5_prepare_dotline.
constexpr uint32_t kSpecHalftoneDots = 0x40, kSpecFrameCells = 0x1000, kSpecNoRuledTables = 0x400000;
// A white with this lastColumn ends the walk, both when bands are dropped and when cells are
// rebuilt.
constexpr int16_t kOpenCell = -1;

using Run = std::pair<int, int>;

bool IsTable(uint16_t k) { return !(k & kKindUnclassified) && (k & kKindTable); }

// Row layout: the run count twice, then inclusive first and last columns in pairs. An empty row
// still gets room for one pair.
uint16_t* NewRow(const std::vector<Run>& runs) {
  auto* r = static_cast<uint16_t*>(bm_mem_man(sizeof(uint16_t) * (2 + 2 * std::max<size_t>(runs.size(), 1))));
  r[0] = r[1] = uint16_t(runs.size());
  for (size_t k = 0; k < runs.size(); ++k) {
    r[2 + 2 * k] = uint16_t(runs[k].first);
    r[3 + 2 * k] = uint16_t(runs[k].second);
  }
  return r;
}

std::vector<Run> RowRuns(const uint16_t* r) {
  std::vector<Run> v;
  for (int k = 0; r && k < r[0]; ++k) v.emplace_back(r[2 + 2 * k], r[3 + 2 * k]);
  return v;
}

// With touch 0 runs must share a pixel to merge, with touch 1 adjacent ones merge too: 2-5 and 6-9
// stay apart at 0 and become 2-9 at 1.
std::vector<Run> Merged(std::vector<Run> v, int touch) {
  std::sort(v.begin(), v.end());
  std::vector<Run> out;
  for (const Run& r : v)
    if (!out.empty() && r.first <= out.back().second + touch) out.back().second = std::max(out.back().second, r.second);
    else out.push_back(r);
  return out;
}

// Takes the height whose three-wide histogram window holds the most text components. Heights 10,
// 11, 11, 12, 20 and 20 give 11, whose window counts four. Ties go to the smaller height, and
// without any match mid_h stays at VSPOINTI.
void MidHeight(const rectblock* c) {
  std::vector<int> hist(size_t(c->height) + 2, 0);
  for (const rectblock* cell = c->nonTextHead; cell; cell = cell->next)
    for (const rectblock* t = cell->textHead; t; t = t->next)
      if (t->height < int(hist.size())) ++hist[t->height];
  mid_h = int16_t(VSPOINTI);
  int best = 0;
  for (int k = VSPOINTI + 1; k <= c->height - 2; ++k) {
    int s = hist[size_t(k - 1)] + hist[size_t(k)] + (k + 1 < int(hist.size()) ? hist[size_t(k + 1)] : 0);
    if (s > best) best = s, mid_h = int16_t(k);
  }
}

// Small sub-areas do not make a cell of their own.
bool SmallArea(const white* s) {
  return s->height <= VSPOINTI || s->width <= HSPOINTI || (s->height <= mid_h && s->width <= mid_h);
}

// With bit 0x40 of `spm_flag`: a cell inside an ink band that still looks like a cell.
bool StaysInBand(const rectblock* cell, const white* w) {
  if (!(w->height > VSPOINTI && w->width > HSPOINTI && !(w->height <= mid_h && w->width <= mid_h))) return false;
  // A white without sub-areas needs at least one text component that is not solid black. One with
  // sub-areas needs fewer than half of them small: of four, one small passes and two do not.
  if (!w->subCount) {
    for (const rectblock* t = cell->textHead; t; t = t->next)
      if (t->rows && t->blackPercent != 100) return true;
    return false;
  }
  int small = 0;
  for (int k = 0; k < w->subCount; ++k) small += SmallArea(&w->subAreas[k]);
  return 2 * small < w->subCount;
}

// W collects the white width of each pixel row and H half its run length, so a row with 60 run
// pixels is in a band when its white is 30 or less. A row with neither also counts, since 0 <= 0.
// Where a cell has its own white, that replaces the table's copy.
void DropInkBands(rectblock* c) {
  int y0 = c->y0, h = c->height;
  std::vector<int64_t> W(size_t(h), 0), H(size_t(h), 0);
  const rectblock* cell = c->nonTextHead;
  for (const white* w = c->whiteHead; w; w = w->next, cell = cell ? cell->next : nullptr) {
    auto add = [&](const white* a) {
      for (int y = std::max<int>(a->y0, y0); y <= std::min<int>(a->y1, c->y1); ++y) W[size_t(y - y0)] += a->width;
    };
    if (w->subCount) {
      for (int k = 0; k < w->subCount; ++k) add(&w->subAreas[k]);
    } else if (cell && cell->whiteHead) {
      add(cell->whiteHead);
    } else {
      add(w);
    }
  }
  for (int i = 0; c->rows && i < h; ++i) {
    int64_t n = 0;
    for (const Run& r : RowRuns(c->rows[i])) n += r.second - r.first + 1;
    H[size_t(i)] = n / 2;
  }
  int least = std::max<int>(mid_h, HSFONT05);
  for (int i = 0; i < h;) {
    if (W[size_t(i)] > H[size_t(i)]) {
      ++i;
      continue;
    }
    int s = i;
    while (i < h && W[size_t(i)] <= H[size_t(i)]) ++i;
    // A band no taller than this is left alone, as ordinary rulings and the space between text
    // rows can be that dense.
    if (i - s <= least) continue;
    int b0 = y0 + s, b1 = y0 + i - 1;
    rectblock* x = c->nonTextHead;
    for (white* w = c->whiteHead; w && x;) {
      // Both successors are taken before the removal, which unlinks the pair, and cell and white
      // must go together or the lists fall out of step.
      white* wn = w->next;
      rectblock* xn = x->next;
      if (x->whiteHead && x->whiteHead->lastColumn == kOpenCell) break;
      bool inside = w->y0 >= b0 && w->y1 <= b1;
      if (inside && !((spm_flag & kSpecHalftoneDots) && StaysInBand(x, w))) {
        remove_nontextblock(x, c);
        remove_white(c, w);
        --c->innerGroups;
      }
      w = wn;
      x = xn;
    }
  }
}

// Union of runs that overlap or touch within one pixel in neighbouring rows.
std::vector<std::vector<std::pair<int, Run>>> Pieces(const std::vector<std::vector<Run>>& rows) {
  // Each run is a node, joined to the runs of the row above that it overlaps or meets diagonally:
  // 5-8 above 9-12 connects, above 10-12 does not. The groups come out in the order of their
  // topmost, leftmost run.
  std::vector<std::pair<int, Run>> all;
  std::vector<size_t> start(rows.size() + 1, 0);
  for (size_t y = 0; y < rows.size(); ++y) {
    start[y] = all.size();
    for (const Run& r : rows[y]) all.emplace_back(int(y), r);
  }
  start[rows.size()] = all.size();
  std::vector<size_t> parent(all.size());
  std::iota(parent.begin(), parent.end(), size_t(0));
  auto find = [&](size_t a) {
    while (parent[a] != a) a = parent[a] = parent[parent[a]];
    return a;
  };
  for (size_t y = 1; y < rows.size(); ++y)
    for (size_t i = start[y]; i < start[y + 1]; ++i)
      for (size_t j = start[y - 1]; j < start[y]; ++j) {
        const Run &a = all[i].second, &b = all[j].second;
        if (a.first <= b.second + 1 && b.first <= a.second + 1) {
          size_t ra = find(i), rb = find(j);
          if (ra != rb) parent[std::max(ra, rb)] = std::min(ra, rb);
        }
      }
  std::vector<std::vector<std::pair<int, Run>>> out;
  std::vector<int> index(all.size(), -1);
  for (size_t i = 0; i < all.size(); ++i) {
    size_t r = find(i);
    if (index[r] < 0) index[r] = int(out.size()), out.emplace_back();
    out[size_t(index[r])].push_back(all[i]);
  }
  return out;
}

// Run rows count from y0, the cell's top, while columns are already page positions. The runs must
// not be empty; since they are connected, every row of the piece gets at least one.
rectblock* MakePiece(const std::vector<std::pair<int, Run>>& runs, int y0) {
  int top = runs.front().first, bottom = top, x0 = runs.front().second.first, x1 = runs.front().second.second;
  for (const auto& r : runs) {
    top = std::min(top, r.first), bottom = std::max(bottom, r.first);
    x0 = std::min(x0, r.second.first), x1 = std::max(x1, r.second.second);
  }
  rectblock* p = bm_block_rect(1);
  set_rect(p, x0, y0 + top, x1, y0 + bottom);
  p->rows = static_cast<uint16_t**>(bm_mem_man(sizeof(uint16_t*) * size_t(bottom - top + 1)));
  std::vector<std::vector<Run>> rows(size_t(bottom - top + 1));
  for (const auto& r : runs) rows[size_t(r.first - top)].push_back(r.second);
  for (size_t i = 0; i < rows.size(); ++i) p->rows[i] = NewRow(Merged(rows[i], 0));
  p->flags |= kCompRebuilt;
  return p;
}

// Long runs that stay thin over most of their columns: a ruling through the cell.
void DeleteRulings(rectblock* cell, std::vector<std::vector<Run>>& rows) {
  for (size_t i = 0; i < rows.size(); ++i) {
    std::vector<Run> kept;
    for (const Run& r : rows[i]) {
      int len = r.second - r.first + 1;
      if (len <= 3 * mid_h) {
        kept.push_back(r);
        continue;
      }
      int thin = 0;
      for (int x = r.first; x <= r.second; ++x) {
        // Column entries start at 1, so the cell's left column is entry 1. A column is thin when
        // its vertical extent is at most VSPOINTI.
        int k = x - cell->x0 + 1;
        if (cell->columnRuns[2 * k + 1] - cell->columnRuns[2 * k] + 1 <= VSPOINTI) ++thin;
      }
      // The limit is two thirds of the length: a run of 30 survives with 20 thin columns and is
      // dropped with 21.
      if (thin <= (2 * (len - 1) + 2) / 3) kept.push_back(r);
    }
    rows[i] = kept;
  }
}

void StoreRows(rectblock* cell, const std::vector<std::vector<Run>>& rows) {
  cell->rows = static_cast<uint16_t**>(bm_mem_man(sizeof(uint16_t*) * rows.size()));
  for (size_t i = 0; i < rows.size(); ++i) cell->rows[i] = NewRow(rows[i]);
  // Cleared before measuring so the old rows' maximum does not carry over.
  cell->maxVertical = 0;
  max_vertical(cell);
}

// The option path's judge: a narrow or flat piece beside a wider neighbour that overlaps it
// across more than half its length belongs to that neighbour.
bool Belongs(const rectblock* p, const std::vector<rectblock*>& others, bool vertical) {
  for (const rectblock* o : others) {
    if (o == p || (vertical ? o->width <= HSPOINTI : o->height <= VSPOINTI)) continue;
    int gap = vertical ? std::max({0, o->x0 - p->x1, p->x0 - o->x1}) : std::max({0, o->y0 - p->y1, p->y0 - o->y1});
    int common = vertical ? std::min(o->y1, p->y1) - std::max(o->y0, p->y0) + 1
                          : std::min(o->x1, p->x1) - std::max(o->x0, p->x0) + 1;
    int length = vertical ? p->height : p->width;
    // A vertical piece 20 high needs 11 rows in common with the neighbour; 10 are not enough.
    if (gap < mid_h && 2 * common > length) return true;
  }
  return false;
}

// Narrow (flat) items chained by gaps below mid_h along their length: one ruling unless a
// member belongs to a wider neighbour.
void MarkRulings(std::vector<rectblock*>& items, std::vector<int>& ruling, bool vertical) {
  std::vector<size_t> narrow;
  for (size_t i = 0; i < items.size(); ++i)
    if (!ruling[i] && (vertical ? items[i]->width <= HSPOINTI : items[i]->height <= VSPOINTI)) narrow.push_back(i);
  std::vector<int> group(items.size(), -1);
  int groups = 0;
  // Flood fill over the narrow items: two link when they are within a pixel of each other across
  // and less than mid_h apart along the length. An item with no links forms a group by itself and
  // is judged the same way.
  for (size_t a : narrow) {
    if (group[a] >= 0) continue;
    group[a] = groups;
    std::vector<size_t> todo{a};
    while (!todo.empty()) {
      const rectblock* p = items[todo.back()];
      todo.pop_back();
      for (size_t b : narrow) {
        if (group[b] >= 0) continue;
        const rectblock* q = items[b];
        bool across = vertical ? q->x0 <= p->x1 + 1 && p->x0 <= q->x1 + 1 : q->y0 <= p->y1 + 1 && p->y0 <= q->y1 + 1;
        int along = vertical ? std::max({0, q->y0 - p->y1, p->y0 - q->y1}) : std::max({0, q->x0 - p->x1, p->x0 - q->x1});
        if (across && along < mid_h) group[b] = groups, todo.push_back(b);
      }
    }
    ++groups;
  }
  for (int g = 0; g < groups; ++g) {
    bool belongs = false;
    for (size_t i : narrow)
      if (group[i] == g && Belongs(items[i], items, vertical)) belongs = true;
    if (belongs) continue;
    for (size_t i : narrow)
      if (group[i] == g) ruling[i] = vertical ? 2 : 1;
  }
}

void SortIntoRulings(rectblock* cell, std::vector<rectblock*>& pieces) {
  std::vector<rectblock*> items;
  std::vector<int> ruling;  // 0 none, 1 horizontal, 2 vertical
  size_t pieceCount = 0;
  for (rectblock* p : pieces) {
    // Pieces large in both directions are left out altogether and do not return to the cell.
    if (p->height >= MAXFONT_VRI && p->width >= MAXFONT_HRI) continue;
    int r = 0;
    if (p->height > VSFONT2 && (p->width <= HSPOINTI || max_horizontal(p) <= HSPOINTI)) r = 2;
    else if (p->width > HSFONT2 && (p->height <= VSPOINTI || max_vertical(p) <= VSPOINTI)) r = 1;
    items.push_back(p);
    ruling.push_back(r);
    ++pieceCount;
  }
  // Text components follow the pieces, so an index below pieceCount means a new piece. Collecting
  // them all first also keeps the later removals from disturbing this walk.
  for (rectblock* t = cell->textHead; t; t = t->next) items.push_back(t), ruling.push_back(0);
  // The vertical pass goes first, and what it marks is no longer a candidate for the flat one.
  MarkRulings(items, ruling, true);
  MarkRulings(items, ruling, false);
  for (size_t i = 0; i < items.size(); ++i) {
    rectblock* x = items[i];
    bool piece = i < pieceCount;
    if (ruling[i]) {
      if (!piece) remove_textblock(x, cell);
      new_linegap(rect_of(x), ruling[i] == 2 ? kGapVertical : kGapHorizontal, cell);
    } else if (piece) {
      x->prev = x->next = nullptr;
      add_rectblock(1, x, cell);
    }
  }
}

}  // namespace

// Sorts the runs in place by first column, then merges those sharing a pixel: 8-12, 2-5 and 5-9
// become 2-12. Adjacent runs such as 2-5 and 6-9 stay apart. After m kept runs, row[1 + 2 * m] is
// the end of the last one.
void rearrange_outl(uint16_t* row) {
  int n = row[0];
  for (bool swapped = true; swapped;) {
    swapped = false;
    for (int k = 0; k + 1 < n; ++k)
      if (row[2 + 2 * k] > row[4 + 2 * k]) {
        std::swap(row[2 + 2 * k], row[4 + 2 * k]);
        std::swap(row[3 + 2 * k], row[5 + 2 * k]);
        swapped = true;
      }
  }
  int m = 0;
  for (int k = 0; k < n; ++k) {
    if (m && row[2 + 2 * k] <= row[1 + 2 * m]) {
      row[1 + 2 * m] = std::max(row[1 + 2 * m], row[3 + 2 * k]);
      continue;
    }
    row[2 + 2 * m] = row[2 + 2 * k];
    row[3 + 2 * m] = row[3 + 2 * k];
    ++m;
  }
  row[0] = uint16_t(m);
}

// Builds the cell's rows as everything outside the white that is black in the image, then replaces
// them by connected pieces. Pixels inside the white are never read, because the text there is
// already known.
void whitepair_to_cc(rectblock* cell, white* w, uint8_t** image) {
  std::vector<white*> areas;
  if (w->subCount) {
    for (int k = 0; k < w->subCount; ++k) areas.push_back(&w->subAreas[k]);
    std::stable_sort(areas.begin(), areas.end(), [](const white* a, const white* b) { return a->y0 < b->y0; });
  } else {
    areas.push_back(w);
  }
  const int x0 = cell->x0, x1 = cell->x1;
  std::vector<std::vector<Run>> rows(size_t(cell->height));
  for (int y = cell->y0; y <= cell->y1; ++y) {
    std::vector<Run> spans;
    bool reached = false;
    for (const white* a : areas) {
      if (!a->rows || y < a->y0 || y > a->y1) continue;
      reached = true;
      for (const Run& r : RowRuns(a->rows[y - a->y0])) spans.push_back(r);
    }
    std::vector<Run>& out = rows[size_t(y - cell->y0)];
    // A row no white area reaches is taken as ink over the full width without looking at the
    // image.
    if (!reached) {
      out.emplace_back(x0, x1);
      continue;
    }
    int from = x0;
    auto blackRuns = [&](int a, int b) {
      for (int x = a; x <= b;) {
        if (!(image[y][x] & 1)) {
          ++x;
          continue;
        }
        int s = x;
        while (x <= b && (image[y][x] & 1)) ++x;
        out.emplace_back(s, x - 1);
      }
    };
    // Only the stretches between whites are scanned: in a cell from 10 to 40 with white at 15-30
    // these are 10-14 and 31-40.
    for (const Run& s : Merged(spans, 1)) {
      if (s.second < x0 || s.first > x1) continue;
      blackRuns(from, std::max(s.first, x0) - 1);
      from = std::min(s.second, x1) + 1;
    }
    blackRuns(from, x1);
    out = Merged(out, 0);
  }
  cell->flags |= kCompRebuilt;
  // Stored and measured once so that DeleteRulings works with the cell's rows in place, and again
  // because it shortens them.
  StoreRows(cell, rows);
  DeleteRulings(cell, rows);
  StoreRows(cell, rows);
  std::vector<rectblock*> pieces;
  for (const auto& runs : Pieces(rows)) pieces.push_back(MakePiece(runs, cell->y0));
  // The pieces carry their own rows from here on, so the cell gives up its outline.
  cell->rows = nullptr;
  if (spm_flag & (kSpecFrameCells | kSpecNoRuledTables)) {
    SortIntoRulings(cell, pieces);
  } else {
    for (size_t i = 0; i < pieces.size(); ++i) {
      pieces[i]->prev = i ? pieces[i - 1] : nullptr;
      pieces[i]->next = i + 1 < pieces.size() ? pieces[i + 1] : nullptr;
    }
    b5_prepare_dotline(cell, pieces.empty() ? nullptr : pieces[0], mid_h);
  }
  // The box becomes the union of the cell's components. An empty cell takes the box of its white
  // and turns into a region; without a white it keeps its old box.
  bool any = false;
  for (rectblock* list : {cell->textHead, cell->nonTextHead})
    for (rectblock* t = list; t; t = t->next) {
      if (!any) copy_box(t, cell);
      else grow_box(cell, t);
      any = true;
    }
  if (!any && cell->whiteHead) {
    copy_box(cell->whiteHead, cell);
    cell->kind = kKindRegion;
  }
}

void table_manipulation(rectblock* c, uint8_t** image) {
  for (rectblock* x = c->nonTextHead; x; x = x->next) {
    if (!IsTable(x->kind)) {
      if (x->kind == kKindRegion || x->kind == kKindPicture || x->kind == kKindFrameTable || x->kind == kKindHalftone)
        table_manipulation(x, image);
      if ((spm_flag & kSpecFrameCells) && x->kind == kKindPicture)
        for (rectblock* r = x->nonTextHead; r; r = r->next)
          if (r->kind == kKindRegion && r->whiteHead && r->height >= VSFONT2 && r->width >= MAXFONT_HRI)
            whitepair_to_cc(r, r->whiteHead, image);
      continue;
    }
    if (x->rows) {
      x->maxVertical = 0;
      max_vertical(x);
    }
    MidHeight(x);
    DropInkBands(x);
    rectblock* cell = x->nonTextHead;
    // All cells of this table are rebuilt before the recursion below, which may meet nested tables
    // and overwrite mid_h.
    for (white* w = x->whiteHead; w && cell; w = w->next, cell = cell->next) {
      if (cell->whiteHead && cell->whiteHead->lastColumn == kOpenCell) break;
      if (cell->kind != kKindRegion) whitepair_to_cc(cell, w, image);
    }
    if (x->whiteHead) {
      for (rectblock* k = x->nonTextHead; k; k = k->next) table_manipulation(k, image);
    } else {
      x->kind = kKindPicture;
      x->nonTextHead = x->nonTextTail = nullptr;
    }
  }
}
