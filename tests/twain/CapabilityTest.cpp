// The containers as the host meets them through the capability triplets.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "CCapEnum.h"
#include "CCapMgr.h"
#include "CCapOneValue.h"
#include "CTwException.h"
#include "HostCaps.h"
#include "UTwHelper.h"

namespace {

TW_UINT32 Fix(float x) { return UTwHelper::Fix32ToWord(UTwHelper::FloatToFix32(x)); }

using CapabilityTriplets = HostSession;

TEST(CapabilityItems, SizesAndWordConversions) {
  struct Size {
    TW_UINT16 type;
    UInt32 size;
  };
  for (Size c : {Size{TWTY_INT8, 1}, Size{TWTY_UINT16, 2}, Size{TWTY_BOOL, 2}, Size{TWTY_FIX32, 4},
                 Size{TWTY_FRAME, 16}, Size{TWTY_STR32, 32}, Size{TWTY_STR64, 64}, Size{TWTY_STR128, 128},
                 Size{TWTY_STR255, 256}, Size{TWTY_FSSPEC, 70}, Size{TWTY_DOUBLE, 8}, Size{TWTY_DATA16, 16},
                 Size{TWTY_CMMPROFINFO, 640}, Size{TWTY_STR1024, 0}, Size{TWTY_UNI512, 0}})
    EXPECT_EQ(CCapability::GetCapSize(c.type), c.size) << c.type;

  EXPECT_EQ(CCapability::GetItemValue(0x1FF, TWTY_INT8), 0xFFFFFFFFu);
  EXPECT_EQ(CCapability::GetItemValue(0x17FFF, TWTY_UINT16), 0x7FFFu);
  EXPECT_EQ(CCapability::GetItemValue(0x12345678, TWTY_UINT32), 0x12345678u);
  EXPECT_EQ(CCapability::GetItemValue(5, TWTY_FRAME), 0u);

  // Written into an Item word: 1-byte items four times, 2-byte items twice.
  UInt32 word = 0;
  CCapability::CopyItem(1, &word, TWTY_UINT8);
  EXPECT_EQ(word, 0x01010101u);
  CCapability::CopyItem(5, &word, TWTY_UINT16);
  EXPECT_EQ(word, 0x00050005u);
  word = 7;
  CCapability::CopyItem(5, &word, TWTY_STR32);
  EXPECT_EQ(word, 7u);

  // Read back: a host that writes once and one that replicates are read alike with combine.
  struct Read {
    UInt32 held;
    TW_UINT16 type;
    bool combine;
    UInt32 want;
  };
  for (Read c : {Read{0x000000FF, TWTY_INT8, false, 0xFFFFFFFF}, Read{0x01010101, TWTY_UINT8, true, 1},
                 Read{0x00000001, TWTY_UINT8, true, 1}, Read{0x0000FFFF, TWTY_INT16, true, 0xFFFFFFFF},
                 Read{0x00030000, TWTY_UINT16, false, 0}, Read{0x00030000, TWTY_UINT16, true, 3},
                 Read{0x80000001, TWTY_FIX32, true, 0x80000001}}) {
    UInt32 out = 0xDEAD;
    CCapability::CopyItem(&c.held, &out, c.type, c.combine);
    EXPECT_EQ(out, c.want) << std::hex << c.held;
  }
}

// Every container answers each reading message with TWAIN's structure.
TEST_F(CapabilityTriplets, ReadingMessagesAnswerWithTheContainersStructures) {
  struct Case {
    TW_UINT16 cap, msg, conType, itemType;
    long size;         // of the handle handed over
    TW_UINT32 word;    // Item of a one value, or the first word after ItemType
  };
  const Case cases[] = {
      {CAP_XFERCOUNT, MSG_GET, TWON_ONEVALUE, TWTY_INT16, 8, 0xFFFFFFFF},  // 2-byte item twice
      {CAP_DUPLEX, MSG_GETCURRENT, TWON_ONEVALUE, TWTY_UINT16, 8, 0x00010001},
      {CAP_INDICATORS, MSG_GETDEFAULT, TWON_ONEVALUE, TWTY_BOOL, 8, 0x00010001},
      {ICAP_GAMMA, MSG_GET, TWON_ONEVALUE, TWTY_FIX32, 8, Fix(1.8f)},
      {ICAP_BITDEPTH, MSG_GET, TWON_ENUMERATION, TWTY_UINT16, 16 + 3 * 2, 3},
      {ICAP_BITDEPTH, MSG_GETCURRENT, TWON_ONEVALUE, TWTY_UINT16, 8, 0x00080008},
      {ICAP_BITDEPTH, MSG_GETDEFAULT, TWON_ONEVALUE, TWTY_UINT16, 8, 0x00080008},
      {ICAP_BITDEPTH, MSG_RESET, TWON_ONEVALUE, TWTY_UINT16, 8, 0x00080008},
      {ICAP_XNATIVERESOLUTION, MSG_GET, TWON_ENUMERATION, TWTY_FIX32, 16 + 5 * 4, 5},
      {0x8001, MSG_GETDEFAULT, TWON_ONEVALUE, TWTY_UINT32, 8, 3},
      {ICAP_XRESOLUTION, MSG_GET, TWON_RANGE, TWTY_FIX32, sizeof(TW_RANGE), Fix(25)},
      {ICAP_XRESOLUTION, MSG_GETCURRENT, TWON_ONEVALUE, TWTY_FIX32, 8, Fix(75)},
      {ICAP_THRESHOLD, MSG_GETDEFAULT, TWON_ONEVALUE, TWTY_FIX32, 8, Fix(72)},
      {ICAP_CUSTHALFTONE, MSG_GET, TWON_ARRAY, TWTY_UINT8, 8 + 7, 7},
      {ICAP_CUSTHALFTONE, MSG_GETCURRENT, TWON_ARRAY, TWTY_UINT8, 8 + 7, 7},
      {ICAP_CUSTHALFTONE, MSG_GETDEFAULT, TWON_ARRAY, TWTY_UINT8, 8 + 7, 7},
      {CAP_EXTENDEDCAPS, MSG_GET, TWON_ARRAY, TWTY_UINT16, 8, 0},
      {CAP_EXTENDEDCAPS, MSG_GETCURRENT, TWON_ARRAY, TWTY_UINT16, 8, 0},
      {CAP_EXTENDEDCAPS, MSG_GETDEFAULT, TWON_ARRAY, TWTY_UINT16, 8, 0},
      {CAP_SUPPORTEDCAPS, MSG_GETCURRENT, TWON_ARRAY, TWTY_UINT16, 8 + 66 * 2, 66},
      {CAP_SUPPORTEDCAPS, MSG_GETDEFAULT, TWON_ARRAY, TWTY_UINT16, 8 + 66 * 2, 66},
      {ICAP_FRAMES, MSG_GET, TWON_ONEVALUE, TWTY_FRAME, 4 + 16, 0},
      {0x8016, MSG_GETCURRENT, TWON_ONEVALUE, TWTY_DOUBLE, 4 + 8, 0},
      {0x8026, MSG_GET, TWON_ONEVALUE, TWTY_FSSPEC, 4 + 70, 0},
      {0x8423, MSG_GETDEFAULT, TWON_ONEVALUE, TWTY_STR255, 4 + 256, 0},
      {0x802D, MSG_GET, TWON_ONEVALUE, TWTY_CMMPROFINFO, 4 + 640, 0},
  };
  CCapMgr::SetCapValue(0x8013, 1, -1);  // the profile name is then the output profile's, not the system's
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.cap << " message " << c.msg);
    HostCap h(c.cap);
    ASSERT_EQ(h.Send(c.msg), TWRC_SUCCESS);
    EXPECT_EQ(h.cap.ConType, c.conType);
    ASSERT_EQ(h.Size(), c.size);
    EXPECT_EQ(h.ItemType(), c.itemType);
    EXPECT_EQ(h.At<TW_UINT32>(4), c.word);
  }
}

TEST_F(CapabilityTriplets, ListsAreLaidOutAtTheirItemSize) {
  HostCap depth(ICAP_BITDEPTH);
  ASSERT_EQ(depth.Send(MSG_GET), TWRC_SUCCESS);
  EXPECT_EQ(depth.At<TW_UINT32>(offsetof(TW_ENUMERATION, CurrentIndex)), 1u);
  EXPECT_EQ(depth.At<TW_UINT32>(offsetof(TW_ENUMERATION, DefaultIndex)), 1u);
  const TW_UINT16 depths[] = {1, 8, 16};
  for (int i = 0; i < 3; ++i) EXPECT_EQ(depth.At<TW_UINT16>(16 + 2 * i), depths[i]);

  HostCap res(ICAP_YNATIVERESOLUTION);
  ASSERT_EQ(res.Send(MSG_GET), TWRC_SUCCESS);
  EXPECT_EQ(res.At<TW_UINT32>(16 + 4 * 5), Fix(2400));

  HostCap halftone(ICAP_CUSTHALFTONE);
  ASSERT_EQ(halftone.Send(MSG_GET), TWRC_SUCCESS);
  EXPECT_EQ(halftone.At<TW_UINT8>(8 + 6), 255);

  HostCap range(ICAP_XRESOLUTION);
  ASSERT_EQ(range.Send(MSG_GET), TWRC_SUCCESS);
  const TW_UINT32 want[5] = {Fix(25), Fix(9600), Fix(1), Fix(75), Fix(75)};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(range.At<TW_UINT32>(4 + 4 * i), want[i]);

  // An array's current and default values are the array, item for item.
  for (TW_UINT16 msg : {MSG_GETCURRENT, MSG_GETDEFAULT}) {
    HostCap array(ICAP_CUSTHALFTONE, 0x1234);
    ASSERT_EQ(array.Send(msg), TWRC_SUCCESS);
    ASSERT_NE(array.handle(), nullptr);
    ASSERT_EQ(array.Size(), halftone.Size());
    EXPECT_EQ(std::memcmp(*array.handle(), *halftone.handle(), size_t(halftone.Size())), 0);
  }
}

TEST_F(CapabilityTriplets, SetsAreTakenOrRefusedWithTheirCodes) {
  struct Case {
    TW_UINT16 cap;
    Handle (*make)();
    TW_UINT16 conType, rc, cc;
    TW_UINT32 current;  // GetCurrentValue afterwards
  };
  const Case cases[] = {
      // halves sign-extended and ORed: a host that writes the item once or twice gives -1
      {CAP_XFERCOUNT, [] { return OneValue(TWTY_INT16, 0x0000FFFF); }, TWON_ONEVALUE, TWRC_SUCCESS, 0, 0xFFFFFFFF},
      {CAP_XFERCOUNT, [] { return OneValue(TWTY_INT16, 0xFFFFFFFF); }, TWON_ONEVALUE, TWRC_SUCCESS, 0, 0xFFFFFFFF},
      {ICAP_LAMPSTATE, [] { return Enumeration(TWTY_BOOL, {1, 0}, 1, 0); }, TWON_ENUMERATION, TWRC_SUCCESS, 0, 0},
      {ICAP_LAMPSTATE, [] { return Enumeration(TWTY_BOOL, {1, 0}, 2, 0); }, TWON_ENUMERATION, TWRC_FAILURE,
       TWCC_BADVALUE, 1},
      {ICAP_LAMPSTATE, [] { return Range(TWTY_BOOL, 0, 1, 1, 0, 0); }, TWON_RANGE, TWRC_CHECKSTATUS,
       TWCC_CAPBADOPERATION, 1},
      // a read-only one value takes only its own type and value
      {CAP_DEVICEONLINE, [] { return OneValue(TWTY_BOOL, 1); }, TWON_ONEVALUE, TWRC_SUCCESS, 0, 1},
      {CAP_DEVICEONLINE, [] { return OneValue(TWTY_BOOL, 0); }, TWON_ONEVALUE, TWRC_CHECKSTATUS,
       TWCC_CAPBADOPERATION, 1},
      {CAP_DEVICEONLINE, [] { return OneValue(TWTY_UINT16, 1); }, TWON_ONEVALUE, TWRC_CHECKSTATUS,
       TWCC_CAPBADOPERATION, 1},
      // an enumeration chooses from its list (one without a callback: 13 paper codes, 22 current)
      {ICAP_SUPPORTEDSIZES, [] { return OneValue(TWTY_UINT16, 16); }, TWON_ONEVALUE, TWRC_SUCCESS, 0, 16},
      {ICAP_SUPPORTEDSIZES, [] { return OneValue(TWTY_UINT16, 4); }, TWON_ONEVALUE, TWRC_FAILURE, TWCC_BADVALUE, 22},
      {ICAP_SUPPORTEDSIZES, [] { return Range(TWTY_UINT16, 0, 16, 1, 8, 1); }, TWON_RANGE, TWRC_SUCCESS, 0, 1},
      {ICAP_SUPPORTEDSIZES, [] { return Array(TWTY_UINT16, {1}); }, TWON_ARRAY, TWRC_CHECKSTATUS,
       TWCC_CAPBADOPERATION, 22},
      {ICAP_SUPPORTEDSIZES, [] { return OneValue(TWTY_UINT16, 16); }, 9, TWRC_CHECKSTATUS, TWCC_CAPBADOPERATION, 22},
      {ICAP_SUPPORTEDSIZES, [] { return Enumeration(TWTY_UINT16, {8, 24}, 1, 0); }, TWON_ENUMERATION, TWRC_SUCCESS, 0,
       24},
      // a new list must hold the items its indices name
      {ICAP_SUPPORTEDSIZES, [] { return Enumeration(TWTY_UINT16, {8, 24}, 2, 0); }, TWON_ENUMERATION, TWRC_FAILURE,
       TWCC_BADVALUE, 22},
      {ICAP_SUPPORTEDSIZES, [] { return Enumeration(TWTY_UINT16, {8, 24}, 0, 5); }, TWON_ENUMERATION, TWRC_FAILURE,
       TWCC_BADVALUE, 22},
      {ICAP_SUPPORTEDSIZES, [] { return Enumeration(TWTY_UINT16, {}, 0, 0); }, TWON_ENUMERATION, TWRC_FAILURE,
       TWCC_BADVALUE, 22},
      // a range stores what it is given, outside its limits too
      {ICAP_XRESOLUTION, [] { return OneValue(TWTY_FIX32, Fix(20000)); }, TWON_ONEVALUE, TWRC_SUCCESS, 0, Fix(20000)},
      {ICAP_XRESOLUTION, [] { return Range(TWTY_FIX32, Fix(50), Fix(600), Fix(1), Fix(150), Fix(300)); }, TWON_RANGE,
       TWRC_SUCCESS, 0, Fix(300)},
      {ICAP_XRESOLUTION, [] { return Enumeration(TWTY_FIX32, {Fix(300)}, 0, 0); }, TWON_ENUMERATION,
       TWRC_CHECKSTATUS, TWCC_CAPBADOPERATION, Fix(75)},
      {ICAP_CUSTHALFTONE, [] { return OneValue(TWTY_UINT8, 1); }, TWON_ONEVALUE, TWRC_CHECKSTATUS,
       TWCC_CAPBADOPERATION, 0},
  };
  for (const Case& c : cases) {
    TearDown();
    SetUp();
    SCOPED_TRACE(testing::Message() << std::hex << c.cap << " container " << c.conType);
    HostCap h(c.cap, c.conType, c.make());
    EXPECT_EQ(h.Send(MSG_SET), c.rc);
    EXPECT_EQ(HostStatus(), c.cc);
    EXPECT_EQ(CCapMgr::GetCapValue(c.cap, -1), c.current);
    // The application-setting flag goes up with an accepted SET only.
    EXPECT_EQ(CCapMgr::GetAppSettingFlag(c.cap), c.rc == TWRC_SUCCESS);
  }
}

// An item type the value does not fit would be read and answered at the wrong size: refused,
// and the value and its type are kept. A number takes any number type, and follows it.
TEST_F(CapabilityTriplets, ItemTypesThatDoNotFitTheValueAreRefused) {
  struct Case {
    TW_UINT16 cap;
    Handle (*make)();
    TW_UINT16 conType;
  };
  const TW_UINT8 bytes[1024] = {};
  static const TW_UINT8* zeros;
  zeros = bytes;
  const Case cases[] = {
      {ICAP_XRESOLUTION, [] { return OneValue(0x55, 0); }, TWON_ONEVALUE},
      {ICAP_XRESOLUTION, [] { return OneValueBytes(TWTY_STR32, zeros, 32); }, TWON_ONEVALUE},
      {ICAP_XRESOLUTION, [] { return Range(TWTY_FRAME, 0, 0, 0, 0, 0); }, TWON_RANGE},
      {ICAP_PIXELTYPE, [] { return OneValueBytes(TWTY_STR32, zeros, 32); }, TWON_ONEVALUE},
      {ICAP_PIXELTYPE, [] { return Enumeration(TWTY_STR255, {}, 0, 0, 1); }, TWON_ENUMERATION},
      {CAP_XFERCOUNT, [] { return OneValueBytes(TWTY_FRAME, zeros, 16); }, TWON_ONEVALUE},
      {ICAP_CUSTHALFTONE, [] { return OneValueBytes(TWTY_UNI512, zeros, 8, 8 + 1024); }, TWON_ARRAY},
      {0x8016, [] { return OneValue(TWTY_UINT32, 5); }, TWON_ONEVALUE},  // a double
      {0x8026, [] { return OneValueBytes(TWTY_STR32, zeros, 32); }, TWON_ONEVALUE},  // a file
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.cap << " container " << c.conType);
    HostCap before(c.cap);
    ASSERT_EQ(before.Send(MSG_GET), TWRC_SUCCESS);
    HostCap h(c.cap, c.conType, c.make());
    EXPECT_EQ(h.Send(MSG_SET), TWRC_FAILURE);
    EXPECT_EQ(HostStatus(), TWCC_BADVALUE);
    HostCap after(c.cap);
    ASSERT_EQ(after.Send(MSG_GET), TWRC_SUCCESS);
    ASSERT_EQ(after.Size(), before.Size());
    EXPECT_EQ(std::memcmp(*after.handle(), *before.handle(), size_t(before.Size())), 0);
    EXPECT_FALSE(CCapMgr::GetAppSettingFlag(c.cap));
  }

  HostCap integer(ICAP_XRESOLUTION, TWON_ONEVALUE, OneValue(TWTY_UINT32, 300));
  ASSERT_EQ(integer.Send(MSG_SET), TWRC_SUCCESS);
  HostCap current(ICAP_XRESOLUTION);
  ASSERT_EQ(current.Send(MSG_GETCURRENT), TWRC_SUCCESS);
  EXPECT_EQ(current.ItemType(), TWTY_UINT32);
  EXPECT_EQ(current.Item(), 300u);
}

TEST_F(CapabilityTriplets, AnAcceptedListReplacesTheOldOne) {
  HostCap set(ICAP_SUPPORTEDSIZES, TWON_ENUMERATION, Enumeration(TWTY_UINT32, {3, 1, 0}, 2, 1));
  ASSERT_EQ(set.Send(MSG_SET), TWRC_SUCCESS);
  HostCap get(ICAP_SUPPORTEDSIZES);
  ASSERT_EQ(get.Send(MSG_GET), TWRC_SUCCESS);
  EXPECT_EQ(get.ItemType(), TWTY_UINT32);
  EXPECT_EQ(get.Size(), 16 + 3 * 4);
  EXPECT_EQ(get.At<TW_UINT32>(offsetof(TW_ENUMERATION, CurrentIndex)), 2u);
  EXPECT_EQ(get.At<TW_UINT32>(16 + 4), 1u);
  HostCap byDefault(ICAP_SUPPORTEDSIZES);
  ASSERT_EQ(byDefault.Send(MSG_GETDEFAULT), TWRC_SUCCESS);
  EXPECT_EQ(byDefault.Item(), 1u);

  HostCap array(ICAP_CUSTHALFTONE, TWON_ARRAY, Array(TWTY_UINT8, {9, 8}));
  ASSERT_EQ(array.Send(MSG_SET), TWRC_SUCCESS);
  HostCap back(ICAP_CUSTHALFTONE);
  ASSERT_EQ(back.Send(MSG_GET), TWRC_SUCCESS);
  EXPECT_EQ(back.Size(), 8 + 2);
  EXPECT_EQ(back.At<TW_UINT8>(9), 8);
}

TEST_F(CapabilityTriplets, LargeItemsCopyAtMostTheirBuffer) {
  // A frame takes a frame's 16 bytes; a host STR32 on it is refused, the frame kept.
  // (ICAP_FRAMES itself has a callback that keeps the frame elsewhere; this one has none.)
  constexpr TW_UINT16 kFrame = 0x9114;
  static TW_FRAME zero = {};
  CCapMgr::GetCapMgr()->AddCapability({kFrame, TWON_ONEVALUE, TWTY_FRAME, &zero, 0, nullptr});
  char text[32];
  for (int i = 0; i < 32; ++i) text[i] = char(i + 1);
  HostCap set(kFrame, TWON_ONEVALUE, OneValueBytes(TWTY_FRAME, text, 16));
  ASSERT_EQ(set.Send(MSG_SET), TWRC_SUCCESS);
  HostCap wrong(kFrame, TWON_ONEVALUE, OneValueBytes(TWTY_STR32, text + 8, 24, 4 + 32));
  EXPECT_EQ(wrong.Send(MSG_SET), TWRC_FAILURE);
  EXPECT_EQ(HostStatus(), TWCC_BADVALUE);
  HostCap get(kFrame);
  ASSERT_EQ(get.Send(MSG_GET), TWRC_SUCCESS);
  EXPECT_EQ(get.Size(), 4 + 16);
  EXPECT_EQ(get.ItemType(), TWTY_FRAME);
  EXPECT_EQ(std::memcmp(*get.handle() + 4, text, 16), 0);

  // A read-only string takes its own bytes back and nothing else.
  unsigned char name[256] = {0};
  HostCap same(0x8423, TWON_ONEVALUE, OneValueBytes(TWTY_STR255, name, sizeof name));
  EXPECT_EQ(same.Send(MSG_SET), TWRC_SUCCESS);
  name[0] = 3;
  HostCap other(0x8423, TWON_ONEVALUE, OneValueBytes(TWTY_STR255, name, sizeof name));
  EXPECT_EQ(other.Send(MSG_SET), TWRC_CHECKSTATUS);
  EXPECT_EQ(HostStatus(), TWCC_CAPBADOPERATION);
}

TEST_F(CapabilityTriplets, MissingOrShortContainersAreRefusedWithoutHarm) {
  EXPECT_EQ(tpm::Dispatch(nullptr, DG_CONTROL, DAT_CAPABILITY, MSG_GET, nullptr), TWRC_FAILURE);
  EXPECT_EQ(HostStatus(), TWCC_BADVALUE);
  EXPECT_EQ(tpm::Dispatch(nullptr, DG_CONTROL, DAT_CAPABILITY, MSG_SET, nullptr), TWRC_FAILURE);
  EXPECT_EQ(HostStatus(), TWCC_BADVALUE);

  struct Case {
    TW_UINT16 cap, conType;
    Handle (*make)();
  };
  const Case cases[] = {
      {ICAP_LAMPSTATE, TWON_ONEVALUE, [] { return Handle(nullptr); }},
      {ICAP_LAMPSTATE, TWON_ONEVALUE, [] { return NewContainerHandle(4); }},
      {ICAP_FRAMES, TWON_ONEVALUE, [] { return OneValue(TWTY_FRAME, 0); }},  // 8 bytes for a 16-byte item
      {ICAP_XRESOLUTION, TWON_RANGE, [] { return OneValue(TWTY_FIX32, 0); }},
      {ICAP_BITDEPTH, TWON_ENUMERATION, [] { return Enumeration(TWTY_UINT16, {1, 8}, 0, 0, 100000); }},
      {ICAP_BITDEPTH, TWON_ENUMERATION, [] { return Enumeration(TWTY_UINT16, {1, 8}, 0, 0, 0x7FFFFFFF); }},
      {ICAP_LAMPSTATE, TWON_ENUMERATION, [] { return Enumeration(TWTY_BOOL, {1, 0}, 1, 0, 0x40000000); }},
      {ICAP_CUSTHALFTONE, TWON_ARRAY, [] { return NewContainerHandle(6); }},
      {ICAP_CUSTHALFTONE, TWON_ARRAY, [] {
         Handle h = Array(TWTY_UINT8, {1, 2});
         TW_UINT32 n = 0xFFFFFFFF;
         std::memcpy(*h + 4, &n, 4);
         return h;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.cap << " container " << c.conType);
    unsigned long before = CCapMgr::GetCapValue(c.cap, -1);
    HostCap h(c.cap, c.conType, c.make());
    EXPECT_EQ(h.Send(MSG_SET), TWRC_FAILURE);
    EXPECT_EQ(HostStatus(), TWCC_BADVALUE);
    if (c.cap != ICAP_FRAMES) {
      EXPECT_EQ(CCapMgr::GetCapValue(c.cap, -1), before);
    }
    EXPECT_FALSE(CCapMgr::GetAppSettingFlag(c.cap));
  }
  HostCap get(ICAP_CUSTHALFTONE);
  ASSERT_EQ(get.Send(MSG_GET), TWRC_SUCCESS);
  EXPECT_EQ(get.At<TW_UINT32>(4), 7u);  // the list is as it was
}

TEST_F(CapabilityTriplets, StateAndIdRulesOfTheHandlers) {
  HostCap unknown(0x1234);
  EXPECT_EQ(unknown.Send(MSG_GET), TWRC_FAILURE);
  EXPECT_EQ(HostStatus(), TWCC_BADCAP);
  HostCap film(0x8067);
  EXPECT_EQ(film.Send(MSG_GETCURRENT), TWRC_FAILURE);
  EXPECT_EQ(HostStatus(), TWCC_BADCAP);

  tpm::SetState(kTwainStateEnabled);
  HostCap get(ICAP_BITDEPTH);
  EXPECT_EQ(get.Send(MSG_GETCURRENT), TWRC_SUCCESS);
  HostCap set(ICAP_BITDEPTH, TWON_ONEVALUE, OneValue(TWTY_UINT16, 16));
  EXPECT_EQ(set.Send(MSG_SET), TWRC_FAILURE);
  EXPECT_EQ(HostStatus(), TWCC_SEQERROR);
  HostCap reset(ICAP_BITDEPTH);
  EXPECT_EQ(reset.Send(MSG_RESET), TWRC_FAILURE);
  EXPECT_EQ(HostStatus(), TWCC_SEQERROR);
  EXPECT_EQ(CCapMgr::GetCapValue(ICAP_BITDEPTH, -1), 8u);
  tpm::SetState(kTwainStateSourceOpen);

  // A reset answers the default and leaves the current value.
  HostCap to16(ICAP_SUPPORTEDSIZES, TWON_ONEVALUE, OneValue(TWTY_UINT16, 16));
  ASSERT_EQ(to16.Send(MSG_SET), TWRC_SUCCESS);
  HostCap again(ICAP_SUPPORTEDSIZES);
  ASSERT_EQ(again.Send(MSG_RESET), TWRC_SUCCESS);
  EXPECT_EQ(again.Item(), 0x00160016u);
  EXPECT_EQ(CCapMgr::GetCapValue(ICAP_SUPPORTEDSIZES, -1), 16u);
}

// The framework answers a support query for every capability it holds, but the triplet is
// not in its table: the host's query still fails as an unknown triplet.
TEST_F(CapabilityTriplets, TheSupportQueryAnswersEveryOperationOnlyForTheRegistrysCapabilities) {
  struct Case {
    TW_UINT16 cap;
    TW_INT32 item;
  } cases[] = {{ICAP_BITDEPTH, 31}, {CAP_XFERCOUNT, 31}, {0x8001, 31}, {0x8423, 31}, {0x1234, 0}, {0x8067, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.cap);
    HostCap h(c.cap);
    ASSERT_EQ(tpm::CapabilityQuery(nullptr, DG_CONTROL, DAT_CAPABILITY, MSG_QUERYSUPPORT,
                                   reinterpret_cast<char*>(&h.cap)),
              TWRC_SUCCESS);
    EXPECT_EQ(h.cap.ConType, TWON_ONEVALUE);
    ASSERT_EQ(h.Size(), long(sizeof(TW_ONEVALUE)));
    EXPECT_EQ(h.ItemType(), TWTY_INT32);
    EXPECT_EQ(TW_INT32(h.Item()), c.item);
  }

  HostCap asked(ICAP_BITDEPTH);
  EXPECT_EQ(asked.Send(MSG_QUERYSUPPORT), TWRC_FAILURE);
  EXPECT_EQ(asked.handle(), nullptr) << "no container for the host";
  EXPECT_EQ(HostStatus(), TWCC_BADPROTOCOL);
  EXPECT_EQ(HostStatus(), TWCC_SUCCESS);

  EXPECT_EQ(tpm::CapabilityQuery(nullptr, DG_CONTROL, DAT_CAPABILITY, MSG_QUERYSUPPORT, nullptr), TWRC_FAILURE);
  EXPECT_EQ(HostStatus(), TWCC_BADVALUE);
  KoraMemSetFailAfter(0);
  EXPECT_EQ(tpm::CapabilityQuery(nullptr, DG_CONTROL, DAT_CAPABILITY, MSG_QUERYSUPPORT,
                                 reinterpret_cast<char*>(&asked.cap)),
            TWRC_FAILURE);
  KoraMemSetFailAfter(-1);
  EXPECT_EQ(HostStatus(), TWCC_LOWMEMORY);
  EXPECT_EQ(asked.handle(), nullptr);
}

TEST_F(CapabilityTriplets, NoMemoryForAContainerIsLowMemory) {
  KoraMemSetFailAfter(0);
  HostCap h(ICAP_BITDEPTH);
  EXPECT_EQ(h.Send(MSG_GET), TWRC_FAILURE);
  KoraMemSetFailAfter(-1);
  EXPECT_EQ(HostStatus(), TWCC_LOWMEMORY);
  EXPECT_EQ(h.handle(), nullptr);
}

// Callbacks take part in the host's GET and SET, never in the driver's own access.
std::vector<int> gCalls;
bool gTakeOver = false;
bool gRefuseAfterSet = false;
bool Recorder(EMsg msg, TW_CAPABILITY*, CCapability*) {
  gCalls.push_back(int(msg));
  if (msg == kMsgAfterSet && gRefuseAfterSet) CTwException::Throw(TWRC_FAILURE, TWCC_BADVALUE);
  return gTakeOver && (msg == kMsgBeforeGet || msg == kMsgBeforeSet);
}

TEST(CapabilityCallback, RunsAroundHostGetAndSetAndAnAfterSetRefusalUndoesTheSet) {
  gCalls.clear();
  gTakeOver = gRefuseAfterSet = false;
  CCapOneValue one(0x9000, TWTY_UINT16, 4, false, Recorder);
  HostCap get(0x9000);
  one.GetCurrentItem(&get.cap);  // a one value's current answer runs the callback
  EXPECT_EQ(gCalls, (std::vector<int>{kMsgBeforeGet, kMsgAfterGet}));
  EXPECT_EQ(get.Item(), 0x00040004u);

  const UInt32 items[] = {1, 2, 3};
  CCapEnum list(0x9001, TWTY_UINT16, items, 3, 0, 0, false, Recorder);
  gCalls.clear();
  HostCap current(0x9001);
  list.GetCurrentItem(&current.cap);  // an enumeration's current answer does not
  EXPECT_TRUE(gCalls.empty());
  list.SetCurrentValue(3);
  EXPECT_TRUE(gCalls.empty());

  gRefuseAfterSet = true;
  HostCap set(0x9001, TWON_ONEVALUE, OneValue(TWTY_UINT16, 2));
  EXPECT_THROW(list.SetItem(&set.cap), CTwException);
  EXPECT_EQ(gCalls, (std::vector<int>{kMsgBeforeSet, kMsgAfterSet}));
  EXPECT_EQ(list.GetCurrentValue(), 3u);
  EXPECT_FALSE(list.GetApplicationSettingFlag());

  // A callback that does the work itself: the container stores nothing and raises no flag.
  gRefuseAfterSet = false;
  gTakeOver = true;
  gCalls.clear();
  EXPECT_FALSE(list.SetItem(&set.cap));
  EXPECT_EQ(gCalls, (std::vector<int>{kMsgBeforeSet, kMsgAfterSet}));
  EXPECT_EQ(list.GetCurrentValue(), 3u);
  EXPECT_FALSE(list.GetApplicationSettingFlag());
  HostCap none(0x9000);
  one.GetItem(&none.cap);
  EXPECT_EQ(none.handle(), nullptr);
}

}  // namespace
