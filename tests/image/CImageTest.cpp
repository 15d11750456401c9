// The image class: its setting rules, the band run into the offscreen for every preview row of
// the flow table, the read-outs, and the whole-image stages against the libraries they call.
#include <algorithm>
#include <memory>

#include "Ausm.h"
#include "FImage.h"
#include "StDisableRefresh.h"
#include "StDisableSTAD.h"
#include "StReadParamFile.h"
#include "VEXAC.h"
#include "ImageTestSupport.h"

using namespace image_test;
using image_test::Pattern;  // not QuickDraw's pattern record

namespace {

const char kScannerProfile[] = "Kora 60 Scanner.icc";

// Builds the length-prefixed file name and lets GetProfileNameAndHeader complete the record. The
// length has to fit in one byte. With a null name the field stays empty and the system argument
// has to be enough to find a profile.
SCMMProfInfo Profile(const char* name, unsigned char system) {
  SCMMProfInfo r = {};
  if (name) {
    r.fileName[0] = static_cast<unsigned char>(std::strlen(name));
    std::memcpy(r.fileName + 1, name, r.fileName[0]);
  }
  EXPECT_EQ(GetProfileNameAndHeader(&r, system), noErr);
  return r;
}

// The offscreen as packed red, green, blue.
Bytes Picture(CImage* image) {
  // The first call, with null, returns the byte count; the second fills the buffer.
  Bytes b(image->GetOffscreenImage(nullptr));
  image->GetOffscreenImage(b.data());
  return b;
}

// An image of the rows with linear tone curves, and the picture its complete run makes.
std::unique_ptr<CImage> Toned(short width, short height, const Bytes& rows, std::vector<uint16_t>& linear) {
  std::unique_ptr<CImage> image(NewImage(width, height, rows));
  SetToneCurves(image.get(), linear);
  return image;
}
// Gives the reference for the whole-image stages: the same rows and curves, but with neither
// unsharp mask nor colour restoration, so a test can tell what such a stage changed.
Bytes Finished(short width, short height, const Bytes& rows, std::vector<uint16_t>& linear) {
  std::unique_ptr<CImage> plain = Toned(width, height, rows, linear);
  EXPECT_EQ(plain->ImageProcessing(0, height, 1, 1), 0);
  return Picture(plain.get());
}

TEST(CImageSettings, ANewImageAndTheRulesOfItsSettings) {
  // These tests do not use the ImageTest fixture, so they open a session themselves. It is
  // declared before the images and therefore outlives them.
  FrameworkSession session{true};
  // Rect lists top, left, bottom, right, so this image is 20 wide and 10 high; with three 8-bit
  // samples a row takes 20 * 3 = 60 bytes.
  CImage image(Rect{0, 0, 10, 20}, 75, 8, 3, 1, 0, 1);
  EXPECT_EQ(image.GetColorMode(), kColorModeColor);
  EXPECT_EQ(image.GetThreshold(), 128u);
  EXPECT_EQ(image.GetScale(), 100u);
  EXPECT_EQ(image.GetColorSetting(), kColorSettingRecommended);
  EXPECT_TRUE(image.IsStadAvailable());
  EXPECT_TRUE(image.IsVisible());
  EXPECT_TRUE(image.GetMirror());
  EXPECT_EQ(image.GetRotate(), 1u);
  EXPECT_EQ(image.GetDefaultRotate(), 1u);
  EXPECT_EQ(image.GetImage(), nullptr);
  EXPECT_EQ(image.GetRowBytes(), 60u);
  EXPECT_EQ(image.GetImageHeight(), 10);

  // ScaleChange exchanges the current scale with the one before: 100 becomes 150 by the setting,
  // the first exchange brings back 100 and the second 150.
  image.SetScale(150);
  image.ScaleChange();
  EXPECT_EQ(image.GetScale(), 100u);
  image.ScaleChange();
  EXPECT_EQ(image.GetScale(), 150u);

  // Each setting from a clean image: whether it marks the image dirty.
  struct Case {
    const char* what;
    // May be null, for a change made straight on a new image. Otherwise it brings the image into
    // the state the change starts from.
    void (*prepare)(CImage&);
    void (*change)(CImage&);
    bool dirty;
  } cases[] = {
      {"grey 8 to grey 16", [](CImage& i) { i.ConvertColor(kColorModeGray, false); },
       [](CImage& i) { i.ConvertColor(kColorModeGray16, false); }, false},
      {"grey to colour", [](CImage& i) { i.ConvertColor(kColorModeGray, false); },
       [](CImage& i) { i.ConvertColor(kColorModeColor, false); }, true},
      {"colour to black and white", nullptr, [](CImage& i) { i.ConvertColor(kColorModeBW, false); }, true},
      {"colour to colour 48", nullptr, [](CImage& i) { i.ConvertColor(kColorModeColor48, false); }, false},
      {"grey to black and white", [](CImage& i) { i.ConvertColor(kColorModeGray, false); },
       [](CImage& i) { i.ConvertColor(kColorModeBW, false); }, true},
      {"threshold in colour", nullptr, [](CImage& i) { i.SetThreshold(90, true); }, false},
      {"threshold in black and white", [](CImage& i) { i.ConvertColor(kColorModeBW, false); },
       [](CImage& i) { i.SetThreshold(90, false); }, true},
      {"same threshold", [](CImage& i) { i.ConvertColor(kColorModeBW, false); },
       [](CImage& i) { i.SetThreshold(128, false); }, false},
      {"colour setting", nullptr, [](CImage& i) { i.SetColorSetting(kColorSettingNone, false, nullptr, nullptr); }, true},
      {"same colour setting", nullptr,
       [](CImage& i) { i.SetColorSetting(kColorSettingRecommended, false, nullptr, nullptr); }, false},
      {"unsharp", nullptr, [](CImage& i) { i.SetUnsharp(true, false); }, true},
      {"colour restoration", nullptr, [](CImage& i) { i.SetVEXAC(kVexaCMiddle, false, 1); }, true},
      {"negative", nullptr, [](CImage& i) { i.NegaPosiImage(true, false); }, true},
      {"same mirror", nullptr, [](CImage& i) { i.MirrorImage(true, false, nullptr); }, false},
      {"mirror", nullptr, [](CImage& i) { i.MirrorImage(false, false, nullptr); }, true},
      {"rotation", nullptr, [](CImage& i) { i.RotateImage(2, 0); }, true},
      {"same rotation", nullptr, [](CImage& i) { i.RotateImage(1, 0); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CImage fresh(Rect{0, 0, 10, 20}, 75, 8, 3, 1, 0, 1);
    fresh.SetRawData(0, 10, nullptr);
    if (c.prepare) {
      c.prepare(fresh);
      // The preparation itself can mark the image dirty, so it has to be cleaned by a complete
      // run; otherwise the flag read after the change would prove nothing.
      fresh.ImageProcessing(0, 10, 1, 1);  // a complete run leaves it clean
    }
    ASSERT_FALSE(fresh.IsDirty());
    c.change(fresh);
    EXPECT_EQ(fresh.IsDirty(), c.dirty);
    // Without a preparation no run has taken place, so an offscreen could come from the change
    // alone. A prepared image already has one, which is why it is left out.
    if (!c.prepare) {
      EXPECT_EQ(fresh.GetImage(), nullptr) << "no processing was asked for, or it did not apply";
    }
  }

  // A mirrored quarter turn is the other one; half turns stay.
  for (long from : {0L, 1L, 2L, 3L}) {
    CImage turned(Rect{0, 0, 10, 20}, 75, 8, 3, from, 0, 0);
    // Starts at -1, which is no rotation, so the comparison also shows that MirrorImage writes its
    // answer.
    long rotation = -1;
    turned.MirrorImage(true, false, &rotation);
    EXPECT_EQ(rotation, from == 1 ? 3 : from == 3 ? 1 : from);
    EXPECT_EQ(long(turned.GetRotate()), rotation);
  }

  // The first creator of a type stays.
  auto first = [](unsigned char*) -> CImage* { return nullptr; };
  // The returned pointer is not a real image. It may be compared with null but must not be used or
  // deleted, and it would make the check below fail if this creator were ever asked.
  auto second = [](unsigned char*) -> CImage* { return reinterpret_cast<CImage*>(1); };
  CImage::Register(0x54657374, first);
  CImage::Register(0x54657374, second);
  Bytes record(0xC007C + 0x1A40);
  UByteOrder::PutU32BE(record.data(), 0x54657374);
  // The low bytes of the big-endian words at 0x10 and 0x14: 8 bits per sample and 3 samples. The
  // rest is zero, so there are no rows and no tone record. The header has to be acceptable, or the
  // null would come from its rejection and not from the first creator.
  record[0x13] = 8;
  record[0x17] = 3;
  EXPECT_EQ(CImage::UnflattenImage(record.data(), record.size()), nullptr) << "the first, null-making creator answers";
}

TEST(CImageSettings, RawRowsToneRecordAndScopes) {
  FrameworkSession session{true};
  CImage image(Rect{0, 0, 4, 2}, 75, 8, 3, 0, 0, 0);
  const Bytes rows = Pattern(2, 4);
  // Rows 1 and 2 given, and rows past the bounds ignored; the others are white.
  EXPECT_EQ(image.SetRawData(1, 9, const_cast<uint8_t*>(rows.data())), 0);
  const uint8_t* raw = image.GetRawImage();
  ASSERT_NE(raw, nullptr);
  EXPECT_TRUE(std::all_of(raw, raw + 6, [](uint8_t v) { return v == 0xFF; }));
  EXPECT_TRUE(std::equal(raw + 6, raw + 24, rows.begin() + 6));
  Bytes part(4 * 3);
  // Asks for one pixel across and two rows down from column 1, row 2. Its first byte is 2 * 6 + 1
  // * 3 = 15 in the packed rows.
  image.GetRawData(part.data(), 1, 2, 1, 2);
  EXPECT_EQ(Bytes(part.begin(), part.begin() + 3), Bytes(rows.begin() + 15, rows.begin() + 18));

  uint8_t tone[412];
  for (int i = 0; i < 412; ++i) tone[i] = uint8_t(i);
  image.SetToneInfo(tone, 412);
  uint8_t longer[500] = {};
  // The second record replaces the first but is cut to 412 bytes, so the last kept byte changes
  // from 155 to 0.
  image.SetToneInfo(longer, 500);  // at most the first size is kept
  EXPECT_EQ(static_cast<uint8_t*>(image.GetToneInfo())[411], 0);

  {
    // The scopes count, so two of them on one image give 2, and refreshing comes back when the
    // last one ends.
    StDisableRefresh outer(&image), inner(&image);
    StDisableSTAD stad(&image);
    EXPECT_EQ(image.GetRefreshDisableCount()->Get(), 2);
    EXPECT_EQ(image.GetSTADDisableCount()->Get(), 1);
  }
  EXPECT_EQ(image.GetRefreshDisableCount()->Get(), 0);
  // A scope on no image is allowed and does nothing to the counts.
  StDisableRefresh none(nullptr);
  image.EnableRefresh();
  EXPECT_EQ(image.GetRefreshDisableCount()->Get(), 0) << "never below 0";
}

// ---- rendering ---------------------------------------------------------------------------------

class CImageRendering : public ImageTest {
 protected:
  // Supplies the base gamma and masking that the expected pixels are worked out from. As a member
  // it is built before SetUp runs.
  TestDB db;
};

// For every preview row (colour settings 0, 1 and 2 under each output kind), each rotation and
// mirror, the offscreen holds the pixels the stages make: degamma to 16 bits, red and green
// swapped by the masking, the second base gamma halving, the tone curves inverting, or the
// gamma-1.8 curve and colour matching, or the grey sample against the threshold.
TEST_F(CImageRendering, EveryPreviewRowRotationAndMirror) {
  // The sides differ, so a quarter turn that forgot to exchange width and height would be noticed.
  const short W = 5, H = 3;
  const Bytes rows = Pattern(W, H);
  const uint16_t* d16 = UImage::GetDefDegammaCurve16();
  const uint8_t* d8 = UImage::GetDefDegammaCurve8();
  const uint16_t* g18 = UImage::GetSoftGamma18Curve();
  SCMMProfInfo source = Profile(kScannerProfile, 0), destination = Profile(nullptr, 1);
  std::vector<uint16_t> invert = Curves(true);

  // Colour setting 1 as the scan's band object matches: the reference for the matched rows.
  Bytes matched(size_t(W) * H * 6);
  for (size_t i = 0; i < size_t(W) * H * 3; ++i) {
    const uint16_t v = g18[d16[rows[i]]];
    // Samples are copied in and out bytewise, because a byte buffer should not be read through a
    // 16-bit pointer.
    std::memcpy(matched.data() + 2 * i, &v, 2);
  }
  {
    CMWorldRef world = nullptr;
    ASSERT_EQ(cmm_Open(&source, &destination, &world), 0);
    FImage band(W, H, W * 6, 48, matched.data(), 75, 75);
    ASSERT_EQ(band.DoColorSync(world), 0);
    // The result is fetched from the band object, since the matching is not assumed to have worked
    // in the buffer that was passed in.
    std::memcpy(matched.data(), band.GetImage(), matched.size());
    cmm_Close(world);
  }

  const EColorMode modes[] = {kColorModeColor, kColorModeGray, kColorModeBW};
  for (uint32_t setting : {0u, 1u, 2u})
    for (EColorMode mode : modes)
      for (long rotation = 0; rotation < 4; ++rotation)
        for (bool mirror : {false, true}) {
          SCOPED_TRACE(testing::Message() << "setting " << setting << " mode " << mode << " rotation " << rotation
                                          << " mirror " << mirror);
          // A new image for each of the 72 combinations keeps one case from leaving settings to
          // the next. The setters get false, so the single run below draws with all of them in
          // place.
          std::unique_ptr<CImage> image(NewImage(W, H, rows, rotation));
          image->ConvertColor(mode, false);
          image->SetColorSetting(EColorSetting(setting), false, &source, &destination);
          image->MirrorImage(mirror, false, nullptr);
          image->ApplySTADGamma(0, 0);
          SetToneCurves(image.get(), invert);
          ASSERT_EQ(image->ImageProcessing(0, H, 1, 1), 0);
          const SOffscreen o = Offscreen(image.get());
          const bool turned = rotation == 1 || rotation == 3;
          ASSERT_EQ(o.width, turned ? H : W);
          ASSERT_EQ(o.height, turned ? W : H);
          const bool colour = mode == kColorModeColor;
          // Colour matching applies to colour output alone; grey and black-and-white under setting
          // 1 are expected to come out as under setting 2.
          const uint32_t effective = setting == 1 && !colour ? 2 : setting;
          for (long y = 0; y < H; ++y)
            for (long x = 0; x < W; ++x) {
              const uint8_t* p = rows.data() + (size_t(y) * W + x) * 3;
              uint8_t want[3];
              if (mode == kColorModeBW) {
                // Black and white takes the green sample through the 8-bit degamma table and
                // compares it with the default threshold of 128. The inverting tone curves do not
                // show in the result.
                want[0] = want[1] = want[2] = d8[p[1]] >= 128 ? 255 : 0;
              } else if (!colour) {
                const uint32_t g = d16[p[1]];
                // Grey is made from the green sample. Under setting 0 the base gamma halves it
                // before the curve inverts it: 40000 becomes 20000, then 45535, and the high byte
                // drawn is 177. Inverting first would give a different value.
                want[0] = want[1] = want[2] = uint8_t((65535 - (effective == 0 ? g / 2 : g)) >> 8);
              } else if (effective == 1) {
                for (int c = 0; c < 3; ++c) {
                  uint16_t v;
                  std::memcpy(&v, matched.data() + ((size_t(y) * W + x) * 3 + c) * 2, 2);
                  // The matched samples are expected as they are, without the inversion, so the
                  // tone curves have no part in these rows.
                  want[c] = uint8_t(v >> 8);
                }
              } else if (effective == 0) {
                // Setting 0 exchanges red and green before the halving and the inversion; blue
                // stays in place.
                const uint32_t swapped[3] = {d16[p[1]], d16[p[0]], d16[p[2]]};
                for (int c = 0; c < 3; ++c) want[c] = uint8_t((65535 - swapped[c] / 2) >> 8);
              } else {
                for (int c = 0; c < 3; ++c) want[c] = uint8_t((65535 - d16[p[c]]) >> 8);
              }
              const long mx = mirror ? W - 1 - x : x;
              long col = mx, line = y;
              if (rotation == 1) col = o.width - 1 - y, line = mx;
              if (rotation == 2) col = o.width - 1 - mx, line = o.height - 1 - y;
              if (rotation == 3) col = y, line = o.height - 1 - mx;
              const uint8_t* got = o.At(col, line);
              // An offscreen pixel has four bytes: a zero, then red, green and blue. At therefore
              // gives red at index 1.
              ASSERT_EQ(Bytes(got, got + 4), (Bytes{0, want[0], want[1], want[2]})) << "pixel " << x << "," << y;
            }
          EXPECT_FALSE(image->IsDirty());
        }
}

TEST_F(CImageRendering, WithoutBaseGammaTheToneCurvesAloneAndWithoutARowNothing) {
  const Bytes rows = Pattern(4, 2);
  std::vector<uint16_t> invert = Curves(true);
  delete CParamDB::GetDB();
  new CParamDB();  // no second base gamma
  std::unique_ptr<CImage> image(NewImage(4, 2, rows));
  image->SetColorSetting(kColorSettingRecommended, false, nullptr, nullptr);
  SetToneCurves(image.get(), invert);
  ASSERT_EQ(image->ImageProcessing(0, 2, 1, 1), 0);
  const uint16_t* d16 = UImage::GetDefDegammaCurve16();
  // The sample is inverted without having been halved first, so the missing base gamma stage was
  // passed over and did not stop the run.
  EXPECT_EQ(Offscreen(image.get()).At(0, 0)[1], uint8_t((65535 - d16[rows[0]]) >> 8));

  // No flow row at all: nothing is drawn and the run says why.
  std::unique_ptr<CImage> other(NewImage(4, 2, rows));
  // The flow table is taken away for the whole process, not just for this image, so it has to be
  // put back before the test ends.
  delete CScanFlow::GetScanFlow();
  EXPECT_EQ(other->ImageProcessing(0, 2, 1, 1), kErrNoScanFlow);
  EXPECT_EQ(other->GetImage(), nullptr);
  EXPECT_TRUE(other->IsDirty());
  new CScanFlow;
}

// ---- bands -------------------------------------------------------------------------------------

std::vector<std::pair<unsigned long, unsigned long>> gReports;
// The callback is a plain function with no object of its own, so its reports go to a global list
// that the test must clear before a run.
void Record(unsigned long done, unsigned long total, void*, void*) { gReports.emplace_back(done, total); }

struct Window {
  std::vector<unsigned long> done;
  void Progress(unsigned long d, unsigned long, void* user) {
    done.push_back(d);
    // The user pointer passed to the binding has to arrive unchanged with each report.
    EXPECT_EQ(user, this);
  }
};

TEST_F(CImageRendering, BandsProgressRefreshAndVisibility) {
  const Bytes rows = Pattern(8, 45);
  std::unique_ptr<CImage> image(NewImage(8, 45, rows));
  gReports.clear();
  CImage::SetProcessingCallback(Record, nullptr, nullptr, 20);
  ASSERT_EQ(image->ImageProcessing(0, 45, 1, 1), 0);
  // A report at the start, one after each band of 20 rows, and one at the end: 45 is not a
  // multiple of 20, so the last band has 5 rows and the final report still gives the full height.
  EXPECT_EQ(gReports, (std::vector<std::pair<unsigned long, unsigned long>>{{0, 45}, {20, 45}, {40, 45}, {45, 45}}));
  CImage::SetProcessingCallback(nullptr, nullptr, nullptr, 20);
  {
    Window window;
    // The binding has its own step of 40, hence 0, 40 and 45. It is declared after the window and
    // so ends before the object it calls.
    TIPCallback<Window> binding(&window, &Window::Progress, &window, 40);
    image->ImageProcessing(0, 45, 1, 1);
    EXPECT_EQ(window.done, (std::vector<unsigned long>{0, 40, 45}));
  }

  // Refresh held off: nothing happens, not even a pending bit.
  std::unique_ptr<CImage> held(NewImage(8, 45, rows));
  held->SetVisible(false);
  {
    StDisableRefresh off(held.get());
    // The skipped run reports success, so a caller cannot tell from the result that nothing was
    // drawn.
    EXPECT_EQ(held->ImageProcessing(0, 45, 1, 1), 0);
  }
  EXPECT_EQ(held->GetPendingWork(), 0u);
  EXPECT_EQ(held->GetImage(), nullptr);
  // Hidden: the run is put off, and showing the image runs it.
  held->ImageProcessing(0, 45, 1, 1);
  // Bit 1 is the delayed processing run; unlike the case with refresh held off, the request is
  // kept.
  EXPECT_EQ(held->GetPendingWork(), 1u);
  EXPECT_EQ(held->GetImage(), nullptr);
  held->SetVisible(true);
  EXPECT_EQ(held->GetPendingWork(), 0u);
  EXPECT_EQ(Picture(held.get()), Picture(image.get()));
}

TEST_F(CImageRendering, WholeImageStagesWaitForACompleteRun) {
  const Bytes rows = Pattern(8, 45);
  CImage::SetProcessingCallback(Record, nullptr, nullptr, 20);
  std::unique_ptr<CImage> image(NewImage(8, 45, rows));
  std::vector<uint16_t> linear = Curves(false);
  SetToneCurves(image.get(), linear);
  image->SetUnsharp(true, false);
  // With 0 as the last argument, 30 of 45 rows are not enough while a whole-image stage is on: the
  // call succeeds but draws nothing and leaves the image dirty.
  EXPECT_EQ(image->ImageProcessing(0, 30, 1, 0), 0);
  EXPECT_EQ(image->GetImage(), nullptr);
  EXPECT_TRUE(image->IsDirty());

  // With 1 the part is drawn all the same. The offscreen already has its full 45 rows, with those
  // from 30 on still zero, and the image stays dirty because the run was not complete.
  EXPECT_EQ(image->ImageProcessing(0, 30, 1, 1), 0);
  const SOffscreen o = Offscreen(image.get());
  ASSERT_EQ(o.height, 45);
  for (long y = 0; y < 45; ++y) {
    const bool drawn = std::any_of(o.At(0, y), o.At(0, y) + 8 * 4, [](uint8_t v) { return v != 0; });
    EXPECT_EQ(drawn, y < 30) << "row " << y;
  }
  EXPECT_TRUE(image->IsDirty());

  EXPECT_EQ(image->ImageProcessing(0, 45, 1, 0), 0);
  EXPECT_FALSE(image->IsDirty());
}

// ---- read-outs ---------------------------------------------------------------------------------

TEST_F(CImageRendering, HistogramsAndPixels) {
  const short W = 6, H = 4;
  const Bytes rows = Pattern(W, H);
  std::vector<uint16_t> linear = Curves(false);
  std::unique_ptr<CImage> image(NewImage(W, H, rows));
  SetToneCurves(image.get(), linear);
  image->SetColorSetting(kColorSettingNone, false, nullptr, nullptr);
  // Linear histogram curves leave the values as they are, so the read-outs can be compared with
  // means taken straight from the degamma table.
  image->SetHistCurve(linear.data(), linear.data() + 65536, linear.data() + 2 * 65536);
  ASSERT_EQ(image->ImageProcessing(0, H, 1, 1), 0);

  unsigned long m[256], r[256], g[256], b[256];
  image->GetHistogram(Rect{0, 0, H, W}, m, r, g, b);
  EXPECT_TRUE(std::equal(m, m + 256, g)) << "in colour the master counts green";
  EXPECT_FALSE(std::equal(r, r + 256, g));

  const uint16_t* d16 = UImage::GetDefDegammaCurve16();
  // The expected read-out: for each channel the high bytes are summed and divided with the
  // fraction dropped, then packed with red on top. Values of 10, 11, 11 and 11 sum to 43 and give
  // 10, not 11.
  auto mean = [&](long x0, long y0, long w, long h) {
    unsigned long sum[3] = {};
    for (long y = y0; y < y0 + h; ++y)
      for (long x = x0; x < x0 + w; ++x)
        for (int c = 0; c < 3; ++c) sum[c] += d16[rows[(size_t(y) * W + x) * 3 + c]] >> 8;
    const unsigned long n = static_cast<unsigned long>(w * h);
    return (sum[0] / n) << 16 | (sum[1] / n) << 8 | sum[2] / n;
  };
  EXPECT_EQ(image->GetPixel(1, 1, 2, 2), mean(1, 1, 2, 2));
  EXPECT_EQ(image->GetPixel(2, 0, 1, 1), mean(2, 0, 1, 1));
  // Continues from the last GetPixel, one column to the right of column 2, so no other read may
  // come between the two.
  EXPECT_EQ(image->NextPixel(), mean(3, 0, 1, 1));
  // Areas reaching past the image count what lies inside; wholly outside, nothing.
  EXPECT_EQ(image->GetPixel(W - 1, H - 1, 4, 4), mean(W - 1, H - 1, 1, 1));
  EXPECT_EQ(image->GetPixel(W + 3, 0, 2, 2), 0u);
  image->GetHistogram(Rect{short(H + 1), 0, short(H + 5), W}, m, r, g, b);
  EXPECT_TRUE(std::all_of(m, m + 256, [](unsigned long v) { return v == 0; }));
  // Starts above and to the left of the image, leaving the 2 x 2 pixels at the top left corner to
  // be counted.
  image->GetHistogram(Rect{-3, -3, 2, 2}, m, r, g, b);
  EXPECT_FALSE(std::all_of(m, m + 256, [](unsigned long v) { return v == 0; }));

  image->ConvertColor(kColorModeGray, false);
  image->ImageProcessing(0, H, 1, 1);
  image->GetHistogram(Rect{0, 0, H, W}, m, r, g, b);
  EXPECT_TRUE(std::equal(m, m + 256, r) && std::equal(m, m + 256, g) && std::equal(m, m + 256, b));
  const unsigned long grey = image->GetPixel(0, 0, 1, 1);
  // Multiplying by 0x010101 repeats the low byte in all three channels, so 0x5A would have to read
  // 0x5A5A5A.
  EXPECT_EQ(grey, (grey & 0xFF) * 0x010101u);
}

// ---- whole-image stages against their libraries -----------------------------------------------

TEST_F(CImageRendering, ColourRestorationMeasuresTheSelection) {
  const short W = 40, H = 30;
  std::vector<uint16_t> linear = Curves(false);
  const Bytes rows = Pattern(W, H);
  const Bytes finished = Finished(W, H, rows, linear);
  std::unique_ptr<CImage> image = Toned(W, H, rows, linear);
  image->SetSelectInfo(TRect<double>(5, 4, 25, 20));  // left, top, right, bottom
  // The true argument runs the image at once, so there is no separate processing call before the
  // picture is compared.
  image->SetVEXAC(kVexaCHigh, true, 1);
  ASSERT_NE(image->GetVEXACInfo(), nullptr);
  EXPECT_EQ(Picture(image.get()), finished) << "the analysis leaves the pixels";

  StReadParamFile param;
  Bytes block(kVEXACBlockSize);
  const uint16_t flags[2] = {0, 0};
  // The area is 25 - 5 = 20 wide and 20 - 4 = 16 high, but the row length stays that of the whole
  // picture, 120 bytes, so that the analysis steps from row to row correctly.
  const tagVEXAC_AREA_INFO area{20, 16, uint32_t(W * 3), 0, 3, 8};
  // The pixels start at row 4, column 5, byte 4 * 120 + 5 * 3 = 495. They come from the finished
  // picture and not from the raw rows.
  ASSERT_EQ(VEXACInciry(param.GetData(), param.GetDataSize(), CImage::GetDeviceName(), flags, block.data(), 2, &area,
                        finished.data() + 4 * W * 3 + 5 * 3),
            0u);
  EXPECT_EQ(Bytes(image->GetVEXACInfo(), image->GetVEXACInfo() + kVEXACBlockSize), block);
}

TEST_F(CImageRendering, TheUnsharpMaskOverTheFinishedRows) {
  const short W = 32, H = 24;
  std::vector<uint16_t> linear = Curves(false);
  const Bytes rows = Pattern(W, H);
  const Bytes expected = Finished(W, H, rows, linear);

  // The reference: the whole image handed over in one band, then flushed.
  StReadParamFile param;
  tagAUSM_IMAGE_INFO in{uint32_t(W), uint32_t(W * 3), uint32_t(H), 75, 75, 3, 8}, out = in;
  const tagAUSM_PARAM selector{0, 2, 0, 0, 0, 1};
  ASSERT_EQ(AusmInit(param.GetData(), param.GetDataSize(), CImage::GetDeviceName(), &selector, &in, &out), 0);
  Bytes source = expected, result;
  Bytes chunk(source.size());
  ASSERT_EQ(AusmExec(source.data(), uint32_t(source.size()), &in, chunk.data(), uint32_t(chunk.size()), &out), 0);
  // The engine may return fewer rows than it was given, so out.lines decides how much of the chunk
  // is valid.
  result.insert(result.end(), chunk.begin(), chunk.begin() + out.lines * W * 3);
  // Calls with no input lines fetch the rows still held back. The guard ends the loop after at
  // most 24 calls if the engine stops delivering, and the size check below then fails in place of
  // an endless loop.
  for (int guard = 0; result.size() < source.size() && guard < H; ++guard) {
    in.lines = 0;
    ASSERT_EQ(AusmExec(source.data(), uint32_t(W * 3), &in, chunk.data(), uint32_t(chunk.size()), &out), 0);
    result.insert(result.end(), chunk.begin(), chunk.begin() + out.lines * W * 3);
  }
  // The calls carry no handle, so the engine's state is shared. It is closed here before the image
  // starts its own mask.
  AusmEnd();
  ASSERT_EQ(result.size(), source.size());
  // If the mask changed nothing, the comparison at the end would also pass for an image that left
  // the mask out.
  ASSERT_NE(result, expected) << "the mask changes these pixels";

  std::unique_ptr<CImage> image = Toned(W, H, rows, linear);
  image->SetUnsharp(true, false);
  EXPECT_EQ(image->ImageProcessing(0, H, 1, 1), 0);
  EXPECT_EQ(Picture(image.get()), result);
}

// The searches that stand in for the multiple-document mode find nothing; the photo search
// still offers the whole image.
TEST_F(CImageRendering, WithTheStandInSearchesNothingIsFound) {
  std::unique_ptr<CImage> image(NewImage(40, 30, Pattern(40, 30)));
  TArray<SPoly> crops;
  EXPECT_EQ(image->DoBlockSelection(&crops), -20015);
  EXPECT_EQ(crops.GetCount(), 0);
  // Starts at 7 so that the 0 expected below must have been written by the search.
  unsigned long count = 7;
  // The error and the crop come together: the count stays 0 for documents found, while the array
  // receives one entry covering the whole image.
  EXPECT_EQ(image->DoSearchOnImage(&crops, &count), -20015);
  EXPECT_EQ(count, 0u);
  ASSERT_EQ(crops.GetCount(), 1);
  SPoly whole{};
  // Items are numbered from 1, so this is the first and only crop.
  crops.FetchItemAt(1, whole);
  EXPECT_EQ(whole.bounds, TRect<double>(0, 0, 40, 30));
  EXPECT_TRUE(image->GetSkipAdjustImageFlag());
}

}  // namespace
