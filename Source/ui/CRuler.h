// A ruler beside the preview, in the unit and at the resolutions the main window sets before
// it adjusts the ruler. Every living ruler is one of its siblings.
#pragma once
#include "LPane.h"
#include "TArray.h"

enum ERulerUnits : SInt32 { kRulerInches = 0, kRulerCentimeters = 1, kRulerPixels = 5 };

class CRuler : public LPane {
 public:
  explicit CRuler(LStream* stream);
  ~CRuler() override;

  void SetUnit(ERulerUnits unit) { mUnit = unit; }
  void SetResolution(short dpi) { mResolution = dpi; }
  void SetViewDPI(double dpi) { mViewDPI = dpi; }
  void SetZoom(double zoom) { mZoom = zoom; }

  static TArray<CRuler*> sSiblings;

 protected:
  ERulerUnits mUnit = kRulerInches;
  SInt16 mResolution = 0;
  double mViewDPI = 0;
  double mZoom = 0;
};
