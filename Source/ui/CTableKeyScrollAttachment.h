// Arrow keys for a table view (message 814): up and down move the selection one row and
// scroll it into the frame, left and right scroll the image by its scroll unit, no further
// than its ends. With no selection any arrow selects the first cell.
#pragma once
#include "LAttachment.h"

class LTableView;

class CTableKeyScrollAttachment : public LAttachment {
 public:
  explicit CTableKeyScrollAttachment(LTableView* table) : LAttachment(814, true), mTable(table) {}

 protected:
  void ExecuteSelf(MessageT message, void* ioParam) override;

 private:
  LTableView* mTable;
};
