// The plug-in's delays on the tick clock, its small helpers and its calibration file routines.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "Events.h"
#include "Files.h"
#include "KoraClock.h"
#include "PlugInUtilities.h"
#include "TestRoot.h"

namespace {

// Exercises the plug-in's waits, small helpers and calibration file routines directly, without a
// scan. The fixture here switches the clock to simulated time and restores the real one
// afterwards, since that choice outlives a test and the real-clock test depends on it. Each
// simulated clock read moves time on, so a polling wait ends without sleeping. The file tests work
// inside their own KoraTestRoot and follow one open reference through its mark and size.
class Clock : public ::testing::Test {
 protected:
  void SetUp() override {
    KoraClockUseVirtual(true);
    KoraClockSetAutoAdvance(1000);  // every read of the clock takes a simulated millisecond
  }
  void TearDown() override {
    KoraClockSetAutoAdvance(0);
    KoraClockUseVirtual(false);
  }
};

TEST_F(Clock, DelaysWaitAtLeastTheTimeAskedInWholeTicks) {
  struct Case {
    UInt32 ms;
    UInt32 minMs, maxMs;  // simulated time spent
  };
  // The ranges fit waits of whole ticks begun partway through one. 10 ms is 1 tick, which may end
  // almost at once; 100 ms is 7 ticks, of which at least 6 pass in full.
  const Case cases[] = {{0, 0, 2}, {10, 0, 18}, {100, 100, 118}, {99, 0, 2}};
  for (const Case& c : cases) {
    UInt64 t0 = KoraClockMicros();
    // 99 also serves as the mark that selects WaitMilliSeconds, expected back within 2 ms, so a
    // DelayTime row can't use it.
    if (c.ms == 99) WaitMilliSeconds(c.ms);
    else EXPECT_GE(DelayTime(c.ms), c.ms);
    UInt64 spent = (KoraClockMicros() - t0) / 1000;
    EXPECT_GE(spent, c.minMs) << c.ms;
    EXPECT_LE(spent, c.maxMs) << c.ms;
  }
  EXPECT_EQ(TicksToMilliSeconds(1), 16u);
  // 60 * 16.66 is 999.6, cut to 999, which is why 1000 ms takes 61 ticks below.
  EXPECT_EQ(TicksToMilliSeconds(60), 999u);
  EXPECT_EQ(TicksToMilliSeconds(0xFFFFFFFFu), 0xFFFFFFFFu) << "saturates";
  // The fewest ticks whose truncated 16.66 ms reach the time.
  const UInt32 ticksFor[][2] = {{0, 0}, {1, 1}, {16, 1}, {17, 2}, {100, 7}, {999, 60}, {1000, 61}, {60000, 3602}};
  for (const auto& c : ticksFor) EXPECT_EQ(MilliSecondsToTicks(c[0]), c[1]) << c[0];
}

// A wait across the wrap of the tick counter neither ends at once nor runs on.
TEST_F(Clock, AWaitAcrossTheCounterWrapLastsItsTime) {
  // The counter wraps after 3 ticks, early in a wait of 13. The end then lies near tick 10, so a
  // plain comparison of now with the end would stop immediately.
  KoraClockSetTicks(0xFFFFFFFFu - 2);
  UInt64 t0 = KoraClockMicros();
  DelayTime(200);
  UInt64 spent = (KoraClockMicros() - t0) / 1000;
  EXPECT_GE(spent, 200u);
  EXPECT_LE(spent, 220u);
  EXPECT_LT(TickCount(), 100u) << "the counter did wrap";
}

// On the real clock a wait sleeps: the thread holds the processor for a small part of it.
TEST(RealClock, AWaitLastsItsTimeWithoutHoldingTheProcessor) {
  // This clock counts only the calling thread's processor time, so a busy loop would show up as
  // about 200 ms.
  auto threadNanos = [] {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return SInt64(t.tv_sec) * 1000000000 + t.tv_nsec;
  };
  auto wallNanos = [] {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return SInt64(t.tv_sec) * 1000000000 + t.tv_nsec;
  };
  ASSERT_FALSE(KoraClockIsVirtual());
  const SInt64 cpu0 = threadNanos(), wall0 = wallNanos();
  const UInt32 waited = DelayTime(200);
  const SInt64 cpu = threadNanos() - cpu0, wall = wallNanos() - wall0;
  EXPECT_GE(waited, 200u);
  EXPECT_GE(wall, 200 * 1000000LL);
  EXPECT_LT(wall, 600 * 1000000LL);
  EXPECT_LT(cpu, 20 * 1000000LL);
}

TEST(Helpers, CountersMemoryAndByteOrder) {
  SInt32 c = 0;
  decmac(&c);
  EXPECT_EQ(c, 0) << "never below 0";
  incmac(&c);
  incmac(&c);
  decmac(&c);
  EXPECT_EQ(c, 1);
  EXPECT_EQ(exchangemac(&c, 5), 1);
  EXPECT_EQ(c, 5);

  void* block = HeapAllocate(64, 0);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(std::vector<UInt8>(static_cast<UInt8*>(block), static_cast<UInt8*>(block) + 64), std::vector<UInt8>(64, 0));
  // Freeing takes the pointer's address and nulls it, so the repeated call below gets a null block
  // and must do nothing.
  HeapFreeMemory(&block, 0);
  EXPECT_EQ(block, nullptr);
  HeapFreeMemory(&block, 0);

  char text[] = "abcdef";
  // A forward byte-by-byte copy would smear the first letter and give "aaaaaf".
  CopyMemory(text + 1, text, 4);
  EXPECT_STREQ(text, "aabcdf") << "overlapping areas";

  // Five 16-bit words, then two 32-bit values at offsets 10 and 14. Neither offset is a multiple
  // of 4, hence the memcpy reads.
  UInt8 head[18] = {0x12, 0x34, 0x00, 0x01, 0, 2, 0, 3, 0, 4, 0xAA, 0xBB, 0xCC, 0xDD, 0x01, 0x02, 0x03, 0x04};
  SwapDataHeadBigToHost(reinterpret_cast<DATA_HEAD*>(head));
  UInt16 w0, w4;
  UInt32 d10, d14;
  std::memcpy(&w0, head, 2);
  std::memcpy(&w4, head + 8, 2);
  std::memcpy(&d10, head + 10, 4);
  std::memcpy(&d14, head + 14, 4);
  EXPECT_EQ(w0, 0x1234);
  EXPECT_EQ(w4, 4);
  EXPECT_EQ(d10, 0xAABBCCDDu);
  EXPECT_EQ(d14, 0x01020304u);
  UInt8 words[4] = {0x12, 0x34, 0x56, 0x78};
  // The length is in bytes: 4 covers two words.
  SwapWordBufferBigToHost(reinterpret_cast<UInt16*>(words), 4);
  std::memcpy(&w0, words + 2, 2);
  EXPECT_EQ(w0, 0x5678);
}

TEST(Helpers, DeleteStringDropsASubsequenceOrNothing) {
  struct Case {
    const char* text;
    const char* chars;
    int result;
    const char* after;
  };
  // Characters must match in order: "cb" fails on "abc" because no b follows the c, and the text
  // stays whole.
  const Case cases[] = {{"scanner", "cnr", 1, "sane"}, {"scan", "x", 0, "scan"}, {"scan", "", 1, "scan"},
                        {"abc", "cb", 0, "abc"}};
  for (const Case& c : cases) {
    char t[16];
    std::strcpy(t, c.text);
    EXPECT_EQ(DeleteString(t, c.chars), c.result) << c.text;
    EXPECT_STREQ(t, c.after);
  }
}

// Builds a length-prefixed string in one static buffer, so the next call overwrites the result.
// Names must fit in 255 bytes.
ConstStr255Param Name(const char* s) {
  static unsigned char buf[256];
  buf[0] = UInt8(std::strlen(s));
  std::memcpy(buf + 1, s, buf[0]);
  return buf;
}

SInt32 FileSize(SInt16 ref) {
  // Starting at -1 keeps an unset size from passing for an empty file.
  SInt32 eof = -1;
  GetEOF(ref, &eof);
  return eof;
}

TEST(CalibrationFiles, CreateOpenAndDeleteInTheDriversFolder) {
  KoraTestRoot root;
  const char* name = ":Vistrana Kora 60:CaliTest.dat";
  EXPECT_EQ(m_CreatFile(Name(name), kOpenFile), -1) << "opening a missing file";
  SInt16 ref = m_CreatFile(Name(name), kCreateFile);
  ASSERT_NE(ref, -1);
  EXPECT_EQ(m_CreatFile(Name(name), kCreateFile), -1) << "creating an existing file";
  EXPECT_EQ(m_CloseHandle(&ref), 1);

  std::string path = root.Path() + "/User/Library/Preferences/Vistrana Kora 60/CaliTest.dat";
  struct stat st;
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  FSSpec spec;
  FInfo info;
  ASSERT_EQ(KoraSpecOfPath(path.c_str(), &spec), noErr);
  ASSERT_EQ(FSpGetFInfo(&spec, &info), noErr);
  EXPECT_EQ(info.fdType, kCalibrationFileType);
  EXPECT_EQ(info.fdCreator, kCalibrationFileCreator);

  ref = m_CreatFile(Name(name), kOpenFile);
  ASSERT_NE(ref, -1);
  m_CloseHandle(&ref);
  EXPECT_EQ(m_DeleteFile(Name(name)), 1);
  EXPECT_EQ(m_DeleteFile(Name(name)), 0);
}

// Reading never grows a file; a seek past the end counts only for the write that follows.
TEST(CalibrationFiles, ReadingNeverExtendsAFile) {
  KoraTestRoot root;
  SInt16 ref = m_CreatFile(Name(":Vistrana Kora 60:Cache.dat"), kCreateFile);
  ASSERT_NE(ref, -1);
  std::vector<UInt8> data(100);
  // Each byte holds its offset plus 1, so the value read shows the position: 81 comes from offset
  // 80.
  for (size_t i = 0; i < data.size(); ++i) data[i] = UInt8(i + 1);
  ASSERT_EQ(m_WriteFile(ref, data.data(), 100), 1);

  UInt8 buffer[100];
  EXPECT_EQ(m_SetFilePointer(ref, 80, fsFromStart), 80u);
  EXPECT_EQ(m_ReadFile(ref, buffer, 100), 0) << "a read past the end fails";
  EXPECT_EQ(FileSize(ref), 100);
  EXPECT_EQ(m_ReadFile(ref, buffer, 20), 1) << "from where it was";
  EXPECT_EQ(buffer[0], 81);

  // The 20-byte read left the mark at 100, hence 130.
  EXPECT_EQ(m_SetFilePointer(ref, 30, fsFromMark), 130u) << "skipping a record past the end";
  EXPECT_EQ(FileSize(ref), 100);
  EXPECT_EQ(m_ReadFile(ref, buffer, 1), 0);
  EXPECT_EQ(FileSize(ref), 100);

  EXPECT_EQ(m_SetFilePointer(ref, 120, fsFromStart), 120u);
  ASSERT_EQ(m_WriteFile(ref, data.data(), 10), 1);
  EXPECT_EQ(FileSize(ref), 130) << "a write after the seek extends the file";
  ASSERT_EQ(m_SetFilePointer(ref, 98, fsFromStart), 98u);
  // Reads offsets 98 to 121: two old bytes, the gap from 100 to 119, then two of the new ones. The
  // mark ends at 122, so going back 10 gives 112.
  ASSERT_EQ(m_ReadFile(ref, buffer, 24), 1);
  EXPECT_EQ(buffer[1], 100);
  EXPECT_EQ(buffer[2], 0) << "the gap is zero";
  EXPECT_EQ(buffer[22], 1);
  EXPECT_EQ(m_SetFilePointer(ref, UInt32(-10), fsFromMark), 112u) << "the mark offset is signed";
  m_CloseHandle(&ref);
}

}  // namespace
