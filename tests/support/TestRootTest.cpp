// A test root mirrors only what the build lays out: whatever a scan left in the build's user
// domain or temporary folder stays out of it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "TestRoot.h"

namespace {

namespace fs = std::filesystem;

// A build root of its own, with a cache and settings left in its user domain.
class LeftOverBuildRoot : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running side by side out of each other's folders.
    mBuild = fs::temp_directory_path() / ("kora-build-" + std::to_string(::getpid()));
    fs::create_directories(mBuild / "Library/Preferences/Kora 60");
    std::ofstream(mBuild / "Library/Preferences/Kora 60/Kora 60 Image Parameters") << "shipped";
    fs::create_directories(mBuild / "User/Library/Preferences/Vistrana Kora 60");
    std::ofstream(mBuild / "User/Library/Preferences/Vistrana Kora 60/TRVX7741_2.shd") << "cache";
    fs::create_directories(mBuild / "User/Library/Preferences/Kora 60");
    std::ofstream(mBuild / "User/Library/Preferences/Kora 60/Kora 60 Preferences") << "settings";
    fs::create_directories(mBuild / "tmp");
    std::ofstream(mBuild / "tmp/left") << "x";
    // Read before the variable is replaced, so that TearDown can put it back for later tests in
    // this process. BuildRoot throws if it was not set.
    mSaved = KoraTestRoot::BuildRoot();
    ::setenv("KORA_BUILD_ROOT", mBuild.c_str(), 1);
  }
  void TearDown() override {
    ::setenv("KORA_BUILD_ROOT", mSaved.c_str(), 1);
    fs::remove_all(mBuild);
  }
  fs::path mBuild;
  std::string mSaved;
};

TEST_F(LeftOverBuildRoot, ATestRootHasTheShippedDataAndAnEmptyUserDomainAndTemporaryFolder) {
  // Declared outside the block, so the path can still be checked once the root is destroyed.
  std::string path;
  {
    KoraTestRoot root;
    path = root.Path();
    const fs::path r = root.Path();
    // exists follows links, so this also shows that the mirrored link reaches its file.
    EXPECT_TRUE(fs::exists(r / "Library/Preferences/Kora 60/Kora 60 Image Parameters"));
    // An assertion that stops the test, because is_empty throws on a folder that is not there.
    ASSERT_TRUE(fs::is_directory(r / "User/Library/Preferences/Kora 60"));
    EXPECT_TRUE(fs::is_empty(r / "User/Library/Preferences/Kora 60"));
    EXPECT_FALSE(fs::exists(r / "User/Library/Preferences/Vistrana Kora 60"));
    ASSERT_TRUE(fs::is_directory(r / "tmp"));
    EXPECT_TRUE(fs::is_empty(r / "tmp"));
    EXPECT_FALSE(fs::is_symlink(r / "User")) << "the user domain is the test's own";

    // Takes the same relative path as the settings file in the build root; were any folder on the
    // way a link into the build, this would overwrite "settings" there.
    std::ofstream(r / "User/Library/Preferences/Kora 60/Kora 60 Preferences") << "the test's";
  }
  // The destructor has run by now, and removing the root must take the file just written with it.
  EXPECT_FALSE(fs::exists(path));
  std::ifstream in(mBuild / "User/Library/Preferences/Kora 60/Kora 60 Preferences");
  std::string kept;
  std::getline(in, kept);
  EXPECT_EQ(kept, "settings") << "the build's copy is untouched";
}

}  // namespace
