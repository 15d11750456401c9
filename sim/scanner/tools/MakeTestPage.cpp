// Draws a printed page for the layout analysis:
//   make-test-page KIND OUT.png [dpi, default 300] [a4|letter|glass, default a4]
// KIND is columns, table, picture, articles, vertical, combined, blank, dense, marks-20000,
// marks-6000, vertical-page, rotated, specks, heading-photo, tight, caption-in-halftone or
// drop-capital. Beside OUT.png it writes OUT.txt, the description of every drawn block.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "TestPage.h"

int main(int argc, char** argv) {
  TestPageKind kind;
  TestPaper paper = TestPaper::A4;
  if (argc < 3 || !ParseTestPageKind(argv[1], &kind) || (argc > 4 && !ParseTestPaper(argv[4], &paper))) {
    std::fprintf(stderr, "usage: %s columns|table|picture|articles|vertical|combined|blank|dense|marks-20000|marks-6000|vertical-page|rotated|specks|drawing|leaders|framed-box|heading-photo|tight|caption-in-halftone|drop-capital|table-empty-cell|table-rule-missing "
                 "out.png [dpi] [a4|letter|glass]\n",
                 argv[0]);
    return 2;
  }
  int dpi = argc > 3 ? std::atoi(argv[3]) : 300;
  if (dpi < 75 || dpi > 600) {
    std::fprintf(stderr, "dpi between 75 and 600\n");
    return 2;
  }
  TestPage page = MakeTestPage(kind, paper, dpi);
  std::string png = argv[2], txt = png.substr(0, png.rfind('.')) + ".txt";
  if (!WriteTestPagePNG(page, png.c_str())) {
    std::fprintf(stderr, "cannot write %s\n", png.c_str());
    return 1;
  }
  std::FILE* f = std::fopen(txt.c_str(), "w");
  std::string text = DescribeTestPage(page);
  if (!f || std::fputs(text.c_str(), f) < 0 || std::fclose(f) != 0) {
    std::fprintf(stderr, "cannot write %s\n", txt.c_str());
    return 1;
  }
  return 0;
}
