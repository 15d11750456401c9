// The image's temporary file with the shared tone tables, and the flattened image record.
#include <memory>

#include "ImageTestSupport.h"
#include "VEXAC.h"

using namespace image_test;
using image_test::Pattern;  // not QuickDraw's pattern record

namespace {

class CImageFiles : public ImageTest {};

// The first red entries of an image's tone curves, as its next run sees them.
uint16_t ToneEntry(CImage* image, size_t i) {
  // Reads the live table after this image has taken it. A null table gives 0xDEAD (57005), which
  // no expectation in the tests uses, so a missing table cannot pass for a curve.
  unsigned short *r, *g, *b;
  image->GetToneCurve(&r, &g, &b);
  return r ? r[i] : 0xDEAD;
}

// Both images work through one shared curve table. When one takes it, the other's changed curves
// go to that image's own file, so taking turns must give each image back exactly what it was set
// to.
TEST_F(CImageFiles, TwoImagesKeepTheirOwnCurves) {
  const Bytes rows = Pattern(4, 2);
  std::unique_ptr<CImage> a(NewImage(4, 2, rows)), b(NewImage(4, 2, rows));
  // The name is length-prefixed: byte 0 holds 13, the length of "~LFI_0000.tmp", and the text
  // starts at byte 1. The numbers follow creation order, and declarators in one declaration are
  // initialised from left to right, so a comes first.
  EXPECT_EQ(a->GetTemporaryFile().name[0], 13);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(a->GetTemporaryFile().name + 1), 13), "~LFI_0000.tmp");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(b->GetTemporaryFile().name + 1), 13), "~LFI_0001.tmp");

  // After the cache opens the first gamma is linear and the others are zero.
  unsigned short *r, *g, *bl;
  a->GetFirstGamma(&r, &g, &bl);
  EXPECT_EQ(r[1234], 1234);
  EXPECT_EQ(bl[65535], 65535);
  EXPECT_EQ(ToneEntry(a.get(), 1234), 0);

  std::vector<uint16_t> invert = Curves(true), linear = Curves(false);
  SetToneCurves(a.get(), invert, true);
  SetToneCurves(b.get(), linear, true);
  // b owns the table and nothing has taken it away yet, so its curves have not been written.
  EXPECT_FALSE(CacheFileExists("~LFI_0001.tmp"));
  EXPECT_TRUE(CacheFileExists("~LFI_0000.tmp")) << "a's dirty curves were saved when b took the table";
  const Bytes fromB = [&] {
    Bytes p(b->GetOffscreenImage(nullptr));
    b->GetOffscreenImage(p.data());
    return p;
  }();
  a->ImageProcessing(0, 2, 1, 1);
  b->ImageProcessing(0, 2, 1, 1);
  EXPECT_EQ(ToneEntry(a.get(), 10), 65525);
  EXPECT_EQ(ToneEntry(b.get(), 10), 10);
  Bytes again(b->GetOffscreenImage(nullptr));
  b->GetOffscreenImage(again.data());
  EXPECT_EQ(again, fromB);

  // Taking a table the image already owns neither saves nor loads.
  const long before = KoraFilesTransferCount();
  // The reads above left b as the owner. Using a in between would cause transfers and spoil the
  // count.
  EXPECT_EQ(b->Use2ndGamma(true), 0);
  b->ImageProcessing(0, 2, 1, 1);
  EXPECT_EQ(KoraFilesTransferCount(), before);

  a.reset();
  EXPECT_FALSE(CacheFileExists("~LFI_0000.tmp")) << "the file goes with its image";
}

TEST_F(CImageFiles, AFullDiskLosesNoCurvesAndUnwrittenBlocksAreNotRead) {
  const Bytes rows = Pattern(4, 2);
  std::unique_ptr<CImage> a(NewImage(4, 2, rows)), b(NewImage(4, 2, rows));
  std::vector<uint16_t> invert = Curves(true), linear = Curves(false);
  KoraFilesSetDiskSpace(0);
  SetToneCurves(a.get(), invert);
  SetToneCurves(b.get(), linear);  // a's curves cannot go to disk
  EXPECT_EQ(ToneEntry(b.get(), 7), 7);
  // 65535 - 7 is 65528. The file could not take the curves, so memory has to carry them through
  // the changes of owner.
  EXPECT_EQ(ToneEntry(a.get(), 7), 65528) << "kept in memory";
  EXPECT_EQ(ToneEntry(b.get(), 7), 7);
  KoraFilesSetDiskSpace(-1);
  EXPECT_EQ(ToneEntry(a.get(), 7), 65528);
  EXPECT_EQ(ToneEntry(b.get(), 7), 7);
  // 0x180000 is four times 0x60000, the size of three curves of 65536 two-byte entries. The file
  // has this full length although a has saved nothing but tone curves, so its size does not tell
  // which blocks were written.
  EXPECT_EQ(CacheFileSize("~LFI_0000.tmp"), 0x180000) << "tried again once the disk had room";
  EXPECT_EQ(ToneEntry(a.get(), 7), 65528);

  // a's file holds its tone curves, but a never wrote histogram curves: b's stay in the table.
  std::vector<uint16_t> mark(3 * 65536, 0x10E1);
  // Every entry is 0x10E1, with the high byte 0x10, so a pixel read through these curves is
  // 0x101010 whatever its sample. When a reads that colour, b's curves were left in the table and
  // not replaced by an unwritten block of a's file.
  b->SetHistCurve(mark.data(), mark.data() + 65536, mark.data() + 2 * 65536);
  a->SetColorSetting(kColorSettingNone, true, nullptr, nullptr);
  EXPECT_EQ(a->GetPixel(0, 0, 1, 1), 0x101010u);
  unsigned short *r, *g, *bl;
  a->GetFirstGamma(&r, &g, &bl);
  EXPECT_EQ(r[300], 300) << "a never wrote its first gamma either: the linear curve stays";
  b->GetFirstGamma(&r, &g, &bl);
  EXPECT_EQ(r[300], 300);
}

TEST_F(CImageFiles, ReleaseDeletesOnlyLeftImageFiles) {
  // No image is open in this test, so these entries stand for leftovers. The others lack the
  // underscore, lack the prefix or, in the last case, are a directory, and must survive.
  WriteFile(mCache + "/~LFI_0007.tmp", Bytes(10, 1));
  WriteFile(mCache + "/~LFI", Bytes(10, 1));
  WriteFile(mCache + "/other.tmp", Bytes(10, 1));
  ::mkdir((mCache + "/~LFI_x").c_str(), 0755);
  CImage::ReleaseImageCache();
  EXPECT_FALSE(CacheFileExists("~LFI_0007.tmp"));
  EXPECT_TRUE(CacheFileExists("~LFI"));
  EXPECT_TRUE(CacheFileExists("other.tmp"));
  EXPECT_TRUE(CacheFileExists("~LFI_x"));
  EXPECT_FALSE(CImage::IsImageCacheReady());
}

// ---- the flattened record ----------------------------------------------------------------------

CImage* CreateImage(unsigned char* record) { return CImage::CreateImage(record); }

class CImageRecord : public ImageTest {
 protected:
  void SetUp() override {
    ImageTest::SetUp();
    // UnflattenImage finds the creator by the type in the record, so one must be registered before
    // a record can become an image. Repeating this for each test is harmless, because the first
    // creator of a type stays.
    CImage::Register(CImage::kFlattenType, CreateImage);
  }
  Bytes Flat(CImage* image) {
    Bytes record(size_t(image->Flatten(nullptr)));
    // Flatten with null returns the size; with a buffer it fills it and returns 0. The fatal kind
    // of check cannot be used in a function that returns a value.
    EXPECT_EQ(image->Flatten(record.data()), 0);
    return record;
  }
};

TEST_F(CImageRecord, ARoundTripRestoresTheImage) {
  const short W = 6, H = 4;
  const Bytes rows = Pattern(W, H);
  std::unique_ptr<CImage> image(NewImage(W, H, rows, 1));
  uint8_t tone[412];
  for (int i = 0; i < 412; ++i) tone[i] = uint8_t(i * 7);
  image->SetToneInfo(tone, 412);
  // 0.1, 1/3 and 3.0000001 would change if they were narrowed to float, so this rectangle exposes
  // a loss of precision.
  const TRect<double> selection(0.1, 1.0 / 3, 5.75, 3.0000001);
  image->SetSelectInfo(selection);
  image->SetThreshold(77, false);
  image->NegaPosiImage(true, false);
  image->SetColorSetting(kColorSettingNone, false, nullptr, nullptr);
  std::vector<uint16_t> stad(3 * 65536), first(3 * 65536);
  for (size_t i = 0; i < stad.size(); ++i) stad[i] = uint16_t(i * 3), first[i] = uint16_t(i ^ 0x5A5A);
  image->SetSTADGamma(stad.data());
  image->SetFirstGamma(first.data());
  image->SetVEXAC(kVexaCMiddle, true, 1);
  ASSERT_NE(image->GetVEXACInfo(), nullptr);
  const Bytes block(image->GetVEXACInfo(), image->GetVEXACInfo() + kVEXACBlockSize);

  const Bytes record = Flat(image.get());
  // A header of 0x7C bytes, 0xC0000 for two sets of three curves (2 * 3 * 65536 * 2), 412 of tone
  // record, 0x1A40 for the restoration block, then 72 of raw rows and 72 of packed picture: 793832
  // bytes.
  EXPECT_EQ(record.size(), size_t(0xC007C + 412 + 0x1A40 + W * 3 * H + W * H * 3));
  EXPECT_EQ(UByteOrder::GetU32BE(record.data()), 0x496D6765u);
  EXPECT_EQ(UByteOrder::GetU32BE(record.data() + 4), 0x00100000u);
  EXPECT_EQ(UByteOrder::GetU16BE(record.data() + 0x0C), uint16_t(H));
  EXPECT_EQ(UByteOrder::GetU32BE(record.data() + 0x2C), 77u);
  EXPECT_EQ(UByteOrder::GetU16BE(record.data() + 0x7C + 2 * 5), 15) << "curves big-endian";
  uint32_t firstWord;
  // The tone record is swapped as 32-bit words, so the word is read here in the machine's own
  // order. On a little-endian machine the bytes 0, 7, 14, 21 stand in the record as 21, 14, 7, 0.
  std::memcpy(&firstWord, tone, 4);
  EXPECT_EQ(UByteOrder::GetU32BE(record.data() + 0xC007C), firstWord) << "the tone record's words big-endian";

  Bytes copy = record;
  std::unique_ptr<CImage> back(CImage::UnflattenImage(copy.data(), copy.size()));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->GetThreshold(), 77u);
  EXPECT_TRUE(back->GetNegaPosi());
  EXPECT_EQ(back->GetRotate(), 1u);
  EXPECT_EQ(back->GetColorSetting(), kColorSettingNone);
  EXPECT_EQ(back->GetVEXAC(), kVexaCMiddle);
  EXPECT_FALSE(back->IsDirty());
  EXPECT_EQ(std::memcmp(back->GetToneInfo(), tone, 412), 0);
  ASSERT_NE(back->GetVEXACInfo(), nullptr);
  EXPECT_EQ(Bytes(back->GetVEXACInfo(), back->GetVEXACInfo() + kVEXACBlockSize), block);
  Bytes raw(W * 3 * H);
  back->GetRawData(raw.data(), 0, 0, 0, 0);
  EXPECT_EQ(raw, rows);
  const SOffscreen o = Offscreen(back.get());
  EXPECT_EQ(o.width, H) << "a quarter turn is height wide";
  EXPECT_EQ(o.height, W);
  EXPECT_EQ(Offscreen(image.get()).xrgb, o.xrgb);
  // The selection bit for bit, through a second record.
  const Bytes again = Flat(back.get());
  EXPECT_EQ(Bytes(again.begin() + 0x5C, again.begin() + 0x7C), Bytes(record.begin() + 0x5C, record.begin() + 0x7C));
  EXPECT_EQ(UByteOrder::GetF64BE(record.data() + 0x5C), 1.0 / 3) << "top first";
  unsigned short *r, *g, *b;
  back->GetFirstGamma(&r, &g, &b);
  // Comparing 3 * 65536 entries from r covers all three curves, which relies on green and blue
  // following red without a gap.
  EXPECT_TRUE(std::equal(first.begin(), first.end(), r));
  EXPECT_EQ(again, record);
}

TEST_F(CImageRecord, SixteenBitRowsAndColourRestorationOff) {
  const short W = 3, H = 2;
  CImage image(Rect{0, 0, H, W}, 75, 16, 1, 0, 0, 0);
  std::vector<uint16_t> samples = {0x0102, 0xA0B0, 0xFFFE, 0x1234, 0x0001, 0x8000};
  ASSERT_EQ(image.SetRawData(0, H, reinterpret_cast<uint8_t*>(samples.data())), 0);
  const Bytes record = Flat(&image);
  // No tone record was set, so its part takes no bytes and the raw rows follow the restoration
  // block directly.
  const size_t rawAt = 0xC007C + 0x1A40;
  ASSERT_EQ(record.size(), rawAt + samples.size() * 2) << "no picture before processing";
  EXPECT_TRUE(std::all_of(record.begin() + 0xC007C, record.begin() + rawAt, [](uint8_t v) { return v == 0; }));
  EXPECT_EQ(Bytes(record.begin() + rawAt, record.end()),
            (Bytes{0x01, 0x02, 0xA0, 0xB0, 0xFF, 0xFE, 0x12, 0x34, 0x00, 0x01, 0x80, 0x00}));
  Bytes copy = record;
  std::unique_ptr<CImage> back(CImage::UnflattenImage(copy.data(), copy.size()));
  ASSERT_NE(back, nullptr);
  std::vector<uint16_t> read(samples.size());
  back->GetRawData(reinterpret_cast<uint8_t*>(read.data()), 0, 0, 0, 0);
  EXPECT_EQ(read, samples);
  EXPECT_EQ(back->GetVEXACInfo(), nullptr);
}

TEST_F(CImageRecord, DamagedRecordsGiveNoImage) {
  const Bytes rows = Pattern(4, 3);
  std::unique_ptr<CImage> image(NewImage(4, 3, rows));
  uint8_t tone[412] = {};
  image->SetToneInfo(tone, 412);
  // Without a complete run the record would hold no picture, and the case that cuts the picture
  // would cut the raw rows instead.
  ASSERT_EQ(image->ImageProcessing(0, 3, 1, 1), 0);
  const Bytes good = Flat(image.get());
  const size_t rawAt = 0xC007C + 412 + 0x1A40;
  struct Case {
    const char* what;
    // The cut comes first, then the damage if there is one. Raw rows and picture take 36 bytes
    // each, so rawAt + 10 ends inside the rows and size() - 1 drops the picture's last byte; a
    // height of 300 would need 3600 raw bytes.
    size_t size;
    void (*damage)(Bytes&);
  } cases[] = {
      {"shorter than the header", 100, nullptr},
      {"cut in the curves", 0x6007C, nullptr},
      {"cut in the tone record", 0xC007C + 200, nullptr},
      {"cut in the raw rows", rawAt + 10, nullptr},
      {"cut in the picture", good.size() - 1, nullptr},
      {"tone record of 413 bytes", good.size(), [](Bytes& r) { UByteOrder::PutU32BE(r.data() + 0x58, 413); }},
      {"raw part past the end", good.size(), [](Bytes& r) { UByteOrder::PutU16BE(r.data() + 0x0C, 300); }},
      {"bits per sample 12", good.size(), [](Bytes& r) { UByteOrder::PutU32BE(r.data() + 0x10, 12); }},
      {"another version", good.size(), [](Bytes& r) { UByteOrder::PutU32BE(r.data() + 4, 0x00200000); }},
      {"another type", good.size(), [](Bytes& r) { UByteOrder::PutU32BE(r.data(), 0x58585858); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes damaged(good.begin(), good.begin() + std::min(c.size, good.size()));
    if (c.damage) c.damage(damaged);
    // Asks for an allocation that ends with the data, so that a read past the cut would leave the
    // block, where a memory checker can notice it.
    damaged.shrink_to_fit();
    std::unique_ptr<CImage> back(CImage::UnflattenImage(damaged.data(), damaged.size()));
    EXPECT_EQ(back, nullptr);
  }
  Bytes copy = good;
  // The control: if no creator were registered, each case above would pass for the wrong reason.
  EXPECT_NE(std::unique_ptr<CImage>(CImage::UnflattenImage(copy.data(), copy.size())), nullptr);
}

TEST_F(CImageRecord, ARestoredPreviewKeepsItsRowsWhenTheDiskIsFull) {
  const Bytes rows = Pattern(4, 3);
  std::unique_ptr<CImage> image(NewImage(4, 3, rows));
  std::vector<uint16_t> stad(3 * 65536, 999);
  image->SetSTADGamma(stad.data());
  Bytes record = Flat(image.get());
  // The limit covers the restoring alone; it is lifted before the rows and curves are read back.
  KoraFilesSetDiskSpace(0);
  std::unique_ptr<CImage> back(CImage::UnflattenImage(record.data(), record.size()));
  ASSERT_NE(back, nullptr);
  KoraFilesSetDiskSpace(-1);
  Bytes raw(rows.size());
  back->GetRawData(raw.data(), 0, 0, 0, 0);
  EXPECT_EQ(raw, rows);
  const Bytes again = Flat(back.get());
  EXPECT_EQ(UByteOrder::GetU16BE(again.data() + 0x7C + 2 * 100), 999) << "the curves came back from memory";
}

}  // namespace
