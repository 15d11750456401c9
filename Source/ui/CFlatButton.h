// The icon button of the tool palettes: a bevel button that lies flat on its background,
// raises a one-pixel edge while the mouse is over it, sinks and darkens while pushed and
// dims when disabled. Its icons come from the icon database: a normal one, one while the
// mouse is over it, and a third one for that state while private capability 0x806D is 0.
// It always draws through the implementation 'iFbt' (CFlatButtonImp).
//   'fBut': the bevel button's data, then u16 options, i16 normal icon id, i16 hover icon
//   id, i16 icon size (1: 32 x 32, else 16 x 16), i16 third icon id (0: none, each).
#pragma once
#include "Icons.h"
#include "LBevelButton.h"
#include "LPeriodical.h"

class CFlatButton : public LBevelButton, public LPeriodical {
 public:
  static constexpr ClassIDT class_ID = FOUR_CHAR("fBut");
  static constexpr ClassIDT kImpClassID = FOUR_CHAR("iFbt");
  CFlatButton(LStream* stream, ClassIDT impID);
  static LPane* Create(LStream* stream) { return new CFlatButton(stream, kImpClassID); }

  // Follows the mouse on every event.
  void SpendTime(const EventRecord& event) override;

  bool IsHover() const { return mHover; }
  IconRef GetNormalIcon() const { return mNormalIcon; }
  void SetNormalIcon(IconRef icon) { mNormalIcon = icon; }
  IconRef GetHoverIcon() const { return mHoverIcon; }
  IconRef GetThirdIcon() const { return mThirdIcon; }
  SInt16 GetIconSize() const { return mIconSize; }

  // The edge colours of the hover and pushed faces.
  const RGBColor mHoverHighlight = {0xFFFF, 0xFFFF, 0xFFFF};
  const RGBColor mHoverCorner = {0xBBBB, 0xBBBB, 0xBBBB};
  const RGBColor mHoverShadow = {0x8888, 0x8888, 0x8888};
  const RGBColor mPushedShadow = {0x9999, 0x9999, 0x9999};
  const RGBColor mPushedCorner = {0x7777, 0x7777, 0x7777};
  const RGBColor mPushedDarkEdge = {0x5555, 0x5555, 0x5555};

 protected:
  void FinishCreateSelf() override { StartRepeating(); }

 private:
  UInt16 mOptions = 0;
  bool mHover = false;
  IconRef mNormalIcon = nullptr;  // the icon database's, as the other two
  IconRef mHoverIcon = nullptr;
  SInt16 mIconSize = 0;
  IconRef mThirdIcon = nullptr;
};
