/*
 * Keeps a single column of fixed-size text and value records in a table view, and draws and
 * selects them. The constructor builds the table's storage, selector and geometry and then its
 * only column; InsertCell afterwards adds one row per item. Cell reads go through GetItem, whose
 * callers here pass a zeroed record. Selection and keyboard focus are announced to listeners as
 * broadcasts.
 */
#include "CSimpleList.h"

#include <algorithm>
#include <cstring>

#include "CTableKeyScrollAttachment.h"
#include "LKeyScrollAttachment.h"
#include "LStream.h"
#include "UDrawingState.h"
#include "UTextTraits.h"

CSimpleList::CSimpleList(LStream* stream) : LTableView(stream) {
  SInt16 rowHeight = 0;
  *stream >> rowHeight >> mTextTraitsID;
  SPoint32 unit;
  GetScrollUnit(unit);
  SetTableStorage(new LTableArrayStorage(this, sizeof(STableItem)));
  SetTableSelector(new LTableSingleSelector(this));
  SetTableGeometry(new LTableMonoGeometry(this, UInt16(mFrame.right - mFrame.left), UInt16(rowHeight)));
  // The unit taken before the table was set up is put back, so the layout's scroll step holds
  // whatever the setup did to it.
  SetScrollUnit(unit);
  SetUseDragSelect(true);
  AddAttachment(new LKeyScrollAttachment(this));
  AddAttachment(new CTableKeyScrollAttachment(this));
  InsertCols(1, 0, nullptr, 0, false);
}

void CSimpleList::InsertCell(unsigned long afterRow, unsigned char* text, long value, bool refresh) {
  // Zeroing the record makes a null text an empty string. Otherwise the length byte and the
  // characters are copied, 4 bytes for a text of three.
  STableItem item = {};
  if (text) std::memcpy(item.text, text, size_t(text[0]) + 1);
  item.value = SInt32(value);
  InsertRows(1, UInt32(afterRow), &item, sizeof item, refresh);
}

void CSimpleList::GetItem(const STableCell& cell, STableItem& item) const {
  UInt32 size = sizeof item;
  GetCellData(cell, &item, size);
}

void CSimpleList::SetItem(const STableCell& cell, const STableItem& item) { SetCellData(cell, &item, sizeof item); }

void CSimpleList::GetItemStr(const STableCell& cell, unsigned char* text) const {
  STableItem item = {};
  GetItem(cell, item);
  // The caller's buffer needs room for the length byte and up to 255 characters.
  std::memcpy(text, item.text, size_t(item.text[0]) + 1);
}

void CSimpleList::GetItemData(const STableCell& cell, long* value) const {
  STableItem item = {};
  GetItem(cell, item);
  if (value) *value = item.value;
}

void CSimpleList::AdjustCellSize() {
  StTextState text;
  UTextTraits::SetPortTextTraits(mTextTraitsID);
  SInt32 widest = 0;
  UInt32 rows = 0, cols = 0;
  GetTableSize(rows, cols);
  for (UInt32 row = 1; row <= rows; ++row) {
    STableItem item = {};
    GetItem(STableCell(row, 1), item);
    widest = std::max<SInt32>(widest, StringWidth(item.text));
  }
  // The 8 extra pixels match the 4-pixel indent in DrawCell and leave as much on the right: a
  // widest text of 120 in a frame of 100 gives 128.
  const SInt32 width = std::max<SInt32>(mFrame.right - mFrame.left, widest + 8);
  LTableView::SetColWidth(UInt16(width), 1, 1);
  AdjustImageSize(true);
}

void CSimpleList::SetColWidth(UInt16 width, UInt32 fromCol, UInt32 toCol) {
  SPoint32 unit;
  GetScrollUnit(unit);
  LTableView::SetColWidth(UInt16(std::max<SInt32>(width, mFrame.right - mFrame.left)), fromCol, toCol);
  SetScrollUnit(unit);
}

void CSimpleList::DrawCell(const STableCell& cell, const Rect& cellRect) {
  StTextState text;
  StColorPenState pen;
  UTextTraits::SetPortTextTraits(mTextTraitsID);
  STableItem item = {};
  GetItem(cell, item);
  FontInfo info;
  GetFontInfo(&info);
  const SInt16 height = SInt16(cellRect.bottom - cellRect.top);
  // Centres the text's height in the row: with height 16, ascent 9 and descent 3 the baseline lies
  // 5 above the bottom, leaving 2 pixels free above and below.
  MoveTo(SInt16(cellRect.left + 4), SInt16(cellRect.bottom - (height - info.ascent + info.descent) / 2));
  DrawString(item.text);
}

void CSimpleList::Click(SMouseDownEvent& event) {
  SwitchTarget(this);
  LTableView::Click(event);
}

void CSimpleList::ClickSelf(const SMouseDownEvent& event) {
  SPoint32 image;
  PortToImagePoint(event.whereLocal, image);
  STableCell cell;
  if (GetCellHitBy(image, cell) && mSelector && mSelector->DragSelect(cell, event)) ClickCell(cell, event);
}

void CSimpleList::SelectionChanged() { BroadcastMessage(kMsgSimpleListSelection, this); }

void CSimpleList::RedrawFirstSelected() {
  STableCell first = GetFirstSelectedCell();
  // With nothing selected there is no valid cell to redraw.
  if (IsValidCell(first)) RefreshCell(first);
}

void CSimpleList::BeTarget() {
  FocusDraw();
  SetSelectionActive(true);
  RedrawFirstSelected();
  BroadcastMessage(kMsgSimpleListTarget, this);
}

void CSimpleList::DontBeTarget() {
  SetSelectionActive(false);
  RedrawFirstSelected();
}

Boolean CSimpleList::ObeyCommand(CommandT command, void* ioParam) {
  // A hidden list answers no to being selected by tabbing.
  if (command == msg_TabSelect) return IsVisible();
  return LCommander::ObeyCommand(command, ioParam);
}
