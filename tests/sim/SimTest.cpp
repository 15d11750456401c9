// The simulated scanner on its bus: what it takes, what it refuses, its knobs and its log.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "KoraClock.h"
#include "KoraSim.h"

namespace {

// The defaults are the ids BusOpen accepts; a test passes another vendor or product to get a
// descriptor wrong in just that field.
SScannerUSBDesc Desc(UInt16 vendor = KoraSim::kVendorID, UInt16 product = KoraSim::kProductID) {
  return {{0xFF, 0xFF, 0xFF}, {UInt8(vendor), UInt8(vendor >> 8)}, {UInt8(product), UInt8(product >> 8)}, 0};
}

// A device opened on the bus, spoken to request by request.
class SimBus : public ::testing::Test {
 protected:
  void SetUp() override { Open(KoraSim::Params()); }
  void TearDown() override {
    if (mContext) KoraSim::BusClose(mContext);
    KoraClockUseVirtual(false);
  }
  // Also lets a test start again with other parameters. The old context is closed before the
  // reset, and mContext stays null if the open fails, which is why TearDown checks it.
  void Open(const KoraSim::Params& p) {
    if (mContext) KoraSim::BusClose(mContext);
    KoraSim::Reset(p);
    SScannerUSBDesc d = Desc();
    mContext = KoraSim::BusOpen(&d, &mVersion);
    ASSERT_NE(mContext, nullptr);
  }

  // One vendor write; true when the bus returns 0. The vector's size becomes the request length,
  // so a test can send lengths the controller refuses.
  bool Out(UInt16 value, UInt16 index, std::vector<UInt8> data) {
    CommandBlock b{kUSBVendorOut, kUSBVendorRequest, value, index, UInt16(data.size()),
                   data.empty() ? nullptr : data.data()};
    return KoraSim::BusCommand(mContext, &b) == 0;
  }
  // Reads one byte; value picks the kind of query and index the item.
  bool In(UInt16 value, UInt16 index, UInt8* out) {
    CommandBlock b{kUSBVendorIn, kUSBVendorRequest, value, index, 1, out};
    return KoraSim::BusCommand(mContext, &b) == 0;
  }
  bool Write(UInt8 reg, UInt8 value) { return Out(0x83, 0, {reg, value}); }
  // A lone register number selects it, for the next register read or as the port of the next bulk
  // transfer.
  bool Select(UInt8 reg) { return Out(0x83, 0, {reg}); }
  UInt8 Read(UInt8 reg) {
    UInt8 v = 0xEE;
    EXPECT_TRUE(Select(reg));
    EXPECT_TRUE(In(0x84, 0, &v));
    return v;
  }
  // The eight-byte set-up block of a bulk transfer: direction, kind, then the count low byte
  // first, so 602 goes out as 5Ah 02h 00h 00h. The port has to be selected beforehand, since the
  // set-up is checked against it.
  bool Announce(bool write, UInt8 kind, UInt32 count) {
    return Out(0x82, 0, {UInt8(write), 0, kind, 0, UInt8(count), UInt8(count >> 8), UInt8(count >> 16), UInt8(count >> 24)});
  }
  // The address counts units of 32 bytes: 10B0h is byte 21600h, the place PokeMemory reaches as
  // 0x10B0 * 32.
  void SetBufferAddress(UInt16 a) {
    ASSERT_TRUE(Write(0x2A, UInt8(a >> 8)));
    ASSERT_TRUE(Write(0x2B, UInt8(a)));
  }
  // n holds the wanted size on entry and the delivered size on return, 0 after a failure.
  SInt32 BulkRead(UInt8* buffer, UInt32* n) { return KoraSim::BusRead(mContext, buffer, n); }
  SInt32 BulkWrite(std::vector<UInt8> data) { return KoraSim::BusWrite(mContext, data.data(), UInt32(data.size())); }
  size_t Errors() { return KoraSim::ProtocolErrors().size(); }

  SScannerContext* mContext = nullptr;
  UInt16 mVersion = 0;
};

TEST(SimOpen, TakesOnlyOurDescriptorAndReportsTheControllerVersion) {
  KoraSim::Params p;
  p.controllerVersion = 0x0305;
  KoraSim::Reset(p);
  UInt16 version = 0;
  SScannerUSBDesc ours = Desc(), otherVendor = Desc(0x1234), otherProduct = Desc(KoraSim::kVendorID, 0x61);
  // Vendor and product are right here and one marker byte is wrong, so the marker alone must cause
  // the refusal.
  SScannerUSBDesc badMarker = ours;
  badMarker.reserved[1] = 0;
  EXPECT_EQ(KoraSim::BusOpen(&otherVendor, &version), nullptr);
  EXPECT_EQ(KoraSim::BusOpen(&otherProduct, &version), nullptr);
  EXPECT_EQ(KoraSim::BusOpen(&badMarker, &version), nullptr);
  // A refused open leaves the version as it was.
  EXPECT_EQ(version, 0);
  SScannerContext* c = KoraSim::BusOpen(&ours, &version);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(version, 0x0305);
  EXPECT_EQ(KoraSim::OpenContexts(), 1u);
  KoraSim::BusClose(c);
  EXPECT_EQ(KoraSim::OpenContexts(), 0u);

  // Even the right descriptor finds nothing while the device is unplugged.
  KoraSim::Unplug(true);
  EXPECT_EQ(KoraSim::BusOpen(&ours, &version), nullptr);
}

TEST_F(SimBus, StoresRegistersAndComputesTheStatusRegisters) {
  EXPECT_EQ(Read(0x01), 0x00) << "power-up value fails the chip-initialised test";
  ASSERT_TRUE(Out(0x83, 0, {0x10, 0x07, 0x11, 0xFF}));  // two pairs in one write
  EXPECT_EQ(Read(0x10), 0x07);
  EXPECT_EQ(Read(0x11), 0xFF);
  // 41h to 44h were not written before; they are worked out from the carriage and the image data.
  EXPECT_EQ(Read(0x41), 0x08) << "carriage at home, motor idle";
  EXPECT_EQ(Read(0x42) | Read(0x43) | Read(0x44), 0) << "no image data without a scan";

  // Front end: committed on the low byte, read back through 50h and 46h/47h.
  ASSERT_TRUE(Write(0x51, 0x28));
  ASSERT_TRUE(Write(0x3A, 0x01));
  EXPECT_EQ(KoraSim::AFERegister(0x28), 0) << "nothing committed before 3Bh";
  ASSERT_TRUE(Write(0x3B, 0x93));
  EXPECT_EQ(KoraSim::AFERegister(0x28), 0x0193);
  ASSERT_TRUE(Write(0x50, 0x28));
  EXPECT_EQ(Read(0x46), 0x01);
  EXPECT_EQ(Read(0x47), 0x93);

  // Request 8Ch writes to a separate set of USB registers, with the number in the index and not in
  // the data.
  ASSERT_TRUE(Out(0x8C, 0x0F, {1}));
  EXPECT_EQ(KoraSim::USBRegister(0x0F), 1);
  EXPECT_EQ(Errors(), 0u) << KoraSim::FormatLog();
}

TEST_F(SimBus, RefusesWhatAControllerWouldNot) {
  struct Case {
    const char* what;
    UInt8 type;
    UInt8 request;
    UInt16 value, index, length;
  };
  // The first byte, 90h, is what makes the select case fail; the other cases fail by their
  // request, value, index or length. 80 bytes cover the longest one, 66.
  UInt8 data[80] = {0x90, 0};
  const Case cases[] = {
      {"select past 8Fh", 0x40, 0x0C, 0x83, 0, 1, },
      {"odd register write", 0x40, 0x0C, 0x83, 0, 3},
      {"register write over 64 bytes", 0x40, 0x0C, 0x83, 0, 66},
      {"unknown vendor write", 0x40, 0x0C, 0x99, 0, 1},
      {"unknown status index", 0xC0, 0x0C, 0x8E, 0x10, 1},
      {"register read of two bytes", 0xC0, 0x0C, 0x84, 0, 2},
      {"not the vendor request", 0x40, 0x0B, 0x83, 0, 1},
      {"set-up block of 7 bytes", 0x40, 0x0C, 0x82, 0, 7},
  };
  for (const Case& c : cases) {
    // Counted anew for each case, so that every refusal has to add exactly one protocol error.
    size_t before = Errors();
    CommandBlock b{c.type, c.request, c.value, c.index, c.length, data};
    EXPECT_NE(KoraSim::BusCommand(mContext, &b), 0) << c.what;
    EXPECT_EQ(Errors(), before + 1) << c.what;
  }
  UInt8 buffer[16];
  UInt32 n = 16;
  EXPECT_NE(BulkRead(buffer, &n), 0) << "a bulk read nobody announced";
  EXPECT_EQ(n, 0u);
  EXPECT_NE(BulkWrite({1, 2, 3}), 0) << "a bulk write nobody announced";
  // 3Ch is the port for writes to buffer memory, which are announced with kind 82h.
  ASSERT_TRUE(Select(0x3C));
  EXPECT_FALSE(Announce(true, 0x00, 16)) << "an SRAM set-up through the buffer port";
  // The reads in these tests go through 45h for buffer memory and 4Eh for SRAM; 10h is an ordinary
  // register.
  ASSERT_TRUE(Select(0x10));
  EXPECT_FALSE(Announce(false, 0x82, 16)) << "a bulk read through a register that is no data port";
}

TEST_F(SimBus, MemoryReadsLeadWithTwoBytesAndContinueAcrossPieces) {
  std::vector<UInt8> pattern(600);
  // Neighbouring bytes differ, so data shifted by a byte or two would not match.
  for (size_t i = 0; i < pattern.size(); ++i) pattern[i] = UInt8(i * 7 + 1);
  ASSERT_TRUE(KoraSim::PokeMemory(0x10B0 * 32, pattern.data(), UInt32(pattern.size())));
  SetBufferAddress(0x10B0);
  ASSERT_TRUE(Select(0x45));
  // The count includes the two leading bytes: 600 bytes of memory need 602.
  ASSERT_TRUE(Announce(false, 0x82, 602));
  std::vector<UInt8> got(602, 0xEE);
  // The pieces are 1, 301 and 300 bytes. The first cut falls between the two leading bytes and the
  // second in the middle of the data, and neither may restart the lead or lose a byte.
  UInt32 n = 1;
  ASSERT_EQ(BulkRead(got.data(), &n), 0);
  n = 301;
  ASSERT_EQ(BulkRead(got.data() + 1, &n), 0);
  n = 300;
  ASSERT_EQ(BulkRead(got.data() + 302, &n), 0);
  EXPECT_EQ(got[0], 0);
  EXPECT_EQ(got[1], 0);
  EXPECT_EQ(std::vector<UInt8>(got.begin() + 2, got.end()), pattern);
  // This refused read is the one protocol error the end of the test expects.
  n = 1;
  EXPECT_NE(BulkRead(got.data(), &n), 0) << "nothing is left of the announced count";

  // SRAM is addressed in words: 5Bh = 1 is word 256, byte 512.
  ASSERT_TRUE(KoraSim::PokeSRAM(512, "\x34\x12", 2));
  ASSERT_TRUE(Write(0x5B, 1));
  ASSERT_TRUE(Write(0x5C, 0));
  ASSERT_TRUE(Select(0x4E));
  // Two leading bytes and then one word, low byte first.
  ASSERT_TRUE(Announce(false, 0x82, 4));
  UInt8 w[4];
  n = 4;
  ASSERT_EQ(BulkRead(w, &n), 0);
  EXPECT_EQ(w[2], 0x34);
  EXPECT_EQ(w[3], 0x12);
  EXPECT_EQ(Errors(), 1u) << "only the read past the announced count: " << KoraSim::FormatLog();
}

TEST_F(SimBus, PaddedWritesKeepOnlyTheAnnouncedBytes) {
  UInt8 before[8];
  // Marks the eight bytes right behind the announced range, so padding that reached memory would
  // show.
  ASSERT_TRUE(KoraSim::PokeMemory(0x1000 * 32 + 100, "\x55\x55\x55\x55\x55\x55\x55\x55", 8));
  SetBufferAddress(0x1000);
  ASSERT_TRUE(Select(0x3C));
  // The data comes as one packet of 512 bytes, of which the last 412 are padding.
  ASSERT_TRUE(Announce(true, 0x82, 100));
  std::vector<UInt8> piece(512, 0);
  for (int i = 0; i < 100; ++i) piece[i] = UInt8(i + 1);
  ASSERT_EQ(BulkWrite(piece), 0);
  std::vector<UInt8> mem(100);
  ASSERT_TRUE(KoraSim::PeekMemory(0x1000 * 32, mem.data(), 100));
  EXPECT_EQ(mem, std::vector<UInt8>(piece.begin(), piece.begin() + 100));
  ASSERT_TRUE(KoraSim::PeekMemory(0x1000 * 32 + 100, before, 8));
  EXPECT_EQ(before[0], 0x55) << "the padding is not written";
  KoraSim::Transaction last = KoraSim::Log().back();
  EXPECT_EQ(last.padding, 412u);
  EXPECT_TRUE(last.paddingZero);

  // A second announcement without a new address continues where the first ended.
  ASSERT_TRUE(Announce(true, 0x82, 4));
  ASSERT_EQ(BulkWrite(std::vector<UInt8>(512, 0xAB)), 0);
  ASSERT_TRUE(KoraSim::PeekMemory(0x1000 * 32 + 100, before, 5));
  EXPECT_EQ(before[3], 0xAB);
  EXPECT_EQ(before[4], 0x55);
  EXPECT_FALSE(KoraSim::Log().back().paddingZero);

  // 1024 bytes for 100 announced leave 924 of padding, more than a packet of 512.
  ASSERT_TRUE(Announce(true, 0x82, 100));
  EXPECT_NE(BulkWrite(std::vector<UInt8>(1024, 0)), 0) << "more than one packet of padding";
  // With 600 announced, 100 bytes cannot be the last piece, and just the last piece may end inside
  // a packet.
  ASSERT_TRUE(Announce(true, 0x82, 600));
  EXPECT_NE(BulkWrite(std::vector<UInt8>(100, 0)), 0) << "a partial piece that is not whole packets";
}

TEST_F(SimBus, StatusQueriesFollowTheParametersAndKnobs) {
  UInt8 v = 0xEE;
  ASSERT_TRUE(In(0x8E, 0x00, &v));
  EXPECT_EQ(v, 0x00) << "USB 2.0";
  KoraSim::SetConnection(1);
  ASSERT_TRUE(In(0x8E, 0x00, &v));
  EXPECT_EQ(v, 0x08) << "USB 1.1";

  // The knob counts status queries: two answer busy and the third is clear again.
  KoraSim::DMABusy(2);
  for (UInt8 expected : {0x0C, 0x0C, 0x00}) {
    ASSERT_TRUE(In(0x8E, 0x18, &v));
    EXPECT_EQ(v, expected);
  }

  // The bus still reports success for the ignored write. The difference shows in status index 20h,
  // which reads 0 when the last write was not taken and 1 when it was.
  KoraSim::NakControlWrites(1);
  ASSERT_TRUE(Write(0x22, 0x20));
  ASSERT_TRUE(In(0x8E, 0x20, &v));
  EXPECT_EQ(v, 0) << "the write was not taken";
  EXPECT_EQ(KoraSim::Register(0x22), 0) << "and changed nothing";
  ASSERT_TRUE(Write(0x22, 0x20));
  ASSERT_TRUE(In(0x8E, 0x20, &v));
  EXPECT_EQ(v, 1);
  EXPECT_EQ(KoraSim::Register(0x22), 0x20);

  // Every register then reads 84h, whatever was stored: 22h held 20h a moment ago.
  KoraSim::LoseController(true);
  EXPECT_EQ(Read(0x22), 0x84);
  EXPECT_EQ(Read(0x01), 0x84);
}

TEST_F(SimBus, FaultKnobsCountFromWhenTheyAreSet) {
  // The second and third commands from here fail and then the bus recovers, so the last of the
  // five writes leaves 4 in the register.
  KoraSim::FailCommands(2, 2);
  std::vector<bool> ok;
  for (int i = 0; i < 5; ++i) ok.push_back(Write(0x20, UInt8(i)));
  EXPECT_EQ(ok, (std::vector<bool>{true, false, false, true, true}));
  EXPECT_EQ(KoraSim::Register(0x20), 4);

  SetBufferAddress(0x0100);
  ASSERT_TRUE(Select(0x45));
  ASSERT_TRUE(Announce(false, 0x82, 100));
  UInt8 b[100];
  // Set after the announcement, so that the bulk read fails and not the set-up. The failed read
  // uses up nothing: the 10 and 90 bytes read afterwards still make up the announced 100.
  KoraSim::FailReads(1);
  UInt32 n = 50;
  EXPECT_NE(BulkRead(b, &n), 0);
  EXPECT_EQ(n, 0u);
  KoraSim::ShortReads(1, 10);
  n = 50;
  ASSERT_EQ(BulkRead(b, &n), 0);
  EXPECT_EQ(n, 10u) << "a short read reports what it delivered";
  n = 90;
  ASSERT_EQ(BulkRead(b, &n), 0) << "the rest is still to come";

  KoraSim::Unplug(true);
  EXPECT_FALSE(Write(0x20, 1));
  KoraSim::Unplug(false);
  EXPECT_TRUE(Write(0x20, 1));
  // Injected faults and unplugging are not counted as protocol errors.
  EXPECT_EQ(Errors(), 0u) << KoraSim::FormatLog();
}

TEST_F(SimBus, TransfersTakeSimulatedTimeAndAreLogged) {
  KoraClockUseVirtual(true);
  // With no automatic advance, the clock moves by the cost of the transfer alone and the
  // difference below can be exact.
  KoraClockSetAutoAdvance(0);
  // Drops what was logged before, so that the write below is the single entry.
  KoraSim::ClearLog();
  UInt64 t0 = KoraClockMicros();
  ASSERT_TRUE(Write(0x38, 0x4F));
  EXPECT_EQ(KoraClockMicros() - t0, KoraSim::GetParams().controlMicros);
  std::vector<KoraSim::Transaction> log = KoraSim::Log();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].kind, KoraSim::Kind::Command);
  EXPECT_EQ(log[0].value, 0x83);
  EXPECT_EQ(log[0].data, (std::vector<UInt8>{0x38, 0x4F}));
  EXPECT_NE(KoraSim::FormatLog().find("value=0083"), std::string::npos);
}

TEST_F(SimBus, MemoryOutlivesTheContextAndOnlyAPowerCycleClearsIt) {
  SetBufferAddress(0x10B0);
  ASSERT_TRUE(Write(0x01, 0x80));
  ASSERT_TRUE(KoraSim::PokeMemory(0x10B0 * 32, "backup", 6));
  // Closing and opening again without Reset must keep both memory and registers, as the reads
  // below check.
  KoraSim::BusClose(mContext);
  SScannerUSBDesc d = Desc();
  mContext = KoraSim::BusOpen(&d, &mVersion);
  ASSERT_NE(mContext, nullptr);
  char keep[6];
  ASSERT_TRUE(KoraSim::PeekMemory(0x10B0 * 32, keep, 6));
  // keep holds six bytes with no terminator, hence memcmp.
  EXPECT_EQ(std::memcmp(keep, "backup", 6), 0);
  EXPECT_EQ(Read(0x01), 0x80);
  // The context stays open over the power cycle and is used again below.
  KoraSim::PowerCycle();
  ASSERT_TRUE(KoraSim::PeekMemory(0x10B0 * 32, keep, 6));
  EXPECT_EQ(keep[0], 0);
  EXPECT_EQ(Read(0x01), 0x00);
}

}  // namespace
