// The USB transport and the register protocol against the simulated scanner, through the real
// USB access bundle. Every exchange is checked in the simulator's log; the simulator refuses
// what a controller would, so TearDown also checks that no protocol error was recorded.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "IDevice.h"
#include "KoraClock.h"
#include "KoraSim.h"
#include "USBAccessBundle.h"

namespace {

using KoraSim::Kind;
using KoraSim::Transaction;

// The i / 251 term breaks the 256-byte period that i x 31 has alone: with seed 1, byte 0 is 1 and
// byte 256 is 2. A piece stored at the wrong offset, even one off by a multiple of 256, therefore
// shows up in a comparison.
std::vector<UInt8> Pattern(size_t n, UInt8 seed = 1) {
  std::vector<UInt8> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = UInt8(i * 31 + seed + i / 251);
  return v;
}

// SetUp puts the transport's process-wide settings at known values but opens nothing; a test calls
// Open with the controller version and connection it needs, or works without mDev.
class Transport : public ::testing::Test {
 protected:
  void SetUp() override {
    // On the virtual clock a time limit costs no real waiting. The auto-advance moves the time on
    // while the code under test polls; without it a loop waiting on a stuck flag would never reach
    // its limit.
    KoraClockUseVirtual(true);
    KoraClockSetAutoAdvance(50);
    // Direct mode: register calls go to the chip. At 0 they are answered from the cache, and tests
    // that look at the simulator's registers would see nothing arrive.
    gCommFlag = 1;
    gConnectFailedFlag = 0;
    GPIO_setFlag = 0;
    gScanStepMode = 2;
    gFastStepMode = 0;
    CtrlWriteRetrySize = WriteCmdRetry_Def;
  }
  // The device is closed before the protocol errors are checked, so an exchange refused during
  // closing counts too. The clock goes back last, since closing still belongs to the simulated
  // session.
  void TearDown() override {
    if (mDev) mDev->CloseDevice();
    mDev.reset();
    EXPECT_TRUE(KoraSim::ProtocolErrors().empty()) << KoraSim::FormatLog();
    KoraClockSetAutoAdvance(0);
    KoraClockUseVirtual(false);
  }
  // May be called repeatedly within a test: the previous device is closed while its simulator
  // state still exists, then the simulator starts afresh. The log is cleared after opening, so a
  // test's counts begin with its own first exchange.
  void Open(UInt16 version = 0x0300, UInt8 connection = 2) {
    if (mDev) mDev->CloseDevice();
    KoraSim::Params p;
    p.controllerVersion = version;
    p.connection = connection;
    KoraSim::Reset(p);
    mDev = std::make_unique<IDevice>();
    ASSERT_EQ(mDev->OpenDevice(KORA_USB_ACCESS_BUNDLE), 1);
    KoraSim::ClearLog();
  }

  static std::vector<Transaction> Of(Kind kind) {
    std::vector<Transaction> out;
    for (const Transaction& t : KoraSim::Log())
      if (t.kind == kind) out.push_back(t);
    return out;
  }
  // The lengths requested, not those delivered; the two differ when a short read is injected.
  static std::vector<UInt32> Asked(Kind kind) {
    std::vector<UInt32> out;
    for (const Transaction& t : Of(kind)) out.push_back(t.asked);
    return out;
  }
  // Command transactions with this value (and index, unless negative).
  static std::vector<Transaction> Commands(UInt16 value, int index = -1) {
    std::vector<Transaction> out;
    for (const Transaction& t : Of(Kind::Command))
      if (t.value == value && (index < 0 || t.index == index)) out.push_back(t);
    return out;
  }
  // The length a bulk setup command carries in bytes 4 to 7, low byte first: 61440 (F000h) is 00
  // F0 00 00. It is the caller's length without the padding, so it can differ from what Asked
  // returns for the write itself.
  static std::vector<UInt32> Announced() {
    std::vector<UInt32> out;
    for (const Transaction& t : Commands(kCmdBulkSetup))
      out.push_back(UInt32(t.data[4] | t.data[5] << 8 | t.data[6] << 16 | t.data[7] << 24));
    return out;
  }
  static UInt64 MillisSince(UInt64 micros) { return (KoraClockMicros() - micros) / 1000; }
  // Looks into the simulator's memory directly, not through the device. Addresses count units of
  // 32 bytes: 1000h is byte 131072.
  std::vector<UInt8> Memory(UInt32 unitAddress, size_t n) {
    std::vector<UInt8> v(n);
    EXPECT_TRUE(KoraSim::PeekMemory(unitAddress * 32, v.data(), UInt32(n)));
    return v;
  }

  std::unique_ptr<IDevice> mDev;
};

TEST_F(Transport, OpeningLearnsTheVersionAndWhetherWritesAreConfirmed) {
  struct Case {
    UInt16 version;
    UInt8 connection;
    bool confirmed;
    UInt32 packet;
  };
  // Confirmation takes both version 0300h or later and connection 2: 02FFh fails the first
  // condition, connection 1 the second. The packet size follows the connection alone.
  const Case cases[] = {{0x0300, 2, true, 512}, {0x02FF, 2, false, 512}, {0x0300, 1, false, 64}, {0x0305, 2, true, 512}};
  for (const Case& c : cases) {
    Open(c.version, c.connection);
    EXPECT_EQ(mDev->GetHMVersion(), c.version);
    EXPECT_EQ(mDev->ConnectionType(), c.connection);
    EXPECT_EQ(mDev->PacketSize(), c.packet);
    EXPECT_EQ(mDev->ConfirmedWrites(), c.confirmed) << std::hex << c.version;
    ASSERT_EQ(mDev->WriteRegister(0x22, 0x20), 1);
    // A confirmed write costs one extra status query; an unconfirmed one must not send it.
    EXPECT_EQ(Commands(kCmdStatus, kStatusControlWrite).size(), c.confirmed ? 1u : 0u) << std::hex << c.version;
    EXPECT_EQ(KoraSim::Register(0x22), 0x20);
  }
}

// This test never calls Open, so mDev stays null and TearDown skips closing it. It also checks
// that unloading and closing can follow a failed load or open.
TEST_F(Transport, AMissingBundleOrEntryFailsTheOpen) {
  EXPECT_EQ(load_driver(KORA_MISSING_WRITE_BUNDLE), 0) << "a bundle without SendWrite";
  EXPECT_FALSE(USBDriverLoaded());
  unload_driver();
  EXPECT_EQ(load_driver(KORA_USB_ACCESS_BUNDLE), 1);
  EXPECT_TRUE(USBDriverLoaded());
  unload_driver();

  KoraSim::Reset();
  for (const char* path : {KORA_MISSING_WRITE_BUNDLE, "/nonexistent/USB.bundle", ""}) {
    IDevice d;
    EXPECT_EQ(d.OpenDevice(path), 0) << path;
    EXPECT_EQ(d.Context(), nullptr);
    d.CloseDevice();
  }
  // An open that failed partway must not leave a context behind in the simulator.
  EXPECT_EQ(KoraSim::OpenContexts(), 0u);

  KoraSim::Params other;
  other.productID = 0x0061;
  KoraSim::Reset(other);
  IDevice d;
  EXPECT_EQ(d.OpenDevice(KORA_USB_ACCESS_BUNDLE), 0) << "another scanner model answers";
  d.CloseDevice();
  KoraSim::Reset();
  KoraSim::Unplug(true);
  // The same object is tried again after a failed open and a close, this time with no scanner
  // present.
  EXPECT_EQ(d.OpenDevice(KORA_USB_ACCESS_BUNDLE), 0) << "nothing plugged in";
  d.CloseDevice();
}

TEST_F(Transport, BulkReadsGoInPiecesOfAtMost61440Bytes) {
  struct Case {
    UInt32 bytes;
    std::vector<UInt32> pieces;
  };
  // 130002 is 2 x 61440 + 7122. Although the reads are split, the whole length is announced once,
  // unlike writes, which announce each piece.
  const Case cases[] = {{61440, {61440}}, {61441, {61440, 1}}, {130002, {61440, 61440, 7122}}, {1, {1}}};
  std::vector<UInt8> memory = Pattern(140000);
  for (const Case& c : cases) {
    Open();
    ASSERT_TRUE(KoraSim::PokeMemory(0x0100 * 32, memory.data(), UInt32(memory.size())));
    // Filled with EEh so that a byte the read never delivered does not pass for one of the
    // expected zeros.
    std::vector<UInt8> got(c.bytes, 0xEE);
    ASSERT_EQ(mDev->ReadBuffer(0x0100, got.data(), c.bytes), 1) << KoraSim::FormatLog();
    EXPECT_EQ(Asked(Kind::Read), c.pieces);
    EXPECT_EQ(Announced(), std::vector<UInt32>{c.bytes});
    ASSERT_GE(c.bytes, 1u);
    std::vector<UInt8> expected(c.bytes, 0);
    // The two leading bytes count towards the requested length, so 61441 bytes bring 61439 from
    // memory. For a single byte nothing is copied, and the min keeps the destination inside the
    // one-element vector.
    std::copy(memory.begin(), memory.begin() + (c.bytes > 2 ? c.bytes - 2 : 0), expected.begin() + std::min(c.bytes, 2u));
    EXPECT_EQ(got, expected) << "two leading bytes, then the memory";
  }
}

TEST_F(Transport, BulkWritesArePaddedWithZerosToWholePackets) {
  struct Case {
    UInt8 connection;
    UInt32 sent;
  };
  // 100 bytes fill one packet of 512 on connection 2 and two of 64 on connection 1.
  for (const Case& c : {Case{2, 512}, Case{1, 128}}) {
    Open(0x0300, c.connection);
    // 61440 is a multiple of both packet sizes, so this write needs no padding and consists of FFh
    // throughout; leftovers from it in the next write's padding would be seen as non-zero.
    std::vector<UInt8> junk(61440, 0xFF);
    ASSERT_EQ(mDev->WriteBuffer(0x0200, junk.data(), UInt32(junk.size())), 1);  // leaves the staging dirty
    KoraSim::ClearLog();
    std::vector<UInt8> data = Pattern(100);
    ASSERT_EQ(mDev->WriteBuffer(0x1000, data.data(), 100), 1);
    EXPECT_EQ(Announced(), std::vector<UInt32>{100});
    std::vector<Transaction> writes = Of(Kind::Write);
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].asked, c.sent);
    EXPECT_EQ(writes[0].padding, c.sent - 100);
    EXPECT_TRUE(writes[0].paddingZero) << "the padding is zeros, never what the buffer held before";
    EXPECT_EQ(Memory(0x1000, 100), data);
  }
}

TEST_F(Transport, ALargeWriteGoesInThreeAnnouncedPieces) {
  Open();
  std::vector<UInt8> data = Pattern(130000, 7);
  ASSERT_EQ(mDev->WriteBuffer(0x0100, data.data(), 130000), 1);
  // 130000 is 2 x 61440 + 7120, and the last piece is sent as 14 packets of 512, 7168 bytes. A
  // full piece is 1920 units of 32 bytes, so the following piece starts on a whole unit address.
  EXPECT_EQ(Announced(), (std::vector<UInt32>{61440, 61440, 7120}));
  EXPECT_EQ(Asked(Kind::Write), (std::vector<UInt32>{61440, 61440, 7168}));
  EXPECT_EQ(Memory(0x0100, 130000), data);
  // Two bytes longer than the data, for the two that come ahead of it in a bulk read.
  std::vector<UInt8> back(130002);
  ASSERT_EQ(mDev->ReadBuffer(0x0100, back.data(), 130002), 1);
  EXPECT_TRUE(std::equal(data.begin(), data.end(), back.begin() + 2));
}

TEST_F(Transport, SRAMIsWrittenAndReadByWordAddress) {
  Open();
  std::vector<UInt8> table = Pattern(512, 3);
  // Word 256 is byte 512, which is where the simulator's SRAM is inspected below.
  ASSERT_EQ(mDev->WriteSRAM(256, table.data(), 512), 1);
  std::vector<Transaction> setups = Commands(kCmdBulkSetup);
  ASSERT_EQ(setups.size(), 1u);
  EXPECT_EQ(setups[0].data[2], 0x00) << "an SRAM write announces 00h";
  EXPECT_EQ(setups[0].selected, kRegSRAMWritePort);
  std::vector<UInt8> sram(512);
  ASSERT_TRUE(KoraSim::PeekSRAM(512, sram.data(), 512));
  EXPECT_EQ(sram, table);
  std::vector<UInt8> back(514);
  ASSERT_EQ(mDev->ReadSRAM(256, back.data(), 514), 1);
  EXPECT_TRUE(std::equal(table.begin(), table.end(), back.begin() + 2));
  // Two transfers with a poll on either side make at least four.
  EXPECT_GE(Commands(kCmdStatus, kStatusDMA).size(), 4u) << "the DMA is polled before and after each transfer";
}

TEST_F(Transport, ConfirmedWritesTryUpToTheRetryCount) {
  Open(0x0300, 2);
  // The count is of attempts, the first included: two refusals take three commands, and a retry
  // size of 1 further down means a single command and no repeat.
  KoraSim::NakControlWrites(2);
  ASSERT_EQ(mDev->WriteRegister(0x22, 0x20), 1);
  EXPECT_EQ(Commands(kCmdRegister).size(), 3u) << "two refused, the third taken";
  EXPECT_EQ(mDev->CachedRegister(0x22), 0x20);

  KoraSim::ClearLog();
  KoraSim::NakControlWrites(KoraSim::kForever);
  EXPECT_EQ(mDev->WriteRegister(0x23, 0x11), 0);
  EXPECT_EQ(Commands(kCmdRegister).size(), size_t(CtrlWriteRetrySize));
  // The cache is updated only by a write that succeeded; otherwise a later cached read would
  // report a value the chip never took.
  EXPECT_EQ(mDev->CachedRegister(0x23), 0) << "the cache keeps what the chip has";

  KoraSim::ClearLog();
  CtrlWriteRetrySize = 1;
  EXPECT_EQ(mDev->WriteRegister(0x23, 0x11), 0);
  EXPECT_EQ(Commands(kCmdRegister).size(), 1u);

  // Version 02FFh does not confirm writes, so a refusal goes unnoticed: the call reports success
  // after one command and nothing is repeated.
  Open(0x02FF, 2);
  KoraSim::NakControlWrites(KoraSim::kForever);
  EXPECT_EQ(mDev->WriteRegister(0x23, 0x11), 1) << "unconfirmed writes are not checked";
  EXPECT_EQ(Commands(kCmdRegister).size(), 1u);
  EXPECT_EQ(mDev->WriteCommand(kCmdUSBRegister, 0x0F, 1, "\x01"), 1) << "nor the four-argument form";
}

TEST_F(Transport, OutsideDirectModeTheCacheAnswersWithoutTraffic) {
  Open();
  // With direct mode off the write changes only the cache. Switching the mode on does not send it
  // afterwards, so the chip still answers 0 below.
  gCommFlag = 0;
  ASSERT_EQ(mDev->WriteRegister(0x10, 0x55), 1);
  UInt8 v = 0;
  ASSERT_EQ(mDev->ReadRegister(0x10, &v), 1);
  EXPECT_EQ(v, 0x55);
  EXPECT_TRUE(KoraSim::Log().empty());
  EXPECT_EQ(KoraSim::Register(0x10), 0);
  gCommFlag = 1;
  ASSERT_EQ(mDev->ReadRegister(0x10, &v), 1);
  EXPECT_EQ(v, 0) << "in direct mode the chip answers";
  EXPECT_EQ(mDev->WriteRegister(0x90, 1), 0) << "no register past 8Fh";
}

TEST_F(Transport, MultiByteRegistersPutTheHighByteFirst) {
  Open();
  ASSERT_EQ(mDev->WriteTwiRegister(0x38, 0x1234), 1);
  std::vector<Transaction> writes = Commands(kCmdRegister);
  ASSERT_EQ(writes.size(), 2u);
  // 1234h is sent as two single-register commands, 12h to 38h and then 34h to 39h.
  EXPECT_EQ(writes[0].data, (std::vector<UInt8>{0x38, 0x12}));
  EXPECT_EQ(writes[1].data, (std::vector<UInt8>{0x39, 0x34}));
  KoraSim::PokeRegister(0x25, 0x01);
  KoraSim::PokeRegister(0x26, 0x02);
  KoraSim::PokeRegister(0x27, 0x03);
  UInt32 tri = 0;
  ASSERT_EQ(mDev->ReadTriRegister(0x25, &tri), 1);
  EXPECT_EQ(tri, 0x010203u);
  ASSERT_EQ(mDev->WriteTriRegister(0x3D, 0x012345), 1);
  EXPECT_EQ(KoraSim::Register(0x3D), 0x01);
  EXPECT_EQ(KoraSim::Register(0x3F), 0x45);
  ASSERT_EQ(mDev->SetLinePeriod(0x4FC1), 1);
  EXPECT_EQ(mDev->LinePeriod(), 0x4FC1);
  EXPECT_EQ(KoraSim::Register(0x39), 0xC1);

  // The fault starts at the third command, when the read is already under way. Starting twi at
  // FFFFh shows that the output is set to 0, with no half-read value left in it.
  KoraSim::FailCommands(3, KoraSim::kForever);
  UInt16 twi = 0xFFFF;
  EXPECT_EQ(mDev->ReadTwiRegister(0x38, &twi), 0);
  EXPECT_EQ(twi, 0) << "a failed read clears the output";
}

TEST_F(Transport, TwoRegistersEchoingTheReadCommandMeanALostController) {
  Open();
  // Only 20h holds 84h at this point. Register 01h is given the same value after this read,
  // because two registers answering 84h together would be taken for a lost controller.
  KoraSim::PokeRegister(0x20, 0x84);
  UInt8 v = 0;
  ASSERT_EQ(mDev->ReadRegister(0x20, &v), 1);
  EXPECT_EQ(v, 0x84) << "84h from one register is a value";
  KoraSim::PokeRegister(0x01, 0x84);
  ASSERT_EQ(mDev->ReadRegister(0x01, &v), 1);
  EXPECT_EQ(v, 0x84) << "also in the first register, which the check then skips";
  EXPECT_EQ(gConnectFailedFlag, 0u);

  // Now the same answer does mean a loss: the read fails and the process-wide flag is raised,
  // which SetUp lowers again for the next test.
  KoraSim::LoseController(true);
  EXPECT_EQ(mDev->ReadRegister(0x41, &v), 0);
  EXPECT_EQ(gConnectFailedFlag, 1u);
}

TEST_F(Transport, ADMAThatStaysBusyFailsAfterJustOverASecond) {
  struct Case {
    const char* what;
    std::function<int(IDevice&, std::vector<UInt8>&)> op;
  };
  const Case cases[] = {
      {"WriteBuffer", [](IDevice& d, std::vector<UInt8>& b) { return d.WriteBuffer(0x0100, b.data(), 100); }},
      {"WriteSRAM", [](IDevice& d, std::vector<UInt8>& b) { return d.WriteSRAM(0, b.data(), 100); }},
      {"ReadSRAM", [](IDevice& d, std::vector<UInt8>& b) { return d.ReadSRAM(0, b.data(), 100); }},
  };
  for (const Case& c : cases) {
    Open();
    std::vector<UInt8> buffer(100);
    // Direct mode off and an attempt count of 7 differ from what SetUp leaves, so the checks below
    // can tell whether the operation put both back on its failure path.
    gCommFlag = 0;
    CtrlWriteRetrySize = 7;
    KoraSim::DMABusy(KoraSim::kForever);
    // The wait counts from the tick it started in: start on a tick so the bound is exact.
    KoraClockSetTicks(UInt32(KoraClockMicros() * 60 / 1000000) + 1);
    // Taken after the clock is set to a tick, of which there are 60 a second; starting mid-tick
    // would shorten the measured wait by up to a tick and could break the lower bound.
    UInt64 t0 = KoraClockMicros();
    EXPECT_EQ(c.op(*mDev, buffer), 0) << c.what;
    UInt64 ms = MillisSince(t0);
    EXPECT_GE(ms, 1000u) << c.what;
    EXPECT_LT(ms, 1100u) << c.what;
    // The DMA is polled before the transfer, so a stuck one means no data moves in either
    // direction.
    EXPECT_TRUE(Of(Kind::Write).empty() && Of(Kind::Read).empty()) << c.what;
    EXPECT_EQ(gCommFlag, 0) << c.what << ": direct mode as it was";
    EXPECT_EQ(CtrlWriteRetrySize, 7u) << c.what << ": the attempt count as it was";
    gCommFlag = 1;
    CtrlWriteRetrySize = WriteCmdRetry_Def;
  }
  Open();
  // Three busy answers and then idle: the wait has to end in a normal transfer, not a failure.
  KoraSim::DMABusy(3);
  std::vector<UInt8> data = Pattern(100);
  EXPECT_EQ(mDev->WriteBuffer(0x0100, data.data(), 100), 1) << "a DMA that becomes idle";
}

// A failed status read is no proof that the DMA is idle.
TEST_F(Transport, AFailedDMAStatusReadFailsTheTransfer) {
  Open();
  std::vector<UInt8> data = Pattern(100);
  // The first command of the write is the DMA status query. Its failure must end the call at once,
  // well before the one-second limit of a busy DMA, and before data is sent.
  KoraSim::FailCommands(1);
  UInt64 t0 = KoraClockMicros();
  EXPECT_EQ(mDev->WriteBuffer(0x0100, data.data(), 100), 0);
  EXPECT_LT(MillisSince(t0), 100u);
  EXPECT_TRUE(Of(Kind::Write).empty());
  // Starts at 7 so that the 0 afterwards shows the output was cleared by the failed call.
  int status = 7;
  KoraSim::FailCommands(1);
  EXPECT_EQ(mDev->GetDMAStatus(&status), 0);
  EXPECT_EQ(status, 0);
}

TEST_F(Transport, BulkReadsCheckEveryPieceAndFollowTheReportedLengths) {
  struct Case {
    const char* what;
    std::function<void()> fault;
    UInt32 bytes;
    int result;
    std::vector<UInt32> pieces;
  };
  // A short piece is not an error: after 1000 of 70000 bytes, 69000 remain, asked for as 61440 and
  // 7560. An empty piece is one: after a full first piece 8560 remain, and when that request
  // brings nothing the read stops instead of asking again.
  const Case cases[] = {
      {"first piece fails", [] { KoraSim::FailReads(1); }, 1000, 0, {1000}},
      {"last piece fails", [] { KoraSim::FailReads(3); }, 130002, 0, {61440, 61440, 7122}},
      {"a short piece", [] { KoraSim::ShortReads(1, 1000); }, 70000, 1, {61440, 61440, 7560}},
      {"an empty piece", [] { KoraSim::ShortReads(2, 0, KoraSim::kForever); }, 70000, 0, {61440, 8560}},
  };
  std::vector<UInt8> memory = Pattern(140000, 5);
  for (const Case& c : cases) {
    Open();
    ASSERT_TRUE(KoraSim::PokeMemory(0x0100 * 32, memory.data(), UInt32(memory.size())));
    c.fault();
    std::vector<UInt8> got(c.bytes);
    EXPECT_EQ(mDev->ReadBuffer(0x0100, got.data(), c.bytes), c.result) << c.what;
    EXPECT_EQ(Asked(Kind::Read), c.pieces) << c.what;
    // The bulk-working state must be back to 0 after failures as well as after the read that
    // succeeds.
    EXPECT_EQ(mDev->CheckBulkWorking(), 0) << c.what;
    if (c.result) {
      // The pieces must be joined at the lengths actually delivered; placing the second at 61440
      // after a first of 1000 would leave a gap in the result.
      EXPECT_TRUE(std::equal(got.begin() + 2, got.end(), memory.begin())) << c.what;
    }
  }
}

TEST_F(Transport, TheGPIOBitIsRememberedOnceAndRestored) {
  Open();
  EXPECT_EQ(mDev->SetGPIOCntrolData(0, 0), 1) << "nothing to restore";
  EXPECT_TRUE(KoraSim::Log().empty());
  ASSERT_EQ(mDev->WriteRegister(kRegGPIOControl, 0x04), 1);
  ASSERT_EQ(mDev->SetGPIOCntrolData(1, 1), 1);
  EXPECT_EQ(KoraSim::Register(kRegGPIOControl), 0x06);
  // This second call finds 06h on the chip. Were it to remember that value, the restore at the end
  // would leave the bit set instead of returning to 04h.
  ASSERT_EQ(mDev->SetGPIOCntrolData(1, 1), 1);
  ASSERT_EQ(mDev->SetGPIOCntrolData(0, 1), 1);
  EXPECT_EQ(KoraSim::Register(kRegGPIOControl), 0x04);
  ASSERT_EQ(mDev->SetGPIOCntrolData(1, 1), 1);
  ASSERT_EQ(mDev->SetGPIOCntrolData(0, 0), 1);
  EXPECT_EQ(KoraSim::Register(kRegGPIOControl), 0x04) << "the value before the first change";
  KoraSim::ClearLog();
  // Restoring uses up the remembered value, so a second restore succeeds without sending anything.
  EXPECT_EQ(mDev->SetGPIOCntrolData(0, 0), 1);
  EXPECT_TRUE(KoraSim::Log().empty());
}

TEST_F(Transport, MotorPWMTakesTheStepMode) {
  Open();
  struct Case {
    bool fast;
    UInt8 mode, value;
    int apply;
    UInt8 written;
  };
  // With apply set, mode 1 clears the top two bits (FFh to 3Fh), mode 2 makes them 01 (BFh to 7Fh,
  // 85h to 45h) and mode 0 leaves them alone. The lower six bits pass unchanged, and with apply 0
  // the whole value does.
  const Case cases[] = {{false, 1, 0xFF, 1, 0x3F}, {false, 2, 0xBF, 1, 0x7F}, {false, 0, 0xBF, 1, 0xBF},
                        {false, 2, 0xBF, 0, 0xBF}, {true, 2, 0x85, 1, 0x45},  {true, 1, 0xC5, 1, 0x05}};
  for (const Case& c : cases) {
    (c.fast ? gFastStepMode : gScanStepMode) = c.mode;
    // These setters return 0 for success and 155 for failure, the reverse of the 1 and 0 used by
    // the register and buffer calls.
    EXPECT_EQ(c.fast ? mDev->SetFASTPWM(c.value, c.apply) : mDev->SetMTRPWM(c.value, c.apply), 0);
    EXPECT_EQ(KoraSim::Register(c.fast ? kRegFASTPWM : kRegMTRPWM), c.written);
  }
  EXPECT_EQ(mDev->SetPHFREQ(0xFF), 0);
  EXPECT_EQ(KoraSim::Register(kRegPHFREQ), 0xFF);
  KoraSim::Unplug(true);
  EXPECT_EQ(mDev->SetPHFREQ(0x10), 155);
  EXPECT_EQ(mDev->SetMTRPWM(0x10, 1), 155);
}

// Whatever the simulator injects, each operation of this layer ends in its failure result,
// in bounded simulated time.
TEST_F(Transport, EveryInjectedFaultEndsInFailureWithoutAHang) {
  using Op = std::function<int(IDevice&)>;
  // Static so that the lambdas can use it without a capture; its size covers the largest request,
  // 130002 bytes.
  static UInt8 buffer[140000];
  const Op writeRegister = [](IDevice& d) { return d.WriteRegister(0x20, 1); };
  const Op readRegister = [](IDevice& d) {
    UInt8 v;
    return d.ReadRegister(0x20, &v);
  };
  const Op readBuffer = [](IDevice& d) { return d.ReadBuffer(0x0100, buffer, 130002); };
  const Op writeBuffer = [](IDevice& d) { return d.WriteBuffer(0x0100, buffer, 130000); };
  const Op readSRAM = [](IDevice& d) { return d.ReadSRAM(0, buffer, 514); };
  const Op writeSRAM = [](IDevice& d) { return d.WriteSRAM(0, buffer, 512); };
  const Op usbRegister = [](IDevice& d) { return d.WriteUsbRegister(0x0F, 1); };
  const Op connection = [](IDevice& d) { return d.GetUSBConnectionType(nullptr); };
  const Op rawData = [](IDevice& d) { return d.ReadRawData(buffer, 1000); };
  struct Case {
    const char* fault;
    std::function<void()> inject;
    std::vector<Op> ops;
  };
  // A fault is paired only with operations it must make fail. Refused control writes also stop the
  // reads, which depend on a control write being taken; a stuck DMA is paired with the operations
  // that wait for it.
  const Case cases[] = {
      {"unplugged", [] { KoraSim::Unplug(true); },
       {writeRegister, readRegister, readBuffer, writeBuffer, readSRAM, writeSRAM, usbRegister, connection}},
      {"every command fails", [] { KoraSim::FailCommands(1, KoraSim::kForever); },
       {writeRegister, readRegister, readBuffer, writeBuffer, readSRAM, writeSRAM, usbRegister, connection}},
      {"control writes refused", [] { KoraSim::NakControlWrites(KoraSim::kForever); },
       {writeRegister, readRegister, readBuffer, writeBuffer, readSRAM, writeSRAM, usbRegister, rawData}},
      {"DMA stuck busy", [] { KoraSim::DMABusy(KoraSim::kForever); }, {readSRAM, writeSRAM, writeBuffer}},
      {"bulk reads fail", [] { KoraSim::FailReads(1, KoraSim::kForever); }, {readBuffer, readSRAM, rawData}},
      {"bulk reads empty", [] { KoraSim::ShortReads(1, 0, KoraSim::kForever); }, {readBuffer, readSRAM, rawData}},
      {"bulk writes fail", [] { KoraSim::FailWrites(1, KoraSim::kForever); }, {writeBuffer, writeSRAM}},
      {"lost controller", [] { KoraSim::LoseController(true); }, {readRegister}},
  };
  for (const Case& c : cases) {
    for (size_t i = 0; i < c.ops.size(); ++i) {
      // A fresh simulator and device for each operation, so one failure cannot cause the next. The
      // fault is injected after Open, which needs working exchanges itself.
      Open();
      c.inject();
      UInt64 t0 = KoraClockMicros();
      EXPECT_EQ(c.ops[i](*mDev), 0) << c.fault << ", operation " << i;
      // The bound leaves room for the wait of just over a second on a stuck DMA.
      EXPECT_LT(MillisSince(t0), 2500u) << c.fault << ", operation " << i;
      // Cleared before the next Open or TearDown closes this device, so that closing does not run
      // under the fault.
      KoraSim::ClearFaults();
    }
  }
}

}  // namespace
