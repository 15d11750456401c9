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
