// The scan-flow table and the holder of its current row. A row says, for one kind of read
// (preview or scan under one colour-matching mode) and a set of output pixel types, what the
// device does in hardware and which steps the software applies afterwards. The part that
// starts a read makes the row of its key current; the controller, the scanner object, the
// scan thread and the preview pipeline then read the words of that row.
//
// A key that finds no row (film keys, and the pixel types a kind has no row for) leaves no
// current row: readers must treat that as a request the driver cannot serve (kErrNoScanFlow),
// never read through it. 16-bit grey scans of kinds 6 and 8 fall back on a row of their own
// (kScanFlowGray16Fallback): the scanner reads 48-bit colour and keeps the green sample.
#pragma once
#include <cstdint>

#include "MacTypes.h"

// Flow kinds: previews 0-2 and scans 6-8 by colour-matching mode; multiple-document scans 9, 10.
constexpr uint32_t kFlowPreview = 0;
constexpr uint32_t kFlowScan = 6;
constexpr uint32_t kFlowMultiScan0 = 9;
constexpr uint32_t kFlowMultiScan2 = 10;

// Output pixel-type bits of a row's mask and of a key.
constexpr uint32_t kFlowMaskColor24 = 1;
constexpr uint32_t kFlowMaskColor48 = 2;
constexpr uint32_t kFlowMaskGray8 = 16;
constexpr uint32_t kFlowMaskGray16 = 32;
constexpr uint32_t kFlowMaskBW = 4096;

// Scan pixel formats asked from the device (word 5).
constexpr uint32_t kFlowFormatColor24 = 0;
constexpr uint32_t kFlowFormatColor48 = 1;
constexpr uint32_t kFlowFormatGray8 = 2;
constexpr uint32_t kFlowFormatGray16 = 3;
constexpr uint32_t kFlowFormatLineArt = 4;

// The error of a read whose settings have no scan flow.
constexpr short kErrNoScanFlow = paramErr;

struct SScanFlow {
  uint32_t flowKind;        // 0
  uint32_t film;            // 1: the film light path
  uint32_t pixelTypeMask;   // 2: output pixel types served
  uint32_t deviceMasking;   // 3: 0 in every row
  uint32_t device2ndGamma;  // 4: 1 linear, 2 gamma 1.8, 3 monitor gamma
  uint32_t scanFormat;      // 5
  uint32_t degamma;         // 6: 0 none, 1 default 8-bit, 3 default 16-bit, 4 1 / monitor gamma
  uint32_t softMasking;     // 7
  uint32_t toneCurves;      // 8: 0 none; 3 the fixed gamma-1.8 curve
  uint32_t colorToGray;     // 9: 2 the green sample alone
  uint32_t convertBW;       // 10: the ESFConvertBW mode, 0 none
};
static_assert(sizeof(SScanFlow) == 11 * sizeof(uint32_t), "a scan-flow row is eleven words");

// The look-up key: the mask holds the one bit of the output pixel type.
struct SFlowHeader {
  uint32_t flowKind;
  uint32_t film;
  uint32_t pixelTypeMask;
};

extern const SScanFlow sScanFlow[];
extern const uint32_t sNumOfScanFlow;
extern const SScanFlow kScanFlowGray16Fallback[2];  // kinds 6 and 8

// The mask bit of a pixel-type (colour-mode) setting 0-5; 0 for any other.
uint32_t FlowMaskOfColorMode(uint32_t colorMode);
// The colour-matching setting (0-2; any other counts as 0) whose rows serve a pixel type:
// matching is a colour operation, so grey and black and white under setting 1 take setting 2.
uint32_t FlowColorSetting(uint32_t colorSetting, uint32_t colorMode);

class CScanFlow {
 public:
  // Deletes the object that was current and becomes the current one, with no current row.
  CScanFlow();
  ~CScanFlow();
  CScanFlow(const CScanFlow&) = delete;
  CScanFlow& operator=(const CScanFlow&) = delete;

  static CScanFlow* GetScanFlow() { return sCurrent; }

  // The first row, in table order, whose kind and film equal the key's and whose mask shares
  // a bit with the key's; then the 16-bit grey fallback; null when none fits.
  const SScanFlow* Get(const SFlowHeader& key) const;
  // Makes the answer of Get the current row, null included, and answers it.
  const SScanFlow* Change(const SFlowHeader& key);
  const SScanFlow* GetCurrent() const { return mCurrent; }

 private:
  const SScanFlow* mCurrent = nullptr;
  static CScanFlow* sCurrent;
};
