// The simulated scanner's mechanics and scan engine, programmed register by register: the
// carriage on the tick clock, the image FIFO, the row layouts and the chip's processing, and
// the push buttons.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "KoraClock.h"
#include "KoraSim.h"

namespace {

// The descriptor BusOpen accepts: three marker bytes of FFh, then the vendor and product ids, each
// low byte first.
SScannerUSBDesc Desc() {
  return {{0xFF, 0xFF, 0xFF}, {UInt8(KoraSim::kVendorID), UInt8(KoraSim::kVendorID >> 8)},
          {UInt8(KoraSim::kProductID), UInt8(KoraSim::kProductID >> 8)}, 0};
}

class Chip : public ::testing::Test {
 protected:
  void SetUp() override {
    // The virtual clock goes on before the chip is reset and opened, so that the whole test runs
    // on simulated time, moved by KoraClockAdvanceMicros and by the bus traffic itself. TearDown
    // closes the device first and then gives the real clock back.
    KoraClockUseVirtual(true);
    KoraSim::Reset();
    SScannerUSBDesc d = Desc();
    UInt16 version = 0;
    mContext = KoraSim::BusOpen(&d, &version);
    ASSERT_NE(mContext, nullptr);
  }
  void TearDown() override {
    KoraSim::BusClose(mContext);
    KoraClockUseVirtual(false);
  }
  // Sends one vendor write and reports whether the bus took it. Empty data goes out as a null
  // pointer with length zero.
  bool Out(UInt16 value, UInt16 index, std::vector<UInt8> data) {
    CommandBlock b{kUSBVendorOut, kUSBVendorRequest, value, index, UInt16(data.size()),
                   data.empty() ? nullptr : data.data()};
    return KoraSim::BusCommand(mContext, &b) == 0;
  }
  // Value 83h carries register and value pairs; a single byte, as Read sends it, just selects a
  // register.
  bool Write(UInt8 reg, UInt8 value) { return Out(0x83, 0, {reg, value}); }
  // High byte at reg, low byte at the next one: 6000 (1770h) to 38h leaves 17h in 38h and 70h in
  // 39h.
  void Write16(UInt8 reg, UInt16 v) {
    ASSERT_TRUE(Write(reg, UInt8(v >> 8)));
    ASSERT_TRUE(Write(UInt8(reg + 1), UInt8(v)));
  }
  // The same order over three registers: 20000 (004E20h) to 3Dh gives 00h, 4Eh and 20h.
  void Write24(UInt8 reg, UInt32 v) {
    ASSERT_TRUE(Write(reg, UInt8(v >> 16)));
    Write16(UInt8(reg + 1), UInt16(v));
  }
  UInt8 Read(UInt8 reg) {
    // EEh is a filler, so a read that stored nothing does not pass for a plausible zero.
    UInt8 v = 0xEE;
    EXPECT_TRUE(Out(0x83, 0, {reg}));
    CommandBlock b{kUSBVendorIn, kUSBVendorRequest, 0x84, 0, 1, &v};
    EXPECT_EQ(KoraSim::BusCommand(mContext, &b), 0);
    return v;
  }
  // The bytes waiting in the image FIFO, from 42h to 44h with the high byte first.
  UInt32 Available() { return UInt32(Read(0x42)) << 16 | UInt32(Read(0x43)) << 8 | Read(0x44); }
  // The front end's register number goes to 51h before its data. The write to 3Bh commits the
  // value, so the low byte has to come last.
  void AFE(UInt8 reg, UInt16 v) {
    ASSERT_TRUE(Write(0x51, reg));
    ASSERT_TRUE(Write(0x3A, UInt8(v >> 8)));
    ASSERT_TRUE(Write(0x3B, UInt8(v)));
  }
  // Reads image data: the transfer announced, then pieces of at most 61440 bytes.
  bool ReadImage(std::vector<UInt8>& out, UInt32 n) {
    out.assign(n, 0);
    // Buffer address 1100h, then 45h selected as the data port; the announcement below relies on
    // both. Image data starts at out[0], without the two leading bytes that memory reads deliver.
    if (!Write(0x2A, 0x11) || !Write(0x2B, 0x00) || !Out(0x83, 0, {0x45})) return false;
    // The count goes out low byte first in three bytes and the fourth stays zero, so n must be
    // below 2^24.
    if (!Out(0x82, 0, {0, 0, 0x82, 0, UInt8(n), UInt8(n >> 8), UInt8(n >> 16), 0})) return false;
    for (UInt32 at = 0; at < n;) {
      UInt32 piece = std::min<UInt32>(n - at, 61440);
      // piece goes in as the wanted size and comes back as the delivered one, so at moves on by
      // what really arrived.
      if (KoraSim::BusRead(mContext, out.data() + at, &piece) != 0) return false;
      at += piece;
    }
    return true;
  }
  // A still scan of `lines` lines of `samples` samples from x = start, 600-dpi pitch in the
  // sensor's 1200-dpi mode, lit with the shipped front end.
  void ProgramScan(UInt8 format, UInt32 samples, UInt32 lines, UInt16 start = 50) {
    // Bit 0 of 01h, the scan enable, stays clear while the registers are set; StartScan sets it.
    ASSERT_TRUE(Write(0x01, 0x80));
    ASSERT_TRUE(Write(0x05, 0x40));
    ASSERT_TRUE(Write(0x04, format));
    // Bit 7 is line art, bit 6 sixteen-bit samples, bit 3 a single row. So 00h gives three 8-bit
    // rows, 48h one 16-bit row and 88h one row of bits; line art overrides the width bit.
    bool art = format & 0x80, one = art || (format & 0x08), wide = (format & 0x40) && !art;
    UInt32 rows = one ? 1 : 3;
    // Line art packs eight samples to a byte, so samples must be a multiple of 8.
    UInt32 bytes = art ? samples / 8 : samples * (wide ? 2 : 1);
    // The line length is in bytes over all rows, but in bits for line art: 40 colour samples give
    // 120, and 96 line art samples give 96.
    Write24(0x35, art ? bytes * rows * 8 : bytes * rows);
    // 25h counts rows, not lines: 6 colour lines are 18 rows.
    Write24(0x25, lines * rows);
    Write16(0x2C, 600);
    ASSERT_TRUE(Write(0x6C, 0x80));
    ASSERT_TRUE(Write(0x34, 0));
    // The register holds one more than the first sensor pixel: 50 is written as 51, and the scan
    // record reports 50 again.
    Write16(0x30, UInt16(start + 1));
    ASSERT_TRUE(Write(0x03, 0x10));
    Write16(0x38, 6000);
    Write16(0x10, 3000);
    Write16(0x12, 3100);
    Write16(0x14, 3200);
    for (UInt8 c = 0; c < 3; ++c) {
      AFE(UInt8(0x20 + c), 0xE1);
      AFE(UInt8(0x28 + c), 0x93);
    }
    ASSERT_TRUE(Write(0x2E, 0x80));
  }
  void StartScan() {
    // The enable bit has to be set before the write to 0Fh starts the scan, and ProgramScan must
    // have run before both.
    ASSERT_TRUE(Write(0x01, 0x81));
    ASSERT_TRUE(Write(0x0F, 0xFF));
  }
  // The samples are two sensor pixels apart, so sample 3 of a scan from 50 looks at the glass at
  // 56.
  static UInt8 Value(UInt8 channel, UInt32 i, SInt32 y, UInt16 start = 50) {
    return KoraSim::GlassValue(channel, start + SInt32(2 * i), y);
  }
  // The raw sample i of such a scan: its glass seen by the two sensor pixels under it.
  static UInt16 Sensed(UInt8 channel, UInt32 i, SInt32 y, UInt16 start = 50) {
    return KoraSim::SensorValue(channel, Value(channel, i, y, start), start + SInt32(2 * i), 2);
  }

  SScannerContext* mContext = nullptr;
};

TEST_F(Chip, TheCarriageMovesOnTheTickClock) {
  EXPECT_EQ(KoraSim::CarriagePosition(), KoraSim::kHomeStop);
  // In 41h, bit 0 is motor busy and bit 3 is the home sensor.
  EXPECT_EQ(Read(0x41) & 0x09, 0x08) << "home and idle";
  // Long enough to outlast the 240 ms watched below: even at sixteen steps a millisecond, 20000
  // steps take 1250 ms.
  Write24(0x3D, 20000);
  ASSERT_TRUE(Write(0x68, 0x40));  // step type 1: the feed counts whole steps
  ASSERT_TRUE(Write(0x5F, 0));
  ASSERT_TRUE(Write(0x0F, 0xFF));
  EXPECT_EQ(KoraSim::CarriagePosition(), KoraSim::kHomeStop) << "no motor power, no move";
  ASSERT_TRUE(Write(0x02, 0x10));
  ASSERT_TRUE(Write(0x0F, 0xFF));
  EXPECT_TRUE(KoraSim::CarriageMoving());
  EXPECT_EQ(Read(0x41) & 0x01, 0x01) << "busy";
  // 40 ms at two steps a millisecond are 80 steps. The tolerance leaves room for the time the
  // register accesses take themselves.
  KoraClockAdvanceMicros(40000);
  SInt32 slow = KoraSim::CarriagePosition() - KoraSim::kHomeStop;
  EXPECT_NEAR(slow, 80, 6) << "two steps a millisecond at first";
  EXPECT_EQ(Read(0x41) & 0x08, 0x08) << "still under the home sensor";
  EXPECT_FALSE(Write(0x0F, 0xFF)) << "a second start while it runs is refused";
  EXPECT_EQ(KoraSim::ProtocolErrors().size(), 1u);
  KoraSim::ClearLog();
  KoraClockAdvanceMicros(200000);
  EXPECT_GT(KoraSim::CarriagePosition(), 256 + KoraSim::kHomeStop) << "then sixteen a millisecond";
  EXPECT_EQ(Read(0x41) & 0x08, 0) << "past the release edge";
  ASSERT_TRUE(Write(0x02, 0x00));
  SInt32 stopped = KoraSim::CarriagePosition();
  KoraClockAdvanceMicros(100000);
  EXPECT_EQ(KoraSim::CarriagePosition(), stopped) << "power off stops it where it is";
  // Mask 21h is busy together with bit 5, the finished feed; a move cut off by power must show
  // neither.
  EXPECT_EQ(Read(0x41) & 0x21, 0) << "idle, the feed not finished";

  ASSERT_TRUE(Write(0x02, 0x14));  // backward, with power
  // Far more steps than the carriage has moved out, so the home stop ends this move and not the
  // step count.
  Write24(0x3D, 50000);
  ASSERT_TRUE(Write(0x0F, 0xFF));
  KoraClockAdvanceMicros(5000000);
  EXPECT_EQ(KoraSim::CarriagePosition(), KoraSim::kHomeStop) << "back moves end at the home stop";
  EXPECT_EQ(Read(0x41) & 0x09, 0x08);
  ASSERT_TRUE(Write(0x02, 0x10));
  Write24(0x3D, 100000);
  ASSERT_TRUE(Write(0x0F, 0xFF));
  // Enough time for the whole feed: 100000 steps at sixteen a millisecond take 6.25 s, plus the
  // slow start.
  KoraClockAdvanceMicros(20000000);
  EXPECT_EQ(KoraSim::CarriagePosition(), KoraSim::kTravel) << "forward ones at the end of travel";

  KoraSim::PowerCycle();
  EXPECT_EQ(KoraSim::CarriagePosition(), KoraSim::kTravel) << "a power cycle leaves the carriage where it is";
  EXPECT_EQ(Read(0x02), 0);
  KoraSim::CarriageNeverHome(true);
  KoraSim::MotorStuck(true);
  EXPECT_EQ(Read(0x41) & 0x09, 0x01) << "the knobs: busy for ever, never home";
  KoraSim::ClearFaults();
}

TEST_F(Chip, AScanFillsTheFIFOWithItsRowsAndStopsAtItsLength) {
  const UInt32 samples = 40, lines = 6;
  ProgramScan(0x00, samples, lines);
  EXPECT_EQ(Read(0x41) & 0x40, 0) << "nothing starting";
  StartScan();
  // Bit 6 has to be read before the clock is advanced, since 10 ms later it is clear again.
  EXPECT_EQ(Read(0x41) & 0x40, 0x40) << "starting";
  KoraClockAdvanceMicros(10000);
  EXPECT_EQ(Read(0x41) & 0x40, 0) << "started";
  EXPECT_GE(Available(), 3 * samples) << "a line or more produced";
  std::vector<UInt8> data;
  ASSERT_TRUE(ReadImage(data, 3 * samples * lines)) << KoraSim::FormatLog();
  const KoraSim::ScanRecord s = KoraSim::Scans().back();
  EXPECT_EQ(s.stepsPerLine, 0u) << "no motor power: the carriage stood still";
  EXPECT_EQ(s.leftOptical, 50) << "the window counts the sensor's 1200-dpi pixels";
  EXPECT_EQ(s.stepOptical, 2u);
  for (UInt32 j = 0; j < lines; ++j)
    for (UInt8 c = 0; c < 3; ++c)
      for (UInt32 i = 0; i < samples; ++i)
        ASSERT_EQ(data[(j * 3 + c) * samples + i], Sensed(c, i, s.firstLineY) >> 8)
            << "line " << j << " row " << int(c) << " sample " << i;
  EXPECT_EQ(Available(), 0u);
  EXPECT_FALSE(ReadImage(data, 1)) << "past the programmed length";
  KoraSim::ClearLog();

  // Disabled part-way: what was produced stays readable, nothing more.
  ProgramScan(0x08, samples, 100);
  StartScan();
  KoraClockAdvanceMicros(30000);
  // Clearing the enable bit ends production, so the count read next can serve as the exact length
  // of the last read.
  ASSERT_TRUE(Write(0x01, 0x80));
  UInt32 left = Available();
  EXPECT_GT(left, 0u);
  EXPECT_EQ(left % samples, 0u) << "whole lines";
  ASSERT_TRUE(ReadImage(data, left));
  EXPECT_EQ(Available(), 0u);
  KoraSim::FIFOStalled(true);
  ProgramScan(0x08, samples, 100);
  StartScan();
  KoraClockAdvanceMicros(30000);
  EXPECT_EQ(Available(), 0u) << "a stalled FIFO";
  KoraSim::ClearFaults();
}

TEST_F(Chip, SampleFormatsLampShadingAndGamma) {
  const UInt32 samples = 64;
  std::vector<UInt8> data;
  // Grey 16: the green row, little-endian.
  ProgramScan(0x48, samples, 1);
  // ReadImage follows with no clock advance between, so the read itself has to bring the scan
  // forward.
  StartScan();
  ASSERT_TRUE(ReadImage(data, 2 * samples));
  SInt32 y = KoraSim::Scans().back().firstLineY;
  for (UInt32 i = 0; i < samples; ++i)
    ASSERT_EQ(data[2 * i] | data[2 * i + 1] << 8, Sensed(1, i, y));
  EXPECT_EQ(KoraSim::SensorValue(1, 255) % 16, 0) << "a 12-bit converter, left-justified";

  // The lamp off leaves the dark level alone.
  ProgramScan(0x48, samples, 1);
  // Must come after ProgramScan, which switches the lamp on through this register, and before the
  // start.
  ASSERT_TRUE(Write(0x03, 0x00));
  StartScan();
  ASSERT_TRUE(ReadImage(data, 2 * samples));
  UInt16 dark = UInt16(data[0] | data[1] << 8);
  EXPECT_EQ(dark, KoraSim::SensorValue(1, 0, 50, 2));
  // Glass values 0 and 255 give the same result here, so no light from the glass enters it.
  EXPECT_EQ(dark, KoraSim::SensorValue(1, 255, 50, 2));
  EXPECT_LT(dark, 0x2000);

  // Shading: (raw - dark) x gain / 4000h, entry = pixel + 4, from the green table at 0550h.
  std::vector<UInt8> table((samples * 2 + 200) * 4);
  for (size_t e = 0; e < table.size() / 4; ++e) {
    // Dark value and gain both change with every entry, so taking a neighbouring entry would show
    // in the result. Each entry is dark, then gain, both low byte first.
    UInt16 d = UInt16(100 + e), g = UInt16(0x3000 + 16 * e);
    table[4 * e] = UInt8(d), table[4 * e + 1] = UInt8(d >> 8), table[4 * e + 2] = UInt8(g), table[4 * e + 3] = UInt8(g >> 8);
  }
  // Table addresses count units of 32 bytes, so 0550h is byte AA00h.
  ASSERT_TRUE(KoraSim::PokeMemory(0x550 * 32, table.data(), UInt32(table.size())));
  ProgramScan(0x48, samples, 1, 0);
  // Bit 5 turns shading on. The scan is started by hand below because StartScan writes 81h, which
  // would clear that bit again.
  ASSERT_TRUE(Write(0x01, 0xA0));
  ASSERT_TRUE(Write(0x06, 0x08));
  ASSERT_TRUE(Write(0x01, 0xA1));
  ASSERT_TRUE(Write(0x0F, 0xFF));
  ASSERT_TRUE(ReadImage(data, 2 * samples));
  y = KoraSim::Scans().back().firstLineY;
  for (UInt32 i = 0; i < samples; ++i) {
    SInt64 raw = Sensed(1, i, y, 0);
    UInt32 e = 2 * i + 4;
    // For sample 0, e is 4, dark 104 and gain 3040h (12352), so a raw value of 16488 gives 16384 *
    // 12352 / 16384 = 12352. The signed arithmetic lets a raw value under the dark level go
    // negative and end at 0.
    SInt64 want = std::clamp<SInt64>((raw - SInt64(100 + e)) * (0x3000 + 16 * e) / 0x4000, 0, 65535);
    ASSERT_EQ(data[2 * i] | data[2 * i + 1] << 8, want) << "sample " << i;
  }
  ASSERT_TRUE(Write(0x01, 0x80));

  // Gamma from the SRAM tables: an inverting table for green.
  UInt8 sram[512];
  for (int k = 0; k < 256; ++k) {
    // Falls from FFFFh at 0 to 00FFh at 255.
    UInt16 t = UInt16(65535 - 256 * k);
    sram[2 * k] = UInt8(t), sram[2 * k + 1] = UInt8(t >> 8);
  }
  ASSERT_TRUE(KoraSim::PokeSRAM(512, sram, sizeof sram));
  ProgramScan(0x08, samples, 1);
  // ProgramScan left 40h here; the added bit 3 sends the samples through the gamma tables.
  ASSERT_TRUE(Write(0x05, 0x48));
  ASSERT_TRUE(Write(0x08, 0x40));  // falling tables
  StartScan();
  ASSERT_TRUE(ReadImage(data, samples));
  y = KoraSim::Scans().back().firstLineY;
  for (UInt32 i = 0; i < samples; ++i) {
    UInt16 raw = Sensed(1, i, y);
    int want = 0;
    // The output is the largest index whose entry is still at or above the raw value: 8000h gives
    // 127, as entry 127 is 33023 and entry 128 is 32767. Entry 0 is 65535, so a match is certain.
    for (int k = 255; k >= 0; --k)
      if (65535 - 256 * k >= raw) {
        want = k;
        break;
      }
    ASSERT_EQ(data[i], want) << "sample " << i;
  }
}

// Line art: bits set for black, MSB first, delivered so that the driver's byte rotation (byte 1
// from the last, odd bytes from two before) gives the image back.
TEST_F(Chip, LineArtIsPackedForTheDriversRotation) {
  const UInt32 samples = 96, q = samples / 8;
  ProgramScan(0x88, samples, 1);
  StartScan();
  std::vector<UInt8> raw;
  ASSERT_TRUE(ReadImage(raw, q));
  SInt32 y = KoraSim::Scans().back().firstLineY;
  std::vector<UInt8> image(q, 0);
  // A sample whose high byte is under 80h counts as black. Sample 10 is bit 20h of byte 1.
  for (UInt32 i = 0; i < samples; ++i)
    if ((Sensed(1, i, y) >> 8) < 0x80) image[i / 8] |= UInt8(0x80 >> (i % 8));
  std::vector<UInt8> restored(q);
  // With 12 bytes, image byte 1 is raw[11], bytes 3 to 11 of odd index are raw[1] to raw[9], and
  // even bytes keep their place. Each raw byte is used once.
  restored[0] = raw[0];
  restored[1] = raw[q - 1];
  for (UInt32 k = 2; k < q; ++k) restored[k] = k % 2 ? raw[k - 2] : raw[k];
  EXPECT_EQ(restored, image);
  // An all-white strip would pass the comparison above in any byte order, so it must hold some
  // black.
  EXPECT_NE(std::count(image.begin(), image.end(), 0), long(q)) << "some black in the sampled strip";
}

TEST_F(Chip, PushButtonsReadLowOnInputPins) {
  ASSERT_TRUE(Write(0x6F, 0x80));  // pin 8 an output
  ASSERT_TRUE(Write(0x6D, 0x80));
  // Nothing is pressed, so the input pins read high, and pin 8 reads the high level it drives.
  EXPECT_EQ(Read(0x6D), 0xFF);
  KoraSim::PressButtons(0x05);
  // Buttons 05h pull bits 0 and 2 low, FFh to FAh; driving pin 8 low as well then gives 7Ah.
  EXPECT_EQ(Read(0x6D), 0xFA);
  ASSERT_TRUE(Write(0x6D, 0x00));
  EXPECT_EQ(Read(0x6D), 0x7A) << "an output pin reads what it drives";
}

}  // namespace
