// Tone curve views of a test layout: the border, grid and identity diagonal of a fresh view,
// histogram bars scaled to 2 % of the total, the order the channels' curves are drawn in, the
// inactive frame, and the pixel-by-pixel curve of a small view.
#include <cmath>

#include "CGammaView.h"
#include "UITestSupport.h"

namespace {

constexpr UInt32 kWhite = 0xFFFFFF, kBlack = 0, kPlot = 0xDDDDDD, kMaster = 0x777777, kRed = 0xFF0000,
                 kGreen = 0x00FF00, kBlue = 0x0000FF;

class GammaViews : public WidgetFixture {
 protected:
  void SetUp() override {
    WidgetFixture::SetUp();
    URegistrar::RegisterClass(CGammaView::class_ID, &CGammaView::Create);
    Open(1220);
    mSmall = View(FOUR_CHAR("Gam1"));
  }
  CGammaView* View(PaneIDT id) const { return Find<CGammaView>(id); }
  void Draw(CGammaView* view, const std::string& shot) { Shot(view, shot); }
  // Pixels of a colour inside the plot area (12, 12)-(108, 108) of the small view.
  int CountInPlot(UInt32 rgb, SInt16 top = 12, SInt16 bottom = 108, SInt16 left = 12, SInt16 right = 108) const {
    int n = 0;
    for (SInt16 v = top; v < bottom; ++v)
      for (SInt16 h = left; h < right; ++h) n += Drawn(h, v) == rgb;
    return n;
  }

  CGammaView* mSmall = nullptr;  // at (10, 10)-(110, 110)
};

TEST_F(GammaViews, AFreshViewDrawsTheBorderTheGridAndTheGreyIdentityWithoutHistogram) {
  Draw(mSmall, "tone-curve-fresh");
  EXPECT_EQ(Drawn(50, 10), 0x888888u) << "top";
  EXPECT_EQ(Drawn(10, 50), 0x888888u) << "left";
  EXPECT_EQ(Drawn(50, 109), kWhite) << "bottom";
  EXPECT_EQ(Drawn(109, 50), kWhite) << "right";
  EXPECT_EQ(Drawn(109, 10), 0xBBBBBBu);
  EXPECT_EQ(Drawn(10, 109), 0xBBBBBBu);
  EXPECT_EQ(Drawn(11, 50), kBlack) << "frame";
  EXPECT_EQ(Drawn(108, 50), kBlack) << "frame";
  EXPECT_EQ(Drawn(13, 13), kPlot);
  // Grid lines 47 pixels apart from the plot area's top left.
  for (SInt16 k = 1; k <= 2; ++k) {
    EXPECT_EQ(Drawn(30, SInt16(12 + 47 * k)), kWhite) << k;
    EXPECT_EQ(Drawn(SInt16(12 + 47 * k), 30), kWhite) << k;
    EXPECT_EQ(Drawn(30, SInt16(13 + 47 * k)), kPlot) << k;
  }
  EXPECT_EQ(CountInPlot(kBlack), 0) << "no histogram";
  // The diagonal: a grey pixel in every column but the last, on the line from the bottom
  // left to the top right.
  for (SInt16 h = 12; h < 107; ++h) {
    int grey = 0;
    for (SInt16 v = 12; v < 108; ++v)
      if (Drawn(h, v) == kMaster) {
        ++grey;
        const double ideal = 107 - (h - 12) * 95.0 / 96.0;
        EXPECT_LE(std::abs(v - ideal), 1.5) << h << "," << v;
      }
    EXPECT_GE(grey, 1) << h;
  }
  EXPECT_EQ(CountInPlot(kRed) + CountInPlot(kGreen) + CountInPlot(kBlue), 0);
}

TEST_F(GammaViews, HistogramBarsAreScaledToTwoPercentOfTheTotalAndHugeCountsReachTheTop) {
  unsigned long h[256];
  // All zero: no bar, and the grid is left as it was.
  std::fill(h, h + 256, 0ul);
  mSmall->SetHistogram(0, h, true);
  Draw(mSmall, "tone-curve-histogram-empty");
  EXPECT_EQ(CountInPlot(kBlack), 0);
  EXPECT_EQ(Drawn(30, 59), kWhite);

  // 100 at every level and 10000 at level 128: the total 35500, 2 % of it 710; a bar of 100
  // rises 95 x 100 / 710 = 13 pixels above the bottom, the one of 10000 to the top.
  std::fill(h, h + 256, 100ul);
  h[128] = 10000;
  mSmall->SetHistogram(0, h, true);
  Draw(mSmall, "tone-curve-histogram");
  const SInt16 column = 12 + 20 * 96 / 256, tall = 12 + 128 * 96 / 256;
  EXPECT_EQ(Drawn(column, 107), kBlack);
  EXPECT_EQ(Drawn(column, 95), kBlack);
  EXPECT_EQ(Drawn(column, 94), kPlot);
  EXPECT_EQ(Drawn(tall, 12), kBlack) << "the tall bar reaches the top";
  EXPECT_EQ(Drawn(tall, 106), 0x444444u) << "the grid shows grey over a bar";
  EXPECT_EQ(Drawn(30, 59), kWhite) << "and stays white elsewhere";
  EXPECT_EQ(Drawn(59, 100), 0x444444u) << "a vertical grid line over the bars";

  // One count too large for 32-bit products: still to the top, the rest no bar at all.
  std::fill(h, h + 256, 0ul);
  h[128] = 0xFFFFFFFFul;
  mSmall->SetHistogram(0, h, false);
  Draw(mSmall, "tone-curve-histogram-huge");
  for (SInt16 v = 12; v < 108; ++v) {
    if (v != 59 && v != 106) {
      EXPECT_NE(Drawn(tall, v), kPlot) << v;
    }
  }
  EXPECT_EQ(Drawn(tall - 3, 100), kPlot);

  // The view's histogram mode 0 never shows one.
  CGammaView* plain = View(FOUR_CHAR("Gam3"));
  plain->SetHistogram(0, h, true);
  Draw(plain, "tone-curve-histogram-off");
  EXPECT_EQ(CountInPlot(kBlack, 122, 218), 0);
  unsigned long back[256];
  mSmall->GetHistogram(0, back);
  EXPECT_EQ(back[128], 0xFFFFFFFFul);
}

TEST_F(GammaViews, TheActiveColourChannelIsDrawnLastAndTheMasterNotAtAll) {
  unsigned char low[256], high[256];
  std::fill(low, low + 256, 0x40);
  std::fill(high, high + 256, 0xC0);
  mSmall->SetCurve(2, low, false);   // green: a level line low in the plot
  mSmall->SetCurve(3, high, false);  // blue: one high in it
  // Level 0x40 lies (95 x 64) / 255 + 1 = 24 above the bottom, 0xC0 72 above it.
  const SInt16 greenRow = 108 - 24, blueRow = 108 - 72;
  // Red (the identity) crosses both lines; it shows at the crossings only when it is drawn
  // last, on top of green and blue.
  struct Case {
    short active;
    bool redOnTop;
    const char* shot;
  } cases[] = {{1, true, "tone-curve-red-active"}, {2, false, "tone-curve-green-active"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.active);
    mSmall->SetActiveChannel(c.active);
    EXPECT_EQ(mSmall->GetActiveChannel(), c.active);
    Draw(mSmall, c.shot);
    EXPECT_EQ(CountInPlot(kMaster), 0);
    EXPECT_GT(CountInPlot(kGreen, greenRow, SInt16(greenRow + 1)), 80);
    EXPECT_GT(CountInPlot(kBlue, blueRow, SInt16(blueRow + 1)), 80);
    EXPECT_GT(CountInPlot(kRed), 90) << "the red identity";
    EXPECT_EQ(CountInPlot(kRed, greenRow, SInt16(greenRow + 1)) > 0, c.redOnTop);
    EXPECT_EQ(CountInPlot(kRed, blueRow, SInt16(blueRow + 1)) > 0, c.redOnTop);
  }
}

TEST_F(GammaViews, AnInactiveOrDisabledViewHasAPlainFrameInTheWindowsColours) {
  for (int disable = 0; disable < 2; ++disable) {
    SCOPED_TRACE(disable);
    const long refreshes = mSmall->GetRefreshCount();
    if (disable)
      mSmall->Disable();
    else
      mWindow->Deactivate();
    EXPECT_GT(mSmall->GetRefreshCount(), refreshes);
    Draw(mSmall, disable ? "tone-curve-disabled" : "tone-curve-inactive");
    EXPECT_EQ(Drawn(50, 10), kWhite);
    EXPECT_EQ(Drawn(109, 10), kWhite);
    EXPECT_EQ(Drawn(11, 50), 0x555555u);
    EXPECT_EQ(Drawn(13, 13), kPlot);
    if (disable)
      mSmall->Enable();
    else
      mWindow->Activate();
    mWindow->UpdatePort();
    EXPECT_EQ(Drawn(11, 50), kBlack);
  }
}

// The curve of a small view is one connected run a column, each run touching the next.
TEST_F(GammaViews, ASmallViewPaintsEachColumnOfTheCurveAsOneConnectedRun) {
  unsigned char steep[256], step[256];
  for (int i = 0; i < 256; ++i) {
    steep[i] = static_cast<unsigned char>(std::lround(255 * std::sqrt(i / 255.0)));
    step[i] = i < 128 ? 10 : 245;
  }
  for (auto [curve, shot] : {std::pair{steep, "tone-curve-steep"}, {step, "tone-curve-step"}}) {
    SCOPED_TRACE(shot);
    mSmall->SetCurve(0, curve, false);
    Draw(mSmall, shot);
    int lastTop = -1, lastBottom = -1;
    for (SInt16 h = 12; h < 107; ++h) {
      int top = -1, bottom = -1, count = 0;
      for (SInt16 v = 12; v < 108; ++v)
        if (Drawn(h, v) == kMaster) {
          if (top < 0) top = v;
          bottom = v;
          ++count;
        }
      ASSERT_GT(count, 0) << h;
      EXPECT_EQ(count, bottom - top + 1) << "a gap in column " << h;
      if (lastTop >= 0) {
        EXPECT_TRUE(top <= lastBottom + 1 && bottom >= lastTop - 1) << "column " << h << " detached";
      }
      lastTop = top;
      lastBottom = bottom;
    }
  }
}

TEST_F(GammaViews, ALargeViewDrawsItsCurveAsALine) {
  CGammaView* large = View(FOUR_CHAR("Gam2"));  // the plot area (132, 12)-(388, 268)
  Draw(large, "tone-curve-large");
  EXPECT_EQ(Drawn(132, 267), kMaster);
  EXPECT_EQ(Drawn(132 + 128, 267 - 128), kMaster);
  EXPECT_EQ(Drawn(132 + 129, 267 - 128), kPlot);
  EXPECT_EQ(Drawn(132 + 47, 30), kWhite);
}

}  // namespace
