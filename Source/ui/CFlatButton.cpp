/*
 * Turns the icon ids into icon references once, at creation, then compares the mouse with the
 * frame on each event it is given and redraws when the hover state flips.
 */
#include "CFlatButton.h"

#include "CIconDB.h"
#include "LStream.h"

namespace {

IconRef IconOf(SInt16 id) {
  CIconDB* db = CIconDB::GetIconDB();
  return id != 0 && db ? db->GetIcon(id) : nullptr;
}

}  // namespace

CFlatButton::CFlatButton(LStream* stream, ClassIDT impID) : LBevelButton(stream, impID) {
  SInt16 normal = 0, hover = 0, third = 0;
  *stream >> mOptions >> normal >> hover >> mIconSize >> third;
  mNormalIcon = IconOf(normal);
  mHoverIcon = IconOf(hover);
  mThirdIcon = IconOf(third);
}

void CFlatButton::SpendTime(const EventRecord& event) {
  if (!IsEnabled() || !IsActive()) return;
  Point mouse = event.where;
  GlobalToPortPoint(mouse);
  Rect f;
  CalcPortFrameRect(f);
  // Right and bottom are outside: a frame from 0 to 16 takes 15, not 16.
  const bool inside = mouse.h >= f.left && mouse.h < f.right && mouse.v >= f.top && mouse.v < f.bottom;
  if (inside == mHover) return;
  mHover = inside;
  Draw(nullptr);
}
