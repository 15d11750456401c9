// The bevelled frame round the main window's preview: a sunken bevel with a one-pixel border
// and a grey interior, and a bordered picture pane ('Imge') with a drop shadow while its
// scroller ('ImgS') shows. Inactive or disabled, the bevel gives way to a plain grey border.
#pragma once
#include "LView.h"

class CPreviewFrame : public LView {
 public:
  static constexpr ClassIDT class_ID = FOUR_CHAR("PFrV");
  static constexpr PaneIDT kPicturePane = FOUR_CHAR("Imge");
  static constexpr PaneIDT kScrollerPane = FOUR_CHAR("ImgS");
  explicit CPreviewFrame(LStream* stream) : LView(stream) {}
  static LPane* Create(LStream* stream) { return new CPreviewFrame(stream); }

  // The colours the frame's subpanes draw on: black on ramp entry 5.
  void ApplyForeAndBackColors() const override;
  void GetForeAndBackColors(RGBColor* fore, RGBColor* back) const;

 protected:
  void ActivateSelf() override;
  void DeactivateSelf() override;
  void EnableSelf() override;
  void DisableSelf() override;
  void DrawSelf() override;
};
