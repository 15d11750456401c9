// The multi-crop parameter file: what each kind of line leaves in param, files read after one
// another, and files that cannot be opened.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <functional>
#include <sys/stat.h>
#include <string>

#include "SearchFixture.h"

namespace {

using Ints = int32_t MC_PARAM::*;
using Reals = double MC_PARAM::*;
// Baseline and Same work through these two tables, so a field missing from them is neither filled
// nor compared. A field added to MC_PARAM needs an entry in the table of its type.
const Ints kInts[] = {&MC_PARAM::Debug_flag, &MC_PARAM::BasisResolution, &MC_PARAM::NgPaper,
                      &MC_PARAM::ImagePreprocessing_bkth, &MC_PARAM::ImagePreprocessing_defth,
                      &MC_PARAM::ImagePreprocessing_len, &MC_PARAM::ImagePreprocessing_edge,
                      &MC_PARAM::WhiteBlack_eth, &MC_PARAM::WhiteBlack_sth, &MC_PARAM::WhiteBlack_vth,
                      &MC_PARAM::WhiteBlack_start_edge, &MC_PARAM::WhiteBlack_end_edge, &MC_PARAM::NoiseS,
                      &MC_PARAM::MinLength, &MC_PARAM::Trimming_adjust, &MC_PARAM::Trimming_range,
                      &MC_PARAM::Trimming_white_range, &MC_PARAM::Trimming_outer_th, &MC_PARAM::Trimming_inner_th,
                      &MC_PARAM::Trimming_inner_range, &MC_PARAM::Trimming_wf_adjust, &MC_PARAM::Trimming_wf_range,
                      &MC_PARAM::Trimming_wf_start};
const Reals kReals[] = {&MC_PARAM::MinAngle, &MC_PARAM::MaxAngle, &MC_PARAM::MaxDiff, &MC_PARAM::WhiteTh};

// Every field different from every other and from what any case writes.
MC_PARAM Baseline() {
  MC_PARAM p{};
  // The count runs on through both loops: the 23 integers get 1000 to 1022 and the reals 2023.25
  // to 2026.25. The quarter would be lost if a real passed through an integer.
  int i = 0;
  for (Ints f : kInts) p.*f = 1000 + i++;
  for (Reals f : kReals) p.*f = 2000.25 + i++;
  return p;
}

::testing::AssertionResult Same(const MC_PARAM& a, const MC_PARAM& b) {
  for (size_t i = 0; i < sizeof kInts / sizeof kInts[0]; ++i)
    if (a.*kInts[i] != b.*kInts[i])
      return ::testing::AssertionFailure() << "integer field " << i << ": " << a.*kInts[i] << " vs " << b.*kInts[i];
  // Exact comparison works because the values are either copied or, like 80.5 and 17.25, exact in
  // binary.
  for (size_t i = 0; i < sizeof kReals / sizeof kReals[0]; ++i)
    if (a.*kReals[i] != b.*kReals[i])
      return ::testing::AssertionFailure() << "real field " << i << ": " << a.*kReals[i] << " vs " << b.*kReals[i];
  return ::testing::AssertionSuccess();
}

class ParamFile : public ::testing::Test {
 protected:
  // Binary mode keeps "\r\n" as given, and an existing file of that name is replaced. If the file
  // can't be made the path is still returned, and the read that follows reports it.
  std::string Write(const std::string& name, const std::string& text) {
    const std::string path = mRoot.Path() + "/" + name;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f) {
      std::fwrite(text.data(), 1, text.size(), f);
      std::fclose(f);
    }
    return path;
  }
  // Gives 0 once the file has been read and 1 if it could not be opened; the values land in the
  // global param.
  int Read(const std::string& path) {
    FSSpec spec = mc::SpecOf(path);
    return MC_Initialize(&spec);
  }
  KoraTestRoot mRoot{false};
};

TEST_F(ParamFile, EachLineLeavesTheFieldsItNames) {
  // expect changes a copy of the baseline, so a case names just the fields its text should alter
  // and all the others must keep their values.
  struct Case {
    const char* what;
    std::string text;
    std::function<void(MC_PARAM&)> expect;
  };
  // The first piece ends after 1023 characters, where the second's key begins.
  const std::string longLine =
      "Debug_flag 7" + std::string(1023 - 12, ' ') + "NgPaper 9" + std::string(1100 - 1023 - 9, ' ') + "\n";
  // A key without a value leaves its field alone, while letters for a value store 0. In longLine,
  // "Debug_flag 7" takes 12 characters and blanks fill it to 1023, so NgPaper opens the second
  // piece and counts as a key; within one piece it would be ignored like the further word after
  // "MinLength = 12".
  const Case cases[] = {
      {"blanks before a '#'", "   # MinLength 5\n", [](MC_PARAM&) {}},
      {"a comment", "#MinLength 5\n", [](MC_PARAM&) {}},
      {"an equals sign without blanks", "MinAngle=80.5\n", [](MC_PARAM& p) { p.MinAngle = 80.5; }},
      {"a further word", "MinLength = 12 word\n", [](MC_PARAM& p) { p.MinLength = 12; }},
      {"letters for a number", "NoiseS abc\n", [](MC_PARAM& p) { p.NoiseS = 0; }},
      {"digits then letters, a sign", "NoiseS 12abc\nNgPaper +3\nMinLength -4\n",
       [](MC_PARAM& p) { p.NoiseS = 12, p.NgPaper = 3, p.MinLength = -4; }},
      {"a key alone", "Trimming_range\n", [](MC_PARAM&) {}},
      {"a lower-case first letter", "trimming_range 5\n", [](MC_PARAM&) {}},
      {"a longer key", "Trimming_rangeX 5\n", [](MC_PARAM&) {}},
      {"tabs and carriage returns", "\t WhiteTh\t\t=\t 17.25\r\n", [](MC_PARAM& p) { p.WhiteTh = 17.25; }},
      {"an exponent", "MaxDiff 1e2\n", [](MC_PARAM& p) { p.MaxDiff = 100; }},
      {"integers beyond 32 bits", "NoiseS 99999999999\nMinLength -99999999999\n",
       [](MC_PARAM& p) { p.NoiseS = INT32_MAX, p.MinLength = INT32_MIN; }},
      {"a key twice", "MinLength 5\nMinLength 6\n", [](MC_PARAM& p) { p.MinLength = 6; }},
      {"no line end at the end", "NgPaper 2", [](MC_PARAM& p) { p.NgPaper = 2; }},
      {"a line of 1100 characters read in pieces", longLine, [](MC_PARAM& p) { p.Debug_flag = 7, p.NgPaper = 9; }},
      {"an empty file", "", [](MC_PARAM&) {}},
      {"empty lines", "\n\n  \n", [](MC_PARAM&) {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // param is global and a read changes only the fields the file names, so it has to be refilled
    // or the last case would show through.
    param = Baseline();
    MC_PARAM expected = Baseline();
    c.expect(expected);
    EXPECT_EQ(Read(Write("params.txt", c.text)), 0);
    EXPECT_TRUE(Same(param, expected));
  }
}

TEST_F(ParamFile, APartialFileAfterAFullOneKeepsTheOthers) {
  mc::LoadShippedParam();
  // Copied before the second read, which writes into param itself.
  const MC_PARAM shipped = param;
  // Shows that the shipped file really was loaded; otherwise the comparison below could pass on
  // untouched values.
  EXPECT_EQ(shipped.BasisResolution, 75);
  EXPECT_EQ(Read(Write("partial.txt", "NoiseS 55\nMinAngle 70\n")), 0);
  MC_PARAM expected = shipped;
  expected.NoiseS = 55, expected.MinAngle = 70;
  EXPECT_TRUE(Same(param, expected));
}

TEST_F(ParamFile, EveryReadTakesTheFileAsItIsThen) {
  param = Baseline();
  const std::string path = Write("params.txt", "MinLength 10\n");
  EXPECT_EQ(Read(path), 0);
  EXPECT_EQ(param.MinLength, 10);
  // Same path, new content: a result kept from the first read would still give 10.
  Write("params.txt", "MinLength 20\n");
  EXPECT_EQ(Read(path), 0);
  EXPECT_EQ(param.MinLength, 20);
}

TEST_F(ParamFile, AFileThatCannotBeOpenedGives1AndLeavesParam) {
  param = Baseline();
  // A missing file in a folder that exists.
  FSSpec missing{};
  // fnfErr is the wanted answer here: the folder is found and the file is not, so the FSSpec can
  // be passed on.
  ASSERT_EQ(KoraSpecOfPath((mRoot.Path() + "/missing.txt").c_str(), &missing), fnfErr);
  EXPECT_EQ(MC_Initialize(&missing), 1);
  EXPECT_EQ(MC_Initialize(nullptr), 1);
  // Neither failure, missing file or null, may touch a field.
  EXPECT_TRUE(Same(param, Baseline()));
}

TEST_F(ParamFile, FolderPathsAndNamesBeyondTheirLimitsOpenNothing) {
  // A folder path of more than 511 characters: the file exists but its folder's path does not
  // fit the 512 bytes the path is made in.
  std::string dir = mRoot.Path();
  // Each turn adds 61 characters, a slash and 60 letters, until the path has at least 520. Every
  // single name stays under 63, so only the length of the folder path is put to the test. mkdir
  // makes one level at a time, hence the call in each turn.
  while (dir.size() < 520) {
    dir += "/" + std::string(60, 'd');
    ASSERT_EQ(::mkdir(dir.c_str(), 0755), 0);
  }
  const std::string deep = dir + "/params.txt";
  FILE* f = std::fopen(deep.c_str(), "w");
  // Proves that the file exists, so the null below comes from the length of the path.
  ASSERT_TRUE(f);
  std::fputs("MinLength 3\n", f);
  std::fclose(f);
  FSSpec spec = mc::SpecOf(deep);
  EXPECT_EQ(FSp_fopen(&spec, "r"), nullptr);

  // A name longer than 63 characters.
  FSSpec longName = mc::SpecOf(Write("params.txt", "MinLength 3\n"));
  // Opening it first shows that folder and name are good, which leaves the changed length as the
  // only cause of the null below.
  FILE* open = FSp_fopen(&longName, "r");
  ASSERT_NE(open, nullptr) << "the same FSSpec with its own name opens";
  std::fclose(open);
  // The name is a Pascal string, so its first byte is the length; 64 is one more than an FSSpec's
  // name can hold.
  longName.name[0] = 64;
  EXPECT_EQ(FSp_fopen(&longName, "r"), nullptr);
}

}  // namespace
