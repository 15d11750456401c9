// Numbers as localized text and back.
//
//   GetLocalizedDecPointChar   the decimal point of the system script
//   StrToDouble                a length-prefixed number text, optionally with that point
//   DoubleToStr                a number with a fixed count of decimals and that point
//   CutZero                    trailing zero decimals (and a bare point) dropped
//
// Texts are read by the Script Manager with the number-parts table of the framework's
// resource 'NoPt' 200, whose decimal point is '.': a localized point is first replaced by
// '.'. Numbers written are first cut to their decimals (toward zero), then printed, and the
// '.' is replaced by the localized point.
#pragma once
#include "MacTypes.h"

constexpr ResType kNumberPartsResType = FOUR_CHAR("NoPt");
constexpr short kNumberPartsResID = 200;

unsigned char GetLocalizedDecPointChar();
// Throws the Resource Manager's error (-192 when it reports none) without the 'NoPt' resource.
double StrToDouble(const unsigned char* text, unsigned char localized);
void DoubleToStr(double value, unsigned char* text, short decimals);
// For texts written by DoubleToStr; texts without the localized point stay as they are.
void CutZero(unsigned char* text);
