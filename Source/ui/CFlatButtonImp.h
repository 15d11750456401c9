// The flat button's drawing: the grey-appearance bevel button's, with the faces, the graphic
// rectangle, the icon transform and the wipes replaced, and icon references (content type
// 132) drawn here: the normal, hover or third icon of the button, centred at its icon size.
// The pushed face and a selected toggle's wipe are the background darkened by 40 % (black
// blended at 0x6666).
#pragma once
#include "LGABevelButtonImp.h"

class CFlatButton;

class CFlatButtonImp : public LGABevelButtonImp {
 public:
  CFlatButtonImp(LControl* pane, UInt32 kind) : LGABevelButtonImp(pane, kind) {}
  static LControlImp* Create(LControl* pane, UInt32 kind) { return new CFlatButtonImp(pane, kind); }

  void DrawSelf() override;
  // 'cont' with an icon reference: it becomes the normal icon, drawn at once.
  void SetDataTag(SInt16 part, FourCharCode tag, Size size, void* data) override;
  // 'mhnd' gives nothing; 'mval' the current menu item, 16 bits.
  void GetDataTag(SInt16 part, FourCharCode tag, Size size, void* data, Size* outSize) const override;
  // Black on white.
  void GetForeAndBackColors(RGBColor* outFore, RGBColor* outBack) const override;
  void CalcLocalGraphicRect(Rect& outRect) override;
  void AdjustTransform(bool mouseInButton, bool redraw) override;
  void DrawGraphic(SInt16 depth) override;
  void DrawBevelButtonNormalColor() override;
  void DrawBevelButtonPushedColor() override;
  void DrawBevelButtonDimmedColor() override;
  void WipeGraphic() override;
  void WipeTitle() override;
  virtual void DrawIconRef(SInt16 depth);

 private:
  CFlatButton* GetFlatButton() const;
  // Edges: top and left in one colour, bottom and right in another, the top-right and
  // bottom-left pixels in a third.
  static void DrawEdges(const Rect& f, const RGBColor& topLeft, const RGBColor& bottomRight, const RGBColor& corner);
  // In an offscreen for the rectangle: the superview's background, then the darkening.
  void WipeDarkened(const Rect& r, bool darken);
};
