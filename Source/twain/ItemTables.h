// The item lists of the settings menus: read-only 1-based views that turn a menu position into
// a setting value and back. A menu's rows stand in the order of its list, so menus never store
// positions. One home for the pages, the main window and the capability handlers.
//
// A supported-size list and the paper-size list of its variant are parallel: row i of the
// paper sizes (pixels at 1200 dpi) is the size of the code in row i. The regional pair serves
// a system whose language string reads "Japanese"; there codes 16 and 14 are postcards and
// code 5 is a photo, borrowed codes the host sees as they stand.
#pragma once
#include "CImage.h"
#include "CScanner.h"
#include "EColorMode.h"
#include "MacTypes.h"
#include "TItem.h"

// Dust removal: 0 to 2 switch it on, strongest first (the host sees 3 less the value), 3 is off.
enum ERemoveDust : UInt32 { kRemoveDustHigh = 0, kRemoveDustMiddle = 1, kRemoveDustLow = 2, kRemoveDustOff = 3 };

// Width, then height.
struct SDim32 {
  SInt32 width;
  SInt32 height;
};

// A template image type: a flag, a colour mode, a resolution, and its name as a string list
// entry, with a buffer for a name of its own.
struct STemplateImageType {
  UInt32 flag;
  UInt32 colorMode;
  UInt32 resolution;
  UInt32 listID;
  UInt32 index;
  char name[256];
};

extern const STemplateImageType sDefaultImageType[];
extern const UInt32 sDefaultImageTypeCount;
extern const EColorMode sColorModeTable[];
extern const UInt32 sColorModeTableCount;
extern const UInt32 sResolutionTablePlat[];
extern const UInt32 sResolutionTablePlatCount;
extern const ERemoveDust sRemoveDustTable[];
extern const UInt32 sRemoveDustTableCount;
extern const UInt32 sSupportedSizeTable[];
extern const UInt32 sSupportedSizeTableCount;
extern const UInt32 sSupportedSizeTableJap[];
extern const UInt32 sSupportedSizeTableJapCount;
extern const SDim32 sPaperSizeTable[];
extern const UInt32 sPaperSizeTableCount;
extern const SDim32 sPaperSizeTableJap[];
extern const UInt32 sPaperSizeTableJapCount;
extern const UInt32 sUnitsTable[];
extern const UInt32 sUnitsTableCount;
extern const UInt32 sImageSource[];
extern const UInt32 sImageSourceCount;
extern const UInt32 sFilmTypeTable[];
extern const UInt32 sFilmTypeTableCount;
extern const EVexaC sVexaCTable[];
extern const UInt32 sVexaCTableCount;
extern const EVexaG sVexaGTable[];
extern const UInt32 sVexaGTableCount;

extern const TItem<STemplateImageType> sDefaultImageTypeItems;
extern const TItem<EColorMode> sColorModeItems;
extern const TItem<UInt32> sResolutionItemsPlat;
extern const TItem<ERemoveDust> sRemoveDustItems;
extern const TItem<UInt32> sSupportedSizeItems;
extern const TItem<UInt32> sSupportedSizeItemsJap;
extern const TItem<SDim32> sPaperSizeItems;
extern const TItem<SDim32> sPaperSizeJapItems;
extern const TItem<UInt32> sUnitsItems;
extern const TItem<UInt32> sImageSourceItems;
extern const TItem<UInt32> sFilmTypeItems;
extern const TItem<EVexaC> sVexaCTableItems;
extern const TItem<EVexaG> sVexaGTableItems;
