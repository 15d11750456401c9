/*
 * Turns the numbers TWAIN uses for capabilities, containers and item types into fixed text, and an
 * item type into its size in bytes. The names come from constant tables searched from the front,
 * so nothing here keeps state and calls may come in any order. The text handed out is string
 * literals: it lasts as long as the program and is not to be freed. An unknown number is answered
 * by "?" for a name, null for a note and 0 for a size, and the container reader builds on that 0
 * to refuse an item.
 */
#include "CapNames.h"

#include <iterator>

namespace {

struct SName {
  TW_UINT16 id;
  const char* name;
};

// The # takes the argument as spelled, before the preprocessor expands it, so NAMED(TWON_RANGE)
// pairs the number with the text "TWON_RANGE".
#define NAMED(x) {x, #x}

const SName kCapabilities[] = {
    NAMED(CAP_XFERCOUNT), NAMED(ICAP_COMPRESSION), NAMED(ICAP_PIXELTYPE), NAMED(ICAP_UNITS),
    NAMED(ICAP_XFERMECH), NAMED(CAP_FEEDERENABLED), NAMED(CAP_FEEDERLOADED), NAMED(CAP_SUPPORTEDCAPS),
    NAMED(CAP_EXTENDEDCAPS), NAMED(CAP_AUTOFEED), NAMED(CAP_CLEARPAGE), NAMED(CAP_FEEDPAGE),
    NAMED(CAP_REWINDPAGE), NAMED(CAP_INDICATORS), NAMED(CAP_PAPERDETECTABLE), NAMED(CAP_UICONTROLLABLE),
    NAMED(CAP_DEVICEONLINE), NAMED(CAP_DUPLEX), NAMED(CAP_DUPLEXENABLED), NAMED(CAP_FEEDERALIGNMENT),
    NAMED(CAP_FEEDERORDER), NAMED(ICAP_AUTOBRIGHT), NAMED(ICAP_BRIGHTNESS), NAMED(ICAP_CONTRAST),
    NAMED(ICAP_CUSTHALFTONE), NAMED(ICAP_EXPOSURETIME), NAMED(ICAP_FLASHUSED), NAMED(ICAP_GAMMA),
    NAMED(ICAP_HIGHLIGHT), NAMED(ICAP_IMAGEFILEFORMAT), NAMED(ICAP_LAMPSTATE), NAMED(ICAP_ORIENTATION),
    NAMED(ICAP_PHYSICALWIDTH), NAMED(ICAP_PHYSICALHEIGHT), NAMED(ICAP_SHADOW), NAMED(ICAP_FRAMES),
    NAMED(ICAP_XNATIVERESOLUTION), NAMED(ICAP_YNATIVERESOLUTION), NAMED(ICAP_XRESOLUTION),
    NAMED(ICAP_YRESOLUTION), NAMED(ICAP_MAXFRAMES), NAMED(ICAP_BITORDER), NAMED(ICAP_LIGHTPATH),
    NAMED(ICAP_PIXELFLAVOR), NAMED(ICAP_PLANARCHUNKY), NAMED(ICAP_SUPPORTEDSIZES), NAMED(ICAP_THRESHOLD),
    NAMED(ICAP_XSCALING), NAMED(ICAP_YSCALING), NAMED(ICAP_BITDEPTH), NAMED(ICAP_BITDEPTHREDUCTION),
    NAMED(ICAP_MINIMUMHEIGHT), NAMED(ICAP_MINIMUMWIDTH),
    // the source's private capabilities
    {0x8001, "sColorMode"}, {0x8002, "sMirror"}, {0x800A, "sUIOffMode"}, {0x800E, "sColorDocument"},
    {0x800F, "sPreviewType"}, {0x8010, "sAutoToneAdjustment"}, {0x8011, "sAutoQuit"}, {0x8012, "sRemoveDust"},
    {0x8013, "sColorSetting"}, {0x8014, "sNegaPosi"}, {0x8015, "sSingleScanMode"}, {0x8016, "sFrameTop"},
    {0x8017, "sFrameLeft"}, {0x8018, "sFrameBottom"}, {0x8019, "sFrameRight"}, {0x801A, "sStadProcessing"},
    {0x801B, "sCalibEveryScan"}, {0x801C, "sScale"}, {0x801E, "sWhiteFrame"}, {0x801F, "sHighQualityMode"},
    {0x8020, "sTempColorSetting"}, {0x8021, "sMultiResolution"}, {0x8022, "sMultiDescreen"},
    {0x8023, "sCustomUnits"}, {0x8025, "sApllyhighBit"}, {0x8026, "sSoundFileSpec"},
    {0x8027, "sTelltoFinishSound"}, {0x8028, "sTempSpec"}, {0x802B, "sStadAvailable"}, {0x802C, "sMoniter"},
    {0x802D, "sCMMInputBook"}, {0x802E, "sCMMOutput"}, {0x802F, "sTempGBW_ColorSetting"},
    {0x8030, "sBookResolution"}, {0x8031, "sBWResolution"}, {0x8032, "sPreviewCropType"},
    {0x8033, "sSilentMode"}, {0x806D, "sThumbnail"}, {0x8084, "sInputResolution"}, {0x83ED, "sColorMatching"},
    {0x8414, "sMultiScanMode"}, {0x8415, "sPrim1"}, {0x8416, "sPrim2"}, {0x8417, "sFilterDescreen"},
    {0x8418, "sFilterUnsharp"}, {0x841A, "sFilmMode"}, {0x841B, "sDoCalibration"}, {0x841C, "sAutoMode"},
    {0x841D, "sVexaC"}, {0x841E, "sVexaG"}, {0x8420, "sUseCustomGamma"}, {0x8421, "sHighSpeedIf"},
    {0x8422, "sCalibrationLess"}, {0x8423, "sCMProfileFileName"},
};

const SName kContainers[] = {NAMED(TWON_ARRAY), NAMED(TWON_ENUMERATION), NAMED(TWON_ONEVALUE), NAMED(TWON_RANGE)};

// The four types from 0xFF01 on also need an entry in kPrivate of ItemSize, in the same order; a
// type named here without a size has its items printed as "?".
const SName kItemTypes[] = {
    NAMED(TWTY_INT8),   NAMED(TWTY_INT16),  NAMED(TWTY_INT32),  NAMED(TWTY_UINT8),  NAMED(TWTY_UINT16),
    NAMED(TWTY_UINT32), NAMED(TWTY_BOOL),   NAMED(TWTY_FIX32),  NAMED(TWTY_FRAME),  NAMED(TWTY_STR32),
    NAMED(TWTY_STR64),  NAMED(TWTY_STR128), NAMED(TWTY_STR255), {0xFF01, "TWTY_FSSPEC"}, {0xFF02, "TWTY_DOUBLE"},
    {0xFF03, "TWTY_DATA16"}, {0xFF04, "TWTY_CMMPROFINFO"},
};

// The name field holds a sentence here; the ids also stand in kCapabilities, which names them.
const SName kNotes[] = {
    {0x8415, "taken only on the film light path, which this scanner has not: refused"},
    {0x841D, "the correction is measured on the preview: no effect on a scan without the user interface"},
    {0x841E, "handed over only by the main window's scan and a multiple-document run: no effect on a scan "
             "without the user interface"},
};

// Taking the array by reference keeps its length N, which the range loop needs.
template <size_t N>
const char* Lookup(const SName (&table)[N], TW_UINT16 id) {
  for (const SName& n : table)
    if (n.id == id) return n.name;
  return "?";
}

}  // namespace

const char* CapabilityName(TW_UINT16 id) { return Lookup(kCapabilities, id); }
const char* ContainerName(TW_UINT16 type) { return Lookup(kContainers, type); }
const char* ItemTypeName(TW_UINT16 type) { return Lookup(kItemTypes, type); }

const char* CapabilityNote(TW_UINT16 id) {
  // Lookup is not used because its "?" would pass for a note: Describe tests the pointer for null.
  for (const SName& n : kNotes)
    if (n.id == id) return n.name;
  return nullptr;
}

TW_UINT32 ItemSize(TW_UINT16 type) {
  // Indexed by the TWAIN type number: TWTY_FRAME is 8 and gives 16, four TW_FIX32 of 4 bytes.
  static const TW_UINT32 kSizes[] = {1, 2, 4, 1, 2, 4, 2, 4, 16, 32, 64, 128, 256};
  if (type < std::size(kSizes)) return kSizes[type];
  static const TW_UINT32 kPrivate[] = {70, 8, 16, 640};
  // 0xFF02 gives index 1, so 8 bytes, which Container::Item reads as a double.
  if (type >= 0xFF01 && type <= 0xFF04) return kPrivate[type - 0xFF01];
  return 0;
}
