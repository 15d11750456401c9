// Hands an output size back in the orientation it had when the scope began.
#pragma once

class COutputSizeItem;

class StSwapMode {
 public:
  explicit StSwapMode(COutputSizeItem* item);
  ~StSwapMode();
  StSwapMode(const StSwapMode&) = delete;
  StSwapMode& operator=(const StSwapMode&) = delete;

 private:
  COutputSizeItem* mItem;
  bool mSwapped;
};
