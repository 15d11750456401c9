// The class library's grey-appearance bevel button implementation: it draws the button's
// face, graphic, title and popup arrow itself in the ramp's greys, one drawing operation a
// part, so that implementations of its kind can replace single parts.
//
// The faces: normal, ramp 2 with white top and left and ramp 7 bottom and right edges inside
// a ramp 10 frame; pushed, ramp 8 inside a black frame; dimmed, ramp 2 inside a ramp 7 frame.
// Black and white, for ports that are not buffered and shallow panes (at most 3 bits): a
// black frame round white, black when pushed, and the frame in the grey pattern when dimmed.
// The graphic is centred in the frame: an icon suite of the icon size (16), a picture of its
// own size; the title is centred in the frame in the system font, below the graphic when
// there is one.
#pragma once
#include "Appearance.h"
#include "LBevelButton.h"
#include "LGAControlImp.h"
#include "LGAIconSuiteMixin.h"
#include "LGATitleMixin.h"

class LGABevelButtonImp : public LGAControlImp, public LGAIconSuiteMixin, public LGATitleMixin {
 public:
  LGABevelButtonImp(LControl* pane, UInt32 kind) : LGAControlImp(pane), mKind(kind) {}
  static LControlImp* Create(LControl* pane, UInt32 kind) { return new LGABevelButtonImp(pane, kind); }

  void Init(LControl* pane, SInt16 kind, ConstStr255Param title, ResIDT traits, SInt32 refCon) override;
  void SetTextTraitsID(ResIDT id) override { LGATitleMixin::SetTextTraitsID(id); }
  ResIDT GetTextTraitsID() const override { return LGATitleMixin::GetTextTraitsID(); }

  // In the order of the table of virtual operations.
  void DrawSelf() override;
  // 'cont' takes a ControlButtonContentInfo: the content type (and, for the resource kinds,
  // its resource id in the icon reference's place as a 16-bit number); the button redraws.
  void SetDataTag(SInt16 part, FourCharCode tag, Size size, void* data) override;
  // 'cont' the content type; 'mhnd' the menu (a MenuRef); 'mval' the current menu item (16
  // bits). Unknown tags answer nothing, size 0.
  void GetDataTag(SInt16 part, FourCharCode tag, Size size, void* data, Size* outSize) const override;
  // Black on ramp 2.
  void GetForeAndBackColors(RGBColor* outFore, RGBColor* outBack) const override;
  virtual void CalcLocalGraphicRect(Rect& outRect);
  virtual void CalcLocalTitleRect(Rect& outRect);
  // The icon transform for the state: disabled (1) when not enabled and active, selected
  // (0x4000) while pushed, none otherwise; with redraw, a changed graphic redraws at once.
  virtual void AdjustTransform(bool mouseInButton, bool redraw);
  virtual void DrawGraphic(SInt16 depth);
  virtual void DrawTitle(SInt16 depth);
  virtual void DrawPopupGlyph();
  virtual void DrawBevelButtonNormal();
  virtual void DrawBevelButtonPushed();
  virtual void DrawBevelButtonDimmed();
  virtual void DrawBevelButtonNormalColor();
  virtual void DrawBevelButtonPushedColor();
  virtual void DrawBevelButtonDimmedColor();
  // Erase the graphic's or the title's rectangle before one of them redraws alone.
  virtual void WipeGraphic();
  virtual void WipeTitle();

  // The button changed its state, value or title: its look follows.
  void StateChanged();
  void TitleChanged(ConstStr255Param title);
  SInt16 GetContentType() const { return mContentType; }

 protected:
  // The face for the state (pushed, normal or dimmed), then the graphic, the title and the
  // popup arrow at the depth.
  void DrawFace();
  void DrawContents(SInt16 depth);
  void DrawBevelButtonNormalBW();
  void DrawBevelButtonPushedBW();
  void DrawBevelButtonDimmedBW();
  // The theme's bevel button over the frame, on while the toggle is selected.
  void DrawThemeBevel(ThemeDrawState state);
  // Whether the black-and-white faces draw: a port that is not buffered and a shallow pane.
  bool DrawsBlackAndWhite() const;
  // The bit depth the pane draws at: the current port's, 32 (the screen's) for a port
  // without pixels of its own.
  SInt16 GetBitDepth() const;
  LBevelButton* GetButton() const { return static_cast<LBevelButton*>(mControlPane); }
  bool IsEnabledAndActive() const { return mControlPane->IsEnabled() && mControlPane->IsActive(); }
  // Erases the rectangle with the colours of the view the button lies on.
  void EraseWithSuperColors(const Rect& r) const;

  UInt32 mKind;
  SInt16 mContentType = kControlContentTextOnly;
  SInt16 mContentResID = 0;
};
