// The tab parts picture and its drawing utilities: the place of each part, loading once,
// masks, soft painting with shadows, and the quarter turn of east titles.
#include <gtest/gtest.h>

#include "LGWorld.h"
#include "MacMemory.h"
#include "Resources.h"
#include "TestRoot.h"
#include "ULFDrawingUtils.h"

namespace {

// The framework's resources, where the parts picture lies.
class DrawingUtils : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string path = KORA_FRAMEWORK_RSRC;
    FSRef ref;
    ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, nullptr), noErr);
    ASSERT_EQ(FSOpenResourceFile(&ref, 0, nullptr, fsRdPerm, &mRes), noErr);
  }
  void TearDown() override {
    ULFDrawingUtils::Terminate();
    if (mRes != -1) CloseResFile(mRes);
  }
  ResFileRefNum mRes = -1;
};

// A white 32-bit canvas.
struct Canvas {
  RGBColor white = {0xFFFF, 0xFFFF, 0xFFFF};
  LGWorld world;
  Canvas(SInt16 w, SInt16 h) : world(Rect{0, 0, h, w}, 32, 0, nullptr, nullptr, &white) {}
  const BitMap* Bits() const { return GetPortBitMapForCopyBits(world.GetMacGWorld()); }
  const UInt8* Pixel(int x, int y) const {
    PixMapHandle pm = GetGWorldPixMap(world.GetMacGWorld());
    return reinterpret_cast<const UInt8*>(GetPixBaseAddr(pm)) + y * GetPixRowBytes(pm) + x * 4;
  }
  int Red(int x, int y) const { return Pixel(x, y)[1]; }
};

TEST(PartsPlace, HoldsTheSixteenPartsInTheirOrder) {
  ASSERT_EQ(sizeof ULFDrawingUtils::sPartsPlace / sizeof ULFDrawingUtils::sPartsPlace[0], 16u);
  // A checksum of the rows, each as width + 3 height + 5 h + 11 v, worked from the table
  // as written down from the parts' description.
  long long sum = 0;
  for (const SPartsPlace& p : ULFDrawingUtils::sPartsPlace) sum = sum * 7 + p.width + 3 * p.height + 5 * p.h + 11 * p.v;
  EXPECT_EQ(sum, 454365131011078LL);
  Rect r;
  ULFDrawingUtils::GetPartsRect(kPanelBRShadow, r);
  EXPECT_EQ(r.top, 26);
  EXPECT_EQ(r.left, 18);
  EXPECT_EQ(r.bottom, 34);
  EXPECT_EQ(r.right, 26);
  ULFDrawingUtils::GetPartsRect(kTabsPartsEmpty, r);
  EXPECT_EQ(r.top | r.left | r.bottom | r.right, 0);
  ULFDrawingUtils::GetPartsRect(kEastTabShadowBottom, r);
  EXPECT_EQ(r.left, 58);
  EXPECT_EQ(r.bottom, 26);
}

TEST_F(DrawingUtils, LoadThePictureOnceUntilTerminated) {
  const long before = KoraResourceLoads(FOUR_CHAR("PICT"));
  ULFDrawingUtils::Initialize();
  ULFDrawingUtils::Initialize();
  EXPECT_EQ(KoraResourceLoads(FOUR_CHAR("PICT")), before + 1);
  ASSERT_NE(ULFDrawingUtils::sTabsParts, nullptr);
  Rect bounds;
  ULFDrawingUtils::sTabsParts->GetBounds(bounds);
  EXPECT_GE(bounds.right, 78);
  EXPECT_GE(bounds.bottom, 34);
  ULFDrawingUtils::Terminate();
  EXPECT_EQ(ULFDrawingUtils::sTabsParts, nullptr);
  ULFDrawingUtils::Initialize();
  EXPECT_EQ(KoraResourceLoads(FOUR_CHAR("PICT")), before + 2);
}

TEST_F(DrawingUtils, AMaskCoversExactlyThePartsBlackPixels) {
  RgnHandle none = ULFDrawingUtils::BuildPartsMask(kNorthTabTLSlope);  // before Initialize
  EXPECT_TRUE(EmptyRgn(none));
  DisposeRgn(none);
  ULFDrawingUtils::Initialize();
  PixMapHandle pm = GetGWorldPixMap(ULFDrawingUtils::sTabsParts->GetMacGWorld());
  const auto* base = reinterpret_cast<const UInt8*>(GetPixBaseAddr(pm));
  const long rowBytes = GetPixRowBytes(pm);
  for (ETabsParts part : {kNorthTabTLSlope, kEastTabBRSlope, kPanelBRCorner, kPanelTRShadow}) {
    RgnHandle mask = ULFDrawingUtils::BuildPartsMask(part);
    Rect p;
    ULFDrawingUtils::GetPartsRect(part, p);
    int black = 0, mismatches = 0;
    for (int y = 0; y < p.bottom - p.top; ++y)
      for (int x = 0; x < p.right - p.left; ++x) {
        const UInt8* px = base + (p.top + y) * rowBytes + (p.left + x) * 4;
        const bool isBlack = px[1] == 0 && px[2] == 0 && px[3] == 0;
        black += isBlack;
        mismatches += isBlack != bool(PtInRgn(Point{SInt16(y), SInt16(x)}, mask));
      }
    EXPECT_GT(black, 0) << part;
    EXPECT_EQ(mismatches, 0) << part;
    Rect b;
    GetRegionBounds(mask, &b);
    EXPECT_GE(b.top, 0);
    EXPECT_GE(b.left, 0);
    DisposeRgn(mask);
  }
}

TEST_F(DrawingUtils, APartWithItsShadowPaintsTheShadowFirst) {
  Canvas none(10, 8);
  const RGBColor red = {0xFFFF, 0, 0};
  ULFDrawingUtils::DrawParts(kPanelTRCorner, red, none.Bits(), Rect{0, 0, 6, 6}, srcCopy, nullptr);
  EXPECT_EQ(none.Red(0, 5), 255);  // nothing loaded: nothing drawn
  EXPECT_EQ(none.Pixel(0, 5)[2], 255);

  ULFDrawingUtils::Initialize();
  Canvas c(10, 8);
  ULFDrawingUtils::DrawPartsWithShadow(kPanelTRCorner, kPanelTRShadow, red, c.Bits(), Rect{0, 0, 6, 8}, srcCopy);
  // The corner (a quarter disc round at its top right) in red over the top-left 6 x 6.
  EXPECT_EQ(c.Pixel(0, 5)[1], 255);
  EXPECT_EQ(c.Pixel(0, 5)[2], 0);  // covered: all red
  // Outside the disc, in the rounded corner, the shadow shows or the paper does: never red.
  EXPECT_GT(c.Pixel(5, 0)[2], 0);
  // Past the corner's 6 columns only the shadow: dark grey, no red.
  const UInt8* beyond = c.Pixel(6, 5);
  EXPECT_EQ(beyond[1], beyond[2]);
  EXPECT_LT(beyond[1], 128);
  // Outside the 8 x 6 rectangle nothing changes.
  EXPECT_EQ(c.Pixel(9, 7)[1], 255);
  EXPECT_EQ(c.Pixel(9, 7)[2], 255);
}

TEST(RotateBits, TurnsABlockAQuarterClockwise) {
  Canvas src(30, 12), dst(12, 30);
  PixMapHandle s = GetGWorldPixMap(src.world.GetMacGWorld());
  auto* base = reinterpret_cast<UInt8*>(GetPixBaseAddr(s));
  const long rowBytes = GetPixRowBytes(s);
  base[1] = 10;                       // top left
  base[11 * rowBytes + 1] = 20;       // bottom left
  base[29 * 4 + 1] = 30;              // top right
  ULFDrawingUtils::RotateBits(s, GetGWorldPixMap(dst.world.GetMacGWorld()), Rect{0, 0, 12, 30}, Rect{0, 0, 30, 12});
  EXPECT_EQ(dst.Red(11, 0), 10);   // the source's top left at the destination's top right
  EXPECT_EQ(dst.Red(0, 0), 20);    // its bottom left at the top left
  EXPECT_EQ(dst.Red(11, 29), 30);  // its top right at the bottom right
}

}  // namespace
