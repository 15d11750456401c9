// A popup button: its value is the item of its menu on show; a click tracks the menu and a
// chosen item becomes the value (broadcast). Without a menu resource it has the class
// library's empty menu.
#pragma once
#include "LControl.h"
#include "LMenuController.h"

constexpr ResIDT MENU_Unspecified = -12345;

class LPopupButton : public LControl, public LMenuController {
 public:
  static constexpr ClassIDT class_ID = FOUR_CHAR("popb");
  // Layout data after the control's: i16 menu resource id.
  explicit LPopupButton(LStream* stream);

  // The limits follow the menu: 1 to its item count.
  void SetMacMenuH(MenuRef menu, bool owns = false) override;
  // The class library's empty menu: one menu of no items, shared, owned by no popup.
  static MenuRef GetEmptyMenuH();
  void SetMenuMinMax();
  SInt16 GetCurrentMenuItem() const override { return SInt16(mValue); }

 protected:
  Boolean TrackHotSpot(SInt16 hotSpot, Point where, SInt16 modifiers) override;
  void HotSpotResult(SInt16) override {}
  void DrawSelf() override;
};
