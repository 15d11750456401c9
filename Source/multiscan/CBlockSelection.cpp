#include "CBlockSelection.h"

#include "CMultiCropThread.h"

// Nothing is analysed here, so the border flags and the unifying choice go unused.
CBlockSelection::CBlockSelection(unsigned long, bool) {}

CBlockSelection::~CBlockSelection() = default;

short CBlockSelection::ExecuteBlockSelection(const SBlockSelectionParam&) { return kErrNothingFound; }

void CBlockSelection::GetBlockArea(TArray<Rect>* blocks) {
  if (!blocks) return;
  for (ArrayIndexT i = 1; i <= mBlocks.GetCount(); ++i) {
    Rect r{};
    if (mBlocks.FetchItemAt(i, r)) blocks->AddItem(r);
  }
}
