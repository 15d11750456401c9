// Colour rows (resolution 2) and grey rows (1): masking records of 0x38 bytes (flags 0x3,
// 0x30 for 16 bits) and second base gamma records (0x8, 0x80 the custom-gamma variant), all
// 16-bit words; then the tone record of the second file, taken as stored.
#include "sDDParam.h"

const SDDParam sDDParam[] = {
    {0x10000005, 0, 2, 0, 0x3, 16060, 6, 0x0, 0x38, 1},
    {0x10000005, 0, 2, 0, 0x8, 16060, 6, 0x38, 0x60000, 1},
    {0x10000005, 0, 1, 0, 0x3, 16060, 6, 0x60038, 0x38, 1},
    {0x10000005, 0, 1, 0, 0x8, 16060, 6, 0x60070, 0x20000, 1},
    {0x10000005, 0, 2, 0, 0x30, 16060, 6, 0x80070, 0x38, 1},
    {0x10000005, 0, 2, 0, 0x80, 16060, 6, 0x800a8, 0x60000, 1},
    {0x10000005, 0, 1, 0, 0x30, 16060, 6, 0xe00a8, 0x38, 1},
    {0x10000005, 0, 1, 0, 0x80, 16060, 6, 0xe00e0, 0x20000, 1},
    {0x10000001, 0, 0, 0, 0x10000, 16060, 3, 0x0, 0x80, 0},
};
const UInt32 sNumOfTargetDDP = sizeof sDDParam / sizeof sDDParam[0];
