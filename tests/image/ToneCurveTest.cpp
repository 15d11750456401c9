// Tone curves: the engine's single effects and their order, the spline table, and the UImage
// entry points.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "MacMemory.h"
#include "ToneCurve.h"
#include "UException.h"
#include "UImage.h"

namespace {

// A record that changes nothing, with identity custom curves of 256 or 65536 entries.
struct NeutralTone {
  SToneParam param;
  std::vector<uint8_t> bytes;
  std::vector<uint16_t> words;

  explicit NeutralTone(long entries) {
    UImage::GetDefaultParam(&param);
    // The default master gamma is 1.8, which would bend the curve.
    param.gamma[kToneMaster] = 1.0;
    for (long i = 0; i < entries; ++i) {
      bytes.push_back(uint8_t(i));
      words.push_back(uint16_t(i));
    }
    // The entry count decides how the untyped pointers are read: bytes up to 256 entries, 16-bit
    // words above. They point into this object's own vectors, so they are taken only after the
    // last push_back, and a copied NeutralTone would still refer to the original's storage.
    for (auto& c : param.curve) c = entries <= 256 ? static_cast<const void*>(bytes.data()) : words.data();
  }
};

// Returns red on behalf of all three channels, which holds only for settings that treat them
// alike. A test that gives one channel its own curve has to call UImage::MakeToneCurve itself.
std::vector<uint16_t> Curve(SToneParam& p, long entries, void* points = nullptr) {
  std::vector<uint16_t> r(entries), g(entries), b(entries);
  UImage::MakeToneCurve(p, r.data(), g.data(), b.data(), entries, points);
  EXPECT_EQ(r, g);
  EXPECT_EQ(r, b);
  return r;
}

std::vector<uint16_t> Identity(long entries) {
  std::vector<uint16_t> v(entries);
  for (long i = 0; i < entries; ++i) v[i] = uint16_t(i);
  return v;
}

TEST(ToneCurve, NeutralSettingsGiveTheIdentity) {
  for (long entries : {256L, 65536L}) {
    NeutralTone t(entries);
    EXPECT_EQ(Curve(t.param, entries), Identity(entries)) << entries;
  }
  unsigned char bytes[256];
  UImage::CurveFromBCG(bytes, 128, 128, 1.0, nullptr);
  for (int i = 0; i < 256; ++i) ASSERT_EQ(bytes[i], i);
  UImage::CurveFromBlackMiddleWhite(bytes, 0, 128, 255, nullptr);
  for (int i = 0; i < 256; ++i) ASSERT_EQ(bytes[i], i);
}

TEST(ToneCurve, SingleEffectsOn256Entries) {
  // Each map pair is an input and its expected output. Brightness shifts by its distance from 128,
  // so 192 adds 64 and 255 stays clipped at 255, while 0 subtracts 128 and takes 192 to 64. Black
  // 16 with white 240 stretches that range: (128 - 16) * 255 / 224 is 127.5, cut to 127.
  struct Case {
    const char* what;
    int channel;
    uint32_t brightness, contrast, black, middle, white;
    std::vector<std::pair<int, int>> map;
  } cases[] = {
      {"contrast 192", kToneMaster, 128, 192, 0, 128, 255, {{64, 12}, {128, 135}}},
      {"contrast 0", kToneMaster, 128, 0, 0, 128, 255, {{0, 128}, {77, 128}, {255, 128}}},
      {"brightness 192", kToneMaster, 192, 128, 0, 128, 255, {{0, 64}, {255, 255}}},
      {"brightness 0", kToneMaster, 0, 128, 0, 128, 255, {{0, 0}, {100, 0}, {127, 0}, {192, 64}}},
      {"black 16 middle 128 white 240", kToneMaster, 128, 128, 16, 128, 240,
       {{16, 0}, {128, 127}, {240, 255}}},
      {"contrast 192 on each channel", kToneRed, 128, 192, 0, 128, 255, {{64, 12}, {128, 135}}},
  };
  for (const auto& c : cases) {
    NeutralTone t(256);
    const int channels[3] = {kToneRed, kToneGreen, kToneBlue};
    for (int ch : channels) {
      // A master setting is written once, on the first pass. A channel setting goes to red, green
      // and blue alike, as Curve expects the three results to be equal.
      if (c.channel == kToneMaster && ch != kToneRed) continue;
      const int at = c.channel == kToneMaster ? kToneMaster : ch;
      t.param.brightness[at] = c.brightness;
      t.param.contrast[at] = c.contrast;
      t.param.black[at] = c.black;
      t.param.middle[at] = c.middle;
      t.param.white[at] = c.white;
    }
    const auto curve = Curve(t.param, 256);
    for (auto [in, out] : c.map) EXPECT_EQ(curve[in], out) << c.what << " at " << in;
  }
}

TEST(ToneCurve, DefaultRecordIsTheGamma18Curve) {
  SToneParam p;
  UImage::GetDefaultParam(&p);
  EXPECT_EQ(p.gamma[kToneMaster], 1.8);
  EXPECT_EQ(p.middle[kToneRed], 128u);
  EXPECT_EQ(p.curve[kToneBlue], nullptr);

  NeutralTone t(256);
  t.param.gamma[kToneMaster] = 1.8;
  // 255 * (128 / 255)^(1 / 1.8) is about 173.9, and the fraction is dropped.
  EXPECT_EQ(Curve(t.param, 256)[128], 173);
  unsigned char bytes[256];
  UImage::CurveFromBCG(bytes, 128, 128, 1.8, nullptr);
  EXPECT_EQ(bytes[128], 173);

  // On 65536 entries the middle point 128 becomes 32768, neutral, so only the gamma acts.
  NeutralTone w(65536);
  w.param.gamma[kToneMaster] = 1.8;
  const auto curve = Curve(w.param, 65536);
  // The gamma is taken in single precision here because the comparison below is exact after
  // truncation, where a slightly different exponent could move an entry by one.
  const double exponent = 1.0 / 1.8f;
  for (long i = 0; i < 65536; i += 7)
    ASSERT_EQ(curve[i], uint16_t(65535 * std::pow(i / 65535.0, exponent))) << i;

  std::vector<uint16_t> r = Identity(65536), g = Identity(65536), b = Identity(65536);
  UImage::GetDefaultToneCurve(r.data(), g.data(), b.data(), nullptr);
  EXPECT_EQ(r, curve);
  EXPECT_EQ(b, curve);
}

TEST(ToneCurve, ReverseWritesANegativeCurve) {
  tagMAKETONEPARAM p{};
  p.entries = p.outputRange = 256;
  p.reverse = 1;
  for (int ch = 0; ch < 4; ++ch) {
    p.white[ch] = 255;
    p.middle[ch] = 128;
    p.brightness[ch] = p.contrast[ch] = p.balance[ch] = 128;
    p.gamma[ch] = 1.0f;
  }
  // Brightness shows where the reversal acts. Input 0 is first turned into 255 and then
  // brightened, giving 255; input 255 becomes 0 and then 64. Reversing the output instead would
  // give 191 and 0.
  p.brightness[kToneMaster] = 192;
  std::vector<tagMRGBSETD> in(256), out(256);
  for (uint32_t i = 0; i < 256; ++i) in[i] = {{i, i, i, i}};
  ASSERT_EQ(MakeToneCurve(nullptr, &p, in.data(), out.data(), UImage::TranslateWDParam(nullptr)), 0);
  EXPECT_EQ(out[0].value[kToneRed], 255u);
  EXPECT_EQ(out[255].value[kToneBlue], 64u);
  // One entry over the 65536 limit. The vectors still hold 256 elements, so the refusal has to
  // come before any of them is walked.
  p.entries = 65537;
  EXPECT_NE(MakeToneCurve(nullptr, &p, in.data(), out.data(), UImage::TranslateWDParam(nullptr)), 0);
}

TEST(ToneCurve, CustomCurvesApplyTheChannelsThenTheMaster) {
  NeutralTone t(256);
  std::vector<uint8_t> half(256), invert(256);
  for (int i = 0; i < 256; ++i) {
    half[i] = uint8_t(i / 2);
    invert[i] = uint8_t(255 - i);
  }
  t.param.curve[kToneRed] = half.data();
  t.param.curve[kToneMaster] = invert.data();
  std::vector<uint16_t> r(256), g(256);
  UImage::MakeToneCurve(t.param, r.data(), g.data(), nullptr, 256, nullptr);
  // Red 100 is halved to 50 and then inverted to 205. With the master first it would be 155
  // halved, or 77. Green keeps its identity curve, so only the inversion shows.
  EXPECT_EQ(r[100], 255 - 50);
  EXPECT_EQ(g[100], 255 - 100);
}

TEST(ToneCurve, SplineTableThroughPoints) {
  // The fill value 7 is none of the expected results, so an entry left unwritten would show.
  std::vector<uint32_t> table(256, 7);
  // Points are x, y pairs. Two of them give a straight line, here with slope 180 / 90, so entry 55
  // is 20 + 90 = 110. Outside the points the table holds the nearest end value: 20 below x 10 and
  // 200 above x 100.
  const uint32_t line[] = {10, 20, 100, 200};
  ASSERT_EQ(Calc_Tone_Table_Gamma(256, 2, line, 256, table.data()), 0);
  EXPECT_EQ(table[0], 20u);
  EXPECT_EQ(table[55], 20u + 180 * 45 / 90);
  EXPECT_EQ(table[255], 200u);

  const uint32_t bend[] = {0, 0, 128, 200, 255, 255};
  ASSERT_EQ(Calc_Tone_Table_Gamma(256, 3, bend, 256, table.data()), 0);
  EXPECT_EQ(table[0], 0u);
  EXPECT_NEAR(table[128], 200.0, 1.0);
  EXPECT_NEAR(table[255], 255.0, 1.0);
  // A spline can overshoot between its points, so the table is also checked never to fall.
  for (int i = 1; i < 256; ++i) ASSERT_GE(table[i], table[i - 1]) << i;

  // A refused set leaves the table as it was.
  const std::vector<uint32_t> before = table;
  // The x value 50 occurs twice, and x has to rise strictly from point to point.
  const uint32_t same[] = {0, 0, 50, 60, 50, 90};
  EXPECT_EQ(Calc_Tone_Table_Gamma(256, 3, same, 256, table.data()), kToneXNotRising);
  // These x values do rise, but 300 lies beyond the 256 entries.
  const uint32_t high[] = {0, 0, 300, 60, 400, 90};
  EXPECT_EQ(Calc_Tone_Table_Gamma(256, 3, high, 256, table.data()), kToneBadX);
  EXPECT_EQ(Calc_Tone_Table_Gamma(256, 1, bend, 256, table.data()), kToneFewPoints);
  EXPECT_EQ(table, before);
}

TEST(ToneCurve, BendingPointsBendTheDarkEndUpToTheLimit) {
  // {count, skipped, (x, y)...}: the bend joins the gamma curve at the second-last point.
  uint32_t record[] = {3, 0, 0, 0, 8192, 4096, 65535, 65535};
  std::vector<uint16_t> r = Identity(65536), g = Identity(65536), b = Identity(65536);
  UImage::GetDefaultToneCurve(r.data(), g.data(), b.data(), record);
  const double exponent = 1.0 / 1.8f;
  auto plain = [&](long i) { return uint16_t(65535 * std::pow(i / 65535.0, exponent)); };
  EXPECT_EQ(r[0], 0);
  // The plain gamma curve is about 6400 at this entry, so the bend has to bring it below about
  // 3200.
  EXPECT_LT(r[1000], plain(1000) / 2) << "the shadows are bent";
  EXPECT_NEAR(r[8191], plain(8191), 64) << "the bend meets the gamma curve at the limit";
  // From the limit, x 8192, upwards the bend has no part and the match is exact; just below it
  // only closeness is asked for.
  for (long i = 8192; i < 65536; i += 97) ASSERT_EQ(r[i], plain(i)) << i;
  for (long i = 1; i < 8192; ++i) ASSERT_GE(r[i], r[i - 1]) << i;
}

TEST(ToneCurve, BendingPointsAtAndBeyond16BitsStayOnTheCurve) {
  const double exponent = 1.0 / 1.8f;
  auto plain = [&](long i) { return uint16_t(65535 * std::pow(i / 65535.0, exponent)); };
  // The arrays are the custom curves going in: identities, as the default curve takes them.
  auto curve = [](void* record) {
    std::vector<uint16_t> r = Identity(65536), g = Identity(65536), b = Identity(65536);
    UImage::GetDefaultToneCurve(r.data(), g.data(), b.data(), record);
    return r;
  };
  uint32_t good[] = {3, 0, 0, 0, 8192, 4096, 65535, 65535};
  // The reference for the cases that bend: an oversized top y should give this same curve to
  // within 2.
  const std::vector<uint16_t> bent = curve(good);
  struct Case {
    const char* what;
    uint32_t record[8];
    bool bends;  // else the plain gamma curve
  } cases[] = {
      {"a top point above 16 bits", {3, 0, 0, 0, 8192, 4096, 65535, 70000}, true},
      {"a top point at the largest word", {3, 0, 0, 0, 8192, 4096, 65535, 0xFFFFFFFF}, true},
      {"a limit above 16 bits", {3, 0, 0, 0, 70000, 4096, 80000, 65535}, false},
      {"a limit at the largest word", {3, 0, 0, 0, 0xFFFFFFFE, 4096, 0xFFFFFFFF, 0xFFFFFFFF}, false},
  };
  // The record is passed on as a plain void pointer, so the reference to each case can't be const.
  for (auto& c : cases) {
    // Another record first, so that a table the bad one failed to make would show.
    uint32_t other[] = {3, 0, 0, 0, 16384, 1000, 65535, 65535};
    curve(other);
    const std::vector<uint16_t> r = curve(c.record);
    for (long i = 0; i < 65536; i += 7) {
      if (c.bends)
        ASSERT_NEAR(r[i], bent[i], 2) << c.what << " at " << i;
      else
        ASSERT_EQ(r[i], plain(i)) << c.what << " at " << i;
    }
  }
}

TEST(ToneCurve, BendingPointsTakeTheScaleOfAShortCurve) {
  uint32_t record[] = {3, 0, 0, 0, 8192, 4096, 65535, 65535};
  NeutralTone wide(65536), narrow(256);
  wide.param.gamma[kToneMaster] = narrow.param.gamma[kToneMaster] = 1.8;
  const auto big = Curve(wide.param, 65536, record);
  const auto small = Curve(narrow.param, 256, record);
  // 65535 / 255 is 257, so entry i of the short curve stands for entry i * 257 of the long one,
  // and outputs scale alike. Entry 255 meets 65535 exactly; the tolerance covers the coarser
  // rounding of 256 steps.
  for (int i = 0; i < 256; ++i) EXPECT_NEAR(small[i], big[i * 257] / 257.0, 2.0) << i;
}

TEST(ToneCurve, BendingRecordsAreCutTo15Points) {
  // Two header words, then 20 pairs of x and y.
  std::vector<uint32_t> record(2 + 2 * 20);
  record[0] = 20;
  for (uint32_t i = 0; i < 20; ++i) {
    record[2 + 2 * i] = 1000 * i;
    record[3 + 2 * i] = 900 * i;
  }
  const KunekuneData& k = UImage::TranslateWDParam(record.data());
  EXPECT_EQ(k.count, 15u);
  // Index 14 is the last point kept, with x 14 * 1000 and y 14 * 900, so the cut drops points from
  // the end.
  EXPECT_EQ(k.x[14], 14000u);
  EXPECT_EQ(k.y[14], 12600u);
  const KunekuneData& none = UImage::TranslateWDParam(nullptr);
  EXPECT_EQ(none.count, 2u);
  EXPECT_EQ(none.x[1] + none.y[1], 0u);
  // A short record gives no bending limit rather than reading before the points.
  uint32_t one[] = {1, 0, 5000, 6000};
  NeutralTone t(65536);
  t.param.gamma[kToneMaster] = 2.0;
  const auto curve = Curve(t.param, 65536, one);
  // Gamma 2 is a square root, which gives 44340 here; a bend taken from the lone point would move
  // it.
  EXPECT_EQ(curve[30000], uint16_t(65535 * std::pow(30000 / 65535.0, 0.5)));
}

TEST(ToneCurve, MiddlePointOutsideBlackAndWhiteIsNeutral) {
  unsigned char curve[256];
  // One middle below black, one equal to it, one equal to white and one above. All four must give
  // the straight line from 100 to 200, where 150 maps to 127, so a middle counts only strictly
  // between the two.
  for (auto middle : {50ul, 100ul, 200ul, 230ul}) {
    UImage::CurveFromBlackMiddleWhite(curve, 100, middle, 200, nullptr);
    EXPECT_EQ(curve[100], 0) << middle;
    EXPECT_EQ(curve[150], (150 - 100) * 255 / 100) << middle;
    EXPECT_EQ(curve[200], 255) << middle;
  }
}

TEST(ToneCurve, ThrowsTheMemoryErrorAndWritesNothing) {
  NeutralTone t(65536);
  std::vector<uint16_t> r(65536, 3);
  // Zero makes the very next allocation fail. The tone record and output array are built
  // beforehand so that the failure falls inside MakeToneCurve.
  KoraMemSetFailAfter(0);
  try {
    UImage::MakeToneCurve(t.param, r.data(), nullptr, nullptr, 65536, nullptr);
    ADD_FAILURE() << "no exception";
  } catch (const LException& e) {
    EXPECT_EQ(e.GetErrorCode(), memFullErr);
  }
  // Failing is switched off before the last check, so that its exception comes from the entry
  // count and not from memory. ADD_FAILURE doesn't leave the test, so this line is also reached
  // when nothing was thrown.
  KoraMemSetFailAfter(-1);
  EXPECT_EQ(r, std::vector<uint16_t>(65536, 3));
  // The array has room for 65536 entries only, so 65537 must be refused before anything is
  // written.
  EXPECT_THROW(UImage::MakeToneCurve(t.param, r.data(), nullptr, nullptr, 65537, nullptr), LException);
}

}  // namespace
