// The tone page of the colour and grey modes, panel 3 of the advanced panel view while it
// shows: brightness and contrast, gamma, black, middle and white points, or a custom curve,
// each per channel (0 master, 1 red, 2 green, 3 blue), in the four panels of 'TnPn'. The
// settings become three 65536-entry tone curves and three histogram curves that the target
// image (the preview, or a crop's image) takes with the page's tone record. Split by concern:
//   CPageTone.cpp          construction, panels, messages, the change cycle and the curves
//   CPageToneControls.cpp  the fields, sliders, arrows and histogram control of the panels
//   CPageToneAuto.cpp      automatic tone, the histogram and point picking
//   CPageToneRecord.cpp    the tone record, built from the page and applied to it
//   CPageToneFile.cpp      the tone files and their dialogs
#pragma once
#include <cstdint>
#include <vector>

#include "CMessageHandler.h"
#include "CRefCount.h"
#include "Files.h"
#include "LListener.h"
#include "LView.h"
#include "Navigation.h"
#include "SToneInfo.h"
#include "TRect.h"
#include "ToneCurve.h"

class CCurveEditView;
class CGammaView;
class CHistControl;
class CImage;
class CImageView;
class CLFEditText;
class CLumiformUI;
class LMultiPanelView;
struct SConfParam;

class CPageTone : public LView, public LListener, public CMessageHandler {
 public:
  static constexpr ClassIDT class_ID = FOUR_CHAR("PgTn");
  // Deferred messages: recompute the tone, recompute the histogram, the tone changed.
  enum { kMsgCalcTone = 1100, kMsgCalcHistogram = 1101, kMsgToneChanged = 1102 };
  static constexpr ResIDT kCommonControls = 132;
  static constexpr UInt16 kFirstPanel = 134, kLastPanel = 137;
  static constexpr size_t kCurveEntries = 65536;
  static constexpr PaneIDT kChannelPopup = FOUR_CHAR("TnCn"), kSpecialPopup = FOUR_CHAR("TnSC");
  // Master, red, green, blue.
  static constexpr double kDefaultGamma[4] = {1.8, 1.0, 1.0, 1.0};

  explicit CPageTone(LStream* stream);
  ~CPageTone() override;
  static LPane* Create(LStream* stream) { return new CPageTone(stream); }

  static CLumiformUI* sMainUI;

  void ListenToMessage(MessageT message, void* ioParam) override;
  void HandleMessage(long message, unsigned long p1, unsigned long p2) override;
  void HideSelf() override;

  void Initialize();
  // Both null: the main window's preview. GetTargetImage resolves what is unset.
  void SetTargetImage(CImage* image, CImageView* view) {
    mTargetImage = image;
    mTargetView = view;
  }
  void GetTargetImage(CImage** image, CImageView** view);
  EToneMode GetToneMode() const;
  void SetToneMode(EToneMode mode);
  short GetActiveChannel() const { return mChannel; }

  // The record of the page's settings, and a record applied back; false (nothing changed)
  // for a record that does not fit the colour mode.
  void GetToneInfo(SToneInfo& info);
  bool SetToneInfo(const SToneInfo& info, short channel, unsigned char noRecalc);
  void UpdateToneInfo(short channel);
  void GetDefaultToneInfo(SToneInfo& info);
  // The settings compared, not the special curves, reciprocal gammas or tone mode.
  bool EqualToneInfo(const SToneInfo& info);
  static void GetToneInfoSwapHostToBig(SToneInfo* info);
  static void SetToneInfoSwapBigToHost(SToneInfo* info);

  // Tone files (CPageToneFile.cpp): 'ToSa' and 'ToLo'. Dialog errors other than a cancel are
  // raised; file errors show -20019, a refused record -20018.
  void OnToneSaveButton();
  void OnToneLoadButton();
  // The page hears 'ToSa' and 'ToLo'; true when the message was one of them.
  void ListenToToneFileButtons();
  bool HandleToneFileMessage(MessageT message);
  // The open dialog's filter: folders, files of sSupportFileType and names ending in '.' and
  // sSupportFileExtension (exact case) are shown.
  static Boolean ToneFileFilter(AEDesc* item, void* info, void* context, short filterMode);
  // A save-dialog event procedure that nothing installs: the proposed name is selected up to
  // its last '.', at the start and after each key that leaves the whole name selected.
  static void ToneSaveEventProc(NavEventCallbackMessage selector, NavCBRec* params, void* context);
  static Str15 sSupportFileExtension;
  static OSType sSupportFileType;

  // The page's curves (owned by it); null histogram outputs build no histogram curves.
  void GetToneCurve16(UInt16** r, UInt16** g, UInt16** b, UInt16** hr, UInt16** hg, UInt16** hb);
  // The same from a record instead of the page; a null record is the page.
  void GetToneCurve16(const void* record, UInt16** r, UInt16** g, UInt16** b, UInt16** hr, UInt16** hg, UInt16** hb);
  // Master, red, green, blue.
  void GetMonitorGamma(double* out);
  void OnCalcToneCurve(unsigned char redraw);
  void OnCalcTone();

  // Automatic tone, the histogram and point picking.
  bool CheckAutoTone(long width, long height, CImage* image, CImageView* view);
  void OnAutoTone();
  void OnAutoToneReset();
  void OnAllReset();
  bool AutoToneDisabled() const { return mAutoToneDisabled.Get() > 0; }
  void UpdateHistogram(bool clear);
  void OnCalcHistogram();
  void CheckHistogram();
  void CalcHistogram(const TRect<double>& area, bool clear);
  void OnBlackButton();
  void OnMiddleButton();
  void OnWhiteButton();
  void OnPointChanging(Point* point);
  void OnPointSelected(const TRect<double>& area);

  // Resets.
  void ResetTone(short channel, bool all);
  void OnReset();
  void ToneAllReset();

  const FSSpec& GetLastAccSpec() const { return mLastAccSpec; }
  void SetLastAccSpec(const FSSpec& spec) { mLastAccSpec = spec; }

  // Raised by StDisableCalcTone, StDisableSetTone and StDisableAutoTone.
  CRefCount* GetCalcToneDisableCount() { return &mCalcToneDisabled; }
  CRefCount* GetSetToneDisableCount() { return &mSetToneDisabled; }
  CRefCount* GetAutoToneDisableCount() { return &mAutoToneDisabled; }

  // The settings as they stand, per channel.
  UInt32 GetBrightness(short c) const { return mBrightness[c & 3]; }
  UInt32 GetContrast(short c) const { return mContrast[c & 3]; }
  double GetGamma(short c) const { return mGamma[c & 3]; }
  double GetReciprocalGamma(short c) const { return mReciprocalGamma[c & 3]; }
  UInt32 GetBlackPoint(short c) const { return mBlack[c & 3]; }
  UInt32 GetMiddlePoint(short c) const { return mMiddle[c & 3]; }
  UInt32 GetWhitePoint(short c) const { return mWhite[c & 3]; }
  UInt16 GetSpecialCurve(short c) const { return mSpecialCurve[c & 3]; }
  UInt16 GetShownPanel() const { return mShownPanel; }

 protected:
  void FinishCreateSelf() override;

 private:
  // The tone parameters with the curve points they were made from.
  struct SPageToneParam {
    SToneParam param;
    SInt16 count[4];
    Point points[4][15];
  };

  // Gammas are kept to two decimals, rounded.
  static double RoundTo2(double value);
  void MakeDefaultParam();
  void GetToneParam(SPageToneParam& param, long entries);
  static bool EqualToneParam(const SPageToneParam& a, const SPageToneParam& b);
  void BuildToneCurves(SPageToneParam& param, bool histogram);
  void PostToneChange();
  void SendToneChange();
  void PostCalcTone();
  void SwitchPanel(UInt16 layout);
  void ToneModeChanged();
  void OnToneChannel(SInt32 value);
  void UpdateControls();
  void RecomputeCurve();
  void RecomputeChannel(short channel, bool redraw);
  void CalcCurveFromBC(short channel, bool redraw);
  void CalcCurveFromGamma(short channel, bool redraw);
  void CalcCurveFromBlackMiddleWhite(short channel, bool redraw);
  void OnConfirmDescriptor(SConfParam* param);
  void EndPicking();
  bool IsPicking() const;

  // Setters of the change cycle: with now the preview curve is made at once, else once at idle.
  void SetBrightnessContrast(short channel, UInt32 brightness, UInt32 contrast, bool now, bool redraw);
  void SetGamma(short channel, double value, bool isReciprocal, bool now, bool redraw);
  void SetBlackMiddleWhitePoint(short channel, UInt32 black, UInt32 middle, UInt32 white, bool now, bool redraw);
  UInt32 SetBlackPoint(short channel, UInt32 value, bool report, bool update);
  UInt32 SetMiddlePoint(short channel, UInt32 value, bool report, bool update);
  UInt32 SetWhitePoint(short channel, UInt32 value, bool report, bool update);

  // The controls (CPageToneControls.cpp).
  void OnBrightnessContrast();
  void OnBrightnessArrow(SInt32 value);
  void OnContrastArrow(SInt32 value);
  bool OnBrightnessField(CLFEditText* field, bool report, bool brightness);
  void UpdateBCControls(short channel);
  void OnGamma();
  void OnGammaMGArrow(SInt32 value);
  void OnGammaLFArrow(SInt32 value);
  void OnGammaArrow(PaneIDT arrows, PaneIDT field, SInt32 value, double stored);
  bool OnGammaField(CLFEditText* field, bool report, bool reciprocal);
  void UpdateGammaControls(short channel);
  void OnPointArrow(int which, SInt32 value);
  bool OnPointField(CLFEditText* field, bool report, int which);
  void OnHistValueChanged(MessageT message, const unsigned char* level);
  void OnHistChanged();
  void UpdateBlackMiddleWhiteControls(short channel, bool rebase);
  void OnSpecialToneCurve(SInt32 value);
  void OnCustomCurve();
  void LoadHistControl(short channel);

  CImage* mTargetImage = nullptr;
  CImageView* mTargetView = nullptr;
  LMultiPanelView* mPanels = nullptr;
  CCurveEditView* mCurveEdit = nullptr;
  CHistControl* mHistControl = nullptr;
  CGammaView* mGammaViews[3] = {};
  SInt16 mChannel = 0;
  TPoint<long> mTitleOffset;
  long mTitleWidth = 0, mTitleHeight = 0;
  std::vector<UInt16> mBuffers[7];  // tone r, g, b; histogram r, g, b; the default curve
  UInt32 mBrightness[4], mContrast[4];
  double mGamma[4], mReciprocalGamma[4];
  UInt32 mBlack[4], mMiddle[4], mWhite[4];
  UInt16 mSpecialCurve[4];
  UInt16 mShownPanel = kFirstPanel;
  FSSpec mLastAccSpec = {};
  CRefCount mCalcToneDisabled;
  CRefCount mSetToneDisabled;
  CRefCount mAutoToneDisabled;
  SPageToneParam mDefaultParam = {};
  SPageToneParam mLastParam = {};
  // The histogram curves were built for the last parameters too.
  bool mLastHasHistogram = false;
};
