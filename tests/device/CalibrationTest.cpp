// The calibration procedure's moves and lamp tuning: the binary search step, the tuning on the
// white strip and in the dark, the boundary found in a band, and the defaults.
#include <algorithm>
#include <cstring>

#include "CalibrationProcedure.h"
#include "DriverFixture.h"

namespace {

TEST(CheckPeak, StepsTowardsTheWindow) {
  struct Case {
    UInt16 value, low, high;
    UInt8 peak;
    int in;
    UInt16 value2, low2, high2;
  };
  const Case cases[] = {
      {100, 23, 80, 200, 0, 110, 100, 80},     // too dark, high below: on past the value
      {100, 23, 300, 200, 0, 200, 100, 300},   // too dark: halfway up
      {100, 23, 300, 245, 1, 100, 23, 300},    // in the window at either end
      {100, 23, 300, 250, 1, 100, 23, 300},
      {100, 23, 300, 244, 0, 200, 100, 300},
      {100, 23, 300, 251, 0, 61, 23, 100},     // too bright: halfway down
      {100, 140, 300, 255, 0, 80, 140, 100},   // too bright, low above: on below the value
  };
  for (const Case& c : cases) {
    UInt16 v = c.value, lo = c.low, hi = c.high;
    EXPECT_EQ(check_peak(&v, &lo, &hi, c.peak), c.in) << c.value << " " << int(c.peak);
    EXPECT_EQ(v, c.value2) << c.value << " " << int(c.peak);
    EXPECT_EQ(lo, c.low2);
    EXPECT_EQ(hi, c.high2);
  }
}

TEST(SearchTheBoundary, TheFirstLineBrightAcrossIsTheEdge) {
  const UInt16 w = 20, stride = 3 * w + 6, lines = 50;
  std::vector<UInt8> band(size_t(stride) * lines, 10);
  for (UInt16 y = 12; y < lines; ++y) std::memset(&band[size_t(y) * stride + w + 2], 240, w);
  band[size_t(13) * stride + w + 2 + 5] = 20;  // a dark speck further on does not matter
  band[size_t(11) * stride + w + 2] = 240;     // one bright sample is not a bright line
  gMaxGreen = 247;
  ASSERT_EQ(ScanObj.GetOpticalResolution(), 600) << "a controller without defaults";
  ScanObj.SetConfig(nullptr, 0);
  std::vector<RegRec> image(kControllerRegisters, RegRec{0, 1});
  image[0x05].value = 0x40;
  ScanObj.SetConfig(image.data(), kControllerRegisters);
  EXPECT_EQ(SearchTheBoundary(band.data(), w, stride, lines, 0), 0);
  EXPECT_EQ(gDeviceExtension.wBoundaryStep, 96);
  EXPECT_EQ(gDeviceExtension.wBoundaryCopy, 96);
  std::fill(band.begin(), band.end(), 10);
  EXPECT_EQ(SearchTheBoundary(band.data(), w, stride, lines, 0), 177);

  gDeviceExtension.wXResolution = 150;
  SetDefaultParam(300);
  EXPECT_EQ(gDeviceExtension.wXResolution, 150);
  SetDefaultParam(600);
  EXPECT_EQ(gDeviceExtension.wXResolution, 600);
}

class Tuning : public DriverFixture {
 protected:
  void SetUp() override {
    DriverFixture::SetUp();
    Open();
    gDoCaliXRes = 1200;
    gDoCaliBPP = 24;
    gLinePeriod = 14253;
    for (int c = 0; c < 3; ++c) gLampOffReg[2 * c + 1] = 0;
    gDeviceExtension.wColorMode = 4;
    KoraSim::ClearLog();
  }
  // The on-times written to the sensor, in order, for one colour (0 red, 1 green, 2 blue).
  static std::vector<UInt16> OnTimes(int colour) {
    std::vector<UInt16> out;
    auto writes = RegisterWrites();
    for (size_t i = 0; i + 1 < writes.size(); ++i)
      if (writes[i].first == 0x10 + 2 * colour && writes[i + 1].first == 0x11 + 2 * colour)
        out.push_back(UInt16(writes[i].second << 8 | writes[i + 1].second));
    return out;
  }
};

TEST_F(Tuning, OnTheStripEachLEDEndsInTheWindow) {
  ASSERT_EQ(FarSensor2(FarSenRes), 0);
  ASSERT_EQ(ScanObj.MoveMotor(gDeviceExtension.wBoundaryStep + 140, 1, 300, 0, 1, 0, &gMotorCommFlag, 24), 0);
  KoraSim::ClearLog();
  ASSERT_EQ(LampOnTimeTuning(), 0) << int(Status());
  for (int c = 0; c < 3; ++c) {
    std::vector<UInt16> on = OnTimes(c);
    ASSERT_FALSE(on.empty());
    EXPECT_EQ(on.front(), 5304) << "a first tuning starts in the middle of 23..10586";
    EXPECT_EQ(gLampOffReg[2 * c], 23);
    EXPECT_EQ(gLampOffReg[2 * c + 1], on.back());
    EXPECT_GE(wpeak[c], 245);
    EXPECT_LE(wpeak[c], 250);
  }
  EXPECT_EQ(gMaxGreen, wpeak[1]);
  // The tuned on-times give the window on the strip by the sensor's own measure.
  KoraSim::PokeRegister(0x03, 0x10);
  EXPECT_EQ(KoraSim::SensorValue(1, KoraSim::kStripValue) >> 8, wpeak[1]);

  // At 600 dpi the longest on-time is the shortest line period of those resolutions less 1:
  // an earlier on-time beyond it starts the search at that bound, and no step passes it.
  gDoCaliXRes = 600;
  gLinePeriod = 7126;
  for (int c = 0; c < 3; ++c) gLampOffReg[2 * c + 1] = 9000;
  KoraSim::ClearLog();
  ASSERT_EQ(LampOnTimeTuning(), 0) << int(Status());
  for (int c = 0; c < 3; ++c) {
    std::vector<UInt16> on = OnTimes(c);
    ASSERT_FALSE(on.empty());
    EXPECT_EQ(on.front(), 5294);
    EXPECT_LE(*std::max_element(on.begin(), on.end()), 5294);
  }
}

// In the dark frame no on-time is long enough: the search is held within 23 and the line
// period, and after fifteen rounds the tuning fails with the lamp off.
TEST_F(Tuning, InTheDarkTheSearchStaysInRangeAndFails) {
  ASSERT_EQ(FarSensor2(FarSenRes), 0);
  ASSERT_LT(KoraSim::CarriagePosition(), KoraSim::kStripStart);
  KoraSim::ClearLog();
  EXPECT_EQ(LampOnTimeTuningforColor(), 178);
  for (int c = 0; c < 3; ++c) {
    std::vector<UInt16> on = OnTimes(c);
    EXPECT_EQ(on.size(), 16u) << "the start and fifteen rounds";
    for (UInt16 t : on) {
      EXPECT_GE(t, 23);
      EXPECT_LE(t, 10586);
    }
    EXPECT_GE(on.back(), 10580) << "pushed towards the longest on-time";
  }
  EXPECT_EQ(KoraSim::Register(0x03) & 0x10, 0) << "the lamp is left off";
}

TEST_F(Tuning, ACalibrationScanThatNeverStartsFailsWith155) {
  for (int knob = 0; knob < 2; ++knob) {
    KoraSim::ScanNeverStarts(knob == 0);
    KoraSim::FIFOStalled(knob == 1);
    UInt64 before = KoraClockMicros();
    EXPECT_EQ(LampOnTimeTuningforColor(), 155) << knob;
    EXPECT_GE(KoraClockMicros() - before, 60000000u);
    EXPECT_EQ(KoraSim::Register(0x03) & 0x10, 0);
    KoraSim::ClearFaults();
    ScanObj.StopScan_forCalib(0);
  }
  std::vector<UInt8> big(dwScanBufferSize + 1);
  EXPECT_EQ(ScanObj.GetRawImage(big.data(), UInt32(big.size())), 0) << "more than the image buffer holds";
}

TEST_F(Tuning, HomeSensorAtHomeDoesNotMove) {
  ASSERT_EQ(HomeSensor(), 0);
  KoraSim::ClearLog();
  ASSERT_EQ(HomeSensor(), 0);
  EXPECT_TRUE(Commands(0x83, -1).size() < 10u) << "it only read the sensor";
  EXPECT_EQ(KoraSim::CarriagePosition(), KoraSim::kHomeStop);
}

}  // namespace
