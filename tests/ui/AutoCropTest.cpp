// The main window's automatic crop on previews of known colours: near colours, the border
// colour, the trimming of a crop side by side, the whole-image search through a fake of the
// crop services, and the tool's minimum size.
#include "CImageView.h"
#include "FakeCropServices.h"
#include "MainWindowFixture.h"

namespace {

constexpr UInt32 kWhite = 0xFFFFFF, kDark = 0x303840;

Rect R(SInt16 top, SInt16 left, SInt16 bottom, SInt16 right) { return Rect{top, left, bottom, right}; }

std::string Show(const Rect& r) {
  return std::to_string(r.top) + " " + std::to_string(r.left) + " " + std::to_string(r.bottom) + " " +
         std::to_string(r.right);
}

class AutoCrop : public MainWindowFixture {
 protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    gFakeCrop = SFakeCropServices{};
    ASSERT_NE(Open(), nullptr);
    mWindow->SetPreviewArea(TRect<double>());
  }
  Rect ViewCrop() const {
    Rect r;
    mWindow->GetImageView(false)->GetCropRect(r);
    return r;
  }
};

TEST(NearColors, EachChannelWithin95) {
  struct Case {
    UInt32 a, b;
    bool near;
  } cases[] = {
      {0xC8C8C8, 0x696969, true},   // 95 below in every channel
      {0x696969, 0xC8C8C8, true},   // and above
      {0xC8C8C8, 0x686868, false},  // 96
      {0xC8C8C8, 0x68C8C8, false},  // red alone
      {0xC8C8C8, 0xC868C8, false},  // green alone
      {0xC8C8C8, 0xC8C868, false},  // blue alone
      {0x000000, 0x5F5F5F, true},
      {0x000000, 0x00005F, true},
      {0x000000, 0x000060, false},
      {0xFF00FF, 0xA05FA0, true},
  };
  for (const Case& c : cases) EXPECT_EQ(IsNearColor(c.a, c.b), c.near) << std::hex << c.a << " " << c.b;
}

TEST_F(AutoCrop, ThePreviewGivesBackTheChosenColours) {
  CImage* image = Preview(8, 4, kWhite, {{1, 1, 3, 3, kDark}, {4, 0, 5, 1, 0xC86969}});
  EXPECT_EQ(image->GetPixel(0, 0, 1, 1), kWhite);
  EXPECT_EQ(image->GetPixel(2, 2, 1, 1), kDark);
  EXPECT_EQ(image->GetPixel(4, 0, 1, 1), 0xC86969u);
}

TEST_F(AutoCrop, TheBorderOfAWhiteMarginIsWhiteAtEveryWidth) {
  CImage* image = Preview(40, 30, kWhite, {{20, 15, 25, 20, kDark}});
  for (SInt16 width = 1; width <= 8; ++width)
    for (EnhImageSide side : {kImageSideTop, kImageSideBottom, kImageSideRight, kImageSideLeft}) {
      // A crop of that width and height in the white corner.
      Rect r = R(2, 2, SInt16(2 + width + 3), SInt16(2 + width + 3));
      if (side == kImageSideTop || side == kImageSideBottom) r.right = SInt16(2 + width);
      else r.bottom = SInt16(2 + width);
      unsigned long colour = 0;
      EXPECT_EQ(mWindow->FindBorderColor(image, side, &colour, r), 0);
      EXPECT_EQ(colour, kWhite) << "side " << side << " width " << width;
    }
  // Both lines of a side count: half dark, half white is their mean.
  CImage* halves = Preview(10, 10, kWhite, {{0, 0, 10, 1, 0x000000}});
  Rect whole = R(0, 0, 10, 10);
  unsigned long colour = 0;
  EXPECT_EQ(mWindow->FindBorderColor(halves, kImageSideTop, &colour, whole), 0);
  EXPECT_EQ(colour, 0x7F7F7Fu);

  CImage* small = Preview(3, 20, kWhite, {});
  colour = 0x123456;
  Rect r = R(0, 0, 20, 3);
  EXPECT_EQ(mWindow->FindBorderColor(small, kImageSideTop, &colour, r), -1);
  EXPECT_EQ(colour, 0x123456u) << "too narrow for a border";
}

TEST_F(AutoCrop, StrayPixelsAndContentStopTheTrim) {
  // A dark photo at columns 20-39, rows 15-24 of a white page; strays on row 20 left of it.
  const SBlock photo = {20, 15, 40, 25, kDark};
  struct Case {
    const char* what;
    std::vector<SBlock> strays;
    Rect trimmed;
  } cases[] = {
      {"the photo alone", {}, R(15, 20, 24, 39)},
      {"a lone pixel", {{5, 20, 6, 21, kDark}}, R(15, 20, 24, 39)},
      {"a touching pair", {{5, 20, 7, 21, kDark}}, R(15, 20, 24, 39)},
      {"three in a row: the middle one has two", {{5, 20, 8, 21, kDark}}, R(15, 6, 24, 39)},
      {"a near colour is border", {{5, 20, 8, 21, 0xA0A0A0}}, R(15, 20, 24, 39)},
  };
  for (const Case& c : cases) {
    std::vector<SBlock> blocks = c.strays;
    blocks.push_back(photo);
    CImage* image = Preview(60, 40, kWhite, blocks);
    Rect r = R(0, 0, 0, 0);
    EXPECT_EQ(mWindow->AutoCrop(image, r), 0);
    EXPECT_EQ(Show(r), Show(c.trimmed)) << c.what;
  }
  // A crop of its own is trimmed from its own sides.
  CImage* image = Preview(60, 40, kWhite, {photo});
  Rect r = R(10, 10, 30, 50);
  mWindow->AutoCrop(image, r);
  EXPECT_EQ(Show(r), Show(R(15, 20, 24, 39)));
  Rect none = R(0, 0, 0, 0);
  EXPECT_EQ(mWindow->AutoCrop(nullptr, none), 0);
  EXPECT_EQ(Show(none), Show(R(0, 0, 0, 0)));
}

TEST_F(AutoCrop, AnUnchangedCropComesBackInsetByOne) {
  mWindow->SetPreview(Preview(60, 40, 0x808080, {}));
  EXPECT_EQ(Show(mWindow->DoApplyAutoCrop(R(5, 5, 30, 20))), Show(R(6, 6, 29, 19)));
  // Moved by the preview area's origin there and back.
  mWindow->SetPreview(Preview(60, 40, kWhite, {{20, 15, 40, 25, kDark}}));
  mWindow->SetPreviewArea(TRect<double>(100, 50, 160, 90));
  EXPECT_EQ(Show(mWindow->DoApplyAutoCrop(R(52, 105, 80, 155))), Show(R(65, 120, 74, 139)));
  mWindow->SetPreview(nullptr);
  EXPECT_EQ(Show(mWindow->DoApplyAutoCrop(R(5, 5, 30, 20))), Show(R(0, 0, 0, 0)));
}

TEST_F(AutoCrop, AWholeImageCropIsSearchedOutsideZoomAndTrimmedInIt) {
  mWindow->SetPreview(Preview(60, 40, kWhite, {{20, 15, 40, 25, kDark}}));
  // Nothing found: the whole image.
  EXPECT_EQ(Show(mWindow->DoApplyAutoCrop(R(0, 0, 40, 60))), Show(R(0, 0, 39, 59)));
  EXPECT_NE(gFakeCrop.borderFlags, 0xFFFFu) << "the block selection ran";
  EXPECT_EQ(gFakeCrop.searches, 0);
  // One block: its bounds.
  gFakeCrop.blocks = {Rect{14, 19, 26, 41}};
  EXPECT_EQ(Show(mWindow->DoApplyAutoCrop(R(0, 0, 0, 0))), Show(R(14, 19, 26, 41)));
  EXPECT_EQ(gFakeCrop.searches, 0);
  // Several blocks: the photo search's first polygon, the overall area.
  gFakeCrop.blocks = {Rect{14, 19, 26, 41}, Rect{1, 1, 5, 5}};
  gFakeCrop.polygons = {SPoly{TRect<double>(2.7, 1.2, 45.9, 30.5), {}}, SPoly{TRect<double>(30, 20, 45, 30), {}},
                        SPoly{TRect<double>(3, 2, 20, 10), {}}};
  EXPECT_EQ(Show(mWindow->DoApplyAutoCrop(R(0, 0, 0, 0))), Show(R(1, 2, 30, 45)));
  EXPECT_EQ(gFakeCrop.searches, 1);
  gFakeCrop.searchResult = -1;
  EXPECT_EQ(Show(mWindow->DoApplyAutoCrop(R(0, 0, 0, 0))), Show(R(0, 0, 39, 59))) << "a failed search";

  gFakeCrop = SFakeCropServices{};
  mWindow->SetZoomIn(1);
  EXPECT_EQ(Show(mWindow->DoApplyAutoCrop(R(0, 0, 40, 60))), Show(R(15, 20, 24, 39)));
  EXPECT_EQ(gFakeCrop.borderFlags, 0xFFFFu) << "no search in zoom-in";
}

TEST_F(AutoCrop, TheToolDropsACropBelowTheMinimum) {
  // At 75 dpi the minimum of 48 pixels at 300 dpi is 12 pixels.
  struct Case {
    const char* what;
    SBlock photo;
    bool zoom;
    Rect crop;
  } cases[] = {
      {"a photo above the minimum", {20, 15, 40, 35, kDark}, false, R(15, 20, 34, 39)},
      {"in zoom-in a small crop becomes the whole image", {20, 15, 32, 25, kDark}, true, R(0, 0, 40, 60)},
      {"in advanced mode it becomes empty", {20, 15, 32, 25, kDark}, false, R(0, 0, 0, 0)},
  };
  mWindow->AdvancedMode();
  for (const Case& c : cases) {
    mWindow->SetPreview(Preview(60, 40, kWhite, {c.photo}));
    mWindow->SetZoomIn(c.zoom);
    // A zoomed preview's frame is the zoomed area, all of the image.
    if (c.zoom) mWindow->SetPreviewArea(TRect<double>(0, 0, 60, 40));
    mWindow->GetImageView(false)->SetCropRect(R(2, 2, 38, 58), false);
    mWindow->OnAutoCropTool();
    EXPECT_EQ(Show(ViewCrop()), Show(c.crop)) << c.what;
  }
}

}  // namespace
