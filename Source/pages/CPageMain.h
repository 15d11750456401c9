// The advanced page: resolution, colour mode, sizes and scale of advanced mode, panel 1 of the
// advanced panel view. As it stands it keeps the scale in its field and the capability, gives
// the main view's crop as the input size, and agrees to every mode switch.
#pragma once
#include "LListener.h"
#include "LView.h"
#include "TRect.h"

class CImage;
class CImageValue;
class CLumiformUI;

class CPageMain : public LView, public LListener {
 public:
  static constexpr ClassIDT class_ID = FOUR_CHAR("PgMi");
  explicit CPageMain(LStream* stream) : LView(stream) {}
  static LPane* Create(LStream* stream) { return new CPageMain(stream); }

  static CLumiformUI* sMainUI;

  void ListenToMessage(MessageT, void*) override {}

  void Initialize() {}
  void EnterAdvanceMode() {}
  bool LeaveAdvanceMode() { return true; }
  // The main view's crop, or the preview area when the crop is empty, as lengths whose pixels
  // are at the scan resolution.
  virtual void GetImageValue(CImageValue& width, CImageValue& height, long);
  // Bytes of the output image of that input size at the output resolution and scale.
  uint64_t GetCurrentImageSize(const CImageValue& width, const CImageValue& height, unsigned long colorMode);
  void DrawCropSize(const CImageValue&, const CImageValue&) {}
  void OnCropChanged(const TRect<double>&) {}
  // The scale goes into the capability and the field 'aSca'.
  void OnScaleArrow(long percent, bool);
  void UpdateScaleValue(long) {}
  void OnKeepProportions(long, bool) {}
  virtual void OnColorMode(long, unsigned char) {}
  void AdjustColorMode() {}
  void StatusColorMode() {}
  virtual void OnResetMultipleCrop() {}
  virtual bool AutoToneAvailable(CImage*) { return false; }
};
