// Draws the simulator's default glass: make-test-chart <out.png> [dpi, default 300].
#include <cstdio>
#include <cstdlib>

#include "TestChart.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s out.png [dpi]\n", argv[0]);
    return 2;
  }
  // Text that does not start with a number gives 0 here, so the range check refuses it too.
  UInt32 dpi = argc > 2 ? UInt32(std::strtoul(argv[2], nullptr, 10)) : 300;
  if (dpi < 30 || dpi > 1200) {
    std::fprintf(stderr, "dpi between 30 and 1200\n");
    return 2;
  }
  if (!WriteTestChartPNG(MakeTestChart(dpi), argv[1])) {
    std::fprintf(stderr, "cannot write %s\n", argv[1]);
    // Status 1 is a failed write; 2 means bad arguments.
    return 1;
  }
  return 0;
}
