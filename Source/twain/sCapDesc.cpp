// The capability description table, row by row in its fixed order, with each row's data
// above it. The TW_FIX32 rows are written with their decimals (F) and turned into FIX32
// words once, when the framework is loaded; the two capability lists get their counts then.
#include "sCapDesc.h"

#include <cstring>

#include "CapHandlers.h"
#include "UTwHelper.h"

namespace {

// A decimal parked in a data word until the start-up conversion.
UInt32 F(float x) {
  // Copying the bytes keeps the float's exact bit pattern in a word of the same size, where a cast
  // would turn 1.8 into 1. Until SConvertDecimals has run, a word made here is neither a usable
  // integer nor a FIX32.
  UInt32 w;
  std::memcpy(&w, &x, sizeof w);
  return w;
}

// Taking the array by reference lets the compiler deduce N, so each count follows its list when an
// item is added. A pointer does not match the parameter and fails to compile, instead of giving a
// wrong length.
template <class T, size_t N>
constexpr UInt32 Count(T (&)[N]) {
  return UInt32(N);
}

// ---- standard capabilities
UInt32 sAutoFeed = 0;
UInt32 sDeviceOnline = 1;
UInt32 sClearPage = 0;
UInt32 sDuplexEnabled = 0;
UInt32 sDuplex = 1;
UInt32 sFeederAlignment = 0;
UInt32 sFeederEnabled = 0;
UInt32 sFeederLoaded = 1;
UInt32 sFeederOrder = 0;
UInt32 sFeedPage = 0;
UInt32 sRewindPage = 0;
UInt32 sIndicators = 1;
UInt32 sPaperDetectable = 0;
// C++ has no arrays of length zero, so one dummy item stands here while the count stays 0. Readers
// must go by the count, not by the array.
UInt32 sExtendedCapsItems[1] = {0};
SCapArrayData sExtendedCaps = {0, sExtendedCapsItems};
// This list is written by hand and not built from sCapDesc. A new row there does not appear here
// until its id is added too, and some rows, such as 0x8002, are left out. The items are 32-bit
// words although the row's item type is TWTY_UINT16.
UInt32 sSupportedCapsItems[] = {
    CAP_AUTOFEED, CAP_DEVICEONLINE, CAP_CLEARPAGE, CAP_DUPLEXENABLED, CAP_DUPLEX, CAP_FEEDERALIGNMENT,
    CAP_FEEDERENABLED, CAP_FEEDERLOADED, CAP_FEEDERORDER, CAP_FEEDPAGE, CAP_REWINDPAGE, CAP_INDICATORS,
    CAP_PAPERDETECTABLE, CAP_EXTENDEDCAPS, CAP_SUPPORTEDCAPS, CAP_XFERCOUNT, CAP_UICONTROLLABLE, ICAP_BITDEPTH,
    ICAP_BITDEPTHREDUCTION, ICAP_CUSTHALFTONE, ICAP_EXPOSURETIME, ICAP_FLASHUSED, ICAP_BITORDER, ICAP_COMPRESSION,
    ICAP_FRAMES, ICAP_BRIGHTNESS, ICAP_CONTRAST, ICAP_GAMMA, ICAP_HIGHLIGHT, ICAP_SHADOW, ICAP_THRESHOLD,
    ICAP_IMAGEFILEFORMAT, ICAP_LAMPSTATE, ICAP_AUTOBRIGHT, ICAP_MAXFRAMES, ICAP_MINIMUMWIDTH,
    ICAP_MINIMUMHEIGHT, ICAP_ORIENTATION, ICAP_PHYSICALHEIGHT, ICAP_PHYSICALWIDTH, ICAP_PIXELFLAVOR,
    ICAP_PIXELTYPE, ICAP_PLANARCHUNKY, ICAP_SUPPORTEDSIZES, ICAP_UNITS, ICAP_XFERMECH, ICAP_XNATIVERESOLUTION,
    ICAP_YNATIVERESOLUTION, ICAP_XRESOLUTION, ICAP_YRESOLUTION, ICAP_XSCALING, ICAP_YSCALING,
    // the private capabilities a host may negotiate
    0x83ED, 0x8417, 0x8418, 0x8414, 0x8415, 0x8416, 0x8423, 0x841C, 0x841D, 0x841E, 0x841B, 0x8421, 0x8420,
    0x8422};
// The count is 0 only until the constructor at the end of the file sets it.
SCapArrayData sSupportedCaps = {0, sSupportedCapsItems};
// The row's type is TWTY_INT16, so the low 16 bits read as -1, which in TWAIN means that any
// number of images may be transferred.
UInt32 sXferCount = 0xFFFF;
UInt32 sUIControllable = 1;
UInt32 sBitDepthItems[] = {1, 8, 16};
// The two middle numbers are positions in the item list, counted from 0, and not values: 1 selects
// the second item, a depth of 8. Reordering or shortening a list therefore means checking both
// positions. They are equal in every enumeration here, so each one starts at its default.
SCapEnumData sBitDepth = {Count(sBitDepthItems), 1, 1, sBitDepthItems};
UInt32 sBitDepthReductionItems[] = {0};
SCapEnumData sBitDepthReduction = {Count(sBitDepthReductionItems), 0, 0, sBitDepthReductionItems};
// Each item takes a full 32-bit word even though the row's type is TWTY_UINT8, so the list must
// not be read or copied as packed bytes.
UInt32 sCustHalftoneItems[] = {0, 32, 64, 128, 192, 224, 255};
SCapArrayData sCustHalftone = {Count(sCustHalftoneItems), sCustHalftoneItems};
UInt32 sExposureTime = F(0);
UInt32 sFlashUsed = 0;
UInt32 sBitOrder = 0;
UInt32 sCompression = 0;
// One frame only, in step with sMaxFrames being 1. Its row has type TWTY_FRAME, which the start-up
// conversion skips, so the edges must be written here as real Whole and Frac pairs and not with F.
TW_FRAME sFrames = {{0, 0}, {0, 0}, {0, 0}, {0, 0}};
// The maximum comes before the minimum, unlike TWAIN's own TW_RANGE, which starts with the
// minimum. A range therefore cannot be copied to or from that structure word for word.
UInt32 sBrightness[5] = {F(255), F(0), F(1), F(128), F(128)};  // maximum, minimum, step, default, current
UInt32 sContrast[5] = {F(255), F(0), F(1), F(128), F(128)};
// Worked through the conversion: 1.8 * 65536 is about 117964.8, which rounds to 117965, so Whole
// is 1 and Frac is 117965 - 65536 = 52429 (0xCCCD). With Whole in the low 16 bits the word becomes
// 0xCCCD0001.
UInt32 sGamma = F(1.8f);
// The default is the maximum here and the minimum in sShadow, so at the start the two together
// span the whole scale from 0 to 255.
UInt32 sHighlight[5] = {F(255), F(0), F(1), F(255), F(255)};
UInt32 sShadow[5] = {F(255), F(0), F(1), F(0), F(0)};
UInt32 sThreshold[5] = {F(255), F(0), F(1), F(72), F(72)};
UInt32 sImageFileFormatItems[] = {1};  // TWFF_PICT
SCapEnumData sImageFileFormat = {Count(sImageFileFormatItems), 0, 0, sImageFileFormatItems};
UInt32 sLampState = 1;
UInt32 sLightPathItems[] = {0, 1};  // reflective, transmissive
SCapEnumData sLightPath = {Count(sLightPathItems), 0, 0, sLightPathItems};
UInt32 sAutoBright = 1;
UInt32 sMaxFrames = 1;
UInt32 sMinimumWidth = F(0);
UInt32 sMinimumHeight = F(0);
UInt32 sOrientationItems[] = {0, 1, 2, 3};  // TWOR_ROT0 to ROT270
SCapEnumData sOrientation = {Count(sOrientationItems), 0, 0, sOrientationItems};
UInt32 sPhysicalHeight = F(0);
UInt32 sPhysicalWidth = F(0);
UInt32 sPixelFlavor = 0;
UInt32 sPixelTypeItems[] = {0, 1, 2};  // black and white, grey, RGB
SCapEnumData sPixelType = {Count(sPixelTypeItems), 2, 2, sPixelTypeItems};
UInt32 sPlanarChunky = 0;
UInt32 sSupportedSizesItems[] = {53, 7, 5, 16, 14, 13, 22, 2, 1, 3, 0, 24, 25};
// Position 6 is the seventh item, the value 22. Inserting an item before it would silently change
// the default size.
SCapEnumData sSupportedSizes = {Count(sSupportedSizesItems), 6, 6, sSupportedSizesItems};
UInt32 sUnitsItems[] = {0, 1, 5};  // inches, centimetres, pixels
SCapEnumData sUnits = {Count(sUnitsItems), 0, 0, sUnitsItems};
// File transfer, value 1 in TWAIN, is not offered. The 1s in the next line are positions and
// select item 2, memory transfer.
UInt32 sXferMechItems[] = {0, 2};  // native, memory
SCapEnumData sXferMech = {Count(sXferMechItems), 1, 1, sXferMechItems};
UInt32 sXNativeResolutionItems[] = {F(75), F(150), F(300), F(600), F(1200)};
SCapEnumData sXNativeResolution = {Count(sXNativeResolutionItems), 4, 4, sXNativeResolutionItems};
// The vertical list has one more step than the horizontal one, yet position 4 means 1200 in both.
// Each row needs its own list in any case: items shared by two FIX32 rows would be converted
// twice.
UInt32 sYNativeResolutionItems[] = {F(75), F(150), F(300), F(600), F(1200), F(2400)};
SCapEnumData sYNativeResolution = {Count(sYNativeResolutionItems), 4, 4, sYNativeResolutionItems};
UInt32 sXResolution[5] = {F(9600), F(25), F(1), F(75), F(75)};
UInt32 sYResolution[5] = {F(9600), F(25), F(1), F(75), F(75)};
UInt32 sXScaling[5] = {F(4), F(0.25f), F(1), F(1), F(1)};
UInt32 sYScaling[5] = {F(4), F(0.25f), F(1), F(1), F(1)};

// ---- private capabilities
UInt32 sColorMatchingItems[] = {0, 1, 2};
SCapEnumData sColorMatching = {Count(sColorMatchingItems), 0, 0, sColorMatchingItems};
UInt32 sFilterDescreen = 0;
UInt32 sFilterUnsharp = 1;
UInt32 sMultiScanMode = 0;
UInt32 sPrim1Items[] = {0, 1, 2, 3};
SCapEnumData sPrim1 = {Count(sPrim1Items), 0, 0, sPrim1Items};
UInt32 sPrim2Items[] = {0, 1, 2, 3};
SCapEnumData sPrim2 = {Count(sPrim2Items), 0, 0, sPrim2Items};
// Room for the longest Str255: a length byte and 255 characters.
unsigned char sCMProfileFileName[256] = {0};
UInt32 sAutoModeItems[] = {0, 1, 2};
SCapEnumData sAutoMode = {Count(sAutoModeItems), 0, 0, sAutoModeItems};
UInt32 sFilmModeItems[] = {0, 1, 2, 3, 4, 5, 6};
SCapEnumData sFilmMode = {Count(sFilmModeItems), 0, 0, sFilmModeItems};
// The values run downwards, so position 3 selects the value 0, not 3.
UInt32 sVexaCItems[] = {3, 2, 1, 0};
SCapEnumData sVexaC = {Count(sVexaCItems), 3, 3, sVexaCItems};
UInt32 sVexaGItems[] = {3, 2, 1, 0};
SCapEnumData sVexaG = {Count(sVexaGItems), 3, 3, sVexaGItems};
UInt32 sDoCalibration = 0;
UInt32 sHighSpeedIf = 0;
UInt32 sUseCustomGamma = 0;
UInt32 sCalibrationLess = 0;
UInt32 sMirror = 0;
// The four edges are doubles of eight bytes each, so their rows carry TWTY_DOUBLE and code that
// reads them must not assume a 32-bit word.
double sFrameTop = 0.0;
double sFrameLeft = 0.0;
double sFrameRight = 0.0;
double sFrameBottom = 0.0;
UInt32 sColorModeItems[] = {0, 1, 2, 3, 4, 5};
SCapEnumData sColorMode = {Count(sColorModeItems), 3, 3, sColorModeItems};
UInt32 sUIOffMode = 0;
UInt32 sColorDocument = 0;
UInt32 sPreviewTypeItems[] = {0, 1, 2};
SCapEnumData sPreviewType = {Count(sPreviewTypeItems), 1, 1, sPreviewTypeItems};
UInt32 sAutoToneAdjustment = 1;
UInt32 sAutoQuit = 0;
UInt32 sRemoveDustItems[] = {0, 1, 2, 3};
SCapEnumData sRemoveDust = {Count(sRemoveDustItems), 3, 3, sRemoveDustItems};
UInt32 sColorSettingItems[] = {0, 1, 2};
SCapEnumData sColorSetting = {Count(sColorSettingItems), 0, 0, sColorSettingItems};
UInt32 sNegaPosi = 0;
UInt32 sSingleScanMode = 0;
UInt32 sStadProcessing = 0;
// Same order as the FIX32 ranges, but plain integers: the row's type is TWTY_UINT32, so the
// conversion leaves it alone and F must not be used here.
UInt32 sScale[5] = {400, 25, 1, 100, 100};
UInt32 sCalibEveryScan = 0;
UInt32 sWhiteFrame = 1;
// With the items in this order, position 1 selects the value 0, so the mode is off by default.
UInt32 sHighQualityModeItems[] = {1, 0};
SCapEnumData sHighQualityMode = {Count(sHighQualityModeItems), 1, 1, sHighQualityModeItems};
UInt32 sTempColorSettingItems[] = {0, 1, 2};
SCapEnumData sTempColorSetting = {Count(sTempColorSettingItems), 0, 0, sTempColorSettingItems};
UInt32 sMultiResolution = 300;
UInt32 sMultiDescreen = 0;
UInt32 sCustomUnitsItems[] = {0, 1, 5};
SCapEnumData sCustomUnits = {Count(sCustomUnitsItems), 0, 0, sCustomUnitsItems};
UInt32 sStadAvailable = 0;
UInt32 sMoniter = 1;
// A whole profile record of 640 bytes: 512 bytes, then the 128-byte header that the settings
// record's converters swap.
unsigned char sCMMInputBook[640] = {0};
unsigned char sCMMOutput[640] = {0};
UInt32 sTempGBW_ColorSettingItems[] = {0, 1, 2};
SCapEnumData sTempGBW_ColorSetting = {Count(sTempGBW_ColorSettingItems), 0, 0, sTempGBW_ColorSettingItems};
UInt32 sBookResolution = 300;
UInt32 sBWResolution = 300;
UInt32 sApllyhighBit = 0;
// The size of a packed FSSpec: 2 bytes for the volume, 4 for the directory and 64 for the name
// with its length byte.
unsigned char sSoundFileSpec[70] = {0};
UInt32 sTelltoFinishSound = 0;
unsigned char sTempSpec[70] = {0};
UInt32 sPreviewCropTypeItems[] = {0, 1, 2};
SCapEnumData sPreviewCropType = {Count(sPreviewCropTypeItems), 0, 0, sPreviewCropTypeItems};
UInt32 sSilentMode = 0;
UInt32 sInputResolution = 0;
UInt32 sThumbnail = 1;

constexpr UInt8 RW = 0;
constexpr UInt8 RO = 1;
// The container type tells how a row's data pointer is to be read: OV points at the bare value, EN
// at an SCapEnumData, AR at an SCapArrayData and RG at five words.
constexpr TW_UINT16 OV = TWON_ONEVALUE;
constexpr TW_UINT16 EN = TWON_ENUMERATION;
constexpr TW_UINT16 AR = TWON_ARRAY;
constexpr TW_UINT16 RG = TWON_RANGE;

}  // namespace

// The data column accepts any pointer, so the compiler does not check it against the container and
// item types beside it. A wrong pairing would make the start-up conversion write through the wrong
// kind of pointer. A TWTY_FIX32 row needs data written with F, and other types must not use it.
SMakeCapParam sCapDesc[] = {
    {CAP_AUTOFEED, OV, TWTY_BOOL, &sAutoFeed, RW, HandleDoseNotSupport},
    {CAP_DEVICEONLINE, OV, TWTY_BOOL, &sDeviceOnline, RO, nullptr},
    {CAP_CLEARPAGE, OV, TWTY_BOOL, &sClearPage, RW, HandleDoseNotSupport},
    {CAP_DUPLEXENABLED, OV, TWTY_BOOL, &sDuplexEnabled, RW, HandleDoseNotSupport},
    {CAP_DUPLEX, OV, TWTY_UINT16, &sDuplex, RO, nullptr},
    {CAP_FEEDERALIGNMENT, OV, TWTY_UINT16, &sFeederAlignment, RO, nullptr},
    {CAP_FEEDERENABLED, OV, TWTY_BOOL, &sFeederEnabled, RW, HandleDoseNotSupport},
    {CAP_FEEDERLOADED, OV, TWTY_BOOL, &sFeederLoaded, RO, nullptr},
    {CAP_FEEDERORDER, OV, TWTY_UINT16, &sFeederOrder, RO, nullptr},
    {CAP_FEEDPAGE, OV, TWTY_BOOL, &sFeedPage, RW, HandleDoseNotSupport},
    {CAP_REWINDPAGE, OV, TWTY_BOOL, &sRewindPage, RW, HandleDoseNotSupport},
    {CAP_INDICATORS, OV, TWTY_BOOL, &sIndicators, RW, nullptr},
    {CAP_PAPERDETECTABLE, OV, TWTY_BOOL, &sPaperDetectable, RO, nullptr},
    {CAP_EXTENDEDCAPS, AR, TWTY_UINT16, &sExtendedCaps, RW, nullptr},
    {CAP_SUPPORTEDCAPS, AR, TWTY_UINT16, &sSupportedCaps, RW, nullptr},
    {CAP_XFERCOUNT, OV, TWTY_INT16, &sXferCount, RW, HandleXferCount},
    {CAP_UICONTROLLABLE, OV, TWTY_BOOL, &sUIControllable, RW, nullptr},
    {ICAP_BITDEPTH, EN, TWTY_UINT16, &sBitDepth, RW, HandleBitDepth},
    {ICAP_BITDEPTHREDUCTION, EN, TWTY_UINT16, &sBitDepthReduction, RW, nullptr},
    {ICAP_CUSTHALFTONE, AR, TWTY_UINT8, &sCustHalftone, RW, nullptr},
    {ICAP_EXPOSURETIME, OV, TWTY_FIX32, &sExposureTime, RW, nullptr},
    {ICAP_FLASHUSED, OV, TWTY_BOOL, &sFlashUsed, RW, nullptr},
    {ICAP_BITORDER, OV, TWTY_UINT16, &sBitOrder, RW, nullptr},
    {ICAP_COMPRESSION, OV, TWTY_UINT16, &sCompression, RW, nullptr},
    {ICAP_FRAMES, OV, TWTY_FRAME, &sFrames, RW, HandleFrames},
    {ICAP_BRIGHTNESS, RG, TWTY_FIX32, sBrightness, RW, nullptr},
    {ICAP_CONTRAST, RG, TWTY_FIX32, sContrast, RW, nullptr},
    {ICAP_GAMMA, OV, TWTY_FIX32, &sGamma, RW, nullptr},
    {ICAP_HIGHLIGHT, RG, TWTY_FIX32, sHighlight, RW, nullptr},
    {ICAP_SHADOW, RG, TWTY_FIX32, sShadow, RW, nullptr},
    {ICAP_THRESHOLD, RG, TWTY_FIX32, sThreshold, RW, nullptr},
    {ICAP_IMAGEFILEFORMAT, EN, TWTY_UINT16, &sImageFileFormat, RW, nullptr},
    {ICAP_LAMPSTATE, OV, TWTY_BOOL, &sLampState, RW, nullptr},
    {ICAP_LIGHTPATH, EN, TWTY_UINT16, &sLightPath, RW, nullptr},
    {ICAP_AUTOBRIGHT, OV, TWTY_BOOL, &sAutoBright, RW, nullptr},
    {ICAP_MAXFRAMES, OV, TWTY_UINT16, &sMaxFrames, RW, nullptr},
    {ICAP_MINIMUMWIDTH, OV, TWTY_FIX32, &sMinimumWidth, RO, nullptr},
    {ICAP_MINIMUMHEIGHT, OV, TWTY_FIX32, &sMinimumHeight, RO, nullptr},
    {ICAP_ORIENTATION, EN, TWTY_UINT16, &sOrientation, RW, nullptr},
    {ICAP_PHYSICALHEIGHT, OV, TWTY_FIX32, &sPhysicalHeight, RW, HandlePhysicalHeight},
    {ICAP_PHYSICALWIDTH, OV, TWTY_FIX32, &sPhysicalWidth, RW, HandlePhysicalWidth},
    {ICAP_PIXELFLAVOR, OV, TWTY_UINT16, &sPixelFlavor, RW, nullptr},
    {ICAP_PIXELTYPE, EN, TWTY_UINT16, &sPixelType, RW, HandlePixelType},
    {ICAP_PLANARCHUNKY, OV, TWTY_UINT16, &sPlanarChunky, RW, nullptr},
    {ICAP_SUPPORTEDSIZES, EN, TWTY_UINT16, &sSupportedSizes, RW, nullptr},
    {ICAP_UNITS, EN, TWTY_UINT16, &sUnits, RW, nullptr},
    {ICAP_XFERMECH, EN, TWTY_UINT16, &sXferMech, RW, nullptr},
    {ICAP_XNATIVERESOLUTION, EN, TWTY_FIX32, &sXNativeResolution, RW, nullptr},
    {ICAP_YNATIVERESOLUTION, EN, TWTY_FIX32, &sYNativeResolution, RW, nullptr},
    {ICAP_XRESOLUTION, RG, TWTY_FIX32, sXResolution, RW, nullptr},
    {ICAP_YRESOLUTION, RG, TWTY_FIX32, sYResolution, RW, nullptr},
    {ICAP_XSCALING, RG, TWTY_FIX32, sXScaling, RW, nullptr},
    {ICAP_YSCALING, RG, TWTY_FIX32, sYScaling, RW, nullptr},

    {0x83ED, EN, TWTY_UINT16, &sColorMatching, RW, HandleColorMatching},
    {0x8417, OV, TWTY_BOOL, &sFilterDescreen, RW, nullptr},
    {0x8418, OV, TWTY_BOOL, &sFilterUnsharp, RW, nullptr},
    {0x8414, OV, TWTY_BOOL, &sMultiScanMode, RW, nullptr},
    {0x8415, EN, TWTY_UINT16, &sPrim1, RW, HandlePrim1},
    {0x8416, EN, TWTY_UINT16, &sPrim2, RW, HandlePrim2},
    {0x8423, OV, TWTY_STR255, sCMProfileFileName, RO, HandleCMProfileFileName},
    {0x841C, EN, TWTY_UINT32, &sAutoMode, RW, nullptr},
    {0x841A, EN, TWTY_UINT16, &sFilmMode, RW, HandleFilmMode},
    {0x841D, EN, TWTY_UINT16, &sVexaC, RW, nullptr},
    {0x841E, EN, TWTY_UINT16, &sVexaG, RW, nullptr},
    {0x841B, OV, TWTY_BOOL, &sDoCalibration, RW, HandleDoCalibration},
    {0x8421, OV, TWTY_UINT16, &sHighSpeedIf, RW, HandleHighSpeedIf},
    {0x8420, OV, TWTY_BOOL, &sUseCustomGamma, RW, nullptr},
    {0x8422, OV, TWTY_BOOL, &sCalibrationLess, RW, HandleCalibrationLess},
    {0x8002, OV, TWTY_BOOL, &sMirror, RO, nullptr},
    {0x8016, OV, TWTY_DOUBLE, &sFrameTop, RO, nullptr},
    {0x8017, OV, TWTY_DOUBLE, &sFrameLeft, RO, nullptr},
    {0x8019, OV, TWTY_DOUBLE, &sFrameRight, RO, nullptr},
    {0x8018, OV, TWTY_DOUBLE, &sFrameBottom, RO, nullptr},
    {0x8001, EN, TWTY_UINT32, &sColorMode, RO, nullptr},
    {0x800A, OV, TWTY_BOOL, &sUIOffMode, RO, nullptr},
    {0x800E, OV, TWTY_BOOL, &sColorDocument, RO, nullptr},
    {0x800F, EN, TWTY_UINT16, &sPreviewType, RO, nullptr},
    {0x8010, OV, TWTY_BOOL, &sAutoToneAdjustment, RO, nullptr},
    {0x8011, OV, TWTY_BOOL, &sAutoQuit, RO, nullptr},
    {0x8012, EN, TWTY_UINT16, &sRemoveDust, RO, nullptr},
    {0x8013, EN, TWTY_UINT16, &sColorSetting, RO, nullptr},
    {0x8014, OV, TWTY_BOOL, &sNegaPosi, RO, nullptr},
    {0x8015, OV, TWTY_BOOL, &sSingleScanMode, RO, nullptr},
    {0x801A, OV, TWTY_BOOL, &sStadProcessing, RO, nullptr},
    {0x801C, RG, TWTY_UINT32, sScale, RO, nullptr},
    {0x801B, OV, TWTY_BOOL, &sCalibEveryScan, RO, nullptr},
    {0x801E, OV, TWTY_BOOL, &sWhiteFrame, RO, nullptr},
    {0x801F, EN, TWTY_BOOL, &sHighQualityMode, RO, nullptr},
    {0x8020, EN, TWTY_UINT16, &sTempColorSetting, RO, nullptr},
    {0x8021, OV, TWTY_UINT32, &sMultiResolution, RO, nullptr},
    {0x8022, OV, TWTY_BOOL, &sMultiDescreen, RO, nullptr},
    {0x8023, EN, TWTY_UINT16, &sCustomUnits, RO, nullptr},
    {0x802B, OV, TWTY_BOOL, &sStadAvailable, RO, nullptr},
    {0x802C, OV, TWTY_BOOL, &sMoniter, RO, nullptr},
    {0x802D, OV, TWTY_CMMPROFINFO, sCMMInputBook, RO, nullptr},
    {0x802E, OV, TWTY_CMMPROFINFO, sCMMOutput, RO, nullptr},
    {0x802F, EN, TWTY_UINT16, &sTempGBW_ColorSetting, RO, nullptr},
    {0x8030, OV, TWTY_UINT32, &sBookResolution, RO, nullptr},
    {0x8031, OV, TWTY_UINT32, &sBWResolution, RO, nullptr},
    {0x8025, OV, TWTY_BOOL, &sApllyhighBit, RO, nullptr},
    {0x8026, OV, TWTY_FSSPEC, sSoundFileSpec, RO, nullptr},
    {0x8027, OV, TWTY_BOOL, &sTelltoFinishSound, RO, nullptr},
    {0x8028, OV, TWTY_FSSPEC, sTempSpec, RO, nullptr},
    {0x8032, EN, TWTY_UINT16, &sPreviewCropType, RO, nullptr},
    {0x8033, OV, TWTY_BOOL, &sSilentMode, RO, nullptr},
    {0x8084, OV, TWTY_UINT32, &sInputResolution, RO, nullptr},
    {0x806D, OV, TWTY_BOOL, &sThumbnail, RO, nullptr},
};
// Known at compile time, so it is right even before the start-up code runs. A const at namespace
// scope is private to its file in C++ unless an earlier declaration makes it extern.
const UInt32 sNumOfCapDesc = Count(sCapDesc);

namespace {

// Converts in place and leaves no mark, so it must run exactly once on each word. A second pass
// would take the finished FIX32 bits for a float and destroy the value.
void ToFix32(UInt32* words, UInt32 count) {
  for (UInt32 i = 0; i < count; ++i) {
    float x;
    std::memcpy(&x, &words[i], sizeof x);
    words[i] = UTwHelper::Fix32ToWord(UTwHelper::FloatToFix32(x));
  }
}

// Runs once, when the framework is loaded and before any session.
struct SConvertDecimals {
  // Objects in one file are initialized in the order they are defined, so this one has to stay
  // below the data and the table. No such order holds between files: a global constructor
  // elsewhere must not count on converted values.
  SConvertDecimals() {
    for (SMakeCapParam& row : sCapDesc) {
      if (row.itemType != TWTY_FIX32) continue;
      switch (row.containerType) {
        case TWON_ONEVALUE: ToFix32(static_cast<UInt32*>(row.data), 1); break;
        // All five words are converted, the step and the current value included, since each was
        // written with F.
        case TWON_RANGE: ToFix32(static_cast<UInt32*>(row.data), 5); break;
        case TWON_ENUMERATION: {
          auto* e = static_cast<SCapEnumData*>(row.data);
          // Only the items are decimals. The count and the two positions stay plain integers.
          ToFix32(e->items, e->count);
          break;
        }
        // An array row of type TWTY_FIX32 would end up here unconverted. The table has none, and
        // adding one would need a case of its own.
        default: break;
      }
    }
    sSupportedCaps.count = Count(sSupportedCapsItems);
    sExtendedCaps.count = 0;
  }
} sConvertDecimals;

}  // namespace
