// The tone page: brightness, contrast, gamma, points and curves of the colour and grey modes,
// panel 3 of the advanced panel view while it shows. As it stands it keeps the untouched
// settings: the default curve for the scan and the preview, no automatic tone.
#pragma once
#include <vector>

#include "CRefCount.h"
#include "Files.h"
#include "LListener.h"
#include "LView.h"
#include "Navigation.h"
#include "SToneInfo.h"

class CImage;
class CImageView;
class CLumiformUI;

class CPageTone : public LView, public LListener {
 public:
  static constexpr ClassIDT class_ID = FOUR_CHAR("PgTn");
  explicit CPageTone(LStream* stream) : LView(stream) {}
  static LPane* Create(LStream* stream) { return new CPageTone(stream); }

  static CLumiformUI* sMainUI;

  void ListenToMessage(MessageT message, void*) override { HandleToneFileMessage(message); }

  void Initialize() { ListenToToneFileButtons(); }
  // Both null: the main window's preview. GetTargetImage gives what was set.
  void SetTargetImage(CImage* image, CImageView* view) {
    mTargetImage = image;
    mTargetView = view;
  }
  void GetTargetImage(CImage** image, CImageView** view);
  EToneMode GetToneMode() { return kToneModeNone; }
  void SetToneMode(EToneMode) {}
  short GetActiveChannel() { return mChannel; }
  void UpdateToneInfo(short) {}
  void GetDefaultToneInfo(SToneInfo& info);
  // The page's default curve for all three tone curves and, when asked, all three histogram
  // curves; the tables are the page's.
  void GetToneCurve16(UInt16** c0, UInt16** c1, UInt16** c2, UInt16** h0, UInt16** h1, UInt16** h2);
  // Master, red, green, blue.
  void GetMonitorGamma(double* out);
  // The target image takes the page's histogram and tone curves; nothing while held off.
  void OnCalcToneCurve(unsigned char redraw);
  // No automatic tone yet: false, also in the capability 0x802B.
  bool CheckAutoTone(long width, long height, CImage*, CImageView*);
  void OnAutoTone() {}
  void OnAutoToneReset() {}
  bool AutoToneDisabled() { return mAutoToneDisabled.Get() > 0; }
  void OnAllReset() {}
  void UpdateHistogram(bool) {}
  void CheckHistogram() {}

  // The page's tone record (CPageToneRecord.cpp). The kind follows the colour mode of the
  // moment; a record is refused, false and nothing changed, unless it fits that mode, has
  // version 7 and point counts the curve editor can hold. Channel -1 keeps the current one.
  void GetToneInfo(SToneInfo& info);
  bool SetToneInfo(const SToneInfo& info, short channel, unsigned char noRecalc);
  // The settings compared, not the special curves, reciprocal gammas or tone mode.
  bool EqualToneInfo(const SToneInfo& info);
  static void GetToneInfoSwapHostToBig(SToneInfo* info);
  static void SetToneInfoSwapBigToHost(SToneInfo* info);
  // The last tone file saved or loaded; a name of length 0 means none.
  const FSSpec& GetLastAccSpec() const { return mLastAccSpec; }
  void SetLastAccSpec(const FSSpec& spec) { mLastAccSpec = spec; }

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

  // Raised by StDisableCalcTone and StDisableAutoTone.
  CRefCount* GetCalcToneDisableCount() { return &mCalcToneDisabled; }
  CRefCount* GetAutoToneDisableCount() { return &mAutoToneDisabled; }

 private:
  void MakeDefaultCurve();

  CImage* mTargetImage = nullptr;
  CImageView* mTargetView = nullptr;
  std::vector<UInt16> mCurve;
  short mChannel = 0;
  SToneInfo mToneInfo = {};
  bool mHasToneInfo = false;
  FSSpec mLastAccSpec = {};
  CRefCount mCalcToneDisabled;
  CRefCount mAutoToneDisabled;
};
