// The calibration cache file: its byte image, the status the framework asks for, the scan
// counter, the transfers of single arrays, and files cut short or not of this scanner.
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>

#include "CalibrationCache.h"
#include "CalibrationProcedure.h"
#include "DriverFixture.h"
#include "ShadingComputation.h"
#include "UByteOrder.h"

namespace {

constexpr UInt32 kN600 = 5104;  // pixels at 600 dpi

struct Mode {
  UInt16 connection, colourMode, xres, timing, period;
};

// The USB 2.0 calibration rows as records.
const Mode kUSB2Rows[] = {{2, 4, 1200, 48, 14253}, {2, 4, 600, 48, 7126}, {2, 4, 600, 48, 11402},
                          {2, 4, 600, 48, 13303}, {2, 4, 1200, 48, 26665}};

// A cache file built field by field, as the format says.
class CacheImage {
 public:
  explicit CacheImage(const char* model = "RT-51300", UInt8 count = 0) {
    w.Bytes("ORVIN", 5), w.Zeros(5);
    w.Bytes(model, std::strlen(model)), w.Zeros(20 - std::strlen(model));
    w.Bytes("1.00", 4), w.Zeros(4);
    w.U8(count), w.U8(0);
  }
  // A record whose array k holds (k + 1) x 1000 + i.
  CacheImage& Record(const Mode& m) {
    const UInt32 n = m.xres * 10208u / 1200;
    for (UInt16 v : {m.connection, m.colourMode, m.xres, m.timing, m.period}) w.U16(v);
    w.U32(12 * (n + 1)), w.U32(0);
    for (UInt16 v : {23, 5000, 23, 5100, 23, 5200}) w.U16(v);
    w.Zeros(8);
    for (UInt32 k = 0; k < 6; ++k)
      for (UInt32 i = 0; i <= n; ++i) w.U16(UInt16((k + 1) * 1000 + i % 500));
    return *this;
  }
  CacheImage& End() {
    w.Zeros(14), w.U32(1);
    return *this;
  }
  std::vector<UInt8> Bytes(size_t cut = 0) const {
    std::vector<UInt8> b = w.Bytes();
    b.resize(b.size() - cut);
    return b;
  }

 private:
  CByteWriter w;
};

class Cache : public DriverFixture {
 protected:
  void SetUp() override {
    DriverFixture::SetUp();
    FindForCache();
    gDeviceExtension.wColorMode = 4;
    gShadingXRes = 600;
    gShadingMotBPP = 48;
    gLinePeriod = 7126;
  }
  std::string Path() const { return mRoot.Path() + "/User/Library/Preferences/Vistrana Kora 60/TRVX7741_2.shd"; }
  void Put(const std::vector<UInt8>& bytes) const {
    ::mkdir((mRoot.Path() + "/User/Library/Preferences/Vistrana Kora 60").c_str(), 0755);
    std::ofstream(Path(), std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
  }
  std::vector<UInt8> Get() const {
    std::ifstream f(Path(), std::ios::binary);
    return std::vector<UInt8>(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  }
  static CacheImage AllUSB2Rows(const char* model = "RT-51300", UInt8 count = 0) {
    CacheImage c(model, count);
    for (const Mode& m : kUSB2Rows) c.Record(m);
    return c;
  }
};

TEST_F(Cache, ANewFileIsAHeaderAndAnEndRecord) {
  SInt16 ref = CreateCacheFile(CaliFileName);
  ASSERT_NE(ref, -1);
  CloseCacheFile(&ref);
  const std::vector<UInt8> want = {'O', 'R', 'V', 'I', 'N', 0,   0,   0,   0,   0,    // vendor
                                   'R', 'T', '-', '5', '1', '3', '0', '0', 0,   0,   // model, 20 bytes
                                   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   //
                                   '1', '.', '0', '0', 0,   0,   0,   0,             // firmware
                                   0,   0,                                           // count, reserved
                                   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   // the end record
                                   0,   0,   0,   0,   0,   0,   0,   1};
  EXPECT_EQ(Get(), want);
}

TEST_F(Cache, TheStatusTellsValidExpiredAndMissing) {
  struct Case {
    const char* what;
    std::vector<UInt8> file;
    UInt8 status;
    int result;
  };
  const Case cases[] = {
      {"every USB 2.0 row", AllUSB2Rows().End().Bytes(), 0, 0},
      {"a count of 99", AllUSB2Rows("RT-51300", 99).End().Bytes(), 0, 0},
      {"a count of 100", AllUSB2Rows("RT-51300", 100).End().Bytes(), 1, 0},
      {"a model that is a prefix of ours", AllUSB2Rows("RT-513").End().Bytes(), 0, 0},
      {"another scanner's", AllUSB2Rows("RT-51301").End().Bytes(), 2, 0},
      {"a row missing", CacheImage().Record(kUSB2Rows[0]).Record(kUSB2Rows[1]).End().Bytes(), 2, 0},
      {"cut short in the last record", AllUSB2Rows().End().Bytes(100000), 2, 252},
      {"cut short after the last record", AllUSB2Rows().Bytes(), 2, 252},
      {"a header cut short", CacheImage().Bytes(3), 2, 252},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Put(c.file);
    UInt8 status = 9;
    EXPECT_EQ(CheckShadingDataSub(&status), c.result);
    EXPECT_EQ(status, c.status);
    std::vector<UInt8> after = Get();
    EXPECT_EQ(after.size(), c.file.size()) << "neither grown nor deleted";
    if (c.status == 1) {
      EXPECT_EQ(after[38], 0) << "the count written back as 0";
      EXPECT_EQ(CheckShadingDataSub(&status), 0);
      EXPECT_EQ(status, 0) << "and it stays reset";
    }
  }
  ::unlink(Path().c_str());
  UInt8 status = 9;
  EXPECT_EQ(CheckShadingDataSub(&status), 0);
  EXPECT_EQ(status, 2) << "no file";

  // The framework's entry stores a failure for the status call.
  Put(CacheImage().Bytes(3));
  EXPECT_EQ(GetCalibrationStatus(&status), 0);
  EXPECT_EQ(Status(), 252);
}

// More records than a cache holds is not a cache of ours to trust: reported missing (and
// rebuilt by the calibration), not failed.
TEST_F(Cache, SixteenRecordsReadAsMissing) {
  CacheImage c = AllUSB2Rows();
  for (UInt16 k = 0; k < 11; ++k) c.Record({2, 2, 600, 48, UInt16(1000 + k)});
  Put(c.End().Bytes());
  UInt8 status = 9;
  EXPECT_EQ(CheckShadingDataSub(&status), 0);
  EXPECT_EQ(status, 2);
}

// Only the present connection's rows count, whatever connection the records name.
TEST_F(Cache, TheRowsOfThePresentConnectionMustAllBeThere) {
  CacheImage c = AllUSB2Rows();
  for (const Mode& m : {Mode{1, 4, 1200, 48, 43177}, Mode{1, 4, 600, 48, 26665}, Mode{1, 4, 600, 48, 13302},
                        Mode{1, 4, 600, 48, 7601}, Mode{1, 4, 1200, 48, 53092}})
    c.Record(m);
  Put(c.End().Bytes());  // USB 1.1's last row (600 dpi, 38955) is missing
  UInt8 status = 9;
  EXPECT_EQ(CheckShadingDataSub(&status), 0);
  EXPECT_EQ(status, 0);
  ScanObj.SetConnectionType(1);
  EXPECT_EQ(CheckShadingDataSub(&status), 0);
  EXPECT_EQ(status, 2);
}

TEST_F(Cache, EveryScanStartIsCounted) {
  EXPECT_EQ(ScanCounterUp(), 0) << "no file, nothing to count";
  Put(AllUSB2Rows("RT-51300", 254).End().Bytes());
  EXPECT_EQ(ScanCounterUp(), 0);
  EXPECT_EQ(Get()[38], 255);
  EXPECT_EQ(ScanCounterUp(), 0);
  EXPECT_EQ(Get()[38], 0) << "255 wraps to 0";
  Put(AllUSB2Rows("RT-9").End().Bytes());
  EXPECT_EQ(ScanCounterUp(), 252) << "another scanner's file";
}

// One array of the current mode's record in or out: gains by channel, the dark levels at the
// fifth array whatever the channel.
TEST_F(Cache, ArraysMoveInAndOutOfTheCurrentRecord) {
  const std::vector<UInt8> file = AllUSB2Rows().End().Bytes();
  Put(file);
  const UInt16 array = UInt16(2 * (kN600 + 1));
  std::vector<UInt16> words(kN600 + 1);
  struct Case {
    UInt8 kind, channel;
    UInt16 first;
  };
  for (const Case& c : {Case{1, 2, 2000}, Case{1, 0, 1000}, Case{1, 3, 3000}, Case{0, 1, 5000}, Case{0, 3, 5000}}) {
    ASSERT_EQ(GetShadingDataSub(words.data(), c.kind, c.channel, 0, array, 0), 0);
    EXPECT_EQ(words[0], c.first) << int(c.kind) << " " << int(c.channel);
    EXPECT_EQ(words[499], c.first + 499);
  }
  EXPECT_EQ(GetShadingDataSub(words.data(), 1, 1, 0, 0, 0), 151) << "no bytes";
  EXPECT_EQ(GetShadingDataSub(words.data(), 2, 1, 0, 8, 0), 151) << "no such kind";
  EXPECT_EQ(GetShadingDataSub(words.data(), 1, 1, 0, UInt16(array + 2), 0), 151) << "past the array";
  EXPECT_EQ(Get(), file) << "reading changed nothing";

  std::vector<UInt16> mine(kN600 + 1, 0xBEEF);
  const std::vector<UInt16> copy = mine;
  ASSERT_EQ(SetShadingDataSub(mine.data(), 1, 3, 0, array, 0), 0);
  EXPECT_EQ(mine, copy) << "the caller's buffer stays in its order";
  ASSERT_EQ(GetShadingDataSub(words.data(), 1, 3, 0, array, 0), 0);
  EXPECT_EQ(words, copy);
  EXPECT_EQ(Get().size(), file.size());

  gLinePeriod = 1;  // a mode the cache does not hold
  EXPECT_EQ(GetShadingDataSub(words.data(), 1, 1, 0, 8, 0), 252);
  ::unlink(Path().c_str());
  EXPECT_EQ(GetShadingDataSub(words.data(), 1, 1, 0, 8, 0), 252);
}

}  // namespace

namespace {

// The calibration of one mode, as DoCalibration runs it for the 600-dpi row at 7126.
class CacheRebuild : public Cache {
 protected:
  void SetUp() override {
    Cache::SetUp();
    ASSERT_EQ(InitializeScanner(), 1) << int(Status());
    gCalibResIdex = 6;
    gDoCaliXRes = 600;
    gDoCaliBPP = 24;
    api_wScanFlag |= 0x01;
    SetDefaultParam(600);
    api_ScanParameter.wXResolution = 600;
  }
  // The records' modes in the file, in order, up to the end record.
  std::vector<DATA_HEAD> Records() const {
    std::vector<UInt8> b = Get();
    std::vector<DATA_HEAD> out;
    CByteReader r(b.data(), b.size());
    r.Seek(kCacheHeaderBytes);
    while (r.Ok()) {
      DATA_HEAD h{r.U16(), r.U16(), r.U16(), r.U16(), r.U16(), r.U32(), r.U32()};
      if (!r.Ok() || h.dwEndFlag == 1) break;
      out.push_back(h);
      r.Skip(kCaliDataHeadBytes + h.dwDataSize);
    }
    return out;
  }
};

// A file the cache cannot use is rebuilt by the calibration that needs it: another scanner's,
// one with more records than a cache holds, or one whose record of the mode has the wrong size.
TEST_F(CacheRebuild, AFileTheCacheCannotUseIsRebuilt) {
  CacheImage full = AllUSB2Rows();
  for (UInt16 k = 0; k < 11; ++k) full.Record({2, 2, 600, 48, UInt16(1000 + k)});
  CacheImage wrong;
  wrong.Record({2, 4, 1200, 24, 7126});  // the mode the fixture calibrates, 1200-dpi arrays
  std::vector<UInt8> wrongSize = wrong.End().Bytes();
  UByteOrder::PutU16BE(&wrongSize[40 + 4], 600);  // the 600-dpi mode with 1200-dpi arrays
  const std::vector<UInt8> files[] = {AllUSB2Rows("RT-9").End().Bytes(), full.End().Bytes(), wrongSize};
  for (const std::vector<UInt8>& file : files) {
    SCOPED_TRACE(&file - files);
    Put(file);
    ASSERT_EQ(DesignCalibration(1, 0), 0) << int(Status());
    std::vector<DATA_HEAD> records = Records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].wXResolution, 600);
    EXPECT_EQ(records[0].wLinePeriod, 7126);
    EXPECT_EQ(records[0].dwDataSize, 12 * (kN600 + 1));
  }
  // A valid record is loaded: no scan at all.
  KoraSim::ClearLog();
  ASSERT_EQ(DesignCalibration(1, 0), 0);
  EXPECT_TRUE(KoraSim::Scans().empty());
  EXPECT_EQ(Records().size(), 1u);
}

TEST_F(CacheRebuild, WithoutACacheNothingIsMadeUnlessAsked) {
  KoraSim::ClearLog();
  ASSERT_EQ(DesignCalibration(0, 1), 0);
  EXPECT_TRUE(KoraSim::Scans().empty());
  EXPECT_EQ(::access(Path().c_str(), F_OK), -1) << "no file made";
  ASSERT_NE(lpGreenGain, nullptr) << "the buffers stay for the scan start, zero";
  EXPECT_EQ(lpGreenGain[100], 0);
  FreeShadBuff();
}

}  // namespace
