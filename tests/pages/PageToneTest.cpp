// The tone and threshold pages built from the framework's layouts in a test window, without
// the main window: what the change cycle queues, the curves the page hands out, the special
// curves, and the threshold page's capability.
#include <cstring>
#include <memory>
#include <vector>

#include "CCapMgr.h"
#include "CCapRange.h"
#include "CImage.h"
#include "CIop.h"
#include "CMessageSender.h"
#include "CPageHalftone.h"
#include "CTwException.h"
#include "FrameworkResources.h"
#include "LControl.h"
#include "PrivateCaps.h"
#include "StDisableAutoTone.h"
#include "TonePageSupport.h"
#include "UITestSupport.h"
#include "UTwHelper.h"
#include "sCapDesc.h"

namespace {

// The pages' fixture with the deferred message queue of the main thread.
class PageFixture : public PageTestFixture {
 protected:
  void SetUp() override {
    PageTestFixture::SetUp();
    mQueue = std::make_unique<CMessageSender>();
  }
  void TearDown() override {
    PageTestFixture::TearDown();
    mQueue.reset();
  }
  LControl* Control(PaneIDT id) const { return Find<LControl>(id); }

  std::unique_ptr<CMessageSender> mQueue;
};

class TonePage : public PageFixture {
 protected:
  void SetUp() override {
    PageFixture::SetUp();
    CCapMgr::SetCapValue(kCapColorMode, 3, -1);
    Open(1320);
    mPage = Find<CPageTone>(FOUR_CHAR("PgTn"));
    ASSERT_NE(mPage, nullptr);
    mPage->Initialize();
  }
  std::vector<UInt16> Curve(UInt16* c) const { return std::vector<UInt16>(c, c + 65536); }

  CPageTone* mPage = nullptr;
};

TEST_F(TonePage, SliderMovesBeforeAnIdlePassQueueOneRecomputation) {
  LControl* slider = Control(FOUR_CHAR("TnBr"));
  ASSERT_NE(slider, nullptr);
  for (SInt32 v : {140, 150, 160, 170, 180}) slider->SetValue(v);
  EXPECT_EQ(mQueue->GetMsgQCount(), 1);
  EXPECT_TRUE(mQueue->ContainsMessage(CPageTone::kMsgCalcTone, nullptr, nullptr));
  EXPECT_EQ(mPage->GetBrightness(0), 180u);
  Str255 text;
  Find<LPane>(FOUR_CHAR("TnBe"))->GetDescriptor(text);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(text + 1), text[0]), "52");
}

// A confirmed field that shows the stored value again is only tidied; another value is
// stored and recomputed once at idle.
TEST_F(TonePage, TheShownValueConfirmedAgainRecomputesNothing) {
  auto* field = Find<CLFEditText>(FOUR_CHAR("TnBe"));
  ASSERT_NE(field, nullptr);
  mQueue->RemoveMessage(-1, 1);
  const struct {
    const char* typed;
    int queued;
    UInt32 stored;
  } cases[] = {{"0", 0, 128}, {"5", 1, 133}, {"5", 1, 133}, {"-127", 1, 1}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.typed);
    Str255 text;
    text[0] = UInt8(std::strlen(k.typed));
    std::memcpy(text + 1, k.typed, text[0]);
    field->SetDescriptor(text);
    EXPECT_FALSE(field->Confirm(false));
    EXPECT_EQ(mQueue->GetMsgQCount(), k.queued);
    EXPECT_EQ(mPage->GetBrightness(0), k.stored);
  }
}

// Histogram curves asked for after a build without them are made for the parameters of the
// moment, not left from an earlier build.
TEST_F(TonePage, HistogramCurvesAreNeverStale) {
  UInt16 *r, *g, *b, *hr, *hg, *hb;
  mPage->GetToneCurve16(&r, &g, &b, &hr, &hg, &hb);
  const std::vector<UInt16> neutral = Curve(r);
  EXPECT_EQ(Curve(hr), neutral);

  SToneInfo info;
  mPage->GetToneInfo(info);
  info.brightness[0] = 200;
  ASSERT_TRUE(mPage->SetToneInfo(info, 0, 1));
  mPage->GetToneCurve16(&r, &g, &b, nullptr, nullptr, nullptr);
  const std::vector<UInt16> bright = Curve(r);
  ASSERT_NE(bright, neutral);
  mPage->GetToneCurve16(&r, &g, &b, &hr, &hg, &hb);
  // No point is set: the histogram curves are the tone curves.
  EXPECT_EQ(Curve(hr), bright);
  EXPECT_EQ(Curve(hb), Curve(b));

  // With a point set they leave the points out: the curves of the brightness alone.
  info.blackPoint[0] = 40;
  ASSERT_TRUE(mPage->SetToneInfo(info, 0, 1));
  mPage->GetToneCurve16(&r, &g, &b, &hr, &hg, &hb);
  EXPECT_NE(Curve(r), bright);
  EXPECT_EQ(Curve(hr), bright);
}

TEST_F(TonePage, SpecialCurvesAndAHandEdit) {
  mPage->SetToneMode(kToneModeCurve);
  EXPECT_EQ(mPage->GetShownPanel(), 137);
  Control(FOUR_CHAR("TnCn"))->SetValue(2);  // red
  Control(FOUR_CHAR("TnSC"))->SetValue(2);
  SToneInfo info;
  mPage->GetToneInfo(info);
  ASSERT_EQ(info.pointCount[1], 4);
  const SToneInfoPoint expected[4] = {{0, 0}, {103, 30}, {195, 100}, {255, 255}};  // {output, input}
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(info.points[1][i].h, expected[i].h) << i;
    EXPECT_EQ(info.points[1][i].v, expected[i].v) << i;
  }
  EXPECT_EQ(info.specialCurve[1], 2);
  EXPECT_EQ(info.pointCount[0], 2);

  Find<CCurveEditView>(FOUR_CHAR("TnEC"))->BroadcastMessage(CCurveEditView::msg_CurveChanging, nullptr);
  EXPECT_EQ(Control(FOUR_CHAR("TnSC"))->GetValue(), 5);
  mPage->GetToneInfo(info);
  EXPECT_EQ(info.specialCurve[1], 5);
}

// The page pointed at an image of its own, the controller in a program state.
class TonePageOnImage : public TonePage {
 protected:
  void SetUp() override {
    TonePage::SetUp();
    mIop = std::make_unique<CIop>(nullptr);
    const Rect bounds = {0, 0, 10, 20};
    mImage = std::make_unique<CImage>(bounds, 75, 8, 3, 0, EImageClass(0), 0);
    mPage->SetTargetImage(mImage.get(), nullptr);
  }
  void TearDown() override {
    mPage->SetTargetImage(nullptr, nullptr);
    mImage.reset();
    TonePage::TearDown();
    mIop.reset();
  }
  static unsigned long Cap(UInt32 id) { return CCapMgr::GetCapValue(id, -1); }
  static void SetCap(UInt32 id, unsigned long v) { CCapMgr::SetCapValue(id, v, -1); }

  std::unique_ptr<CIop> mIop;
  std::unique_ptr<CImage> mImage;
};

TEST_F(TonePageOnImage, AvailabilityIsLeftAloneBeforeTheProgramRuns) {
  mImage->SetStadAvailable(0);
  SetCap(0x802B, 1);
  mIop->SetState(kEProgramState(0));
  EXPECT_FALSE(mPage->CheckAutoTone(0, 0, mImage.get(), nullptr));
  EXPECT_EQ(Cap(0x802B), 1u);
  EXPECT_FALSE(mImage->IsStadAvailable());

  // Running, without a view to crop it, the whole image may take automatic tone.
  SetCap(0x802B, 0);
  mIop->SetState(kProgramUIShown);
  EXPECT_TRUE(mPage->CheckAutoTone(0, 0, mImage.get(), nullptr));
  EXPECT_EQ(Cap(0x802B), 1u);
  EXPECT_TRUE(mImage->IsStadAvailable());
}

TEST_F(TonePageOnImage, TheColourSettingDecidesWhetherAutomaticToneRuns) {
  mIop->SetState(kProgramUIShown);
  struct Case {
    unsigned long mode, setting;
    bool runs;
  };
  const Case cases[] = {{3, 1, false}, {3, 0, true}, {0, 0, false}, {0, 2, true}, {1, 2, true}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << k.mode << " setting " << k.setting);
    SetCap(kCapColorMode, k.mode);
    SetCap(kCapColorSetting, k.setting);
    mImage->SetStadAvailable(1);
    SetCap(0x802B, 1);
    SetCap(0x801A, 0);
    mPage->OnAutoTone();
    // Run: no longer offered, and in use unless the engine gave up.
    EXPECT_EQ(Cap(0x802B), k.runs ? 0u : 1u);
    EXPECT_EQ(mImage->IsStadAvailable(), !k.runs);
    if (!k.runs) {
      EXPECT_EQ(Cap(0x801A), 0u);
    }
    // Switched off, it is offered again.
    mPage->ListenToMessage(FOUR_CHAR("TnAr"), nullptr);
    EXPECT_EQ(Cap(0x801A), 0u);
    EXPECT_EQ(Cap(0x802B), 1u);
  }
  // Held off, nothing at all happens.
  SetCap(kCapColorSetting, 2);
  StDisableAutoTone held(mPage);
  mPage->OnAutoTone();
  EXPECT_EQ(Cap(0x802B), 1u);
}

TEST_F(TonePageOnImage, AHistogramRequestReplacesAQueuedOne) {
  mPage->SetToneMode(kToneModePoints);
  ASSERT_EQ(mPage->GetShownPanel(), 136);
  mPage->SetTargetImage(mImage.get(), nullptr);  // the levels panel points the page at the preview
  mQueue->RemoveMessage(-1, 1);
  mPage->UpdateHistogram(false);
  mPage->UpdateHistogram(false);
  EXPECT_EQ(mQueue->GetMsgQCount(), 1);
  EXPECT_TRUE(mQueue->ContainsMessage(CPageTone::kMsgCalcHistogram, nullptr, nullptr));
}

class ThresholdPage : public PageFixture {
 protected:
  void SetUp() override {
    PageFixture::SetUp();
    Open(1340);
    mPage = Find<CPageHalftone>(FOUR_CHAR("PgHt"));
    ASSERT_NE(mPage, nullptr);
  }
  static unsigned long Threshold() {
    return static_cast<unsigned long>(
        UTwHelper::Fix32ToFloat(UTwHelper::WordToFix32(UInt32(CCapMgr::GetCapValue(ICAP_THRESHOLD, -1)))));
  }
  CPageHalftone* mPage = nullptr;
};

TEST_F(ThresholdPage, ShowingAValueActsOnNothing) {
  mPage->Initialize();
  const unsigned long before = Threshold();
  mPage->SetThreshold(200);
  EXPECT_EQ(Threshold(), before);
  EXPECT_EQ(Control(FOUR_CHAR("HtSS"))->GetValue(), 200);
  Str255 text;
  Find<LPane>(FOUR_CHAR("HtST"))->GetDescriptor(text);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(text + 1), text[0]), "200");
  // The control moved by the user acts.
  Control(FOUR_CHAR("HtSS"))->SetValue(90);
  EXPECT_EQ(Threshold(), 90u);
}

TEST_F(ThresholdPage, ASessionWithoutTheCapabilityCannotInitialize) {
  delete CCapMgr::GetCapMgr();
  new CCapMgr;  // current, with no capability
  EXPECT_THROW(mPage->Initialize(), CTwException);
}

}  // namespace
