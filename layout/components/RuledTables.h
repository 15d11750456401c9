// Ruled-line analysis of tables: a table told from its white cells becomes a grid of
// columns and rows whose every border segment is known to be drawn or not.
//
//   b5_table_preformat   every table of a tree; a table whose grid cannot be built a picture
//   table_preformat      one table: border lists, measuring, decisions, cells, result arrays
//   init_cpform          the analysis context and its cell array
//
// The border positions come from the cells' sides (BorderLists), every segment is measured in
// the reduced image (BorderMeasures) and decided (BorderDecisions); the matrix of places ties
// the grid to its cells (TableMatrix). The table keeps its column and row border arrays and
// its cells as non-text children; everything else lives only while one table is analysed.
#pragma once
#include <cstdint>
#include <vector>

#include "BorderLists.h"
#include "LayoutRecords.h"

// One border word of the matrix.
enum : uint16_t {
  kBdLevel = 0x3,
  kBdCover69 = 4,
  kBdCover95 = 8,
  kBdLine = 16,
  kBdCellSide = 32,
  kBdDotted = 64,
  kBdObscured = 128,
  kBdDotMatch = 0x100,
  kBdFrame = 0x200,
  kBdOutside = 0x400,
  kBdShort = 0x800,
  kBdOffSkew = 0x1000,
  kBdCrossed = 0x2000,
  kBdState = 0xC000,
  kBdMeasured = 0x4000,
  kBdAbsent = 0x8000,
  kBdPresent = 0xC000,
};

inline int bd_level(uint16_t w) { return w & kBdLevel; }
inline uint16_t bd_state(uint16_t w) { return uint16_t(w & kBdState); }
inline bool bd_present(uint16_t w) { return bd_state(w) == kBdPresent; }
inline bool bd_absent(uint16_t w) { return bd_state(w) == kBdAbsent; }
inline void bd_set_state(uint16_t& w, uint16_t s) { w = uint16_t((w & ~kBdState) | s); }

// Cell kinds of the analysis.
enum : uint16_t { kCellBoxIsRecord = 32, kCellDivided = 0x200, kCellSubArea = 288, kCellHole = 0x2020 };
// Flags of a cell record.
enum : uint16_t { kCellWhole = 32, kCellSubAreas = 64 };

// The analysis modes (0x1f with bit 0x800000 of the mode word `spm_flag`).
enum : uint32_t { kModeNearBorder = 1, kModeDotSeparator = 2, kModeVerdict = 4, kModeRelaxed = 8, kModeLineRule = 16 };
constexpr uint32_t kSpecRuledVariants = 0x800000;

struct mat_entry {
  rectblock* cell;      // the cell covering the place; a conflict chain through prev/next
  uint16_t colBorder;   // column border c along row r (right of column c)
  uint16_t rowBorder;   // row border r along column c (below row r)
};

struct cpform {
  std::vector<rectblock*> cells;
  int32_t cellCount;
  rl_list rows;  // 'V': row borders (y)
  rl_list cols;  // 'H': column borders (x)
  uint8_t** image;
  uint16_t maxX, maxY;
  mat_entry* matrix;
  int32_t columns, rowCount, stride;
  rectblock* table;
  rectblock* parent;
  rectblock* removed;  // cells out of the matrix, chained through next
  uint32_t mode;
  std::vector<int> profile, along;  // measuring scratch

  mat_entry& at(int c, int r) { return matrix[size_t(r) * size_t(stride) + size_t(c)]; }
};

void b5_table_preformat(rectblock* c, uint8_t** image);
int table_preformat(rectblock* table, rectblock* parent, uint8_t** image);
void init_cpform(cpform* f, rectblock* table, rectblock* parent, uint8_t** image, uint32_t mode);
// The skew of a border list after its drift over the table's extent is held to half the font
// unit: beyond that the unit's half itself, with the skew's sign, in 1/10000.
int rl_limit_skew(int skew, long extent, int unit);
// Puts a cell on the context's removed list.
void cp_remove(cpform* f, rectblock* cell);
