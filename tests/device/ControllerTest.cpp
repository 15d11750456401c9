// The controller object against the simulated scanner: register defaults and the memory
// layout they imply, sending the register set, the chip-initialised check, GPIO pins and the
// power sequence, the clock, the front end, the sensor and lamp, and the register dump names.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "DriverFixture.h"
#include "RegisterDump.h"

namespace {

// Opens its own controller object on the simulated scanner. The tests share two driver globals:
// gCommFlag, where 1 sends register writes to the chip and 0 collects them in the cache, and
// PowerControlerFlag, which remembers whether the power sequence has run.
class Controller : public DriverFixture {
 protected:
  void SetUp() override {
    DriverFixture::SetUp();
    ASSERT_EQ(mChip.OpenDevice(KORA_USB_ACCESS_BUNDLE), 1);
    gCommFlag = 1;
    PowerControlerFlag = 0;
    // Cleared last, so the traffic of opening the device does not count in a test that expects an
    // empty log.
    KoraSim::ClearLog();
  }
  void TearDown() override {
    mChip.CloseDevice();
    // A failed ASSERT can leave a test while gCommFlag is still 0; restoring it here keeps that
    // out of the next test.
    gCommFlag = 1;
    DriverFixture::TearDown();
  }
  // A register image with flags set for every register.
  static std::vector<RegRec> Image(UInt8 r05) {
    // Value 0, flags 1. A register whose flags are 0 is not part of the set that SendAllRegister
    // sends.
    std::vector<RegRec> image(kControllerRegisters, RegRec{0, 1});
    image[0x05].value = r05;
    return image;
  }
  ScanCtrl mChip;
};

TEST_F(Controller, TheDefaultsSetTheMemoryLayout) {
  struct Case {
    UInt8 r05;
    SInt32 optical, afe;
    UInt16 gamma[3], shading[3], slope;
  };
  // The top two bits of register 05h select 600, 1200 or 2400 dpi and the next two the front end's
  // 12, 14 or 16 bits: 0x90 is 0x80 + 0x10, so 2400 dpi and 14 bits. The gamma tables lie 0x100
  // apart at 12 bits and 0x400 apart at 14. The shading tables are evenly spaced, so the third
  // address is twice the second.
  const Case cases[] = {
      {0x40, 1200, 12, {0x1100, 0x1200, 0x1300}, {0x0000, 0x0550, 0x0AA0}, 0x1000},
      {0x00, 600, 12, {0x0900, 0x0A00, 0x0B00}, {0x0000, 0x02A0, 0x0540}, 0x0800},
      {0x50, 1200, 14, {0x1100, 0x1500, 0x1900}, {0x0000, 0x0550, 0x0AA0}, 0x1000},
      {0x90, 2400, 14, {0x2000, 0x2400, 0x2800}, {0x0000, 0x0A80, 0x1500}, 0x2000},
      {0x60, 1200, 16, {0x1100, 0x1500, 0x1900}, {0x0000, 0x0550, 0x0AA0}, 0x1000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.r05));
    std::vector<RegRec> image = Image(c.r05);
    ASSERT_EQ(mChip.SetConfig(image.data(), kControllerRegisters), 1);
    EXPECT_EQ(mChip.OpticalResolution(), c.optical);
    EXPECT_EQ(mChip.AFEResolution(), c.afe);
    for (int k = 0; k < 3; ++k) {
      // At 16 bits the gamma addresses are not compared, so those in the 0x60 row have no effect.
      if (c.afe < 16) {
        EXPECT_EQ(mChip.GammaAddress(k), c.gamma[k]);
      }
      EXPECT_EQ(mChip.ShadingAddress(k), c.shading[k]);
    }
    // The five slope tables follow each other at steps of 0x20: at 1200 dpi 0x1000, 0x1020 and so
    // on up to 0x1080.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(mChip.SlopeAddress(i), c.slope + 0x20 * i);
  }

  // The rest of what the defaults give, from a table longer than the cache: only 144 entries
  // are taken.
  std::vector<RegRec> image(200, RegRec{0xEE, 1});
  image[0x01].value = 0x80;
  image[0x02].value = 0x20;
  image[0x05].value = 0x40;
  image[0x18].value = 0x01;
  image[0x1E].value = 0x12;
  image[0x34].value = 0x7E;
  image[0x38].value = 0x4F;
  image[0x39].value = 0xC1;
  image[0x67].value = 0x7F;
  image[0x68].value = 0xC0;
  image[0x6D].value = 0x20;
  image[0x6F].value = 0x20;
  image[0x12].value = 0x0E;
  image[0x13].value = 0x89;
  ASSERT_EQ(mChip.SetConfig(image.data(), 200), 1);
  // 0x8F is 143, the last of the 144 entries, so the table was taken right to the end of the
  // cache.
  EXPECT_EQ(mChip.CachedRegister(0x8F), 0xEE);
  EXPECT_EQ(mChip.CachedRegister(0x02), 0x28) << "the fast-slope bit for the two-table operation";
  EXPECT_TRUE(mChip.IsCIS());
  EXPECT_EQ(mChip.ScanAcceleration(), 2);
  EXPECT_EQ(mChip.LinesPerStep(), 3);
  EXPECT_EQ(mChip.DummyPixels(), 0x7E);
  // Registers 38h and 39h, high byte first: 0x4F and 0xC1 give 0x4FC1. The green on-time below is
  // put together the same way from 12h and 13h.
  EXPECT_EQ(mChip.LinePeriod(), 0x4FC1);
  EXPECT_EQ(mChip.ScanStepMultiplier(), 2u);
  EXPECT_EQ(mChip.FastStepMultiplier(), 4u) << "the fast step type counts at most 2";
  EXPECT_EQ(mChip.GPIO6CurrentControl(), 1u);
  UInt16 r = 0, g = 0, b = 0;
  mChip.GetScanLEDArray(&r, &g, &b);
  EXPECT_EQ(g, 0x0E89);
}

TEST_F(Controller, SendingTheRegisterSetSendsOnlyWhatChangedInOrder) {
  std::vector<RegRec> image = Image(0x40);
  // Takes 0Fh out of the set, so the write to it further down must not show up among those sent.
  image[0x0F].flags = 0;
  mChip.SetConfig(image.data(), kControllerRegisters);
  EXPECT_EQ(mChip.SendAllRegister(nullptr), 0);
  EXPECT_TRUE(RegisterWrites().empty()) << "writes already go to the chip";

  RegRec snapshot[kControllerRegisters];
  // RegisterCache gives the live cache, so the state before the writes has to be copied. Compared
  // with the live cache itself, as at the end of this part, no register would differ and nothing
  // would be sent.
  std::memcpy(snapshot, mChip.RegisterCache(), sizeof snapshot);
  gCommFlag = 0;
  ASSERT_EQ(mChip.WriteRegister(0x38, 0x11), 1);
  ASSERT_EQ(mChip.WriteRegister(0x0F, 0xFF), 1) << "not a register of the set";
  ASSERT_EQ(mChip.WriteRegister(0x03, 0x10), 1);
  ASSERT_EQ(mChip.WriteRegister(0x22, 0x00), 1) << "unchanged: stays out";
  EXPECT_TRUE(RegisterWrites().empty()) << "collected in the cache";
  // The result is 0 whether or not anything was sent, so the log is what tells. The changes go out
  // in register order, 03h before 38h, although 38h was written first. The call also sets
  // gCommFlag back to 1.
  EXPECT_EQ(mChip.SendAllRegister(snapshot), 0);
  EXPECT_EQ(gCommFlag, 1);
  EXPECT_EQ(RegisterWrites(), (std::vector<std::pair<UInt8, UInt8>>{{0x03, 0x10}, {0x38, 0x11}}));
  KoraSim::ClearLog();
  gCommFlag = 0;
  EXPECT_EQ(mChip.SendAllRegister(mChip.RegisterCache()), 0);
  EXPECT_TRUE(RegisterWrites().empty()) << "nothing differs from the snapshot";

  // A configuration: its pairs in order; empty or out of range gives 0.
  UInt8 pairs[] = {0x52, 0x05, 0x34, 0x69};
  // The count is in pairs, not bytes: 2 stands for the four bytes above. Unlike the register set,
  // a configuration keeps the table's order, 52h before 34h.
  RegTable configs[2] = {{2, pairs}, {0, nullptr}};
  mChip.SetScanConfig(configs, 2);
  KoraSim::ClearLog();
  EXPECT_EQ(mChip.WriteConfigTable(0), 1);
  EXPECT_EQ(RegisterWrites(), (std::vector<std::pair<UInt8, UInt8>>{{0x52, 0x05}, {0x34, 0x69}}));
  EXPECT_EQ(mChip.WriteConfigTable(1), 0) << "no pairs";
  EXPECT_EQ(mChip.WriteConfigTable(2), 0);
}

// The fixed set: 01h to 87h, zero, without the registers whose write moves data or starts
// the chip; a failure part-way does not stop it, and the last write gives the result.
TEST_F(Controller, TheFixedRegisterSetWritesZeroFromOneToEightySevenAndAnswersTheLastWrite) {
  const std::vector<UInt8> leftOut = {0x0E, 0x28, 0x3A, 0x3B, 0x3C, 0x41, 0x42, 0x43, 0x44, 0x45, 0x4E, 0x51};
  std::vector<std::pair<UInt8, UInt8>> expected;
  for (int r = 0x01; r <= 0x87; ++r)
    if (std::find(leftOut.begin(), leftOut.end(), r) == leftOut.end()) expected.emplace_back(UInt8(r), 0);
  // 01h to 87h are 135 registers, less the 12 left out.
  ASSERT_EQ(expected.size(), 123u);
  // Nonzero values first, so that reading 0 afterwards proves the write reached the chip.
  for (UInt8 r : {0x13, 0x62, 0x87, 0x5C}) KoraSim::PokeRegister(r, 0xA5);
  EXPECT_EQ(mChip.SetRegData(), 1);
  EXPECT_EQ(RegisterWrites(), expected);
  for (UInt8 r : {0x13, 0x62, 0x87, 0x5C}) EXPECT_EQ(KoraSim::Register(r), 0) << std::hex << int(r);

  // Commands a write takes (a confirmed write asks for its status too); one attempt each.
  size_t commands = 0;
  for (const KoraSim::Transaction& t : KoraSim::Log()) commands += t.kind == KoraSim::Kind::Command;
  ASSERT_EQ(commands % 123, 0u);
  const UInt32 perWrite = UInt32(commands / 123), retries = CtrlWriteRetrySize;
  // With more than one attempt a retry would hide the single failure injected below.
  CtrlWriteRetrySize = 1;
  KoraSim::ClearLog();
  KoraSim::FailCommands(1);
  EXPECT_EQ(mChip.SetRegData(), 1) << "a failed first write";
  EXPECT_EQ(RegisterWrites().size(), 122u);
  EXPECT_EQ(RegisterWrites().front().first, 0x02);
  KoraSim::ClearLog();
  // The first 122 writes take 122 * perWrite commands, so the next command belongs to the last
  // write, 87h. The log then ends with 86h.
  KoraSim::FailCommands(122 * perWrite + 1);
  EXPECT_EQ(mChip.SetRegData(), 0) << "a failed last write";
  EXPECT_EQ(RegisterWrites().size(), 122u);
  EXPECT_EQ(RegisterWrites().back().first, 0x86);
  // A global of the driver: left at 1, it would take the retries away from later tests as well.
  CtrlWriteRetrySize = retries;
  KoraSim::ClearFaults();
}

TEST_F(Controller, TheChipKeepsItsStateWhenRegisterOneHoldsTheSensorAlone) {
  // Bits 10h and 20h may have either value. Without bit 80h, or with 01h, 04h or 40h set beside
  // it, the answer is 154.
  const std::pair<UInt8, int> cases[] = {{0x80, 0},   {0x90, 0},   {0xA0, 0},   {0xB0, 0},
                                         {0x81, 154}, {0xC0, 154}, {0x00, 154}, {0x84, 154}};
  for (auto [value, code] : cases) {
    KoraSim::PokeRegister(0x01, value);
    EXPECT_EQ(mChip.CheckASICInitBit(), code) << std::hex << int(value);
  }
  // With every command failing the register cannot be read, which gives 155 and so stays distinct
  // from a chip that answers but is not initialised.
  KoraSim::FailCommands(1, KoraSim::kForever);
  EXPECT_EQ(mChip.CheckASICInitBit(), 155);
  KoraSim::ClearFaults();
}

TEST_F(Controller, ThePowerSequenceRunsOnceEachWay) {
  EXPECT_EQ(mChip.PowerControler(0), 1);
  EXPECT_TRUE(RegisterWrites().empty()) << "not powered: nothing to switch off";
  KoraSim::PokeRegister(0x7E, 0x31);
  std::vector<RegRec> image = Image(0x40);
  // The cache gets the same value as the chip. Making pin 17 an output clears bit 10h alone, so
  // 0x31 becomes 0x21 and the other bits must survive.
  image[0x7E].value = 0x31;
  mChip.SetConfig(image.data(), kControllerRegisters);
  UInt64 before = KoraClockMicros();
  ASSERT_EQ(mChip.PowerControler(1), 1);
  EXPECT_GE(KoraClockMicros() - before, 200000u) << "two 100 ms waits";
  // Pin 8 is the top bit of 6Dh for data and of 6Fh for direction. Pins 9 and 10 are the two
  // lowest bits of 6Ch and 6Eh, so 0x02 in 6Ch means pin 9 low and pin 10 high.
  EXPECT_EQ(KoraSim::Register(0x6D) & 0x80, 0x80) << "pin 8 high";
  EXPECT_EQ(KoraSim::Register(0x6F) & 0x80, 0x80) << "pin 8 an output";
  EXPECT_EQ(KoraSim::Register(0x6C) & 0x03, 0x02) << "pin 9 low, pin 10 (home sensor) high";
  EXPECT_EQ(KoraSim::Register(0x6E) & 0x03, 0x03);
  EXPECT_EQ(KoraSim::Register(0x6B) & 0x01, 0x01) << "pin 17 high";
  EXPECT_EQ(KoraSim::Register(0x7E), 0x21) << "pin 17 made an output";
  size_t writes = RegisterWrites().size();
  EXPECT_EQ(mChip.PowerControler(1), 1);
  EXPECT_EQ(RegisterWrites().size(), writes) << "already on";
  // Set beforehand so that the 0 found after switching off comes from the power sequence.
  KoraSim::PokeRegister(0x01, 0x80);
  ASSERT_EQ(mChip.PowerControler(0), 1);
  EXPECT_EQ(KoraSim::Register(0x6D) & 0x80, 0);
  EXPECT_EQ(KoraSim::Register(0x6C) & 0x03, 0x01) << "pin 9 high, pin 10 low";
  EXPECT_EQ(KoraSim::Register(0x01), 0) << "the chip uninitialised";
  EXPECT_EQ(PowerControlerFlag, 0u);
}

TEST_F(Controller, GPIOPinsOutOfRangeAndPinThirteen) {
  std::vector<RegRec> image = Image(0x40);
  image[0x7E].value = 0x01;
  image[0x6B].value = 0x42;
  image[0x6F].value = 0x05;
  mChip.SetConfig(image.data(), kControllerRegisters);
  EXPECT_EQ(mChip.SetOutputModeOfGPIO(19), 0);
  EXPECT_EQ(mChip.SetGPIOData(19, 1), 0);
  // This also shows that SetConfig fills the cache without sending anything.
  EXPECT_TRUE(RegisterWrites().empty());
  EXPECT_EQ(mChip.SetOutputModeOfGPIO(0), 1);
  EXPECT_EQ(RegisterWrites(), (std::vector<std::pair<UInt8, UInt8>>{{0x6F, 0x05}})) << "rewritten unchanged";
  KoraSim::ClearLog();
  EXPECT_EQ(mChip.SetOutputModeOfGPIO(13), 1);
  // Pin 13 is bit 4 of 6Eh, hence 0x10. Before that, bit 01h of 7Eh and bit 40h of 6Bh are
  // cleared, while the rest of 6Bh stays: 0x42 becomes 0x02.
  EXPECT_EQ(RegisterWrites(), (std::vector<std::pair<UInt8, UInt8>>{{0x7E, 0x00}, {0x6B, 0x02}, {0x6E, 0x10}}));
}

TEST_F(Controller, TheClockTakesItsSpeedAndOscillator) {
  struct Case {
    SInt32 speed;
    UInt8 r09, usb10;
  };
  // 0x100 is a flag on top of the speed: 0x11E is 0x100 + 30. Both forms of 30 give 0x10 in 09h,
  // but the flag adds bit 80h to USB register 10h, so 0x02 becomes 0x82.
  const Case cases[] = {{0x130, 0x30, 0xC6}, {30, 0x10, 0x02}, {0x11E, 0x10, 0x82}, {24, 0x00, 0x02},
                         {0x128, 0x20, 0x82}, {0x11C, 0x10, 0xA2}, {36, 0x10, 0x52}};
  for (const Case& c : cases) {
    std::vector<RegRec> image = Image(0x40);
    mChip.SetConfig(image.data(), kControllerRegisters);
    ASSERT_EQ(mChip.SetClockSpeed(c.speed), 1);
    EXPECT_EQ(KoraSim::Register(0x09), c.r09) << std::hex << c.speed;
    EXPECT_EQ(KoraSim::USBRegister(0x10), c.usb10) << std::hex << c.speed;
  }
}

TEST_F(Controller, TheFrontEndSensorAndLamp) {
  // Front-end writes reach the chip even while registers collect in the cache.
  gCommFlag = 0;
  // Offsets are stored as magnitude and sign: -5 puts 5 in 20h and 1 in 24h, while 300 is held at
  // 255 with sign 0.
  ASSERT_EQ(mChip.SetAFEOffset(-5, 0, 300), 1);
  gCommFlag = 1;
  EXPECT_EQ(KoraSim::AFERegister(0x20), 5);
  EXPECT_EQ(KoraSim::AFERegister(0x21), 0);
  EXPECT_EQ(KoraSim::AFERegister(0x22), 0xFF) << "a magnitude past 255 is held at 255";
  EXPECT_EQ(KoraSim::AFERegister(0x24), 1);
  EXPECT_EQ(KoraSim::AFERegister(0x25), 0);
  EXPECT_EQ(KoraSim::AFERegister(0x26), 0);
  EXPECT_EQ(mChip.CachedAFERegister(0x20), 5);
  // Setting the gains clears the offset signs, so a negative offset keeps its sign only if it is
  // set after the gains.
  ASSERT_EQ(mChip.SetAFEGain(0x93, 0x94, 0x95), 1);
  EXPECT_EQ(KoraSim::AFERegister(0x24), 0) << "gains return the signs to positive";
  EXPECT_EQ(KoraSim::AFERegister(0x2A), 0x95);
  UInt16 v = 0;
  ASSERT_EQ(mChip.ReadAFERegister(0x29, &v), 1);
  EXPECT_EQ(v, 0x94);

  UInt8 pairs[] = {0x01, 0x3D};
  RegTable modes[2] = {{0, nullptr}, {1, pairs}};
  mChip.SetAFEScanConfig(modes, 2);
  KoraSim::ClearLog();
  // An empty mode counts as success here, whereas WriteConfigTable answers 0 for an empty
  // configuration.
  EXPECT_EQ(mChip.SetAFEMode(SInt32(0)), 1);
  EXPECT_TRUE(RegisterWrites().empty()) << "an empty mode writes nothing";
  EXPECT_EQ(mChip.SetAFEMode(SInt32(1)), 1);
  EXPECT_EQ(KoraSim::AFERegister(0x01), 0x3D);
  EXPECT_EQ(mChip.SetAFEMode(SInt32(2)), 0);

  KoraSim::ClearLog();
  EXPECT_EQ(mChip.SetRGBCISExpoTime(4, 100), 0);
  EXPECT_TRUE(RegisterWrites().empty());
  // Colour 2 is the pair 12h and 13h, the one GetScanLEDArray reports as green.
  EXPECT_EQ(mChip.SetRGBCISExpoTime(2, 0x1234), 1);
  EXPECT_EQ(RegisterWrites(), (std::vector<std::pair<UInt8, UInt8>>{{0x12, 0x12}, {0x13, 0x34}})) << "high byte first";
  EXPECT_EQ(mChip.SetLightPWM(511), 1);
  EXPECT_EQ(KoraSim::Register(0x29), 0xFF);
  EXPECT_EQ(mChip.SetLampOnOff(1), 1);
  EXPECT_EQ(mChip.LampState(), 1) << "the status register reports the lamp";
  EXPECT_EQ(mChip.SetLampOnOff(0), 1);
  EXPECT_EQ(mChip.LampState(), 0);
  EXPECT_EQ(mChip.SetThresHold(0x81, 0x7F), 1);
  EXPECT_EQ(mChip.GetThreshold(), 0x81) << "the threshold is register 2Eh";
}

TEST_F(Controller, RegisterDumpsAreNamedAndTheirLinesFormatted) {
  EXPECT_EQ(GetRegisterData(), "RegTemp.txt");
  EXPECT_EQ(GetRegisterData("StartScan"), "RegTemp_StartScan.txt");
  EXPECT_EQ(GetAFERegisterData("MovMotor"), "AFERegTemp_MovMotor.txt");
  // The prefix, 300 letters and the ending would make 312 characters; the name is held to 199.
  EXPECT_EQ(GetRegisterData(std::string(300, 'x').c_str()).size(), 199u);
  KoraSim::PokeRegister(0x2E, 0x80);
  KoraSim::PokeRegister(0x3D, 0x01);
  KoraSim::PokeRegister(0x3F, 0x2A);
  std::FILE* f = std::tmpfile();
  ASSERT_NE(f, nullptr);
  // The result is the number of characters written, line end included.
  EXPECT_EQ(SaveRegisterData(mChip, 0x2E, f), 15);
  EXPECT_EQ(SaveTriRegisterData(mChip, 0x3D, f), 19);
  // The C library requires repositioning between writing a stream and reading it back.
  std::rewind(f);
  char text[64] = {};
  size_t n = std::fread(text, 1, sizeof text - 1, f);
  std::fclose(f);
  // 3Eh was not set and reads 00, the middle byte of 01002a; the three registers are printed in
  // ascending order.
  EXPECT_EQ(std::string(text, n), "Reg 2e    : 80\nReg 3d-3f : 01002a\n");
}

}  // namespace
