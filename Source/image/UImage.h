// Static operations on bands of pixels and on the tables that go with them.
#pragma once
#include <cstdint>

#include "ToneCurve.h"

class UImage {
 public:
  UImage() = delete;

  // Tone curves (UImage.cpp). The curves made are 16-bit tables of 256 or 65536 entries;
  // points is a bending-point record of the device parameter database, or null.
  static void GetDefaultParam(SToneParam* param);
  static void GetDefaultToneCurve(unsigned short* red, unsigned short* green,
                                  unsigned short* blue, void* points);
  // Throws the Memory Manager's error when its work arrays cannot be had, paramErr for a
  // number of entries outside 2 .. 65536. A null output is not written.
  static void MakeToneCurve(SToneParam& param, unsigned short* red, unsigned short* green,
                            unsigned short* blue, long entries, void* points);
  static void MakeToneCurve(SToneParam& param, unsigned char* red, unsigned char* green,
                            unsigned char* blue, void* points);
  static void CurveFromBCG(unsigned char* curve, unsigned char brightness,
                           unsigned char contrast, double gamma, void* points);
  static void CurveFromBlackMiddleWhite(unsigned char* curve, unsigned long black,
                                        unsigned long middle, unsigned long white, void* points);
  // The record {u32 count, u32 skipped, count pairs (x, y)} as the module's bending points.
  static KunekuneData& TranslateWDParam(void* points);
};
