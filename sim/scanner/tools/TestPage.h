// Printed pages for the layout analysis: one-bit pages drawn with the test chart's glyphs,
// each with a description of what was drawn where.
//
// Pages: two columns under a title spanning both; a ruled 3 x 3 table with a caption above
// it between paragraphs; a halftone picture with a caption below it in a column of text; two
// articles parted by a rule across the page; two blocks of vertical writing above a
// paragraph; one page that combines the title, the columns, the table and the picture; a
// blank page; a page full of body text; pages of separate small marks on a grid; the
// two-column page turned one degree counter-clockwise about its centre, with its description;
// a page of vertical writing alone; a paragraph among specks that no block describes; a line
// drawing beside a paragraph; a table of contents with dotted leaders; a framed paragraph; and a
// one-line heading in body-size letters just above a halftone, as wide as it with nothing
// between, over a paragraph; a paragraph beside one set solid, its letters and lines a pixel
// apart; the picture page with the caption printed in a white sky inside the halftone; and the
// picture page whose last paragraph opens with a capital two lines high; and the
// table page with its middle cell left empty, or without the rule between its first two cells;
// and four columns of short words without rules between two paragraphs;
// a round stamp beside a paragraph; and two small ruled tables that a black bar between them
// joins into one shape.
// Paragraphs open with an indented line and close with a short one; every page with text
// carries a page number centred in its bottom fifth. Titles are drawn at three times the body
// size; a caption lies within 1/24 inch of its picture or table and at least a quarter inch
// from other text. Glyphs sit on a grid of their dots. Blocks that may rightly come out as one
// (the paragraphs of one column) share a merge group. Lengths are in 1/300 inch, so a page
// looks the same at every resolution. The rule between the two articles carries words standing
// on its right end.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

enum class TestPageKind {
  Columns, Table, Picture, Articles, Vertical, Combined, Blank, Dense, Marks20000, Marks6000,
  Rotated,       // the two columns turned one degree counter-clockwise
  VerticalPage,  // vertical writing over the whole page
  Specks,        // a paragraph among scattered single pixels and two-pixel marks
  Drawing,       // a paragraph beside a line drawing two inches square, open everywhere
  Leaders,       // contents entries running to their page numbers through dotted leaders
  FramedBox,     // a paragraph drawn around with a frame, below a paragraph
  HeadingPhoto,  // a one-line heading of body-size letters just above a halftone as wide as it
  Tight,              // a paragraph beside one set solid, letters and lines a pixel apart
  CaptionInHalftone,  // the picture page with its caption printed in the halftone's light sky
  DropCapital,        // the picture page with a capital two lines high opening the paragraph below
  TableEmptyCell,     // the table page with its middle cell left empty
  TableRuleMissing,   // the table page without the rule between its first two cells
  BorderlessTable,    // four columns by five rows of short words, no rules, between paragraphs
  Circle,             // a round stamp, a word inside its ring, beside a paragraph
  WhiteTables,        // two ruled 2 x 3 tables side by side, joined by a black bar into one shape
  TableDottedRules,   // the table page with its inner rules drawn in fine dots
};
enum class TestPaper { A4, Letter, Glass };  // the glass: 640 x 880 pixels at 75 dpi

struct TestPageRect {
  int x0, y0, x1, y1;  // inclusive pixels
};

struct TestPageBlock {
  std::string kind;  // title, text, caption, cell, table, picture, rule, number, mark, region
  TestPageRect rect;
  std::vector<TestPageRect> lines;
  std::vector<TestPageRect> glyphs;  // the ink of each glyph drawn
  bool vertical = false;
  bool captionAbove = false;  // a caption placed before what it names
  int owner = -1;             // a caption's or a cell's table or picture
  int order = 0;              // expected reading order from 1; 0 for none
  int group = 0;              // blocks of one merge group may come out as one record
  std::vector<int> columnBorders, rowBorders;  // a ruled table's lines (their centres)
};

struct TestPage {
  int width = 0, height = 0, dpi = 0, rowBytes = 0;
  std::vector<uint8_t> bits;  // rows top down, leftmost pixel in the top bit, set = black
  std::vector<TestPageBlock> blocks;
  bool Black(int x, int y) const { return bits[size_t(y) * rowBytes + x / 8] & (0x80 >> (x % 8)); }
};

TestPage MakeTestPage(TestPageKind kind, TestPaper paper, int dpi);
// The page turned counter-clockwise about its centre (lines rising to the right for a
// positive angle); each described rectangle becomes the box around its turned corners.
TestPage RotateTestPage(const TestPage& page, double degrees);
// Writes the page as a one-bit PNG stating its resolution; false on failure.
bool WriteTestPagePNG(const TestPage& page, const char* path);
// One line a block: its number, kind, rectangle, direction, attributes and expected order,
// then its line rectangles.
std::string DescribeTestPage(const TestPage& page);
bool ParseTestPageKind(const std::string& name, TestPageKind* kind);
bool ParseTestPaper(const std::string& name, TestPaper* paper);
