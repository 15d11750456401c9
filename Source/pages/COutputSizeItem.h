// An output size: width and height (1/1200 inch, or pixels at 300 dpi when the unit is 5),
// the unit it is shown in, and whether it is turned against its descriptor.
#pragma once
#include "CSimItem.h"

class COutputSizeItem : public CSimItem {
 public:
  explicit COutputSizeItem(const SSimItemDesc& desc);

  double GetWidth() const { return mWidth; }
  double GetHeight() const { return mHeight; }
  void SetWidth(double width) { mWidth = width; }
  void SetHeight(double height) { mHeight = height; }
  unsigned long GetUnits() const { return mUnits; }
  void SetUnits(unsigned long units) { mUnits = UInt32(units); }
  bool GetSwapMode() const { return mSwapped; }
  void SwapWH();
  void ResetSwapWH();
  bool IsCustomItem() const { return mID & 0x04000000; }
  bool IsFreeCropItem() const { return mID & 0x08000000; }

  // Width and height as the descriptor has them, whatever the orientation now.
  void Flatten(SSimItemDesc* desc) const override;

 private:
  bool mSwapped = false;
  double mWidth;
  double mHeight;
  UInt32 mUnits;
};
