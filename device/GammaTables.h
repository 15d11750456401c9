// The controller's gamma tables made from the framework's 16-bit curves.
//
// Entry points: CheckGammaType, MakeGamma_ofIncMode, MakeGamma_ofDecMode, ChangeGamma,
// CreateLinearGamma.
//
// A framework curve has 65536 entries, the output for each 16-bit input. The controller's table
// has 256 entries, one per 8-bit output level k, holding the input at which the output reaches
// k: for an increasing curve the smallest such input, for a decreasing one the largest. Two
// flags per channel describe the ends: Z when the dark end's output is not 0 (t[0] then holds
// that output level and the first levels are reached at once), FF when the bright end stays
// below 65535 (t[255] then holds the last level reached, the levels above it never are). The
// gamma control register carries the flags of the last converted curves.
#pragma once
#include "MacTypes.h"

constexpr UInt32 kCurveEntries = 65536;

// The controller tables of the three channels, as the next scan loads them.
extern UInt16 GammaRTable[256], GammaGTable[256], GammaBTable[256];
extern UInt8 api_GmmDecFlag, api_GmmZR, api_GmmZG, api_GmmZB, api_GmmFFR, api_GmmFFG, api_GmmFFB;

// 0 with the direction and the two end flags; 161 when the curve changes direction.
SInt32 CheckGammaType(const UInt16* curve, bool* decreasing, bool* z, bool* ff);
void MakeGamma_ofIncMode(const UInt16* curve, UInt16* table, bool z, bool ff);
void MakeGamma_ofDecMode(const UInt16* curve, UInt16* table, bool z, bool ff);
// Channel 1 red, 2 green, 3 blue; 0 or 161 (the tables and flags then stay as they were).
SInt32 ChangeGamma(const UInt16* curve, UInt16* table, SInt32 channel);
// 256 entries i x 256.
void CreateLinearGamma(UInt16* table);
// 2^bits entries i.
void CreateLinearGamma(UInt16* table, SInt32 bits);
