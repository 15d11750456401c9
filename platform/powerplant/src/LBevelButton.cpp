/*
 * Connects a button pane to the implementation that draws its bevel, and decides what a click
 * means. Value, title and activation changes are passed on to the implementation, and tracking
 * moves it between pushed and released. A finished click opens the menu if there is one, else
 * flips a toggle, else just broadcasts.
 */
#include "LBevelButton.h"

#include "LGABevelButtonImp.h"
#include "LStream.h"
#include "Menus.h"

LBevelButton::LBevelButton(LStream* stream, ClassIDT impID) : LControlPane(stream, impID, FOUR_CHAR("bevl")) {
  SInt16 contentType = 0, resID = 0, traits = 0, menuID = 0;
  Str255 title;
  *stream >> mBehaviour >> contentType >> resID >> traits >> menuID;
  // The title lies after the five numbers in the stream, so the order of these reads is the
  // layout's format.
  stream->ReadPString(title);
  if (menuID != 0) mMenu = GetMenu(menuID);
  if (mMenu) mMenuItem = 1;
  if (LGABevelButtonImp* imp = GetBevelImp()) {
    imp->Init(this, SInt16(mBehaviour), title, traits, 0);
    ControlButtonContentInfo content = {};
    content.contentType = contentType;
    content.u.resID = resID;
    imp->SetDataTag(0, kControlContentTag, Size(sizeof content), &content);
  }
}

LBevelButton::~LBevelButton() {
  if (mMenu) DisposeMenu(mMenu);
}

LGABevelButtonImp* LBevelButton::GetBevelImp() const { return dynamic_cast<LGABevelButtonImp*>(mControlImp); }

void LBevelButton::SetValue(SInt32 value) {
  LControl::SetValue(value);
  if (LGABevelButtonImp* imp = GetBevelImp()) imp->StateChanged();
}

void LBevelButton::SetDescriptor(ConstStr255Param text) {
  if (LGABevelButtonImp* imp = GetBevelImp()) imp->TitleChanged(text);
}

StringPtr LBevelButton::GetDescriptor(Str255 out) const {
  if (LGABevelButtonImp* imp = GetBevelImp()) return imp->GetTitle(out);
  return LControlPane::GetDescriptor(out);
}

void LBevelButton::HotSpotAction(SInt16, Boolean inside, Boolean wasInside) {
  // Tracking calls this on every pass; only a crossing of the edge needs a redraw.
  if (inside == wasInside) return;
  if (LGABevelButtonImp* imp = GetBevelImp()) imp->AdjustTransform(inside, false);
  Draw(nullptr);
}

void LBevelButton::DoneTracking(SInt16, Boolean) {
  if (LGABevelButtonImp* imp = GetBevelImp()) imp->AdjustTransform(false, false);
}

void LBevelButton::HotSpotResult(SInt16) {
  if (mMenu) {
    Rect f;
    CalcPortFrameRect(f);
    Point at = {f.bottom, f.left};
    PortToGlobalPoint(at);
    const SInt32 chosen = PopUpMenuSelect(mMenu, at.v, at.h, mMenuItem);
    // The low word is the item and the high word the menu id: 0x00800003 is item 3 of menu 128.
    // Item 0 means nothing was chosen, and the old item stays.
    if ((chosen & 0xFFFF) == 0) return;
    mMenuItem = SInt16(chosen & 0xFFFF);
    // The choice is kept in mMenuItem and mValue does not change, so the broadcast is made here,
    // even for the same item again.
    BroadcastValueMessage();
    return;
  }
  if (IsToggle()) {
    // SetValue broadcasts the change itself, so falling through would tell the listeners twice.
    SetValue(mValue ? 0 : 1);
    return;
  }
  BroadcastValueMessage();
}

void LBevelButton::ActivateSelf() {
  if (LGABevelButtonImp* imp = GetBevelImp()) imp->StateChanged();
}

void LBevelButton::DeactivateSelf() {
  if (LGABevelButtonImp* imp = GetBevelImp()) imp->StateChanged();
}

void LBevelButton::EnableSelf() {
  if (LGABevelButtonImp* imp = GetBevelImp()) imp->StateChanged();
}

void LBevelButton::DisableSelf() {
  if (LGABevelButtonImp* imp = GetBevelImp()) imp->StateChanged();
}
