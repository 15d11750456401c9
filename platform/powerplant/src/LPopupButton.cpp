/*
 * Runs a control as a pop-up menu whose value is the number of the chosen item. Setting a menu
 * also resets the control's range, and tracking and drawing both read mMenu and mValue.
 */
#include "LPopupButton.h"

#include "LStream.h"
#include "UDrawingState.h"

LPopupButton::LPopupButton(LStream* stream) : LControl(stream) {
  SInt16 menuID = 0;
  *stream >> menuID;
  MenuRef menu = menuID ? GetMenu(menuID) : nullptr;
  if (!menu) menu = NewMenu(MENU_Unspecified, reinterpret_cast<ConstStr255Param>("\0"));
  // SetMacMenuH clips mValue to the item count, so a value of 3 would become 0 with an empty menu;
  // it is put back afterwards.
  const SInt32 value = mValue;
  SetMacMenuH(menu, true);
  mValue = value;
}

void LPopupButton::SetMacMenuH(MenuRef menu, bool owns) {
  LMenuController::SetMacMenuH(menu, owns);
  SetMenuMinMax();
}

MenuRef LPopupButton::GetEmptyMenuH() {
  // Goes with the library that made it.
  static const struct Holder {
    MenuRef menu = NewMenu(MENU_Unspecified, reinterpret_cast<ConstStr255Param>("\0"));
    ~Holder() { DisposeMenu(menu); }
  } empty;
  return empty.menu;
}

void LPopupButton::SetMenuMinMax() {
  const SInt32 count = CountMenuItems(mMenu);
  mMinValue = count ? 1 : 0;
  mMaxValue = count;
  if (mValue > count) mValue = count;
}

Boolean LPopupButton::TrackHotSpot(SInt16, Point, SInt16) {
  Rect f;
  CalcPortFrameRect(f);
  Point at = {f.bottom, f.left};
  PortToGlobalPoint(at);
  const SInt32 choice = PopUpMenuSelect(mMenu, at.v, at.h, SInt16(mValue));
  // The low word is the item and the high word the menu ID; 0x00800003 gives item 3, and 0 means
  // nothing was chosen.
  const SInt32 item = choice & 0xFFFF;
  if (!item) return false;
  SetValue(item);
  return true;
}

void LPopupButton::DrawSelf() {
  StColorPenState pen;
  Rect f;
  CalcPortFrameRect(f);
  ThemeButtonDrawInfo info = {ThemeState(mPushed), kThemeButtonOff, kThemeAdornmentNone};
  DrawThemeButton(&f, kThemePopupButton, &info, nullptr, nullptr, nullptr, 0);
  Str255 text;
  GetMenuItemText(mMenu, UInt16(mValue), text);
  Rect title;
  GetThemeButtonContentBounds(&f, kThemePopupButton, &info, &title);
  DrawControlTitleLeft(text, title, IsEnabled());
}
