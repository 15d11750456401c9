/*
 * Scrolls a view up or down for Home, End, Page Up and Page Down, and keeps those keys from the
 * host.
 */
#include "LKeyScrollAttachment.h"

#include "LView.h"

namespace {
constexpr UInt8 kHome = 1, kEnd = 4, kPageUp = 11, kPageDown = 12;
}

void LKeyScrollAttachment::ExecuteSelf(MessageT, void* ioParam) {
  const auto* event = static_cast<const EventRecord*>(ioParam);
  // Set before the early returns, so the host still acts when there is no event or view, or on
  // another key.
  SetExecuteHost(true);
  if (!event || !mView) return;
  const UInt8 c = UInt8(event->message & 0xFF);
  SDimension32 image;
  mView->GetImageSize(image);
  SPoint32 at;
  mView->GetScrollPosition(at);
  const SInt32 page = mView->GetFrame().bottom - mView->GetFrame().top;
  switch (c) {
    case kHome: mView->ScrollPinnedImageBy(0, -at.v, true); break;
    // The distance goes beyond the last page and relies on the pinned scroll to stop at the
    // image's end.
    case kEnd: mView->ScrollPinnedImageBy(0, image.height - at.v, true); break;
    case kPageUp: mView->ScrollPinnedImageBy(0, -page, true); break;
    case kPageDown: mView->ScrollPinnedImageBy(0, page, true); break;
    default: return;
  }
  SetExecuteHost(false);
}
