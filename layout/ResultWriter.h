// The writer of the result buffer: the layout tree flattened into little-endian records.
//
//   bp_LinearizeTree      the whole buffer: header, page record, records, table data, orders
//   bp_extract_children   a section's children in reading order, groups opened on the way
//   bp_put_a_block, bp_put_a_ftable, bp_put_captions, bp_block_entry, bp_set_body, bp_set_spec
//   bp_count_children     the child count a record carries
//   bp_renumbering_ro     orders 1, 2, 3 ... in record sequence
//
// Records grow upward from byte 16 while each table's border data is staged at the buffer's
// end, growing downward; when the tree is written the staged blocks move behind the last
// record in record order and each table record learns where its block lies. Text and
// non-text children are merged by their reading order, with non-text children of order 0
// after every text sibling. Any record or block that does not fit ends writing with 2.
#pragma once
#include <cstddef>
#include <cstdint>

#include "LayoutRecords.h"

constexpr size_t kBSHeadBytes = 32;  // a record's common part
constexpr size_t kBSPartBytes = 16;  // and its type-specific part
constexpr size_t kBSTableBlockHeader = 16;
constexpr uint32_t kBSTableBlockMark = 3;

int bp_LinearizeTree(sectionblock* root, uint8_t* buffer, int32_t size, int32_t modeWord);
int bp_extract_children(sectionblock* section, uint16_t groupId, int skipCaptions);
int bp_put_a_block(sectionblock* section, uint16_t type);
int bp_put_a_ftable(sectionblock* table);
int bp_put_captions(sectionblock* table, int before);
int bp_block_entry(const uint8_t* head, const uint8_t* part);
void bp_set_body(uint8_t* head, const int16_t* rect, uint16_t type, int16_t order);
void bp_set_spec(uint8_t* part, uint16_t type, const sectionblock* section);
int bp_count_children(const sectionblock* section, int skipCaptions, int16_t* maxOrder);
void bp_renumbering_ro(uint8_t* buffer);
