// What the image class's tests share: a session with the parameter file, a temporary folder
// for the image files, a device parameter database with known masking and second base gamma,
// and the pixels of an image's offscreen.
#pragma once
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "CImage.h"
#include "CParamDB.h"
#include "CoreTestSupport.h"
#include "Files.h"
#include "Folders.h"
#include "LGWorld.h"
#include "UByteOrder.h"
#include "UImage.h"

namespace image_test {

typedef std::vector<uint8_t> Bytes;

inline void WriteFile(const std::string& path, const Bytes& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A database of one file in the root's driver folder: a soft masking matrix that swaps red and
// green, and second base gamma curves that halve, for colour and for grey.
class TestDB {
 public:
  TestDB() {
    CByteWriter w;
    const int16_t unit = 1000;
    int16_t masking[28] = {};
    masking[1] = unit;       // red from green
    masking[9] = unit;       // green from red
    masking[18 + 2] = unit;  // blue from blue
    masking[27] = unit;
    for (int16_t m : masking) w.S16(m);
    for (int i = 0; i < 4 * 65536; ++i) w.U16(uint16_t((i % 65536) / 2));
    WriteFile(DriverFolderPath(true) + "/imagedb", w.Bytes());
    new CParamDB();
    const unsigned char* name = reinterpret_cast<const unsigned char*>("\007imagedb");
    SPDBDesc masks = {kPDBKindIdResolution, 0, 2, 0, 0x33, {}, 0, 56, kPDBSwap16};
    SPDBDesc colour = {kPDBKindIdModeResolution, 0, 2, 0, kPDB2ndGamma8, {}, 56, 0x60000, kPDBSwap16};
    SPDBDesc grey = {kPDBKindIdModeResolution, 0, 1, 0, kPDB2ndGamma8, {}, 56 + 0x60000, 0x20000, kPDBSwap16};
    for (SPDBDesc* desc : {&masks, &colour, &grey}) {
      std::memcpy(desc->fileName, name, name[0] + 1);
      CParamDB::GetDB()->AddData(*desc);
    }
  }
  ~TestDB() {
    delete CParamDB::GetDB();
    UImage::Terminate();  // the cached matrix
    UImage::Initialize();
  }
  TestDB(const TestDB&) = delete;
  TestDB& operator=(const TestDB&) = delete;
};

// A session with a controller (the scan-flow holder, the image utilities' curves), the image
// files' folder open as the cache.
class ImageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    mCache = session.Root().Path() + "/cache";
    ::mkdir(mCache.c_str(), 0755);
    ASSERT_EQ(KoraDirIDOfPath(mCache.c_str(), &mVRefNum, &mDirID), noErr);
    CImage::InitializeImageCache(mVRefNum, mDirID);
    CImage::SetDeviceName("RT-51300K       ");  // a product the filters know
  }
  void TearDown() override {
    CImage::SetProcessingCallback(nullptr, nullptr, nullptr, 20);
    CImage::ReleaseImageCache();
    KoraFilesSetDiskSpace(-1);
  }
  bool CacheFileExists(const char* name) const {
    struct stat st;
    return ::stat((mCache + "/" + name).c_str(), &st) == 0;
  }
  long CacheFileSize(const char* name) const {
    struct stat st;
    return ::stat((mCache + "/" + name).c_str(), &st) == 0 ? long(st.st_size) : -1;
  }

  FrameworkSession session{true};
  std::string mCache;
  short mVRefNum = 0;
  SInt32 mDirID = 0;
};

// An image of packed 24-bit rows.
inline CImage* NewImage(short width, short height, const Bytes& rows, long rotation = 0) {
  const Rect bounds{0, 0, height, width};
  CImage* image = new CImage(bounds, 75, 8, 3, rotation, 0, 0);
  EXPECT_EQ(image->SetRawData(0, height, const_cast<uint8_t*>(rows.data())), 0);
  return image;
}

// Pixels of a small picture, the same on every run.
inline Bytes PatternRows(uint32_t width, uint32_t height, uint32_t seed = 7) {
  Bytes b(size_t(width) * height * 3);
  uint32_t s = seed;
  for (uint8_t& v : b) {
    s = s * 1664525u + 1013904223u;
    v = uint8_t(s >> 24);
  }
  return b;
}

struct SOffscreen {
  long width = 0, height = 0;
  Bytes xrgb;  // 4 bytes a pixel, packed
  const uint8_t* At(long x, long y) const { return xrgb.data() + (size_t(y) * width + x) * 4; }
};

inline SOffscreen Offscreen(CImage* image) {
  SOffscreen o;
  LGWorld* world = image->GetImage();
  if (!world) return o;
  Rect r;
  world->GetBounds(r);
  o.width = r.right - r.left;
  o.height = r.bottom - r.top;
  PixMapHandle pm = GetGWorldPixMap(world->GetMacGWorld());
  const uint8_t* base = reinterpret_cast<const uint8_t*>(GetPixBaseAddr(pm));
  const size_t pitch = size_t(GetPixRowBytes(pm));
  for (long y = 0; y < o.height; ++y) o.xrgb.insert(o.xrgb.end(), base + y * pitch, base + y * pitch + o.width * 4);
  return o;
}

// Linear 16-bit curves, or curves that invert.
inline std::vector<uint16_t> Curves(bool invert) {
  std::vector<uint16_t> c(3 * 65536);
  for (size_t i = 0; i < c.size(); ++i) c[i] = uint16_t(invert ? 65535 - i % 65536 : i % 65536);
  return c;
}

inline void SetToneCurves(CImage* image, std::vector<uint16_t>& c, bool reprocess = false) {
  image->SetToneCurve(c.data(), c.data() + 65536, c.data() + 2 * 65536, reprocess);
}

}  // namespace image_test
