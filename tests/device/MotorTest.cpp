// The motor on the simulated carriage: a move of k steps travels k steps at every resolution
// of both connections, a move shorter than its ramps is fed nothing, the return move stops at
// home, and a motor that never stops or a carriage never home end in 180 and 176 without
// waiting the minute out in real time.
#include <chrono>

#include "CalibrationProcedure.h"
#include "DriverFixture.h"

namespace {

// Drives the motor through ScanObj and checks the result on the simulated carriage, by its
// position and by the registers the move left behind. Tests open the scanner first, then move, and
// a test that needs a way back moves out before it turns a fault on. Long waits pass on the
// virtual clock, while the real time is bounded separately. The simulator's faults stay on until
// they are switched off, so a test clears them itself.
class Motor : public DriverFixture {
 protected:
  // Direction 1 goes away from home and 0 goes back; the other arguments stay the same for all the
  // moves made through here.
  int Move(SInt32 steps, SInt32 direction, SInt32 resolution) {
    return ScanObj.MoveMotor(steps, direction, resolution, 0, 1, 0, &gMotorCommFlag, 24);
  }
  // The feed distance is spread over three registers, highest part in 3Dh.
  static UInt32 FeedRegister() {
    return UInt32(KoraSim::Register(0x3D)) << 16 | UInt32(KoraSim::Register(0x3E)) << 8 | KoraSim::Register(0x3F);
  }
  static double RealSeconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
  }
};

TEST_F(Motor, AMoveTravelsItsStepsAtEveryResolution) {
  for (UInt8 connection : {UInt8(2), UInt8(1)}) {
    SCOPED_TRACE(connection == 1 ? "USB 1.1" : "USB 2.0");
    if (api_wDrvStatus & 1) TerminateDriver();
    CloseScannerEx();
    mParams.connection = connection;
    KoraSim::Reset(mParams);
    Open();
    for (SInt32 res : {2400, 1200, 600, 300, 150, 75}) {
      for (SInt32 k : {1024, 2024, 4096}) {  // and half of each: never shorter than the ramps
        // Each length starts from home, so the travel of one pass does not add to the next.
        ASSERT_EQ(HomeSensor(), 0);
        SInt32 from = KoraSim::CarriagePosition();
        ASSERT_EQ(Move(k, 1, res), 0) << res << " dpi";
        EXPECT_EQ(KoraSim::CarriagePosition() - from, k) << res << " dpi, " << k << " steps forward";
        ASSERT_EQ(Move(k / 2, 0, res), 0);
        EXPECT_EQ(KoraSim::CarriagePosition() - from, k - k / 2) << res << " dpi, " << k / 2 << " steps back";
      }
    }
  }
}

TEST_F(Motor, AMoveShorterThanItsRampsIsFedNothing) {
  Open();
  SInt32 from = KoraSim::CarriagePosition();
  // 300 dpi on USB 2.0: a 28-entry slope and fast step type 1, so the ramps take 56 steps.
  ASSERT_EQ(Move(10, 1, 300), 0);
  // 10 steps less 56 for the ramps would be negative, so the feed is held at 0. The carriage still
  // travels the whole 56, more than was asked for.
  EXPECT_EQ(FeedRegister(), 0u) << "not a wrapped-round 18-bit distance";
  EXPECT_EQ(KoraSim::CarriagePosition() - from, 56) << "the ramps alone";
  // 157 - 56 leaves 101 to feed, which is raised to 102.
  ASSERT_EQ(Move(157, 1, 300), 0);
  EXPECT_EQ(FeedRegister(), 102u) << "an odd feed of 101 is made even";
}

TEST_F(Motor, ARefusedResolutionOrSlopeLoadFailsTheMove) {
  Open();
  KoraSim::ClearLog();
  // 100 dpi is not among the resolutions a move supports.
  EXPECT_EQ(Move(1000, 1, 100), 161);
  EXPECT_TRUE(RegisterWrites().empty()) << "refused before any register";
  KoraSim::FailWrites(1, KoraSim::kForever);
  EXPECT_EQ(Move(1000, 1, 600), 155) << "the slope tables did not reach the chip";
  EXPECT_EQ(ScanObj.MoveMotor_atTbl0(SInt32(kReturnSteps), 1, 24), 155);
  KoraSim::ClearFaults();
  // The failed loads must not leave the flag changed, or later register writes would not reach the
  // chip; the move below confirms it.
  EXPECT_EQ(gCommFlag, 1) << "register writes go to the chip again";
  EXPECT_EQ(Move(1000, 1, 600), 0);
}

TEST_F(Motor, SlopeTablesAndStepRegisters) {
  Open();
  const UInt16 table[6] = {900, 800, 700, 600, 500, 400};
  KoraSim::ClearLog();
  // Only the first table is given. The null ones take its entries, so all three addresses in the
  // chip hold the same slope.
  ASSERT_EQ(ScanObj.SetScanSlopeTable(table, 6, nullptr, 0, nullptr, 0), 1);
  for (int t = 0; t < 3; ++t) {
    UInt8 bytes[12];
    ASSERT_TRUE(KoraSim::PeekMemory(UInt32(ScanObj.SlopeAddress(t)) * 32, bytes, sizeof bytes));
    EXPECT_EQ(bytes[0] | bytes[1] << 8, 900) << "table " << t;
    EXPECT_EQ(bytes[10] | bytes[11] << 8, 400) << "table " << t;
  }
  // The registers count the six entries in pairs, hence 3.
  for (UInt8 reg : {UInt8(0x21), UInt8(0x24), UInt8(0x69)}) EXPECT_EQ(KoraSim::Register(reg), 3) << std::hex << int(reg);
  EXPECT_EQ(ScanObj.LastStepsSlopeTable(table, 0), 0);
  EXPECT_EQ(ScanObj.LastStepsSlopeTable(table, 6), 400);
  EXPECT_EQ(ScanObj.CountStepsSlopeTable(table, 6), 3900u);

  KoraSim::PokeRegister(0x5E, 0xE5);
  ScanObj.WriteRegister(0x5E, 0xE5);
  // The high digit E must survive the write; only the low digit changes, to 2 for 0 and to 8 for
  // 40.
  ASSERT_EQ(ScanObj.SetScanStopTimes(0), 1);
  EXPECT_EQ(KoraSim::Register(0x5E), 0xE2);
  ASSERT_EQ(ScanObj.SetScanStopTimes(40), 1);
  EXPECT_EQ(KoraSim::Register(0x5E), 0xE8);

  // Starts at 7, so the 0 below shows that the count is written even when the transfer fails.
  UInt16 out = 7;
  KoraSim::FailWrites(1);
  EXPECT_EQ(ScanObj.SetSlopeTable(ScanObj.SlopeAddress(0), table, 6, &out), 0) << "the transfer's result";
  EXPECT_EQ(out, 0);
  KoraSim::ClearFaults();
}

TEST_F(Motor, TheReturnMoveStopsAtHomeAndTheFarMoveJustPastTheSensor) {
  Open();
  ASSERT_EQ(Move(6000, 1, 300), 0);
  ASSERT_EQ(ScanObj.MoveMotor_atTbl0(SInt32(kReturnSteps), 1, 24), 0);
  EXPECT_EQ(KoraSim::CarriagePosition(), KoraSim::kHomeStop);
  EXPECT_EQ(KoraSim::Register(0x41) & 0x09, 0);
  int home = 0;
  ASSERT_EQ(ScanObj.CarriageHome(&home), 0);
  EXPECT_EQ(home, 1);
  // Positions from 0 up lie off the home sensor. The limit of 24 shows that the move ended at the
  // sensor's release and did not run on.
  ASSERT_EQ(FarSensor2(300), 0);
  EXPECT_GE(KoraSim::CarriagePosition(), 0) << "off the home sensor";
  EXPECT_LT(KoraSim::CarriagePosition(), 24) << "stopped as it released";
  ASSERT_EQ(ScanObj.GetHomeSensor(&home), 0);
  EXPECT_EQ(home, 0);
}

TEST_F(Motor, AMotorThatNeverStopsEndsIn180) {
  Open();
  KoraSim::MotorStuck(true);
  auto real = std::chrono::steady_clock::now();
  UInt64 before = KoraClockMicros();
  EXPECT_EQ(ScanObj.WaitEnddingFastMotorProc(), 180);
  // A full minute in microseconds of virtual time; the real time is bounded at 3 seconds below.
  EXPECT_GE(KoraClockMicros() - before, 60000000u);
  EXPECT_EQ(Move(1000, 1, 300), 180) << "a move waits for the one before it";
  EXPECT_LT(RealSeconds(real), 3.0);
  KoraSim::MotorStuck(false);
}

TEST_F(Motor, ACarriageNeverHomeEndsIn176) {
  Open();
  ASSERT_EQ(Move(2000, 1, 300), 0);
  // Only the sensor's report is suppressed. The carriage still moves, so the position can show
  // that the way back was driven.
  KoraSim::CarriageNeverHome(true);
  auto real = std::chrono::steady_clock::now();
  EXPECT_EQ(ScanObj.WaitHomeSensor(), 176);
  EXPECT_EQ(HomeSensor(), 176) << "the move back ended without the sensor reporting home";
  EXPECT_EQ(KoraSim::CarriagePosition(), KoraSim::kHomeStop) << "the carriage did go back";
  EXPECT_LT(RealSeconds(real), 3.0);
  TerminateDriver();
  CloseScannerEx();
  // Open() would assert success, so the steps are taken singly: the driver still starts, and the
  // scanner's initialisation alone fails.
  Find();
  EXPECT_EQ(InitializeScanner(), 0);
  EXPECT_EQ(Status(), 176);
  KoraSim::CarriageNeverHome(false);
}

}  // namespace
