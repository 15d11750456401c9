// The block selection of a document page: the marks and the one-bit image on small pages drawn
// here, the reading and choosing of result buffers written here in the analysis's record
// format, and whole runs against the real layout analysis library.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "CBlockSelection.h"
#include "FrameworkResources.h"
#include "MacMemory.h"
#include "PhotoGlass.h"
#include "TestPage.h"
#include "TestRoot.h"
#include "UByteOrder.h"
#include "kNewPtr.h"

struct CBlockSelectionTestAccess {
  // A run's image set up as ExecuteBlockSelection leaves it before the binarisation.
  static void Set(CBlockSelection& s, uint32_t w, uint32_t h, uint32_t dpi, uint32_t threshold = 128,
                  uint32_t mode = 3) {
    s.mWidth = w, s.mHeight = h, s.mResolution = dpi, s.mThreshold = threshold, s.mColorMode = mode;
    kDisposePtr(reinterpret_cast<char*>(s.mBits));
    s.mBits = reinterpret_cast<unsigned char*>(kNewPtr(long(size_t(h) * ((w + 7) / 8))));
  }
  static std::vector<Pixel24> Pix24(CBlockSelection& s, const unsigned char* pixels, unsigned short bytes) {
    Pixel24* p = s.MakePix24(pixels, bytes);
    std::vector<Pixel24> v(p, p + size_t(s.mWidth) * s.mHeight);
    kDisposePtr(reinterpret_cast<char*>(p));
    return v;
  }
  static void Binalize(CBlockSelection& s, const std::vector<Pixel24>& marks) { s.Binalize(marks.data()); }
  static const unsigned char* Bits(const CBlockSelection& s) { return s.mBits; }
  static short Take(CBlockSelection& s, const std::vector<uint8_t>& buffer) {
    return s.TakeBlocks(buffer.data(), buffer.size());
  }
};

inline bool operator==(const Rect& a, const Rect& b) {
  return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}

namespace {

using Access = CBlockSelectionTestAccess;

// Marks drawn as text: '#' an object (0), '.' bare lid (255); the other bytes of a pixel grey.
std::vector<Pixel24> Marks(const std::vector<std::string>& rows) {
  std::vector<Pixel24> m;
  for (const std::string& r : rows)
    for (char c : r) m.push_back(Pixel24{200, uint8_t(c == '#' ? 0 : 255), 200});
  return m;
}

std::vector<std::string> Drawn(const std::vector<Pixel24>& m, size_t width) {
  std::vector<std::string> rows;
  for (size_t i = 0; i < m.size(); i += width) {
    std::string r;
    for (size_t x = 0; x < width; ++x) r += m[i + x].g == 0 ? '#' : m[i + x].g == 255 ? '.' : '?';
    rows.push_back(r);
  }
  return rows;
}

// A grey page of `paper` with rectangles of a colour: {x0, y0, x1, y1} inclusive.
struct Patch {
  int x0, y0, x1, y1;
  Pixel24 colour;
};
std::vector<Pixel24> Page(int w, int h, const std::vector<Patch>& patches, Pixel24 paper = {250, 250, 250}) {
  std::vector<Pixel24> p(size_t(w) * h, paper);
  for (const Patch& q : patches)
    for (int y = q.y0; y <= q.y1; ++y)
      for (int x = q.x0; x <= q.x1; ++x) p[size_t(y) * w + x] = q.colour;
  return p;
}

// Bare lid everywhere but where the whole mark image above says so, and the lone dark pixel at
// (2, 2) gone: the smoothing drops it and the mark its step left at (3, 3). A block's step to
// its upper-left neighbour marks the paper just right of and below it.
const std::vector<std::string> kBlockMarks = {
    "############",  //
    "#..........#",  //
    "#..........#",  //
    "#....###...#",  //
    "#....####..#",  //
    "#....####..#",  //
    "#.....###..#",  //
    "#..........#",  //
    "############",
};

TEST(BlockMarks, LidIsLightFlatAndGreyEverythingElseAnObjectAfterSmoothing) {
  struct Case {
    const char* name;
    Pixel24 block;
  } cases[] = {
      {"a dark block", {20, 20, 20}},
      {"a light block of strong colour", {250, 120, 250}},  // luminance 172, saturation 130
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Pixel24> p = Page(12, 9, {{2, 2, 2, 2, {20, 20, 20}}, {5, 3, 7, 5, c.block}});
    ASSERT_EQ(WhiteBlack(p.data(), 12, 9, 40, 48, 128), 0);
    EXPECT_EQ(Drawn(p, 12), kBlockMarks);
  }
}

// Columns of 200 and 250 alternate: every pixel differs by 50 from its upper-left neighbour.
TEST(BlockMarks, ALightTextureIsAnObjectByItsStepsUnlessTheEdgeThresholdIsAbove) {
  std::vector<Patch> stripes;
  for (int x = 3; x <= 8; ++x) stripes.push_back({x, 3, x, 7, x % 2 ? Pixel24{250, 250, 250} : Pixel24{200, 200, 200}});
  for (int edge : {40, 56}) {
    SCOPED_TRACE(edge);
    std::vector<Pixel24> p = Page(14, 11, stripes);
    ASSERT_EQ(WhiteBlack(p.data(), 14, 11, edge, 48, 128), 0);
    for (int y = 1; y < 10; ++y)
      for (int x = 1; x < 13; ++x) {
        const bool inner = x >= 4 && x <= 8 && y >= 4 && y <= 7, away = x < 2 || x > 10 || y < 2 || y > 9;
        if (edge == 40 && inner) {
          EXPECT_EQ(p[size_t(y) * 14 + x].g, 0) << x << "," << y;
        }
        if (edge == 56 || away) {
          EXPECT_EQ(p[size_t(y) * 14 + x].g, 255) << x << "," << y;
        }
      }
  }
}

TEST(BlockMarks, LabellingFillsKeepsAndDropsComponents) {
  struct Case {
    const char* name;
    int minSize, margin;
    std::vector<std::string> in, out;
  } cases[] = {
      {"a ring is filled by its rows",
       4,
       0,
       {".........", ".........", "..####...", "..#..#...", "..####...", "........."},
       {".........", ".........", "..####...", "..####...", "..####...", "........."}},
      {"a component below the minimum size is dropped",
       4,
       0,
       {"..........", "..........", "..##...#..", "..##...#..", ".......#..", ".........."},
       {"..........", "..........", "..##......", "..##......", "..........", ".........."}},
      // The span 2..4 ends; the scan resumes at 7, so the component starting at 6 is filled
      // only from its next pixel of the row, 10.
      {"a component two pixels after a span is not filled from its start",
       3,
       0,
       {".............", ".............", "..###.#...#..", "......#####..", "............."},
       {".............", ".............", "..###.#...#..", "......#####..", "............."}},
      {"a component three pixels after a span is filled",
       3,
       0,
       {"..............", "..............", "..###..#...#..", ".......#####..", ".............."},
       {"..............", "..............", "..###..#####..", ".......#####..", ".............."}},
      // Margins of 3: the rows 0 to 2, the columns 0 to 2, the rows 12 to 15 and the columns
      // 10 to 13 lose what touches the border; the mark at x = 2 does not touch it and stays.
      {"border strips lose what touches the border",
       3,
       3,
       {"##############", "#............#", "#............#", "#............#", "#######......#", "#######......#",
        "#............#", "#.#..........#", "#.#..........#", "#.#..........#", "#............#", "#............#",
        "#............#", "#............#", "#............#", "##############"},
       {"..............", "..............", "..............", "..............", "...####.......", "...####.......",
        "..............", "..#...........", "..#...........", "..#...........", "..............", "..............",
        "..............", "..............", "..............", ".............."}},
      {"without margins only the outer rows and columns go",
       3,
       0,
       {"#######", "#.....#", "#.###.#", "#.###.#", "#######"},
       {".......", ".......", "..###..", "..###..", "......."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Pixel24> m = Marks(c.in);
    const uint32_t w = uint32_t(c.in[0].size()), h = uint32_t(c.in.size());
    ASSERT_EQ(Labeling(m.data(), w, h, c.minSize, c.margin, c.margin, c.margin, c.margin), 0);
    EXPECT_EQ(Drawn(m, w), c.out);
  }
}

TEST(BlockMarks, TheWorkCopyTakesTheHighByteOfEachSampleAndRepeatsGrey) {
  struct Case {
    const char* name;
    uint32_t mode;
    unsigned short bytes;
    std::vector<uint8_t> pixels;  // two pixels
    std::vector<uint8_t> rgb;
  } cases[] = {
      {"grey", 1, 1, {0x11, 0x22}, {0x11, 0x11, 0x11, 0x22, 0x22, 0x22}},
      {"colour", 3, 1, {1, 2, 3, 4, 5, 6}, {1, 2, 3, 4, 5, 6}},
      // Samples 0x1234 and 0xABCD lie low byte first.
      {"16-bit grey", 2, 2, {0x34, 0x12, 0xCD, 0xAB}, {0x12, 0x12, 0x12, 0xAB, 0xAB, 0xAB}},
      {"48-bit colour", 5, 2, {0, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6}, {1, 2, 3, 4, 5, 6}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CBlockSelection s(0, false);
    Access::Set(s, 2, 1, 75, 128, c.mode);
    const std::vector<Pixel24> v = Access::Pix24(s, c.pixels.data(), c.bytes);
    std::vector<uint8_t> rgb;
    for (const Pixel24& p : v) rgb.insert(rgb.end(), {p.r, p.g, p.b});
    EXPECT_EQ(rgb, c.rgb);
    EXPECT_EQ(calcSaturation(v[0].r, v[0].g, v[0].b), c.mode == 1 || c.mode == 2 ? 0 : 2);
  }
}

using Pixels = std::set<std::pair<int, int>>;  // x, y of black pixels

Pixels Rows(int x0, int x1, int y0, int y1) {
  Pixels p;
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) p.insert({x, y});
  return p;
}
Pixels operator+(Pixels a, const Pixels& b) {
  a.insert(b.begin(), b.end());
  return a;
}

TEST(BlockMarks, TheOneBitImageLosesBorderStripsWithNothingInTheirWindows) {
  struct Case {
    const char* name;
    uint32_t dpi, w, h;
    unsigned long flags;
    Pixels black, kept;
  } cases[] = {
      // 75 dpi: the left strip is 3 bytes, its window pixels 19 to 22.
      {"75 dpi left strip", 75, 40, 30, kBlockStripLeft,
       Rows(0, 10, 5, 5) + Rows(0, 10, 6, 6) + Rows(20, 20, 6, 6) + Rows(0, 18, 7, 7) + Rows(23, 23, 7, 7) +
           Rows(30, 30, 8, 8),
       Rows(0, 10, 6, 6) + Rows(20, 20, 6, 6) + Rows(30, 30, 8, 8)},
      // 75 dpi: the top strip is 24 rows, its window rows 19 to 22; bytes are ANDed whole.
      {"75 dpi top strip", 75, 16, 40, kBlockStripTop,
       Rows(0, 0, 0, 10) + Rows(8, 8, 0, 10) + Rows(8, 8, 20, 20) + Rows(10, 10, 0, 5) + Rows(9, 9, 30, 35) +
           Rows(1, 1, 0, 18) + Rows(1, 1, 24, 24),
       Rows(8, 8, 0, 10) + Rows(8, 8, 20, 20) + Rows(9, 9, 30, 35) + Rows(1, 1, 24, 24)},
      // 150 dpi: 6 bytes with window pixels 38 to 45; 48 rows with window rows 38 to 45.
      {"150 dpi left strip", 150, 100, 4, kBlockStripLeft,
       Rows(0, 30, 0, 0) + Rows(0, 30, 1, 1) + Rows(40, 40, 1, 1) + Rows(0, 30, 2, 2) + Rows(46, 46, 2, 2) +
           Rows(0, 30, 3, 3) + Rows(37, 37, 3, 3) + Rows(48, 48, 3, 3),
       Rows(0, 30, 1, 1) + Rows(40, 40, 1, 1) + Rows(48, 48, 3, 3)},
      {"150 dpi top strip", 150, 24, 60, kBlockStripTop,
       Rows(0, 0, 0, 30) + Rows(0, 0, 38, 38) + Rows(8, 8, 0, 30) + Rows(8, 8, 46, 46) + Rows(16, 16, 0, 30) +
           Rows(16, 16, 45, 45) + Rows(17, 17, 50, 55),
       Rows(0, 0, 0, 30) + Rows(0, 0, 38, 38) + Rows(16, 16, 0, 30) + Rows(16, 16, 45, 45) + Rows(17, 17, 50, 55)},
      {"an image smaller than both strips", 150, 10, 5, kBlockStripLeft | kBlockStripTop, Rows(0, 9, 0, 4), {}},
      {"no strip flags", 75, 30, 30, 0, Rows(0, 5, 0, 5), Rows(0, 5, 0, 5)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CBlockSelection s(c.flags, false);
    Access::Set(s, c.w, c.h, c.dpi);
    std::vector<Pixel24> marks(size_t(c.w) * c.h, Pixel24{0, 129, 0});  // just above the threshold
    for (const auto& [x, y] : c.black) marks[size_t(y) * c.w + x].g = uint8_t(x % 2 ? 0 : 128);  // at the threshold
    Access::Binalize(s, marks);
    Pixels got;
    const size_t rowBytes = (c.w + 7) / 8;
    for (uint32_t y = 0; y < c.h; ++y)
      for (uint32_t x = 0; x < rowBytes * 8; ++x)
        if (Access::Bits(s)[y * rowBytes + x / 8] & (0x80 >> (x % 8))) got.insert({int(x), int(y)});
    EXPECT_EQ(got, c.kept);
  }
}

// A result buffer as the analysis writes it: the header, then 48-byte records.
struct Record {
  uint16_t type, x, y, w, h;
};
std::vector<uint8_t> Buffer(const std::vector<Record>& records, int claimed = -1, uint32_t used = 0) {
  std::vector<uint8_t> b(4096, 0);
  const size_t n = claimed < 0 ? records.size() : size_t(claimed);
  UByteOrder::PutU32LE(&b[0], used ? used : uint32_t(16 + 48 * records.size()));
  UByteOrder::PutU16LE(&b[4], uint16_t(n));
  UByteOrder::PutU16LE(&b[6], 638);
  UByteOrder::PutU16LE(&b[8], 877);
  UByteOrder::PutU16LE(&b[10], 75);
  b[12] = 3;
  for (size_t i = 0; i < records.size(); ++i) {
    uint8_t* r = &b[16 + 48 * i];
    const Record& e = records[i];
    UByteOrder::PutU16LE(r + 0, uint16_t(i + 1));
    UByteOrder::PutU16LE(r + 2, e.x);
    UByteOrder::PutU16LE(r + 4, e.y);
    UByteOrder::PutU16LE(r + 6, e.w);
    UByteOrder::PutU16LE(r + 8, e.h);
    UByteOrder::PutU16LE(r + 10, e.type);
  }
  return b;
}

std::vector<Rect> Blocks(CBlockSelection& s) {
  TArray<Rect> list;
  s.GetBlockArea(&list);
  std::vector<Rect> v;
  for (ArrayIndexT i = 1; i <= list.GetCount(); ++i) v.push_back(list[i]);
  return v;
}

// At 75 dpi a centimetre is 29.5 pixels: sizes are right - left of inclusive corners, so a
// block 31 pixels wide measures 30, 1.016 cm, and one 28 high 27, 0.914 cm.
TEST(BlockChoice, HalftonesAndPicturesOfASensibleSizeAndShapeAreKept) {
  struct Case {
    const char* name;
    bool unify;
    std::vector<Record> records;
    short result;
    std::vector<Rect> blocks;
    uint32_t count;
  } cases[] = {
      {"halftone and picture kept, other types dropped", false,
       {{1, 10, 10, 200, 50}, {4, 20, 100, 100, 80}, {5, 300, 400, 60, 90}, {14, 0, 0, 638, 877}, {13, 1, 1, 300, 300},
        {2, 5, 5, 100, 40}},
       0,
       {{100, 20, 179, 119}, {400, 300, 489, 359}},
       2},
      {"1 cm by 0.9 cm dropped", false, {{5, 10, 10, 31, 28}}, -20015, {}, 0},
      {"1 cm by 1 cm kept", false, {{5, 10, 10, 31, 31}}, 0, {{10, 10, 40, 40}}, 1},
      {"1 cm wide and 4.5 cm high dropped", false, {{4, 10, 10, 31, 134}}, -20015, {}, 0},
      {"1 cm wide and 4 cm high kept", false, {{4, 10, 10, 31, 121}}, 0, {{10, 10, 130, 40}}, 1},
      {"a block without width dropped", false, {{4, 10, 10, 1, 100}, {5, 50, 50, 40, 40}}, 0, {{50, 50, 89, 89}}, 1},
      {"two kept blocks merged", true, {{4, 20, 100, 100, 80}, {5, 300, 400, 60, 90}}, 0, {{100, 20, 489, 359}}, 2},
      {"one kept block unchanged by the merge", true, {{4, 20, 100, 100, 80}, {4, 5, 5, 10, 10}}, 0,
       {{100, 20, 179, 119}}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CBlockSelection s(3, c.unify);
    Access::Set(s, 638, 877, 75);
    EXPECT_EQ(Access::Take(s, Buffer(c.records)), c.result);
    EXPECT_EQ(Blocks(s), c.blocks);
    EXPECT_EQ(s.GetBlockCount(), c.count);
    if (!c.blocks.empty()) {
      Rect first{};
      s.GetBlockArea(&first);
      EXPECT_EQ(first, c.blocks[0]);
    }
  }
}

TEST(BlockChoice, ABufferThatClaimsMoreThanItHoldsIsRefused) {
  const std::vector<Record> two = {{4, 20, 100, 100, 80}, {5, 300, 400, 60, 90}};
  CBlockSelection s(3, false);
  Access::Set(s, 638, 877, 75);
  EXPECT_EQ(Access::Take(s, Buffer(two, 3)), -20015) << "three records in the bytes of two";
  EXPECT_EQ(Access::Take(s, Buffer(two, 2, 8192)), -20015) << "more bytes used than the buffer has";
  EXPECT_EQ(Access::Take(s, Buffer(two, 2000, 4096)), -20015) << "records beyond the buffer";
  EXPECT_TRUE(Blocks(s).empty());
  EXPECT_EQ(Access::Take(s, Buffer(two)), 0);
  EXPECT_EQ(Blocks(s).size(), 2u);
}

// Whole runs against the library, on a root of the test's own whose Preferences folder (the
// driver folder without a controller) holds the shipped binarisation file.
class BlockRun : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(mResources.Open());
    Str255 name{};
    GetIndString(name, 16200, 5);
    const std::string file(reinterpret_cast<const char*>(name + 1), name[0]);
    std::ifstream in(mRoot.Path() + "/Library/Preferences/Kora 60/" + file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    ASSERT_FALSE(text.str().empty());
    mFile = mRoot.Path() + "/Library/Preferences/" + file;
    std::ofstream(mFile, std::ios::binary) << text.str();
  }
  void TearDown() override { KoraMemSetFailAfter(-1); }

  // A glass drawn at 75 dpi as the mode's work copy: 8-bit colour.
  static SBlockSelectionParam Param(PhotoGlass& g) {
    SBlockSelectionParam p{};
    p.colorMode = 3, p.resolution = g.dpi, p.width = g.width, p.height = g.height;
    p.pixels = g.rgb.data(), p.bytesPerSample = 1, p.threshold = 128;
    return p;
  }

  KoraTestRoot mRoot;
  FrameworkResources mResources;
  std::string mFile;
};

TEST_F(BlockRun, PagesWithoutPicturesAndPagesTheLibraryRefusesFindNothing) {
  PhotoGlassSpec blank;
  blank.dpi = 75;
  PhotoGlass pages[] = {MakePhotoGlass(blank), MakePhotoGlass(TextPageGlass(75))};
  for (PhotoGlass& g : pages) {
    CBlockSelection s(3, false);
    EXPECT_EQ(s.ExecuteBlockSelection(Param(g)), -20015);
    EXPECT_TRUE(Blocks(s).empty());
  }
  // Wider than the analysis takes.
  PhotoGlass wide;
  wide.width = 10300, wide.height = 40, wide.dpi = 75;
  wide.rgb.assign(size_t(wide.width) * wide.height * 3, 250);
  for (size_t x = 100; x < 400; ++x)
    for (size_t y = 5; y < 35; ++y) std::memset(&wide.rgb[(y * wide.width + x) * 3], 20, 3);
  CBlockSelection s(3, false);
  EXPECT_EQ(s.ExecuteBlockSelection(Param(wide)), -20015);
}

TEST_F(BlockRun, AMissingBinarisationFileAndNoMemoryAreTheirCodes) {
  PhotoGlass g = MakePhotoGlass(TextPageGlass(75));
  const long live = KoraMemLiveHandles();
  KoraMemSetFailAfter(0);
  {
    CBlockSelection s(3, false);
    EXPECT_EQ(s.ExecuteBlockSelection(Param(g)), -20013) << "no one-bit image";
  }
  KoraMemSetFailAfter(2);
  {
    CBlockSelection s(3, false);
    EXPECT_EQ(s.ExecuteBlockSelection(Param(g)), -20013) << "no memory inside the binarisation";
  }
  KoraMemSetFailAfter(-1);
  EXPECT_EQ(KoraMemLiveHandles(), live);
  std::remove(mFile.c_str());
  CBlockSelection s(3, false);
  EXPECT_EQ(s.ExecuteBlockSelection(Param(g)), -43);
}

// The page as the scanner hands it over: through its 1.8 gamma.
TEST_F(BlockRun, APhotoOverTextIsFoundWithinAPixelOfItsBox) {
  PhotoGlass g = MakePhotoGlass(PhotoAndTextGlass(75));
  g.rgb = ThroughGamma(g.rgb, 1.8);
  double l = 1e9, t = 1e9, r = -1e9, b = -1e9;
  for (const auto& c : g.photos[0].corner) l = std::min(l, c[0]), r = std::max(r, c[0]), t = std::min(t, c[1]), b = std::max(b, c[1]);
  CBlockSelection s(3, false);
  ASSERT_EQ(s.ExecuteBlockSelection(Param(g)), 0);
  const std::vector<Rect> found = Blocks(s);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_NEAR(found[0].left, l, 1);
  EXPECT_NEAR(found[0].top, t, 1);
  EXPECT_NEAR(found[0].right + 1, r, 1);
  EXPECT_NEAR(found[0].bottom + 1, b, 1);
}

// The printed picture page of the layout tests as paper on the glass, black ink on white, as
// the scanner hands it over at 75 dpi. Its halftone is a ramp from a quarter ink on the left to
// three quarters on the right: the light end reads as bare paper, so the one block found is the
// darker part, sharing the halftone's right, top and bottom edges.
TEST_F(BlockRun, ThePicturePagesHalftoneIsFoundAsItsDarkerPart) {
  const TestPage page = MakeTestPage(TestPageKind::Picture, TestPaper::Letter, 75);
  PhotoGlass g;
  g.dpi = 75, g.width = 638, g.height = 877;
  g.rgb.assign(size_t(g.width) * g.height * 3, kPhotoGlassLid);
  for (int y = 0; y < page.height; ++y)
    for (int x = 0; x < page.width; ++x)
      std::memset(&g.rgb[(size_t(y) * g.width + size_t(x)) * 3], page.Black(x, y) ? 25 : 250, 3);
  g.rgb = ThroughGamma(g.rgb, 1.8);
  TestPageRect halftone{};
  for (const TestPageBlock& b : page.blocks)
    if (b.kind == "picture") halftone = b.rect;
  CBlockSelection s(3, false);
  ASSERT_EQ(s.ExecuteBlockSelection(Param(g)), 0);
  const std::vector<Rect> found = Blocks(s);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_NEAR(found[0].right, halftone.x1, 1);
  EXPECT_NEAR(found[0].top, halftone.y0, 1);
  EXPECT_NEAR(found[0].bottom, halftone.y1, 1);
  EXPECT_GT(found[0].left, halftone.x0 + (halftone.x1 - halftone.x0) / 4) << "the lightest quarter is paper";
  EXPECT_LT(found[0].left, halftone.x1 - (halftone.x1 - halftone.x0) / 4) << "the darkest quarter is not";
}

}  // namespace
