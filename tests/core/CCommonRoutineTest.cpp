/*
 * Exercises the shared file, resource and memory helpers against a temporary folder tree. Each
 * file test creates its own KoraTestRoot first, since the folder lookups resolve to paths below
 * it. The preferences tests go from finding a folder to creating a file there and then to reading
 * and writing resources in it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "CCommonRoutine.h"
#include "FrameworkResources.h"
#include "Folders.h"
#include "MacMemory.h"
#include "Resources.h"
#include "TestRoot.h"
#include "kNewPtr.h"

namespace {

TEST(CommonRoutine, WithoutAControllerTheDriverFolderIsThePreferencesFolder) {
  KoraTestRoot root;
  short v;
  SInt32 d;
  ASSERT_EQ(kFindPrefDriverFolder(&v, &d, false), noErr);
  char path[1024];
  ASSERT_EQ(KoraPathOfDir(v, d, path, sizeof path), noErr);
  EXPECT_EQ(std::string(path), root.Path() + "/User/Library/Preferences");
  // The last argument picks the folder: false gives the user's Preferences, true the one shared by
  // the machine.
  ASSERT_EQ(kFindPrefDriverFolder(&v, &d, true), noErr);
  ASSERT_EQ(KoraPathOfDir(v, d, path, sizeof path), noErr);
  EXPECT_EQ(std::string(path), root.Path() + "/Library/Preferences");
  ASSERT_EQ(kFindTempFolder(&v, &d), noErr);
  ASSERT_EQ(KoraPathOfDir(v, d, path, sizeof path), noErr);
  EXPECT_EQ(std::string(path), root.Path() + "/User/Library/Preferences");
}

TEST(CommonRoutine, PreferencesFileIsCreatedOnlyWhenAskedAndGetsTheIcon) {
  KoraTestRoot root;
  FrameworkResources res;
  ASSERT_TRUE(res.Open());
  FSSpec spec;
  EXPECT_EQ(GetPrefFileSpec(spec, false), fnfErr);
  ASSERT_EQ(GetPrefFileSpec(spec, true), noErr);
  FInfo info;
  ASSERT_EQ(FSpGetFInfo(&spec, &info), noErr);
  EXPECT_EQ(info.fdType, FOUR_CHAR("????"));
  EXPECT_EQ(info.fdCreator, FOUR_CHAR("????"));
  EXPECT_TRUE(info.fdFlags & kHasCustomIcon);
  char icon[256];
  // An ICN# resource is a 32 x 32 icon and its mask, 128 bytes each. As GetResource fails on
  // shorter data, this asks for all 256.
  EXPECT_TRUE(GetResource(spec, FOUR_CHAR("ICN#"), kCustomIconResID, icon, sizeof icon));
  EXPECT_EQ(GetPrefFileSpec(spec, true), noErr);  // exists already
}

TEST(CommonRoutine, SingleResourcesRoundTripAndShortOnesFail) {
  KoraTestRoot root;
  FSSpec spec;
  short v;
  SInt32 d;
  ASSERT_EQ(kFindPrefDriverFolder(&v, &d, false), noErr);
  // The name is a Pascal string, with the length 5 in its first byte. The result is not checked
  // because the file does not exist yet, which FSMakeFSSpec reports as fnfErr while still filling
  // in the spec.
  FSMakeFSSpec(v, d, reinterpret_cast<ConstStr255Param>("\005flags"), &spec);
  ASSERT_EQ(FSpCreate(&spec, FOUR_CHAR("????"), FOUR_CHAR("????"), smRoman), noErr);
  char byte = 1;
  EXPECT_FALSE(GetResource(spec, FOUR_CHAR("AlCk"), 300, &byte, 1));  // no fork yet
  ASSERT_TRUE(SetResource(spec, FOUR_CHAR("AlCk"), 300, &byte, 1));
  char back = 0;
  ASSERT_TRUE(GetResource(spec, FOUR_CHAR("AlCk"), 300, &back, 1));
  EXPECT_EQ(back, 1);
  byte = 0;
  ASSERT_TRUE(SetResource(spec, FOUR_CHAR("AlCk"), 300, &byte, 1));  // replaces, not adds
  ASSERT_TRUE(GetResource(spec, FOUR_CHAR("AlCk"), 300, &back, 1));
  EXPECT_EQ(back, 0);
  char wide[4] = {9, 9, 9, 9};
  EXPECT_FALSE(GetResource(spec, FOUR_CHAR("AlCk"), 300, wide, sizeof wide));
  EXPECT_EQ(wide[0], 9);  // nothing copied from a short resource
}

TEST(CommonRoutine, BlocksAreZeroFilledAndNullIsIgnored) {
  // Size 0 must still give a real block. The step of 4093 is just under 4096, so the probes drift
  // through the pages instead of hitting the same offset in each.
  for (long size : {0L, 16L, 1L << 20}) {
    char* p = kNewPtr(size);
    ASSERT_NE(p, nullptr);
    for (long i = 0; i < size; i += 4093) EXPECT_EQ(p[i], 0);
    kDisposePtr(p);
  }
  KoraMemSetTempFree(0);  // from the application heap
  char* p = kNewPtr(32);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p[31], 0);
  kDisposePtr(p);
  // The setting outlives the block, so temporary memory is made available again before the
  // remaining checks.
  KoraMemSetTempFree(Size(512) * 1024 * 1024);
  kDisposePtr(nullptr);
  EXPECT_EQ(kNewPtr(-1), nullptr);
}

}  // namespace
