// Components drawn by hand as outline rows, in the analysis arena.
#pragma once
#include <vector>

#include "LayoutRecords.h"
#include "bm.h"

// A component at (x0, y0) whose row i holds the runs {start, end, start, end, ...} of runs[i].
inline rectblock* HandComponent(int x0, int y0, const std::vector<std::vector<int>>& runs) {
  rectblock* c = bm_block_rect(1);
  int h = int(runs.size()), x1 = x0;
  c->rows = static_cast<uint16_t**>(bm_mem_man(sizeof(uint16_t*) * runs.size()));
  for (int i = 0; i < h; ++i) {
    int n = int(runs[size_t(i)].size()) / 2;
    uint16_t* row = static_cast<uint16_t*>(bm_mem_man(sizeof(uint16_t) * size_t(2 + 2 * n)));
    row[0] = row[1] = uint16_t(n);
    for (int k = 0; k < 2 * n; ++k) {
      row[2 + k] = uint16_t(runs[size_t(i)][size_t(k)]);
      if (runs[size_t(i)][size_t(k)] > x1) x1 = runs[size_t(i)][size_t(k)];
    }
    c->rows[i] = row;
  }
  set_rect(c, x0, y0, x1, y0 + h - 1);
  return c;
}

// A solid rectangle as a component.
inline rectblock* HandBox(int x0, int y0, int x1, int y1) {
  return HandComponent(x0, y0, std::vector<std::vector<int>>(size_t(y1 - y0 + 1), {x0, x1}));
}
