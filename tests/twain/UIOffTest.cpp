// Scanning without user interface: the settings a host that hides the user interface gets, the
// inverted brightness that never reaches the host's own capability, the large-image question,
// film defaults and the tone curve and gamma set handed to the scanner.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "CCapMgr.h"
#include "CIop.h"
#include "CScanner.h"
#include "TwainSession.h"
#include "UTwHelper.h"
#include "tpm.h"

namespace {

constexpr UInt32 kCapColorMode = 0x8001, kCapColorSetting = 0x8013, kCapFrameTop = 0x8016, kCapFrameLeft = 0x8017,
                 kCapFrameBottom = 0x8018, kCapFrameRight = 0x8019, kCapScale = 0x801C, kCapMultiScanMode = 0x8414,
                 kCapDescreen = 0x8417, kCapUnsharpMask = 0x8418, kCapRemoveDust = 0x8012, kCapVexaC = 0x841D,
                 kCapVexaG = 0x841E, kCapFilmMode = 0x841A;

unsigned long Cap(UInt32 id) { return CCapMgr::GetCapValue(id, -1); }

TW_UINT32 Fix32Word(double v) {
  TW_FIX32 f = UTwHelper::FloatToFix32(float(v));
  TW_UINT32 w;
  std::memcpy(&w, &f, 4);
  return w;
}

// The host's GET of a FIX32 one value, as a number.
double HostFix32(TW_UINT16 id) {
  HostCap c(id);
  if (c.Send(MSG_GETCURRENT) != S) return -1;
  TW_UINT32 w = c.Item();
  TW_FIX32 f;
  std::memcpy(&f, &w, 4);
  return UTwHelper::Fix32ToFloat(f);
}

void SetFrame(double width, double height) {
  double edges[4] = {0, 0, height, width};
  const UInt32 ids[4] = {kCapFrameTop, kCapFrameLeft, kCapFrameBottom, kCapFrameRight};
  for (int i = 0; i < 4; ++i) CCapMgr::SetCapValue(ids[i], reinterpret_cast<unsigned long>(&edges[i]), -1);
}

UInt32 AnswerNo(WindowRef, SInt16, void* turns) {
  ++*static_cast<int*>(turns);
  return FOUR_CHAR(" No ");
}

// Entries of the curve a scan without user interface builds, worked out by hand: the device's
// brightness b and contrast c (128 neutral) once, by the brightness and contrast formulas of
// the tone engine, truncated by the identity custom curve, then the default master gamma 1.8
// as N1 (x / N1)^(1 / 1.8), N1 = 65535. Mid-grey 128 is entry 32896, grey 64 entry 16448;
// both lie above the shipped bending points' limit (4096), so no bending applies.
//   b 128, c 128: 32896 -> 44686.7; 16448 -> 30404.6
//   b 155 (lighter: d = 101, y = N1 - x, x' = N1 - d^2 n y / (16384 n + 256 (d - 128) y)):
//     32896 -> 39807 -> 49680.7; 16448 -> 23360 -> 36947.4
//   b 107 (darker; x >= n / 2 moves by (b - 128) n / 256 = -5376; below, b^2 n x / (16384 n +
//     256 (b - 128) x)): 32896 -> 27520 -> 40469.3; 16448 -> 12525 -> 26133.5
//   b 155 then c 175 (f(v) = n v (256 - c)^2 / (c^2 n - 1024 (c - 128) v), mirrored above n / 2):
//     32896 -> 39807.9 -> 51146 -> 57103.3; 16448 -> 23360.6 -> 11378 -> 24775.6
// Applied twice, b 107 would give 36009 for mid-grey.
struct CurvePoints {
  unsigned short midGrey, grey64;
};

std::vector<unsigned short> UserCurve() {
  unsigned short *r = nullptr, *g = nullptr, *b = nullptr;
  CIop::GetIop()->GetScanner()->GetUserGamma(&r, &g, &b);
  if (!r) return {};
  EXPECT_TRUE(r == g && g == b) << "one curve for the three channels";
  return std::vector<unsigned short>(r, r + 65536);
}

class UIOff : public Session {
 protected:
  // The announced image by memory transfer, as a host takes it: the last return code, the
  // image's size in the information.
  TW_UINT16 Scan(TW_IMAGEINFO& info) {
    if (Call(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info) != S) return F;
    std::vector<uint8_t> buffer(1 << 20);
    for (int step = 0; step < 1000; ++step) {
      TW_IMAGEMEMXFER xfer{};
      xfer.Memory.Flags = TWMF_APPOWNS | TWMF_POINTER;
      xfer.Memory.Length = TW_UINT32(buffer.size());
      xfer.Memory.TheMem = reinterpret_cast<TW_MEMREF>(buffer.data());
      const TW_UINT16 rc = Call(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &xfer);
      if (rc != S) return rc;
    }
    return 0xFFFF;
  }
  TW_UINT16 SetResolution(TW_UINT16 id, double dpi) {
    return HostCap(id, TWON_ONEVALUE, OneValue(TWTY_FIX32, Fix32Word(dpi))).Send(MSG_SET);
  }
  std::string CachePath() const { return mRoot.Path("User/Library/Preferences/Vistrana Kora 60/TRVX7741_2.shd"); }
  std::vector<uint8_t> Cache() const {
    std::ifstream f(CachePath(), std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  }
};

TEST_F(UIOff, AHostThatSetsNothingGetsAReflectiveColourScanWithUnsharpMaskAndAskedToClose) {
  Start();
  ASSERT_EQ(Open(), S);
  ASSERT_EQ(Enable(false), S);
  EXPECT_EQ(Cap(ICAP_LIGHTPATH), TWLP_REFLECTIVE);
  EXPECT_EQ(Cap(ICAP_PIXELTYPE), TWPT_RGB);
  EXPECT_EQ(Cap(kCapColorMode), 3u) << "the pixel type's handler ran";
  EXPECT_FALSE(CCapMgr::GetAppSettingFlag(ICAP_PIXELTYPE)) << "the driver's choice is not the host's";
  EXPECT_EQ(Cap(kCapScale), 100u);
  EXPECT_EQ(Cap(kCapDescreen), 0u);
  EXPECT_EQ(Cap(kCapUnsharpMask), 1u);
  EXPECT_EQ(Cap(kCapRemoveDust), 3u);
  EXPECT_EQ(Cap(kCapVexaC), 0u);
  EXPECT_EQ(Cap(kCapVexaG), 0u);
  EXPECT_EQ(Cap(CAP_XFERCOUNT), 1u);
  ASSERT_EQ(KoraDSMMessageCount(), 2);
  EXPECT_EQ(KoraDSMMessageAt(0), MSG_XFERREADY);
  EXPECT_EQ(KoraDSMMessageAt(1), MSG_CLOSEDSREQ);

  ASSERT_EQ(CIop::GetIop()->SetUIOffScanGamma(), 0);
  std::vector<unsigned short> curve = UserCurve();
  ASSERT_EQ(curve.size(), 65536u);
  EXPECT_EQ(curve[32896], 44686);
  EXPECT_EQ(curve[16448], 30404);
}

TEST_F(UIOff, TheDeviceGetsTheInvertedBrightnessAndContrastOnceWhileTheHostKeepsWhatItSet) {
  struct Case {
    double brightness, contrast;  // the host's; below 0 not set
    CurvePoints want;
  };
  const Case cases[] = {
      {100, -1, {49680, 36947}},  // the device gets 255 - 100 = 155
      {148, -1, {40469, 26133}},  // 107
      {100, 80, {57103, 24775}},  // 155 and 175
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "brightness " << c.brightness << " contrast " << c.contrast);
    Start();
    ASSERT_EQ(Open(), S);
    HostCap brightness(ICAP_BRIGHTNESS, TWON_ONEVALUE, OneValue(TWTY_FIX32, Fix32Word(c.brightness)));
    ASSERT_EQ(brightness.Send(MSG_SET), S);
    if (c.contrast >= 0) {
      HostCap contrast(ICAP_CONTRAST, TWON_ONEVALUE, OneValue(TWTY_FIX32, Fix32Word(c.contrast)));
      ASSERT_EQ(contrast.Send(MSG_SET), S);
    }
    for (int enable = 0; enable < 2; ++enable) {
      SCOPED_TRACE(enable ? "second enable" : "first enable");
      ASSERT_EQ(Enable(false), S);
      EXPECT_EQ(HostFix32(ICAP_BRIGHTNESS), c.brightness) << "a GET shows what the host set";
      ASSERT_EQ(CIop::GetIop()->SetUIOffScanGamma(), 0);
      std::vector<unsigned short> curve = UserCurve();
      ASSERT_EQ(curve.size(), 65536u);
      EXPECT_EQ(curve[32896], c.want.midGrey);
      EXPECT_EQ(curve[16448], c.want.grey64);
      ASSERT_EQ(Disable(), S);
    }
    End();
  }
}

TEST_F(UIOff, TheDeviceGetsTheThresholdAsTheHostsQuestionMakesIt) {
  struct Case {
    const char* invertingHost;  // the product that question 11 answers true for
    UInt16 device;
  };
  for (const Case& c : {Case{nullptr, 100}, Case{"session test", 155}}) {
    SCOPED_TRACE(c.invertingHost ? "inverting host" : "plain host");
    tpm::SetInvertThresholdHost(c.invertingHost);
    Start();
    ASSERT_EQ(Open(), S);
    HostCap threshold(ICAP_THRESHOLD, TWON_ONEVALUE, OneValue(TWTY_FIX32, Fix32Word(100)));
    ASSERT_EQ(threshold.Send(MSG_SET), S);
    ASSERT_EQ(Enable(false), S);
    SScanParam param;
    EXPECT_EQ(CIop::GetIop()->GetScanParam(&param), 0);
    EXPECT_EQ(param.threshold, c.device);
    EXPECT_EQ(HostFix32(ICAP_THRESHOLD), 100) << "a GET shows what the host set";
    End();
    tpm::SetInvertThresholdHost(nullptr);
  }
}

// A scan that would describe an empty image or fail in the device is refused where it starts,
// before the scanner hears of it; the open source takes a better SET and scans.
TEST_F(UIOff, AResolutionTheDeviceCannotScanOrAFrameOffTheGlassIsRefusedBeforeTheScan) {
  auto frame = [](float l, float t, float r, float b) {
    TW_FRAME f = {UTwHelper::FloatToFix32(l), UTwHelper::FloatToFix32(t), UTwHelper::FloatToFix32(r),
                  UTwHelper::FloatToFix32(b)};
    return OneValueBytes(TWTY_FRAME, &f, sizeof f);
  };
  struct Case {
    const char* what;
    TW_UINT16 cap;
    Handle (*bad)();
    Handle (*good)();
  };
  static decltype(frame)* makeFrame;
  makeFrame = &frame;
  const Case cases[] = {
      {"x resolution 0", ICAP_XRESOLUTION, [] { return OneValue(TWTY_FIX32, Fix32Word(0)); },
       [] { return OneValue(TWTY_FIX32, Fix32Word(75)); }},
      {"x resolution 99999", ICAP_XRESOLUTION, [] { return OneValue(TWTY_UINT32, 99999); },
       [] { return OneValue(TWTY_UINT32, 150); }},
      {"y resolution 24", ICAP_YRESOLUTION, [] { return OneValue(TWTY_FIX32, Fix32Word(24)); },
       [] { return OneValue(TWTY_FIX32, Fix32Word(25)); }},
      // the fraction counts: 9600 is the range's top
      {"x resolution 9600.5", ICAP_XRESOLUTION, [] { return OneValue(TWTY_FIX32, Fix32Word(9600.5)); },
       [] { return OneValue(TWTY_FIX32, Fix32Word(9600)); }},
      {"y resolution 24.5", ICAP_YRESOLUTION, [] { return OneValue(TWTY_FIX32, Fix32Word(24.5)); },
       [] { return OneValue(TWTY_FIX32, Fix32Word(25.5)); }},
      // the glass is 8.5067 by 11.6933 inches
      {"frame right of the glass", ICAP_FRAMES, [] { return (*makeFrame)(9, 1, 10, 2); },
       [] { return (*makeFrame)(7.5f, 1, 8.5f, 2); }},
      {"frame below the glass", ICAP_FRAMES, [] { return (*makeFrame)(1, 12, 2, 13); },
       [] { return (*makeFrame)(1, 10.5f, 2, 11.5f); }},
      {"frame partly off the glass", ICAP_FRAMES, [] { return (*makeFrame)(0, 0, 1000, 1000); },
       [] { return (*makeFrame)(0, 0, 8.51f, 11.7f); }},  // the whole glass, its size rounded up
      {"empty frame", ICAP_FRAMES, [] { return (*makeFrame)(1, 1, 1, 2); },
       [] { return (*makeFrame)(1, 1, 1.1f, 2); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Start();
    ASSERT_EQ(Open(), S);
    HostCap units(ICAP_UNITS, TWON_ONEVALUE, OneValue(TWTY_UINT16, TWUN_INCHES));
    ASSERT_EQ(units.Send(MSG_SET), S);
    HostCap bad(c.cap, TWON_ONEVALUE, c.bad());
    ASSERT_EQ(bad.Send(MSG_SET), S) << "stored as given";
    KoraSim::ClearLog();
    const int messages = KoraDSMMessageCount();
    EXPECT_EQ(Enable(false), F);
    EXPECT_EQ(HostStatus(), TWCC_BADVALUE);
    EXPECT_EQ(tpm::GetState(), kTwainStateSourceOpen);
    EXPECT_TRUE(KoraSim::Log().empty()) << KoraSim::FormatLog();
    EXPECT_EQ(KoraDSMMessageCount(), messages) << "no transfer announced";

    HostCap good(c.cap, TWON_ONEVALUE, c.good());
    ASSERT_EQ(good.Send(MSG_SET), S);
    ASSERT_EQ(Enable(false), S);
    TW_IMAGEINFO info{};
    ASSERT_EQ(Call(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), S);
    EXPECT_GT(info.ImageWidth, 0);
    EXPECT_GT(info.ImageLength, 0);
    End();
  }

  // Settings that went wrong after the enable are refused at the image information.
  Start();
  ASSERT_EQ(Open(), S);
  ASSERT_EQ(Enable(false), S);
  const ETwainState state = tpm::GetState();
  CCapMgr::SetCapValue(ICAP_XRESOLUTION, 0, TWTY_UINT32);
  TW_IMAGEINFO info{};
  EXPECT_EQ(Call(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), F);
  EXPECT_EQ(HostStatus(), TWCC_BADVALUE);
  EXPECT_EQ(tpm::GetState(), state);
}

TEST_F(UIOff, AnImageOfAHundredMegabytesAsksFirst) {
  struct Case {
    double width, height;
    int questions;
    TW_UINT16 result;
  };
  // Colour: 3 bytes a pixel; 6000 x 5826 is 100.0 MB, 6000 x 5825 99.99 MB.
  for (const Case& c : {Case{6000, 5826, 1, C}, Case{6000, 5825, 0, S}}) {
    SCOPED_TRACE(c.height);
    Start();
    ASSERT_EQ(Open(), S);
    // On the glass: 10208 x 14032 pixels at 1200 dpi.
    CCapMgr::SetCapValue(ICAP_XRESOLUTION, 1200, TWTY_UINT32);
    CCapMgr::SetCapValue(ICAP_YRESOLUTION, 1200, TWTY_UINT32);
    SetFrame(c.width, c.height);
    int questions = 0;
    KoraDialogSetResponder(AnswerNo, &questions);
    EXPECT_EQ(Enable(false), c.result);
    KoraDialogSetResponder(nullptr, nullptr);
    EXPECT_EQ(questions, c.questions);
    End();
  }
}

TEST_F(UIOff, FilmInAModeWithoutItsOwnScanBecomesAMultipleScan) {
  Start();
  ASSERT_EQ(Open(), S);
  CCapMgr::SetCapValue(ICAP_LIGHTPATH, TWLP_TRANSMISSIVE, -1);
  CCapMgr::SetAppSettingFlag(ICAP_LIGHTPATH, true);
  CCapMgr::SetCapValue(kCapFilmMode, 2, -1);
  ASSERT_EQ(Enable(false), S);
  EXPECT_EQ(Cap(kCapFilmMode), 5u);
  EXPECT_EQ(Cap(kCapMultiScanMode), 1u);
}

TEST_F(UIOff, TheGammaSetFollowsTheColourSettingAndTheDatabase) {
  Start();
  ASSERT_EQ(Open(), S);
  ASSERT_EQ(Enable(false), S);
  CIop* iop = CIop::GetIop();

  GammaInfo gi;
  ASSERT_EQ(iop->SetUIOffScanGamma(), 0);
  ASSERT_EQ(iop->MakeUIOffGammaInfo(gi, 0), 0);
  ASSERT_NE(gi.userGamma[0], nullptr);
  ASSERT_NE(gi.stadGamma[0], nullptr) << "the database's colour gamma record";
  EXPECT_EQ(gi.stadGamma[1], gi.stadGamma[0] + 65536);
  EXPECT_EQ(gi.stadGamma[2], gi.stadGamma[0] + 2 * 65536);
  EXPECT_EQ(gi.monitorGamma[0], 1.8);

  // The film light path has no record: the automatic-tone tables stay null (linear).
  CCapMgr::SetCapValue(ICAP_LIGHTPATH, TWLP_TRANSMISSIVE, -1);
  ASSERT_EQ(iop->MakeUIOffGammaInfo(gi, 0), 0);
  for (int c = 0; c < 3; ++c) EXPECT_EQ(gi.stadGamma[c], nullptr);
  CCapMgr::SetCapValue(ICAP_LIGHTPATH, TWLP_REFLECTIVE, -1);

  // Colour setting 1 builds no tone curve: the scanner gets no user curves.
  CCapMgr::SetCapValue(kCapColorSetting, 1, -1);
  ASSERT_EQ(iop->SetUIOffScanGamma(), 0);
  EXPECT_TRUE(UserCurve().empty());
}

// The unsharp mask takes square pixels only. A host that asks for unequal resolutions gets its
// scan without the sharpening it did not ask for; one that asks for the sharpening too is
// refused where the scan starts.
TEST_F(UIOff, UnequalResolutionsScanWithoutTheUnsharpMaskUnlessTheHostAsksForIt) {
  Start();
  ASSERT_EQ(Open(), S);
  ASSERT_EQ(SetResolution(ICAP_XRESOLUTION, 75), S);
  ASSERT_EQ(SetResolution(ICAP_YRESOLUTION, 150), S);
  ASSERT_EQ(Enable(false), S);
  EXPECT_EQ(Cap(kCapUnsharpMask), 0u);
  TW_IMAGEINFO info{};
  ASSERT_EQ(Scan(info), TWRC_XFERDONE) << HostStatus();
  EXPECT_EQ(info.ImageWidth, 75);  // the inch the session's host asks for
  EXPECT_EQ(info.ImageLength, 150);
  End();

  Start();
  ASSERT_EQ(Open(), S);
  ASSERT_EQ(SetResolution(ICAP_XRESOLUTION, 75), S);
  ASSERT_EQ(SetResolution(ICAP_YRESOLUTION, 150), S);
  ASSERT_EQ(HostCap(kCapUnsharpMask, TWON_ONEVALUE, OneValue(TWTY_BOOL, 1)).Send(MSG_SET), S);
  KoraSim::ClearLog();
  EXPECT_EQ(Enable(false), F);
  EXPECT_EQ(HostStatus(), TWCC_BADVALUE);
  EXPECT_TRUE(KoraSim::Log().empty()) << KoraSim::FormatLog();
  ASSERT_EQ(SetResolution(ICAP_YRESOLUTION, 75), S);
  ASSERT_EQ(Enable(false), S);
  EXPECT_EQ(Cap(kCapUnsharpMask), 1u);
  EXPECT_EQ(Scan(info), TWRC_XFERDONE) << HostStatus();
}

// Files cannot grow past a size: a full disk as `ulimit -f` makes one.
class StFileSizeLimit {
 public:
  explicit StFileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &mSaved);
    mSignal = std::signal(SIGXFSZ, SIG_IGN);  // a write past it fails instead
    rlimit limit = mSaved;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~StFileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &mSaved);
    std::signal(SIGXFSZ, mSignal);
  }
  StFileSizeLimit(const StFileSizeLimit&) = delete;
  StFileSizeLimit& operator=(const StFileSizeLimit&) = delete;

 private:
  rlimit mSaved{};
  void (*mSignal)(int) = nullptr;
};

// A calibration cache that cannot be written costs the cache, not the scan; a valid cache is
// only counted: a scan rewrites the count in its header and nothing else.
TEST_F(UIOff, AFullDiskCostsTheCalibrationCacheNotTheScan) {
  constexpr rlim_t kSmallDisk = 64 * 1024;  // less than the cache, more than a small scan's spool
  auto scan = [&](bool full) {
    Start();
    EXPECT_EQ(Open(), S);
    HostCap units(ICAP_UNITS, TWON_ONEVALUE, OneValue(TWTY_UINT16, TWUN_INCHES));
    EXPECT_EQ(units.Send(MSG_SET), S);
    TW_FRAME f = {UTwHelper::FloatToFix32(0), UTwHelper::FloatToFix32(0), UTwHelper::FloatToFix32(0.2f),
                  UTwHelper::FloatToFix32(0.2f)};
    EXPECT_EQ(HostCap(ICAP_FRAMES, TWON_ONEVALUE, OneValueBytes(TWTY_FRAME, &f, sizeof f)).Send(MSG_SET), S);
    EXPECT_EQ(Enable(false), S);
    TW_IMAGEINFO info{};
    TW_UINT16 rc;
    if (full) {
      StFileSizeLimit limit(kSmallDisk);
      rc = Scan(info);
    } else {
      rc = Scan(info);
    }
    const TW_UINT16 status = HostStatus();
    End();
    EXPECT_EQ(rc, TWRC_XFERDONE) << "condition " << status;
    return rc;
  };
  scan(true);
  EXPECT_LE(Cache().size(), kSmallDisk) << "no cache cut short";

  std::filesystem::remove(CachePath());
  ASSERT_EQ(scan(false), TWRC_XFERDONE);
  const std::vector<uint8_t> made = Cache();
  ASSERT_EQ(made.size(), 429044u) << "the five USB 2.0 modes";
  ASSERT_EQ(scan(true), TWRC_XFERDONE);
  std::vector<uint8_t> counted = Cache();
  ASSERT_EQ(counted.size(), made.size());
  EXPECT_EQ(counted[38], made[38] + 1) << "the scan count";
  counted[38] = made[38];
  EXPECT_TRUE(counted == made) << "nothing else changed";
}

}  // namespace
