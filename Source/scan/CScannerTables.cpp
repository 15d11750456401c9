// The scanner object's constant tables, in the order they are described.
#include "CScanner.h"

// Each row's count must equal the values listed, since the rest of the ten slots are zero-filled:
// key 17 has five real entries and five zeros behind them. Keys run 0 to 19 in row order.
const SDefaultDPI CScanner::sDefaultDPI[kDefaultResModes] = {
    {0, 1, {75}},    {1, 1, {300}},   {2, 1, {300}},   {3, 1, {300}},
    {4, 1, {600}},   {5, 1, {300}},   {6, 1, {2400}},  {7, 1, {2400}},
    {8, 1, {2400}},  {9, 1, {2400}},  {10, 1, {1200}}, {11, 1, {75}},
    {12, 1, {150}},  {13, 1, {300}},  {14, 1, {150}},  {15, 1, {300}},
    {16, 1, {1200}}, {17, 5, {25, 2400, 4800, 7200, 9600}}, {18, 1, {1200}}, {19, 1, {300}},
};

// Width and height are pixels at the row's resolution: 2552 by 3508 at 300 dpi is about 8.5 by
// 11.7 inches.
const SCropSize CScanner::sCropSizeTable[4] = {
    {0, 300, 48, 48},
    {1, 300, 2552, 3508},
    {2, 300, 12, 12},
    {3, 300, 10000, 10000},
};

// Bounds ascend and the -1 row comes last to catch the rest, so 1200 is matched before the
// unbounded 1200 by 2400.
const SScanResolution CScanner::sScanResolutions[6] = {
    {1, 75, 75, 75}, {1, 150, 150, 150}, {1, 300, 300, 300}, {1, 600, 600, 600}, {1, 1200, 1200, 1200}, {1, -1, 1200, 2400},
};

const SScanResolution CScanner::sPrimResolutions[4] = {
    {1, 300, 300, 300}, {1, 600, 600, 600}, {1, 1200, 1200, 1200}, {1, -1, 1200, 2400},
};

const SScanResolution CScanner::sPrimIrResolutions[3] = {
    {3, 600, 600, 600}, {3, 1200, 1200, 1200}, {3, -1, 2400, 2400},
};

// Mask 3 on the last row makes it the only one for film, at any dpi; reflective requests reach its
// zeros above 600.
const SScanResolution CScanner::sDescreenResolutions[3] = {
    {1, 150, 600, 300}, {1, 600, 600, 600}, {3, -1, 0, 0},
};

const SScanResolution CScanner::sDescreenOutputResolutions[5] = {
    {1, 150, 150, 150}, {1, 200, 200, 200}, {1, 300, 300, 300}, {1, 600, 600, 600}, {3, -1, 0, 0},
};

// Pointer and count are separate variables, so redirecting one means changing the other with it.
const SScanResolution* CScanner::sTargetScanResolutions = CScanner::sScanResolutions;
unsigned long CScanner::sNumOfTargetScanResolutions = 6;
const SScanResolution* CScanner::sTargetPrimResolutions = CScanner::sPrimResolutions;
unsigned long CScanner::sNumOfTargetPrimResolutions = 4;
