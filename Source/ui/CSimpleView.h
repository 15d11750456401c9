// A white panel with a coloured, tab-shaped title band at its top, a coloured strip at its
// bottom and a soft two-step shadow, its title in bold white on the tab; washed out when
// inactive or disabled. Offered for layouts; nothing registers it.
//   'SimV': the view's data, then u16 red, green, blue of the title colour, pstr title.
#pragma once
#include "LView.h"

class CSimpleView : public LView {
 public:
  static constexpr ClassIDT class_ID = FOUR_CHAR("SimV");
  explicit CSimpleView(LStream* stream);
  static LPane* Create(LStream* stream) { return new CSimpleView(stream); }

  // The title; neither redraws.
  StringPtr GetDescriptor(Str255 out) const override;
  void SetDescriptor(ConstStr255Param text) override;
  // Black on white.
  void ApplyForeAndBackColors() const override;

  // The local frame less 2 pixels at the right and bottom, for the shadow.
  void CalcFrameRect(Rect& out) const;
  // Each fills the region: the tab with the strip under it, the white content, the rounded
  // bottom strip, and the three together.
  void CalcTitleRegion(RgnHandle rgn) const;
  void CalcContentRegion(RgnHandle rgn) const;
  void CalcBottomFrameRegion(RgnHandle rgn) const;
  void CalcSimpleViewRegion(RgnHandle rgn) const;
  // The tab's width: the title's in bold, and 60.
  SInt16 GetTabWidth() const;

 protected:
  void DrawSelf() override;
  void DrawTitle();
  void ActivateSelf() override;
  void DeactivateSelf() override;
  void EnableSelf() override;
  void DisableSelf() override;

 private:
  Str255 mTitle = {0};
  RGBColor mTitleColor = {0, 0, 0};
};
