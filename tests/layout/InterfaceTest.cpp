// The parameter set and the variant bits it leads to, seen inside the library.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "BlockSelection.h"
#include "LayoutInterface.h"

namespace {

// Runs a blank 8 x 8 page through the caller-memory entry. The tests set parameters and then call
// this, since they read spm_flag as an analysis leaves it. The work area is 16 units of 65536
// bytes, held as uint64_t so that it is aligned to eight bytes.
int32_t Analyse() {
  static std::vector<uint8_t> pixels(8 * 8);
  static std::vector<uint64_t> work(16 * 65536 / 8);
  BSImage image{pixels.data(), 1, 8, 8, 300, 1};
  uint8_t out[64];
  return QBX4b_doBlockSelection_ExtMem(&image, nullptr, out, 64, 0, work.data(), 16);
}

TEST(Parameters, TheVariantWordReplacesTheModeTwoSetAndPersists) {
  QBX4b_setParameter(kBSParamReset, 0);
  ASSERT_EQ(Analyse(), kBSOk);
  EXPECT_EQ(spm_flag, 0u);
  QBX4b_setParameter(kBSParamMode, 2);
  ASSERT_EQ(Analyse(), kBSOk);
  EXPECT_EQ(spm_flag, kVariantsOfModeTwo);
  QBX4b_setParameter(kBSParamVariants, 0);  // a zero word leaves the variant set
  ASSERT_EQ(Analyse(), kBSOk);
  EXPECT_EQ(spm_flag, kVariantsOfModeTwo);
  QBX4b_setParameter(kBSParamVariants, 0x40000);
  ASSERT_EQ(Analyse(), kBSOk);
  EXPECT_EQ(spm_flag, 0x40000u) << "replaced, not added";
  ASSERT_EQ(Analyse(), kBSOk);
  EXPECT_EQ(spm_flag, 0x40000u) << "the set stays between analyses";
  QBX4b_setParameter(kBSParamReset, 0);
  ASSERT_EQ(Analyse(), kBSOk);
  EXPECT_EQ(spm_flag, 0u);
}

TEST(Parameters, TheDefaultsAreThoseOfThePlainTextCopy) {
  // Each line of the copy is a word, an id and a value. Only the value is kept, so the lines must
  // stand in the order of mParam.
  std::ifstream f(KORA_LAYOUT_PARAMETER_DEFAULTS);
  std::vector<int32_t> copy;
  for (std::string line; std::getline(f, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream in(line);
    std::string word, id;
    int32_t value = 0;
    in >> word >> id >> value;
    copy.push_back(value);
  }
  // One word is changed first, so that the reset has something to undo.
  QBX4b_setParameter(kBSParamWorkUnits, 77);
  QBX4b_setParameter(kBSParamReset, 5);
  ASSERT_EQ(copy.size(), size_t(kParamWords));
  EXPECT_EQ(std::vector<int32_t>(mParam, mParam + kParamWords), copy);
  // The sum wraps modulo 2^32 and depends on the order of the words. It catches a change made to
  // the table and its copy alike.
  uint32_t sum = 0;
  for (int32_t v : mParam) sum = sum * 31 + uint32_t(v);
  EXPECT_EQ(sum, 2738083325u);
}

TEST(Parameters, TheSetMapsToTheAnalysisArguments) {
  struct Case {
    int32_t set[kParamWords];
    int ok;
    int32_t args[kArgWords];
  } cases[] = {
      {{0, 3, 2, 1, 1, 2, 0, 0, 0}, 1, {0, 2, 2, 0, 4, 0}},
      {{128, 1, 1, 2, 2, 2, 1, 0x10, 0}, 1, {128, 0, 1, 1, 0x106, 0x10}},
      {{5, 4, 2, 1, 3, 2, 0, 0x10, 0}, 1, {5, 3, 2, 0, 0xC, 0}},
      {{0, 2, 2, 3, 1, 2, 0, 0, 0}, 0, {0, 1, 2, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    // Filled with -1 so that an argument left unwritten shows. The refused last case is compared
    // too: its arguments are filled in despite the result 0.
    int32_t args[kArgWords] = {-1, -1, -1, -1, -1, -1};
    EXPECT_EQ(checkParameter(c.set, args), c.ok);
    EXPECT_EQ(std::vector<int32_t>(args, args + kArgWords), std::vector<int32_t>(c.args, c.args + kArgWords));
  }
}

}  // namespace
