/*
 * Holds the constant rows behind the settings menus, counts them, and wraps each table in a TItem
 * view made from its pointer and count. Row order is menu order, so a row added or moved shifts
 * the positions after it. The size-code and paper-size tables are tied row by row and must be
 * edited in pairs. Including the header also gives these constants external linkage; a const at
 * namespace scope would otherwise be private to this file.
 */
#include "ItemTables.h"

// Works on a whole array, not on a pointer. The header declares the tables without a bound, so
// code elsewhere cannot apply sizeof to them and needs the exported counts.
#define KORA_COUNT(table) UInt32(sizeof(table) / sizeof((table)[0]))

const STemplateImageType sDefaultImageType[] = {
    {0, 3, 75, 17005, 1, ""},  {0, 3, 150, 17005, 2, ""}, {0, 3, 300, 17005, 3, ""}, {0, 1, 150, 17005, 4, ""},
    {0, 1, 300, 17005, 5, ""}, {0, 3, 360, 17005, 6, ""}, {0, 0, 300, 17005, 7, ""}, {0, 0, 300, 17005, 8, ""},
    {0, 0, 600, 17005, 9, ""}, {0, 0, 200, 17005, 10, ""}, {1, 3, 75, 17005, 11, ""},
};
const UInt32 sDefaultImageTypeCount = KORA_COUNT(sDefaultImageType);

// Grey 16-bit is not offered.
const EColorMode sColorModeTable[] = {kColorModeBW, kColorModeGray, kColorModeColor, kColorModeColorDoc,
                                      kColorModeColor48};
const UInt32 sColorModeTableCount = KORA_COUNT(sColorModeTable);

const UInt32 sResolutionTablePlat[] = {75, 100, 150, 200, 300, 400, 600, 1200};
const UInt32 sResolutionTablePlatCount = KORA_COUNT(sResolutionTablePlat);

// Rows run in step with the enum values, so position p holds value p - 1: position 4 is off.
const ERemoveDust sRemoveDustTable[] = {kRemoveDustHigh, kRemoveDustMiddle, kRemoveDustLow, kRemoveDustOff};
const UInt32 sRemoveDustTableCount = KORA_COUNT(sRemoveDustTable);

// Each code takes the paper size in the same row: code 1 stands sixth, and the sixth paper size is
// 9922 by 14032.
const UInt32 sSupportedSizeTable[] = {53, 16, 14, 24, 25, 1, 3, 0};
const UInt32 sSupportedSizeTableCount = KORA_COUNT(sSupportedSizeTable);
// Pairs with sPaperSizeTableJap in the same way: code 5 stands third and takes 6000 by 4205.
const UInt32 sSupportedSizeTableJap[] = {53, 7, 5, 16, 14, 13, 22, 24, 25, 2, 1, 3, 0};
const UInt32 sSupportedSizeTableJapCount = KORA_COUNT(sSupportedSizeTableJap);

// Letter is 10208 wide, as the host has always been told.
const SDim32 sPaperSizeTable[] = {
    {4252, 2600}, {4800, 7200}, {7200, 4800}, {6993, 9922}, {9922, 6993}, {9922, 14032}, {10208, 13200}, {10208, 14032},
};
const UInt32 sPaperSizeTableCount = KORA_COUNT(sPaperSizeTable);
const SDim32 sPaperSizeTableJap[] = {
    {4252, 2600}, {4205, 6000}, {6000, 4205},  {4725, 6993},  {6993, 4725},   {6000, 8410},   {8410, 6000},
    {6993, 9922}, {9922, 6993}, {8600, 12142}, {9922, 14032}, {10208, 13200}, {10208, 14032},
};
const UInt32 sPaperSizeTableJapCount = KORA_COUNT(sPaperSizeTableJap);

// Inches, centimetres, pixels.
const UInt32 sUnitsTable[] = {0, 1, 5};
const UInt32 sUnitsTableCount = KORA_COUNT(sUnitsTable);

// The glass only: film has no row.
const UInt32 sImageSource[] = {0};
const UInt32 sImageSourceCount = KORA_COUNT(sImageSource);

// One zero row that nothing writes.
const UInt32 sFilmTypeTable[1] = {};
const UInt32 sFilmTypeTableCount = KORA_COUNT(sFilmTypeTable);

// The last row switches the correction off.
const EVexaC sVexaCTable[] = {kVexaCHigh, kVexaCMiddle, kVexaCLow, kVexaCOff};
const UInt32 sVexaCTableCount = KORA_COUNT(sVexaCTable);
const EVexaG sVexaGTable[] = {kVexaGHigh, kVexaGMiddle, kVexaGLow, kVexaGOff};
const UInt32 sVexaGTableCount = KORA_COUNT(sVexaGTable);

// Built in this order when the framework loads.
const TItem<STemplateImageType> sDefaultImageTypeItems(sDefaultImageType, sDefaultImageTypeCount);
// The tables and counts are constant-initialised, so they are filled before any of these views is
// constructed.
const TItem<EColorMode> sColorModeItems(sColorModeTable, sColorModeTableCount);
const TItem<UInt32> sResolutionItemsPlat(sResolutionTablePlat, sResolutionTablePlatCount);
const TItem<ERemoveDust> sRemoveDustItems(sRemoveDustTable, sRemoveDustTableCount);
const TItem<UInt32> sSupportedSizeItems(sSupportedSizeTable, sSupportedSizeTableCount);
const TItem<UInt32> sSupportedSizeItemsJap(sSupportedSizeTableJap, sSupportedSizeTableJapCount);
const TItem<SDim32> sPaperSizeItems(sPaperSizeTable, sPaperSizeTableCount);
const TItem<SDim32> sPaperSizeJapItems(sPaperSizeTableJap, sPaperSizeTableJapCount);
const TItem<UInt32> sUnitsItems(sUnitsTable, sUnitsTableCount);
const TItem<UInt32> sImageSourceItems(sImageSource, sImageSourceCount);
const TItem<UInt32> sFilmTypeItems(sFilmTypeTable, sFilmTypeTableCount);
const TItem<EVexaC> sVexaCTableItems(sVexaCTable, sVexaCTableCount);
const TItem<EVexaG> sVexaGTableItems(sVexaGTable, sVexaGTableCount);
