// What the simple-mode tests share: a root of their own with the framework's resources open,
// a resource file on top of them that can change the language string and the model's film
// property, and a scanner whose film adapter unit is there or not.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "CScanner.h"
#include "CSimItem.h"
#include "Files.h"
#include "Folders.h"
#include "MacMemory.h"
#include "Resources.h"
#include "TestRoot.h"

class SimTestScanner : public CScanner {
 public:
  explicit SimTestScanner(bool filmUnit) { mFilmUnit = filmUnit ? 1 : 0; }
  void SetFilmScanArea(TRect<unsigned long>&) override {}
};

inline std::string SimText(const unsigned char* p) { return std::string(reinterpret_cast<const char*>(p + 1), p[0]); }

class SimFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    mSaved = CurResFile();
    FSRef ref;
    ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(KORA_FRAMEWORK_RSRC), &ref, nullptr), noErr);
    ASSERT_EQ(FSOpenResourceFile(&ref, 0, nullptr, fsRdPerm, &mFramework), noErr);
  }
  void TearDown() override {
    CSimItem::Release();
    if (mOverride != -1) CloseResFile(mOverride);
    if (mFramework != -1) CloseResFile(mFramework);
    UseResFile(mSaved);
  }

  // A resource file over the framework's with the language string and, when asked, the
  // model property that lets the model take a film adapter.
  void Override(const char* language, bool filmModel) {
    short v;
    SInt32 d;
    ASSERT_EQ(FindFolder(kUserDomain, kTemporaryFolderType, kCreateFolder, &v, &d), noErr);
    FSSpec spec;
    // A file of its own each time: a second list in the same fork would stand behind the first.
    const std::string file = "simple-mode overrides " + std::to_string(++mOverrides);
    FSMakeFSSpec(v, d, KoraPString(file.c_str()), &spec);
    FSpCreateResFile(&spec, FOUR_CHAR("????"), FOUR_CHAR("????"), smRoman);
    mOverride = FSpOpenResFile(&spec, fsRdWrPerm);
    ASSERT_NE(mOverride, -1);
    const size_t n = std::strlen(language);
    Handle list = NewHandle(Size(3 + n));
    (*list)[0] = 0;
    (*list)[1] = 1;
    (*list)[2] = char(n);
    std::memcpy(*list + 3, language, n);
    AddResource(list, FOUR_CHAR("STR#"), 17000, KoraPString("language"));
    ASSERT_EQ(ResError(), noErr);
    if (filmModel) {
      Handle model = NewHandleClear(16);
      (*model)[6] = 1;  // property 2
      AddResource(model, FOUR_CHAR("LFtp"), 128, KoraPString("model properties"));
      ASSERT_EQ(ResError(), noErr);
    }
    // Written, so that a reader that releases what it fetched finds them again.
    UpdateResFile(mOverride);
  }

  KoraTestRoot mRoot;
  ResFileRefNum mSaved = -1;
  ResFileRefNum mFramework = -1;
  ResFileRefNum mOverride = -1;
  int mOverrides = 0;
};
