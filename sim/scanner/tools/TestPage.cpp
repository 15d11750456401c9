#include "TestPage.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>

#include "TestChart.h"

namespace {

// Body text: glyphs of 4 units a dot, so 24 units a character and 44 a line.
constexpr int kDot = 4, kAdvance = 6 * kDot, kLineHeight = 7 * kDot, kLinePitch = 11 * kDot;
constexpr int kTitleDot = 3 * kDot;
// A caption's distance to what it names, and the least distance to any other text.
constexpr int kCaptionGap = 8, kCaptionClear = 80;
// A heading's distance to the halftone under it.
constexpr int kHeadingGap = 24;

const char* const kWords[] = {"THE",  "SCAN",  "OF",   "A",     "PAGE",  "SHOWS", "TEXT", "IN",    "LINES",
                              "AND",  "BLOCKS", "WITH", "GAPS", "THAT",  "READ",  "DOWN", "EACH", "COLUMN",
                              "FROM", "LEFT",  "TO",   "RIGHT", "UNDER", "ITS",   "HEAD", "LINE"};

class Drawer {
 public:
  Drawer(TestPaper paper, int dpi) {
    mPage.dpi = paper == TestPaper::Glass ? 75 : dpi;
    if (paper == TestPaper::Glass) {
      mPage.width = 640;
      mPage.height = 880;
    } else if (paper == TestPaper::A4) {
      mPage.width = int(mPage.dpi * 210 / 25.4);
      mPage.height = int(mPage.dpi * 297 / 25.4);
    } else {
      mPage.width = mPage.dpi * 85 / 10;
      mPage.height = mPage.dpi * 11;
    }
    mPage.rowBytes = (mPage.width + 7) / 8;
    mPage.bits.assign(size_t(mPage.rowBytes) * mPage.height, 0);
  }
  // Units of 1/300 inch to pixels; the page is laid out in units of its own size.
  int P(int units) const { return int(int64_t(units) * mPage.dpi / 300); }
  int Dot(int units) const { return std::max(P(units), 1); }
  int WidthUnits() const { return mPage.width * 300 / mPage.dpi; }
  int HeightUnits() const { return mPage.height * 300 / mPage.dpi; }

  void Fill(int x0, int y0, int x1, int y1) {
    for (int y = std::max(y0, 0); y <= std::min(y1, mPage.height - 1); ++y)
      for (int x = std::max(x0, 0); x <= std::min(x1, mPage.width - 1); ++x)
        mPage.bits[size_t(y) * mPage.rowBytes + x / 8] |= uint8_t(0x80 >> (x % 8));
  }
  // One glyph with its top left at pixel (x, y); its ink goes to the glyph list.
  void Glyph(int x, int y, int dot, char c) {
    const UInt8* rows = TestChartGlyph(c);
    if (!rows) return;
    bool any = false;
    for (int r = 0; r < 7; ++r)
      for (int k = 0; k < 5; ++k)
        if (rows[r] & (0x10 >> k)) {
          Fill(x + k * dot, y + r * dot, x + (k + 1) * dot - 1, y + (r + 1) * dot - 1);
          any = true;
        }
    if (any) mGlyphs.push_back(Ink(x, y, x + 5 * dot - 1, y + 7 * dot - 1));
  }
  // A line of text at unit (x, y), on the grid of its dots, in its ink's rectangle.
  TestPageRect Line(int x, int y, const std::string& s, int dotUnits = kDot) {
    x -= x % kDot;
    y -= y % kDot;
    int dot = Dot(dotUnits), px = P(x), py = P(y);
    for (size_t i = 0; i < s.size(); ++i) Glyph(px + int(i) * 6 * dot, py, dot, s[i]);
    return Ink(px, py, px + int(s.size()) * 6 * dot - 1, py + 7 * dot - 1);
  }
  // The glyphs drawn since the last call.
  std::vector<TestPageRect> TakeGlyphs() { return std::exchange(mGlyphs, {}); }
  int NewGroup() { return ++mGroup; }
  // The rectangle of the black pixels inside a box.
  TestPageRect Ink(int x0, int y0, int x1, int y1) const {
    TestPageRect r{x1, y1, x0, y0};
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x)
        if (mPage.Black(x, y)) r = {std::min(r.x0, x), std::min(r.y0, y), std::max(r.x1, x), std::max(r.y1, y)};
    return r;
  }
  // Words filling lines of `width` units; `indent` on the first line, the last one short.
  std::vector<std::string> Words(int width, int lines, int indent) {
    std::vector<std::string> out;
    int chars = width / kAdvance;
    for (int l = 0; l < lines; ++l) {
      int room = (l == 0 ? chars - indent : l + 1 == lines ? chars * 3 / 5 : chars);
      std::string s;
      for (;;) {
        std::string w = kWords[mWord % (sizeof kWords / sizeof *kWords)];
        if (int(s.size() + (s.empty() ? 0 : 1) + w.size()) > room) break;
        s += (s.empty() ? "" : " ") + w;
        ++mWord;
      }
      out.push_back(s);
    }
    return out;
  }
  int Add(TestPageBlock b) {
    if (!b.group) b.group = NewGroup();
    b.glyphs = TakeGlyphs();
    mPage.blocks.push_back(std::move(b));
    return int(mPage.blocks.size()) - 1;
  }
  // A paragraph at unit (x, y), `width` units wide; returns the unit y below it.
  int Paragraph(int x, int y, int width, int lines, int order, int group = 0) {
    TestPageBlock b;
    b.kind = "text";
    b.order = order;
    b.group = group;
    std::vector<std::string> text = Words(width, lines, 4);
    for (size_t l = 0; l < text.size(); ++l)
      b.lines.push_back(Line(x + (l == 0 ? 4 * kAdvance : 0), y + int(l) * kLinePitch, text[l]));
    b.rect = Union(b.lines);
    Add(b);
    return y + lines * kLinePitch + kLinePitch;
  }
  // A paragraph whose first two lines stand right of a capital letter two lines high.
  int DropCapParagraph(int x, int y, int width, int lines, int order) {
    TestPageBlock b;
    b.kind = "text";
    b.order = order;
    const int capDot = (kLinePitch + kLineHeight) / 7 / kDot * kDot, indent = 4 * kAdvance;
    TestPageRect cap = Line(x, y, "D", capDot);
    std::vector<std::string> beside = Words(width - indent, 3, 0);
    std::vector<std::string> below = Words(width, lines - 2, 0);
    for (int l = 0; l < lines; ++l) {
      const bool side = l < 2;
      TestPageRect r = Line(side ? x + indent : x, y + l * kLinePitch, side ? beside[size_t(l)] : below[size_t(l - 2)]);
      if (l == 0) r = Union({cap, r});
      b.lines.push_back(r);
    }
    b.rect = Union(b.lines);
    Add(b);
    return y + lines * kLinePitch + kLinePitch;
  }
  int Title(int x, int y, const std::string& s, int order) {
    TestPageBlock b;
    b.kind = "title";
    b.order = order;
    b.lines.push_back(Line(x, y, s, kTitleDot));
    b.rect = b.lines[0];
    Add(b);
    return y + 7 * kTitleDot + 2 * kLinePitch;
  }
  int Caption(int x, int y, const std::string& s, bool above, int order) {
    TestPageBlock b;
    b.kind = "caption";
    b.order = order;
    b.captionAbove = above;
    b.lines.push_back(Line(x, y, s));
    b.rect = b.lines[0];
    return Add(b);
  }
  // A ruled 3 x 3 table at unit (x, y) with cells of the given size; a word in each cell but
  // `empty` (row-major from 0), which is described as a region over the cell's inside. The
  // rule between the first two cells may be left out, or the inner rules drawn dotted.
  enum Rules { kSolidRules, kFirstRuleMissing, kDottedRules };
  int Table(int x, int y, int cellW, int cellH, int order, int empty = -1, Rules rules = kSolidRules) {
    TestPageBlock t;
    t.kind = "table";
    t.order = order;
    int thick = 3;
    for (int i = 0; i <= 3; ++i) {
      const int top = i == 1 && rules == kFirstRuleMissing ? y + cellH : y;
      if (rules == kDottedRules && i > 0 && i < 3) {
        DottedRule(P(x + i * cellW), P(top), P(y + 3 * cellH) + Dot(thick) - 1, Dot(thick), true);
        DottedRule(P(y + i * cellH), P(x), P(x + 3 * cellW) + Dot(thick) - 1, Dot(thick), false);
      } else {
        Fill(P(x + i * cellW), P(top), P(x + i * cellW) + Dot(thick) - 1, P(y + 3 * cellH) + Dot(thick) - 1);
        Fill(P(x), P(y + i * cellH), P(x + 3 * cellW) + Dot(thick) - 1, P(y + i * cellH) + Dot(thick) - 1);
      }
      t.columnBorders.push_back(P(x + i * cellW) + Dot(thick) / 2);
      t.rowBorders.push_back(P(y + i * cellH) + Dot(thick) / 2);
    }
    t.rect = Ink(P(x), P(y), P(x + 3 * cellW) + Dot(thick) - 1, P(y + 3 * cellH) + Dot(thick) - 1);
    int table = Add(t);
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) {
        TestPageBlock cell;
        cell.owner = table;
        if (3 * r + c == empty) {
          cell.kind = "region";
          cell.rect = {P(x + c * cellW) + Dot(thick), P(y + r * cellH) + Dot(thick), P(x + (c + 1) * cellW) - 1,
                       P(y + (r + 1) * cellH) - 1};
          Add(cell);
          continue;
        }
        cell.kind = "cell";
        cell.order = order + 1 + 3 * r + c;
        cell.lines.push_back(Line(x + c * cellW + 3 * kDot, y + r * cellH + (cellH - kLineHeight) / 2,
                                  kWords[(3 * r + c + 7) % (sizeof kWords / sizeof *kWords)]));
        cell.rect = cell.lines[0];
        Add(cell);
      }
    return table;
  }
  // A rule `thick` pixels wide of dots two units long, one dot's length apart, at `at` from
  // `from` to `to` (a vertical rule at x = at, else a horizontal one at y = at).
  void DottedRule(int at, int from, int to, int thick, bool vertical) {
    const int dot = Dot(2);
    for (int p = from; p <= to; p += 2 * dot) {
      const int end = std::min(p + dot - 1, to);
      if (vertical) Fill(at, p, at + thick - 1, end);
      else Fill(p, at, end, at + thick - 1);
    }
  }
  // A dithered halftone block; `light`, in pixels, is left white (its light sky).
  int Picture(int x, int y, int w, int h, int order, const TestPageRect* light = nullptr) {
    TestPageBlock b;
    b.kind = "picture";
    b.order = order;
    int px0 = P(x), py0 = P(y), px1 = P(x + w) - 1, py1 = P(y + h) - 1;
    static const int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    for (int py = py0; py <= py1; ++py)
      for (int px = px0; px <= px1; ++px) {
        if (light && px >= light->x0 && px <= light->x1 && py >= light->y0 && py <= light->y1) continue;
        int level = 4 + 8 * (px - px0) / std::max(px1 - px0, 1);  // a ramp of grey, dark to the right
        if (kBayer[py % 4][px % 4] < level) Fill(px, py, px, py);
      }
    b.rect = Ink(px0, py0, px1, py1);
    return Add(b);
  }
  // A paragraph set solid at unit (x, y): its letters and its lines one pixel apart.
  int TightParagraph(int x, int y, int width, int lines, int order) {
    TestPageBlock b;
    b.kind = "text";
    b.order = order;
    const int dot = Dot(kDot), advance = 5 * dot + 1, pitch = 7 * dot + 1;
    std::vector<std::string> text = Words(P(width) / advance * kAdvance, lines, 4);
    for (size_t l = 0; l < text.size(); ++l) {
      int px = P(x - x % kDot) + (l == 0 ? 4 * advance : 0), py = P(y - y % kDot) + int(l) * pitch;
      for (size_t i = 0; i < text[l].size(); ++i) Glyph(px + int(i) * advance, py, dot, text[l][i]);
      b.lines.push_back(Ink(px, py, px + int(text[l].size()) * advance - 1, py + 7 * dot - 1));
    }
    b.rect = Union(b.lines);
    return Add(b);
  }
  int Rule(int x0, int x1, int y) {
    TestPageBlock b;
    b.kind = "rule";
    Fill(P(x0), P(y), P(x1), P(y) + Dot(6) - 1);
    b.rect = Ink(P(x0), P(y), P(x1), P(y) + Dot(6) - 1);
    return Add(b);
  }
  // Vertical writing: columns of stacked glyphs read from right to left, from unit (x1, y).
  void VerticalBlock(int x1, int y, int columns, int glyphs, int order) {
    TestPageBlock b;
    b.kind = "text";
    b.vertical = true;
    b.order = order;
    for (int c = 0; c < columns; ++c) {
      int cx = x1 - (c + 1) * (5 * kDot) - c * 5 * kDot;
      int n = c + 1 == columns ? glyphs * 3 / 5 : glyphs;
      int dot = Dot(kDot);
      for (int g = 0; g < n; ++g) Glyph(P(cx), P(y) + g * 9 * dot, dot, kWords[mWord++ % 26][0]);
      b.lines.push_back(Ink(P(cx), P(y), P(cx) + 5 * dot - 1, P(y) + n * 9 * dot - 1));
    }
    b.rect = Union(b.lines);
    Add(b);
  }
  // A line of words at unit (x, y), a block of its own.
  void Phrase(int x, int y, const std::string& s, int order) {
    TestPageBlock b;
    b.kind = "text";
    b.order = order;
    b.lines.push_back(Line(x, y, s));
    b.rect = b.lines[0];
    Add(b);
  }
  // A stroke of a square pen `pen` units wide along the points, in units.
  void Stroke(const std::vector<std::pair<double, double>>& points, int pen) {
    int half = Dot(pen) / 2;
    for (size_t i = 0; i + 1 < points.size(); ++i) {
      double dx = points[i + 1].first - points[i].first, dy = points[i + 1].second - points[i].second;
      int steps = std::max(1, int(std::ceil(std::max(std::fabs(dx), std::fabs(dy)))));
      for (int k = 0; k <= steps; ++k) {
        int px = P(int(std::lround(points[i].first + dx * k / steps)));
        int py = P(int(std::lround(points[i].second + dy * k / steps)));
        Fill(px - half, py - half, px - half + Dot(pen) - 1, py - half + Dot(pen) - 1);
      }
    }
  }
  // A line drawing `size` units square at unit (x, y): a zigzag along its top, an arc down its
  // right side and a spiral below, in strokes of 8 units, open everywhere.
  int Drawing(int x, int y, int size, int order) {
    const double kPi = 3.14159265358979323846, s = size / 600.0;
    std::vector<std::pair<double, double>> zigzag, arc, spiral;
    for (int k = 0; k <= 6; ++k) zigzag.push_back({x + 100 * k * s, y + (k % 2 ? 140 : 20) * s});
    for (int a = 0; a <= 90; ++a)
      arc.push_back({x + (600 - 280 * std::sin(a * kPi / 180)) * s, y + (300 - 280 * std::cos(a * kPi / 180)) * s});
    arc.push_back({x + 320 * s, y + 280 * s});
    for (int a = 0; a <= 900; ++a) {
      double t = a * kPi / 180, r = 160 - 140 * t / (5 * kPi);
      spiral.push_back({x + (320 + r * std::sin(t)) * s, y + (440 - r * std::cos(t)) * s});
    }
    Stroke(zigzag, 8);
    Stroke(arc, 8);
    Stroke(spiral, 8);
    TestPageBlock b;
    b.kind = "picture";
    b.order = order;
    b.rect = Ink(P(x) - Dot(8), P(y) - Dot(8), P(x + size) + Dot(8), P(y + size) + Dot(8));
    return Add(b);
  }
  // A paragraph inside a frame drawn with lines of 8 units, `margin` units inside it; the
  // frame's inside is a region of the page.
  int FramedParagraph(int x, int y, int width, int lines, int margin, int order) {
    int height = lines * kLinePitch - (kLinePitch - kLineHeight) + 2 * margin, pen = Dot(8);
    int px0 = P(x), py0 = P(y), px1 = P(x + width + 2 * margin) - 1, py1 = P(y + height) - 1;
    Fill(px0, py0, px1, py0 + pen - 1);
    Fill(px0, py1 - pen + 1, px1, py1);
    Fill(px0, py0, px0 + pen - 1, py1);
    Fill(px1 - pen + 1, py0, px1, py1);
    TestPageBlock frame;
    frame.kind = "table";
    frame.order = order;
    frame.rect = Ink(px0, py0, px1, py1);
    int table = Add(frame);
    TestPageBlock inside;
    inside.kind = "region";
    inside.owner = table;
    inside.rect = {px0 + pen, py0 + pen, px1 - pen, py1 - pen};
    Add(inside);
    Paragraph(x + margin, y + margin, width, lines, order + 1);
    return y + height;
  }
  // Contents entries: a word, dotted leaders and a page number at the right end, one a line.
  int Contents(int x, int y, int width, int entries, int order) {
    int group = NewGroup();
    for (int e = 0; e < entries; ++e, y += 2 * kLinePitch) {
      TestPageBlock b;
      b.kind = "text";
      b.order = order + e;
      b.group = group;
      std::string word = kWords[mWord++ % (sizeof kWords / sizeof *kWords)], number = std::to_string(3 + 7 * e);
      TestPageRect entry = Line(x, y, word), page = Line(x + width - int(number.size()) * kAdvance, y, number);
      int dot = Dot(kDot), base = P(y + kLineHeight) - dot;
      for (int lx = x + int(word.size() + 1) * kAdvance; lx + kDot <= x + width - int(number.size() + 1) * kAdvance;
           lx += 4 * kDot)
        Fill(P(lx), base, P(lx) + dot - 1, base + dot - 1);
      b.lines.push_back(Ink(entry.x0, entry.y0, page.x1, page.y1));
      b.rect = b.lines[0];
      Add(b);
    }
    return y;
  }
  // A small mark of w x h units at unit (x, y).
  void Mark(int x, int y, int w, int h) {
    TestPageBlock b;
    b.kind = "mark";
    Fill(P(x), P(y), P(x + w) - 1, P(y + h) - 1);
    b.rect = TestPageRect{P(x), P(y), P(x + w) - 1, P(y + h) - 1};
    Add(b);
  }
  void PageNumber(int n) {
    TestPageBlock b;
    b.kind = "number";
    std::string s = std::to_string(n);
    int y = HeightUnits() * 9 / 10;
    b.lines.push_back(Line((WidthUnits() - int(s.size()) * kAdvance) / 2, y, s));
    b.rect = b.lines[0];
    Add(b);
  }
  static TestPageRect Union(const std::vector<TestPageRect>& rs) {
    TestPageRect u = rs[0];
    for (const TestPageRect& r : rs)
      u = {std::min(u.x0, r.x0), std::min(u.y0, r.y0), std::max(u.x1, r.x1), std::max(u.y1, r.y1)};
    return u;
  }
  TestPage& Page() { return mPage; }

 private:
  TestPage mPage;
  size_t mWord = 0;
  int mGroup = 0;
  std::vector<TestPageRect> mGlyphs;
};

// The margins and the two columns of a page, in units.
struct Frame {
  int left, right, top, gutter, column;
};
Frame FrameOf(const Drawer& d) {
  Frame f;
  f.left = d.WidthUnits() / 12;
  f.right = d.WidthUnits() - f.left;
  f.top = d.HeightUnits() / 14;
  f.gutter = 120;
  f.column = (f.right - f.left - f.gutter) / 2;
  return f;
}

void DrawColumns(Drawer& d, const Frame& f, int y, int paragraphs, int lines, int& order) {
  for (int c = 0; c < 2; ++c) {
    int x = f.left + c * (f.column + f.gutter), yy = y, group = d.NewGroup();
    for (int p = 0; p < paragraphs; ++p) yy = d.Paragraph(x, yy, f.column, lines, order++, group);
  }
}

// Four columns of five short words each, 0.4 inch apart, with no rules: a table only by its
// alignment. Each column is a block of its own.
int DrawBorderlessTable(Drawer& d, const Frame& f, int y, int& order) {
  static const char* const kCells[] = {"RED", "TWO", "OAK", "SUN", "MAP", "INK", "DAY", "CUP", "BOX", "FIG",
                                       "PEN", "SEA", "JAR", "KEY", "LOG", "NET", "OWL", "RYE", "TEA", "VAN"};
  constexpr int kColumnWidth = 3 * kAdvance, kCellGutter = 120, kRows = 5;
  for (int c = 0; c < 4; ++c) {
    TestPageBlock b;
    b.kind = "text";
    b.order = order++;
    const int x = f.left + c * (kColumnWidth + kCellGutter);
    for (int r = 0; r < kRows; ++r) b.lines.push_back(d.Line(x, y + r * kLinePitch, kCells[c * kRows + r]));
    b.rect = Drawer::Union(b.lines);
    d.Add(b);
  }
  return y + kRows * kLinePitch + kLinePitch;
}

// Marks of 8 x 4 units on a grid of 16 x 12 from a corner on whole bytes and rows of four at
// 300 dpi, every twentieth twice as tall.
void DrawMarks(Drawer& d, const Frame& f, int count) {
  constexpr int kAcross = 120;
  int x0 = f.left - f.left % 8, y0 = f.top - f.top % 4;
  for (int i = 0; i < count; ++i) d.Mark(x0 + 16 * (i % kAcross), y0 + 12 * (i / kAcross), 8, i % 20 == 19 ? 8 : 4);
}

// Specks of 4 x 4 and 8 x 4 units (a single pixel and a two-pixel mark at 75 dpi, on whole
// pixels of it), one in two of each, on a loose staggered grid above and below a paragraph
// between units top and bottom and well clear of its text; none is described.
void DrawSpecks(Drawer& d, const Frame& f, int top, int bottom) {
  constexpr int kPitch = 152, kClear = 180, kPixel = 4;
  int i = 0;
  auto speck = [&](int x, int y) {
    x -= x % kPixel;
    y -= y % kPixel;
    int w = kPixel * (1 + i % 2);
    y += 2 * kPixel * (i++ % 3);  // never eight in one row: that would be a dotted line
    d.Fill(d.P(x), d.P(y), d.P(x + w) - 1, d.P(y + kPixel) - 1);
  };
  for (int x = f.left + kPitch / 2; x <= f.right; x += kPitch) {
    speck(x, top - kClear);
    for (int k = 0; k < 4; ++k) speck(x, bottom + kClear + k * kPitch);
  }
}

// A round stamp of radius 81 units (0.27 inch) at unit centre (cx, cy), drawn with a pen of 8
// units, a word inside its ring; the stamp is one picture block, its word included.
void DrawStamp(Drawer& d, int cx, int cy, int order) {
  const double kPi = 3.14159265358979323846, r = 81;
  std::vector<std::pair<double, double>> ring;
  for (int a = 0; a <= 720; ++a) ring.push_back({cx + r * std::cos(a * kPi / 360), cy + r * std::sin(a * kPi / 360)});
  d.Stroke(ring, 8);
  d.Line(cx - 48, cy - 14, "SEAL");
  TestPageBlock stamp;
  stamp.kind = "picture";
  stamp.order = order;
  stamp.rect = d.Ink(d.P(cx - 100), d.P(cy - 100), d.P(cx + 100), d.P(cy + 100));
  d.Add(stamp);
}

// A ruled table of `columns` x `rows` cells at unit (x, y), rulings of 3 units, a word in each
// cell; returns the unit x of its right edge.
int DrawRuledGrid(Drawer& d, int x, int y, int columns, int rows, int cellW, int cellH, int& order, int& word) {
  const char* const kCellWords[] = {"ONE", "TWO", "SIX", "TEN", "RED", "SUN"};
  TestPageBlock t;
  t.kind = "table";
  t.order = order++;
  const int thick = 3;
  for (int i = 0; i <= columns; ++i) {
    d.Fill(d.P(x + i * cellW), d.P(y), d.P(x + i * cellW) + d.Dot(thick) - 1, d.P(y + rows * cellH) + d.Dot(thick) - 1);
    t.columnBorders.push_back(d.P(x + i * cellW) + d.Dot(thick) / 2);
  }
  for (int i = 0; i <= rows; ++i) {
    d.Fill(d.P(x), d.P(y + i * cellH), d.P(x + columns * cellW) + d.Dot(thick) - 1, d.P(y + i * cellH) + d.Dot(thick) - 1);
    t.rowBorders.push_back(d.P(y + i * cellH) + d.Dot(thick) / 2);
  }
  t.rect = d.Ink(d.P(x), d.P(y), d.P(x + columns * cellW) + d.Dot(thick) - 1, d.P(y + rows * cellH) + d.Dot(thick) - 1);
  const int table = d.Add(t);
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c) {
      TestPageBlock cell;
      cell.owner = table;
      cell.kind = "cell";
      cell.order = order++;
      cell.lines.push_back(d.Line(x + c * cellW + 4 * thick * 4, y + r * cellH + (cellH - 28) / 2,
                                  kCellWords[word++ % (sizeof kCellWords / sizeof *kCellWords)]));
      cell.rect = cell.lines[0];
      d.Add(cell);
    }
  return x + columns * cellW + thick;
}

// The page turned counter-clockwise by `degrees` about its centre (nearest pixel), and each
// rectangle of its description replaced by the bounds of its turned corners.
TestPage Turned(const TestPage& page, double degrees) {
  const double a = degrees * 3.14159265358979323846 / 180, c = std::cos(a), s = std::sin(a);
  const double cx = (page.width - 1) / 2.0, cy = (page.height - 1) / 2.0;
  TestPage out = page;
  std::fill(out.bits.begin(), out.bits.end(), uint8_t(0));
  for (int y = 0; y < page.height; ++y)
    for (int x = 0; x < page.width; ++x) {
      double dx = x - cx, dy = y - cy;
      long sx = std::lround(cx + dx * c - dy * s), sy = std::lround(cy + dx * s + dy * c);
      if (sx < 0 || sy < 0 || sx >= page.width || sy >= page.height || !page.Black(int(sx), int(sy))) continue;
      out.bits[size_t(y) * out.rowBytes + x / 8] |= uint8_t(0x80 >> (x % 8));
    }
  auto turn = [&](TestPageRect& r) {
    double xs[] = {double(r.x0), double(r.x1), double(r.x0), double(r.x1)};
    double ys[] = {double(r.y0), double(r.y0), double(r.y1), double(r.y1)};
    double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
    for (int k = 0; k < 4; ++k) {
      double dx = xs[k] - cx, dy = ys[k] - cy, tx = cx + dx * c + dy * s, ty = cy - dx * s + dy * c;
      x0 = std::min(x0, tx);
      x1 = std::max(x1, tx);
      y0 = std::min(y0, ty);
      y1 = std::max(y1, ty);
    }
    r = {int(std::floor(x0)), int(std::floor(y0)), int(std::ceil(x1)), int(std::ceil(y1))};
  };
  for (TestPageBlock& b : out.blocks) {
    turn(b.rect);
    for (TestPageRect& l : b.lines) turn(l);
    for (TestPageRect& g : b.glyphs) turn(g);
  }
  return out;
}

}  // namespace

TestPage MakeTestPage(TestPageKind kind, TestPaper paper, int dpi) {
  Drawer d(paper, dpi);
  Frame f = FrameOf(d);
  int order = 1, y = f.top, width = f.right - f.left;
  switch (kind) {
    case TestPageKind::Columns:
      y = d.Title(f.left, y, "PAGE LAYOUT", order++);
      DrawColumns(d, f, y, 3, 5, order);
      break;
    case TestPageKind::Table:
    case TestPageKind::TableEmptyCell:
    case TestPageKind::TableRuleMissing:
    case TestPageKind::TableDottedRules: {
      y = d.Paragraph(f.left, y, width, 4, order++) + kCaptionClear - kLinePitch;
      int caption = d.Caption(f.left, y, "TABLE 1 THE CELLS", true, order++);
      y += kLineHeight + kCaptionGap;
      const Drawer::Rules rules = kind == TestPageKind::TableRuleMissing   ? Drawer::kFirstRuleMissing
                                  : kind == TestPageKind::TableDottedRules ? Drawer::kDottedRules
                                                                           : Drawer::kSolidRules;
      int table =
          d.Table(f.left, y, width / 3 - 10, 4 * kLinePitch, order, kind == TestPageKind::TableEmptyCell ? 4 : -1, rules);
      d.Page().blocks[size_t(caption)].owner = table;
      order += 10;
      y += 12 * kLinePitch + 2 * kLinePitch;
      d.Paragraph(f.left, y, width, 4, order++);
      break;
    }
    case TestPageKind::Picture:
    case TestPageKind::DropCapital: {
      y = d.Paragraph(f.left, y, f.column, 4, order++);
      int picture = d.Picture(f.left, y, f.column, f.column * 2 / 3, order++);
      y += f.column * 2 / 3 + kCaptionGap;
      int caption = d.Caption(f.left, y, "FIG 1 A PICTURE", false, order++);
      d.Page().blocks[size_t(caption)].owner = picture;
      y += kLineHeight + kCaptionClear + kDot;
      if (kind == TestPageKind::DropCapital) d.DropCapParagraph(f.left, y, f.column, 4, order++);
      else d.Paragraph(f.left, y, f.column, 4, order++);
      break;
    }
    case TestPageKind::Articles:
      y = d.Title(f.left, y, "FIRST", order++);
      y = d.Paragraph(f.left, y, width, 5, order++);
      d.Rule(f.left, f.right, y);
      d.Phrase(f.right - 12 * kAdvance, y - kLineHeight, "TURN OVER", order++);
      y += 2 * kLinePitch;
      y = d.Title(f.left, y, "SECOND", order++);
      d.Paragraph(f.left, y, width, 5, order++);
      break;
    case TestPageKind::Vertical:
      d.VerticalBlock(f.right, y, 6, 14, order++);
      d.VerticalBlock(f.left + width / 2 - 60, y, 6, 14, order++);
      y += 14 * 9 * kDot + 2 * kLinePitch;
      d.Paragraph(f.left, y, width, 4, order++);
      break;
    case TestPageKind::VerticalPage: {
      int columns = width / (10 * kDot), glyphs = (d.HeightUnits() * 4 / 5 - y) / (9 * kDot);
      d.VerticalBlock(f.right, y, columns, glyphs, order++);
      break;
    }
    case TestPageKind::Combined: {
      y = d.Title(f.left, y, "PAGE LAYOUT", order++);
      DrawColumns(d, f, y, 2, 5, order);
      y += 2 * 6 * kLinePitch - kLinePitch + kCaptionClear;
      int caption = d.Caption(f.left, y, "TABLE 1 THE CELLS", true, order++);
      y += kLineHeight + kCaptionGap;
      int table = d.Table(f.left, y, f.column / 3, 4 * kLinePitch, order);
      d.Page().blocks[size_t(caption)].owner = table;
      order += 10;
      int px = f.left + f.column + f.gutter;
      int picture = d.Picture(px, y, f.column, 9 * kLinePitch, order++);
      int below = d.Caption(px, y + 9 * kLinePitch + kCaptionGap, "FIG 1 A PICTURE", false, order++);
      d.Page().blocks[size_t(below)].owner = picture;
      break;
    }
    case TestPageKind::Blank:
      return d.Page();
    case TestPageKind::Dense: {
      int group = d.NewGroup(), bottom = d.HeightUnits() - f.top;
      while (y + 9 * kLinePitch <= bottom) y = d.Paragraph(f.left, y, width, 8, order++, group);
      return d.Page();
    }
    case TestPageKind::Marks20000:
      DrawMarks(d, f, 20000);
      return d.Page();
    case TestPageKind::Marks6000:
      DrawMarks(d, f, 6000);
      return d.Page();
    case TestPageKind::Specks: {
      int bottom = d.Paragraph(f.left, y, width, 5, order++);
      DrawSpecks(d, f, y, bottom);
      break;
    }
    case TestPageKind::HeadingPhoto: {
      // Body-size letters, the halftone starting a quarter of a line height below them.
      const std::string heading = "THE VIEW FROM THE HILL";
      TestPageBlock b;
      b.kind = "title";
      b.order = order++;
      b.lines.push_back(d.Line(f.left, y, heading));
      b.rect = b.lines[0];
      d.Add(b);
      const int w = int(heading.size()) * kAdvance - kDot;
      y += kLineHeight + kHeadingGap;
      d.Picture(f.left, y, w, w / 2, order++);
      y += w / 2 + 2 * kLinePitch;
      d.Paragraph(f.left, y, width, 4, order++);
      break;
    }
    case TestPageKind::Rotated:
      return Turned(MakeTestPage(TestPageKind::Columns, paper, dpi), 1.0);
    case TestPageKind::Drawing:
      d.Paragraph(f.left, y, f.column, 12, order++);
      d.Drawing(f.left + f.column + f.gutter + 60, y, 600, order++);
      break;
    case TestPageKind::Leaders:
      y = d.Title(f.left, y, "CONTENTS", order++);
      d.Contents(f.left, y, f.column, 8, order);
      break;
    case TestPageKind::FramedBox:
      y = d.Paragraph(f.left, y, width, 4, order++);
      d.FramedParagraph(f.left, y + kLinePitch, f.column, 5, 40, order);
      break;
    case TestPageKind::Tight:
      d.Paragraph(f.left, y, f.column, 12, order++);
      d.TightParagraph(f.left + f.column + f.gutter, y + 4 * kLinePitch, 260, 4, order++);
      break;
    case TestPageKind::BorderlessTable:
      y = d.Paragraph(f.left, y, width, 4, order++) + kLinePitch;
      y = DrawBorderlessTable(d, f, y, order) + kLinePitch;
      d.Paragraph(f.left, y, width, 4, order++);
      break;
    case TestPageKind::CaptionInHalftone: {
      // The sky: the picture's upper part from a third across, clear of its light end, which
      // falls away at the reduction; the caption sits in it.
      y = d.Paragraph(f.left, y, f.column, 4, order++);
      const int w = f.column, h = w * 2 / 3, skyX = f.left + w / 3, skyY = y + 40;
      const TestPageRect sky{d.P(skyX), d.P(skyY), d.P(f.left + w - 40) - 1, d.P(skyY + 240) - 1};
      int picture = d.Picture(f.left, y, w, h, order++, &sky);
      int caption = d.Caption(skyX + 60, skyY + 100, "HILLSIDE VIEWPOINT", false, order++);
      d.Page().blocks[size_t(caption)].owner = picture;
      y += h + kCaptionClear + kDot;
      d.Paragraph(f.left, y, f.column, 4, order++);
      break;
    }
    case TestPageKind::Circle: {
      d.Paragraph(f.left, y, f.column, 8, order++);
      DrawStamp(d, f.left + f.column + f.gutter + 160, y + 160, order);
      break;
    }
    case TestPageKind::WhiteTables: {
      // Cells of an inch by a third of one; the bar runs along the middle row's height
      // between the two tables.
      const int cellW = 300, cellH = 100, gap = 150;
      int word = 0;
      int right = DrawRuledGrid(d, f.left, y, 3, 2, cellW, cellH, order, word);
      DrawRuledGrid(d, right + gap, y, 3, 2, cellW, cellH, order, word);
      d.Fill(d.P(right), d.P(y + cellH - 20), d.P(right + gap), d.P(y + cellH + 20));
      break;
    }
  }
  d.PageNumber(1);
  return d.Page();
}

TestPage RotateTestPage(const TestPage& page, double degrees) { return Turned(page, degrees); }

bool WriteTestPagePNG(const TestPage& page, const char* path) {
  return WritePngRows(path, UInt32(page.width), UInt32(page.height), UInt32(page.dpi), false, page.bits.data(),
                      size_t(page.rowBytes));
}

std::string DescribeTestPage(const TestPage& page) {
  char buf[256];
  std::snprintf(buf, sizeof buf, "page %d x %d at %d dpi, %zu blocks\n", page.width, page.height, page.dpi,
                page.blocks.size());
  std::string out = buf;
  for (size_t i = 0; i < page.blocks.size(); ++i) {
    const TestPageBlock& b = page.blocks[i];
    std::snprintf(buf, sizeof buf, "%zu %s %d,%d-%d,%d %s order %d group %d", i, b.kind.c_str(), b.rect.x0,
                  b.rect.y0, b.rect.x1, b.rect.y1, b.vertical ? "vertical" : "horizontal", b.order, b.group);
    out += buf;
    if (b.owner >= 0) out += (b.kind == "caption" ? b.captionAbove ? " caption-above-of " : " caption-of " : " in ") +
                             std::to_string(b.owner);
    if (!b.columnBorders.empty()) {
      out += " ruled columns";
      for (int c : b.columnBorders) out += " " + std::to_string(c);
      out += " rows";
      for (int r : b.rowBorders) out += " " + std::to_string(r);
    }
    out += "\n";
    for (const TestPageRect& l : b.lines) {
      std::snprintf(buf, sizeof buf, "  line %d,%d-%d,%d\n", l.x0, l.y0, l.x1, l.y1);
      out += buf;
    }
  }
  return out;
}

bool ParseTestPageKind(const std::string& name, TestPageKind* kind) {
  static const std::pair<const char*, TestPageKind> kNames[] = {
      {"columns", TestPageKind::Columns},   {"table", TestPageKind::Table},       {"picture", TestPageKind::Picture},
      {"articles", TestPageKind::Articles}, {"vertical", TestPageKind::Vertical}, {"combined", TestPageKind::Combined},
      {"blank", TestPageKind::Blank},       {"dense", TestPageKind::Dense},       {"marks-20000", TestPageKind::Marks20000},
      {"marks-6000", TestPageKind::Marks6000}, {"vertical-page", TestPageKind::VerticalPage},
      {"rotated", TestPageKind::Rotated},   {"specks", TestPageKind::Specks},
      {"drawing", TestPageKind::Drawing},   {"leaders", TestPageKind::Leaders},   {"framed-box", TestPageKind::FramedBox},
      {"heading-photo", TestPageKind::HeadingPhoto},
      {"tight", TestPageKind::Tight},       {"caption-in-halftone", TestPageKind::CaptionInHalftone},
      {"drop-capital", TestPageKind::DropCapital},
      {"table-empty-cell", TestPageKind::TableEmptyCell},
      {"table-rule-missing", TestPageKind::TableRuleMissing},
      {"borderless-table", TestPageKind::BorderlessTable},
      {"circle", TestPageKind::Circle},     {"white-tables", TestPageKind::WhiteTables},
      {"table-dotted-rules", TestPageKind::TableDottedRules}};
  for (const auto& n : kNames)
    if (name == n.first) {
      *kind = n.second;
      return true;
    }
  return false;
}

bool ParseTestPaper(const std::string& name, TestPaper* paper) {
  if (name == "a4") *paper = TestPaper::A4;
  else if (name == "letter") *paper = TestPaper::Letter;
  else if (name == "glass") *paper = TestPaper::Glass;
  else return false;
  return true;
}
