// The full-resolution recheck of unknown shapes.
#include "UnknownRecheck.h"

#include <algorithm>
#include <cstring>

#include "AxisConversion.h"
#include "BlockSelection.h"
#include "ContourTracing.h"
#include "RecordLists.h"
#include "bm.h"

namespace {

// Redraws each unknown shape of moderate size into a bordered map, traces the pieces, and then
// moves the shape to the text list, replaces it with its pieces or leaves it alone.
// check_unknown_image takes one Map for all candidates, Recheck decides for a single shape, and
// get_outline_from_cc gives each accepted piece rows cut from that shape. sortMark2 steers the
// walk: 0 allows a recheck, and -1 marks a piece just added.
constexpr int16_t kRecheck = 0, kAdded = -1;

bool Candidate(const rectblock* u) {
  return u->kind == kKindUnclassified && u->height * VSCALE_RATIO <= IMAGE_HEIGHT &&
         u->width * HSCALE_RATIO <= IMAGE_WIDTH;
}

// Buffers for one redrawn shape, sized for the largest candidate and reused. The byte counts are
// kept because GiveBack returns each block with the size it was taken with.
struct Map {
  uint8_t** rows;
  size_t bytes;
  int width, height;  // the capacity
  uint16_t** longRuns;
  size_t longCapacity;
  outline_entry* collector;
  size_t collectorBytes;
};

Map TakeMap(int width, int height) {
  Map m{};
  m.width = width;
  m.height = height;
  m.bytes = size_t(height) * (sizeof(uint8_t*) + size_t(width));
  void* block = bm_ztmpmem_man(m.bytes);
  m.rows = static_cast<uint8_t**>(block);
  // With 8-byte pointers, 3 rows of 10 pixels take 24 + 30 bytes, and row 2 starts at byte 44.
  uint8_t* pixels = static_cast<uint8_t*>(block) + size_t(height) * sizeof(uint8_t*);
  for (int y = 0; y < height; ++y) m.rows[y] = pixels + size_t(y) * size_t(width);
  m.longCapacity = size_t(long_pair_capacity + 1);
  m.longRuns = bm_row_table(size_t(height), m.longCapacity);
  m.collectorBytes = size_t(height) * sizeof(outline_entry);
  m.collector = static_cast<outline_entry*>(bm_ztmpmem_man(m.collectorBytes));
  return m;
}

void GiveBack(const Map& m) {
  bm_free_tmpmem(m.collector, m.collectorBytes);
  bm_free_row_table(m.longRuns, size_t(m.height), m.longCapacity);
  bm_free_tmpmem(m.rows, m.bytes);
}

// A lone pixel of the map is a piece of one pixel.
void LonePiece(uint8_t** image, int x, int y, rectblock* holder) {
  image[y][x] = kMarkPassed;
  rectblock* c = new_rectblock(holder);
  set_rect(c, x, y, x, y);
  c->blackCount = 1;
}

// Every black piece of the map, 8-connected, into the holder's list.
void TracePieces(const Map& m, int width, int height, rectblock* holder) {
  // The run table serves one shape after another, so counts left by the previous one are cleared
  // for the rows in use.
  for (int y = 0; y < height; ++y) m.longRuns[y][0] = 0;
  trace_shapes(m.rows, width, height, holder, m.longRuns, m.collector, LonePiece);
  for (rectblock* c = holder->textHead; c; c = c->next) c->sortMark2 = 1;
}

// Recheck of one shape; true when the shape left the non-text list.
bool Recheck(rectblock* p, rectblock* u, const Map& m, int th, int tw) {
  int mw = 0, mh = 0;
  Oimage_map(u->rows, rect_of(u), &mw, &mh, m.rows);
  rectblock holder = {};
  TracePieces(m, mw, mh, &holder);
  int n = count_block(holder.textHead);
  if (n <= 1) return false;
  int hr = HSCALE_RATIO, vr = VSCALE_RATIO;
  int text = 0, specks = 0;
  for (rectblock* c = holder.textHead; c; c = c->next) {
    // The map has a one-pixel border, so 1 comes off before scaling down: with a ratio of 2 and
    // u->x0 at 100, map column 7 becomes 103. The size tests below work in page units.
    set_rect(c, u->x0 + (c->x0 - 1) / hr, u->y0 + (c->y0 - 1) / vr, u->x0 + (c->x1 - 1) / hr,
             u->y0 + (c->y1 - 1) / vr);
    int w = c->width, h = c->height;
    if (h <= VSPOINTI && w <= HSPOINTI) ++specks;
    if (2 * w <= u->width && 2 * h <= u->height && (h <= th || w <= tw)) c->kind = kKindText;
    else if (h < VSPOINTI && w > 5 * tw) c->kind = kKindHLine;
    else if (w < HSPOINTI && h > 5 * th) c->kind = kKindVLine;
    else c->kind = kKindUnclassified;
    text += c->kind == kKindText;
  }
  // When all pieces look like text, the shape moves over whole and the pieces are not used.
  if (text == n) {
    remove_nontextblock(u, p);
    u->kind = kKindText;
    add_rectblock(1, u, p);
    return true;
  }
  // More than half specks, and at least three of them, leave the shape as it was: 3 of 5 do, 2 of
  // 3 do not.
  if (2 * specks > n && specks > 2) return false;
  remove_nontextblock(u, p);
  for (rectblock* c = holder.textHead; c;) {
    rectblock* next = c->next;
    c->prev = c->next = nullptr;
    c->groupIndex = u->groupIndex;
    c->flags = kCompRebuilt;
    c->blackCount = 0;
    c->reducedWidth = c->reducedHeight = 0;
    get_outline_from_cc(c, u);
    if (c->kind == kKindText) {
      c->sortMark2 = 0;
      add_rectblock(1, c, p);
    } else {
      c->sortMark2 = kAdded;
      add_rectblock(0, c, p);
    }
    c = next;
  }
  return true;
}

}  // namespace

void get_outline_from_cc(rectblock* piece, const rectblock* src) {
  int h = piece->height;
  piece->rows = static_cast<uint16_t**>(bm_mem_man(sizeof(uint16_t*) * size_t(h)));
  for (int i = 0; i < h; ++i) {
    int y = piece->y0 + i;
    const uint16_t* runs = y >= src->y0 && y <= src->y1 ? src->rows[y - src->y0] : nullptr;
    int n = 0;
    for (int k = 0; runs && k < runs[0]; ++k)
      if (runs[3 + 2 * k] >= piece->x0 && runs[2 + 2 * k] <= piece->x1) ++n;
    uint16_t* row = static_cast<uint16_t*>(bm_mem_man(sizeof(uint16_t) * size_t(2 + 2 * std::max(n, 1))));
    // A row that no source run crosses gets one run over the full width, so each row holds at
    // least one run.
    if (!n) {
      row[0] = row[1] = 1;
      row[2] = uint16_t(piece->x0);
      row[3] = uint16_t(piece->x1);
    } else {
      row[0] = row[1] = uint16_t(n);
      int j = 0;
      for (int k = 0; k < runs[0]; ++k) {
        int s = runs[2 + 2 * k], e = runs[3 + 2 * k];
        if (e < piece->x0 || s > piece->x1) continue;
        // A run from 95 to 120 becomes 100 to 110 for a piece covering 100 to 110. Ink of a
        // neighbouring piece inside these columns is kept as well.
        row[2 + 2 * j] = uint16_t(std::max<int>(s, piece->x0));
        row[3 + 2 * j] = uint16_t(std::min<int>(e, piece->x1));
        ++j;
      }
    }
    piece->rows[i] = row;
  }
}

void check_unknown_image(rectblock* p) {
  int mw = 0, mh = 0;
  for (rectblock* u = p->nonTextHead; u; u = u->next)
    if (Candidate(u)) {
      u->sortMark2 = kRecheck;
      mw = std::max<int>(mw, u->width);
      mh = std::max<int>(mh, u->height);
    }
  if (!mw) return;
  Map m = TakeMap(mw * HSCALE_RATIO + 2, mh * VSCALE_RATIO + 2);
  int th = p->measure1 * 3 / 20, tw = p->measure2 * 3 / 20;
  for (rectblock* u = p->nonTextHead; u;) {
    // Recheck unlinks u when it succeeds, so the walk has to resume from the node before it, or
    // from the head if there was none.
    rectblock* prev = u->prev;
    if (u->sortMark2 == kAdded) {
      u->sortMark2 = kRecheck;
    } else if (Candidate(u) && u->sortMark2 == kRecheck && u->rows && Recheck(p, u, m, th, tw)) {
      // The pieces stand where u stood, or later by their rows.
      u = prev ? prev->next : p->nonTextHead;
      continue;
    }
    u = u->next;
  }
  // Pieces placed before the walk's position were not met.
  for (rectblock* u = p->nonTextHead; u; u = u->next)
    if (u->sortMark2 == kAdded) u->sortMark2 = kRecheck;
  GiveBack(m);
}
