#include "CBlockSelection.h"

#include <cstring>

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

short GetFileThreshold(STHRESHOLD_DATA& record) {
  std::memset(&record, 0, sizeof record);
  return 0;
}

void Create_GammaThreshold(STHRESHOLD_DATA&, double) {}
