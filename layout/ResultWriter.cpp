/*
 * Flattens the section tree into one buffer: a header, fixed-size records in the order of the
 * walk, then the border data of the tables. bp_LinearizeTree resets the shared writer state w, on
 * which the record-writing functions rely, so only one tree can be written at a time. Records grow
 * upwards from the header while table blocks are staged downwards from the buffer's end;
 * PlaceTableData closes the gap once the records are complete. When room runs out, kFull travels
 * up through the calls and bp_LinearizeTree answers 2. The last step replaces the sections' order
 * values by consecutive ones.
 */
#include "ResultWriter.h"

#include <algorithm>
#include <cstring>

#include "Geometry.h"
#include "LineMeasures.h"
#include "QBX4b.h"
#include "UByteOrder.h"

using UByteOrder::GetU16LE;
using UByteOrder::GetU32LE;
using UByteOrder::PutU16LE;
using UByteOrder::PutU32LE;

namespace {

constexpr int kFull = -1;

// Free space is what lies between pos and staged. group is the number stamped on the records being
// written now, groups the last one given out, so nested groups get numbers of their own.
struct Writer {
  uint8_t* buf = nullptr;
  size_t size = 0;
  size_t pos = 0;     // next record
  size_t staged = 0;  // lowest staged table block
  uint16_t nextId = 1;
  uint16_t group = 0;
  uint16_t groups = 0;
  int32_t mode = 0;
} w;

bool IsGroupPicture(const sectionblock* s) {
  return (s->kind == kKindPicture || s->kind == kKindHalftone) && s->attr == kAttrGroup;
}
bool IsTable(const sectionblock* s) { return s->kind == kKindTable || s->kind == kKindFrameTable; }
bool IsCaption(const sectionblock* s) { return s->attr & kAttrCaption; }

// The record type of a section; 0 for none.
uint16_t TypeOf(const sectionblock* s, bool textSide) {
  switch (s->kind) {
    case kKindText: return IsCaption(s) ? kBSTypeCaption : kBSTypeText;
    case kKindTitle:
    case kKindTitle2: return kBSTypeTitle;
    case kKindHalftone: return kBSTypeHalftone;
    case kKindPicture: return kBSTypePicture;
    case kKindHLine:
    case kKindTableHLine:
    case kKindMarkedHLine: return kBSTypeHLine;
    case kKindVLine:
    case kKindTableVLine:
    case kKindMarkedVLine: return kBSTypeVLine;
    case kKindSlantedHLine:
    case kKindSlantedVLine: return kBSTypeSlantedLine;
    case kKindTable:
    case kKindFrameTable: return kBSTypeTable;
    case kKindRegion: return kBSTypeRegion;
    // A text child of an unlisted kind still gets a record; a non-text one gets none, though
    // PutNonText goes on to its children.
    default: return textSide ? kBSTypeOther : 0;
  }
}

bool Ruled(const sectionblock* s) { return s->attr == kAttrRuled; }
int TableColumns(const sectionblock* t) { return Ruled(t) ? t->columns : 0; }
int TableRows(const sectionblock* t) { return Ruled(t) ? t->lines : 0; }
// Four bytes for the length, then one border more than there are columns and one more than there
// are rows: 3 columns and 2 rows need 4 + 8 + 6 = 18 bytes, an unruled table 8.
size_t TableDataBytes(const sectionblock* t) { return size_t(2 * (TableColumns(t) + TableRows(t)) + 8); }
size_t Padded(size_t n) { return (n + 3) & ~size_t(3); }

int PutRecord(const int16_t* rect, uint16_t type, int16_t order, const sectionblock* spec) {
  uint8_t head[kBSHeadBytes], part[kBSPartBytes];
  bp_set_body(head, rect, type, order);
  bp_set_spec(part, type, spec);
  return bp_block_entry(head, part);
}

void PutLine(uint8_t* part, uint16_t type, const sectionblock* s) {
  int angle = type == kBSTypeHLine ? 0 : type == kBSTypeVLine ? 90 : ComputeLineAngle(s);
  int x0 = s->x0, y0 = s->y0, x1 = s->x1, y1 = s->y1;
  // Straight lines shrink to their middle axis; a line falling to the left starts at its top
  // right, so at 135 degrees a box from x 10 to 60 is written as 60 to 10.
  if (type == kBSTypeHLine) y0 = y1 = (s->y0 + s->y1) / 2;
  else if (type == kBSTypeVLine) x0 = x1 = (s->x0 + s->x1) / 2;
  else if (angle > 89) std::swap(x0, x1);
  PutU16LE(part + 0, uint16_t(x0));
  PutU16LE(part + 2, uint16_t(y0));
  PutU16LE(part + 4, uint16_t(x1));
  PutU16LE(part + 6, uint16_t(y1));
  part[8] = (s->attr & kAttrDotted) ? 2 : 1;
  int thickness = ComputeLineThickness(s, angle);
  // A measure above 48 is replaced by 4: 48 stays 48, 49 becomes 4.
  part[9] = uint8_t(thickness <= 48 ? thickness : 4);
}

// The table's border data, staged below the blocks staged before it.
int StageTableData(const sectionblock* t) {
  size_t data = TableDataBytes(t), block = kBSTableBlockHeader + Padded(data);
  // The first test keeps the unsigned subtraction from wrapping to a huge amount of free space.
  if (w.staged < w.pos || w.staged - w.pos < block) return kFull;
  w.staged -= block;
  uint8_t* b = w.buf + w.staged;
  std::memset(b, 0, block);
  PutU32LE(b, kBSTableBlockMark);
  uint8_t* d = b + kBSTableBlockHeader;
  PutU32LE(d, uint32_t(data));
  int columns = TableColumns(t), rows = TableRows(t);
  // An unruled table has 0 columns and 0 rows here, so each loop runs once and stores the
  // section's own x0 or y0 as the only border.
  for (int i = 0; i <= columns; ++i) PutU16LE(d + 4 + 2 * i, uint16_t(Ruled(t) ? t->columnBorders[i] : t->x0));
  for (int j = 0; j <= rows; ++j)
    PutU16LE(d + 4 + 2 * (columns + 1) + 2 * j, uint16_t(Ruled(t) ? t->rowBorders[j] : t->y0));
  return 1;
}

// Moves the staged blocks behind the records, in record order, and points each record at its
// block. A block may not reach the lowest staged one unless it is that one itself.
int PlaceTableData() {
  size_t records = (w.pos - kBSHeaderBytes) / kBSEntryBytes, lowest = w.staged;
  for (size_t i = 0; i < records; ++i) {
    uint8_t* r = w.buf + kBSHeaderBytes + i * kBSEntryBytes;
    if (GetU16LE(r + kBSEntryType) != kBSTypeTable) continue;
    size_t from = GetU32LE(r + kBSEntryTableData);
    size_t block = kBSTableBlockHeader + Padded(GetU32LE(w.buf + from + kBSTableBlockHeader));
    // The last table's block lies lowest and is moved last, so the earlier blocks must end before
    // it; that one may slide over its own old place, hence memmove.
    if (from != lowest && w.pos + block > lowest) return kFull;
    std::memmove(w.buf + w.pos, w.buf + from, block);
    PutU32LE(w.buf + w.pos + 4, uint32_t(w.pos + kBSTableBlockHeader));
    PutU32LE(r + kBSEntryTableData, uint32_t(w.pos));
    w.pos += block;
  }
  return 1;
}

int PutTableWithContents(sectionblock* t) {
  if (bp_put_a_ftable(t) == kFull) return kFull;
  return bp_extract_children(t, 0, 1);
}

// Writes a group record around the table and its captions, then the leading captions, the table
// with its contents and the trailing captions. The member count is set by hand: 2 captions give 3
// members, the table being the third.
int PutCaptionGroup(sectionblock* t, int captions) {
  int16_t rect[6];
  copy_rect_erect(rect_of(t), rect);
  for (sectionblock* c = t->textHead; c; c = c->next)
    if (IsCaption(c)) compare_rect_erect(rect_of(c), rect);
  uint8_t head[kBSHeadBytes], part[kBSPartBytes] = {};
  bp_set_body(head, rect, kBSTypeGroup, 0);
  PutU16LE(part + 4, uint16_t(captions + 1));
  if (bp_block_entry(head, part) == kFull) return kFull;
  uint16_t saved = w.group;
  // Changed only after the group record is out, so that record carries the enclosing group's
  // number and the captions and the table the new one.
  w.group = ++w.groups;
  int r = bp_put_captions(t, 1);
  if (r != kFull) r = PutTableWithContents(t);
  if (r != kFull) r = bp_put_captions(t, 0);
  w.group = saved;
  return r;
}

int PutNonText(sectionblock* n) {
  if (IsGroupPicture(n)) {
    if (PutRecord(rect_of(n), kBSTypeGroup, 0, n) == kFull) return kFull;
    return bp_extract_children(n, ++w.groups, 0);
  }
  if (IsTable(n)) {
    int captions = 0;
    for (sectionblock* c = n->textHead; c; c = c->next) captions += IsCaption(c) ? 1 : 0;
    return captions ? PutCaptionGroup(n, captions) : PutTableWithContents(n);
  }
  uint16_t type = TypeOf(n, false);
  if (type && bp_put_a_block(n, type) == kFull) return kFull;
  return HasNoChildren(n) ? 1 : bp_extract_children(n, 0, 1);
}

}  // namespace

int bp_LinearizeTree(sectionblock* root, uint8_t* buffer, int32_t size, int32_t modeWord) {
  if (!root || !buffer || size < 64) return 2;
  w = Writer{};
  w.buf = buffer;
  w.size = size_t(size);
  w.pos = kBSHeaderBytes;
  w.staged = w.size;
  w.mode = modeWord;
  std::memset(buffer, 0, kBSHeaderBytes);
  if (bp_put_a_block(root, kBSTypeRegion) == kFull) return 2;
  if (bp_extract_children(root, 0, 1) == kFull) return 2;
  // Has to be counted before PlaceTableData, which advances pos past the table blocks.
  size_t records = (w.pos - kBSHeaderBytes) / kBSEntryBytes;
  if (PlaceTableData() == kFull) return 2;
  // bp_renumbering_ro reads this count back from the buffer, so it must be stored before that
  // call.
  PutU16LE(buffer + kBSHeaderCount, uint16_t(records));
  PutU32LE(buffer + kBSHeaderTotalBytes, uint32_t(w.pos));
  bp_renumbering_ro(buffer);
  return 0;
}

int bp_extract_children(sectionblock* section, uint16_t groupId, int skipCaptions) {
  // Put back at the end, also on kFull, because nested calls set their own group.
  uint16_t saved = w.group;
  w.group = groupId;
  sectionblock* t = section->textHead;
  sectionblock* n = section->nonTextHead;
  int r = 1;
  while (r != kFull && (t || n)) {
    // Merges the two child lists by order. A non-text child with order 0 waits, with everything
    // behind it in its list, until the text children are used up; on equal orders the non-text
    // child goes first.
    if (n && (!t || (n->order != 0 && n->order <= t->order))) {
      r = PutNonText(n);
      n = n->next;
      continue;
    }
    if (!(skipCaptions && IsCaption(t))) {
      // Text children are written without going into their own children.
      uint16_t type = TypeOf(t, true);
      r = type == kBSTypeTable ? bp_put_a_ftable(t) : bp_put_a_block(t, type);
    }
    t = t->next;
  }
  w.group = saved;
  return r;
}

int bp_put_a_block(sectionblock* section, uint16_t type) { return PutRecord(rect_of(section), type, section->order, section); }

int bp_put_a_ftable(sectionblock* table) {
  if (bp_put_a_block(table, kBSTypeTable) == kFull) return kFull;
  if (StageTableData(table) == kFull) return kFull;
  // Until the blocks move behind the records, the record holds where its block is staged.
  PutU32LE(w.buf + w.pos - kBSEntryBytes + kBSEntryTableData, uint32_t(w.staged));
  return 1;
}

int bp_put_captions(sectionblock* table, int before) {
  int n = 0;
  for (sectionblock* c = table->textHead; c; c = c->next) {
    // Both sides become bool first, since the masked attribute bit need not be 1.
    if (!IsCaption(c) || bool(c->attr & kAttrCaptionBefore) != bool(before)) continue;
    if (bp_put_a_block(c, kBSTypeCaption) == kFull) return kFull;
    ++n;
  }
  return n + 1;
}

int bp_block_entry(const uint8_t* head, const uint8_t* part) {
  if (w.staged < w.pos || w.staged - w.pos < kBSEntryBytes) return kFull;
  std::memcpy(w.buf + w.pos, head, kBSHeadBytes);
  std::memcpy(w.buf + w.pos + kBSHeadBytes, part, kBSPartBytes);
  w.pos += kBSEntryBytes;
  return int((w.pos - kBSHeaderBytes) / kBSEntryBytes);
}

void bp_set_body(uint8_t* head, const int16_t* rect, uint16_t type, int16_t order) {
  std::memset(head, 0, kBSHeadBytes);
  PutU16LE(head + kBSEntryId, w.nextId++);
  PutU16LE(head + kBSEntryX, uint16_t(rect[0]));
  PutU16LE(head + kBSEntryY, uint16_t(rect[2]));
  PutU16LE(head + kBSEntryWidth, uint16_t(rect[4]));
  PutU16LE(head + kBSEntryHeight, uint16_t(rect[5]));
  PutU16LE(head + kBSEntryType, type);
  PutU16LE(head + kBSEntryOrder, uint16_t(order));
  PutU16LE(head + kBSEntryGroup, w.group);
}

void bp_set_spec(uint8_t* part, uint16_t type, const sectionblock* s) {
  std::memset(part, 0, kBSPartBytes);
  int16_t maxOrder = 0;
  switch (type) {
    case kBSTypeText:
    case kBSTypeTitle:
    case kBSTypeCaption:
      part[5] = s->dir == kDirVertical ? 2 : 1;
      break;
    case kBSTypeHalftone:
    case kBSTypePicture:
      PutU16LE(part + 4, s->picFlag ? 1 : 0);
      PutU16LE(part + 6, uint16_t(bp_count_children(s, 0, &maxOrder)));
      break;
    case kBSTypeHLine:
    case kBSTypeVLine:
    case kBSTypeSlantedLine:
      PutLine(part, type, s);
      break;
    case kBSTypeTable:
      PutU16LE(part + 4, uint16_t(bp_count_children(s, 1, &maxOrder)));
      part[6] = 1;
      part[7] = 4;
      if (Ruled(s)) {
        part[8] = 1;
        part[10] = uint8_t(s->columns);
        part[11] = uint8_t(s->lines);
      }
      break;
    case kBSTypeRegion:
      PutU16LE(part + 0, uint16_t(bp_count_children(s, 0, &maxOrder)));
      if (Ruled(s)) {
        uint16_t f = s->flags;
        // Reverses the four low bits: 1 becomes 8, and 3 becomes 12.
        PutU16LE(part + 2, uint16_t((f & 1) << 3 | (f & 2) << 1 | (f & 4) >> 1 | (f & 8) >> 3));
        part[4] = uint8_t(s->cellRange[0]);
        part[5] = uint8_t(s->cellRange[2]);
        part[6] = uint8_t(s->cellRange[1]);
        part[7] = uint8_t(s->cellRange[3]);
      }
      break;
    case kBSTypeGroup:
      PutU16LE(part + 4, uint16_t(bp_count_children(s, 0, &maxOrder)));
      break;
    default:
      break;
  }
}

// Only raises maxOrder, so the caller sets its start value. A non-text noise section with the
// group bit is not counted itself; its children are counted in its place.
int bp_count_children(const sectionblock* s, int skipCaptions, int16_t* maxOrder) {
  int n = 0;
  for (const sectionblock* t = s->textHead; t; t = t->next) {
    if (t->kind == kKindNoise || (skipCaptions && IsCaption(t))) continue;
    *maxOrder = std::max(*maxOrder, t->order);
    ++n;
  }
  for (const sectionblock* c = s->nonTextHead; c; c = c->next) {
    if (c->kind == kKindUnclassified) continue;
    if (c->kind == kKindNoise) {
      if (c->attr & kAttrGroup) n += bp_count_children(c, 0, maxOrder);
      continue;
    }
    *maxOrder = std::max(*maxOrder, c->order);
    ++n;
  }
  return n;
}

// Regions and groups get 0, the rest run from 1: region, text, group, table become 0, 1, 0, 2.
void bp_renumbering_ro(uint8_t* buffer) {
  int records = GetU16LE(buffer + kBSHeaderCount);
  uint16_t order = 0;
  for (int i = 0; i < records; ++i) {
    uint8_t* r = buffer + kBSHeaderBytes + size_t(i) * kBSEntryBytes;
    uint16_t type = GetU16LE(r + kBSEntryType);
    PutU16LE(r + kBSEntryOrder, type == kBSTypeRegion || type == kBSTypeGroup ? 0 : ++order);
  }
}
