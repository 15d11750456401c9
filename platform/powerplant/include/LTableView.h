// Table views: cells in rows and columns of an image that scrolls in the frame. The cells'
// data lie in a storage (an array of fixed-size cells), the selection in a selector (one cell
// at a time), the sizes in a geometry (every row and column the same size), each replaceable.
#pragma once
#include <vector>

#include "LCommander.h"
#include "LView.h"

struct STableCell {
  UInt32 row;
  UInt32 col;
  STableCell(UInt32 r = 0, UInt32 c = 0) : row(r), col(c) {}
  bool operator==(const STableCell& o) const { return row == o.row && col == o.col; }
  bool operator!=(const STableCell& o) const { return !(*this == o); }
};

class LTableView;

class LTableArrayStorage {
 public:
  // Of a table (the cells are kept here, whatever the table).
  LTableArrayStorage(LTableView*, UInt32 dataSize) : mDataSize(dataSize) {}
  UInt32 GetDataSize() const { return mDataSize; }
  void InsertRows(UInt32 count, UInt32 afterRow, UInt32 cols, const void* data, UInt32 dataSize);
  void InsertCols(UInt32 count, UInt32 afterCol, UInt32 rows, const void* data, UInt32 dataSize);
  void RemoveRows(UInt32 count, UInt32 fromRow, UInt32 cols);
  void SetCellData(const STableCell& cell, UInt32 cols, const void* data, UInt32 dataSize);
  // Copies at most ioSize bytes out; ioSize becomes the cell's size.
  void GetCellData(const STableCell& cell, UInt32 cols, void* data, UInt32& ioSize) const;

 private:
  UInt32 mDataSize;
  std::vector<std::vector<UInt8>> mCells;  // row by row
};

class LTableSingleSelector {
 public:
  explicit LTableSingleSelector(LTableView* table) : mTable(table) {}
  bool CellIsSelected(const STableCell& cell) const { return mSelected.row && cell == mSelected; }
  STableCell GetFirstSelectedCell() const { return mSelected; }
  void SelectCell(const STableCell& cell);
  void UnselectCell(const STableCell& cell);
  void UnselectAllCells();
  // Whether a click on the cell may go on to select it.
  bool DragSelect(const STableCell&, const SMouseDownEvent&) { return true; }
  void RowsRemoved(UInt32 count, UInt32 fromRow);

 private:
  LTableView* mTable;
  STableCell mSelected;
};

class LTableMonoGeometry {
 public:
  LTableMonoGeometry(LTableView* table, UInt16 colWidth, UInt16 rowHeight)
      : mTable(table), mColWidth(colWidth), mRowHeight(rowHeight) {}
  UInt16 GetColWidth(UInt32) const { return mColWidth; }
  UInt16 GetRowHeight(UInt32) const { return mRowHeight; }
  void SetColWidth(UInt16 width) { mColWidth = width; }
  void SetRowHeight(UInt16 height) { mRowHeight = height; }
  void GetImageCellBounds(const STableCell& cell, SInt32& left, SInt32& top, SInt32& right, SInt32& bottom) const;
  // The cell at a point of the image (row or column 0 past the table's end).
  STableCell GetCellHitBy(const SPoint32& imagePt) const;
  void GetTableDimensions(UInt32& width, UInt32& height) const;

 private:
  LTableView* mTable;
  UInt16 mColWidth;
  UInt16 mRowHeight;
};

class LTableView : public LView {
 public:
  static constexpr ClassIDT class_ID = FOUR_CHAR("tabl");
  explicit LTableView(PaneIDT id = 0, const Rect& frame = Rect{});
  // A table's layout data is a view's.
  explicit LTableView(LStream* stream);
  ~LTableView() override;

  void SetTableStorage(LTableArrayStorage* storage);
  void SetTableSelector(LTableSingleSelector* selector);
  void SetTableGeometry(LTableMonoGeometry* geometry);
  LTableMonoGeometry* GetTableGeometry() const { return mGeometry; }
  void SetUseDragSelect(Boolean use) { mUseDragSelect = use; }

  void GetTableSize(UInt32& rows, UInt32& cols) const {
    rows = mRows;
    cols = mCols;
  }
  void InsertRows(UInt32 count, UInt32 afterRow, const void* data = nullptr, UInt32 dataSize = 0,
                  Boolean refresh = false);
  void InsertCols(UInt32 count, UInt32 afterCol, const void* data = nullptr, UInt32 dataSize = 0,
                  Boolean refresh = false);
  void RemoveRows(UInt32 count, UInt32 fromRow, Boolean refresh);
  void RemoveAllRows(Boolean refresh) { RemoveRows(mRows, 1, refresh); }
  bool IsValidCell(const STableCell& cell) const {
    return cell.row >= 1 && cell.row <= mRows && cell.col >= 1 && cell.col <= mCols;
  }
  // The cell after ioCell in row order (from 0,0 the first); false past the last.
  bool GetNextCell(STableCell& ioCell) const;
  bool GetNextSelectedCell(STableCell& ioCell) const;
  void SetCellData(const STableCell& cell, const void* data, UInt32 dataSize);
  void GetCellData(const STableCell& cell, void* data, UInt32& ioSize) const;

  STableCell GetFirstSelectedCell() const;
  bool CellIsSelected(const STableCell& cell) const { return mSelector && mSelector->CellIsSelected(cell); }
  void SelectCell(const STableCell& cell);
  void UnselectCell(const STableCell& cell);
  void UnselectAllCells();
  virtual void SelectionChanged() {}

  virtual void SetColWidth(UInt16 width, UInt32 fromCol, UInt32 toCol);
  void SetRowHeight(UInt16 height, UInt32 fromRow, UInt32 toRow);
  UInt16 GetColWidth(UInt32 col) const { return mGeometry ? mGeometry->GetColWidth(col) : 0; }
  UInt16 GetRowHeight(UInt32 row) const { return mGeometry ? mGeometry->GetRowHeight(row) : 0; }
  // The image size from the geometry.
  void AdjustImageSize(Boolean refresh);
  // The cell's rectangle in port coordinates; false when it is not in the table.
  bool GetLocalCellRect(const STableCell& cell, Rect& out) const;
  bool GetCellHitBy(const SPoint32& imagePt, STableCell& out) const;
  void ScrollCellIntoFrame(const STableCell& cell);
  void RefreshCell(const STableCell& cell);
  // The selection shows as active (filled) or inactive (framed).
  void SetSelectionActive(bool active) { mSelectionActive = active; }
  bool IsSelectionActive() const { return mSelectionActive; }

 protected:
  void DrawSelf() override;
  void ClickSelf(const SMouseDownEvent& event) override;
  virtual void ClickCell(const STableCell& cell, const SMouseDownEvent& event);
  virtual void DrawCell(const STableCell&, const Rect&) {}
  virtual void HiliteCell(const STableCell& cell, const Rect& cellRect);

  LTableArrayStorage* mStorage = nullptr;
  LTableSingleSelector* mSelector = nullptr;
  LTableMonoGeometry* mGeometry = nullptr;
  UInt32 mRows = 0;
  UInt32 mCols = 0;
  bool mUseDragSelect = false;
  bool mSelectionActive = true;
};
