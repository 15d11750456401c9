// The correction page, panel 2 of the advanced panel view: descreen, unsharp mask, dust
// removal, calibration before every scan, colour restoration, grain correction, calibration
// now and the preferences. It keeps no setting of its own: each control writes its capability
// at once and brings the main window's images up to date where the preview shows the effect.
// It also carries the preferences between the capabilities and the preferences window.
#pragma once
#include "CImage.h"
#include "LListener.h"
#include "LView.h"
#include "SPrefsData.h"

class CLumiformUI;

class CPageDev : public LView, public LListener {
 public:
  static constexpr ClassIDT class_ID = FOUR_CHAR("PgDv");
  static constexpr ResIDT kListenerLinks = 131;
  static constexpr ResIDT kPrefsLayout = 133;
  static constexpr MessageT msg_ApplyPrefs = FOUR_CHAR("APre");
  explicit CPageDev(LStream* stream) : LView(stream) {}
  static LPane* Create(LStream* stream) { return new CPageDev(stream); }

  static CLumiformUI* sMainUI;

  void ListenToMessage(MessageT message, void* ioParam) override;
  // Sets every control from the capabilities; during the main window's set-up it shows and
  // posts nothing.
  virtual void Initialize();
  virtual void OnCalibration();
  virtual void GetPrefsData(SPrefsData& record);
  // True when the colour settings changed.
  virtual bool OnApplyPreferences(const SPrefsData& record);

  void OnFilterDescreen(long value, bool warn);
  void OnFilterUnSharp(long value, bool warn, bool force);
  // Positions are rows of the matching item table; a position that is no row leaves the
  // capability as it is.
  void OnRemoveDust(long position);
  void OnColorSetting(EColorSetting setting);
  void OnCalibrateEveryScan(long value);
  void OnVexaC(long position);
  void OnVexaG(long position);
  void OnPreferences();

 protected:
  void FinishCreateSelf() override;
};
