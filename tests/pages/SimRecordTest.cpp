// The simple-mode record 'uInf' 1 and the custom output sizes 'Cust' 0 and 1, in the settings
// file of a root of the test's own.
#include <vector>

#include "CCommonRoutine.h"
#include "COutputSizeItem.h"
#include "CPurposeItem.h"
#include "CSimItemTree.h"
#include "SSimPageState.h"
#include "SSimUiInfo.h"
#include "SimTestSupport.h"
#include "UByteOrder.h"

namespace {

constexpr ResType kCust = FOUR_CHAR("Cust");
constexpr ResType kUInf = FOUR_CHAR("uInf");
// Eleven ids, one more than a resource has slots for. Each is 0x47000000 plus a single bit, from
// 0x2000 up to 0x800000.
constexpr UInt32 kCustomIDs[] = {0x47002000, 0x47004000, 0x47008000, 0x47010000, 0x47020000, 0x47040000,
                                 0x47080000, 0x47100000, 0x47200000, 0x47400000, 0x47800000};

// The light path is 0 here, while the round-trip test puts 1 in its page, so the result shows
// which of the two was taken.
const SSimCapValues kCaps = {1, 0, 2, 0, 5};

class SimRecord : public SimFixture {
 protected:
  // A missing file is no failure here: with fnfErr the File Manager still fills in the spec, which
  // later calls can use.
  FSSpec Settings() {
    FSSpec spec = {};
    const OSErr err = GetPrefFileSpec(spec, 0);
    EXPECT_TRUE(err == noErr || err == fnfErr) << err;
    return spec;
  }
  // Asks with 0, which must not make the file, since tests rely on it staying absent until
  // something is saved.
  bool SettingsExist() {
    FSSpec spec;
    return GetPrefFileSpec(spec, 0) == noErr;
  }
  // Gives an empty vector when the file or the resource is missing. Get1Resource looks in the
  // current file alone, which is the one just opened. The bytes are copied before CloseResFile,
  // which frees the handle, and the earlier current file is put back.
  std::vector<UInt8> Stored(ResType type, short id) {
    FSSpec spec = Settings();
    ResFileRefNum saved = CurResFile();
    ResFileRefNum ref = FSpOpenResFile(&spec, fsRdPerm);
    std::vector<UInt8> bytes;
    if (ref != -1) {
      if (Handle h = Get1Resource(type, id)) bytes.assign(*h, *h + GetHandleSize(h));
      CloseResFile(ref);
    }
    UseResFile(saved);
    return bytes;
  }
  // A failed assertion here leaves just this helper; the calling test carries on.
  void Store(ResType type, short id, const std::vector<UInt8>& bytes) {
    FSSpec spec;
    GetPrefFileSpec(spec, 1);
    ASSERT_TRUE(SetResource(spec, type, id, const_cast<UInt8*>(bytes.data()), bytes.size()));
  }
  // The new item is registered with the tree current at the time, which releases it, so callers do
  // not delete it.
  static COutputSizeItem* Custom(UInt32 id, const char* name, double w, double h, UInt32 unit) {
    return new COutputSizeItem(SSimItemDesc(id, 0, KoraPString(name), w, h, unit, 0));
  }
  // A purpose lists fixed and custom sizes together; this keeps the custom ones in menu order. The
  // purpose must not be null.
  static std::vector<UInt32> CustomIDs(CSimItem* purpose) {
    std::vector<UInt32> ids;
    for (long i = 1; i <= purpose->GetSubItemCount(); ++i) {
      auto* size = dynamic_cast<COutputSizeItem*>((*purpose->GetSubItems())[i]);
      if (size && size->IsCustomItem()) ids.push_back(size->GetItemID());
    }
    return ids;
  }
  // Builds the 100 stored bytes by hand, so that the tests do not check the driver's layout
  // against itself: id at 0, name index at 4, name length at 8 and text from 9, width at 72,
  // height at 80, unit at 88. A name may have at most 63 bytes, or it would run into the width.
  static std::vector<UInt8> Slot(UInt32 id, const char* name, double w, double h, UInt32 unit) {
    std::vector<UInt8> slot(kSimItemDescSize, 0);
    UByteOrder::PutU32BE(slot.data(), id);
    slot[8] = UInt8(std::strlen(name));
    std::memcpy(slot.data() + 9, name, slot[8]);
    UByteOrder::PutF64BE(slot.data() + 72, w);
    UByteOrder::PutF64BE(slot.data() + 80, h);
    UByteOrder::PutU32BE(slot.data() + 88, unit);
    return slot;
  }
};

TEST(SimUiInfo, IdPairsSwapInHalves) {
  // Two 32-bit ids share the value, and each half is swapped in its place. A full 64-bit swap
  // would give 0x0807060504030201 and exchange the two ids.
  EXPECT_EQ(UInt64_SwapHostToBig(0x0102030405060708ull), 0x0403020108070605ull);
  EXPECT_EQ(UInt64_SwapBigToHost(0x0403020108070605ull), 0x0102030405060708ull);
}

TEST_F(SimRecord, TheRecordRoundTripsThroughTheSettingsFile) {
  SSimPageState page;
  page.descreenToRestore = 1;
  page.unsharpMaskToRestore = 0;
  page.colorModeAtEntry = 2;
  page.lightPathAtStart = 1;
  page.imageSourceID = 0x11000008;
  page.purposeID = 0xA3000001;
  page.purposeOtherID = 0xA0000002;
  page.outputSizeID = 0x43000200;
  page.outputSizeOtherID = 0x4B000001;
  page.unitToRestore = 5;
  page.recordUnit = 0;
  page.savedSwapMode = 1;
  SSimWindowFacts window;
  window.simpleMode = true;
  window.cropModeAvailable = true;
  window.viewCrop = TRect<double>(10.5, 20.25, 300, 400);  // left, top, right, bottom

  // Starts too small on purpose: GetUIInfo must resize the handle to the record's 76 bytes.
  Handle h = NewHandle(4);
  ASSERT_TRUE(page.GetUIInfo(h, window));
  ASSERT_EQ(GetHandleSize(h), 76);
  // GetUIInfo writes in host order. The stored form is big-endian, so the swap has to come before
  // the bytes are saved.
  GetUIInfoSwapHostToBig(h);
  std::vector<UInt8> bytes(*h, *h + 76);
  DisposeHandle(h);
  const UInt8* b = bytes.data();
  // The record's version. A record with another number here is not read, as the test with version
  // 4 shows.
  EXPECT_EQ(UByteOrder::GetU32BE(b), 5u);
  EXPECT_EQ(UByteOrder::GetU16BE(b + 4), 1u);
  EXPECT_EQ(UByteOrder::GetU16BE(b + 6), 0u);
  EXPECT_EQ(UByteOrder::GetU32BE(b + 8), 2u);
  EXPECT_EQ(UByteOrder::GetU32BE(b + 12), 1u);
  const UInt8 ids[] = {0x11, 0, 0, 0x08, 0xA3, 0, 0, 0x01, 0xA0, 0, 0, 0x02, 0x43, 0, 0x02, 0, 0x4B, 0, 0, 0x01};
  EXPECT_TRUE(std::equal(ids, ids + sizeof ids, b + 16));
  // The record has one slot for a unit. In simple mode it takes unitToRestore, 5 here, and in
  // advanced mode recordUnit.
  EXPECT_EQ(UByteOrder::GetU32BE(b + 36), 5u);
  // The record orders the crop top, left, bottom, right, unlike the rectangle's constructor.
  EXPECT_EQ(UByteOrder::GetF64BE(b + 40), 20.25);  // top
  EXPECT_EQ(UByteOrder::GetF64BE(b + 48), 10.5);   // left
  EXPECT_EQ(UByteOrder::GetF64BE(b + 56), 400.0);  // bottom
  EXPECT_EQ(UByteOrder::GetF64BE(b + 64), 300.0);  // right
  EXPECT_EQ(UByteOrder::GetU16BE(b + 72), 1u) << "no item selected: the saved swap mode";
  EXPECT_EQ(UByteOrder::GetU16BE(b + 74), 0u);

  Store(kUInf, 1, bytes);
  EXPECT_EQ(Stored(kUInf, 1), bytes);
  FSSpec spec = Settings();
  ResFileRefNum saved = CurResFile();
  ResFileRefNum ref = FSpOpenResFile(&spec, fsRdPerm);
  ASSERT_NE(ref, -1);
  SSimPageState back;
  // This call takes the big-endian bytes as stored, whereas SetUIInfo expects host order. It has
  // to run before CloseResFile, which frees the resource's handle.
  back.SetUIInfoFromResource(Get1Resource(kUInf, 1), true, kCaps);
  CloseResFile(ref);
  UseResFile(saved);
  EXPECT_EQ(back.descreenToRestore, 1);
  EXPECT_EQ(back.colorModeAtEntry, 2u);
  EXPECT_EQ(back.lightPathAtStart, kCaps.lightPath) << "taken from the capability, never the record";
  EXPECT_EQ(back.imageSourceID, 0x11000008u);
  EXPECT_EQ(back.purposeID, 0xA3000001u);
  EXPECT_EQ(back.purposeOtherID, 0xA0000002u);
  EXPECT_EQ(back.outputSizeID, 0x43000200u);
  EXPECT_EQ(back.outputSizeOtherID, 0x4B000001u);
  EXPECT_EQ(back.unitToRestore, 5u);
  // On reading, the mode decides which field gets the record's unit: unitToRestore in simple mode,
  // recordUnit in advanced mode. The other takes the capability's.
  EXPECT_EQ(back.recordUnit, kCaps.unit) << "read in simple mode: the capability";
  EXPECT_EQ(back.savedSwapMode, 1);
  EXPECT_EQ(back.savedCrop.top, 20.25);
  EXPECT_EQ(back.savedCrop.right, 300.0);

  // the popup's item decides the orientation; a forgotten crop is saved empty
  COutputSizeItem turned(SSimItemDesc(0x43000200, 0, KoraPString("x"), 800.0, 600.0, UInt32(5), 0));
  window.selectedOutputSize = &turned;
  page.cropForgotten = 1;
  // -1 differs from the item's unswapped state, so the 0 read back below can have come only from
  // the selected item.
  page.savedSwapMode = -1;
  h = NewHandle(0);
  ASSERT_TRUE(page.GetUIInfo(h, window));
  SSimPageState unswapped;
  // The handle is still in host order, so it is read back directly, without a swap.
  unswapped.SetUIInfo(*h, false, kCaps);
  EXPECT_EQ(unswapped.savedSwapMode, 0);
  EXPECT_EQ(unswapped.savedCrop.bottom, 0.0);
  EXPECT_EQ(unswapped.unitToRestore, kCaps.unit) << "read in advanced mode: the capability";
  EXPECT_EQ(unswapped.recordUnit, 5u);
  DisposeHandle(h);
}

TEST_F(SimRecord, AnAdvancedModeRecordMarksTheValuesItDoesNotHold) {
  SSimPageState page;
  page.descreenToRestore = 1;
  page.recordUnit = 1;
  page.unitToRestore = 5;
  // The two crops share no value, so the top of 2 read below proves that advanced mode writes the
  // saved crop and not the view's.
  page.savedCrop = TRect<double>(1, 2, 3, 4);
  SSimWindowFacts window;  // advanced mode
  window.cropModeAvailable = true;
  window.viewCrop = TRect<double>(9, 9, 99, 99);
  Handle h = NewHandle(76);
  ASSERT_TRUE(page.GetUIInfo(h, window));
  GetUIInfoSwapHostToBig(h);
  const UInt8* b = reinterpret_cast<const UInt8*>(*h);
  // All bits set marks a value that an advanced-mode record does not hold, even though the page
  // has descreenToRestore at 1.
  EXPECT_EQ(UByteOrder::GetU16BE(b + 4), 0xFFFFu);
  EXPECT_EQ(UByteOrder::GetU16BE(b + 6), 0xFFFFu);
  EXPECT_EQ(UByteOrder::GetU32BE(b + 8), 0xFFFFFFFFu);
  EXPECT_EQ(UByteOrder::GetU32BE(b + 12), 0xFFFFFFFFu);
  EXPECT_EQ(UByteOrder::GetU32BE(b + 36), 1u) << "the record unit";
  EXPECT_EQ(UByteOrder::GetF64BE(b + 40), 2.0) << "the saved crop's top";
  EXPECT_EQ(UByteOrder::GetU16BE(b + 72), 0xFFFFu);
  // The handle was turned to big-endian for the byte checks and must be turned back before
  // SetUIInfo reads it.
  SetUIInfoSwapBigToHost(*h);
  SSimPageState back;
  back.SetUIInfo(*h, false, kCaps);
  // The 16-bit mark 0xFFFF becomes 0xFF in this byte field, while the swap mode reads it as -1.
  EXPECT_EQ(back.descreenToRestore, 0xFF);
  EXPECT_EQ(back.unsharpMaskToRestore, 0xFF);
  EXPECT_EQ(back.savedSwapMode, -1);
  DisposeHandle(h);
}

TEST_F(SimRecord, OtherVersionsShortAndMissingRecordsGiveTheDefaults) {
  SSimPageState page;
  // Differs from the default 0x11000001, so a record accepted by mistake would show.
  page.imageSourceID = 0x11000004;
  Handle full = NewHandle(0);
  ASSERT_TRUE(page.GetUIInfo(full, SSimWindowFacts{}));
  GetUIInfoSwapHostToBig(full);
  // Each bad record differs from a valid one in a single respect: this one has version 4 in place
  // of 5, and the next is one byte short of 76. The null handle stands for a missing resource.
  Handle old = NewHandle(76);
  std::memcpy(*old, *full, 76);
  UByteOrder::PutU32BE(reinterpret_cast<UInt8*>(*old), 4);
  Handle shorter = NewHandle(75);
  std::memcpy(*shorter, *full, 75);
  for (Handle record : {old, shorter, Handle(nullptr)}) {
    SSimPageState back;
    // Set beforehand so that the defaults must overwrite these fields, not just leave them alone.
    back.savedSwapMode = 1;
    back.savedCrop = TRect<double>(1, 1, 2, 2);
    back.SetUIInfoFromResource(record, true, kCaps);
    EXPECT_EQ(back.imageSourceID, 0x11000001u);
    EXPECT_EQ(back.purposeID, 0xA0000002u);
    EXPECT_EQ(back.purposeOtherID, 0xA0000002u);
    EXPECT_EQ(back.outputSizeID, 0x4B000001u);
    EXPECT_EQ(back.outputSizeOtherID, 0x4B000001u);
    // These defaults are the capability values: descreen 1, unsharp mask 0, color mode 2, and 5
    // for both units.
    EXPECT_EQ(back.descreenToRestore, 1);
    EXPECT_EQ(back.unsharpMaskToRestore, 0);
    EXPECT_EQ(back.colorModeAtEntry, 2u);
    EXPECT_EQ(back.unitToRestore, 5u);
    EXPECT_EQ(back.recordUnit, 5u);
    EXPECT_EQ(back.savedSwapMode, -1);
    EXPECT_EQ(back.savedCrop.right, 0.0);
  }
  SSimPageState direct;
  direct.SetUIInfo(nullptr, false, kCaps);
  EXPECT_EQ(direct.imageSourceID, 0x11000001u);
  DisposeHandle(full);
  DisposeHandle(old);
  DisposeHandle(shorter);
}

TEST_F(SimRecord, CustomSizesRoundTripAndEveryPrintPurposeSharesThem) {
  Override("English", false);
  ASSERT_FALSE(SettingsExist());
  std::vector<UInt8> firstSave;
  {
    CSimItemTree tree(nullptr);
    tree.CreateAll();
    CSimItem* print = CSimItem::FindItem(0xA0000002ul);
    CSimItem* screen = CSimItem::FindItem(0xA3000001ul);
    // another print purpose, as a regional row would make
    auto* other = new CPurposeItem(SSimItemDesc(0xA1000002, 4, KoraPString(""), UInt32(300), UInt32(0), UInt32(0), 0));
    ASSERT_TRUE(other->IsPrintItem());
    print->AddSubItem(Custom(kCustomIDs[0], "Mine", 2400, 3600, 0));
    print->AddSubItem(Custom(kCustomIDs[1], "Wide", 7200, 1200, 1));
    // Saving does two jobs: it writes the purpose's custom sizes to its resource and hands the
    // same item objects to the other print purposes. Screen purposes are left out.
    CSimItemTree::OnSaveOutputSizeMenu(print);
    EXPECT_EQ(CustomIDs(other), (std::vector<UInt32>{kCustomIDs[0], kCustomIDs[1]}));
    EXPECT_EQ(other->FindSubItem(kCustomIDs[0]), print->FindSubItem(kCustomIDs[0])) << "the same objects";
    EXPECT_TRUE(CustomIDs(screen).empty());

    firstSave = Stored(kCust, 0);
    // The resource has a fixed size of ten 100-byte slots, with the unused ones zero.
    ASSERT_EQ(firstSave.size(), 1000u);
    std::vector<UInt8> expected = Slot(kCustomIDs[0], "Mine", 2400, 3600, 0);
    const std::vector<UInt8> wide = Slot(kCustomIDs[1], "Wide", 7200, 1200, 1);
    expected.insert(expected.end(), wide.begin(), wide.end());
    expected.resize(1000, 0);
    EXPECT_EQ(firstSave, expected);
    EXPECT_TRUE(Stored(kCust, 1).empty());

    // Screen sizes go to resource 1 and print sizes to 0, so saving one list must not disturb the
    // other.
    screen->AddSubItem(Custom(kCustomIDs[2], "Tiny", 320, 240, 5));
    CSimItemTree::OnSaveOutputSizeMenu(screen);
    EXPECT_EQ(Stored(kCust, 0), firstSave);
  }
  // the next opening loads both lists
  {
    CSimItemTree tree(nullptr);
    // CreateAll also loads the stored custom sizes and places them after the fixed ones.
    tree.CreateAll();
    CSimItem* print = CSimItem::FindItem(0xA0000002ul);
    EXPECT_EQ(CustomIDs(print), (std::vector<UInt32>{kCustomIDs[0], kCustomIDs[1]}));
    auto* wide = static_cast<COutputSizeItem*>(print->FindSubItem(kCustomIDs[1]));
    EXPECT_EQ(wide->GetWidth(), 7200.0);
    EXPECT_EQ(wide->GetHeight(), 1200.0);
    EXPECT_EQ(wide->GetUnits(), 1u);
    Str255 name;
    EXPECT_EQ(SimText(wide->GetItemName(name)), "Wide");
    EXPECT_EQ(print->GetIndex(kCustomIDs[0]), 5) << "after the four fixed sizes";
    CSimItem* screen = CSimItem::FindItem(0xA3000001ul);
    EXPECT_EQ(CustomIDs(screen), (std::vector<UInt32>{kCustomIDs[2]}));
    CSimItemTree::OnSaveOutputSizeMenu(print);
    EXPECT_EQ(Stored(kCust, 0), firstSave) << "loaded and saved again, byte for byte";
  }
}

TEST_F(SimRecord, AtMostTenCustomSizesAreSaved) {
  CSimItemTree tree(nullptr);
  tree.CreateAll();
  CSimItem* print = CSimItem::FindItem(0xA0000002ul);
  for (UInt32 id : kCustomIDs) print->AddSubItem(Custom(id, "n", 1200, 1200, 0));
  CSimItemTree::OnSaveOutputSizeMenu(print);
  const std::vector<UInt8> stored = Stored(kCust, 0);
  ASSERT_EQ(stored.size(), 1000u);
  // The tenth slot starts at 9 x 100 = 900. Slots follow menu order, so the eleventh size is the
  // one left out.
  EXPECT_EQ(UByteOrder::GetU32BE(stored.data() + 900), kCustomIDs[9]);
}

TEST_F(SimRecord, SlotsLoadPastEmptyOnesAndLongNamesAreCut) {
  std::vector<UInt8> resource = Slot(kCustomIDs[0], "first", 1200, 2400, 0);
  // Growing to 200 bytes leaves 100 to 199 zero, and an id of 0 marks a slot as empty. Loading
  // must step over it and go on to slot 2.
  resource.resize(200, 0);  // slot 1 empty
  std::vector<UInt8> third = Slot(kCustomIDs[4], "third", 2400, 1200, 1);
  // The stored length 200 must be held to 63. Taken as it stands, it would run on through the
  // width, the height and the next slot.
  third[8] = 200;  // a name length past its field
  std::memset(third.data() + 9, 'z', 63);
  resource.insert(resource.end(), third.begin(), third.end());
  resource.resize(1000, 0);
  Store(kCust, 1, resource);
  {
    CSimItemTree tree(nullptr);
    tree.CreateAll();
    CSimItem* screen = CSimItem::FindItem(0xA3000001ul);
    EXPECT_EQ(CustomIDs(screen), (std::vector<UInt32>{kCustomIDs[0], kCustomIDs[4]}));
    Str255 name;
    EXPECT_EQ(SimText(screen->FindSubItem(kCustomIDs[4])->GetItemName(name)), std::string(63, 'z'));
  }
  // a short resource gives its whole slots only
  resource.resize(250);
  Store(kCust, 1, resource);
  CSimItemTree tree(nullptr);
  tree.CreateAll();
  EXPECT_EQ(CustomIDs(CSimItem::FindItem(0xA3000001ul)), (std::vector<UInt32>{kCustomIDs[0]}));
}

TEST_F(SimRecord, OnlyPrintAndScreenPurposesKeepCustomSizes) {
  CSimItemTree tree(nullptr);
  tree.CreateAll();
  CSimItem* third = CSimItem::FindItem(0x23000004ul);
  // -1 means that the item has no custom-size resource. It is the answer for other purposes, for
  // null and for an item that is no purpose at all.
  EXPECT_EQ(CSimItemTree::GetCustomItemResID(third), -1);
  EXPECT_EQ(CSimItemTree::GetCustomItemResID(nullptr), -1);
  EXPECT_EQ(CSimItemTree::GetCustomItemResID(CSimItem::FindItem(0x4B000001ul)), -1);
  EXPECT_EQ(CSimItemTree::GetCustomItemResID(CSimItem::FindItem(0xA0000002ul)), 0);
  EXPECT_EQ(CSimItemTree::GetCustomItemResID(CSimItem::FindItem(0xA3000001ul)), 1);
  // Even with a custom size in its list, this purpose must not write anything.
  third->AddSubItem(Custom(kCustomIDs[0], "n", 1200, 1200, 0));
  CSimItemTree::OnSaveOutputSizeMenu(third);
  EXPECT_FALSE(SettingsExist()) << "nothing saved, no file made";
}

TEST_F(SimRecord, AMissingSettingsFileIsMadeWithTheDriversIcon) {
  ASSERT_FALSE(SettingsExist());
  CSimItemTree tree(nullptr);
  tree.CreateAll();
  // The purpose has no custom sizes, yet saving still makes the file and writes a full resource of
  // 1000 zero bytes, which loads as no sizes.
  CSimItemTree::OnSaveOutputSizeMenu(CSimItem::FindItem(0xA3000001ul));
  ASSERT_TRUE(SettingsExist());
  FSSpec spec = Settings();
  FInfo info;
  ASSERT_EQ(FSpGetFInfo(&spec, &info), noErr);
  EXPECT_EQ(info.fdType, FOUR_CHAR("????"));
  EXPECT_EQ(info.fdCreator, FOUR_CHAR("????"));
  // kCustomIconResID is the id under which the Finder looks for a file's custom icon.
  EXPECT_FALSE(Stored(FOUR_CHAR("ICN#"), kCustomIconResID).empty());
  const std::vector<UInt8> empty = Stored(kCust, 1);
  EXPECT_EQ(empty, std::vector<UInt8>(1000, 0));
}

}  // namespace
