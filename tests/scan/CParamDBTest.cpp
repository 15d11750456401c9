// The device parameter database: the shipped files through the registered descriptors,
// lookup and normalising rules, reading once per group, and files that are short, missing
// or shared by both groups.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "CCommonRoutine.h"
#include "CParamDB.h"
#include "CoreTestSupport.h"
#include "UByteOrder.h"
#include "UImage.h"

namespace {

// The model's descriptor rows: kind, id, resolution, mode, flag bits, file item, offset,
// size, swap.
struct SRow {
  uint32_t kind;
  int16_t id;
  uint32_t resolution;
  uint8_t mode;
  uint32_t flags;
  short item;
  uint32_t offset, size, swap;
};
// The file is four sections, each a 56 byte matrix of 28 words and then gamma tables of 65536
// words. Three tables take 393216 bytes and one takes 131072, so the second section starts at 56 +
// 393216 = 393272 and the third at 524400. An offset must change together with the sizes before
// it.
const SRow kRows[] = {
    {0x10000005, 0, 2, 0, 0x3, 6, 0, 56, 1},           {0x10000005, 0, 2, 0, 0x8, 6, 56, 393216, 1},
    {0x10000005, 0, 1, 0, 0x3, 6, 393272, 56, 1},      {0x10000005, 0, 1, 0, 0x8, 6, 393328, 131072, 1},
    {0x10000005, 0, 2, 0, 0x30, 6, 524400, 56, 1},     {0x10000005, 0, 2, 0, 0x80, 6, 524456, 393216, 1},
    {0x10000005, 0, 1, 0, 0x30, 6, 917672, 56, 1},     {0x10000005, 0, 1, 0, 0x80, 6, 917728, 131072, 1},
    {0x10000001, 0, 0, 0, 0x10000, 3, 0, 128, 0}};

SPDBDesc Desc(const SRow& r, const std::string& name) {
  SPDBDesc d = {r.kind, r.id, r.resolution, r.mode, r.flags, {0}, r.offset, r.size, r.swap};
  // The file name is a length byte followed by the characters, so the name must fit the array with
  // one byte to spare.
  d.fileName[0] = static_cast<unsigned char>(name.size());
  std::memcpy(d.fileName + 1, name.data(), name.size());
  return d;
}

// The default kind is not that of any row in the table, yet the keys find their records, as the
// kind of the key is not compared.
SPDBHeader Key(uint32_t resolution, uint32_t flags, uint16_t id = 0, uint32_t kind = 0x10000007) {
  return SPDBHeader{kind, id, resolution, 0, flags};
}

uint16_t Word(const void* p, size_t i) {
  // Copied and not read through a cast, so a record at an odd address is no problem.
  uint16_t v;
  std::memcpy(&v, static_cast<const uint8_t*>(p) + 2 * i, 2);
  return v;
}

// A masking and gamma file of the model's layout: each section's masking words from the
// caller, each gamma entry i ^ (section + 1).
std::vector<uint8_t> MaskingFile(const std::vector<int16_t> (&masking)[4]) {
  CByteWriter w;
  for (int s = 0; s < 4; ++s) {
    for (int16_t v : masking[s]) w.S16(v);
    // Sections 0 and 2 are colour and carry three tables, the other two are grey and carry one, as
    // in the descriptor rows.
    const int tables = s % 2 == 0 ? 3 : 1;
    for (long i = 0; i < 65536L * tables; ++i) w.U16(uint16_t(i ^ (s + 1)));
  }
  return w.Bytes();
}

// Word 27 is the divisor of the whole matrix. With minus the divisor in word 1, that coefficient
// is exactly -1 whatever divisor is chosen.
std::vector<int16_t> Matrix(int16_t divisor, int16_t first) {
  std::vector<int16_t> m(28, 0);
  m[0] = first;
  m[1] = int16_t(-divisor);
  m[2] = 5;
  m[27] = divisor;
  return m;
}

// A root without a controller: the driver folder is the local Preferences folder.
class ParamDB : public ::testing::Test {
 protected:
  ParamDB() : mFolder(DriverFolderPath(true)) {}
  // A new database makes itself the current one, so deleting the current one frees what Registered
  // or a test created. Deleting null is harmless when a test has already done so.
  ~ParamDB() override { delete CParamDB::GetDB(); }

  void Put(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::ofstream(mFolder + "/" + name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  void Remove(const std::string& name) { std::remove((mFolder + "/" + name).c_str()); }
  CParamDB* Registered() {
    auto* db = new CParamDB();
    for (const SRow& r : kRows) db->AddData(Desc(r, r.item == 6 ? "masking" : "tone"));
    return db;
  }
  void PutStandardFiles() {
    Put("masking", MaskingFile({Matrix(1000, 1060), Matrix(1000, 1000), Matrix(2000, 2120), Matrix(1000, 900)}));
    std::vector<uint8_t> tone(128, 0);
    // The tone row is not swapped, so this single byte reads back as the 32-bit value 4 on a
    // little-endian machine.
    tone[0] = 4;
    Put("tone", tone);
  }

  KoraTestRoot mRoot;
  std::string mFolder;
};

TEST_F(ParamDB, DownloadKeysGetNormalisedCoefficientsOtherKeysTheRecord) {
  PutStandardFiles();
  CParamDB* db = Registered();
  auto* table = static_cast<const uint16_t*>(db->GetData(Key(2, 2)));
  ASSERT_NE(table, nullptr);
  // Coefficients are scaled so that 8192 means 1, and the fraction is dropped: 1060 * 8192 / 1000
  // = 8683.5 gives 8683, and 5 * 8192 / 1000 = 40.96 gives 40. The sign is the top bit, so -1 is
  // 0x8000 + 0x2000 = 0xA000. With divisor 2000 the 5 becomes 20.
  EXPECT_EQ(table[0], 8683);
  EXPECT_EQ(table[1], 0xA000) << "minus the divisor";
  EXPECT_EQ(table[2], 40);
  EXPECT_EQ(table[3], 0);
  // The 16-bit colour matrix, divisor 2000.
  table = static_cast<const uint16_t*>(db->GetData(Key(2, 32)));
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table[0], 8683);
  EXPECT_EQ(table[2], 20);

  // Flag bits 1: the 28 words as they are, in host order.
  const void* raw = db->GetData(Key(2, 1));
  ASSERT_NE(raw, nullptr);
  EXPECT_EQ(int16_t(Word(raw, 0)), 1060);
  EXPECT_EQ(int16_t(Word(raw, 1)), -1000);
  EXPECT_EQ(Word(raw, 27), 1000);

  // Only the record's kind decides the fields compared.
  EXPECT_NE(db->GetData(Key(2, 2, 0, 0)), nullptr);
  EXPECT_EQ(db->GetData(Key(2, 2, 1)), nullptr) << "another light path";
  EXPECT_EQ(db->GetData(Key(3, 2)), nullptr) << "another colour kind";
  EXPECT_EQ(db->GetData(Key(2, 0x40)), nullptr) << "no flag bit in common";
}

TEST_F(ParamDB, EachGroupReadsItsFileOnce) {
  PutStandardFiles();
  CParamDB* db = Registered();
  const void* gamma = db->GetData(Key(2, 0x80));
  ASSERT_NE(gamma, nullptr);
  EXPECT_EQ(Word(gamma, 0), 0 ^ 3);
  // The last entry of the third table: 0x2FFFF ^ 3 is 0x2FFFC, of which the low 16 bits, 0xFFFC,
  // are stored.
  EXPECT_EQ(Word(gamma, 65536 * 3 - 1), (0x2FFFF ^ 3) & 0xFFFF);
  Remove("masking");  // a second read would fail
  const void* grey = db->GetData(Key(1, 1));
  ASSERT_NE(grey, nullptr);
  EXPECT_EQ(int16_t(Word(grey, 0)), 1000);
  auto* tone = static_cast<const uint32_t*>(db->GetData(SPDBHeader{0, 0, 0, 0, kPDBToneParam}));
  ASSERT_NE(tone, nullptr);
  EXPECT_EQ(tone[0], 4u) << "handed out as stored";
  // Both records lie in one buffer, so their distance in memory equals the distance of their file
  // offsets, 393272 bytes.
  EXPECT_EQ(db->GetData(Key(1, 0x80)), static_cast<const uint8_t*>(gamma) + 917728 - 524456)
      << "the tone file did not disturb the first group";
}

TEST_F(ParamDB, ShortOrMissingFilesGiveNoRecordAndAreNotReadAgain) {
  const std::vector<uint8_t> file =
      MaskingFile({Matrix(1000, 1060), Matrix(1000, 1000), Matrix(2000, 2120), Matrix(1000, 900)});
  Put("masking", std::vector<uint8_t>(file.begin(), file.begin() + 1000));
  CParamDB* db = Registered();
  // A copy of a masking row keeps the kind and the resolution, so the new row falls in the same
  // group, and the flag bit 0x100 belongs to no other row.
  SRow other = kRows[1];
  other.offset = 0;
  other.size = 2;
  other.flags = 0x100;
  db->AddData(Desc(other, "other"));
  Put("other", {0, 1});
  EXPECT_EQ(db->GetData(Key(2, 2)), nullptr) << "the first record fits, but the file is short";
  EXPECT_EQ(db->GetData(Key(2, 1)), nullptr);
  EXPECT_EQ(db->GetData(SPDBHeader{0, 0, 0, 0, kPDBToneParam}), nullptr) << "no tone file";

  Put("masking", file);
  EXPECT_EQ(db->GetData(Key(2, 1)), nullptr) << "the failed file is not read again";
  EXPECT_NE(db->GetData(Key(2, 0x100)), nullptr);
  EXPECT_NE(db->GetData(Key(2, 1)), nullptr) << "read once another file of the group was asked for";
}

TEST_F(ParamDB, AMaskingRecordWithDivisorZeroIsNoMatrix) {
  Put("masking", MaskingFile({Matrix(0, 1060), Matrix(1000, 1000), Matrix(2000, 2120), Matrix(1000, 900)}));
  CParamDB* db = Registered();
  // Nothing can be divided by 0, so that matrix is refused, while the grey one in the same file
  // remains usable.
  EXPECT_EQ(db->GetData(Key(2, 2)), nullptr);
  EXPECT_NE(db->GetData(Key(1, 2)), nullptr);
}

TEST_F(ParamDB, AFileHeldByBothGroupsStaysWhileEitherHoldsIt) {
  Put("shared", {0x12, 0x34, 0x56, 0x78});
  Put("other", {0, 1});
  auto* db = new CParamDB();
  // The tone flag puts this row in one group and the flags 0x8 and 0x100 put the next two in the
  // other, with one file named in both. The equal pointers below show that it is held in memory
  // once, and it must stay there when only the first of its holders moves on.
  db->AddData(Desc({kPDBKindId, 0, 0, 0, kPDBToneParam, 0, 0, 4, 0}, "shared"));
  db->AddData(Desc({kPDBKindId, 0, 0, 0, 0x8, 0, 0, 4, 0}, "shared"));
  db->AddData(Desc({kPDBKindId, 0, 0, 0, 0x100, 0, 0, 2, 0}, "other"));
  auto* tone = static_cast<const uint8_t*>(db->GetData(SPDBHeader{0, 0, 0, 0, kPDBToneParam}));
  ASSERT_NE(tone, nullptr);
  EXPECT_EQ(db->GetData(SPDBHeader{0, 0, 0, 0, 0x8}), tone);
  EXPECT_NE(db->GetData(SPDBHeader{0, 0, 0, 0, 0x100}), nullptr);  // the first group moves on
  EXPECT_EQ(db->GetData(SPDBHeader{0, 0, 0, 0, kPDBToneParam}), tone);
  EXPECT_EQ(tone[3], 0x78);
}

TEST_F(ParamDB, ANewDatabaseReplacesTheCurrentOne) {
  auto* first = new CParamDB();
  EXPECT_EQ(CParamDB::GetDB(), first);
  // From here on the first pointer is dead and may not be used again.
  auto* second = new CParamDB();  // deletes the first
  EXPECT_EQ(CParamDB::GetDB(), second);
  delete second;
  EXPECT_EQ(CParamDB::GetDB(), nullptr);
}

// The shipped files, found as a session finds them: in the driver folder, by the names of
// string list 16060.
TEST(ShippedParamDB, RecordsOfTheShippedFiles) {
  FrameworkSession session(true);
  ASSERT_TRUE(session.Open());
  auto* db = new CParamDB();
  for (const SRow& r : kRows) db->AddData(Desc(r, Item(kDriverNamesList, r.item)));

  auto* masking = static_cast<const uint16_t*>(db->GetData(Key(2, 2)));
  ASSERT_NE(masking, nullptr);
  // With 8192 as 1 and the top bit as the sign, the first row is about 1.06, -0.04 and -0.02,
  // which adds up to about 1.
  const uint16_t colour[9] = {8683, 0x8000 | 327, 0x8000 | 163, 0, 0, 0, 0, 0, 0};
  for (int k = 0; k < 9; ++k) EXPECT_EQ(masking[k], colour[k]) << k;
  EXPECT_EQ(masking[10], 8765);
  auto* grey = static_cast<const uint16_t*>(db->GetData(Key(1, 32)));
  ASSERT_NE(grey, nullptr);
  EXPECT_EQ(grey[0], 8192);
  EXPECT_EQ(grey[1], 0);

  auto* gamma = static_cast<const uint16_t*>(db->GetData(Key(2, 0x80)));
  ASSERT_NE(gamma, nullptr);
  // The tables leave values unchanged and follow each other, so index 65536 + 4242 is entry 4242
  // of the second table and the last index is the end of the third.
  for (uint32_t i : {0u, 12345u, 65535u, 65536u + 4242u, 3u * 65536u - 1u}) EXPECT_EQ(gamma[i], i & 0xFFFF);

  void* tone = db->GetData(SPDBHeader{0, 0, 0, 0, kPDBToneParam});
  ASSERT_NE(tone, nullptr);
  const KunekuneData& points = UImage::TranslateWDParam(tone);
  EXPECT_EQ(points.count, 4u);
  EXPECT_EQ(points.x[1], 1024u);
  EXPECT_EQ(points.y[1], 2048u);
  EXPECT_EQ(points.x[3], 65535u);
  // This test has no fixture to delete the database, so it does so itself while the session is
  // still open.
  delete db;
}

}  // namespace
