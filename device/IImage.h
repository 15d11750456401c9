// The controller's image path and the tables in its memory: sample format, line geometry
// registers (pixel window, line length, scan length, resolution), per-pixel shading, the gamma
// tables in static memory, and the backup record that survives from one use of the driver to
// the next.
//
// Memory (addresses in 32-byte units, set from register 05h by the controller object): shading
// {u16 dark, u16 gain} per pixel per channel; the backup record at 10B0h (512 bytes:
// identification string, 0, data); scan data from 1100h. The gamma memory holds 256 u16 per
// channel at words 0, 256 and 512. Words go least significant byte first; a read of memory
// delivers two bytes before the data.
#pragma once
#include "UsbScan.h"

constexpr UInt16 kBackupAddress = 0x10B0;
constexpr UInt16 kScanDataAddress = 0x1100;
constexpr UInt32 kBackupBytes = 512;
constexpr UInt32 kGammaEntries = 256;
constexpr UInt32 kMemoryLeadingBytes = 2;

extern SInt32 ShadingPixelShift;
// The identification string of the backup record (at most 20 characters).
extern char bModelName[21];

class IImage : public virtual UsbScan {
 public:
  IImage();
  ~IImage();

  // 1 or 0 unless noted.
  int SetColorDepth(SInt32 depth);
  UInt8 ColorDepth() const { return mColorDepth; }
  float BytesPerPixel() const { return mBytesPerPixel; }
  UInt32 CalcImageRawDataLen(UInt32 pixels, SInt32 depth) const;
  int SetWordPerLine(UInt32 n, UInt8 depth);
  int GetAvailableDataLen(UInt32* bytes);
  int SetScanMargin(UInt16 start, UInt16 end);
  int SetScanLength(UInt32 lines);
  int SetScanResolution(UInt16 dpi);
  void SetLineDifference(UInt8 lines) { mLineDifference = lines; }
  SInt32 GetLineDifference(SInt32 yResolution) const;
  void SetMaxSize(UInt16 width, UInt16 length) {
    mMaxWidth = width;
    mMaxLength = length;
  }
  UInt16 GetMaxScanWidth() const { return mMaxWidth; }
  UInt16 GetMaxScanLength() const { return mMaxLength; }
  UInt16 GetMinScanWidth() const { return 128; }
  UInt16 GetMinScanLength() const { return 128; }
  void SetBeginPixelOffset(UInt16 pixels) { mBeginPixelOffset = pixels; }
  int EnableShading(SInt32 on);
  int EnableGamma(SInt32 on);
  int DisableGamma() { return EnableGamma(0); }
  int GammaOpe(SInt32 on);
  int SetScanWindow(const void*) { return 0; }
  int SetPageSize(SInt32) { return 0; }

  // Shading. A channel outside 1-3 gives 0 without a transfer, and so does a channel whose
  // sources were never handed over.
  int SetShaddingBuffPtr(const UInt16* whiteRed, UInt32 count, const UInt16* whiteGreen, UInt32 count2,
                         const UInt16* whiteBlue, UInt32 count3, const UInt16* dark, UInt32 count4);
  int SetShaddingData(UInt8 channel);
  int SetWhiteShaddingData(UInt8 channel);
  int SetBlackShaddingData(UInt8 channel);
  int SetDefaultShadding();
  int SetShaddingDummy3Data(const UInt16* gains, const UInt16* darks, UInt16 n);
  int GetShaddingDummy3Data(UInt16* gains, UInt16* darks, UInt16 n);
  // Test patterns and raw transfers (no part of the driver calls them). The span is the one
  // the default shading covers at address 0: (optical resolution / 600) x 5400 entries for
  // each of the three channels. Results are those of the transfers.
  // The span with entry i = {dark i, unity gain}.
  int SetShaddingDummyData();
  // The span alternating {5555h, AAAAh} and {AAAAh, 5555h}, from entry 0.
  int SetShaddingDummy2Data();
  // The span of neutral entries {0, unity}, unity by register 06h (SetDefaultShadding writes
  // 2000h whatever it holds).
  int CreateDefaultShadding();
  // n entries read from address 0, split into darks and gains.
  int GetShaddingData(UInt16* darks, UInt16* gains, UInt32 n);
  // The gain of entry n counted from address 0; the rest of its 32-byte unit is kept.
  int SetPixelGain(UInt32 entry, UInt16 gain);
  // n raw bytes written at, or read from, a memory address (32-byte units); a read drops the
  // two bytes every memory read leads with.
  int SetDebugDummyData(UInt16 address, const UInt8* data, UInt32 n);
  int GetDebugDummyData(UInt16 address, UInt8* data, UInt32 n);
  UInt16 ShadingUnity() const;

  // Gamma in static memory: channel 1, 2, 3 at words 0, 256, 512.
  int SetGammaTable(SInt32 channel, const UInt8* table, UInt16 n);
  int GetGammaTable(SInt32 channel, UInt8* table, UInt16 n);
  // Gamma in buffer memory at the gamma table addresses.
  int SetGammaTable(SInt32 channel, const UInt16* table, UInt32 n);
  int GetGammaTable(SInt32 channel, UInt16* table, UInt32 n);
  int SetDefaultGamma();
  int GetDefaultGamma();
  int SetDummyGamma();

  // 0, 101 or 155.
  int ClearScannerBackupData();
  int SetScannerBackupData(const UInt8* data, UInt16 n);
  int GetScannerBackupData(UInt8* data, UInt16 n);

  int CreateLineBuffer(SInt32 lines);
  int ReadImageLine(UInt8* buffer, UInt32 n);

 protected:
  enum class ShadingPart { Both, Gain, Dark };
  int WriteShading(UInt8 channel, ShadingPart part);
  int WriteGammaSRAM(SInt32 channel, const UInt8* bytes, UInt32 n);
  UInt32 DefaultShadingEntries() const;
  // The default span at address 0 with entry i = entry(i).
  template <class Entry>
  int WriteShadingSpan(Entry entry);

  UInt32 mStaggered;
  UInt8 mLineDifference;
  UInt8 mColorDepth;
  UInt8 mDummyPixels;
  UInt8* mLineBuffer;
  float mBytesPerPixel;
  UInt16 mMaxWidth;
  UInt16 mMaxLength;
  UInt16 mBeginPixelOffset;
  UInt32 mBytesPerLine;
  UInt32 mBytesLeft;
};
