// The tone page's small view of the tone curves over the preview's histogram and a grid of
// 47-pixel squares. It keeps four 8-bit curves and four histograms by channel (0 master,
// 1 red, 2 green, 3 blue), one channel active: the master curve is drawn alone while it is
// active, else the three colour curves with the active one on top. It only stores and draws.
//   'GamV': the view's data, then u32 histogram mode (1: the histogram is drawn).
#pragma once
#include "LView.h"

class CGammaView : public LView {
 public:
  static constexpr ClassIDT class_ID = FOUR_CHAR("GamV");
  explicit CGammaView(LStream* stream);
  static LPane* Create(LStream* stream) { return new CGammaView(stream); }

  // 256 levels, copied; with refresh the view redraws at the next update.
  void SetCurve(short channel, const unsigned char* curve, bool refresh);
  // 256 counts, copied; from then on the histogram shows (in histogram mode 1).
  void SetHistogram(short channel, const unsigned long* histogram, bool refresh);
  void GetHistogram(short channel, unsigned long* out) const;

  // Neither redraws.
  void SetActiveChannel(short channel) { mActiveChannel = channel; }
  short GetActiveChannel() const { return mActiveChannel; }

 protected:
  void DrawSelf() override;
  void PaintCurve(short channel, const RGBColor& colour);
  void ActivateSelf() override;
  void DeactivateSelf() override;
  void EnableSelf() override;
  void DisableSelf() override;

  UInt8 mCurves[4][256];
  UInt32 mHistograms[4][256] = {};
  UInt32 mHistogramMode = 0;
  SInt16 mActiveChannel = 0;
  bool mNoHistogram = true;

 private:
  // The plot area: the local frame inset by 2.
  void CalcPlotRect(Rect& out) const;
  void DrawGrid(const Rect& plot) const;
  void DrawHistogram(const Rect& plot) const;
};
