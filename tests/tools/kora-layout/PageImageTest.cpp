// kora-layout's page files: what the layout library cannot take is refused from the header
// before anything is allocated, a damaged file is one line of why with nothing of libpng's
// on the terminal and nothing leaked, and an overlay that cannot be written whole leaves the
// target as it was.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "PageImage.h"
#include "PngFile.h"
#include "TestChart.h"

namespace {

std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::string Fixture(const char* name) { return std::string(KORA_PAGE_FIXTURES) + "/" + name; }

class PageFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/kora-page-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    mDir = pattern;
  }
  void TearDown() override { ASSERT_EQ(std::system(("rm -rf '" + mDir + "'").c_str()), 0); }

  // A grey page written by the project's PNG writer: one-bit rows, a set bit black.
  std::string OneBitPage(const char* name, UInt32 width, UInt32 height, UInt32 dpi) {
    const size_t rowBytes = (width + 7) / 8;
    std::vector<UInt8> rows(rowBytes * height, 0);
    for (UInt32 y = 0; y < height; ++y)
      for (UInt32 x = 0; x < width; ++x)
        if ((x + y) % 3 == 0) rows[y * rowBytes + x / 8] |= UInt8(0x80 >> (x % 8));
    const std::string path = mDir + "/" + name;
    EXPECT_TRUE(WritePngRows(path.c_str(), width, height, dpi, false, rows.data(), rowBytes));
    return path;
  }

  std::vector<std::string> Entries() const {
    std::string listing;
    FILE* p = popen(("ls -A '" + mDir + "'").c_str(), "r");
    char buf[256];
    while (p && std::fgets(buf, sizeof buf, p)) listing += buf;
    if (p) pclose(p);
    std::vector<std::string> names;
    for (size_t at = 0, nl; (nl = listing.find('\n', at)) != std::string::npos; at = nl + 1)
      names.push_back(listing.substr(at, nl - at));
    return names;
  }

  std::string mDir;
};

TEST_F(PageFiles, APageReadsAsOneBitWithItsResolution) {
  const std::string path = OneBitPage("page.png", 21, 5, 150);
  PageImage page;
  std::string error;
  ASSERT_TRUE(ReadPageImage(path.c_str(), &page, &error)) << error;
  EXPECT_EQ(page.width, 21);
  EXPECT_EQ(page.height, 5);
  EXPECT_EQ(page.dpi, 150);
  EXPECT_EQ(page.rowBytes, 3);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 21; ++x) {
      const bool black = page.bits[size_t(y) * 3 + size_t(x) / 8] & (0x80 >> (x % 8));
      EXPECT_EQ(black, (x + y) % 3 == 0) << x << "," << y;
    }
  // An RGB page of the same pattern, dark grey on light grey, reads the same.
  std::vector<UInt8> rgb(21 * 5 * 3);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 21; ++x)
      for (int c = 0; c < 3; ++c) rgb[size_t((y * 21 + x) * 3 + c)] = (x + y) % 3 == 0 ? 100 : 160;
  const std::string colour = mDir + "/colour.png";
  ASSERT_TRUE(WritePngRows(colour.c_str(), 21, 5, 150, true, rgb.data(), 21 * 3));
  PageImage fromColour;
  ASSERT_TRUE(ReadPageImage(colour.c_str(), &fromColour, &error)) << error;
  EXPECT_EQ(fromColour.bits, page.bits);
  // The same bytes from memory read the same.
  PageImage again;
  const std::vector<uint8_t> bytes = ReadFile(path);
  ASSERT_TRUE(ReadPageImage(bytes.data(), bytes.size(), &again, &error)) << error;
  EXPECT_EQ(again.bits, page.bits);
}

// The library analyses sides up to 10200 pixels; the 68-byte file claims 10^6 x 10^6, which
// once aborted the program allocating its page.
TEST_F(PageFiles, PagesLargerThanTheLibraryTakesAreRefusedFromTheHeader) {
  struct Case {
    std::string path;
    bool reads;
    const char* why;
  };
  const Case cases[] = {
      {Fixture("layout-png-size-huge.png"), false, "1000000 x 1000000 pixels; the layout library takes at most 10200 x 10200"},
      {OneBitPage("wide.png", 10201, 1, 300), false, "10201 x 1 pixels"},
      {OneBitPage("tall.png", 1, 10201, 300), false, "1 x 10201 pixels"},
      {OneBitPage("widest.png", 10200, 1, 300), true, ""},
      {OneBitPage("tallest.png", 1, 10200, 300), true, ""},
  };
  for (const Case& c : cases) {
    PageImage page;
    std::string error;
    EXPECT_EQ(ReadPageImage(c.path.c_str(), &page, &error), c.reads) << c.path;
    if (!c.reads) {
      EXPECT_NE(error.find(c.why), std::string::npos) << error;
      EXPECT_TRUE(page.bits.empty());
    }
  }
}

// A PNG whose first chunk after the header has a wrong check sum (libpng warns and drops it),
// then cut inside its image data (an error): the reader says why in one line and prints
// nothing, and under the sanitizers leaks nothing.
TEST_F(PageFiles, ADamagedFileIsOneLineOfWhyAndNothingOnTheTerminal) {
  std::vector<uint8_t> warned = ReadFile(OneBitPage("page.png", 64, 64, 300));
  const uint8_t text[] = {0, 0, 0, 4, 't', 'E', 'X', 't', 'a', 0, 'b', 'c', 0xde, 0xad, 0xbe, 0xef};
  warned.insert(warned.begin() + 33, std::begin(text), std::end(text));
  warned.resize(warned.size() - 40);
  WriteFile(mDir + "/warned.png", warned);
  WriteFile(mDir + "/empty.png", {});
  WriteFile(mDir + "/text.png", {'P', 'N', 'G', '\n'});
  struct Case {
    std::string path;
    const char* why;
  };
  const Case cases[] = {
      {Fixture("layout-png-cut-idat.png"), ""},
      {mDir + "/warned.png", ""},
      {mDir + "/empty.png", "not a PNG file"},
      {mDir + "/text.png", "not a PNG file"},
      {mDir + "/missing.png", "No such file"},
  };
  for (const Case& c : cases) {
    PageImage page;
    std::string error;
    ::testing::internal::CaptureStderr();
    const bool read = ReadPageImage(c.path.c_str(), &page, &error);
    const std::string printed = ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(read) << c.path;
    EXPECT_EQ(printed, "") << c.path;
    EXPECT_FALSE(error.empty()) << c.path;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    EXPECT_NE(error.find(c.why), std::string::npos) << error;
  }
}

TEST_F(PageFiles, AnOverlayReplacesTheTargetWholeAndLeavesNothingBeside) {
  const std::string target = mDir + "/frames.png";
  WriteFile(target, {'o', 'l', 'd'});
  std::vector<uint8_t> rgb(7 * 3 * 3, 0);
  rgb[3 * 8] = 230;  // the middle pixel red
  std::string error;
  ASSERT_TRUE(WritePageOverlay(target.c_str(), 7, 3, 300, rgb, &error)) << error;
  KoraPngPixels pixels;
  ASSERT_TRUE(KoraReadPng(target, 3, &pixels));
  EXPECT_EQ(pixels.width, 7u);
  EXPECT_EQ(pixels.At(1, 1, 0), 230);
  EXPECT_EQ(Entries(), std::vector<std::string>{"frames.png"});
}

// Writes capped below the picture's size (a full disk): the write fails, the old target is
// whole and nothing is left beside it. The cap holds in a child process of its own.
TEST_F(PageFiles, AnOverlayThatCannotBeWrittenWholeLeavesTheTargetAsItWas) {
  const std::string target = mDir + "/frames.png";
  const std::vector<uint8_t> old = {'o', 'l', 'd'};
  WriteFile(target, old);
  std::vector<uint8_t> rgb(600 * 600 * 3);
  uint32_t noise = 1;  // noise does not compress
  for (uint8_t& v : rgb) v = uint8_t((noise = noise * 1664525u + 1013904223u) >> 24);
  const pid_t child = fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit cap = {4096, 4096};
    setrlimit(RLIMIT_FSIZE, &cap);
    std::string error;
    _exit(WritePageOverlay(target.c_str(), 600, 600, 300, rgb, &error) ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(ReadFile(target), old);
  EXPECT_EQ(Entries(), std::vector<std::string>{"frames.png"});
}

}  // namespace
