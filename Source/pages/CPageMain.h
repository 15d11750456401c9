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
class CImageView;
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
  virtual void SetImageValue(const CImageValue& width, const CImageValue& height, long index);
  virtual void OnImageSource(long, bool, unsigned char) {}
  virtual void OnColorMode(long index, unsigned char fromUser);
  virtual void OnResolution(long index, unsigned char);
  // 1 when the typed resolution was refused.
  virtual unsigned char OnResolutionEdit(unsigned char showError);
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
  // A crop size in pixels of the shown image.
  void DrawCropSize(double width, double height);
  void StatusNum(const CImageValue& width, const CImageValue& height);
  // Bytes of the output image of that input size in the colour mode, at the scale (0 the
  // current one).
  uint64_t GetCurrentImageSize(const CImageValue& width, const CImageValue& height, unsigned long scale);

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

  // ---- crop size, proportions and multiple crop (CPageMainCrop.cpp)
 public:
  // The largest area that may be scanned at dpi: the paper size cut to the bed; the mode and
  // the image do not change it.
  virtual void GetMaxAreaSize(EColorMode mode, unsigned long dpi, double* width, double* height,
                              TRect<double>* area, CImage* image);
  // A crop size in pixels of the view's image as output lengths, held between the minimum and
  // the maximum; no crop gives the maximum.
  void CalcCropSize(double width, double height, CImageValue* outWidth, CImageValue* outHeight, CImageView* view);
  // False for a typed size beyond the maximum or below the shown minimum; one typed as the
  // shown minimum becomes the exact minimum.
  bool CheckInputRange(unsigned char widthEdited, CImageValue& width, CImageValue& height);
  // 1 when the typed size was refused.
  unsigned char OnImageSizeEdit(long paneId, unsigned char showError);
  // Moves the edges of the view's crop that the field names; false, changing nothing, when
  // the crop would leave the area.
  bool SetCropWH(unsigned char widthField, double pixels, CImageView* view, unsigned char broadcast);
  // Grows a crop below the minimum; true when it did.
  bool CorrectMinCropSize(double width, double height);
  // A crop as large as the maximum becomes the whole preview frame.
  void AdjustMaximumCrop(const CImageValue& width, const CImageValue& height);
  void OnCropChanged(const TRect<double>& rect);
  void OnCropChanging(const TRect<double>& rect);
  void OnKeepProportions(long on, unsigned char setIcon);
  virtual void OnMultipleCrop();
  virtual void OnResetMultipleCrop();
  virtual void OnEndMultiCrop();
  void SelectMultiCropModeColorType();
  virtual void SetMultiCropModeColorType();
};
