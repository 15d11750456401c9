/*
 * Drives FImage, one band of a scanned image, through its line stages, band filters, conversions,
 * matching and rotation, mostly on generated noise whose expected result is known or computed
 * another way. A band gets its rows from SetFImage; line stages then need BeginImageProcessing,
 * their Init calls, one ImageProcessing call per band and EndImageProcessing. Stage set-up and the
 * rows that filters carry from band to band are shared by all FImage objects, so the tests end the
 * processing or let the last object go before the next image starts. Sizes are chosen to expose
 * seams, row padding and uneven shares of work.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "ColorMatching.h"
#include "CoreTestSupport.h"
#include "FImage.h"
#include "FilterTeam.h"
#include "Gestalt.h"
#include "MacMemory.h"
#include "Moire.h"
#include "UException.h"
#include "VEXAC.h"
#include "kNewPtr.h"

namespace {

typedef std::vector<uint8_t> Bytes;

const char kProduct[] = "RT-51300K       ";

// A band of noise over soft gradients, the same on every run.
Bytes Noise(uint32_t width, uint32_t height, uint32_t bytesPerPixel, uint32_t seed) {
  // Callers that need padded rows pass the row size in bytes as width and 1 as bytesPerPixel,
  // which fills the padding with noise too.
  Bytes b(size_t(width) * height * bytesPerPixel);
  uint32_t s = seed;
  for (uint32_t y = 0; y < height; ++y)
    for (size_t i = 0; i < size_t(width) * bytesPerPixel; ++i) {
      s = s * 1664525u + 1013904223u;
      // The gradient reaches 199 and the noise adds up to 63, so the sum can pass 255 and wraps:
      // 262 is stored as 6. The filters therefore also meet sudden jumps.
      b[size_t(y) * width * bytesPerPixel + i] = uint8_t((i * 3 + y * 5) % 200 + (s >> 26));
    }
  return b;
}

// A session with the build's parameter file, and a product the filters know.
class FImageTest : public ::testing::Test {
 protected:
  // Lives as long as the test, so the parameter file is in place for every FImage the test makes.
  FrameworkSession session{true};
};

// Says which stages a run sets up. The grain level doubles as its own switch: kVexaGOff counts as
// false, and InitVexaG is then not called.
struct StageSet {
  EVexaG grain;
  bool restore;
  bool unsharp;
};

// Runs rows through the line stages in bands of bandRows, as the scan thread does.
std::vector<Bytes> RunChain(const Bytes& image, uint32_t width, uint32_t height, uint32_t bitsPerPixel,
                            uint32_t bandRows, const StageSet& stages, const void* block, int16_t* error = nullptr) {
  // Returns one block of output rows for each band that succeeded. One FImage is reused for all
  // bands, and the optional error receives the code of the last band that was run.
  const uint32_t bpp = bitsPerPixel / 8, rowBytes = width * bpp;
  FImage band;
  std::vector<Bytes> out;
  // Rounds up, so a short last band is counted: 12 rows in bands of 5 give three bands of 5, 5 and
  // 2, and 30 rows in bands of 64 give one.
  const uint32_t count = (height + bandRows - 1) / bandRows;
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t first = i * bandRows, rows = std::min(bandRows, height - first);
    EXPECT_EQ(band.SetFImage(width, rows, rowBytes, bitsPerPixel, image.data() + size_t(first) * rowBytes, 300, 300),
              0);
    // The stages are set up once per image, after the first SetFImage, because they take their row
    // geometry from the band. BeginImageProcessing comes first and gets the height of the whole
    // image, not of the band.
    if (i == 0) {
      band.BeginImageProcessing(kProduct, 0, 0, 0x3000, height);
      EXPECT_EQ(stages.grain ? band.InitVexaG(stages.grain) : 0, 0);
      EXPECT_EQ(stages.restore ? band.InitVexaC(block) : 0, 0);
      EXPECT_EQ(stages.unsharp ? band.InitAdvUSM(0) : 0, 0);
    }
    const int16_t err = band.ImageProcessing(count, i);
    if (error) *error = err;
    if (err) break;
    // The rows are copied out at once, since the next SetFImage gives the band new contents. The
    // band's own height is used because a stage may return fewer or more rows than it was given.
    out.emplace_back(band.GetImage(), band.GetImage() + size_t(band.GetHeight()) * band.GetRowBytes());
  }
  // Also reached after a failed band, so the shared stage set-up does not survive into the next
  // run.
  band.EndImageProcessing();
  return out;
}

Bytes Joined(const std::vector<Bytes>& bands) {
  Bytes all;
  for (const Bytes& b : bands) all.insert(all.end(), b.begin(), b.end());
  return all;
}

TEST_F(FImageTest, LineStagesGiveTheWholeImageWhateverTheBandsAndHoldRowsBackOnlyInside) {
  const uint32_t width = 48, height = 30;
  const Bytes image = Noise(width, height, 3, 7);
  Bytes block(kVEXACBlockSize);
  const tagVEXAC_AREA_INFO area{width, height, width * 3, 0, 3, 8};
  // Measures the whole image into the block before any band runs. InitVexaC needs a block filled
  // in this way for the restoration to work.
  ASSERT_EQ(VEXACInciry(nullptr, 0, kProduct, nullptr, block.data(), 1, &area, image.data()), 0u);

  const StageSet sets[] = {{kVexaGLow, false, false}, {kVexaGOff, false, true}, {kVexaGHigh, true, true}};
  for (const StageSet& s : sets) {
    SCOPED_TRACE(testing::Message() << "grain " << s.grain << " restore " << s.restore << " unsharp " << s.unsharp);
    // The bands of 64 rows are larger than the image, so this run has no seams and serves as the
    // reference for the run in bands of 10.
    const std::vector<Bytes> whole = RunChain(image, width, height, 24, 64, s, block.data());
    ASSERT_EQ(whole.size(), 1u);
    EXPECT_EQ(whole[0].size(), image.size()) << "a single band leaves with exactly the total lines";
    EXPECT_NE(whole[0], image) << "the stages changed the rows";

    const std::vector<Bytes> thirds = RunChain(image, width, height, 24, 10, s, block.data());
    ASSERT_EQ(thirds.size(), 3u);
    // The first band comes out short by the rows that the filters keep until they have seen the
    // following ones. If 2 rows are held, the bands leave with 8, 10 and 12 rows, which again make
    // 30.
    const size_t row = width * 3, held = 10 - thirds[0].size() / row;
    EXPECT_GT(held, 0u) << "the filters hold rows back";
    EXPECT_EQ(thirds[1].size(), 10 * row);
    EXPECT_EQ(thirds[2].size(), (10 + held) * row);
    // Equal bytes, not just equal sizes, show that no row at a seam was filtered with missing
    // neighbours, repeated or lost.
    EXPECT_EQ(Joined(thirds), whole[0]) << "the bands carry the held rows on";
  }
}

TEST_F(FImageTest, WithoutStagesTheBandStaysAndAnOffGrainLevelSetsNothingUp) {
  const Bytes image = Noise(16, 8, 1, 3);
  FImage band;
  ASSERT_EQ(band.SetFImage(16, 8, 16, 8, image.data(), 300, 300), 0);
  band.BeginImageProcessing(kProduct, 0, 0, 0, 8);
  // Switching grain off is answered with -1, while a null restoration block is accepted with 0.
  // Neither leaves a stage set up, so callers cannot tell from the return value of InitVexaC alone
  // whether it will run.
  EXPECT_EQ(band.InitVexaG(kVexaGOff), -1);
  EXPECT_FALSE(FImage::IsVexaGInitialized());
  EXPECT_EQ(band.InitVexaC(nullptr), 0);
  EXPECT_FALSE(FImage::IsVexaCInitialized());
  EXPECT_EQ(band.ImageProcessing(1, 0), 0);
  EXPECT_EQ(band.GetHeight(), 8u);
  // With no stage set up, ImageProcessing must leave both the height and the bytes as they were.
  EXPECT_EQ(Bytes(band.GetImage(), band.GetImage() + image.size()), image);
}

TEST_F(FImageTest, ColourRestorationCorrectsEachRowWithTheSuppliedBlock) {
  // A faded picture: every channel squeezed into its own narrow range.
  const uint32_t width = 40, height = 12;
  Bytes image(size_t(width) * height * 3);
  // The channels cover 60 to 147, 81 to 168 and 102 to 189, so nothing wraps and each channel
  // needs its own stretch to reach black and white.
  for (size_t i = 0; i < image.size(); ++i) image[i] = uint8_t(60 + (i % 3) * 20 + (i * 7) % 90);
  Bytes block(kVEXACBlockSize);
  const tagVEXAC_AREA_INFO area{width, height, width * 3, 0, 3, 8};
  ASSERT_EQ(VEXACInciry(nullptr, 0, kProduct, nullptr, block.data(), 2, &area, image.data()), 0u);

  // Bands of 5, 5 and 2 rows pass through restoration alone. Joined, they must equal the rows that
  // VEXACExecute gives one at a time from the same block.
  const Bytes out = Joined(RunChain(image, width, height, 24, 5, {kVexaGOff, true, false}, block.data()));
  ASSERT_EQ(out.size(), image.size());
  const tagVEXAC_LINE_INFO line{width, width * 3, 3, 8};
  Bytes want(image.size());
  for (uint32_t y = 0; y < height; ++y)
    ASSERT_EQ(VEXACExecute(block.data(), &line, image.data() + y * width * 3, want.data() + y * width * 3), 0u);
  EXPECT_EQ(out, want);
  for (int c = 0; c < 3; ++c) {
    uint8_t lo = 255, hi = 0;
    // Visits every third byte from c onwards, that is, one channel. The limits of 5 and 250 leave
    // some room, as the stretch need not reach exactly 0 and 255.
    for (size_t i = size_t(c); i < out.size(); i += 3) lo = std::min(lo, out[i]), hi = std::max(hi, out[i]);
    EXPECT_LE(lo, 5) << "channel " << c << " reaches black again";
    EXPECT_GE(hi, 250) << "channel " << c << " reaches white again";
  }
}

TEST_F(FImageTest, AFailingLineStageIsReportedAndEndsTheBand) {
  const Bytes image = Noise(8, 6, 3, 5);
  // InitVexaC accepts this block, as RunChain expects 0 from it. The error appears when the first
  // rows are processed, so callers must check ImageProcessing too.
  const Bytes unfilled(kVEXACBlockSize);  // never measured: the library refuses it
  int16_t err = 0;
  const std::vector<Bytes> bands = RunChain(image, 8, 6, 24, 6, {kVexaGOff, true, false}, unfilled.data(), &err);
  EXPECT_EQ(err, int16_t(kVEXACBadBlock));
  // RunChain stops before it copies a failed band, so no rows may come out, and the set-up is gone
  // after EndImageProcessing.
  EXPECT_TRUE(bands.empty());
  EXPECT_FALSE(FImage::IsVexaCInitialized());
}

// The stages copy whole rows into input lines of width x bytes per pixel: a padded band, at
// set-up or in a later band, is refused with the first stage's code and nothing is written.
TEST_F(FImageTest, PaddedBandsAreRefusedByTheLineStages) {
  // A row has 48 bytes of pixels and 4 of padding, 52 in all. The noise is made 18 pixels wide, 54
  // bytes a row, so the source still covers six padded rows.
  const uint32_t width = 16, rows = 6, packed = width * 3, padded = packed + 4;
  const Bytes image = Noise(padded / 3 + 1, rows, 3, 9);
  Bytes block(kVEXACBlockSize);
  const tagVEXAC_AREA_INFO area{width, rows, packed, 0, 3, 8};
  ASSERT_EQ(VEXACInciry(nullptr, 0, kProduct, nullptr, block.data(), 1, &area, image.data()), 0u);
  struct Case {
    StageSet stages;
    int16_t code;
  };
  const Case cases[] = {{{kVexaGLow, false, false}, int16_t(kVexaGBadWidth)},
                        {{kVexaGOff, true, false}, int16_t(kVEXACShortRows)},
                        {{kVexaGOff, false, true}, int16_t(kAusmShortRows)},
                        {{kVexaGHigh, true, true}, int16_t(kVexaGBadWidth)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "grain " << c.stages.grain << " restore " << c.stages.restore
                                    << " unsharp " << c.stages.unsharp);
    {
      // First half: the band is already padded at set-up. Every Init call must refuse with its own
      // code and leave its stage off. The inner scope destroys this band before the second half
      // begins.
      FImage band;
      ASSERT_EQ(band.SetFImage(width, rows, padded, 24, image.data(), 300, 300), 0);
      band.BeginImageProcessing(kProduct, 0, 0, 0x3000, rows);
      if (c.stages.grain) {
        EXPECT_EQ(band.InitVexaG(c.stages.grain), int16_t(kVexaGBadWidth));
      }
      if (c.stages.restore) {
        EXPECT_EQ(band.InitVexaC(block.data()), int16_t(kVEXACShortRows));
      }
      if (c.stages.unsharp) {
        EXPECT_EQ(band.InitAdvUSM(0), int16_t(kAusmShortRows));
      }
      EXPECT_FALSE(FImage::IsVexaGInitialized() || FImage::IsVexaCInitialized() || FImage::IsAdvUSMInitialized());
      band.EndImageProcessing();
    }
    // Set up on packed rows, then a padded band.
    FImage band;
    ASSERT_EQ(band.SetFImage(width, rows, packed, 24, image.data(), 300, 300), 0);
    band.BeginImageProcessing(kProduct, 0, 0, 0x3000, 2 * rows);
    ASSERT_EQ(c.stages.grain ? band.InitVexaG(c.stages.grain) : 0, 0);
    ASSERT_EQ(c.stages.restore ? band.InitVexaC(block.data()) : 0, 0);
    ASSERT_EQ(c.stages.unsharp ? band.InitAdvUSM(0) : 0, 0);
    // The stages stay set up while the band's rows are replaced, so the row size has to be checked
    // again for each band and not just at set-up.
    ASSERT_EQ(band.SetFImage(width, rows, padded, 24, image.data(), 300, 300), 0);
    EXPECT_EQ(band.ImageProcessing(2, 0), c.code);
    // Zero finished lines show that the refusal came before any row was handed on.
    EXPECT_EQ(band.GetLinesFinished(), 0u);
    band.EndImageProcessing();
  }
}

TEST_F(FImageTest, BandFiltersKeepTheirCarriedRowsUntilTheLastBandObjectGoes) {
  const uint32_t width = 64, rows = 32;
  const Bytes image = Noise(width, rows, 1, 11);
  auto* first = new FImage;
  ASSERT_EQ(first->SetFImage(width, rows, width, 8, image.data(), 600, 600), 0);
  // The arguments 3 and 0 are the number of bands and the index of this one. The last two, 2 and
  // 2, halve width, height and resolution: 64 pixels become 32, and 600 becomes 300.
  ASSERT_EQ(first->DoMoire(kProduct, 3, 0, 2, 2), 0);
  EXPECT_EQ(first->GetWidth(), width / 2);
  EXPECT_EQ(first->GetRowBytes(), width / 2);
  EXPECT_EQ(first->GetXResolution(), 300u);
  // Half of 32 rows would be 16. Fewer come out because the filter keeps rows until the next band
  // has arrived.
  EXPECT_LT(first->GetHeight(), rows / 2) << "rows the next band needs are carried";
  // A second object is made and destroyed while the first one lives. The carried rows must survive
  // this, or the call for band 1 below would fail.
  delete new FImage;  // another object comes and goes: the image goes on
  // DoMoire replaced the band with its smaller result, so the full-size rows have to be set again
  // before the next call.
  ASSERT_EQ(first->SetFImage(width, rows, width, 8, image.data(), 600, 600), 0);
  EXPECT_EQ(first->DoMoire(kProduct, 3, 1, 2, 2), 0);
  delete first;  // the last one: the carried rows are dropped
  FImage later;
  ASSERT_EQ(later.SetFImage(width, rows, width, 8, image.data(), 600, 600), 0);
  // Band 2 needs rows carried over from band 1. They went with the last FImage, so the filter
  // reports a bad state instead of starting in the middle of an image.
  EXPECT_EQ(later.DoMoire(kProduct, 3, 2, 2, 2), int16_t(kMoireBadState));
}

TEST_F(FImageTest, DescreenAndDustRemovalKeepTheImageWholeAcrossBands) {
  const uint32_t width = 60, height = 50;
  const Bytes image = Noise(width, height, 3, 13);
  const uint32_t rowBytes = width * 3;
  struct Case {
    const char* what;
    bool moire;
    uint32_t outWidth, outHeight;
  };
  for (const Case& c : {Case{"descreen", true, width / 2, height / 2}, Case{"dust", false, width, height}}) {
    SCOPED_TRACE(c.what);
    Bytes joined;
    {
      // A new FImage for each case: destroying it drops the carried rows, so the dust case does
      // not begin with the state of the descreen case.
      FImage band;
      for (uint32_t i = 0; i < 3; ++i) {
        // 50 rows are fed as 20, 20 and 10. A single band may come out shorter or longer, so just
        // the width is checked inside the loop.
        const uint32_t first = i * 20, rows = std::min(20u, height - first);
        ASSERT_EQ(band.SetFImage(width, rows, rowBytes, 24, image.data() + first * rowBytes, 600, 600), 0);
        ASSERT_EQ(c.moire ? band.DoMoire(kProduct, 3, i, 2, 2) : band.DoPrim2(kProduct, 3, i, 0, 0x3000), 0);
        EXPECT_EQ(band.GetWidth(), c.outWidth);
        joined.insert(joined.end(), band.GetImage(), band.GetImage() + size_t(band.GetHeight()) * band.GetRowBytes());
      }
    }
    // The joined size proves that no row is lost or doubled at the seams: 30 x 25 pixels after
    // descreening make 2250 bytes, and 60 x 50 after dust removal make 9000.
    EXPECT_EQ(joined.size(), size_t(c.outWidth) * c.outHeight * 3);
  }
}

TEST_F(FImageTest, ConversionsChangeTheGeometryWithTheSamples) {
  const uint32_t width = 5, height = 3;
  // Each row has 30 bytes of samples and 2 of padding. The conversions below must return packed
  // rows, so their row sizes follow from the new depth and not from this stride.
  Bytes wide(size_t(width * 6 + 2) * height);
  for (size_t i = 0; i < wide.size(); i += 2) wide[i + 1] = uint8_t(i);  // high bytes
  FImage band;
  ASSERT_EQ(band.SetFImage(width, height, width * 6 + 2, 48, wide.data(), 300, 300), 0);
  ASSERT_EQ(band.DoColorToGray(false), 0);
  EXPECT_EQ(band.GetImageype(), 16u);
  // Five grey samples take 10 bytes at 16 bits, 5 bytes at 8 bits, and a single byte at 1 bit,
  // where the last 3 bits are unused.
  EXPECT_EQ(band.GetRowBytes(), width * 2);
  EXPECT_TRUE(band.IsGrayMode() && band.Is16bitMode());
  ASSERT_EQ(band.Do16bitTo8bit(), 0);
  EXPECT_EQ(band.GetImageype(), 8u);
  EXPECT_EQ(band.GetRowBytes(), width);
  band.DoGray2BW(128, kSFConvertBWPlain);
  EXPECT_EQ(band.GetImageype(), 1u);
  EXPECT_EQ(band.GetRowBytes(), 1u);

  // A 1-bit band is not descreened; only colour bands are matched.
  const Bytes bits = Bytes(band.GetImage(), band.GetImage() + height);
  // A return of 0 does not mean that the band was descreened. For 1-bit bands the call succeeds
  // and changes nothing, which the byte comparison confirms.
  EXPECT_EQ(band.DoMoire(kProduct, 1, 0, 2, 2), 0);
  EXPECT_EQ(Bytes(band.GetImage(), band.GetImage() + height), bits);
  for (uint32_t depth : {8u, 16u}) {
    FImage grey;
    ASSERT_EQ(grey.SetFImage(width, height, width * depth / 8, depth, wide.data(), 300, 300), 0);
    // Grey bands return before the world matters, so a null world is accepted at both depths. The
    // colour band below, given the same null world, fails with 2306.
    EXPECT_EQ(grey.DoColorSync(nullptr), 0) << depth;
  }
  FImage colour;
  ASSERT_EQ(colour.SetFImage(width, height, width * 3, 24, wide.data(), 300, 300), 0);
  EXPECT_EQ(colour.DoColorSync(nullptr), 2306);
}

// With a team of threads lent, every band operation cuts its rows into parts; the rows must
// come out as the image utilities make them over the whole band at once, padded rows and a
// row count no part size divides included.
TEST_F(FImageTest, BandOperationsOnATeamGiveTheImageUtilitiesRows) {
  const uint32_t width = 4001, height = 23, padded = width * 3 + 5;  // seven parts of three or four rows
  const Bytes source = Noise(padded, height, 1, 77);
  std::vector<unsigned short> narrow[3], wide[6];
  // Each channel gets a different table, so a part that mixes up channels or starts at the wrong
  // sample gives different values.
  for (int t = 0; t < 3; ++t)
    for (uint32_t i = 0; i < 256; ++i) narrow[t].push_back(uint16_t((i * 257) ^ (t * 4099 + i * 13)));
  for (int t = 0; t < 6; ++t)
    for (uint32_t i = 0; i < 65536; ++i) wide[t].push_back(uint16_t(65535 - ((i * (t + 3)) % 65536)));
  SMasking masking{9, {{9000, -600, -400, 300, -200, 100, 50, -50, 25},
                       {-500, 8800, -300, 100, 200, -100, -25, 75, 0},
                       {-200, -700, 9100, 0, 150, -300, 60, 0, -40}}};

  // The team is lent for as long as this object lives. It has to exist before the first band
  // operation, or the rows would not be divided.
  StFilterTeam team(4);
  ASSERT_EQ(StFilterTeam::Size(), 4u);
  FImage band;
  ASSERT_EQ(band.SetFImage(width, height, padded, 24, source.data(), 300, 300), 0);
  Bytes expected(source);
  // Describes the expected image and points into its buffer. Whenever that buffer is replaced,
  // this pointer has to be set again, as adopt does.
  SImageParam whole{24, width, height, padded, expected.data()};
  // Takes over a block newly made by an image utility: copies its packed rows, releases it with
  // kDisposePtr, and renews the description, since assign may move the buffer. The copy has to
  // come before the release.
  auto adopt = [&](unsigned char* block, uint32_t bits) {
    ASSERT_NE(block, nullptr);
    const uint32_t rowBytes = width * (bits / 8);
    expected.assign(block, block + size_t(rowBytes) * height);
    kDisposePtr(reinterpret_cast<char*>(block));
    whole = {bits, width, height, rowBytes, expected.data()};
  };
  // Depth and row size are checked first, because the byte comparison uses the expected row size
  // to read the band. Checking after each step names the step that first went wrong.
  auto same = [&](const char* step) {
    ASSERT_EQ(band.GetImageype(), whole.bitsPerPixel) << step;
    ASSERT_EQ(band.GetRowBytes(), whole.rowBytes) << step;
    EXPECT_EQ(Bytes(band.GetImage(), band.GetImage() + size_t(whole.rowBytes) * height), expected) << step;
  };

  // From here on the rows are packed: the result has 4001 x 6 = 24006 bytes a row, while the
  // 24-bit source had 12008 with its padding.
  ASSERT_EQ(band.DoApplyGammaAnd8bitTo16bit(narrow[0].data(), narrow[1].data(), narrow[2].data()), 0);
  adopt(UImage::DoApplyGammaAnd8bitTo16bit(&whole, narrow[0].data(), narrow[1].data(), narrow[2].data(), nullptr), 48);
  same("degamma");
  band.DoMaskingImage(&masking);
  UImage::DoMaskingImage(&whole, &masking);
  same("masking");
  band.DoApply16bitUserGamma(wide[0].data(), wide[1].data(), wide[2].data(), wide[3].data(), wide[4].data(),
                             wide[5].data());
  UImage::DoApply16bitUserGamma(&whole, wide[0].data(), wide[1].data(), wide[2].data(), wide[3].data(),
                                wide[4].data(), wide[5].data());
  same("tone curves");
  ASSERT_EQ(band.Do16bitTo8bit(), 0);
  adopt(UImage::Do16bitTo8bit(&whole, true), 24);
  same("to 8 bits");
  band.DoNegaPosi();
  UImage::DoNegaPosi(&whole);
  band.DoMirror();
  // The counterpart of the band's DoMirror is DoInversion in the image utilities, and the negative
  // is DoNegaPosi in both.
  UImage::DoInversion(&whole);
  same("negative and mirror");
  ASSERT_EQ(band.Do8bitTo16bit(), 0);
  adopt(UImage::Do8bitTo16bit(&whole, nullptr), 48);
  same("to 16 bits");
  ASSERT_EQ(band.DoColorToGray(false), 0);
  // Unlike the conversions above, this one writes into a buffer supplied by the caller, so there
  // is no block to adopt or dispose of, and the description is renewed by hand.
  Bytes grey(size_t(width) * 2 * height);
  UImage::DoColorToGray(whole, SImageParam{16, width, height, width * 2, grey.data()}, false);
  expected = grey;
  whole = {16, width, height, width * 2, expected.data()};
  same("grey");
}

// The scan thread's one pass of row-wise steps over a band gives what its single operations
// give one after another, for every mix of steps and depths it asks for, on a team of threads
// or on one.
TEST_F(FImageTest, RowStepsInOnePassGiveTheSingleOperationsBand) {
  const uint32_t width = 4001, height = 23;
  std::vector<unsigned short> narrow(256), wide[2];
  for (uint32_t i = 0; i < 256; ++i) narrow[i] = uint16_t((i * 257) ^ (i * 37));
  for (int t = 0; t < 2; ++t)
    for (uint32_t i = 0; i < 65536; ++i) wide[t].push_back(uint16_t((i * (t + 2) + 999) % 65536));
  const SMasking masking{9, {{9000, -600, -400, 300, -200, 100, 50, -50, 25},
                             {-500, 8800, -300, 100, 200, -100, -25, 75, 0},
                             {-200, -700, 9100, 0, 150, -300, 60, 0, -40}}};
  struct Case {
    const char* name;
    uint32_t bits;
    bool degamma, mask;
    // 0 leaves the colours, 1 calls DoColorToGray with false and 2 with true. The same number goes
    // into the fused pass.
    uint8_t grey;
    int curves;  // 0 none, 1 one set, 2 two sets
    bool narrow;
  };
  const Case cases[] = {
      {"colour scan", 24, true, true, 0, 2, true},       {"grey from colour", 24, true, false, 1, 1, true},
      {"green of 48-bit", 48, false, true, 2, 1, false}, {"masking in place", 24, false, true, 0, 0, false},
      {"grey curves", 8, false, false, 0, 1, true},      {"16-bit kept", 24, true, true, 0, 2, false},
      {"nothing asked", 48, false, false, 0, 0, false},
  };
  for (const Case& c : cases) {
    for (unsigned threads : {1u, 4u}) {
      // Three padding bytes on each row, so the single pass also has to tell the row size from the
      // width of the pixels.
      const uint32_t rowBytes = width * c.bits / 8 + 3;
      const Bytes source = Noise(rowBytes, height, 1, c.bits + threads);
      FImage single, fused;
      ASSERT_EQ(single.SetFImage(width, height, rowBytes, c.bits, source.data(), 300, 300), 0);
      ASSERT_EQ(fused.SetFImage(width, height, rowBytes, c.bits, source.data(), 300, 300), 0);
      // The order of the single operations is the contract for the fused pass: degamma, masking,
      // grey, widening if needed, curves, then narrowing. Changing it on one side would change the
      // pixels.
      if (c.degamma) { ASSERT_EQ(single.DoApplyGammaAnd8bitTo16bit(narrow.data(), narrow.data(), narrow.data()), 0); }
      if (c.mask) single.DoMaskingImage(const_cast<SMasking*>(&masking));
      if (c.grey) { ASSERT_EQ(single.DoColorToGray(c.grey == 2), 0); }
      if (c.curves) {
        // The curves work on 16-bit samples, so an 8-bit band is widened first. In the fused pass
        // no step is named for this; asking for tone has to imply it.
        if (!single.Is16bitMode()) { ASSERT_EQ(single.Do8bitTo16bit(), 0); }
        if (c.curves == 2)
          single.DoApply16bitUserGamma(wide[0].data(), wide[0].data(), wide[0].data(), wide[1].data(), wide[1].data(),
                                       wide[1].data());
        else
          single.DoApply16bitUserGamma(wide[0].data(), wide[0].data(), wide[0].data());
      }
      if (c.narrow && single.Is16bitMode()) { ASSERT_EQ(single.Do16bitTo8bit(), 0); }

      SRowSteps steps;
      for (int k = 0; k < 3; ++k) {
        if (c.degamma) steps.degamma[k] = narrow.data();
        if (c.curves) steps.curves[k] = wide[0].data();
        // The second set of curves, passed as the last three arguments of the single operation,
        // goes into first, and the other set into curves. Exchanging the two would apply them in
        // the wrong order.
        if (c.curves == 2) steps.first[k] = wide[1].data();
      }
      if (c.mask) steps.masking = &masking;
      steps.colorToGray = c.grey;
      steps.tone = c.curves != 0;
      steps.narrow = c.narrow;
      {
        // The inner scope ends the team before the bands are compared. With one thread the same
        // pass must give the same bytes.
        StFilterTeam team(threads);
        ASSERT_EQ(fused.DoRowSteps(steps), 0);
      }
      const std::string what = std::string(c.name) + (threads > 1 ? " on a team" : "");
      ASSERT_EQ(fused.GetImageype(), single.GetImageype()) << what;
      // In the case where nothing is asked for, the band must keep its padded rows of 24009 bytes;
      // elsewhere the row size follows from the steps that ran.
      ASSERT_EQ(fused.GetRowBytes(), single.GetRowBytes()) << what;
      EXPECT_EQ(Bytes(fused.GetImage(), fused.GetImage() + size_t(height) * fused.GetRowBytes()),
                Bytes(single.GetImage(), single.GetImage() + size_t(height) * single.GetRowBytes()))
          << what;
    }
  }
}

TEST_F(FImageTest, ColourMatchingTakesEitherPathToTheSameColours) {
  SCMMProfInfo scanner{}, display{};
  const char name[] = "Kora 60 Scanner.icc";
  // The size of the array counts the terminating zero, which a Pascal string does not store, so
  // the length byte is 19.
  scanner.fileName[0] = sizeof name - 1;
  std::memcpy(scanner.fileName + 1, name, sizeof name - 1);
  ASSERT_EQ(GetProfileNameAndHeader(&scanner, 0), noErr);
  ASSERT_EQ(GetProfileNameAndHeader(&display, 1), noErr);
  CMWorldRef world = nullptr;
  ASSERT_EQ(cmm_Open(&scanner, &display, &world), 0);
  const uint32_t width = 7, height = 2;
  const Bytes image = Noise(width, height, 3, 17);
  Bytes results[2];
  const SInt32 versions[2] = {0x0450, 0x0250};
  for (int i = 0; i < 2; ++i) {
    // DoColorSync chooses its path by the version reported here. It is set before each run, and
    // the band is filled anew from the same image.
    KoraGestaltSet(gestaltColorMatchingVersion, versions[i]);
    FImage band;
    ASSERT_EQ(band.SetFImage(width, height, width * 3, 24, image.data(), 300, 300), 0);
    ASSERT_EQ(band.DoColorSync(world), 0);
    results[i].assign(band.GetImage(), band.GetImage() + image.size());
  }
  // The reported version is global, so it is put back for the tests that follow. The world is
  // closed after both paths have used it.
  KoraGestaltSet(gestaltColorMatchingVersion, 0x0450);
  cmm_Close(world);
  // Without this check, two paths that both left the pixels alone would also agree with each
  // other.
  EXPECT_NE(results[0], image);
  EXPECT_EQ(results[0], results[1]);
}

TEST_F(FImageTest, QuarterTurnsMovePixelsAsTheModeSays) {
  // 3 x 2 pixels a b c / d e f.
  const Bytes image = {'a', 'b', 'c', 'd', 'e', 'f'};
  struct Case {
    long mode;
    uint32_t width, height;
    const char* pixels;
  };
  // Mode 1 turns clockwise, giving the rows da, eb, fc; mode 2 turns by half, giving fed, cba;
  // mode 3 turns counterclockwise, giving cf, be, ad.
  for (const Case& c : {Case{1, 2, 3, "dae bfc"}, Case{2, 3, 2, "fed cba"}, Case{3, 2, 3, "cfb ead"}}) {
    FImage band;
    ASSERT_EQ(band.SetFImage(3, 2, 3, 8, image.data(), 300, 300), 0);
    ASSERT_EQ(band.Rotate(c.mode), 0);
    ASSERT_EQ(band.GetWidth(), c.width);
    ASSERT_EQ(band.GetHeight(), c.height);
    std::string got;
    for (uint32_t i = 0; i < c.width * c.height; ++i) got += char(band.GetImage()[i]);
    std::string want(c.pixels);
    // The blank in each string is there for reading and does not mark the end of a row, so it is
    // removed before comparing.
    want.erase(std::remove(want.begin(), want.end(), ' '), want.end());
    EXPECT_EQ(got, want) << "mode " << c.mode;
  }
  // 1 bit: a set pixel at column 0 of row 0 of a 9 x 1 band turns to row 0, column 0 of 1 x 9.
  const Bytes line = {0x80, 0x00};
  FImage bw;
  ASSERT_EQ(bw.SetFImage(9, 1, 2, 1, line.data(), 300, 300), 0);
  ASSERT_EQ(bw.Rotate(1), 0);
  EXPECT_EQ(bw.GetWidth(), 1u);
  EXPECT_EQ(bw.GetHeight(), 9u);
  // Nine pixels in one row of two bytes become nine rows of one byte, each with its pixel in the
  // top bit. The set pixel therefore lands in the first byte, and the ninth stays clear.
  EXPECT_EQ(bw.GetRowBytes(), 1u);
  EXPECT_EQ(bw.GetImage()[0], 0x80);
  EXPECT_EQ(bw.GetImage()[8], 0x00);
}

TEST_F(FImageTest, ABlockThatCannotBeHadIsReportedAndTheWideningKeepsTheBand) {
  const Bytes image = Noise(4, 4, 3, 19);
  FImage band;
  ASSERT_EQ(band.SetFImage(4, 4, 12, 24, image.data(), 300, 300), 0);
  KoraAlertClearLog();
  // From here the next block asked for is refused. The setting is turned off with -1 right after
  // the call, so that the checks can allocate again.
  KoraMemSetFailAfter(0);
  EXPECT_EQ(band.Do8bitTo16bit(), -108);
  KoraMemSetFailAfter(-1);
  EXPECT_EQ(KoraAlertCount(), 1);
  // The widening must get its new block before it gives up the old one. After the failure the band
  // still has its depth and its bytes, and the user has seen one alert.
  EXPECT_EQ(band.GetImageype(), 24u);
  EXPECT_EQ(Bytes(band.GetImage(), band.GetImage() + image.size()), image);

  KoraMemSetFailAfter(0);
  EXPECT_EQ(band.SetImage(image.data(), uint32_t(image.size())), -108);
  KoraMemSetFailAfter(-1);
  // SetImage does not keep the old rows as the widening does: after a failure the band has no
  // image, and callers must not read from it.
  EXPECT_EQ(band.GetImage(), nullptr);
}

TEST(FImageWithoutParameters, ConstructionFailsWithOutOfMemory) {
  FrameworkSession session(true);
  const std::string file = session.Root().Path() + "/Library/Preferences/Kora 60/Kora 60 Image Parameters";
  // The file is removed after the session has put it in place and before the first FImage looks
  // for it.
  ASSERT_EQ(unlink(file.c_str()), 0);
  KoraAlertClearLog();
  try {
    FImage band;
    FAIL() << "made a band without the parameter file";
  } catch (const LException& e) {
    EXPECT_EQ(e.GetErrorCode(), -108);
  }
  EXPECT_EQ(KoraAlertCount(), 1);
  // The destructor does not run for an object whose constructor throws, so the constructor itself
  // must leave the count at zero. Otherwise the shared state would outlive the last band.
  EXPECT_EQ(FImage::GetReferences(), 0);
}

}  // namespace
