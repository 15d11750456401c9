// The image's automatic tone through the real engine and the shipped parameter file: when it
// computes, what it hands the engine, what stands in when the engine cannot help, and the
// document type of synthetic prescans.
#include <unistd.h>

#include <memory>

#include "StDisableSTAD.h"
#include "SyntheticImages.h"
#include "kNewPtr.h"
#include "ImageTestSupport.h"

using namespace image_test;

namespace {

// Rows are packed at width * 3 bytes with no padding, the layout NewImage is given throughout
// these tests.
Bytes Prescan(Kind kind, uint32_t width, uint32_t height) {
  return SyntheticImage(kind, width, height).Pixels(3, 8, 1, width * 3);
}

// Returns a pointer into the image's own table, not a copy, so a test can write a marker there and
// see whether a later computation replaces it.
unsigned short* StadRed(CImage* image) {
  unsigned short *r = nullptr, *g = nullptr, *b = nullptr;
  image->GetSTADGamma(&r, &g, &b);
  return r;
}

bool SameArea(const Rect& a, const Rect& b) {
  return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}

class CImageSTAD : public ImageTest {
 protected:
  std::unique_ptr<CImage> Photo(short width = 120, short height = 90) {
    std::unique_ptr<CImage> image(NewImage(width, height, Prescan(Kind::kPhoto, width, height)));
    image->ApplySTADGamma(1, 0);
    return image;
  }
  std::string ParamFile() const { return session.Root().Path() + "/Library/Preferences/Kora 60/Kora 60 Image Parameters"; }
};

TEST_F(CImageSTAD, TheSameAreaComputesOnceAndAColourChangeAgain) {
  std::unique_ptr<CImage> image = Photo();
  // TRect takes left, top, right, bottom, while Rect lists top, left, bottom, right; that is why
  // (10, 10, 110, 80) is expected back as {10, 10, 80, 110}.
  TRect<double> area(10, 10, 110, 80);
  ASSERT_TRUE(image->AdaptiveGammaGenerate(&area, 1, 0));
  EXPECT_TRUE(SameArea(image->GetLastStadArea(), Rect{10, 10, 80, 110}));
  StadRed(image.get())[1000] = 12345;  // scribbled into the table
  EXPECT_TRUE(image->AdaptiveGammaGenerate(&area, 1, 0));
  EXPECT_EQ(StadRed(image.get())[1000], 12345) << "not computed again";
  // After the conversion the remembered area no longer counts as done, so the same rectangle is
  // computed again and the marker disappears.
  image->ConvertColor(kColorModeColor, false);
  EXPECT_TRUE(image->AdaptiveGammaGenerate(&area, 1, 0));
  EXPECT_NE(StadRed(image.get())[1000], 12345);

  // An area reaching past the image is clipped on every side.
  TRect<double> wide(-20, -5, 500, 400);
  EXPECT_TRUE(image->AdaptiveGammaGenerate(&wide, 1, 0));
  EXPECT_TRUE(SameArea(image->GetLastStadArea(), Rect{0, 0, 90, 120}));
}

TEST_F(CImageSTAD, HiddenImagesRecordAndShowingOrRealizingComputes) {
  std::unique_ptr<CImage> image = Photo();
  TRect<double> area(0, 0, 60, 60);
  image->SetVisible(false);
  EXPECT_TRUE(image->AdaptiveGammaGenerate(&area, 0, 0));
  // Bit 2 of the pending work stands for a recorded tone request. It is masked out because other
  // work, such as a delayed processing run, has its own bit.
  EXPECT_EQ(image->GetPendingWork() & 2, 2u);
  EXPECT_TRUE(SameArea(image->GetLastStadArea(), Rect{0, 0, 0, 0})) << "only recorded";
  image->SetVisible(true);
  EXPECT_EQ(image->GetPendingWork() & 2, 0u);
  EXPECT_TRUE(SameArea(image->GetLastStadArea(), Rect{0, 0, 60, 60}));

  TRect<double> other(5, 5, 70, 70);
  image->SetVisible(false);
  image->AdaptiveGammaGenerate(&other, 0, 0);
  // The image is still hidden here: Realize carries out the recorded request without showing it.
  image->Realize();
  EXPECT_EQ(image->GetPendingWork() & 2, 0u);
  EXPECT_TRUE(SameArea(image->GetLastStadArea(), Rect{5, 5, 70, 70}));

  // Held off: nothing computed, nothing recorded, and the answer is yes.
  TRect<double> third(1, 1, 90, 80);
  {
    // The image is hidden at this point, so without this scope the requests would at least be
    // recorded and set bit 2.
    StDisableSTAD off(image.get());
    EXPECT_TRUE(image->AdaptiveGammaGenerate(&third, 1, 0));
    EXPECT_TRUE(image->AdaptiveGammaGenerate(&third, 0, 0));
  }
  EXPECT_EQ(image->GetPendingWork() & 2, 0u);
  EXPECT_TRUE(SameArea(image->GetLastStadArea(), Rect{5, 5, 70, 70}));
}

TEST_F(CImageSTAD, WhatTheEngineIsGiven) {
  std::unique_ptr<CImage> image = Photo();
  struct Case {
    EColorMode mode;
    uint16_t samples, bits;
  } cases[] = {{kColorModeColor, 3, 16}, {kColorModeGray, 1, 8}, {kColorModeGray16, 1, 16}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode);
    image->ConvertColor(c.mode, false);
    TRect<double> small(3, 4, 33, 24);  // 30 x 20
    tagSTAD_IMAGE_INFO info{};
    unsigned char* pixels = image->MakeStadImageInfo(75, &small, info, 0, nullptr);
    ASSERT_NE(pixels, nullptr);
    // An area of 30 x 20 is below the size handed to the engine, so both sides come out as 50.
    EXPECT_EQ(info.ImageWidth, 50u);
    EXPECT_EQ(info.ImageLength, 50u);
    // Rows are padded to four bytes: 50 grey 8-bit pixels need 50 bytes, so their row takes at
    // least 52.
    EXPECT_EQ(info.BytesPerLine % 4, 0u);
    EXPECT_GE(info.BytesPerLine, 50u * c.samples * c.bits / 8);
    EXPECT_EQ(info.SamplesPerPixel, c.samples);
    EXPECT_EQ(info.BitsPerSample, c.bits);
    EXPECT_EQ(info.DevTypeOption, 0x1080);
    EXPECT_EQ(info.AreaWidth, 50u);
    // The caller owns the returned pixels and has to free them.
    kDisposePtr(reinterpret_cast<char*>(pixels));
  }
  // A grey area: the engine's one table serves the three channels.
  image->ConvertColor(kColorModeGray, false);
  TRect<double> area(0, 0, 100, 80);
  ASSERT_TRUE(image->AdaptiveGammaGenerate(&area, 1, 0));
  unsigned short *r, *g, *b;
  image->GetSTADGamma(&r, &g, &b);
  EXPECT_TRUE(std::equal(r, r + 65536, g) && std::equal(r, r + 65536, b));
  // Deskewing with the searches standing in: the area goes on undeskewed and is computed each time.
  EXPECT_TRUE(image->AdaptiveGammaGenerate(&area, 1, 1));
  // The empty rectangle means that no area is remembered, so the next request for the same one
  // cannot be skipped.
  EXPECT_TRUE(SameArea(image->GetLastStadArea(), Rect{0, 0, 0, 0}));
}

TEST_F(CImageSTAD, WithoutTheEngineTheBaseGammaOrLinearCurves) {
  TestDB db;
  std::unique_ptr<CImage> image = Photo();
  // The file is removed after the image is made, and the check on the result makes sure it was
  // there, so the failure below really comes from its absence.
  ASSERT_EQ(::unlink(ParamFile().c_str()), 0);
  TRect<double> area(0, 0, 100, 80);
  EXPECT_FALSE(image->AdaptiveGammaGenerate(&area, 1, 0));
  EXPECT_EQ(StadRed(image.get())[1000], 500) << "the halving base gamma";
  TRect<double> outside(200, 200, 300, 300);
  EXPECT_FALSE(image->AdaptiveGammaGenerate(&outside, 1, 0)) << "an empty area fails the same way";

  // The old database goes before the new one is made, since both are reached through GetDB and not
  // through a pointer kept here.
  delete CParamDB::GetDB();
  new CParamDB();  // no second base gamma
  std::unique_ptr<CImage> bare = Photo();
  EXPECT_FALSE(bare->AdaptiveGammaGenerate(&area, 1, 0));
  unsigned short *r, *g, *b;
  bare->GetSTADGamma(&r, &g, &b);
  EXPECT_EQ(r[1000], 1000);
  EXPECT_EQ(b[65535], 65535);
  EXPECT_EQ(bare->GetDocumentType(75, Rect{0, 0, 0, 0}, nullptr), 0) << "no parameter file";
}

TEST_F(CImageSTAD, TheDocumentTypeOfTextAndPhotoPrescans) {
  const short w = 180, h = 240;
  std::unique_ptr<CImage> text(NewImage(w, h, Prescan(Kind::kText, w, h)));
  std::unique_ptr<CImage> photo(NewImage(w, h, Prescan(Kind::kPhoto, w, h)));
  // The mask keeps the top four bits, which tell text (0x1000) from photo (0x3000); the lower
  // twelve are left unchecked.
  EXPECT_EQ(text->GetDocumentType(75, Rect{0, 0, 0, 0}, nullptr) & 0xF000, 0x1000);
  EXPECT_EQ(photo->GetDocumentType(75, Rect{0, 0, 0, 0}, nullptr) & 0xF000, 0x3000);
}

}  // namespace
