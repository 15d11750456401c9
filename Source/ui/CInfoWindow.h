// The information window: the settings of the coming scan as rows of a label and a value,
// grouped by separator lines, built at run time and grown to fit them. The layout gives the
// window's width and, in its user constant, the width of the label column.
#pragma once
#include "CLFWindow.h"
#include "LPeriodical.h"
#include "TArray.h"

class LSeparatorLine;
class LStaticText;

// One row; a label "(-" makes a separator line.
struct SItemInfo {
  Str63 label;
  Str63 value;
};
static_assert(sizeof(SItemInfo) == 128, "an information row is 128 bytes");

class CInfoWindow : public CLFWindow, public LPeriodical {
 public:
  static constexpr ClassIDT class_ID = FOUR_CHAR("IfoW");
  static constexpr SInt16 kMargin = 12;

  CInfoWindow(const SWindowInfo& info, LCommander* super);
  ~CInfoWindow() override;
  static LWindow* Create(const SWindowInfo& info, LCommander* super) { return new CInfoWindow(info, super); }

  // Lays the rows out from the top, the window as tall as they are.
  void SetupInfo(const TArray<SItemInfo>& items);
  void PutInfoStr(ConstStringPtr label, ConstStringPtr value);
  void PutSeparator();
  LStaticText* CreateStaticTextControl(const Rect& frame, ConstStringPtr text);
  LSeparatorLine* CreateSeparatorControl(const Rect& frame);
  // A text wider than its pane gets one more line, never more; the pane's height.
  void AdjustTextFrame(LStaticText* pane, long& outHeight);
  // Close (Command-W) hides the window, which has no commander above it; it goes at the next
  // idle pass, after the key's attachments (which it owns) have run.
  Boolean ObeyCommand(CommandT command, void* ioParam) override;
  void SpendTime(const EventRecord& event) override;
  // The window's content in the middle of the main screen below the menu bar.
  void CenterOnMainScreen();

  SInt16 GetLabelWidth() const { return mLabelWidth; }
  SInt16 GetNextTop() const { return mNextTop; }

 private:
  void GrowBy(SInt16 height);
  void SetHeight(SInt16 height);
  void CenterOn(const Rect& area);

  SInt16 mTextWidth;
  SInt16 mSeparatorHeight = 3;
  SInt16 mLabelWidth;
  SInt16 mLabelHeight = 16;
  SInt16 mValueWidth;
  SInt16 mValueHeight = 16;
  SInt16 mNextTop = kMargin;
};
