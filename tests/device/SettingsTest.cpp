// The built-in settings through their getters: the transcribed tables by spot values from
// their description, the formula ramps by their formula, the authored ramps by their
// properties, and size and checksum pins for every table.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "IT_Settings.h"
#include "SlopeTables.h"
#include "TableText.h"
#include "sttNxxxUINI.h"

namespace {

// Checks the values that the settings getters hand out, both against numbers written here and
// against printed text copies that are parsed back into lists. Tests on this fixture begin with
// the settings loaded and no key open, because the loaded state and the open key are process-wide
// and outlast a test. Small builders (Flat, By, Line) make the expected slopes, and the parsers
// turn a text cell into the pairs or words to compare. Checksum pins come on top, so a changed
// word that no spot value covers still shows.
class Settings : public ::testing::Test {
 protected:
  void SetUp() override {
    ReadDLLInitFile("NxxxUINI.txt");
    // A key left open by an earlier test would choose that test's speed table, and the "no key
    // open" expectation would then depend on test order.
    IT_CloseKey();
  }
};

// FNV-1a over raw bytes. The running hash is a parameter, so several buffers can be chained into
// one checksum by passing the last result in. With n = 0 it returns h unchanged and does not read
// data.
UInt32 Fnv(const void* data, size_t n, UInt32 h = 2166136261u) {
  const UInt8* p = static_cast<const UInt8*>(data);
  for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 16777619u;
  return h;
}

// Hashes each entry's count before its words, so moving a word from one entry to the next changes
// the result even though the sequence of words stays the same. An empty entry adds only its count,
// and its words pointer is not touched. The counts and words are hashed as they lie in memory, so
// the pinned numbers hold for one byte order.
UInt32 TableChecksum(const SlopeTableEntry* t, size_t n) {
  UInt32 h = 2166136261u;
  for (size_t i = 0; i < n; ++i) {
    h = Fnv(&t[i].count, 4, h);
    if (t[i].count) h = Fnv(t[i].words, t[i].count * 2, h);
  }
  return h;
}

// Gives the getter the largest room and then shrinks the vector to the count it returned. A
// refused request returns 0 and so becomes an empty vector, which compares unequal to any real
// ramp.
std::vector<UInt16> Words(UInt32 res, UInt32 conn, UInt32 bits, UInt32 type) {
  std::vector<UInt16> w(kMaxSlopeWords);
  w.resize(IT_GetSlopeWordData(res, conn, bits, type, w.data(), kMaxSlopeWords));
  return w;
}

std::vector<UInt16> Flat(size_t n, UInt16 v) { return std::vector<UInt16>(n, v); }

// A falling ramp with a fixed step, where n counts words and not steps. By(44, 2519, 13) ends at
// 2519 - 43 * 13 = 1960.
std::vector<UInt16> By(size_t n, UInt16 a, UInt16 step) {
  std::vector<UInt16> w(n);
  for (size_t i = 0; i < n; ++i) w[i] = UInt16(a - i * step);
  return w;
}

// a + (b - a) i / (n - 1), to the nearest integer, halves upward.
std::vector<UInt16> Line(size_t n, double a, double b) {
  std::vector<UInt16> w(n);
  // n must be at least 2, as the divisor is n - 1. For Line(128, 2394, 798) the second word is
  // 2394 - 1596 / 127 = 2381.43, stored as 2381. The sum stays positive for the ramps used here,
  // so floor after adding 0.5 rounds to nearest.
  for (size_t i = 0; i < n; ++i) w[i] = UInt16(std::floor(a + (b - a) * double(i) / double(n - 1) + 0.5));
  return w;
}

// A plain TEST and not one on the fixture, whose SetUp would already have loaded the settings.
TEST(SettingsLoading, GettersRefuseUntilTheSettingsAreLoaded) {
  // Setting the flag to 1 puts the getters back in their not-loaded state; the ReadDLLInitFile
  // call near the end lifts it again.
  ReadDLLInitFile_SW_flag = 1;
  // The 77 here, like "keep" and the 9 below, is a marker: a getter that refuses must leave the
  // caller's buffer as it found it.
  UInt32 v = 77, size = 4;
  char text[16] = "keep";
  UInt8 bytes[420] = {9};
  UInt32 n = sizeof bytes;
  EXPECT_EQ(IT_GetMax_Width(&v, &size), kITNotLoaded);
  EXPECT_EQ(v, 77u);
  EXPECT_EQ(IT_GetAPI_ModelName(text, &size), kITNotLoaded);
  EXPECT_STREQ(text, "keep");
  EXPECT_EQ(IT_GetRegisterSetting("Normal Register Setting", bytes, &n), kITNotLoaded);
  EXPECT_EQ(bytes[0], 9);
  EXPECT_EQ(IT_GetSlopeName("Slope 150", text, sizeof text, 1, 8, 0), kITNotLoaded);
  // The key operations and the slope words answer either way.
  EXPECT_EQ(IT_OpenKey("Speed 3"), 0);
  EXPECT_STREQ(IT_OpenKeyText(), "Speed 3");
  EXPECT_EQ(IT_CloseKey(), 0);
  UInt16 words[kMaxSlopeWords];
  EXPECT_EQ(IT_GetSlopeWordData(2400, 1, 8, 0, words, kMaxSlopeWords), 10u);

  EXPECT_EQ(ReadDLLInitFile("NxxxUINI.txt"), 0);
  EXPECT_EQ(IT_GetMax_Width(&v, &size), kITOk);
  EXPECT_EQ(v, 10208u);
}

TEST_F(Settings, OneValueGettersGiveTheBuiltInValues) {
  struct Case {
    SInt32 (*get)(UInt32*, UInt32*);
    UInt32 value;
  };
  const Case cases[] = {
      {IT_Get_API_SearchScanner, 1},      {IT_GetMechanistic_Resolution, 1200}, {IT_GetMax_Width, 10208},
      {IT_GetMax_Length, 14032},          {IT_GetLine_Difference, 24},          {IT_GetBGR_Line_Sequence, 0},
      {IT_GetStagger_CCD, 0},             {IT_GetStagger_Difference, 4},        {IT_GetBegin_Pixel_Offset, 0},
      {IT_GetBegin_ScanLine_Offset, 0},   {IT_GetAFE_Offset_Start_Pixel, 10},   {IT_GetAFE_Offset_Pixel_Width, 20},
      {IT_GetAFE_Offset_Target, 3},       {IT_GetAFE_Gain_Start_Pixel, 5200},   {IT_GetAFE_Gain_Pixel_Width, 30},
      {IT_GetAFE_Gain_Target, 200},       {IT_GetAFE_Led_Start_Pixel, 5200},    {IT_GetAFE_Led_Pixel_Width, 30},
      {IT_GetAFE_Led_Target, 224},        {IT_GetDark_Shadding_Target, 4},      {IT_GetWhite_Shadding_Target, 235},
      {IT_GetShading_Pixel_Offset, 3},    {IT_GetShading_Enable, 1},            {IT_GetAFE_Enable, 1},
      {IT_GetExternal_Crystal, 0},        {IT_GetSystem_Clock_Speed, 30},       {IT_GetAPI_ImageType, 32},
  };
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
    // 0xDEAD is none of the expected values, so a getter that returns kITOk without writing is
    // caught. The size of 0x55 must come back unchanged, as these getters do not use it to report
    // a length.
    UInt32 v = 0xDEAD, size = 0x55;
    EXPECT_EQ(cases[i].get(&v, &size), kITOk) << i;
    EXPECT_EQ(v, cases[i].value) << i;
    EXPECT_EQ(size, 0x55u) << "the size is not touched";
  }
}

TEST_F(Settings, RegisterSetsAreTranscribedWithTheirFlags) {
  UInt8 normal[432], fast[432];
  // The size goes in as the room and comes out as the bytes written, so it has to be set again
  // before another call.
  UInt32 n = sizeof normal, f = sizeof fast;
  ASSERT_EQ(IT_GetRegisterSetting("Normal Register Setting", normal, &n), kITOk);
  ASSERT_EQ(IT_GetRegisterSetting("FastGray Register Setting", fast, &f), kITOk);
  // A record is three bytes: address, value, flag. That makes 318 / 3 = 106 records in the normal
  // set and 339 / 3 = 113 in the fast grey one.
  EXPECT_EQ(n, 318u);
  EXPECT_EQ(f, 339u);
  // Steps from record to record, so a value or flag byte that happens to equal the address is not
  // mistaken for one. An absent address gives an empty list, which is what {} means in the spots
  // below.
  auto find = [](const UInt8* set, UInt32 bytes, UInt8 reg) -> std::vector<int> {
    for (UInt32 i = 0; i < bytes; i += 3)
      if (set[i] == reg) return {set[i + 1], set[i + 2]};
    return {};
  };
  struct Spot {
    bool fastSet;
    UInt8 reg;
    std::vector<int> valueAndFlag;
  };
  const Spot spots[] = {
      {false, 0x01, {0x80, 1}}, {false, 0x0E, {0x00, 0}}, {false, 0x1B, {0x00, 0}}, {false, 0x34, {0x7E, 1}},
      {false, 0x38, {0x4F, 1}}, {false, 0x39, {0xC1, 1}}, {false, 0x6E, {0xEF, 1}}, {false, 0x87, {0x00, 1}},
      {false, 0x28, {}},        {false, 0x00, {}},        {false, 0x88, {}},        {true, 0x01, {0x34, 1}},
      {true, 0x0D, {0x00, 0}},  {true, 0x3F, {0x64, 0}},  {true, 0x50, {0x00, 1}},  {true, 0x5B, {0x00, 0}},
      {true, 0x5C, {0x00, 1}},  {true, 0x65, {0x18, 1}},  {true, 0x71, {0x00, 0}},  {true, 0x72, {}},
  };
  for (const Spot& s : spots)
    EXPECT_EQ(find(s.fastSet ? fast : normal, s.fastSet ? f : n, s.reg), s.valueAndFlag)
        << (s.fastSet ? "fast grey " : "normal ") << int(s.reg);
  // The comparison is strict, so it rules out a repeated address as well as a wrong order.
  for (UInt32 i = 3; i < n; i += 3) EXPECT_LT(normal[i - 3], normal[i]) << "ascending addresses";
  EXPECT_EQ(Fnv(normal, n), 3981970415u) << "pin";
  EXPECT_EQ(Fnv(fast, f), 2973407574u) << "pin";

  UInt32 size = sizeof normal;
  // The name is matched by its beginning: text after the full name is accepted, while a shortened
  // name is refused.
  EXPECT_EQ(IT_GetRegisterSetting("Normal Register Setting, and more", normal, &size), kITOk);
  EXPECT_EQ(size, 318u);
  size = sizeof normal;
  EXPECT_EQ(IT_GetRegisterSetting("Normal", normal, &size), kITUnknownName);
  // One byte less than the 318 the set needs, the closest size that must be refused.
  size = 317;
  EXPECT_EQ(IT_GetRegisterSetting("Normal Register Setting", normal, &size), kITNoRoom) << "the caller's room holds";
}

// A register list of the text copy, "01=80 1A–1C=00 ...", one (address, value) a register; a
// dash joins a run of addresses that share a value.
std::vector<std::pair<int, int>> RegisterList(const std::string& text) {
  std::vector<std::pair<int, int>> list;
  std::string token;
  // Runs one step past the last character, so that the end of the text closes the final token just
  // as a space does.
  for (size_t at = 0; at <= text.size(); ++at) {
    if (at < text.size() && text[at] != ' ') {
      token += text[at];
      continue;
    }
    const size_t eq = token.find('=');
    // Words without "=" are dropped. This lets callers pass in a piece of a sentence, such as one
    // starting with "then" or "but", and get only its registers.
    if (eq != std::string::npos) {
      const std::string addresses = token.substr(0, eq);
      // The dash is either a plain hyphen or an en dash, which is three bytes in UTF-8 and starts
      // with E2. The end of the run is therefore found by searching for the next hex digit, not by
      // skipping one character. "1A–1C=00" gives 1A, 1B and 1C, each with value 0.
      const size_t dash = addresses.find_first_of("-\xE2");
      const int first = std::stoi(addresses.substr(0, dash), nullptr, 16);
      const int last = dash == std::string::npos
                           ? first
                           : std::stoi(addresses.substr(addresses.find_first_of("0123456789ABCDEF", dash)), nullptr, 16);
      // std::stoi stops at the first character that is not a hex digit, so a comma after the value
      // does no harm.
      const int value = std::stoi(token.substr(eq + 1), nullptr, 16);
      for (int a = first; a <= last; ++a) list.push_back({a, value});
    }
    token.clear();
  }
  return list;
}

// The addresses whose flag is 0: "Flags: 0 for 0E, 0F and 1B; 1 for all others."
std::vector<int> UnflaggedAddresses(const std::string& text) {
  const size_t from = text.find("Flags: 0 for "), to = text.find(';', from);
  // 13 is the length of "Flags: 0 for ", so the list starts at the first address and ends before
  // the semicolon.
  std::string list = text.substr(from + 13, to - from - 13);
  for (const char* sep : {", ", " and "})
    for (size_t at; (at = list.find(sep)) != std::string::npos;) list.replace(at, std::strlen(sep), " ");
  // Rewrites the bare addresses into the form RegisterList reads: "0E 0F 1B" becomes "0E=00 0F=00
  // 1B", and the next line completes the last one. The search resumes 4 characters on, past the
  // "=00 " just inserted; from any earlier it would find the same space again and not end. The 00
  // is a filler that is dropped below, and going through RegisterList also expands dashed runs.
  for (size_t at = list.find(' '); at != std::string::npos; at = list.find(' ', at + 4)) list.replace(at, 1, "=00 ");
  list += "=00";
  std::vector<int> addresses;
  for (const auto& reg : RegisterList(list)) addresses.push_back(reg.first);
  return addresses;
}

TEST_F(Settings, RegisterSetsAreTheOnesTheirTextCopyPrints) {
  for (const char* name : {"Normal_Register_Setting", "FastGray_Register_Setting"}) {
    SCOPED_TRACE(name);
    std::string text = KoraReadTextLine("RegisterSets.txt", name);
    const size_t colon = text.find(':'), flags = text.find(". Flags:");
    // Fatal because the position is used as a length in the next statement.
    ASSERT_NE(flags, std::string::npos);
    const std::vector<std::pair<int, int>> want = RegisterList(text.substr(colon + 1, flags - colon - 1));
    const std::vector<int> unflagged = UnflaggedAddresses(text);
    UInt8 set[432];
    UInt32 n = sizeof set;
    ASSERT_EQ(IT_GetRegisterSetting(std::string(name).find("Normal") == 0 ? "Normal Register Setting"
                                                                          : "FastGray Register Setting",
                                    set, &n),
              kITOk);
    // Must stop the test on a mismatch: the loop below indexes the set by the length of the text
    // list and would otherwise read bytes the getter did not write.
    ASSERT_EQ(n, want.size() * 3);
    for (size_t i = 0; i < want.size(); ++i) {
      // The text names only the addresses with flag 0, so an address missing from that list is
      // expected to carry 1.
      const bool off = std::find(unflagged.begin(), unflagged.end(), want[i].first) != unflagged.end();
      EXPECT_EQ(std::vector<int>({set[3 * i], set[3 * i + 1], set[3 * i + 2]}),
                std::vector<int>({want[i].first, want[i].second, off ? 0 : 1}))
          << "record " << i;
    }
  }
}

TEST_F(Settings, SpeedTablesAreChosenByTheOpenKey) {
  UInt8 b[100];
  UInt32 n = sizeof b;
  ASSERT_EQ(IT_GetBinaryRegisteryEntry(nullptr, "AFE Color Setting", b, &n), kITOk);
  EXPECT_EQ(n, 18u) << "no key open: speed 1";
  IT_OpenKey("Speed 3");
  // The previous call left n at 18, the length of its answer, so the full room is restored before
  // each call.
  n = sizeof b;
  ASSERT_EQ(IT_GetBinaryRegisteryEntry(nullptr, "AFE Color Setting", b, &n), kITOk);
  EXPECT_EQ(std::vector<UInt8>(b, b + n), (std::vector<UInt8>{0x04, 0x80, 0x01, 0x03, 0x02, 0x05, 0x03, 0x31}));
  n = sizeof b;
  EXPECT_EQ(IT_GetBinaryRegisteryEntry(nullptr, "CCD Colour", b, &n), kITUnknownName);

  struct Case {
    const char* key;
    const char* name;
    UInt32 bytes;
    std::vector<UInt8> first;
    std::vector<UInt8> last;
  };
  // The first and last pair together with the length show that the right list was picked and that
  // it was not cut. "Speed 9" is not one of the available speeds 1 to 4, yet it is expected to be
  // answered with a list and not with an error.
  const Case cases[] = {
      {"Speed 1", "CCD Color Setting", 60, {0x16, 0x00}, {0x34, 0x7E}},
      {"Speed 2", "CCD Color Setting", 60, {0x16, 0x00}, {0x34, 0x69}},
      {"Speed 2", "AFE Line Art Setting", 20, {0x01, 0x3D}, {0x00, 0x02}},
      {"Speed 3", "AFE Line Art Setting", 6, {0x01, 0x07}, {0x03, 0x31}},
      {"Speed 3", "CCD Line Art Setting", 16, {0x38, 0x0E}, {0x57, 0x0B}},
      {"Speed 4", "CCD Color Setting", 32, {0x08, 0x16}, {0x58, 0x83}},
      {"Speed 4", "CCD Line Art Setting", 12, {0x52, 0x0F}, {0x57, 0x0B}},
      {"Speed 9", "CCD Line Art Setting", 16, {0x2E, 0x81}, {0x57, 0x05}},
  };
  for (const Case& c : cases) {
    IT_OpenKey(c.key);
    n = sizeof b;
    ASSERT_EQ(IT_GetBinaryRegisteryEntry(nullptr, c.name, b, &n), kITOk) << c.key << c.name;
    EXPECT_EQ(n, c.bytes) << c.key << " " << c.name;
    EXPECT_EQ(std::vector<UInt8>(b, b + 2), c.first) << c.key << " " << c.name;
    EXPECT_EQ(std::vector<UInt8>(b + n - 2, b + n), c.last) << c.key << " " << c.name;
  }
  // One running hash over the four lists of each speed table. The order of the four calls is part
  // of the pinned number, and bytes past a list's count are left out.
  UInt32 h = 2166136261u;
  for (const sttSpdTable_frm& t : sttNxxxUINI.SpeedTable) {
    h = Fnv(t.AFE_Line_Art_Setting.bytes, t.AFE_Line_Art_Setting.count, h);
    h = Fnv(t.AFE_Color_Setting.bytes, t.AFE_Color_Setting.count, h);
    h = Fnv(t.CCD_Color_Setting.bytes, t.CCD_Color_Setting.count, h);
    h = Fnv(t.CCD_Line_Art_Setting.bytes, t.CCD_Line_Art_Setting.count, h);
  }
  EXPECT_EQ(h, 3329469713u) << "pin";
}

// Each speed table list against its text copy, pair by pair. A cell that names another cell
// ("same as line art", "as speed 1 but ...", "speed 1's nine pairs, then ...") is built from
// the cell it names.
TEST_F(Settings, SpeedTablesAreTheOnesTheirTextCopyPrints) {
  const KoraTextTable text = KoraReadTextTable("SensorRegisters.txt", "speed tables");
  ASSERT_TRUE(text.found);
  ASSERT_EQ(text.rows.size(), kSpeedTables);
  using Pairs = std::vector<std::pair<int, int>>;
  // Held in a std::function because the lambda calls itself, which it cannot do through an auto
  // variable. Column 0 is the row's label, so the lists are columns 1 to 4. The recursion ends as
  // long as the cells do not refer to each other in a circle.
  std::function<Pairs(size_t, size_t)> pairs = [&](size_t speed, size_t column) -> Pairs {
    const std::string& cell = text.rows.at(speed).at(column);
    if (cell.rfind("same as line art", 0) == 0) return pairs(speed, 1);
    // 9 and 6 are the lengths of "as speed " and "speed ", and so the position of the speed number
    // in the cell. A cell that starts with neither is a plain register list.
    const size_t named = cell.rfind("as speed ", 0) == 0 ? 9 : cell.rfind("speed ", 0) == 0 ? 6 : std::string::npos;
    if (named == std::string::npos) return RegisterList(cell);
    // The text counts speeds from 1 and the rows count from 0. The reference stays in the same
    // column, so a colour cell borrows from a colour cell.
    Pairs list = pairs(size_t(std::stoi(cell.substr(named))) - 1, column);
    if (cell.find("nine pairs") != std::string::npos) {
      EXPECT_EQ(list.size(), 9u) << cell;
    }
    const size_t but = cell.find(" but "), then = cell.find(" then ");
    if (then != std::string::npos) {
      const Pairs more = RegisterList(cell.substr(then));
      list.insert(list.end(), more.begin(), more.end());
    }
    if (but != std::string::npos)
      for (const auto& change : RegisterList(cell.substr(but))) {
        // A change replaces the value in place and keeps the order of the list. With "as speed 1
        // but 34=69", speed 1's pairs stay as they are except that address 34 now carries 69. An
        // address the borrowed list lacks is a failure and is not appended.
        auto at = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.first == change.first; });
        EXPECT_NE(at, list.end()) << cell << ": no address " << change.first;
        if (at != list.end()) at->second = change.second;
      }
    return list;
  };
  for (size_t speed = 0; speed < kSpeedTables; ++speed) {
    const sttSpdTable_frm& t = sttNxxxUINI.SpeedTable[speed];
    // The order must follow the columns of the text table, as the loop below pairs them by
    // position. Each element holds the bytes, then the used count and the capacity.
    const std::pair<const UInt8*, std::pair<size_t, size_t>> lists[4] = {
        {t.AFE_Line_Art_Setting.bytes, {t.AFE_Line_Art_Setting.count, t.AFE_Line_Art_Setting.kCapacity}},
        {t.AFE_Color_Setting.bytes, {t.AFE_Color_Setting.count, t.AFE_Color_Setting.kCapacity}},
        {t.CCD_Color_Setting.bytes, {t.CCD_Color_Setting.count, t.CCD_Color_Setting.kCapacity}},
        {t.CCD_Line_Art_Setting.bytes, {t.CCD_Line_Art_Setting.count, t.CCD_Line_Art_Setting.kCapacity}},
    };
    for (size_t column = 0; column < 4; ++column) {
      SCOPED_TRACE("speed " + std::to_string(speed + 1) + ", " + text.header[column + 1]);
      const Pairs want = pairs(speed, column + 1);
      const UInt8* bytes = lists[column].first;
      const size_t count = lists[column].second.first, capacity = lists[column].second.second;
      ASSERT_EQ(count, want.size() * 2);
      for (size_t i = 0; i < want.size(); ++i)
        EXPECT_EQ(std::make_pair(int(bytes[2 * i]), int(bytes[2 * i + 1])), want[i]) << "pair " << i;
      // The unused tail must be zero, which catches an initializer with more bytes than its count
      // admits.
      for (size_t i = count; i < capacity; ++i) EXPECT_EQ(bytes[i], 0) << "byte " << i << " past the list";
    }
  }
}

TEST_F(Settings, ListAndTextGettersHonourTheCallersRoom) {
  char text[32];
  std::memset(text, '#', sizeof text);
  // The buffer is filled with '#' so that the first byte after the answer shows whether a
  // terminator was written. On return, size is the text length: 7 for "1,2,3,4", which is why a
  // room of 6 is refused below.
  UInt32 size = 31;
  ASSERT_EQ(IT_GetAvailibleSpeeds(text, &size), kITOk);
  EXPECT_EQ(size, 7u);
  EXPECT_EQ(std::string(text, 8), "1,2,3,4#") << "no terminator";
  size = 31;
  ASSERT_EQ(IT_GetScanAcceleratedSpeed(text, &size), kITOk);
  EXPECT_EQ(size, 15u);
  size = 6;
  EXPECT_EQ(IT_GetAvailibleSpeeds(text, &size), kITNoRoom);

  std::memset(text, '#', sizeof text);
  // Unlike the two getters above, this one cuts the text to the size and does not refuse it. When
  // there is room to spare it fills the rest with zeros: the 24 characters leave bytes 24 to 29
  // zero and byte 30 untouched.
  size = 10;
  ASSERT_EQ(IT_GetAvailable_Resolution(text, &size), kITOk);
  EXPECT_EQ(std::string(text, 11), "2400,1200,#") << "cut at the size, nothing past it";
  size = 30;
  ASSERT_EQ(IT_GetAvailable_Resolution(text, &size), kITOk);
  EXPECT_STREQ(text, "2400,1200,600,300,150,75");
  EXPECT_EQ(text[29], 0) << "the rest of the size is zero";
  EXPECT_EQ(text[30], '#');

  UInt8 afe[64];
  UInt32 n = sizeof afe;
  ASSERT_EQ(IT_GetAFE_Initialize_Setting(afe, &n), kITOk);
  EXPECT_EQ(n, 36u);
  EXPECT_EQ(std::vector<UInt8>(afe + 34, afe + 36), (std::vector<UInt8>{0x09, 0x06}));
  for (const char* name : {"AFE Line Art Setting", "AFE Color Setting", "AFE Calibration Setting"}) {
    n = sizeof afe;
    ASSERT_EQ(IT_GetAFEScanConfig(name, afe, &n), kITOk) << name;
    EXPECT_EQ(std::vector<UInt8>(afe, afe + n), (std::vector<UInt8>{0x01, 0x3D, 0x02, 0x08, 0x03, 0x00})) << name;
  }
  n = sizeof afe;
  EXPECT_EQ(IT_GetAFEScanConfig("AFE Setting", afe, &n), kITUnknownName);
}

TEST_F(Settings, IdentityTextsAreCutToTheSizeGiven) {
  struct Case {
    SInt32 (*get)(char*, UInt32*);
    const char* text;
  };
  const Case cases[] = {{IT_GetAPI_VendorName, "Orvin"},      {IT_GetAPI_ModelName, "RT-51300K"},
                        {IT_GetAPI_FirmwareVersion, "0.0000"}, {IT_GetAPI_PortAddress, "UNKNOWN"},
                        {IT_GetAPI_SensorType, "CCI00"}};
  for (const Case& c : cases) {
    char b[32];
    UInt32 size = sizeof b;
    ASSERT_EQ(c.get(b, &size), kITOk);
    EXPECT_STREQ(b, c.text);
  }
  char b[8] = "#######";
  // Room for four characters gives "RT-5" with no terminator, so a caller who needs a C string has
  // to leave space for one. The '#' at index 4 proves that nothing was written past the size.
  UInt32 size = 4;
  ASSERT_EQ(IT_GetAPI_ModelName(b, &size), kITOk);
  EXPECT_EQ(std::string(b, 5), "RT-5#");
  EXPECT_EQ(size, 4u);
  size = sizeof b;
  ASSERT_EQ(IT_GetAPI_PortType(b, &size, 2), kITOk);
  EXPECT_STREQ(b, "USB2.0");
  ASSERT_EQ(IT_GetAPI_PortType(b, &size, 1), kITOk);
  EXPECT_STREQ(b, "USB1.1");
}

TEST_F(Settings, SlopeNamesCarryConnectionDepthAndType) {
  struct Case {
    const char* key;
    UInt32 conn, bits, type;
    const char* name;
  };
  // Types 1 and 2 appear as the type plus one, so type 2 gives "_t3", and they end in lower-case
  // ".txt". Type 0 adds no type part and keeps ".TXT", while the out-of-range type 7 gives "_t0"
  // with ".TXT".
  const Case cases[] = {
      {"Slope 150", 1, 8, 0, "Slope150_u1_b8.TXT"},     {"Slope 0", 1, 8, 0, "Slope0_u1_b8.TXT"},
      {"Slope 2400", 1, 8, 2, "Slope2400_u1_b8_t3.txt"}, {"Slope 600", 2, 24, 1, "Slope600_u2_b24_t2.txt"},
      {"Slope 75", 2, 48, 7, "Slope75_u2_b48_t0.TXT"},   {"Slope 1200", 1, 16, 0, "Slope1200_u1_b16.TXT"},
  };
  for (const Case& c : cases) {
    char b[128] = {};
    ASSERT_EQ(IT_GetSlopeName(c.key, b, 127, c.conn, c.bits, c.type), kITOk) << c.key;
    EXPECT_STREQ(b, c.name);
  }
  char b[128] = {};
  ASSERT_EQ(IT_GetSpecialSlopeName("Slope600x300.txt", b, 127, 2, 24, 1, 0), kITOk);
  EXPECT_STREQ(b, "Slope600x300_u2_b24_t2.txt");
  // The last argument is 2 here and shows as "_e3", again one higher. Type 0 still adds no "_t"
  // part.
  ASSERT_EQ(IT_GetSpecialSlopeName("SlopeSiS600.txt", b, 127, 2, 24, 0, 2), kITOk);
  EXPECT_STREQ(b, "SlopeSiS600_u2_b24_e3.txt");
  char small[10] = "#########";
  // "Slope150_u1_b8.TXT" has 18 characters. A name that does not fit is refused whole, leaving the
  // buffer as it was.
  EXPECT_EQ(IT_GetSlopeName("Slope 150", small, 10, 1, 8, 0), kITNoRoom);
  EXPECT_STREQ(small, "#########");
}

TEST_F(Settings, SlopeWordsFollowTheirTables) {
  struct Case {
    UInt32 res, conn, bits, type;
    std::vector<UInt16> words;
  };
  // Several rows pin what unlisted arguments fall back to: resolution 100 gets the 2400 slope, 12
  // bits gets the 8-bit one, and connection 3 gets the ramp of connection 1. Resolution 0 is not
  // such a case, as it has a ramp of its own.
  const Case cases[] = {
      {2400, 1, 8, 0, Flat(10, 43049)},         {100, 1, 8, 0, Flat(10, 43049)},
      {600, 1, 8, 0, Flat(10, 5753)},           {75, 1, 48, 0, Line(128, 2394, 798)},
      {75, 1, 8, 0, Line(128, 2394, 798)},      {150, 1, 24, 0, Line(48, 2615, 1569)},
      {150, 1, 48, 0, Line(48, 3205, 1923)},    {0, 1, 8, 0, By(128, 2576, 14)},
      {300, 1, 16, 0, By(44, 2519, 13)},        {600, 2, 16, 0, By(30, 2512, 10)},
      {300, 2, 48, 0, By(28, 2499, 19)},        {300, 1, 24, 0, Flat(10, 4701)},
      {1200, 2, 48, 0, Flat(10, 21378)},        {2400, 1, 12, 0, Flat(10, 43049)},
      {2400, 1, 8, 1, Flat(10, 3563)},          {1200, 1, 16, 1, Flat(10, 3570)},
      {600, 1, 24, 1, Flat(10, 3563)},          {1200, 1, 48, 1, Flat(10, 3563)},
      {600, 1, 8, 1, Flat(10, 5753)},           {2400, 2, 24, 1, Flat(20, 3570)},
      {1200, 2, 8, 1, Flat(20, 3570)},          {600, 2, 48, 1, Flat(10, 3563)},
      {600, 2, 24, 1, Flat(10, 3978)},          {300, 3, 16, 0, By(44, 2519, 13)},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Words(c.res, c.conn, c.bits, c.type), c.words) << c.res << " " << c.conn << " " << c.bits << " " << c.type;

  // Type 2 is type 0 everywhere.
  const SlopeTableEntry* t = structSlopeTableData();
  // The index runs over connection, bits, type and resolution: 7 resolutions a type, 3 types (21
  // entries) a depth, 4 depths (84 entries) a connection. Type 2 therefore lies 14 entries after
  // type 0.
  for (size_t base : {size_t(0), size_t(84)})
    for (size_t bits = 0; bits < 4; ++bits)
      for (size_t res = 0; res < 7; ++res) {
        const SlopeTableEntry& zero = t[base + bits * 21 + res];
        const SlopeTableEntry& two = t[base + bits * 21 + 14 + res];
        // Has to be fatal, because std::equal reads as many words from the second entry as the
        // first one counts.
        ASSERT_EQ(zero.count, two.count);
        EXPECT_TRUE(std::equal(zero.words, zero.words + zero.count, two.words));
      }

  UInt16 w[kMaxSlopeWords];
  EXPECT_EQ(IT_GetSlopeWordData(2400, 1, 8, 3, w, kMaxSlopeWords), 0u) << "no slope type 3";
  // The ramp has 128 words. With room for 127 the answer is 0 and not a shortened ramp.
  EXPECT_EQ(IT_GetSlopeWordData(75, 1, 48, 0, w, 127), 0u) << "too little room";
}

// The three ramps that are stored word by word: their count, ends, and steps.
TEST_F(Settings, AuthoredRampsHaveTheirStatedShape) {
  struct Case {
    UInt32 res, conn, bits;
    size_t n;
    UInt16 first, last;
    int firstStep;  // 0: like the others
    int minStep, maxStep;
  };
  // The step ranges follow from the ends: 2593 to 798 over 127 steps averages 14.1, so steps of 14
  // and 15 are expected. The last two ramps open with a single step of 12, outside their 20 to 21
  // range, and so need firstStep.
  const Case cases[] = {
      {150, 1, 8, 128, 2593, 798, 0, 14, 15},
      {300, 2, 8, 128, 2593, 798, 0, 14, 15},
      {300, 1, 8, 72, 2257, 1563, 0, 8, 10},
      {150, 2, 24, 80, 2574, 993, 12, 20, 21},
      {150, 2, 48, 80, 2574, 993, 12, 20, 21},
  };
  for (const Case& c : cases) {
    std::vector<UInt16> w = Words(c.res, c.conn, c.bits, 0);
    ASSERT_EQ(w.size(), c.n) << c.res;
    EXPECT_EQ(w.front(), c.first);
    EXPECT_EQ(w.back(), c.last);
    for (size_t i = 1; i < w.size(); ++i) {
      // Kept as a signed int, so a ramp that rises anywhere gives a negative step and fails the
      // lower bound.
      int step = w[i - 1] - w[i];
      if (i == 1 && c.firstStep) {
        EXPECT_EQ(step, c.firstStep);
        continue;
      }
      EXPECT_GE(step, c.minStep) << c.res << " word " << i;
      EXPECT_LE(step, c.maxStep) << c.res << " word " << i;
    }
  }
  EXPECT_EQ(Words(150, 1, 8, 0), Words(300, 2, 8, 0)) << "one ramp, used twice";
  std::vector<UInt16> special(kMaxSlopeWords);
  special.resize(IT_GetSpecialSlopeWordData(0, 2, 8, 1, special.data(), kMaxSlopeWords, 0, 0));
  EXPECT_EQ(special, Words(150, 1, 8, 0)) << "the 8-bit special slope is the same ramp";
}

TEST_F(Settings, SpecialAndChipsetSlopesRefuseSlotsPastTheirTables) {
  struct Case {
    UInt32 conn, bits, type, kind, slot;
    std::vector<UInt16> words;
  };
  // Kind 0 does not look at the slot, as the row with slot 5 shows. Kinds 1 and 2 do: slot 3 is
  // answered for kind 1 but refused for kind 2, and slot 7 is refused for kind 1. A refusal,
  // including the one for type 3, comes back as no words.
  const Case cases[] = {
      {1, 8, 2, 0, 0, By(44, 2519, 13)},  {1, 24, 1, 0, 0, Flat(10, 3563)}, {1, 48, 2, 0, 0, Flat(10, 9999)},
      {2, 16, 0, 0, 5, By(92, 2528, 18)}, {2, 48, 1, 0, 0, Flat(10, 3741)}, {2, 24, 0, 1, 0, Flat(10, 3978)},
      {2, 24, 1, 1, 3, Flat(10, 3563)},   {2, 24, 0, 2, 0, Flat(10, 15903)}, {2, 24, 2, 2, 2, Flat(10, 64575)},
      {2, 24, 1, 2, 2, Flat(20, 3563)},   {2, 24, 0, 2, 3, {}},              {2, 24, 0, 1, 7, {}},
      {2, 24, 3, 1, 0, {}},
  };
  for (const Case& c : cases) {
    std::vector<UInt16> w(kMaxSlopeWords);
    w.resize(IT_GetSpecialSlopeWordData(0, c.conn, c.bits, c.type, w.data(), kMaxSlopeWords, c.kind, c.slot));
    EXPECT_EQ(w, c.words) << c.conn << " " << c.bits << " type " << c.type << " kind " << c.kind << " slot " << c.slot;
  }
  const SlopeTableEntry* sis = structSiSchipSlopeTableData();
  for (size_t i = 21; i < kSiSchipSlopeTableEntries; ++i) EXPECT_EQ(sis[i].count, 0u) << "empty entry " << i;
}

// A slope entry against its cell: "n×v", "n: a→b by s", "n: a→b §" (the straight line,
// expanded here), or "n: a→b ≈", stored word by word and checked by its ends and the steps
// the stored-ramp table gives for it.
void ExpectLikeItsCell(const SlopeTableEntry& e, const std::string& cell, const KoraTextTable& stored) {
  SCOPED_TRACE(cell);
  // The number of values tells the forms apart: two for a flat slope (count, word), three for a
  // ramp (count, first, last), and four when a step is printed. The signs are looked up as their
  // UTF-8 bytes. A fatal check here leaves only this helper, so the caller goes on with its other
  // entries.
  const std::vector<long> v = KoraNumbers(cell);
  const std::vector<UInt16> got(e.words, e.words + e.count);
  if (cell.find("\xC3\x97") != std::string::npos) {  // ×
    ASSERT_EQ(v.size(), 2u);
    EXPECT_EQ(got, Flat(size_t(v[0]), UInt16(v[1])));
    return;
  }
  const bool by = cell.find(" by ") != std::string::npos;
  ASSERT_EQ(v.size(), by ? 4u : 3u);
  ASSERT_EQ(got.size(), size_t(v[0]));
  if (by) {
    // Checks the cell against itself before the table: "44: 2519→1960 by 13" holds because 2519 -
    // 43 * 13 = 1960.
    EXPECT_EQ(v[1] - (v[0] - 1) * v[3], v[2]) << "the printed ends and step";
    EXPECT_EQ(got, By(size_t(v[0]), UInt16(v[1]), UInt16(v[3])));
  } else if (cell.find("\xC2\xA7") != std::string::npos) {  // §
    EXPECT_EQ(got, Line(size_t(v[0]), double(v[1]), double(v[2])));
  } else {
    ASSERT_NE(cell.find("\xE2\x89\x88"), std::string::npos);  // ≈
    EXPECT_EQ(got.front(), v[1]);
    EXPECT_EQ(got.back(), v[2]);
    // The row is found by the two ends of the ramp, so two stored ramps with the same ends could
    // not be told apart. Its next two cells give the lowest and highest value of the first step
    // and of the later ones.
    auto row = std::find_if(stored.rows.begin(), stored.rows.end(), [&](const std::vector<std::string>& r) {
      return KoraNumbers(r[0]) == std::vector<long>({v[1], v[2]});
    });
    ASSERT_TRUE(row != stored.rows.end()) << "no steps for this ramp";
    const std::vector<long> first = KoraNumbers((*row)[1]), other = KoraNumbers((*row)[2]);
    ASSERT_EQ(first.size(), 2u);
    ASSERT_EQ(other.size(), 2u);
    for (size_t i = 1; i < got.size(); ++i) {
      const std::vector<long>& range = i == 1 ? first : other;
      EXPECT_GE(got[i - 1] - got[i], range[0]) << "word " << i;
      EXPECT_LE(got[i - 1] - got[i], range[1]) << "word " << i;
    }
  }
}

// Every entry of the three slope indexes against its text copy: rows (connection type,
// bits), or the slope type for the chipset slopes.
TEST_F(Settings, SlopeTablesAreTheOnesTheirTextCopyPrints) {
  const KoraTextTable stored = KoraReadTextTable("SlopeTables.txt", "ramps stored word by word");
  ASSERT_EQ(stored.rows.size(), 3u);
  auto bitsIndex = [](long bits) { return size_t(bits == 8 ? 0 : bits == 16 ? 1 : bits == 24 ? 2 : 3); };
  // Type 2 is compared with the text of type 0, as the two hold the same words; the entry index
  // below still uses the real type.
  const char* const names[3] = {"structSlopeTableData type 0", "structSlopeTableData type 1",
                                 "structSlopeTableData type 0"};
  for (size_t type = 0; type < 3; ++type) {
    SCOPED_TRACE("type " + std::to_string(type));
    const KoraTextTable text = KoraReadTextTable("SlopeTables.txt", names[type]);
    ASSERT_EQ(text.rows.size(), 8u);
    for (const auto& row : text.rows) {
      ASSERT_EQ(row.size(), 8u);
      const std::vector<long> key = KoraNumbers(row[0]);
      for (size_t res = 0; res < 7; ++res) {
        SCOPED_TRACE(row[0] + ", " + text.header[res + 1]);
        // For connection 2, 24 bits, type 1 and the fourth resolution this is 84 + 2 * 21 + 7 + 3
        // = 136.
        const size_t entry = (key[0] == 2 ? 84 : 0) + bitsIndex(key[1]) * 21 + type * 7 + res;
        ExpectLikeItsCell(structSlopeTableData()[entry], row[res + 1], stored);
      }
    }
  }
  const KoraTextTable special = KoraReadTextTable("SlopeTables.txt", "structSpecialSlopeTableData");
  ASSERT_EQ(special.rows.size(), 8u);
  for (const auto& row : special.rows) {
    ASSERT_EQ(row.size(), 4u);
    const std::vector<long> key = KoraNumbers(row[0]);
    for (size_t type = 0; type < 3; ++type) {
      SCOPED_TRACE("600 x 300 dpi " + row[0] + ", type " + std::to_string(type));
      // There is no resolution here, so a depth takes 3 entries and a connection 12. Connection 2,
      // 48 bits, type 2 is 12 + 9 + 2 = 23.
      const size_t entry = (key[0] == 2 ? 12 : 0) + bitsIndex(key[1]) * 3 + type;
      ExpectLikeItsCell(structSpecialSlopeTableData()[entry], row[type + 1], stored);
    }
  }
  const KoraTextTable sis = KoraReadTextTable("SlopeTables.txt", "structSiSchipSlopeTableData");
  ASSERT_EQ(sis.rows.size(), 3u);
  for (size_t type = 0; type < 3; ++type) {
    ASSERT_EQ(sis.rows[type].size(), 8u);
    for (size_t slot = 0; slot < 7; ++slot) {
      SCOPED_TRACE("chipset type " + std::to_string(type) + ", slot " + std::to_string(slot));
      // One row a type and seven slots a row, so the last entry compared is 2 * 7 + 6 = 20. The
      // entries from 21 on must be empty, as the text has no cells for them.
      ExpectLikeItsCell(structSiSchipSlopeTableData()[type * 7 + slot], sis.rows[type][slot + 1], stored);
    }
  }
  for (size_t i = 21; i < kSiSchipSlopeTableEntries; ++i) EXPECT_EQ(structSiSchipSlopeTableData()[i].count, 0u);
}

TEST_F(Settings, SlopeTablesArePinned) {
  // The pins also cover the counts and the words inside stored ramps, which the text comparison
  // checks only by their ends and step ranges. An intended change to a table needs a new pin here.
  EXPECT_EQ(TableChecksum(structSlopeTableData(), kSlopeTableEntries), 2279800033u);
  EXPECT_EQ(TableChecksum(structSpecialSlopeTableData(), kSpecialSlopeTableEntries), 2427575403u);
  EXPECT_EQ(TableChecksum(structSiSchipSlopeTableData(), kSiSchipSlopeTableEntries), 1113628941u);
}

}  // namespace
