// kora-layout: runs the layout analysis library of the system root on a page image.
//   kora-layout PAGE.png [--dpi N] [--rect x0,y0,x1,y1] [--param ID=VALUE]... [--ext-units N]
//               [--overlay OUT.png]
// The page is made one-bit (below half grey is black). The parameters are the framework's
// (defaults, then 513 = 128) unless --param changes them; --ext-units analyses in a work
// buffer of that many 64 KB units of our own. Prints the result code and every record; the
// overlay draws the records' frames and reading orders over the page.
#include <dlfcn.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Folders.h"
#include "PageImage.h"
#include "QBX4b.h"
#include "TestChart.h"
#include "UByteOrder.h"

namespace {

const char kLibraryRel[] = "/Library/Image Capture/TWAIN Data Sources/Vistrana Kora 60.ds/Contents/Frameworks/QBX4mb774160";

class Overlay {
 public:
  explicit Overlay(const PageImage& p) : mW(p.width), mH(p.height), mRgb(size_t(p.width) * p.height * 3) {
    for (size_t i = 0; i < p.grey.size(); ++i) mRgb[3 * i] = mRgb[3 * i + 1] = mRgb[3 * i + 2] = p.grey[i] < 128 ? 96 : 255;
  }
  void Put(int x, int y) {
    if (x < 0 || y < 0 || x >= mW || y >= mH) return;
    uint8_t* p = &mRgb[(size_t(y) * mW + x) * 3];
    p[0] = 230;
    p[1] = 0;
    p[2] = 0;
  }
  void Frame(int x, int y, int w, int h) {
    for (int i = 0; i < w; ++i) Put(x + i, y), Put(x + i, y + h - 1);
    for (int j = 0; j < h; ++j) Put(x, y + j), Put(x + w - 1, y + j);
  }
  void Number(int x, int y, int n, int dot) {
    std::string s = std::to_string(n);
    for (size_t i = 0; i < s.size(); ++i) {
      const UInt8* rows = TestChartGlyph(s[i]);
      for (int r = 0; rows && r < 7; ++r)
        for (int k = 0; k < 5; ++k)
          if (rows[r] & (0x10 >> k))
            for (int dy = 0; dy < dot; ++dy)
              for (int dx = 0; dx < dot; ++dx) Put(x + int(i) * 6 * dot + k * dot + dx, y + r * dot + dy);
    }
  }
  bool Write(const char* path, int dpi, std::string* error) const {
    return WritePageOverlay(path, mW, mH, dpi, mRgb, error);
  }

 private:
  int mW, mH;
  std::vector<uint8_t> mRgb;
};

// The work buffer the library's own-memory entry takes, in 64 KB units.
constexpr int kFewestExtUnits = 16, kMostExtUnits = 1024;

// TEXT as a whole number in LO..HI, nothing else in it.
bool WholeNumber(const char* text, long lo, long hi, int* out) {
  char* end = nullptr;
  errno = 0;
  const long v = std::strtol(text, &end, 10);
  if (errno || end == text || *end || v < lo || v > hi) return false;
  *out = int(v);
  return true;
}

int Refused(const char* what, const char* value) {
  std::fprintf(stderr, "%s, not \"%s\"\n", what, value);
  return 2;
}

int Usage(const char* self) {
  std::fprintf(stderr,
               "usage: %s PAGE.png [--dpi N] [--rect x0,y0,x1,y1] [--param ID=VALUE]... [--ext-units N] "
               "[--overlay OUT.png]\n",
               self);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage(argv[0]);
  const char* input = argv[1];
  int dpi = 0, extUnits = 0;
  bool hasRect = false;
  BSRect rect{};
  const char* overlay = nullptr;
  std::vector<std::pair<int, int>> params;
  for (int i = 2; i < argc; ++i) {
    std::string a = argv[i];
    bool more = i + 1 < argc;
    if (a == "--dpi" && more) {
      if (!WholeNumber(argv[++i], 1, 1000000, &dpi)) return Refused("--dpi takes a resolution in dots per inch", argv[i]);
    } else if (a == "--ext-units" && more) {
      if (!WholeNumber(argv[++i], kFewestExtUnits, kMostExtUnits, &extUnits))
        return Refused("--ext-units takes 16 to 1024 units of 64 KB", argv[i]);
    } else if (a == "--overlay" && more) overlay = argv[++i];
    else if (a == "--rect" && more && std::sscanf(argv[++i], "%d,%d,%d,%d", &rect.x0, &rect.y0, &rect.x1, &rect.y1) == 4)
      hasRect = true;
    else if (a == "--param" && more) {
      int id = 0, value = 0;
      if (std::sscanf(argv[++i], "%d=%d", &id, &value) != 2) return Usage(argv[0]);
      params.emplace_back(id, value);
    } else {
      return Usage(argv[0]);
    }
  }
  PageImage page;
  std::string error;
  if (!ReadPageImage(input, &page, &error)) {
    std::fprintf(stderr, "cannot read %s: %s\n", input, error.c_str());
    return 1;
  }
  if (dpi) page.dpi = dpi;
  if (!page.dpi) page.dpi = 300;

  char root[1024];
  KoraSystemRoot(root, sizeof root);
  std::string library = std::string(root) + kLibraryRel;
  void* handle = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    std::fprintf(stderr, "cannot load %s: %s\n", library.c_str(), dlerror());
    return 1;
  }
  auto set = reinterpret_cast<void (*)(int32_t, int32_t)>(dlsym(handle, "QBX4b_setParameter"));
  auto run = reinterpret_cast<int32_t (*)(const BSImage*, const BSRect*, void*, int32_t, int32_t)>(
      dlsym(handle, "QBX4b_doBlockSelection"));
  auto runExt = reinterpret_cast<int32_t (*)(const BSImage*, const BSRect*, void*, int32_t, int32_t, void*, int32_t)>(
      dlsym(handle, "QBX4b_doBlockSelection_ExtMem"));
  if (!set || !run || !runExt) {
    std::fprintf(stderr, "%s lacks its entries\n", library.c_str());
    return 1;
  }
  set(kBSParamReset, 1);
  set(kBSParamWorkUnits, 128);
  for (const auto& p : params) set(p.first, p.second);

  BSImage image{page.bits.data(), page.rowBytes, page.width, page.height, page.dpi, 1};
  std::vector<uint8_t> out(1 << 20);
  std::vector<uint64_t> work(extUnits > 0 ? size_t(extUnits) * 65536 / 8 : 0);
  int32_t result = extUnits ? runExt(&image, hasRect ? &rect : nullptr, out.data(), int32_t(out.size()), 0,
                                     work.empty() ? nullptr : work.data(), extUnits)
                            : run(&image, hasRect ? &rect : nullptr, out.data(), int32_t(out.size()), 0);
  std::printf("page %d x %d at %d dpi: result %d\n", page.width, page.height, page.dpi, result);
  if (result != kBSOk) return 0;

  using UByteOrder::GetU16LE;
  int records = GetU16LE(&out[kBSHeaderCount]);
  std::printf("%d records, %u bytes\n", records, UByteOrder::GetU32LE(&out[kBSHeaderTotalBytes]));
  Overlay picture(page);
  for (int i = 0; i < records; ++i) {
    const uint8_t* r = &out[kBSHeaderBytes + size_t(i) * kBSEntryBytes];
    int x = GetU16LE(r + kBSEntryX), y = GetU16LE(r + kBSEntryY), w = GetU16LE(r + kBSEntryWidth),
        h = GetU16LE(r + kBSEntryHeight), order = GetU16LE(r + kBSEntryOrder);
    std::printf("%3u type %2u at %d,%d size %d x %d order %d group %u part", GetU16LE(r + kBSEntryId),
                GetU16LE(r + kBSEntryType), x, y, w, h, order, GetU16LE(r + kBSEntryGroup));
    for (size_t k = 0; k < 16; ++k) std::printf(" %02x", r[kBSEntryPart + k]);
    std::printf("\n");
    picture.Frame(x, y, w, h);
    if (order) picture.Number(x + 2, y + 2, order, std::max(1, page.dpi / 75));
  }
  if (overlay && !picture.Write(overlay, page.dpi, &error)) {
    std::fprintf(stderr, "cannot write %s: %s\n", overlay, error.c_str());
    return 1;
  }
  return 0;
}
