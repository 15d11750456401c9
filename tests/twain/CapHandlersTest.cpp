// The capability callbacks as a host meets them: what it reads back after each SET, what a
// refused SET leaves behind (nothing), and the driver settings each SET reaches.
#include <gtest/gtest.h>

#include <algorithm>

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "CCapMgr.h"
#include "CIop.h"
#include "CScanner.h"
#include "CTwException.h"
#include "CapHandlers.h"
#include "ColorMatching.h"
#include "Files.h"
#include "Folders.h"
#include "HostCaps.h"
#include "Resources.h"
#include "TableText.h"
#include "TestRoot.h"
#include "TwainSession.h"
#include "UTwHelper.h"

namespace {

TW_UINT32 Fix(float x) { return UTwHelper::Fix32ToWord(UTwHelper::FloatToFix32(x)); }
unsigned long Cap(UInt32 id) { return CCapMgr::GetCapValue(id, -1); }
void Put(UInt32 id, unsigned long v) { CCapMgr::SetCapValue(id, v, -1); }

double Edge(UInt32 id) {
  double d;
  std::memcpy(&d, reinterpret_cast<const void*>(Cap(id)), sizeof d);
  return d;
}

// The model the handlers see: whether it gives 16-bit output and retouches film.
bool g16Bit = false;
bool gNoFilmDust = false;
UInt32 TestDeviceType(SInt32 query) {
  if (query == 4) return g16Bit;
  if (query == 7) return gNoFilmDust;
  return 0;
}
SInt32 TestDPI(SInt32 mode, SInt32 index) { return mode == 10 && index == 0 ? 1200 : -1; }
const SCapModelFacts kTestFacts = {TestDeviceType, TestDPI};

TW_UINT16 SetOne(TW_UINT16 id, TW_UINT16 type, TW_UINT32 item) {
  HostCap h(id, TWON_ONEVALUE, OneValue(type, item));
  return h.Send(MSG_SET);
}

// The current item a host reads with MSG_GET (the callback runs) or MSG_GETCURRENT.
TW_UINT32 HostRead(TW_UINT16 id, TW_UINT16 msg = MSG_GET) {
  HostCap h(id);
  EXPECT_EQ(h.Send(msg), S) << std::hex << id;
  if (!h.handle()) return 0xDEADBEEF;
  TW_UINT16 type = h.ItemType();
  size_t at = offsetof(TW_ONEVALUE, Item);
  if (h.cap.ConType == TWON_ENUMERATION)
    at = offsetof(TW_ENUMERATION, ItemList) +
         h.At<TW_UINT32>(offsetof(TW_ENUMERATION, CurrentIndex)) * CCapability::GetCapSize(type);
  TW_UINT32 v = 0;
  CCapability::CopyItem(*h.handle() + at, &v, type, false);
  return v & (CCapability::GetCapSize(type) == 2 ? 0xFFFF : 0xFFFFFFFF);
}

TW_FRAME HostFrame(TW_UINT16 msg = MSG_GET) {
  HostCap h(ICAP_FRAMES);
  EXPECT_EQ(h.Send(msg), S);
  TW_FRAME f{};
  if (h.handle()) std::memcpy(&f, *h.handle() + offsetof(TW_ONEVALUE, Item), sizeof f);
  return f;
}

Handle FrameValue(float l, float t, float r, float b) {
  TW_FRAME f = {UTwHelper::FloatToFix32(l), UTwHelper::FloatToFix32(t), UTwHelper::FloatToFix32(r),
                UTwHelper::FloatToFix32(b)};
  return OneValueBytes(TWTY_FRAME, &f, sizeof f);
}

// Every capability's item type, value (the bytes of a large item) and application-setting
// flag, so a refused SET can be shown to leave the whole registry as it was.
std::vector<std::vector<unsigned char>> Snapshot() {
  std::vector<std::vector<unsigned char>> all;
  for (UInt32 i = 0; i < sNumOfCapDesc; ++i) {
    CCapability* c = CCapMgr::GetCapMgr()->GetCapability(sCapDesc[i].capID, true);
    std::vector<unsigned char> v = {UInt8(c->GetItemType()), UInt8(c->GetItemType() >> 8),
                                    UInt8(c->GetApplicationSettingFlag())};
    unsigned long value = c->GetCurrentValue();
    bool large = c->GetContainerType() == TWON_ONEVALUE && CCapability::GetCapSize(sCapDesc[i].itemType) > 4;
    const unsigned char* p = large ? reinterpret_cast<const unsigned char*>(value)
                                   : reinterpret_cast<const unsigned char*>(&value);
    v.insert(v.end(), p, p + (large ? CCapability::GetCapSize(sCapDesc[i].itemType) : sizeof value));
    all.push_back(v);
  }
  return all;
}

class CapHandlers : public HostSession {
 protected:
  void SetUp() override {
    HostSession::SetUp();
    g16Bit = false;
    gNoFilmDust = false;
    SetCapModelFacts(&kTestFacts);
  }
  void TearDown() override {
    SetCapModelFacts(nullptr);
    HostSession::TearDown();
  }
  // The host-visible colour capabilities agree with the colour mode, by GET and GETCURRENT.
  void ExpectColourCapsMatchMode() {
    UInt32 mode = UInt32(Cap(0x8001));
    TW_UINT32 pixel = mode == 0 ? TWPT_BW : (mode <= 2 ? TWPT_GRAY : TWPT_RGB);
    TW_UINT32 depth = mode == 0 ? 1 : (mode == 2 || mode == 5 ? 16 : 8);
    // GETCURRENT answers from the container without a callback: it must agree already.
    EXPECT_EQ(HostRead(ICAP_PIXELTYPE, MSG_GETCURRENT), pixel) << "mode " << mode;
    EXPECT_EQ(HostRead(ICAP_BITDEPTH, MSG_GETCURRENT), depth) << "mode " << mode;
    EXPECT_EQ(HostRead(0x83ED, MSG_GETCURRENT), Cap(0x8013));
    EXPECT_EQ(HostRead(ICAP_PIXELTYPE), pixel) << "mode " << mode;
    EXPECT_EQ(HostRead(ICAP_BITDEPTH), depth) << "mode " << mode;
    EXPECT_EQ(HostRead(0x83ED), Cap(0x8013));
  }
};

TEST_F(CapHandlers, PixelTypeAndBitDepthSetTheColourModeAndTheColourSettingFollows) {
  g16Bit = true;
  Put(0x8013, 1);  // colour matching in colour
  Put(0x802F, 2);  // the grey modes' setting
  struct Step {
    TW_UINT16 cap;
    TW_UINT32 value;
    UInt32 mode, setting, kept;  // 0x8001, 0x8013, 0x8020 afterwards
  };
  const Step steps[] = {
      {ICAP_PIXELTYPE, TWPT_GRAY, 1, 2, 1},  // out of colour: setting kept, grey's taken
      {ICAP_BITDEPTH, 16, 2, 0, 1},          // grey to grey
      {ICAP_PIXELTYPE, TWPT_RGB, 3, 1, 1},   // back into colour: the kept setting returns
      {ICAP_BITDEPTH, 16, 5, 1, 1},          // colour to colour: nothing moves
      {ICAP_PIXELTYPE, TWPT_BW, 0, 0, 1},    // out of colour into black and white
      {ICAP_PIXELTYPE, TWPT_GRAY, 1, 2, 1},  // black and white into grey
      {ICAP_PIXELTYPE, TWPT_BW, 0, 0, 1},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(testing::Message() << std::hex << s.cap << " = " << std::dec << s.value);
    ASSERT_EQ(SetOne(s.cap, TWTY_UINT16, s.value), S);
    EXPECT_EQ(Cap(0x8001), s.mode);
    EXPECT_EQ(Cap(0x8013), s.setting);
    EXPECT_EQ(Cap(0x8020), s.kept);
    ExpectColourCapsMatchMode();
  }

  // On film the grey modes take no colour setting.
  ASSERT_EQ(SetOne(ICAP_PIXELTYPE, TWTY_UINT16, TWPT_RGB), S);
  Put(ICAP_LIGHTPATH, TWLP_TRANSMISSIVE);
  ASSERT_EQ(SetOne(ICAP_PIXELTYPE, TWTY_UINT16, TWPT_GRAY), S);
  EXPECT_EQ(Cap(0x8013), 0u);
  EXPECT_EQ(Cap(0x8020), 1u);
}

TEST_F(CapHandlers, ADepthTheModeCannotTakeIsRefusedAndChangesNothing) {
  // The scanner gives no 16-bit output: 16 with RGB is refused in colour mode 3.
  auto before = Snapshot();
  EXPECT_EQ(SetOne(ICAP_BITDEPTH, TWTY_UINT16, 16), F);
  EXPECT_EQ(HostStatus(), TWCC_BADVALUE);
  EXPECT_EQ(Snapshot(), before);
  ExpectColourCapsMatchMode();

  // Combinations no pixel type takes, by one value and by a new list.
  struct Refusal {
    TW_UINT16 cap, conType;
    Handle (*make)();
  };
  const Refusal refusals[] = {
      {ICAP_BITDEPTH, TWON_ONEVALUE, [] { return OneValue(TWTY_UINT16, 1); }},
      {ICAP_BITDEPTH, TWON_ENUMERATION, [] { return Enumeration(TWTY_UINT16, {8, 24}, 1, 0); }},
      {ICAP_PIXELTYPE, TWON_ENUMERATION, [] { return Enumeration(TWTY_UINT16, {0, 1, 2, 3}, 3, 0); }},
  };
  for (const Refusal& r : refusals) {
    HostCap h(r.cap, r.conType, r.make());
    EXPECT_EQ(h.Send(MSG_SET), F);
    EXPECT_EQ(HostStatus(), TWCC_BADVALUE);
    EXPECT_EQ(Snapshot(), before) << std::hex << r.cap;
  }
  HostCap list(ICAP_PIXELTYPE);
  ASSERT_EQ(list.Send(MSG_GET), S);
  EXPECT_EQ(list.At<TW_UINT32>(offsetof(TW_ENUMERATION, NumItems)), 3u);  // the old list stays

  // With 16-bit output the same SET is taken.
  g16Bit = true;
  EXPECT_EQ(SetOne(ICAP_BITDEPTH, TWTY_UINT16, 16), S);
  EXPECT_EQ(Cap(0x8001), 5u);
  ExpectColourCapsMatchMode();
}

TEST_F(CapHandlers, ADepthIsJudgedByThePixelTypeOfTheModeInForce) {
  // The driver chose grey (as the settings file does); the host has read no pixel type since.
  g16Bit = true;
  Put(0x8001, 1);
  ASSERT_EQ(SetOne(ICAP_BITDEPTH, TWTY_UINT16, 16), S);
  EXPECT_EQ(Cap(0x8001), 2u);
  ExpectColourCapsMatchMode();
}

TEST_F(CapHandlers, AColourSettingTheModeCannotTakeIsAnsweredButNotApplied) {
  ASSERT_EQ(SetOne(ICAP_PIXELTYPE, TWTY_UINT16, TWPT_GRAY), S);
  EXPECT_EQ(SetOne(0x83ED, TWTY_UINT16, 1), S);  // colour matching in grey
  EXPECT_EQ(Cap(0x8013), 0u);
  ExpectColourCapsMatchMode();
  EXPECT_EQ(SetOne(0x83ED, TWTY_UINT16, 2), S);
  EXPECT_EQ(Cap(0x8013), 2u);
  ExpectColourCapsMatchMode();

  ASSERT_EQ(SetOne(ICAP_PIXELTYPE, TWTY_UINT16, TWPT_BW), S);
  EXPECT_EQ(SetOne(0x83ED, TWTY_UINT16, 2), S);
  EXPECT_EQ(Cap(0x8013), 0u);
  ASSERT_EQ(SetOne(ICAP_PIXELTYPE, TWTY_UINT16, TWPT_RGB), S);
  EXPECT_EQ(SetOne(0x83ED, TWTY_UINT16, 1), S);
  EXPECT_EQ(Cap(0x8013), 1u);
  ExpectColourCapsMatchMode();
}

TEST_F(CapHandlers, DustRetouchingAppliesOnItsOwnLightPathInColourOrGrey) {
  Put(0x8012, 1);  // level 1: host value 2
  struct Case {
    UInt32 path, mode;
    bool noFilmDust;
    TW_UINT32 film, documents;  // GET of 0x8415, 0x8416; 0 where it does not apply
  };
  const Case cases[] = {
      {TWLP_REFLECTIVE, 3, false, 0, 2},
      {TWLP_REFLECTIVE, 1, false, 0, 2},
      {TWLP_REFLECTIVE, 0, false, 0, 0},
      {TWLP_TRANSMISSIVE, 3, false, 2, 0},
      {TWLP_TRANSMISSIVE, 3, true, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "path " << c.path << " mode " << c.mode << " no film dust " << c.noFilmDust);
    Put(ICAP_LIGHTPATH, c.path);
    Put(0x8001, c.mode);
    gNoFilmDust = c.noFilmDust;
    EXPECT_EQ(HostRead(0x8415), c.film);
    EXPECT_EQ(HostRead(0x8416), c.documents);
    // Where it does not apply a SET is refused before anything is stored.
    for (TW_UINT16 id : {TW_UINT16(0x8415), TW_UINT16(0x8416)}) {
      bool applies = (id == 0x8415 ? c.film : c.documents) != 0;
      if (applies) continue;
      auto before = Snapshot();
      EXPECT_EQ(SetOne(id, TWTY_UINT16, 1), F);
      EXPECT_EQ(HostStatus(), TWCC_BADVALUE);
      EXPECT_EQ(Snapshot(), before);
    }
  }

  Put(ICAP_LIGHTPATH, TWLP_REFLECTIVE);
  Put(0x8001, 3);
  ASSERT_EQ(SetOne(0x8416, TWTY_UINT16, 1), S);
  EXPECT_EQ(Cap(0x8012), 2u);
  EXPECT_TRUE(CCapMgr::GetAppSettingFlag(0x8012));
  EXPECT_EQ(HostRead(0x8416), 1u);
}

TEST_F(CapHandlers, FilmModeRefusesWithoutAFilmUnitAndAddsNoRows) {
  // Reading it fails on purpose: the film type it shows has no capability.
  HostCap get(0x841A);
  EXPECT_EQ(get.Send(MSG_GET), F);
  EXPECT_EQ(HostStatus(), TWCC_BADCAP);

  auto before = Snapshot();
  EXPECT_EQ(SetOne(0x841A, TWTY_UINT16, 2), F);  // reflective path
  EXPECT_EQ(HostStatus(), TWCC_BADVALUE);
  EXPECT_EQ(Snapshot(), before);

  Put(ICAP_LIGHTPATH, TWLP_TRANSMISSIVE);
  before = Snapshot();
  for (TW_UINT32 v : {0u, 1u, 2u, 3u}) {
    EXPECT_EQ(SetOne(0x841A, TWTY_UINT16, v), F);
    EXPECT_EQ(HostStatus(), TWCC_BADCAP);
    EXPECT_EQ(Snapshot(), before) << v;  // no automatic brightness, no flag, the film mode as it was
  }
  EXPECT_EQ(CCapMgr::GetCapMgr()->GetCapability(0x8067, false), nullptr);

  EXPECT_EQ(SetOne(0x841A, TWTY_UINT16, 4), S);
  EXPECT_EQ(Cap(0x8414), 0u);
  EXPECT_EQ(SetOne(0x841A, TWTY_UINT16, 6), S);
  EXPECT_EQ(Cap(0x8414), 1u);
  EXPECT_EQ(HostRead(0x841A, MSG_GETCURRENT), 6u);
}

TEST_F(CapHandlers, TheProfileNameFollowsTheColourSetting) {
  SCMMProfInfo input = {}, output = {};
  input.fileName[0] = 5;
  std::memcpy(input.fileName + 1, "Input", 5);
  output.fileName[0] = 6;
  std::memcpy(output.fileName + 1, "Output", 6);
  output.description[0] = 9;  // past the 256 bytes a name holds
  Put(0x802D, reinterpret_cast<unsigned long>(&input));
  Put(0x802E, reinterpret_cast<unsigned long>(&output));

  auto name = [] {
    HostCap h(0x8423);
    EXPECT_EQ(h.Send(MSG_GET), S);
    EXPECT_EQ(h.Size(), long(offsetof(TW_ONEVALUE, Item) + 256));
    const char* item = *h.handle() + offsetof(TW_ONEVALUE, Item);
    return std::vector<unsigned char>(item, item + 256);
  };
  Put(0x8013, 1);
  EXPECT_EQ(name(), std::vector<unsigned char>(output.fileName, output.fileName + 256));
  Put(0x8013, 2);
  EXPECT_EQ(name(), std::vector<unsigned char>(input.fileName, input.fileName + 256));

  // On film, colour setting 2 names a film profile that has no capability (no film unit).
  Put(ICAP_LIGHTPATH, TWLP_TRANSMISSIVE);
  for (UInt32 autoBright : {0u, 1u}) {
    Put(ICAP_AUTOBRIGHT, autoBright);
    HostCap film(0x8423);
    EXPECT_EQ(film.Send(MSG_GET), F);
    EXPECT_EQ(HostStatus(), TWCC_BADCAP);
  }
}

TEST_F(CapHandlers, FeederAndDuplexTakeOnlyOff) {
  struct Case {
    TW_UINT16 cap;
    TW_UINT16 conType;
    Handle (*make)();
    TW_UINT16 rc, cc;
  };
  const Case cases[] = {
      {CAP_FEEDERENABLED, TWON_ONEVALUE, [] { return OneValue(TWTY_BOOL, 1); }, F, TWCC_BADVALUE},
      {CAP_FEEDERENABLED, TWON_ONEVALUE, [] { return OneValue(TWTY_BOOL, 0x00010001); }, F, TWCC_BADVALUE},
      {CAP_FEEDERENABLED, TWON_ONEVALUE, [] { return OneValue(TWTY_BOOL, 0); }, S, 0},
      {CAP_DUPLEXENABLED, TWON_ENUMERATION, [] { return Enumeration(TWTY_BOOL, {0, 1}, 1, 0); }, F, TWCC_BADVALUE},
      {CAP_AUTOFEED, TWON_ENUMERATION, [] { return Enumeration(TWTY_BOOL, {1, 0}, 1, 0); }, S, 0},
      {CAP_FEEDPAGE, TWON_ENUMERATION, [] { return Enumeration(TWTY_BOOL, {1}, 4, 0); }, F, TWCC_BADVALUE},
      {CAP_CLEARPAGE, TWON_RANGE, [] { return Range(TWTY_BOOL, 0, 1, 1, 0, 0); }, TWRC_CHECKSTATUS,
       TWCC_CAPBADOPERATION},
      {CAP_REWINDPAGE, TWON_ONEVALUE, [] { return NewContainerHandle(4); }, F, TWCC_BADVALUE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.cap << " container " << c.conType);
    auto before = Snapshot();
    HostCap h(c.cap, c.conType, c.make());
    EXPECT_EQ(h.Send(MSG_SET), c.rc);
    EXPECT_EQ(HostStatus(), c.cc);
    if (c.rc != S) {
      EXPECT_EQ(Snapshot(), before);
    }
    EXPECT_EQ(Cap(c.cap), 0u);
  }
}

TEST_F(CapHandlers, TransferCountAndCalibrationChoicesReachTheirSettings) {
  struct Case {
    TW_UINT16 cap, type;
    TW_UINT32 value;
    UInt32 setting, want;
  };
  const Case cases[] = {
      {CAP_XFERCOUNT, TWTY_INT16, 1, 0x8015, 1},      {CAP_XFERCOUNT, TWTY_INT16, 0xFFFF, 0x8015, 0},
      {CAP_XFERCOUNT, TWTY_INT16, 2, 0x8015, 0},      {0x8422, TWTY_BOOL, 1, 0x801B, 0},
      {0x8422, TWTY_BOOL, 0, 0x801B, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.cap << " = " << c.value);
    Put(c.setting, !c.want);
    ASSERT_EQ(SetOne(c.cap, c.type, c.value), S);
    EXPECT_EQ(Cap(c.setting), c.want);
  }
  EXPECT_TRUE(CCapMgr::GetAppSettingFlag(0x801B));

  // Without a controller the scanner cannot be asked: calibration and the interface speed fail.
  auto before = Snapshot();
  EXPECT_EQ(SetOne(0x841B, TWTY_BOOL, 1), F);
  EXPECT_EQ(HostStatus(), TWCC_CHECKDEVICEONLINE);
  EXPECT_EQ(Snapshot(), before);
  EXPECT_EQ(SetOne(0x841B, TWTY_BOOL, 0), S);  // nothing asked
  HostCap speed(0x8421);
  EXPECT_EQ(speed.Send(MSG_GET), F);
  EXPECT_EQ(HostStatus(), TWCC_CHECKDEVICEONLINE);
}

TEST_F(CapHandlers, PhysicalSizeIsThePaperSizeInTheHostsUnits) {
  struct Case {
    UInt32 size, units;
    float res;
    TW_UINT32 width, height;
  };
  const Case cases[] = {
      // (10208 x 300 + 601) / 1200 = 2552 pixels, over 300 dpi
      {TWSS_USLETTER, TWUN_INCHES, 300, UTwHelper::Fix32ToWord(UTwHelper::PixelToInch(2552, 300)),
       UTwHelper::Fix32ToWord(UTwHelper::PixelToInch(3300, 300))},
      {TWSS_A4LETTER, TWUN_CENTIMETERS, 150, UTwHelper::Fix32ToWord(UTwHelper::PixelToCm(1240, 150)),
       UTwHelper::Fix32ToWord(UTwHelper::PixelToCm(1754, 150))},
      {TWSS_A4LETTER, TWUN_PIXELS, 600, Fix(4961), Fix(7016)},
      {16, TWUN_PIXELS, 1200, Fix(4800), Fix(7200)},  // the borrowed code of a 4 x 6 in photo
      // a code the tables lack: the whole glass
      {22, TWUN_PIXELS, 300, Fix(2552), Fix(3508)},
      {TWSS_NONE, TWUN_PIXELS, 300, Fix(2552), Fix(3508)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "size " << c.size << " units " << c.units << " at " << c.res);
    Put(ICAP_SUPPORTEDSIZES, c.size);
    Put(ICAP_UNITS, c.units);
    Put(ICAP_XRESOLUTION, Fix(c.res));
    Put(ICAP_YRESOLUTION, Fix(c.res));
    EXPECT_EQ(HostRead(ICAP_PHYSICALWIDTH), c.width);
    EXPECT_EQ(HostRead(ICAP_PHYSICALHEIGHT, MSG_GETCURRENT), c.height);
  }
  EXPECT_NEAR(UTwHelper::Fix32ToFloat(UTwHelper::PixelToInch(2552, 300)), 8.5067, 1e-4);
}

TEST_F(CapHandlers, AJapaneseSystemReadsTheJapanesePaperTables) {
  // The system's language list says "Japanese", in a resource file of its own made current.
  KoraTestRoot root;
  short v;
  SInt32 d;
  ASSERT_EQ(FindFolder(kUserDomain, kPreferencesFolderType, kCreateFolder, &v, &d), noErr);
  FSSpec spec;
  FSMakeFSSpec(v, d, KoraPString("language"), &spec);
  FSpCreateResFile(&spec, FOUR_CHAR("????"), FOUR_CHAR("????"), smRoman);
  ResFileRefNum saved = CurResFile();
  ResFileRefNum ref = FSpOpenResFile(&spec, fsRdWrPerm);
  ASSERT_NE(ref, -1);
  const UInt8 list[] = {0, 1, 8, 'J', 'a', 'p', 'a', 'n', 'e', 's', 'e'};
  Handle h = NewHandle(sizeof list);
  std::memcpy(*h, list, sizeof list);
  AddResource(h, FOUR_CHAR("STR#"), 17000, KoraPString("language"));
  ASSERT_EQ(ResError(), noErr);

  Put(ICAP_UNITS, TWUN_PIXELS);
  Put(ICAP_XRESOLUTION, Fix(1200));
  Put(ICAP_YRESOLUTION, Fix(1200));
  CCapability* width = CCapMgr::GetCapMgr()->GetCapability(ICAP_PHYSICALWIDTH, true);
  CCapability* height = CCapMgr::GetCapMgr()->GetCapability(ICAP_PHYSICALHEIGHT, true);
  struct Case {
    UInt32 size, width, height;
  };
  // 22 and 2 are only in the Japanese tables.
  for (Case c : {Case{22, 8410, 6000}, Case{TWSS_JISB5, 8600, 12142}, Case{TWSS_USLETTER, 10208, 13200},
                 Case{16, 4725, 6993}, Case{TWSS_A5, 6000, 4205}}) {
    Put(ICAP_SUPPORTEDSIZES, c.size);
    HandlePhysicalWidth(kMsgBeforeGet, nullptr, width);
    HandlePhysicalHeight(kMsgBeforeGet, nullptr, height);
    EXPECT_EQ(width->GetCurrentValue(), Fix(float(c.width))) << c.size;
    EXPECT_EQ(height->GetCurrentValue(), Fix(float(c.height))) << c.size;
  }
  CloseResFile(ref);
  UseResFile(saved);
}

TEST_F(CapHandlers, FramesAreKeptInPixelsAndReadBackInTheHostsUnits) {
  Put(ICAP_XRESOLUTION, Fix(300));
  Put(ICAP_YRESOLUTION, Fix(300));
  HostCap set(ICAP_FRAMES, TWON_ONEVALUE, FrameValue(1, 1, 3, 2));
  ASSERT_EQ(set.Send(MSG_SET), S);
  EXPECT_EQ(Edge(0x8017), 300.0);  // left
  EXPECT_EQ(Edge(0x8016), 300.0);  // top
  EXPECT_EQ(Edge(0x8019), 900.0);  // right
  EXPECT_EQ(Edge(0x8018), 600.0);  // bottom
  TW_FRAME f = HostFrame();
  EXPECT_EQ(UTwHelper::Fix32ToFloat(f.Left), 1.0f);
  EXPECT_EQ(UTwHelper::Fix32ToFloat(f.Top), 1.0f);
  EXPECT_EQ(UTwHelper::Fix32ToFloat(f.Right), 3.0f);
  EXPECT_EQ(UTwHelper::Fix32ToFloat(f.Bottom), 2.0f);

  // The same frame in centimetres and in pixels.
  Put(ICAP_UNITS, TWUN_CENTIMETERS);
  f = HostFrame(MSG_GETCURRENT);
  EXPECT_NEAR(UTwHelper::Fix32ToFloat(f.Right), 7.62, 1e-4);
  Put(ICAP_UNITS, TWUN_PIXELS);
  f = HostFrame(MSG_GETDEFAULT);
  EXPECT_EQ(f.Right.Whole, 900);
  EXPECT_EQ(f.Bottom.Whole, 600);
  HostCap pixels(ICAP_FRAMES, TWON_ENUMERATION, Enumeration(TWTY_FRAME, {0, 0}, 1, 0));
  TW_FRAME second = {UTwHelper::FloatToFix32(10), UTwHelper::FloatToFix32(20), UTwHelper::FloatToFix32(110),
                     UTwHelper::FloatToFix32(220)};
  std::memcpy(*pixels.handle() + offsetof(TW_ENUMERATION, ItemList) + 16, &second, 16);
  ASSERT_EQ(pixels.Send(MSG_SET), S);
  EXPECT_EQ(Edge(0x8017), 10.0);
  EXPECT_EQ(Edge(0x8018), 220.0);
}

TEST_F(CapHandlers, FrameEdgesBeyondSixteenBitsKeepTheirSize) {
  // A4 at 9600 dpi is 79370 pixels wide: far past what a 16-bit edge holds.
  Put(ICAP_XRESOLUTION, Fix(9600));
  Put(ICAP_YRESOLUTION, Fix(9600));
  HostCap set(ICAP_FRAMES, TWON_ONEVALUE, FrameValue(0.5f, 0.25f, 8.25f, 11.5f));
  ASSERT_EQ(set.Send(MSG_SET), S);
  EXPECT_EQ(Edge(0x8019), 79200.0);
  EXPECT_EQ(Edge(0x8018), 110400.0);
  TW_FRAME f = HostFrame();
  EXPECT_EQ(UTwHelper::Fix32ToFloat(f.Left), 0.5f);
  EXPECT_EQ(UTwHelper::Fix32ToFloat(f.Right), 8.25f);
  EXPECT_EQ(UTwHelper::Fix32ToFloat(f.Bottom), 11.5f);

  // A4 (21 by 29.7 cm) at 9600 dpi: 21 / 2.54 x 9600 = 79370.08 and 29.7 / 2.54 x 9600 =
  // 112251.97 pixels (the host's 29.7 is 29.699997 as a FIX32), both cut to whole pixels.
  Put(ICAP_UNITS, TWUN_CENTIMETERS);
  HostCap a4(ICAP_FRAMES, TWON_ONEVALUE, FrameValue(0, 0, 21, 29.7f));
  ASSERT_EQ(a4.Send(MSG_SET), S);
  EXPECT_EQ(Edge(0x8019), 79370.0);
  EXPECT_EQ(Edge(0x8018), 112251.0);
  f = HostFrame();
  EXPECT_NEAR(UTwHelper::Fix32ToFloat(f.Right), 21.0, 1e-3);
  EXPECT_NEAR(UTwHelper::Fix32ToFloat(f.Bottom), 29.7, 1e-3);
  Put(ICAP_UNITS, TWUN_INCHES);
  f = HostFrame();
  EXPECT_NEAR(UTwHelper::Fix32ToFloat(f.Right), 8.2677, 1e-3);
  EXPECT_NEAR(UTwHelper::Fix32ToFloat(f.Bottom), 11.6929, 1e-3);
}

TEST_F(CapHandlers, ARefusedFrameChangesNothing) {
  HostCap first(ICAP_FRAMES, TWON_ONEVALUE, FrameValue(1, 1, 2, 2));
  ASSERT_EQ(first.Send(MSG_SET), S);
  struct Case {
    TW_UINT16 conType;
    Handle (*make)();
    TW_UINT16 rc, cc;
  };
  const Case cases[] = {
      {TWON_ARRAY, [] { return Array(TWTY_UINT32, {1, 2, 3, 4}); }, TWRC_CHECKSTATUS, TWCC_CAPBADOPERATION},
      {TWON_ONEVALUE, [] { return OneValue(TWTY_FRAME, 0); }, F, TWCC_BADVALUE},  // 8 bytes, not 20
      {TWON_ENUMERATION, [] { return Enumeration(TWTY_FRAME, {}, 0, 0); }, F, TWCC_BADVALUE},
      {TWON_ENUMERATION, [] { return Enumeration(TWTY_FRAME, {}, 1, 0, 2); }, F, TWCC_BADVALUE},  // too short
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "container " << c.conType);
    auto before = Snapshot();
    HostCap h(ICAP_FRAMES, c.conType, c.make());
    EXPECT_EQ(h.Send(MSG_SET), c.rc);
    EXPECT_EQ(HostStatus(), c.cc);
    EXPECT_EQ(Snapshot(), before);
  }
}

// Through a whole session: the controller's defaults and settings in place, a host
// negotiating one capability after another.
class CapHandlersSession : public Session {};

TEST_F(CapHandlersSession, HostVisibleCapabilitiesFollowEverySet) {
  Start();
  ASSERT_EQ(Open(), S);
  auto frameInches = [] {
    TW_FRAME f = HostFrame();
    return std::vector<float>{UTwHelper::Fix32ToFloat(f.Left), UTwHelper::Fix32ToFloat(f.Top),
                              UTwHelper::Fix32ToFloat(f.Right), UTwHelper::Fix32ToFloat(f.Bottom)};
  };
  ASSERT_EQ(SetOne(ICAP_UNITS, TWTY_UINT16, TWUN_INCHES), S);
  ASSERT_EQ(SetOne(ICAP_XRESOLUTION, TWTY_FIX32, Fix(150)), S);
  ASSERT_EQ(SetOne(ICAP_YRESOLUTION, TWTY_FIX32, Fix(150)), S);
  HostCap frame(ICAP_FRAMES, TWON_ONEVALUE, FrameValue(0.5f, 1, 4.5f, 3));
  ASSERT_EQ(frame.Send(MSG_SET), S);
  EXPECT_EQ(frameInches(), (std::vector<float>{0.5f, 1, 4.5f, 3}));
  EXPECT_EQ(Edge(0x8019), 675.0);
  // The image layout is the same frame, both ways.
  TW_IMAGELAYOUT layout{};
  ASSERT_EQ(Call(DG_IMAGE, DAT_IMAGELAYOUT, MSG_GET, &layout), S);
  EXPECT_EQ(UTwHelper::Fix32ToFloat(layout.Frame.Right), 4.5f);
  layout.Frame.Left = UTwHelper::FloatToFix32(1);
  ASSERT_EQ(Call(DG_IMAGE, DAT_IMAGELAYOUT, MSG_SET, &layout), S);
  EXPECT_EQ(Edge(0x8017), 150.0);
  EXPECT_EQ(frameInches(), (std::vector<float>{1, 1, 4.5f, 3}));

  // The shipped model gives 16-bit output.
  ASSERT_EQ(SetOne(ICAP_BITDEPTH, TWTY_UINT16, 16), S);
  EXPECT_EQ(Cap(0x8001), 5u);
  EXPECT_EQ(HostRead(ICAP_BITDEPTH, MSG_GETCURRENT), 16u);
  ASSERT_EQ(SetOne(ICAP_PIXELTYPE, TWTY_UINT16, TWPT_GRAY), S);
  EXPECT_EQ(Cap(0x8001), 1u);
  EXPECT_EQ(HostRead(ICAP_BITDEPTH), 8u);
  EXPECT_EQ(HostRead(ICAP_PIXELTYPE, MSG_GETCURRENT), TWPT_GRAY);

  // A refused SET leaves every capability of the session as it was.
  auto before = Snapshot();
  EXPECT_EQ(SetOne(ICAP_BITDEPTH, TWTY_UINT16, 1), F);
  EXPECT_EQ(SetOne(CAP_FEEDERENABLED, TWTY_BOOL, 1), F);
  EXPECT_EQ(SetOne(0x8415, TWTY_UINT16, 1), F);
  EXPECT_EQ(Snapshot(), before);

  ASSERT_EQ(SetOne(ICAP_SUPPORTEDSIZES, TWTY_UINT16, TWSS_USLETTER), S);
  EXPECT_EQ(HostRead(ICAP_PHYSICALWIDTH), UTwHelper::Fix32ToWord(UTwHelper::PixelToInch(1276, 150)));
  ASSERT_EQ(SetOne(ICAP_UNITS, TWTY_UINT16, TWUN_PIXELS), S);
  EXPECT_EQ(HostRead(ICAP_PHYSICALWIDTH), Fix(1276));
  TW_FRAME f = HostFrame();
  EXPECT_EQ(f.Left.Whole, 150);
  EXPECT_EQ(f.Right.Whole, 675);


  // With colour setting 0 the profile name is the system profile's.
  ASSERT_EQ(SetOne(ICAP_PIXELTYPE, TWTY_UINT16, TWPT_RGB), S);
  ASSERT_EQ(SetOne(0x83ED, TWTY_UINT16, 0), S);
  SCMMProfInfo system = {};
  ASSERT_EQ(GetProfileNameAndHeader(&system, 1), noErr);
  HostCap name(0x8423);
  ASSERT_EQ(name.Send(MSG_GET), S);
  const unsigned char* got = reinterpret_cast<const unsigned char*>(*name.handle() + offsetof(TW_ONEVALUE, Item));
  auto text = [](const unsigned char* p) { return std::string(p + 1, p + 1 + p[0]); };
  EXPECT_EQ(text(got), text(system.fileName));
}

// TWAIN fixes no order of negotiation and keeps the frame in the host's units: a frame set
// before the resolution and one set after it cover the same area of the glass.
TEST_F(CapHandlersSession, TheFrameKeepsItsPlaceOnTheGlassWhateverTheOrderOfNegotiation) {
  for (bool frameFirst : {true, false}) {
    SCOPED_TRACE(frameFirst ? "frame, then resolution" : "resolution, then frame");
    Start();
    ASSERT_EQ(Open(), S);
    ASSERT_EQ(SetOne(ICAP_UNITS, TWTY_UINT16, TWUN_INCHES), S);
    auto setFrame = [] {
      HostCap frame(ICAP_FRAMES, TWON_ONEVALUE, FrameValue(1, 1, 3, 2));
      return frame.Send(MSG_SET);
    };
    if (frameFirst) {
      ASSERT_EQ(SetOne(ICAP_XRESOLUTION, TWTY_FIX32, Fix(300)), S);
      ASSERT_EQ(SetOne(ICAP_YRESOLUTION, TWTY_FIX32, Fix(300)), S);
      ASSERT_EQ(setFrame(), S);
    }
    ASSERT_EQ(SetOne(ICAP_XRESOLUTION, TWTY_FIX32, Fix(150)), S);
    ASSERT_EQ(SetOne(ICAP_YRESOLUTION, TWTY_UINT32, 150), S);  // any number type
    if (!frameFirst) {
      ASSERT_EQ(setFrame(), S);
    }

    TW_IMAGELAYOUT layout{};
    ASSERT_EQ(Call(DG_IMAGE, DAT_IMAGELAYOUT, MSG_GET, &layout), S);
    EXPECT_EQ(UTwHelper::Fix32ToFloat(layout.Frame.Left), 1.0f);
    EXPECT_EQ(UTwHelper::Fix32ToFloat(layout.Frame.Top), 1.0f);
    EXPECT_EQ(UTwHelper::Fix32ToFloat(layout.Frame.Right), 3.0f);
    EXPECT_EQ(UTwHelper::Fix32ToFloat(layout.Frame.Bottom), 2.0f);
    EXPECT_EQ(Edge(0x8017), 150.0);
    EXPECT_EQ(Edge(0x8016), 150.0);
    EXPECT_EQ(Edge(0x8019), 450.0);
    EXPECT_EQ(Edge(0x8018), 300.0);

    ASSERT_EQ(Enable(true), S);
    tpm::SetState(kTwainStateTransferReady);
    TW_IMAGEINFO info{};
    ASSERT_EQ(Call(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), S);
    EXPECT_EQ(info.ImageWidth, 300);
    EXPECT_EQ(info.ImageLength, 150);
    End();
  }
}

// The system profile's name reaches the host as a zeroed record: every answer is the same
// bytes, zeros after the name.
TEST_F(CapHandlersSession, TheSystemProfileNameIsAZeroedRecord) {
  Start();
  ASSERT_EQ(Open(), S);
  ASSERT_EQ(SetOne(0x83ED, TWTY_UINT16, 0), S);
  std::vector<std::vector<unsigned char>> answers;
  for (TW_UINT16 msg : {MSG_GET, MSG_GET, MSG_GETCURRENT, MSG_GETDEFAULT}) {
    // The host's own earlier data in the heap and on the stack under the answer.
    std::vector<unsigned char> noise(4096, 0xA5);
    volatile unsigned char stack[2048];
    for (auto& b : stack) b = 0x5A;
    HostCap name(0x8423);
    ASSERT_EQ(name.Send(msg), S);
    ASSERT_EQ(name.Size(), long(offsetof(TW_ONEVALUE, Item) + 256));
    const unsigned char* item = reinterpret_cast<const unsigned char*>(*name.handle() + offsetof(TW_ONEVALUE, Item));
    answers.emplace_back(item, item + 256);
  }
  const std::vector<unsigned char>& first = answers[0];
  ASSERT_GT(first[0], 0);
  EXPECT_EQ(std::string(first.begin() + 1, first.begin() + 1 + first[0]), "sRGB Profile.icc");
  EXPECT_EQ(std::count(first.begin() + 1 + first[0], first.end(), 0), 255 - first[0]) << "zeros after the name";
  EXPECT_EQ(answers[1], first);
  EXPECT_EQ(answers[2], first);
  EXPECT_EQ(answers[3], first);
}

OSErr Decline(const AppleEvent*, AppleEvent* reply, SRefCon) {
  Boolean no = false;
  return AEPutParamPtr(reply, keyDirectObject, typeBoolean, &no, 1);
}

TEST_F(CapHandlersSession, DeviceRequestsGoThroughTheControllerToTheScanner) {
  Start();
  ASSERT_EQ(Open(), S);
  CIop* iop = CIop::GetIop();
  ASSERT_NE(iop, nullptr);
  EInterfaceMode mode = kInterfaceUSB1;
  EXPECT_EQ(iop->DoUIOffDeviceProcessing(0x8421, nullptr), -1);  // nowhere to put the answer
  EXPECT_EQ(iop->DoUIOffDeviceProcessing(0x8417, &mode), -1);    // not a device request

  // The SET succeeds exactly when the scanner calibrates.
  short calibrated = iop->DoUIOffDeviceProcessing(0x841B, nullptr);
  EXPECT_NE(calibrated, -1);
  EXPECT_EQ(SetOne(0x841B, TWTY_BOOL, 1), calibrated == 0 ? S : F);
  EXPECT_EQ(HostStatus(), calibrated == 0 ? 0 : TWCC_CHECKDEVICEONLINE);
  short asked = iop->DoUIOffDeviceProcessing(0x8421, &mode);
  HostCap speed(0x8421);
  EXPECT_EQ(speed.Send(MSG_GET), asked == 0 ? S : F);

  // A companion that declines the connection: nothing is asked and the SET changes nothing.
  ProcessSerialNumber psn = {0, 0};
  auto name = reinterpret_cast<ConstStr255Param>("\020Vistrana Console");
  KoraProcessLaunch(FOUR_CHAR("APPL"), FOUR_CHAR("VCN%"), name, &psn);
  KoraAEInstallProcessHandler(&psn, FOUR_CHAR("CLF%"), FOUR_CHAR("LFOp"), Decline, nullptr);
  KoraAEClearLog();
  auto before = Snapshot();
  EXPECT_EQ(SetOne(0x841B, TWTY_BOOL, 1), F);
  EXPECT_EQ(HostStatus(), TWCC_CHECKDEVICEONLINE);
  EXPECT_EQ(Snapshot(), before);
  EXPECT_EQ(KoraAESentCount(), 1);  // asked for the request's length, declined, told nothing more
}

}  // namespace
