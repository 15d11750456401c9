/*
 * Turns arrow keys into selection moves or scrolling for the table it holds. ExecuteSelf first
 * decides whether the host still gets the key, then derives a target cell from the selection, and
 * ends either by scrolling the image sideways or by selecting the target and bringing it into the
 * frame.
 */
#include "CTableKeyScrollAttachment.h"

#include <algorithm>

#include "LTableView.h"

namespace {
constexpr UInt8 kLeft = 28, kRight = 29, kUp = 30, kDown = 31;
}

void CTableKeyScrollAttachment::ExecuteSelf(MessageT, void* ioParam) {
  const auto* event = static_cast<const EventRecord*>(ioParam);
  // A null event, a null table or any other key leaves the key to the host; an arrow is kept from
  // it, even when the table is empty.
  SetExecuteHost(true);
  if (!event || !mTable) return;
  const UInt8 c = UInt8(event->message & 0xFF);
  if (c != kUp && c != kDown && c != kLeft && c != kRight) return;
  SetExecuteHost(false);
  UInt32 rows = 0, cols = 0;
  mTable->GetTableSize(rows, cols);
  if (rows == 0 && cols == 0) return;

  STableCell first = mTable->GetFirstSelectedCell();
  STableCell target(1, 1);
  SInt32 dh = 0;
  const bool sideways = c == kLeft || c == kRight;
  if (mTable->IsValidCell(first)) {
    STableCell last = first, walk = first;
    while (mTable->GetNextSelectedCell(walk)) last = walk;
    // With rows 2 to 4 selected, down goes to row 5 and up to row 1.
    const STableCell start = c == kDown ? last : first;
    target = start;
    SPoint32 unit;
    mTable->GetScrollUnit(unit);
    switch (c) {
      case kUp: target.row = start.row - 1; break;
      case kDown: target.row = start.row + 1; break;
      case kLeft:
        target.col = start.col - 1;
        dh = -unit.h;
        break;
      default:
        target.col = start.col + 1;
        dh = unit.h;
        break;
    }
    if (mTable->IsValidCell(target)) mTable->UnselectAllCells();
    else target = start;
  }
  if (sideways && mTable->IsValidCell(first)) {
    SDimension32 image;
    mTable->GetImageSize(image);
    SPoint32 at;
    mTable->GetScrollPosition(at);
    const SInt32 frameWidth = mTable->GetFrame().right - mTable->GetFrame().left;
    // An image no wider than the frame has nowhere to scroll.
    const SInt32 most = std::max<SInt32>(0, image.width - frameWidth - at.h);
    // least <= 0 <= most holds, as clamp requires. An image 500 wide in a frame of 200 at position
    // 290 has 10 left, so a step of 16 becomes 10.
    const SInt32 least = std::min<SInt32>(0, -at.h);
    dh = std::clamp(dh, least, most);
    if (dh) mTable->ScrollImageBy(dh, 0, true);
    return;
  }
  mTable->SelectCell(target);
  mTable->ScrollCellIntoFrame(target);
}
