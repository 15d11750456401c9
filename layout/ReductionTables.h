// Look-up tables of the page reduction by 2 and by 4.
//
//   r_table2   64 bytes: for the 4 + 4 pixels of one byte's half over two rows, two outputs
//   r_table4   8192 bytes: one bit for every 4 x 4 block of pixels
//   r2_entry, r4_black   read them
//
// Both are made from their rules the first time they are asked for (see the source).
#pragma once
#include <cstddef>
#include <cstdint>

constexpr size_t kRTable2Bytes = 64;
constexpr size_t kRTable4Bytes = 8192;

const uint8_t* r_table2();
const uint8_t* r_table4();

// The two outputs (bit 1 left, bit 0 right) of a byte half: the upper row's four pixels in
// the index's top four bits, the lower row's below them, leftmost pixel first.
inline unsigned r2_entry(unsigned index) { return (r_table2()[index >> 2] >> (6 - 2 * (index & 3))) & 3; }

// A 4 x 4 block: row 0 in the index's top four bits, leftmost pixel most significant.
inline bool r4_black(unsigned index) { return (r_table4()[index >> 3] >> (index & 7)) & 1; }
