/*
 * Shows a grid of cells, leaving the cells' bytes to a storage, the selection to a selector and
 * the measures to a geometry. The table owns these three and deletes them; without a geometry no
 * cell is drawn or hit. Rows and columns count from 1, and 0 stands for no cell. Inserting or
 * removing changes the storage while mRows and mCols still give the old size, then updates the
 * counts and the image size. A click is turned into an image point, then a cell, then a selection,
 * and the selector calls the table back to redraw and to tell of the change.
 */
#include "LTableView.h"

#include <algorithm>
#include <cstring>

#include "UDrawingState.h"
#include "UGAColorRamp.h"

// ---- storage

void LTableArrayStorage::InsertRows(UInt32 count, UInt32 afterRow, UInt32 cols, const void* data, UInt32 dataSize) {
  // Every new cell gets the same content: data cut to mDataSize, or padded with zeros if shorter.
  std::vector<UInt8> cell(mDataSize, 0);
  if (data) std::memcpy(cell.data(), data, std::min(dataSize, mDataSize));
  // Cells lie row by row, so with 3 columns, inserting after row 2 starts at index 6.
  const size_t at = std::min<size_t>(size_t(afterRow) * cols, mCells.size());
  mCells.insert(mCells.begin() + long(at), size_t(count) * cols, cell);
}

void LTableArrayStorage::InsertCols(UInt32 count, UInt32 afterCol, UInt32 rows, const void* data, UInt32 dataSize) {
  std::vector<UInt8> cell(mDataSize, 0);
  if (data) std::memcpy(cell.data(), data, std::min(dataSize, mDataSize));
  // The storage keeps no column count; it follows from the cells held, so rows must be the count
  // before any change.
  const UInt32 oldCols = rows ? UInt32(mCells.size() / rows) : 0;
  std::vector<std::vector<UInt8>> out;
  for (UInt32 r = 0; r < rows; ++r) {
    for (UInt32 c = 0; c < oldCols; ++c) {
      // A new column touches every row, so the list is rebuilt: a b / c d with x after column 1
      // becomes a x b / c x d.
      if (c == afterCol) out.insert(out.end(), count, cell);
      out.push_back(mCells[size_t(r) * oldCols + c]);
    }
    // An insert after the last column never matches in the loop above, so it is done at the row's
    // end.
    if (afterCol >= oldCols) out.insert(out.end(), count, cell);
  }
  mCells.swap(out);
}

void LTableArrayStorage::RemoveRows(UInt32 count, UInt32 fromRow, UInt32 cols) {
  if (fromRow < 1) return;
  const size_t from = std::min<size_t>(size_t(fromRow - 1) * cols, mCells.size());
  // With 3 columns, removing 2 rows from row 2 erases indexes 3 to 8; the end is held to the cells
  // there are.
  const size_t to = std::min<size_t>(from + size_t(count) * cols, mCells.size());
  mCells.erase(mCells.begin() + long(from), mCells.begin() + long(to));
}

void LTableArrayStorage::SetCellData(const STableCell& cell, UInt32 cols, const void* data, UInt32 dataSize) {
  // Row 2, column 3 of a table 4 wide is index 1 * 4 + 2 = 6.
  const size_t at = size_t(cell.row - 1) * cols + (cell.col - 1);
  if (at >= mCells.size() || !data) return;
  std::memcpy(mCells[at].data(), data, std::min(dataSize, mDataSize));
}

void LTableArrayStorage::GetCellData(const STableCell& cell, UInt32 cols, void* data, UInt32& ioSize) const {
  const size_t at = size_t(cell.row - 1) * cols + (cell.col - 1);
  if (at >= mCells.size()) {
    ioSize = 0;
    return;
  }
  if (data) std::memcpy(data, mCells[at].data(), std::min(ioSize, mDataSize));
  // Reports the full cell size even when fewer bytes were copied, so a call with null data asks
  // for the size.
  ioSize = mDataSize;
}

// ---- selector

void LTableSingleSelector::SelectCell(const STableCell& cell) {
  if (cell == mSelected || !mTable->IsValidCell(cell)) return;
  STableCell old = mSelected;
  // Changed before the calls below, so whatever they run already sees the new selection.
  mSelected = cell;
  if (old.row) mTable->RefreshCell(old);
  mTable->RefreshCell(cell);
  mTable->SelectionChanged();
}

void LTableSingleSelector::UnselectCell(const STableCell& cell) {
  if (!mSelected.row || cell != mSelected) return;
  UnselectAllCells();
}

void LTableSingleSelector::UnselectAllCells() {
  if (!mSelected.row) return;
  STableCell old = mSelected;
  mSelected = STableCell();
  mTable->RefreshCell(old);
  mTable->SelectionChanged();
}

void LTableSingleSelector::RowsRemoved(UInt32 count, UInt32 fromRow) {
  if (!mSelected.row || mSelected.row < fromRow) return;
  // With row 5 selected, removing 2 rows from row 2 moves the selection to 3, and removing 2 from
  // row 4 clears it. The table is not told here; LTableView::RemoveRows does that once its own
  // counts are right.
  if (mSelected.row < fromRow + count) mSelected = STableCell();
  else mSelected.row -= count;
}

// ---- geometry

void LTableMonoGeometry::GetImageCellBounds(const STableCell& cell, SInt32& left, SInt32& top, SInt32& right,
                                            SInt32& bottom) const {
  left = SInt32(cell.col - 1) * mColWidth;
  top = SInt32(cell.row - 1) * mRowHeight;
  right = left + mColWidth;
  bottom = top + mRowHeight;
}

STableCell LTableMonoGeometry::GetCellHitBy(const SPoint32& p) const {
  UInt32 rows = 0, cols = 0;
  mTable->GetTableSize(rows, cols);
  STableCell cell;
  if (p.h >= 0 && mColWidth) cell.col = UInt32(p.h / mColWidth) + 1;
  // With rows 16 high, v 15 is row 1 and v 16 is row 2. A point off the grid leaves 0 in that
  // coordinate, and a zero height is never divided by.
  if (p.v >= 0 && mRowHeight) cell.row = UInt32(p.v / mRowHeight) + 1;
  if (cell.col > cols) cell.col = 0;
  if (cell.row > rows) cell.row = 0;
  return cell;
}

void LTableMonoGeometry::GetTableDimensions(UInt32& width, UInt32& height) const {
  UInt32 rows = 0, cols = 0;
  mTable->GetTableSize(rows, cols);
  width = cols * mColWidth;
  height = rows * mRowHeight;
}

// ---- the table

LTableView::LTableView(PaneIDT id, const Rect& frame) : LView(id, frame) {}

LTableView::LTableView(LStream* stream) : LView(stream) {}

LTableView::~LTableView() {
  delete mStorage;
  delete mSelector;
  delete mGeometry;
}

void LTableView::SetTableStorage(LTableArrayStorage* storage) {
  delete mStorage;
  mStorage = storage;
}
void LTableView::SetTableSelector(LTableSingleSelector* selector) {
  delete mSelector;
  mSelector = selector;
}
void LTableView::SetTableGeometry(LTableMonoGeometry* geometry) {
  delete mGeometry;
  mGeometry = geometry;
}

void LTableView::InsertRows(UInt32 count, UInt32 afterRow, const void* data, UInt32 dataSize, Boolean refresh) {
  if (!count) return;
  // A position past the end means append.
  afterRow = std::min(afterRow, mRows);
  if (mStorage) mStorage->InsertRows(count, afterRow, mCols, data, dataSize);
  mRows += count;
  AdjustImageSize(refresh);
}

void LTableView::InsertCols(UInt32 count, UInt32 afterCol, const void* data, UInt32 dataSize, Boolean refresh) {
  if (!count) return;
  afterCol = std::min(afterCol, mCols);
  if (mStorage) mStorage->InsertCols(count, afterCol, mRows, data, dataSize);
  mCols += count;
  AdjustImageSize(refresh);
}

void LTableView::RemoveRows(UInt32 count, UInt32 fromRow, Boolean refresh) {
  if (!count || fromRow < 1 || fromRow > mRows) return;
  // Removing 9 rows from row 4 of 5 removes 2. The check above keeps the subtraction from going
  // below zero.
  count = std::min(count, mRows - fromRow + 1);
  const bool hadSelection = GetFirstSelectedCell().row != 0;
  if (mStorage) mStorage->RemoveRows(count, fromRow, mCols);
  if (mSelector) mSelector->RowsRemoved(count, fromRow);
  mRows -= count;
  AdjustImageSize(refresh);
  // Listeners hear only of a lost selection, not of one that moved up with its row.
  if (hadSelection && GetFirstSelectedCell().row == 0) SelectionChanged();
}

bool LTableView::GetNextCell(STableCell& io) const {
  if (!mRows || !mCols) return false;
  // A cell with a zero in it starts the walk at 1, 1; it then goes along each row. At the end io
  // keeps the last cell and the result is false.
  if (io.row == 0 || io.col == 0) {
    io = STableCell(1, 1);
    return true;
  }
  if (io.col < mCols) {
    ++io.col;
    return true;
  }
  if (io.row >= mRows) return false;
  io = STableCell(io.row + 1, 1);
  return true;
}

bool LTableView::GetNextSelectedCell(STableCell& io) const {
  // Looks only past io, so passing the last result back in finds the next selected cell.
  while (GetNextCell(io))
    if (CellIsSelected(io)) return true;
  return false;
}

void LTableView::SetCellData(const STableCell& cell, const void* data, UInt32 dataSize) {
  if (mStorage && IsValidCell(cell)) mStorage->SetCellData(cell, mCols, data, dataSize);
  RefreshCell(cell);
}

void LTableView::GetCellData(const STableCell& cell, void* data, UInt32& ioSize) const {
  if (!mStorage || !IsValidCell(cell)) {
    ioSize = 0;
    return;
  }
  mStorage->GetCellData(cell, mCols, data, ioSize);
}

STableCell LTableView::GetFirstSelectedCell() const { return mSelector ? mSelector->GetFirstSelectedCell() : STableCell(); }

void LTableView::SelectCell(const STableCell& cell) {
  if (mSelector) mSelector->SelectCell(cell);
}
void LTableView::UnselectCell(const STableCell& cell) {
  if (mSelector) mSelector->UnselectCell(cell);
}
void LTableView::UnselectAllCells() {
  if (mSelector) mSelector->UnselectAllCells();
}

// The two column arguments are unused: one width serves the whole table. Without a geometry the
// call does nothing.
void LTableView::SetColWidth(UInt16 width, UInt32, UInt32) {
  if (!mGeometry) return;
  mGeometry->SetColWidth(width);
  AdjustImageSize(true);
}

void LTableView::SetRowHeight(UInt16 height, UInt32, UInt32) {
  if (!mGeometry) return;
  mGeometry->SetRowHeight(height);
  AdjustImageSize(true);
}

void LTableView::AdjustImageSize(Boolean refresh) {
  UInt32 width = 0, height = 0;
  // With no geometry the image shrinks to 0 by 0.
  if (mGeometry) mGeometry->GetTableDimensions(width, height);
  ResizeImageTo(SInt32(width), SInt32(height), refresh);
}

bool LTableView::GetLocalCellRect(const STableCell& cell, Rect& out) const {
  if (!mGeometry || !IsValidCell(cell)) return false;
  SInt32 l, t, r, b;
  mGeometry->GetImageCellBounds(cell, l, t, r, b);
  // The image's origin in port coordinates already includes the scrolling, so adding the cell's
  // image bounds gives its place on screen.
  Point origin;
  ImageToPortPoint(0, 0, origin);
  out = {SInt16(origin.v + t), SInt16(origin.h + l), SInt16(origin.v + b), SInt16(origin.h + r)};
  return true;
}

bool LTableView::GetCellHitBy(const SPoint32& imagePt, STableCell& out) const {
  if (!mGeometry) return false;
  out = mGeometry->GetCellHitBy(imagePt);
  return IsValidCell(out);
}

void LTableView::ScrollCellIntoFrame(const STableCell& cell) {
  if (!mGeometry || !IsValidCell(cell)) return;
  SInt32 l, t, r, b;
  mGeometry->GetImageCellBounds(cell, l, t, r, b);
  const SInt32 width = mFrame.right - mFrame.left, height = mFrame.bottom - mFrame.top;
  SInt32 dh = 0, dv = 0;
  if (t < mScrollPos.v) dv = t - mScrollPos.v;
  else if (b > mScrollPos.v + height) dv = std::min(b - height, t) - mScrollPos.v;
  if (l < mScrollPos.h) dh = l - mScrollPos.h;
  else if (r > mScrollPos.h + width) dh = std::min(r - width, l) - mScrollPos.h;
  if (dh || dv) ScrollImageBy(dh, dv, true);
}

// The whole pane is redrawn, whichever cell changed.
void LTableView::RefreshCell(const STableCell&) { Refresh(); }

void LTableView::ClickSelf(const SMouseDownEvent& event) {
  SPoint32 image;
  PortToImagePoint(event.whereLocal, image);
  STableCell cell;
  if (GetCellHitBy(image, cell)) ClickCell(cell, event);
}

void LTableView::ClickCell(const STableCell& cell, const SMouseDownEvent& event) {
  // DragSelect can turn the selection down by returning false.
  if (!mSelector || !mSelector->DragSelect(cell, event)) return;
  SelectCell(cell);
}

void LTableView::HiliteCell(const STableCell&, const Rect& cellRect) {
  StColorPenState pen;
  PenNormal();
  // The theme's selection: pale blue while the table takes the selection in an active window,
  // a grey outline otherwise.
  if (mSelectionActive && IsActive()) {
    const RGBColor selection = {0xB5B5, 0xD5D5, 0xFFFF};
    RGBForeColor(&selection);
    PaintRect(&cellRect);
  } else {
    const RGBColor outline = UGAColorRamp::GetColor(5);
    RGBForeColor(&outline);
    FrameRect(&cellRect);
  }
}

void LTableView::DrawSelf() {
  Rect frame;
  CalcPortFrameRect(frame);
  {
    // The block ends this pen state before the cells are drawn, so the white does not carry over
    // to them.
    StColorPenState pen;
    RGBColor white = UGAColorRamp::GetColor(0);
    RGBForeColor(&white);
    PaintRect(&frame);
  }
  STableCell cell;
  // Visits every cell of the table, and those wholly outside the frame are skipped before any
  // drawing.
  while (GetNextCell(cell)) {
    Rect r;
    if (!GetLocalCellRect(cell, r)) continue;
    if (r.bottom <= frame.top || r.top >= frame.bottom || r.right <= frame.left || r.left >= frame.right) continue;
    // The highlight goes first, since its fill would cover the cell's content.
    if (CellIsSelected(cell)) HiliteCell(cell, r);
    DrawCell(cell, r);
  }
}
