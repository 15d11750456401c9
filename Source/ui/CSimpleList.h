// A one-column list of texts, each with a 32-bit value, placed from a window layout. The user
// picks one item with the mouse or the arrow keys; listeners hear 12000 when the selection
// changes and 12001 when the list becomes the keyboard target.
//   'kLst': the table view's data, then i16 row height, i16 text traits id
#pragma once
#include "LBroadcaster.h"
#include "LCommander.h"
#include "LTableView.h"

// One cell: a text of up to 255 characters with its length byte, then its value.
struct STableItem {
  unsigned char text[256];
  SInt32 value;
};
static_assert(sizeof(STableItem) == 260, "a list cell is 260 bytes");

constexpr MessageT kMsgSimpleListSelection = 12000;
constexpr MessageT kMsgSimpleListTarget = 12001;

class CSimpleList : public LTableView, public LCommander, public LBroadcaster {
 public:
  static constexpr ClassIDT class_ID = FOUR_CHAR("kLst");
  explicit CSimpleList(LStream* stream);
  static LPane* Create(LStream* stream) { return new CSimpleList(stream); }

  virtual void InsertCell(unsigned long afterRow, unsigned char* text, long value, bool refresh);
  void GetItem(const STableCell& cell, STableItem& item) const;
  void SetItem(const STableCell& cell, const STableItem& item);
  void GetItemStr(const STableCell& cell, unsigned char* text) const;
  void GetItemData(const STableCell& cell, long* value) const;
  // The column as wide as the widest text and 8 pixels, never narrower than the frame.
  void AdjustCellSize();
  void SetColWidth(UInt16 width, UInt32 fromCol, UInt32 toCol) override;
  void Click(SMouseDownEvent& event) override;
  void SelectionChanged() override;
  Boolean ObeyCommand(CommandT command, void* ioParam) override;
  ResIDT GetTextTraitsID() const { return mTextTraitsID; }

 protected:
  void BeTarget() override;
  void DontBeTarget() override;
  void ClickSelf(const SMouseDownEvent& event) override;
  void DrawCell(const STableCell& cell, const Rect& cellRect) override;

 private:
  void RedrawFirstSelected();
  SInt16 mTextTraitsID = 0;
};
