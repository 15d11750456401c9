// The tone page's view of the curves and histograms of the four channels (0 master, 1 red,
// 2 green, 3 blue), one of them active.
#pragma once
#include "LPane.h"

class CGammaView : public LPane {
 public:
  explicit CGammaView(LStream* stream) : LPane(stream) {}

  // Neither redraws.
  void SetActiveChannel(short channel) { mActiveChannel = channel; }
  short GetActiveChannel() const { return mActiveChannel; }

 protected:
  SInt16 mActiveChannel = 0;
};
