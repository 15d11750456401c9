// The records every stage of one analysis shares: components, sections, text lines, white
// areas, block tables, outline cells and table-white links, and the kind codes they carry.
//
// All live in the analysis arena and are linked by raw links; a list is held by its first and
// last element in the owner and prev/next links in the elements (prev first, next second).
// Coordinates are signed 16-bit inclusive pixel positions with width = x1 - x0 + 1 and
// height = y1 - y0 + 1 beside them: reduced-image positions while the stages run, full
// resolution after the conversion step. The rectangle operations read x0, x1, y0, y1 (and
// width, height) as consecutive 16-bit values starting at x0, so that order is kept.
//
// Some slots carry other meanings while the component and section stages run; they are
// written beside the fields.
#pragma once
#include <cstddef>
#include <cstdint>

struct rectblock;
struct sectionblock;
struct sectionline;
struct white;

// Kind codes of component and section records.
enum : uint16_t {
  kKindText = 1,
  kKindPicture = 2,
  kKindHalftone = 4,
  kKindTable = 8,
  kKindHLine = 16,
  kKindVLine = 32,
  kKindFrameTable = 64,
  kKindTitle = 128,
  kKindTitle2 = 129,
  kKindTableHLine = 272,
  kKindTableVLine = 288,
  kKindMarkedHLine = 528,
  kKindMarkedVLine = 544,
  kKindNoise = 2050,  // the section stage's noise section; a group when it has the group attribute
  kKindRegion = 4096,
  kKindSlantedHLine = 8208,
  kKindSlantedVLine = 8224,
  kKindUnclassified = 32768,
};
constexpr uint16_t kKindSeparatePicture = 0x800;  // with kind 2: a picture of a class of its own

// Component flags the frame reads; the other bits are the component stage's.
enum : uint16_t {
  kCompHeadBlock = 1,
  kCompCopy = 4,
  kCompRebuilt = 8,
  kCompDensityMeasured = 0x2000,
};

// First attribute byte of a section (read as unsigned: the group bit is the sign bit).
enum : uint8_t {
  kAttrRuled = 1,
  kAttrCaption = 8,
  kAttrCaptionBefore = 16,
  kAttrTempPicture = 32,
  kAttrDotted = 64,
  kAttrGroup = 128,
};

// Writing direction.
enum : uint8_t { kDirHorizontal = 0, kDirVertical = 1, kDirOpen = 2 };

// Reading orders from here on are outside the reading flow.
constexpr int16_t kOrderIgnored = 20000;

struct block_table {
  rectblock** textBuckets;
  rectblock** nonTextBuckets;
  uint8_t textBucketCount;
  uint8_t nonTextBucketCount;
};

struct rectblock {
  rectblock* prev;
  rectblock* next;
  int16_t x0, x1, y0, y1;
  uint16_t width, height;
  uint16_t** rows;  // per outline row {run count, capacity, then start x, end x per run}
  uint16_t seq;
  uint16_t flags;
  int16_t reducedWidth;   // trace start x until the conversion step
  int16_t reducedHeight;  // trace start y until the conversion step
  uint16_t* columnRuns;   // entry 0 {n, capacity}, entries 1..width {first row, last row}
  uint16_t textCount;
  int16_t innerGroups;  // the white count while the stages run
  uint16_t groupIndex;  // the number of the parent's white area holding this component
  uint16_t kind;
  uint32_t blackCount;
  uint16_t maxVertical;  // max vertical run
  uint16_t widestRow;    // max horizontal run
  int16_t sortMark1, sortMark2;  // the first and second mark words
  uint16_t measure1, measure2;   // the two statistic words
  uint16_t measure3, measure4;   // mean black run and mean white run (tenths)
  block_table* blockTable;
  uint8_t blackPercent;  // density inside
  uint8_t fillPercent;   // density in box
  rectblock* textHead;
  rectblock* textTail;
  rectblock* nonTextHead;
  rectblock* nonTextTail;
  white* whiteHead;
  white* whiteTail;
  void* gapHead;  // gap records of the component stage
  void* gapTail;
  int16_t* columnBorders;
  int16_t* rowBorders;
  int16_t columns, rowCount;  // a frame table's columns and rows
};

struct sectionblock {
  sectionblock* prev;
  sectionblock* next;
  int16_t x0, x1, y0, y1, width, height;
  rectblock* compHead;
  rectblock* compTail;
  rectblock* headComponent;
  sectionline* lineHead;
  sectionline* lineTail;
  sectionblock* textHead;
  sectionblock* textTail;
  sectionblock* nonTextHead;
  sectionblock* nonTextTail;
  sectionblock* parent;
  sectionblock* cell;  // a text's cell in a ruled table; a table's first cell record
  int16_t* columnBorders;
  int16_t* rowBorders;
  void* rowProfile;  // profile blocks of the section stage
  void* columnProfile;
  uint16_t cellRange[4];  // first column, last column, first row, last row (1-based)
  uint8_t stageData[4];   // the section stage's working word
  uint8_t groupBytes[4];
  int16_t compCount;
  uint16_t seq;
  int16_t order;
  int16_t lines;  // text lines, or a table's rows
  int16_t columns;
  uint16_t flags;  // the property word: the page skew on the root, edge bits on a cell
  uint16_t kind;
  uint8_t attr;
  uint8_t textQuality;  // 1 big, 2 small, 4 poor, 8 near big text
  uint8_t dir;
  uint8_t picFlag;  // the mark byte
};

struct sectionline {
  sectionline* prev;
  sectionline* next;
  int16_t x0, x1, y0, y1, width, height;
  rectblock* first;
  rectblock* last;
  uint16_t number;
  int16_t slantCount;
  sectionblock* owner;
};

struct white {
  white* prev;
  white* next;
  int16_t x0, x1, y0, y1, width, height;
  uint16_t** rows;
  uint16_t number;
  uint16_t flags;
  int16_t firstColumn, lastColumn, firstRow, lastRow;
  int16_t level;
  int16_t subCount;
  white* subAreas;
  uint16_t sides;         // left, top, right, bottom in four bits each from the top: 1 ruled
  uint8_t divisionFlags;  // sides made by a separator (1, 2, 4, 8), shrunk by a font size (16 .. 128)
  uint8_t edgeFlags;      // sides without a border of their own (1 left, 2 top, 4 right, 8 bottom)
  white* parts;           // a divided area's parts, linked through their prev/next
};

// An invisible line in a parent component's gap list: 0 horizontal, 1 vertical (other types
// are the dotted-line pieces).
struct linegap {
  uint8_t type;
  int16_t x0, x1, y0, y1;
  linegap* next;
};

struct h_outline {
  uint16_t value;
  h_outline* next;
};

struct whitefortable {
  uint32_t count;
  white* area;
  whitefortable* prev;
  whitefortable* next;
};

// The rectangle operations rely on these runs of 16-bit fields.
#define KORA_RECT_RUN(T)                                                                   \
  static_assert(offsetof(T, x1) == offsetof(T, x0) + 2 && offsetof(T, y0) == offsetof(T, x0) + 4 && \
                    offsetof(T, y1) == offsetof(T, x0) + 6 && offsetof(T, width) == offsetof(T, x0) + 8 && \
                    offsetof(T, height) == offsetof(T, x0) + 10,                           \
                #T " keeps x0, x1, y0, y1, width, height together")
KORA_RECT_RUN(rectblock);
KORA_RECT_RUN(sectionblock);
KORA_RECT_RUN(sectionline);
KORA_RECT_RUN(white);
#undef KORA_RECT_RUN

// A record's rectangle as the operations take it.
template <typename T>
inline int16_t* rect_of(T* r) {
  return reinterpret_cast<int16_t*>(&r->x0);
}
template <typename T>
inline const int16_t* rect_of(const T* r) {
  return reinterpret_cast<const int16_t*>(&r->x0);
}

// Sets a record's rectangle and its sizes.
template <typename T>
inline void set_rect(T* r, int x0, int y0, int x1, int y1) {
  r->x0 = int16_t(x0);
  r->y0 = int16_t(y0);
  r->x1 = int16_t(x1);
  r->y1 = int16_t(y1);
  r->width = decltype(r->width)(x1 - x0 + 1);
  r->height = decltype(r->height)(y1 - y0 + 1);
}

// Copies a rectangle with its sizes between records of any kind.
template <typename From, typename To>
inline void copy_box(const From* from, To* to) {
  to->x0 = from->x0;
  to->y0 = from->y0;
  to->x1 = from->x1;
  to->y1 = from->y1;
  to->width = decltype(to->width)(from->width);
  to->height = decltype(to->height)(from->height);
}

// Grows a record's rectangle to cover another's, sizes recomputed.
template <typename To, typename From>
inline void grow_box(To* to, const From* r) {
  set_rect(to, r->x0 < to->x0 ? r->x0 : to->x0, r->y0 < to->y0 ? r->y0 : to->y0, r->x1 > to->x1 ? r->x1 : to->x1,
           r->y1 > to->y1 ? r->y1 : to->y1);
}
