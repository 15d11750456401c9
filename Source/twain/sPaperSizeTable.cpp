/*
 * Holds four tables paired by position: code 53 stands first, so its size is 4252 x 2600. Code 0
 * ends each list with the largest width and height of its rows, 10208 x 14032.
 */
#include "sPaperSizeTable.h"

const UInt16 sSupportedSizeTable[kNumOfPaperSizes] = {53, 16, 14, 24, 25, 1, 3, 0};
const SPaperSize sPaperSizeTable[kNumOfPaperSizes] = {
    {4252, 2600}, {4800, 7200}, {7200, 4800}, {6993, 9922}, {9922, 6993}, {9922, 14032}, {10208, 13200}, {10208, 14032},
};

const UInt16 sSupportedSizeTableJap[kNumOfPaperSizesJap] = {53, 7, 5, 16, 14, 13, 22, 24, 25, 2, 1, 3, 0};
const SPaperSize sPaperSizeTableJap[kNumOfPaperSizesJap] = {
    {4252, 2600}, {4205, 6000}, {6000, 4205},  {4725, 6993},  {6993, 4725},   {6000, 8410},   {8410, 6000},
    {6993, 9922}, {9922, 6993}, {8600, 12142}, {9922, 14032}, {10208, 13200}, {10208, 14032},
};
