// The description table against its text: one line a capability, in the table's order,
// written as the capability list reads (id | name | container | item type | initial data |
// read-only | callback), and the registry's typed value access.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "CCapMgr.h"
#include "CTwException.h"
#include "CapHandlers.h"
#include "HostCaps.h"
#include "UTwHelper.h"
#include "sCapDesc.h"

namespace {

// The capability table is checked here against a readable copy of itself, and the registry built
// from it is checked through host messages and direct value calls. Parse turns this text and
// kPrivate into rows, and the three lookup maps turn their words into the constants and handlers
// the table uses. Word and Replicated turn the written numbers into the words a container should
// hold. The first fixture test walks all rows in table order, and the later ones cover the
// announced ids, conversions and items passed by address. The last two run without a session and
// make their own registries, so they need none to be current when they start.
const char* const kStandard = R"(
0x1007 | CAP_AUTOFEED | one value | TWTY_BOOL | 0 | no | HandleDoseNotSupport
0x100F | CAP_DEVICEONLINE | one value | TWTY_BOOL | 1 | yes |
0x1008 | CAP_CLEARPAGE | one value | TWTY_BOOL | 0 | no | HandleDoseNotSupport
0x1013 | CAP_DUPLEXENABLED | one value | TWTY_BOOL | 0 | no | HandleDoseNotSupport
0x1012 | CAP_DUPLEX | one value | TWTY_UINT16 | 1 | yes |
0x102D | CAP_FEEDERALIGNMENT | one value | TWTY_UINT16 | 0 | yes |
0x1002 | CAP_FEEDERENABLED | one value | TWTY_BOOL | 0 | no | HandleDoseNotSupport
0x1003 | CAP_FEEDERLOADED | one value | TWTY_BOOL | 1 | yes |
0x102E | CAP_FEEDERORDER | one value | TWTY_UINT16 | 0 | yes |
0x1009 | CAP_FEEDPAGE | one value | TWTY_BOOL | 0 | no | HandleDoseNotSupport
0x100A | CAP_REWINDPAGE | one value | TWTY_BOOL | 0 | no | HandleDoseNotSupport
0x100B | CAP_INDICATORS | one value | TWTY_BOOL | 1 | no |
0x100D | CAP_PAPERDETECTABLE | one value | TWTY_BOOL | 0 | yes |
0x1006 | CAP_EXTENDEDCAPS | array | TWTY_UINT16 | empty | no |
0x1005 | CAP_SUPPORTEDCAPS | array | TWTY_UINT16 | 66 ids | no |
0x0001 | CAP_XFERCOUNT | one value | TWTY_INT16 | 0xFFFF | no | HandleXferCount
0x100E | CAP_UICONTROLLABLE | one value | TWTY_BOOL | 1 | no |
0x112B | ICAP_BITDEPTH | enumeration | TWTY_UINT16 | 1, 8, 16; default 8 | no | HandleBitDepth
0x112C | ICAP_BITDEPTHREDUCTION | enumeration | TWTY_UINT16 | 0; default 0 | no |
0x1104 | ICAP_CUSTHALFTONE | array | TWTY_UINT8 | 0, 32, 64, 128, 192, 224, 255 | no |
0x1105 | ICAP_EXPOSURETIME | one value | TWTY_FIX32 | 0 | no |
0x1107 | ICAP_FLASHUSED | one value | TWTY_BOOL | 0 | no |
0x111C | ICAP_BITORDER | one value | TWTY_UINT16 | 0 | no |
0x0100 | ICAP_COMPRESSION | one value | TWTY_UINT16 | 0 | no |
0x1114 | ICAP_FRAMES | one value | TWTY_FRAME | 0, 0, 0, 0 | no | HandleFrames
0x1101 | ICAP_BRIGHTNESS | range | TWTY_FIX32 | 0..255, step 1, default 128, current 128 | no |
0x1103 | ICAP_CONTRAST | range | TWTY_FIX32 | 0..255, step 1, default 128, current 128 | no |
0x1108 | ICAP_GAMMA | one value | TWTY_FIX32 | 1.8 | no |
0x110A | ICAP_HIGHLIGHT | range | TWTY_FIX32 | 0..255, step 1, default 255, current 255 | no |
0x1113 | ICAP_SHADOW | range | TWTY_FIX32 | 0..255, step 1, default 0, current 0 | no |
0x1123 | ICAP_THRESHOLD | range | TWTY_FIX32 | 0..255, step 1, default 72, current 72 | no |
0x110C | ICAP_IMAGEFILEFORMAT | enumeration | TWTY_UINT16 | 1; default 1 | no |
0x110D | ICAP_LAMPSTATE | one value | TWTY_BOOL | 1 | no |
0x111E | ICAP_LIGHTPATH | enumeration | TWTY_UINT16 | 0, 1; default 0 | no |
0x1100 | ICAP_AUTOBRIGHT | one value | TWTY_BOOL | 1 | no |
0x111A | ICAP_MAXFRAMES | one value | TWTY_UINT16 | 1 | no |
0x1131 | ICAP_MINIMUMWIDTH | one value | TWTY_FIX32 | 0 | yes |
0x1130 | ICAP_MINIMUMHEIGHT | one value | TWTY_FIX32 | 0 | yes |
0x1110 | ICAP_ORIENTATION | enumeration | TWTY_UINT16 | 0, 1, 2, 3; default 0 | no |
0x1112 | ICAP_PHYSICALHEIGHT | one value | TWTY_FIX32 | 0 | no | HandlePhysicalHeight
0x1111 | ICAP_PHYSICALWIDTH | one value | TWTY_FIX32 | 0 | no | HandlePhysicalWidth
0x111F | ICAP_PIXELFLAVOR | one value | TWTY_UINT16 | 0 | no |
0x0101 | ICAP_PIXELTYPE | enumeration | TWTY_UINT16 | 0, 1, 2; default 2 | no | HandlePixelType
0x1120 | ICAP_PLANARCHUNKY | one value | TWTY_UINT16 | 0 | no |
0x1122 | ICAP_SUPPORTEDSIZES | enumeration | TWTY_UINT16 | 53, 7, 5, 16, 14, 13, 22, 2, 1, 3, 0, 24, 25; default 22 | no |
0x0102 | ICAP_UNITS | enumeration | TWTY_UINT16 | 0, 1, 5; default 0 | no |
0x0103 | ICAP_XFERMECH | enumeration | TWTY_UINT16 | 0, 2; default 2 | no |
0x1116 | ICAP_XNATIVERESOLUTION | enumeration | TWTY_FIX32 | 75, 150, 300, 600, 1200; default 1200 | no |
0x1117 | ICAP_YNATIVERESOLUTION | enumeration | TWTY_FIX32 | 75, 150, 300, 600, 1200, 2400; default 1200 | no |
0x1118 | ICAP_XRESOLUTION | range | TWTY_FIX32 | 25..9600, step 1, default 75, current 75 | no |
0x1119 | ICAP_YRESOLUTION | range | TWTY_FIX32 | 25..9600, step 1, default 75, current 75 | no |
0x1124 | ICAP_XSCALING | range | TWTY_FIX32 | 0.25..4, step 1, default 1, current 1 | no |
0x1125 | ICAP_YSCALING | range | TWTY_FIX32 | 0.25..4, step 1, default 1, current 1 | no |
)";

// These rows follow the standard ones directly in the table, so the first line here is compared
// with entry 53, counting from 0. The name column only labels failures; the id is what finds the
// capability. A new table row needs its line at the same position, and the row counts below must
// change with it.
const char* const kPrivate = R"(
0x83ED | sColorMatching | enumeration | TWTY_UINT16 | 0, 1, 2; default 0 | no | HandleColorMatching
0x8417 | sFilterDescreen | one value | TWTY_BOOL | 0 | no |
0x8418 | sFilterUnsharp | one value | TWTY_BOOL | 1 | no |
0x8414 | sMultiScanMode | one value | TWTY_BOOL | 0 | no |
0x8415 | sPrim1 | enumeration | TWTY_UINT16 | 0, 1, 2, 3; default 0 | no | HandlePrim1
0x8416 | sPrim2 | enumeration | TWTY_UINT16 | 0, 1, 2, 3; default 0 | no | HandlePrim2
0x8423 | sCMProfileFileName | one value | TWTY_STR255 | empty | yes | HandleCMProfileFileName
0x841C | sAutoMode | enumeration | TWTY_UINT32 | 0, 1, 2; default 0 | no |
0x841A | sFilmMode | enumeration | TWTY_UINT16 | 0 to 6; default 0 | no | HandleFilmMode
0x841D | sVexaC | enumeration | TWTY_UINT16 | 3, 2, 1, 0; default 0 | no |
0x841E | sVexaG | enumeration | TWTY_UINT16 | 3, 2, 1, 0; default 0 | no |
0x841B | sDoCalibration | one value | TWTY_BOOL | 0 | no | HandleDoCalibration
0x8421 | sHighSpeedIf | one value | TWTY_UINT16 | 0 | no | HandleHighSpeedIf
0x8420 | sUseCustomGamma | one value | TWTY_BOOL | 0 | no |
0x8422 | sCalibrationLess | one value | TWTY_BOOL | 0 | no | HandleCalibrationLess
0x8002 | sMirror | one value | TWTY_BOOL | 0 | yes |
0x8016 | sFrameTop | one value | TWTY_DOUBLE | 0.0 | yes |
0x8017 | sFrameLeft | one value | TWTY_DOUBLE | 0.0 | yes |
0x8019 | sFrameRight | one value | TWTY_DOUBLE | 0.0 | yes |
0x8018 | sFrameBottom | one value | TWTY_DOUBLE | 0.0 | yes |
0x8001 | sColorMode | enumeration | TWTY_UINT32 | 0 to 5; default 3 | yes |
0x800A | sUIOffMode | one value | TWTY_BOOL | 0 | yes |
0x800E | sColorDocument | one value | TWTY_BOOL | 0 | yes |
0x800F | sPreviewType | enumeration | TWTY_UINT16 | 0, 1, 2; default 1 | yes |
0x8010 | sAutoToneAdjustment | one value | TWTY_BOOL | 1 | yes |
0x8011 | sAutoQuit | one value | TWTY_BOOL | 0 | yes |
0x8012 | sRemoveDust | enumeration | TWTY_UINT16 | 0, 1, 2, 3; default 3 | yes |
0x8013 | sColorSetting | enumeration | TWTY_UINT16 | 0, 1, 2; default 0 | yes |
0x8014 | sNegaPosi | one value | TWTY_BOOL | 0 | yes |
0x8015 | sSingleScanMode | one value | TWTY_BOOL | 0 | yes |
0x801A | sStadProcessing | one value | TWTY_BOOL | 0 | yes |
0x801C | sScale | range | TWTY_UINT32 | 25..400, step 1, default 100, current 100 | yes |
0x801B | sCalibEveryScan | one value | TWTY_BOOL | 0 | yes |
0x801E | sWhiteFrame | one value | TWTY_BOOL | 1 | yes |
0x801F | sHighQualityMode | enumeration | TWTY_BOOL | 1, 0; default 0 | yes |
0x8020 | sTempColorSetting | enumeration | TWTY_UINT16 | 0, 1, 2; default 0 | yes |
0x8021 | sMultiResolution | one value | TWTY_UINT32 | 300 | yes |
0x8022 | sMultiDescreen | one value | TWTY_BOOL | 0 | yes |
0x8023 | sCustomUnits | enumeration | TWTY_UINT16 | 0, 1, 5; default 0 | yes |
0x802B | sStadAvailable | one value | TWTY_BOOL | 0 | yes |
0x802C | sMoniter | one value | TWTY_BOOL | 1 | yes |
0x802D | sCMMInputBook | one value | TWTY_CMMPROFINFO | zeros | yes |
0x802E | sCMMOutput | one value | TWTY_CMMPROFINFO | zeros | yes |
0x802F | sTempGBW_ColorSetting | enumeration | TWTY_UINT16 | 0, 1, 2; default 0 | yes |
0x8030 | sBookResolution | one value | TWTY_UINT32 | 300 | yes |
0x8031 | sBWResolution | one value | TWTY_UINT32 | 300 | yes |
0x8025 | sApllyhighBit | one value | TWTY_BOOL | 0 | yes |
0x8026 | sSoundFileSpec | one value | TWTY_FSSPEC | zeros | yes |
0x8027 | sTelltoFinishSound | one value | TWTY_BOOL | 0 | yes |
0x8028 | sTempSpec | one value | TWTY_FSSPEC | zeros | yes |
0x8032 | sPreviewCropType | enumeration | TWTY_UINT16 | 0, 1, 2; default 0 | yes |
0x8033 | sSilentMode | one value | TWTY_BOOL | 0 | yes |
0x8084 | sInputResolution | one value | TWTY_UINT32 | 0 | yes |
0x806D | sThumbnail | one value | TWTY_BOOL | 1 | yes |
)";

// One parsed line. The last two members are swapped against the text, where the read-only cell
// comes before the callback, so the initialiser in Parse has to swap them too.
struct SRow {
  TW_UINT16 id;
  // data stays text because its meaning depends on the container: a plain number, a list with a
  // default, a range with named parts, or a word such as "empty".
  std::string name, container, itemType, data, callback;
  bool readOnly;
};

// Strips spaces only, not tabs. A cell of nothing but spaces gives an empty string, which is
// tested first because npos cannot be used as a start for substr.
std::string Trim(const std::string& s) {
  size_t a = s.find_first_not_of(' '), b = s.find_last_not_of(' ');
  return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

// Splits each line at the bars and trims the cells. The result keeps the order of the text, which
// the tests compare with the order of the table.
std::vector<SRow> Parse(const char* text) {
  std::vector<SRow> rows;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    // The raw string begins with a line break, so its first line is empty and must not become a
    // row.
    if (line.empty()) continue;
    std::vector<std::string> f;
    std::istringstream cells(line);
    for (std::string cell; std::getline(cells, cell, '|');) f.push_back(Trim(cell));
    // getline yields no cell after a final bar, so a line ending in "yes |" gives six cells. The
    // empty seventh stands for no callback and is a key of kCallbacks.
    if (f.size() == 6) f.push_back("");
    EXPECT_EQ(f.size(), 7u) << line;
    // stoul accepts the 0x prefix in base 16. Cell 6, the callback, goes in before cell 5 to match
    // the member order of SRow.
    rows.push_back({TW_UINT16(std::stoul(f[0], nullptr, 16)), f[1], f[2], f[3], f[4], f[6], f[5] == "yes"});
  }
  return rows;
}

// "a, b, c" or "a to b", as numbers.
std::vector<double> Numbers(const std::string& list) {
  // "0 to 6" gives the seven numbers 0 through 6, both ends included, while "0, 1, 5" gives just
  // those three. The caller cuts off "; default ..." first; otherwise that tail would be read as
  // part of the last item.
  std::vector<double> out;
  size_t to = list.find(" to ");
  if (to != std::string::npos) {
    for (long v = std::stol(list.substr(0, to)); v <= std::stol(list.substr(to + 4)); ++v) out.push_back(double(v));
    return out;
  }
  std::istringstream items(list);
  for (std::string item; std::getline(items, item, ',');) out.push_back(std::strtod(Trim(item).c_str(), nullptr));
  return out;
}

// Reads the number that directly follows key and stops at the first character that cannot belong
// to it: for "25..9600, step 1" the key ".." gives 9600 and "step " gives 1. The key must occur in
// the text, since the result of find is used as it is.
double After(const std::string& text, const std::string& key) {
  return std::strtod(text.c_str() + text.find(key) + key.size(), nullptr);
}

// Lookups go through at(), which throws for a word not listed, so a misspelt container in the text
// fails the test instead of passing as some default.
const std::map<std::string, TW_UINT16> kContainers = {
    {"one value", TWON_ONEVALUE}, {"enumeration", TWON_ENUMERATION}, {"array", TWON_ARRAY}, {"range", TWON_RANGE}};
const std::map<std::string, TW_UINT16> kItemTypes = {
    {"TWTY_INT16", TWTY_INT16},   {"TWTY_UINT8", TWTY_UINT8},         {"TWTY_UINT16", TWTY_UINT16},
    {"TWTY_UINT32", TWTY_UINT32}, {"TWTY_BOOL", TWTY_BOOL},           {"TWTY_FIX32", TWTY_FIX32},
    {"TWTY_FRAME", TWTY_FRAME},   {"TWTY_STR255", TWTY_STR255},       {"TWTY_DOUBLE", TWTY_DOUBLE},
    {"TWTY_FSSPEC", TWTY_FSSPEC}, {"TWTY_CMMPROFINFO", TWTY_CMMPROFINFO}};
// The empty key maps to a null pointer, so rows without a callback go through the same comparison
// as the others and prove that the table has none there.
const std::map<std::string, CapCallbackProc> kCallbacks = {
    {"", nullptr},
    {"HandleXferCount", HandleXferCount},
    {"HandleBitDepth", HandleBitDepth},
    {"HandlePixelType", HandlePixelType},
    {"HandleColorMatching", HandleColorMatching},
    {"HandlePrim1", HandlePrim1},
    {"HandlePrim2", HandlePrim2},
    {"HandleCMProfileFileName", HandleCMProfileFileName},
    {"HandleFilmMode", HandleFilmMode},
    {"HandleDoCalibration", HandleDoCalibration},
    {"HandleHighSpeedIf", HandleHighSpeedIf},
    {"HandleCalibrationLess", HandleCalibrationLess},
    {"HandleDoseNotSupport", HandleDoseNotSupport},
    {"HandlePhysicalWidth", HandlePhysicalWidth},
    {"HandlePhysicalHeight", HandlePhysicalHeight},
    {"HandleFrames", HandleFrames}};

// A value as a host reads it from the source: FIX32 words for TW_FIX32.
TW_UINT32 Word(double v, TW_UINT16 itemType) {
  // The value passes through float, as the driver's own conversion takes it, so fractions such as
  // 1.8 are rounded the same way on both sides of the comparison.
  if (itemType == TWTY_FIX32) return UTwHelper::Fix32ToWord(UTwHelper::FloatToFix32(float(v)));
  return TW_UINT32(long(v));
}
// The expected word is made with the registry's own CopyItem, so it has the same form as an item
// narrower than 32 bits has in a container. w starts at zero so that no byte is left undefined.
TW_UINT32 Replicated(double v, TW_UINT16 itemType) {
  TW_UINT32 w = 0;
  CCapability::CopyItem(Word(v, itemType), &w, itemType);
  return w;
}

using DescriptionTable = HostSession;

// Rebuilds the registry from the table without callbacks, then reads each capability as a host
// would and compares the container's bytes with the text. The offsets are the same for all item
// types: data starts at byte 4, an array's list at 8 and an enumeration's list at 16.
TEST_F(DescriptionTable, HoldsTheListedRowsInOrderWithTheirDefaults) {
  std::vector<SRow> standard = Parse(kStandard), priv = Parse(kPrivate);
  ASSERT_EQ(standard.size(), 53u);
  ASSERT_EQ(priv.size(), 54u);
  std::vector<SRow> rows = standard;
  rows.insert(rows.end(), priv.begin(), priv.end());
  ASSERT_EQ(sNumOfCapDesc, 107u);
  // The defaults as the table holds them: the same rows without the callbacks that refresh a
  // value before the host reads it.
  std::vector<SMakeCapParam> plain(sCapDesc, sCapDesc + sNumOfCapDesc);
  for (SMakeCapParam& p : plain) p.callback = nullptr;
  // The session's registry is deleted before its successor is made; the new one then is what
  // GetCapMgr returns in the loop below.
  delete CCapMgr::GetCapMgr();
  (new CCapMgr)->MakeCapability(plain.data(), sNumOfCapDesc);
  int withCallback = 0;
  for (size_t i = 0; i < rows.size(); ++i) {
    const SRow& r = rows[i];
    SCOPED_TRACE(r.name);
    // This is fatal because a row out of place would make the checks after it, which use index i,
    // compare different capabilities.
    ASSERT_EQ(sCapDesc[i].capID, r.id);
    CCapability* c = CCapMgr::GetCapMgr()->GetCapability(r.id, true);
    EXPECT_EQ(c->GetContainerType(), kContainers.at(r.container));
    TW_UINT16 type = kItemTypes.at(r.itemType);
    EXPECT_EQ(c->GetItemType(), type);
    EXPECT_EQ(c->IsReadOnly(), r.readOnly);
    // Compared with sCapDesc itself, since the copy the registry was built from had its callbacks
    // cleared.
    EXPECT_EQ(sCapDesc[i].callback, kCallbacks.at(r.callback));
    withCallback += !r.callback.empty();

    HostCap h(r.id);
    ASSERT_EQ(h.Send(MSG_GET), TWRC_SUCCESS);
    const TW_UINT32 size = CCapability::GetCapSize(type);
    // Items wider than a 32-bit word are checked byte by byte. The text writes them as "empty",
    // "zeros", "0.0" or "0, 0, 0, 0", and each of these means all bytes zero, so the text itself
    // is not parsed.
    if (r.container == "one value" && size > 4) {
      ASSERT_EQ(h.Size(), long(4 + size));
      for (TW_UINT32 b = 0; b < size; ++b) ASSERT_EQ((*h.handle())[4 + b], 0) << "byte " << b;
    } else if (r.container == "one value") {
      EXPECT_EQ(h.Item(), Replicated(std::strtod(r.data.c_str(), nullptr), type));
      // A fixed number is checked as well, because Replicated relies on CopyItem and would share a
      // mistake made there: 0xFFFF as TWTY_INT16 must fill the whole word.
      if (r.data == "0xFFFF") {
        EXPECT_EQ(h.Item(), 0xFFFFFFFFu);
      }
    } else if (r.container == "range") {
      // strtod stops at the second dot, so "0.25..4" gives a minimum of 0.25 and "0..255" gives 0.
      const double min = std::strtod(r.data.c_str(), nullptr), max = After(r.data, ".."),
                   step = After(r.data, "step "), def = After(r.data, "default "), cur = After(r.data, "current ");
      // The order is that of the container's fields from byte 4 on: minimum, maximum, step,
      // default, current.
      const double want[5] = {min, max, step, def, cur};
      for (int k = 0; k < 5; ++k) EXPECT_EQ(h.At<TW_UINT32>(4 + 4 * k), Replicated(want[k], type)) << k;
      EXPECT_EQ(CCapMgr::GetCapDefaultValue(r.id, -1), Word(def, type));
    } else if (r.container == "enumeration") {
      size_t semi = r.data.find(';');
      std::vector<double> items = Numbers(r.data.substr(0, semi));
      const double def = After(r.data, "default ");
      ASSERT_EQ(h.At<TW_UINT32>(4), items.size());
      // These are positions in the list, not values. For "3, 2, 1, 0; default 0" both must be 3,
      // the place of the value 0.
      TW_UINT32 current = h.At<TW_UINT32>(8), byDefault = h.At<TW_UINT32>(12);
      EXPECT_EQ(current, byDefault);
      // The index comes from the container and is used on items in the next line, so it must be
      // inside the list before that.
      ASSERT_LT(byDefault, items.size());
      EXPECT_EQ(items[byDefault], def);
      for (size_t k = 0; k < items.size(); ++k) {
        TW_UINT32 got = 0;
        // List items lie packed at their own size, two bytes apart for TWTY_UINT16. Only size
        // bytes are copied into a zeroed word, so a neighbouring item cannot get into the
        // comparison.
        std::memcpy(&got, *h.handle() + 16 + k * size, size);
        EXPECT_EQ(got, Word(items[k], type)) << k;
      }
      EXPECT_EQ(CCapMgr::GetCapValue(r.id, -1), Word(def, type));
      EXPECT_EQ(CCapMgr::GetCapDefaultValue(r.id, -1), Word(def, type));
    } else if (r.data != "66 ids") {
      // "empty" needs its own case because Numbers would read the word as a single item of 0. The
      // row of 66 ids is left out here and has its own test.
      std::vector<double> items = r.data == "empty" ? std::vector<double>() : Numbers(r.data);
      ASSERT_EQ(h.At<TW_UINT32>(4), items.size());
      for (size_t k = 0; k < items.size(); ++k) {
        TW_UINT32 got = 0;
        std::memcpy(&got, *h.handle() + 8 + k * size, size);
        EXPECT_EQ(got, Word(items[k], type)) << k;
      }
    }
  }
  // Twelve standard and eight private rows name a callback; six of the standard ones share
  // HandleDoseNotSupport.
  EXPECT_EQ(withCallback, 20);
}

// The expected list keeps the order of the table: 53 standard rows less ICAP_LIGHTPATH, then 14
// private ids, which makes 66. 0x841A is in the table but not announced, and neither are the
// private rows after 0x8422.
TEST_F(DescriptionTable, AnnouncesTheNegotiableCapabilities) {
  std::vector<TW_UINT16> want;
  for (const SRow& r : Parse(kStandard))
    if (r.id != ICAP_LIGHTPATH) want.push_back(r.id);
  for (TW_UINT16 id : {0x83ED, 0x8417, 0x8418, 0x8414, 0x8415, 0x8416, 0x8423, 0x841C, 0x841D, 0x841E, 0x841B,
                       0x8421, 0x8420, 0x8422})
    want.push_back(id);
  HostCap h(CAP_SUPPORTEDCAPS);
  ASSERT_EQ(h.Send(MSG_GET), TWRC_SUCCESS);
  // Fatal, as is the size check after it, because the loop reads 66 ids from the container and
  // must not run past its end.
  ASSERT_EQ(h.At<TW_UINT32>(4), 66u);
  ASSERT_EQ(h.Size(), long(8 + 66 * 2));
  for (size_t k = 0; k < want.size(); ++k) EXPECT_EQ(h.At<TW_UINT16>(8 + 2 * k), want[k]) << k;
}

TW_UINT32 Fix(float x) { return UTwHelper::Fix32ToWord(UTwHelper::FloatToFix32(x)); }

// The last argument names the form in which the caller gives or wants the value, and -1 means the
// capability's own item type. The steps build on each other, since each write changes what the
// next read sees.
TEST_F(DescriptionTable, ValuesConvertBetweenFix32AndIntegers) {
  EXPECT_EQ(CCapMgr::GetCapValue(ICAP_XRESOLUTION, TWTY_UINT32), 75u);
  EXPECT_EQ(CCapMgr::GetCapValue(ICAP_XRESOLUTION, -1), 75u);  // Whole in the low 16 bits, Frac 0
  EXPECT_EQ(CCapMgr::GetCapValue(ICAP_XRESOLUTION, TWTY_FIX32), 75u);
  CCapMgr::SetCapValue(ICAP_XRESOLUTION, 300, TWTY_UINT32);
  // The integer 300 was stored as a FIX32, the capability's own type, and not as the caller's
  // type.
  EXPECT_EQ(CCapMgr::GetCapValue(ICAP_XRESOLUTION, -1), Fix(300));
  // 0x801C holds TWTY_UINT32, so the fraction is lost when the value is stored: 150.5 becomes 150,
  // and reading it as FIX32 gives 150.0.
  CCapMgr::SetCapValue(0x801C, Fix(150.5f), TWTY_FIX32);
  EXPECT_EQ(CCapMgr::GetCapValue(0x801C, -1), 150u);
  EXPECT_EQ(CCapMgr::GetCapValue(0x801C, TWTY_FIX32), Fix(150));
  // A negative value becomes 0 in an unsigned item. That is below the listed minimum of 25, so a
  // write through SetCapValue is not held to the range.
  CCapMgr::SetCapValue(0x801C, Fix(-3), TWTY_FIX32);
  EXPECT_EQ(CCapMgr::GetCapValue(0x801C, -1), 0u);

  CCapMgr::SetCapValue(ICAP_BRIGHTNESS, Fix(-2.5f), -1);
  // Conversion to an integer cuts toward zero, so -2.5 gives -2 and not -3. The cast is needed
  // because the value comes back in an unsigned word.
  EXPECT_EQ(SInt32(CCapMgr::GetCapValue(ICAP_BRIGHTNESS, TWTY_INT32)), -2);
  // A host's MSG_SET with a whole range replaces the default too, which the next two reads show:
  // -2.5 is returned unchanged in its own type.
  HostCap range(ICAP_BRIGHTNESS, TWON_RANGE, Range(TWTY_FIX32, Fix(-10), Fix(10), Fix(1), Fix(-2.5f), Fix(1)));
  ASSERT_EQ(range.Send(MSG_SET), TWRC_SUCCESS);
  EXPECT_EQ(CCapMgr::GetCapDefaultValue(ICAP_BRIGHTNESS, TWTY_UINT32), 0u);  // negative gives 0
  EXPECT_EQ(CCapMgr::GetCapDefaultValue(ICAP_BRIGHTNESS, -1), Fix(-2.5f));

  // The driver's own writes take no notice of the read-only flag or the host's flag.
  CCapMgr::SetCapValue(CAP_DEVICEONLINE, 0, -1);
  EXPECT_EQ(CCapMgr::GetCapValue(CAP_DEVICEONLINE, -1), 0u);
  EXPECT_FALSE(CCapMgr::GetAppSettingFlag(CAP_DEVICEONLINE));
  CCapMgr::SetAppSettingFlag(CAP_DEVICEONLINE, true);
  EXPECT_TRUE(CCapMgr::GetAppSettingFlag(CAP_DEVICEONLINE));
}

// An item too wide for a word travels as its address, in both directions. An enumeration takes the
// item's value, not its position, and refuses a value outside its list.
TEST_F(DescriptionTable, LargeItemsPassByAddressAndEnumerationsByItem) {
  double top = 1234.5;
  CCapMgr::SetCapValue(0x8016, reinterpret_cast<unsigned long>(&top), -1);
  const double* held = reinterpret_cast<const double*>(CCapMgr::GetCapValue(0x8016, -1));
  // The registry keeps its own copy, so the caller's variable need not outlive the call. The
  // address read back points into the registry's storage, not at the caller's.
  EXPECT_NE(held, &top);
  EXPECT_EQ(*held, 1234.5);
  // A one-value container has a single item, so its default is its current value and both calls
  // return the same address.
  EXPECT_EQ(CCapMgr::GetCapDefaultValue(0x8016, -1), CCapMgr::GetCapValue(0x8016, -1));

  CCapMgr::SetCapValue(0x8001, 5, -1);
  EXPECT_EQ(CCapMgr::GetCapValue(0x8001, -1), 5u);
  // Choosing another item leaves the default alone, unlike the one-value case above.
  EXPECT_EQ(CCapMgr::GetCapDefaultValue(0x8001, -1), 3u);
  try {
    CCapMgr::SetCapValue(0x8001, 6, -1);
    ADD_FAILURE() << "a value outside the list was taken";
  } catch (const CTwException& e) {
    EXPECT_EQ(e.GetResult(), TWRC_FAILURE);
    EXPECT_EQ(e.GetCondition(), TWCC_BADVALUE);
  }
  // The refused write must leave the earlier choice of 5 in place.
  EXPECT_EQ(CCapMgr::GetCapValue(0x8001, -1), 5u);

  // The plus sign turns each lambda into a plain function pointer; without it the three would have
  // different types and could not share one list. Reading, writing and flag access must all report
  // an unknown id.
  for (auto op : {+[] { CCapMgr::GetCapValue(0x8067, -1); }, +[] { CCapMgr::SetCapValue(0x8081, 1, -1); },
                  +[] { CCapMgr::GetAppSettingFlag(0x8075); }}) {
    try {
      op();
      ADD_FAILURE() << "an id outside the table was found";
    } catch (const CTwException& e) {
      EXPECT_EQ(e.GetCondition(), TWCC_BADCAP);
    }
  }
  // With false as second argument an unknown id gives null instead of an exception, so callers
  // using that form must test the result.
  EXPECT_EQ(CCapMgr::GetCapMgr()->GetCapability(0x8067, false), nullptr);
}

// Uses no fixture, so there is no registry until the block below makes one. Code that runs outside
// a session may therefore call the static accessors and gets zero or false.
TEST(CapabilityRegistry, WithoutASessionValuesAreZeroAndSettersDoNothing) {
  // Fatal, because with a registry left over from another test the checks below would change its
  // values instead of showing the case without one.
  ASSERT_EQ(CCapMgr::GetCapMgr(), nullptr);
  EXPECT_EQ(CCapMgr::GetCapValue(0x8001, -1), 0u);
  EXPECT_EQ(CCapMgr::GetCapDefaultValue(ICAP_XRESOLUTION, TWTY_UINT32), 0u);
  CCapMgr::SetCapValue(0x8001, 2, -1);
  CCapMgr::SetAppSettingFlag(0x8001, true);
  EXPECT_FALSE(CCapMgr::GetAppSettingFlag(0x8001));

  // Every session starts from the table, and a deleted registry is no longer current.
  {
    // Constructing a registry makes it the current one and leaving the block ends that, so the two
    // objects here must not overlap.
    CCapMgr first;
    first.MakeCapability(sCapDesc, sNumOfCapDesc);
    CCapMgr::SetCapValue(0x8001, 1, -1);
  }
  EXPECT_EQ(CCapMgr::GetCapMgr(), nullptr);
  CCapMgr second;
  second.MakeCapability(sCapDesc, sNumOfCapDesc);
  // The 1 written to the first registry is gone and the table's default of 3 is back: values live
  // in the registry, and the table is not changed by writes.
  EXPECT_EQ(CCapMgr::GetCapValue(0x8001, -1), 3u);
}

// Building stops at the row that runs out of memory and reports it as a TWAIN condition. Rows
// already built stay usable, and later ones are simply not there.
TEST(CapabilityRegistry, ARowThatCannotBeBuiltIsLowMemoryAndEarlierRowsStay) {
  CCapMgr mgr;
  KoraMemSetFailAfter(3);
  try {
    mgr.MakeCapability(sCapDesc, sNumOfCapDesc);
    ADD_FAILURE() << "no failure";
  } catch (const CTwException& e) {
    EXPECT_EQ(e.GetCondition(), TWCC_LOWMEMORY);
  }
  // The memory limit applies beyond this object, so it is lifted after the try block, where both
  // the caught exception and the unexpected success arrive, before anything else allocates.
  KoraMemSetFailAfter(-1);
  EXPECT_NE(mgr.GetCapability(CAP_AUTOFEED, false), nullptr);
  // ICAP_YSCALING is the last standard row, far behind the point of failure, while CAP_AUTOFEED is
  // the very first row.
  EXPECT_EQ(mgr.GetCapability(ICAP_YSCALING, false), nullptr);
}

}  // namespace
