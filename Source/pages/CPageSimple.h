// The simple page: image source, purpose and output size of simple mode, panel 1 of the
// simple panel view. As it stands it offers the free crop only; its Preview and Scan buttons
// ('Prev', 'SScn') broadcast the window's preview and scan messages.
#pragma once
#include "CMessageHandler.h"
#include "LListener.h"
#include "LView.h"
#include "MacMemory.h"
#include "TRect.h"

class CLumiformUI;
class COutputSizeItem;
class CPurposeItem;
struct SMultiParam;

class CPageSimple : public LView, public LListener, public CMessageHandler {
 public:
  static constexpr ClassIDT class_ID = FOUR_CHAR("PgSi");
  explicit CPageSimple(LStream* stream) : LView(stream) {}
  static LPane* Create(LStream* stream) { return new CPageSimple(stream); }

  static CLumiformUI* sMainUI;

  void ListenToMessage(MessageT, void*) override {}
  void HandleMessage(long, unsigned long, unsigned long) override {}

  // The window hears the page's Preview and Scan buttons.
  void Initialize();
  void InitializeSetting() {}
  void EnterSimpleMode(bool) {}
  // The switch may always happen; no default crop is asked for.
  bool LeaveSimpleMode(bool*) { return true; }
  // The free crop: no fixed output size.
  bool GetOutputDimension(bool pixels, double& width, double& height);
  bool IsRatioFixedMode() { return false; }
  bool IsAvailAspectRatio() { return false; }
  bool ResetOutputSizeItem(bool, bool) { return false; }
  void OnOutputSizeItem(long, unsigned char, unsigned char) {}
  void SetCropAfterAdjustingRatio(TRect<double>, unsigned char) {}
  void SetSimpleDefaultCrop(unsigned char, CPurposeItem*, COutputSizeItem*) {}
  void DoApplyMultiSetting(const SMultiParam&) {}
  void GetUIInfo(Handle) {}
  void GetUIInfoSwapHostToBig(Handle) {}
  void SetUIInfoSwapBigToHost(char*) {}
  void SetUIInfo(char*) {}
};
