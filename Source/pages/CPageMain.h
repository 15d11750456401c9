// The advanced page: colour mode, paper size, resolution, units, scale and the sizes of the
// crop, panel 1 of the advanced panel view. It keeps no settings of its own: every choice goes
// at once into the capabilities, so what it shows is what the next preview and scan read. Its
// controls are linked to it through the listener list 130.
#pragma once
#include "EColorMode.h"
#include "LListener.h"
#include "LView.h"
#include "MacTypes.h"
#include "TItem.h"
#include "TRect.h"

class CImage;
class CImageValue;
class CLumiformUI;
struct SConfParam;
struct SDim32;

class CPageMain : public LView, public LListener {
 public:
  static constexpr ClassIDT class_ID = FOUR_CHAR("PgMi");
  static constexpr ResIDT kListenerLinks = 130;
  static constexpr short MENU_StdColorModeForCIS = 16024;
  static constexpr short MENU_StdColorModeForCCD = 16025;
  static constexpr short MENU_ColorModeForCIS = 16022;
  static constexpr short MENU_ColorModeForCCD = 16023;

  explicit CPageMain(LStream* stream);
  static LPane* Create(LStream* stream) { return new CPageMain(stream); }

  static CLumiformUI* sMainUI;
  // The colour modes without 48-bit colour.
  static const TItem<EColorMode> sStdColorModeItems;

  void ListenToMessage(MessageT message, void* ioParam) override;

  void Initialize();
  void EnterAdvanceMode();
  // False when the user kept the paper size, refusing the switch.
  bool LeaveAdvanceMode();
  // The main view's crop, or the preview area when the crop is empty, as lengths whose pixels
  // are at the scan resolution; the index is not looked at.
  virtual void GetImageValue(CImageValue& width, CImageValue& height, long index);
  virtual void OnImageSource(long, bool, unsigned char) {}
  virtual void OnColorMode(long index, unsigned char fromUser);
  virtual void OnResolution(long index, unsigned char);
  // 1 when the typed resolution was refused.
  virtual unsigned char OnResolutionEdit(unsigned char showError);
  virtual void OnResetMultipleCrop() {}
  virtual bool IgnoreDrawCropSize();
  virtual bool AutoToneAvailable(CImage*);
  virtual void DoApllyColorMenu(unsigned char apply);
  virtual void ScaleAdjust();

  void AdjustColorMode();
  void StatusColorMode();
  void OnPaperSize(long index, unsigned char apply, unsigned char resetTone, unsigned char clearCrop);
  void OnUnits(long index);
  const TItem<EColorMode>* GetColorModeItems() const { return mColorModeItems; }
  const TItem<UInt32>* GetResolutionItems() const { return mResolutionItems; }
  // Nothing calls it: the next OnResolution then runs even for the row already selected.
  void SetResolutionItems(const TItem<UInt32>* items);

  // Row 17 of the resolution table: every value from its first to its second entry, above
  // that only the further entries; with a maximum, the first entry up to it.
  static bool IsValidResolution(long dpi, long max);
  static void ShowResolutionError(const long* max);

  void UpdateScaleValue(long percent);
  long GetScaleValue();
  // The scale goes into the capability, the field 'aSca' and the arrows 'arSc'.
  void OnScaleArrow(long percent, bool keepTarget);
  // 1 when the typed scale was refused.
  unsigned char OnScaleEdit(unsigned char showError, unsigned char selectAll);
  // 1 when the typed output size was refused; otherwise it sets the scale.
  unsigned char OnPrintSizeEdit(long paneId, unsigned char showError);
  void SetScaleMax();

  void DrawCropSize(const CImageValue& width, const CImageValue& height);
  void StatusNum(const CImageValue& width, const CImageValue& height);
  // Bytes of the output image of that input size in the colour mode, at the scale (0 the
  // current one).
  uint64_t GetCurrentImageSize(const CImageValue& width, const CImageValue& height, unsigned long scale);

  void OnCropChanged(const TRect<double>&) {}
  void OnKeepProportions(long, bool) {}

 protected:
  void FinishCreateSelf() override;

 private:
  void OnConfirmDescriptor(SConfParam* param);
  void SetColorMenu(bool standard);

  const TItem<EColorMode>* mColorModeItems;
  const TItem<UInt32>* mResolutionItems;
  const TItem<SDim32>* mPaperSizeItems;
  const TItem<UInt32>* mSupportedSizeItems;
  UInt8 mResolutionListChanged = 0;
};
