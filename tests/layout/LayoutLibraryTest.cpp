// The layout analysis library as its callers meet it: the file in the build's root, its
// exports, every result code of its entries, its work memory, and the framework that needs it.
#include <dlfcn.h>
#include <elf.h>
#include <gtest/gtest.h>
#include <link.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "MacMemory.h"
#include "QBX4b.h"
#include "TestRoot.h"

namespace {

const char kLibraryRel[] = "/Library/Image Capture/TWAIN Data Sources/Vistrana Kora 60.ds/Contents/Frameworks/QBX4mb774160";
const char kTelvaneRel[] = "/Library/Frameworks/Telvane.framework/Contents/MacOS/Telvane";

// The names a shared object defines for others, read from its dynamic symbol table.
std::set<std::string> DefinedDynamicSymbols(const std::string& path) {
  // The whole file is read into memory. A missing file gives an empty vector, which the size test
  // below turns into an empty set of names.
  std::ifstream f(path, std::ios::binary);
  std::vector<char> file((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  std::set<std::string> names;
  if (file.size() < sizeof(Elf64_Ehdr)) return names;
  Elf64_Ehdr eh;
  // The headers are copied out with memcpy because a char buffer promises no alignment for the ELF
  // structures at their file offsets.
  std::memcpy(&eh, file.data(), sizeof eh);
  for (int i = 0; i < eh.e_shnum; ++i) {
    Elf64_Shdr sh, strings;
    std::memcpy(&sh, file.data() + eh.e_shoff + size_t(i) * eh.e_shentsize, sizeof sh);
    if (sh.sh_type != SHT_DYNSYM) continue;
    // The sh_link of a dynamic symbol table is the index of the section that holds its strings.
    std::memcpy(&strings, file.data() + eh.e_shoff + size_t(sh.sh_link) * eh.e_shentsize, sizeof strings);
    for (size_t k = 0; k < sh.sh_size / sizeof(Elf64_Sym); ++k) {
      Elf64_Sym sym;
      std::memcpy(&sym, file.data() + sh.sh_offset + k * sizeof sym, sizeof sym);
      int bind = ELF64_ST_BIND(sym.st_info);
      // An undefined symbol is an import and a local one is invisible to other objects, so neither
      // counts as an export.
      if (sym.st_shndx == SHN_UNDEF || (bind != STB_GLOBAL && bind != STB_WEAK)) continue;
      // st_name is an offset into the string section, where the name ends with a zero byte.
      names.insert(file.data() + strings.sh_offset + sym.st_name);
    }
  }
  return names;
}

using SetParameter = void (*)(int32_t, int32_t);
using DoBlockSelection = int32_t (*)(const BSImage*, const BSRect*, void*, int32_t, int32_t);
using DoBlockSelectionExtMem = int32_t (*)(const BSImage*, const BSRect*, void*, int32_t, int32_t, void*, int32_t);

// The library is loaded once for the suite and its three entries are reached through dlsym. Its
// parameters outlive a call, so SetUp puts them back before each test.
class LayoutLibrary : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    sHandle = dlopen((KoraTestRoot::BuildRoot() + kLibraryRel).c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(sHandle, nullptr) << dlerror();
    sSet = reinterpret_cast<SetParameter>(dlsym(sHandle, "QBX4b_setParameter"));
    sRun = reinterpret_cast<DoBlockSelection>(dlsym(sHandle, "QBX4b_doBlockSelection"));
    sRunExt = reinterpret_cast<DoBlockSelectionExtMem>(dlsym(sHandle, "QBX4b_doBlockSelection_ExtMem"));
  }

  void SetUp() override {
    ASSERT_TRUE(sSet && sRun && sRunExt);
    // The reset must come first, or it would undo the work units. The defaults alone provide no
    // work memory, and an analysis through sRun would then fail.
    sSet(kBSParamReset, 1);
    sSet(kBSParamWorkUnits, 16);
    mHandles = KoraMemLiveHandles();
  }
  // Compares the live handles with the count taken in SetUp, so a result code that leaves work
  // memory behind fails the test. The switches of the memory layer are restored afterwards for the
  // next test.
  void TearDown() override {
    EXPECT_EQ(KoraMemLiveHandles(), mHandles) << "the work memory is given back";
    KoraMemRefuseHandles(false);
    KoraMemSetTempFree(Size(512) * 1024 * 1024);
  }

  // A white page of the given size; the pixels outlive the call.
  BSImage Page(int width, int height, int dpi = 300) {
    // Rows are rounded up to whole bytes: 100 pixels take 13. A second call refills mPixels, so an
    // image from an earlier call must not be used after it.
    int rowBytes = (width + 7) / 8;
    mPixels.assign(size_t(rowBytes) * size_t(height), 0);
    return BSImage{mPixels.data(), rowBytes, width, height, dpi, 1};
  }

  static void* sHandle;
  static SetParameter sSet;
  static DoBlockSelection sRun;
  static DoBlockSelectionExtMem sRunExt;
  std::vector<uint8_t> mPixels;
  long mHandles = 0;
};
void* LayoutLibrary::sHandle = nullptr;
SetParameter LayoutLibrary::sSet = nullptr;
DoBlockSelection LayoutLibrary::sRun = nullptr;
DoBlockSelectionExtMem LayoutLibrary::sRunExt = nullptr;

// The sets must be equal, so an extra exported symbol fails the test just as a lacking one does.
TEST_F(LayoutLibrary, ExportsExactlyItsThreeEntries) {
  EXPECT_EQ(DefinedDynamicSymbols(KoraTestRoot::BuildRoot() + kLibraryRel),
            (std::set<std::string>{"QBX4b_setParameter", "QBX4b_doBlockSelection", "QBX4b_doBlockSelection_ExtMem"}));
}

TEST_F(LayoutLibrary, EveryResultCodeIsReachable) {
  // Each case spoils one thing in a valid 100 x 50 page. Rectangles include their last column and
  // row, so x1 = 100 is already outside while 5..5 is one pixel. The short rows have 100 / 8 - 1 =
  // 11 bytes, room for 88 pixels.
  struct Case {
    const char* what;
    std::function<void(BSImage&, BSRect&)> change;
    int32_t expected;
  } cases[] = {
      {"a valid page", [](BSImage&, BSRect&) {}, kBSOk},
      {"the defaults: no work memory", [](BSImage&, BSRect&) { sSet(kBSParamReset, 0); }, kBSAnalysisFailed},
      {"2 bits per pixel", [](BSImage& i, BSRect&) { i.bitsPerPixel = 2; }, kBSBadImage},
      {"74 dpi", [](BSImage& i, BSRect&) { i.resolution = 74; }, kBSBadImage},
      {"75 dpi", [](BSImage& i, BSRect&) { i.resolution = 75; }, kBSOk},
      {"600 dpi", [](BSImage& i, BSRect&) { i.resolution = 600; }, kBSOk},
      {"601 dpi", [](BSImage& i, BSRect&) { i.resolution = 601; }, kBSBadImage},
      {"x1 at the width", [](BSImage& i, BSRect& r) { r = {0, 0, i.width, i.height - 1}; }, kBSBadImage},
      {"an inverted rectangle", [](BSImage&, BSRect& r) { r = {6, 5, 5, 5}; }, kBSBadImage},
      {"a one-pixel rectangle", [](BSImage&, BSRect& r) { r = {5, 5, 5, 5}; }, kBSOk},
      {"no pixels", [](BSImage& i, BSRect&) { i.baseAddr = nullptr; }, kBSBadImage},
      {"rows shorter than the width", [](BSImage& i, BSRect&) { i.rowBytes = i.width / 8 - 1; }, kBSBadImage},
      {"no width", [](BSImage& i, BSRect& r) { i.width = 0; r = {0, 0, 0, 0}; }, kBSBadImage},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Run again for each case because one of them resets the parameters, which would otherwise
    // stay in force for the cases after it.
    SetUp();
    BSImage image = Page(100, 50);
    BSRect rect{0, 0, 99, 49};
    c.change(image, rect);
    std::vector<uint8_t> out(1024);
    EXPECT_EQ(sRun(&image, &rect, out.data(), int32_t(out.size()), 0), c.expected);
  }
}

TEST_F(LayoutLibrary, AnInvalidParameterIsRefusedBeforeTheImageIsRead) {
  struct Case {
    int32_t id, value;
  } cases[] = {{257, 5}, {258, 3}, {259, 0}, {515, 4}, {260, 1}, {513, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    // The reset clears the bad value of the case before, so each refusal comes from the one
    // parameter set here.
    sSet(kBSParamReset, 0);
    sSet(kBSParamWorkUnits, 16);
    sSet(c.id, c.value);
    uint8_t out[64];
    // With no image given, the answer is still the parameter code and not kBSBadImage, which shows
    // which check comes first.
    EXPECT_EQ(sRun(nullptr, nullptr, out, 64, 0), kBSBadParameters);
  }
}

TEST_F(LayoutLibrary, TheLargestPagesPass) {
  struct Case {
    int width, height;
    // Both sides are tried at 10200 and one beyond. The other side is 8 pixels, which keeps the
    // buffer near 10 KB.
    int32_t expected;
  } cases[] = {{10200, 8, kBSOk}, {8, 10200, kBSOk}, {10201, 8, kBSBadImage}, {8, 10201, kBSBadImage}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    BSImage image = Page(c.width, c.height, 75);
    std::vector<uint8_t> out(64);
    EXPECT_EQ(sRun(&image, nullptr, out.data(), 64, 0), c.expected);
  }
}

TEST_F(LayoutLibrary, AValidPageComesBackAsThePageAlone) {
  BSImage image = Page(100, 50, 300);
  BSRect rect{10, 5, 59, 24};
  // The 0xEE fill makes bytes the library leaves unwritten differ from the expected zeros.
  std::vector<uint8_t> out(64, 0xEE);
  // The result needs exactly 64 bytes: one less is refused, and so is a null buffer of the right
  // size.
  EXPECT_EQ(sRun(&image, &rect, out.data(), 63, 0), kBSBufferTooSmall);
  EXPECT_EQ(sRun(&image, &rect, nullptr, 64, 0), kBSBufferTooSmall);
  ASSERT_EQ(sRun(&image, &rect, out.data(), 64, 0), kBSOk);
  // Values are little-endian: 0x2C, 1 is 300. The rectangle 10..59 by 5..24 becomes position 10, 5
  // and size 50 x 20. The 32 bytes not listed are zero by the language's rule and must be zero in
  // the output too.
  const uint8_t want[64] = {
      64, 0, 0, 0, 1, 0, 100, 0, 50, 0, 0x2C, 1, 3, 0, 0, 0,  // 64 bytes, 1 record, 100 x 50 at 300 dpi
      1, 0, 10, 0, 5, 0, 50, 0, 20, 0, 14, 0, 0, 0, 0, 0,     // the page: the target rectangle, type 14
  };
  EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.end()), std::vector<uint8_t>(want, want + 64));
}

TEST_F(LayoutLibrary, CallerWorkMemoryIsCheckedAndUsed) {
  BSImage image = Page(100, 50);
  // Large enough for 1025 units, so the size refused below describes memory that really exists.
  std::vector<uint64_t> work(1025 * 65536 / 8);
  std::vector<uint8_t> out(64);
  EXPECT_EQ(sRunExt(&image, nullptr, out.data(), 64, 0, work.data(), 15), kBSBadParameters);
  EXPECT_EQ(sRunExt(&image, nullptr, out.data(), 64, 0, work.data(), 1025), kBSBadParameters);
  EXPECT_EQ(sRunExt(&image, nullptr, out.data(), 64, 0, nullptr, 16), kBSBadParameters);
  sSet(kBSParamWorkUnits, 0);  // not used by this entry
  // With handles refused and no temporary memory free, only the caller's block can serve the
  // analysis.
  KoraMemRefuseHandles(true);
  KoraMemSetTempFree(0);
  ASSERT_EQ(sRunExt(&image, nullptr, out.data(), 64, 0, work.data(), 16), kBSOk);
  // Byte 4 is the low byte of the record count. The first record starts at byte 16 and has its
  // type 10 bytes in.
  EXPECT_EQ(out[4], 1);
  EXPECT_EQ(out[16 + 10], 14);
  sSet(kBSParamDocumentType, 0);
  EXPECT_EQ(sRunExt(&image, nullptr, out.data(), 64, 0, work.data(), 16), kBSBadParameters);
}

TEST_F(LayoutLibrary, WorkMemoryFallsBackToTemporaryMemoryAndElseFails) {
  BSImage image = Page(100, 50);
  std::vector<uint8_t> out(64);
  KoraMemRefuseHandles(true);
  EXPECT_EQ(sRun(&image, nullptr, out.data(), 64, 0), kBSOk) << "temporary memory serves";
  EXPECT_EQ(KoraMemLiveHandles(), mHandles);
  // One byte less than the 16 units set in SetUp, so the temporary memory just fails to serve.
  KoraMemSetTempFree(16 * 65536 - 1);
  EXPECT_EQ(sRun(&image, nullptr, out.data(), 64, 0), kBSNoWorkMemory);
  // Temporary memory is still too small here, so success can come only from ordinary handles.
  KoraMemRefuseHandles(false);
  EXPECT_EQ(sRun(&image, nullptr, out.data(), 64, 0), kBSOk) << "ordinary handles serve first";
  // A failure after the work memory was available must release it as well, which TearDown checks.
  EXPECT_EQ(sRun(&image, nullptr, out.data(), 63, 0), kBSBufferTooSmall);
}

TEST_F(LayoutLibrary, AFullArenaEndsWithNoMemoryAndTheNextAnalysisStartsAfresh) {
  // A4 at 600 dpi reduces into more than a megabyte of work memory.
  BSImage a4 = Page(4960, 7016, 600);
  // 128 units are 8 MB. The first run is told of only 16 of them, 1 MB, and the second uses the
  // same block in full, so it also shows that nothing of the failed run lingers.
  std::vector<uint64_t> work(128 * 65536 / 8);
  std::vector<uint8_t> out(1 << 20);
  EXPECT_EQ(sRunExt(&a4, nullptr, out.data(), int32_t(out.size()), 0, work.data(), 16), kBSNoWorkMemory);
  EXPECT_EQ(sRunExt(&a4, nullptr, out.data(), int32_t(out.size()), 0, work.data(), 128), kBSOk);
  // The page of the block-selection road: the 75 dpi glass, 8 MB of work, a 1 MB buffer.
  sSet(kBSParamReset, 1);
  sSet(kBSParamWorkUnits, 128);
  BSImage glass = Page(640, 880, 75);
  BSRect whole{0, 0, 639, 879};
  EXPECT_EQ(sRun(&glass, &whole, out.data(), int32_t(out.size()), 0), kBSOk);
  EXPECT_EQ(out[4], 1);
}

// The framework names the library as needed and finds it beside itself in the root it is
// loaded from. Once loaded the library stays in the process, so these need a process of their own.
class FrameworkLink : public ::testing::Test {
 protected:
  void SetUp() override {
    // RTLD_NOLOAD loads nothing: it returns a handle only if the library is already in the
    // process, where the tests below would prove nothing.
    if (dlopen("QBX4mb774160", RTLD_LAZY | RTLD_NOLOAD)) GTEST_SKIP() << "the library is already loaded here";
  }
};

TEST_F(FrameworkLink, TelvaneBringsTheLibraryOfItsRoot) {
  KoraTestRoot root;
  void* telvane = dlopen((root.Path() + kTelvaneRel).c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(telvane, nullptr) << dlerror();
  // Found by name without loading, so the library can be present only because opening Telvane
  // brought it in.
  void* library = dlopen("QBX4mb774160", RTLD_LAZY | RTLD_NOLOAD);
  ASSERT_NE(library, nullptr);
  link_map* map = nullptr;
  ASSERT_EQ(dlinfo(library, RTLD_DI_LINKMAP, &map), 0);
  // rfind with position 0 tests for a prefix: the loaded file must lie under this test's root, not
  // merely have the right name.
  EXPECT_EQ(std::string(map->l_name).rfind(root.Path(), 0), 0u) << map->l_name;
  dlclose(library);
}

TEST_F(FrameworkLink, ARootWithoutTheLibraryCannotLoadTelvane) {
  KoraTestRoot root;
  // Asserted, so that the failed load below cannot be put down to a library that was never in the
  // root.
  ASSERT_EQ(::unlink((root.Path() + kLibraryRel).c_str()), 0);
  EXPECT_EQ(dlopen((root.Path() + kTelvaneRel).c_str(), RTLD_NOW | RTLD_LOCAL), nullptr);
}

}  // namespace
