#include "LPane.h"

#include <cstring>

LPane::LPane(PaneIDT id, const Rect& frame) : mPaneID(id), mFrame(frame) {}

LPane::~LPane() = default;

void LPane::SetDescriptor(ConstStr255Param text) {
  mText[0] = 0;
  if (text) std::memcpy(mText, text, size_t(text[0]) + 1);
}

StringPtr LPane::GetDescriptor(Str255 out) const {
  std::memcpy(out, mText, size_t(mText[0]) + 1);
  return out;
}

LView::~LView() {
  for (LPane* p : mSubPanes) delete p;
}

void LView::AddSubPane(LPane* pane) {
  if (!pane) return;
  pane->mSuperView = this;
  mSubPanes.push_back(pane);
}

LPane* LView::FindPaneByID(PaneIDT id) {
  if (id == mPaneID) return this;
  for (LPane* p : mSubPanes)
    if (LPane* found = p->FindPaneByID(id)) return found;
  return nullptr;
}

void LView::Draw() {
  for (LPane* p : mSubPanes)
    if (p->IsVisible()) p->Draw();
}

Boolean LEditText::ProcessKeyPress(const EventRecord& event) {
  const UInt8 c = UInt8(event.message & 0xFF);
  if (c == 8) {
    if (mText[0]) --mText[0];
  } else if (c >= 0x20 && mText[0] < 255) {
    mText[++mText[0]] = c;
  }
  return true;  // a field takes every key, the tab included
}
