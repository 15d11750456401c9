// The crop searches on an image against a fake of the services they call: the 75-dpi copy and
// the blocks scaled back, border flags, raised thresholds, the card-or-photo test, and the
// whole image offered when the photo search fails.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "CImage.h"
#include "CoreTestSupport.h"
#include "FakeCropServices.h"

namespace {

class CImageCrop : public ::testing::Test {
 protected:
  void SetUp() override {
    gFakeCrop = SFakeCropServices();
    gFakeCrop.threshold.bytes[3] = 100;
    gFakeCrop.threshold.bytes[7] = 150;
    gFakeCrop.threshold.bytes[10] = 77;
  }
  std::unique_ptr<CImage> Image(Rect bounds, long dpi, EImageClass imageClass = 0) {
    std::unique_ptr<CImage> image(new CImage(bounds, dpi, 8, 3, 0, imageClass, 0));
    EXPECT_EQ(image->SetRawData(0, bounds.bottom - bounds.top, nullptr), 0);
    return image;
  }
  // A controller holds the flow table, whose preview rows scan through the gamma-1.8 curve.
  FrameworkSession session{true};
};

TEST_F(CImageCrop, TheDocumentSearchWorksAt75DpiAndScalesTheBlocksBack) {
  std::unique_ptr<CImage> image = Image(Rect{0, 0, 800, 1200}, 300);
  gFakeCrop.blocks = {Rect{10, 20, 110, 220}};
  TArray<SPoly> crops;
  crops.AddItem(SPoly{});  // emptied first
  ASSERT_EQ(image->DoBlockSelection(&crops), 0);
  EXPECT_EQ(gFakeCrop.selection.width, 300u);
  EXPECT_EQ(gFakeCrop.selection.height, 200u);
  EXPECT_EQ(gFakeCrop.selection.resolution, 75u);
  EXPECT_EQ(gFakeCrop.selection.colorMode, 3u);
  EXPECT_EQ(gFakeCrop.selection.bytesPerSample, 1);
  ASSERT_EQ(crops.GetCount(), 1);
  SPoly poly{};
  crops.FetchItemAt(1, poly);
  EXPECT_EQ(poly.bounds.top, 40);
  EXPECT_EQ(poly.bounds.left, 80);
  EXPECT_EQ(poly.bounds.bottom, 440);
  EXPECT_EQ(poly.bounds.right, 880);
  EXPECT_EQ(gFakeCrop.borderFlags, 3u) << "the image touches the glass's left and top edges";

  // Flow word 4 is 2: thresholds raised through 1.8 before the test and the binarisation.
  EXPECT_EQ(gFakeCrop.gammaRaises, 1);
  EXPECT_EQ(gFakeCrop.gamma, 1.8);
  EXPECT_EQ(gFakeCrop.selection.gammaApplied, 1);
  EXPECT_EQ(gFakeCrop.cardPhotoTests, 1);
  EXPECT_EQ(gFakeCrop.cardPhotoThreshold, 78);
  EXPECT_EQ(gFakeCrop.selection.distinction, 0);
  EXPECT_EQ(gFakeCrop.selection.threshold, 101);

  // A preview at 75 dpi is analysed as it is; only the top edge on the glass's; a card.
  std::unique_ptr<CImage> preview = Image(Rect{0, 10, 60, 90}, 75);
  gFakeCrop.cardPhoto = 1;
  ASSERT_EQ(preview->DoBlockSelection(&crops), 0);
  EXPECT_EQ(gFakeCrop.selection.pixels, preview->GetRawImage());
  EXPECT_EQ(gFakeCrop.borderFlags, 2u);
  EXPECT_EQ(gFakeCrop.selection.distinction, 1);
  EXPECT_EQ(gFakeCrop.selection.threshold, 151);

  // Film images skip the card-or-photo test; a failing selection ends with its code.
  std::unique_ptr<CImage> film = Image(Rect{5, 0, 65, 80}, 75, 1);
  gFakeCrop.cardPhotoTests = 0;
  gFakeCrop.selectionResult = -20015;
  EXPECT_EQ(film->DoBlockSelection(&crops), -20015);
  EXPECT_EQ(gFakeCrop.cardPhotoTests, 0);
  EXPECT_EQ(gFakeCrop.borderFlags, 1u);
}

TEST_F(CImageCrop, AFailedPhotoSearchOffersTheWholeImage) {
  std::unique_ptr<CImage> image = Image(Rect{10, 20, 70, 100}, 75);
  TArray<SPoly> crops;
  unsigned long count = 99;
  gFakeCrop.searchResult = -20015;
  EXPECT_EQ(image->DoSearchOnImage(&crops, &count), -20015);
  EXPECT_EQ(count, 0u);
  EXPECT_TRUE(image->GetSkipAdjustImageFlag());
  ASSERT_EQ(crops.GetCount(), 1);
  SPoly whole{};
  crops.FetchItemAt(1, whole);
  EXPECT_EQ(whole.bounds, TRect<double>(20, 10, 100, 70));
  const TPoint<double> corners[4] = {{20, 10}, {20, 70}, {100, 70}, {100, 10}};  // TL, BL, BR, TR
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(whole.corners[i].h, corners[i].h) << i;
    EXPECT_EQ(whole.corners[i].v, corners[i].v) << i;
  }
  EXPECT_EQ(gFakeCrop.searchInput.colorMode, 3u);
  EXPECT_EQ(gFakeCrop.searchInput.width, 80u);
  EXPECT_EQ(gFakeCrop.searchInput.rowBytes, 240u);

  gFakeCrop.searchResult = 0;
  gFakeCrop.photosFound = 2;
  crops.RemoveAllItemsAfter(0);
  EXPECT_EQ(image->DoSearchOnImage(&crops, &count), 0);
  EXPECT_EQ(count, 2u);
  EXPECT_FALSE(image->GetSkipAdjustImageFlag());
  EXPECT_EQ(crops.GetCount(), 3) << "the overall area and each photograph";
}

}  // namespace
