// The tone page's record: handed out by the colour mode, applied only when it fits, compared,
// and the last tone file.
#include <cstring>
#include <vector>

#include "CCapMgr.h"
#include "CPageTone.h"
#include "PrivateCaps.h"
#include "UITestSupport.h"
#include "sCapDesc.h"

namespace {

// Puts the tone page on the plain widget fixture, so the capability manager and the page's class
// registration are set up here. The tests hand records to the page and read them back as raw
// bytes, with the colour mode capability deciding which kind of record fits.
class ToneRecordPage : public WidgetFixture {
 protected:
  void SetUp() override {
    WidgetFixture::SetUp();
    (new CCapMgr)->MakeCapability(sCapDesc, sNumOfCapDesc);
    // Has to come before Open, which builds the page out of the layout by its class ID.
    URegistrar::RegisterClass(CPageTone::class_ID, &CPageTone::Create);
    Open(1320);
    mPage = Find<CPageTone>(FOUR_CHAR("PgTn"));
    ASSERT_NE(mPage, nullptr);
  }
  void TearDown() override {
    WidgetFixture::TearDown();
    // The manager was made with new in SetUp and is reached again through GetCapMgr. It goes after
    // the widgets, so it is still there while they are torn down.
    delete CCapMgr::GetCapMgr();
  }
  static void SetColorMode(uint32_t mode) { CCapMgr::SetCapValue(kCapColorMode, mode, -1); }
  // Takes in every byte of the record, so unlike EqualToneInfo it also sees the selected curves,
  // the reciprocals, the mode and points beyond the count.
  static std::vector<uint8_t> Bytes(const SToneInfo& r) {
    auto b = reinterpret_cast<const uint8_t*>(&r);
    return std::vector<uint8_t>(b, b + sizeof r);
  }
  // A grey record unlike the default in every compared field.
  static SToneInfo Edited() {
    SToneInfo r;
    UToneInfo::Default(r, 1);
    for (int c = 0; c < 4; ++c) {
      // Adding the channel number gives each channel its own value, 100 to 103 here, so mixed-up
      // channels would show.
      r.brightness[c] = 100u + c;
      r.contrast[c] = 140u + c;
      r.gamma[c] = 2.2;
      r.reciprocalGamma[c] = 0.45;
      r.blackPoint[c] = 12;
      r.middlePoint[c] = 120;
      r.whitePoint[c] = 240;
      r.pointCount[c] = 3;
      // The first number is v and the second h: this point reads back as v 90 and h 64. Point 0
      // stays as Default made it, which brings the count to three.
      r.points[c][1] = SToneInfoPoint{90, 64};
      r.points[c][2] = SToneInfoPoint{255, 255};
      r.specialCurve[c] = 5;
    }
    r.toneMode = kToneModeCurve;
    return r;
  }

  CPageTone* mPage = nullptr;
};

TEST_F(ToneRecordPage, UntouchedThePageHandsOutTheDefaultOfTheColourMode) {
  for (uint32_t mode : {0u, 2u, 3u, 5u}) {
    SetColorMode(mode);
    SToneInfo expected, got, fallback;
    UToneInfo::Default(expected, mode);
    // The filler makes any byte that GetToneInfo leaves unwritten show up in the comparison.
    std::memset(&got, 0xA5, sizeof got);
    mPage->GetToneInfo(got);
    mPage->GetDefaultToneInfo(fallback);
    EXPECT_EQ(Bytes(got), Bytes(expected)) << "mode " << mode;
    EXPECT_EQ(Bytes(fallback), Bytes(expected)) << "mode " << mode;
  }
}

TEST_F(ToneRecordPage, ARecordIsKeptOnlyWhenItFitsAndNothingChangesOtherwise) {
  SetColorMode(1);
  SToneInfo untouched;
  mPage->GetToneInfo(untouched);
  struct Case {
    uint32_t mode;
    OSType kind;
    uint32_t version;
    int16_t count;
    bool kept;
  };
  const OSType C = kToneKindColor, G = kToneKindGray;
  // The first five cases pair mode and kind: 0 and 1 take the gray kind, 4 the colour kind, while
  // 2 refuses colour and 3 refuses gray. The last three keep a fitting pair and spoil one field
  // each: version 6, then a count of 1 and one of 16.
  const Case cases[] = {{0, G, 7, 3, true},   {1, G, 7, 3, true},  {2, C, 7, 3, false}, {4, C, 7, 3, true},
                        {3, G, 7, 3, false},  {1, G, 6, 3, false}, {1, G, 7, 1, false}, {1, G, 7, 16, false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << k.mode << " version " << k.version << " count " << k.count);
    SetColorMode(k.mode);
    SToneInfo before;
    mPage->GetToneInfo(before);
    SToneInfo r = Edited();
    r.kind = k.kind;
    r.version = k.version;
    // Changes the count of the last channel alone, so a check that stopped at an earlier channel
    // would let the record in.
    r.pointCount[3] = k.count;
    EXPECT_EQ(mPage->SetToneInfo(r, 2, 1), k.kept);
    SToneInfo after;
    mPage->GetToneInfo(after);
    EXPECT_EQ(Bytes(after), Bytes(k.kept ? r : before));
    // Channel 2 was asked for; a refused record must leave the channel at 0 as well as the
    // settings.
    EXPECT_EQ(mPage->GetActiveChannel(), k.kept ? 2 : 0);
    if (k.kept) {
      // Back to the untouched state for the next case.
      SetColorMode(1);
      // This record is a gray one, so it is accepted because the mode went back to 1 first; under
      // the mode 4 of one case it would be refused.
      ASSERT_TRUE(mPage->SetToneInfo(untouched, 0, 1));
    }
  }
}

TEST_F(ToneRecordPage, AppliedPointLevelsAreHeldTo255AndChannelMinusOneKeepsTheChannel) {
  SetColorMode(1);
  SToneInfo r = Edited();
  r.points[0][2] = SToneInfoPoint{300, 300};
  // 256 is the first level above the range and 65535 the largest 16-bit value. Merely cutting 256
  // to its low byte would give 0, not 255.
  r.points[2][1] = SToneInfoPoint{256, 65535};
  ASSERT_TRUE(mPage->SetToneInfo(r, 3, 1));
  // The channel is 3 from the call before, and -1 must leave it there although the record is
  // applied again.
  ASSERT_TRUE(mPage->SetToneInfo(r, -1, 1));
  EXPECT_EQ(mPage->GetActiveChannel(), 3);
  SToneInfo got;
  mPage->GetToneInfo(got);
  EXPECT_EQ(got.points[0][2].v, 255);
  EXPECT_EQ(got.points[0][2].h, 255);
  EXPECT_EQ(got.points[2][1].v, 255);
  EXPECT_EQ(got.points[2][1].h, 255);
  EXPECT_EQ(got.points[1][1].v, 90);
  EXPECT_EQ(got.points[1][1].h, 64);
}

TEST_F(ToneRecordPage, TheKindHandedOutFollowsTheColourModeOfTheMoment) {
  SetColorMode(1);
  ASSERT_TRUE(mPage->SetToneInfo(Edited(), 0, 1));
  SetColorMode(3);
  SToneInfo got;
  mPage->GetToneInfo(got);
  EXPECT_EQ(got.kind, kToneKindColor);
  // The kind changed with the mode, but the settings applied under the gray mode remain: channel 1
  // of Edited is 100 + 1.
  EXPECT_EQ(got.brightness[1], 101u);
}

TEST_F(ToneRecordPage, EqualComparesTheSettingsButNotSelectionsReciprocalsOrMode) {
  SetColorMode(1);
  const SToneInfo kept = Edited();
  ASSERT_TRUE(mPage->SetToneInfo(kept, 0, 1));
  SToneInfo same = kept;
  same.specialCurve[2] = 1;
  same.reciprocalGamma[1] = 9;
  same.toneMode = kToneModeGamma;
  // Index 7 lies past this channel's three points, so its contents are not compared.
  same.points[1][7] = SToneInfoPoint{1, 2};  // beyond the count
  EXPECT_TRUE(mPage->EqualToneInfo(same));

  // Each edit works on a fresh copy of the kept record, so a difference can come from that one
  // field alone. The lambdas passed in capture nothing, which lets them convert to the plain
  // function pointer.
  const auto differs = [&](void (*edit)(SToneInfo&)) {
    SToneInfo r = kept;
    edit(r);
    return !mPage->EqualToneInfo(r);
  };
  EXPECT_TRUE(differs([](SToneInfo& r) { r.brightness[3] = 0; }));
  EXPECT_TRUE(differs([](SToneInfo& r) { r.contrast[0] = 0; }));
  EXPECT_TRUE(differs([](SToneInfo& r) { r.gamma[2] = 1.0; }));
  EXPECT_TRUE(differs([](SToneInfo& r) { r.blackPoint[1] = 0; }));
  EXPECT_TRUE(differs([](SToneInfo& r) { r.middlePoint[1] = 0; }));
  EXPECT_TRUE(differs([](SToneInfo& r) { r.whitePoint[1] = 0; }));
  EXPECT_TRUE(differs([](SToneInfo& r) { r.pointCount[0] = 2; }));
  // One level off, 65 for 64, in a point within the count is enough to differ.
  EXPECT_TRUE(differs([](SToneInfo& r) { r.points[2][1].h = 65; }));
  EXPECT_TRUE(differs([](SToneInfo& r) { r.version = 6; }));
  EXPECT_TRUE(differs([](SToneInfo& r) { r.kind = kToneKindColor; }));
}

TEST_F(ToneRecordPage, TheSwapsConvertInPlaceAndTheLastToneFileStartsEmpty) {
  SToneInfo r = Edited();
  CPageTone::GetToneInfoSwapHostToBig(&r);
  // The swap works in place, so these bytes are the record in file order.
  const uint8_t* b = reinterpret_cast<const uint8_t*>(&r);
  EXPECT_EQ(std::vector<uint8_t>(b, b + 8), (std::vector<uint8_t>{'G', 'r', 'a', 'Y', 0, 0, 0, 7}));
  // The points begin at offset 124 with four bytes each, so point 1 of channel 0 is at 128: v 90,
  // then h 64, each as two bytes with the high one first.
  EXPECT_EQ(std::vector<uint8_t>(b + 124 + 4, b + 124 + 8), (std::vector<uint8_t>{0, 90, 0, 64}));
  CPageTone::SetToneInfoSwapBigToHost(&r);
  // Swapping back must restore every byte, so no field may be converted in one direction and
  // missed in the other.
  EXPECT_EQ(Bytes(r), Bytes(Edited()));

  EXPECT_EQ(mPage->GetLastAccSpec().name[0], 0);
  EXPECT_EQ(mPage->GetLastAccSpec().parID, 0);
  FSSpec spec = {};
  spec.vRefNum = -1;
  spec.parID = 42;
  // Length byte 5 and the five characters of "t.adg" make six bytes.
  std::memcpy(spec.name, "\x05t.adg", 6);
  mPage->SetLastAccSpec(spec);
  EXPECT_EQ(mPage->GetLastAccSpec().vRefNum, -1);
  EXPECT_EQ(mPage->GetLastAccSpec().parID, 42);
  EXPECT_EQ(std::memcmp(mPage->GetLastAccSpec().name, "\x05t.adg", 6), 0);
}

}  // namespace
