// A ruler beside the preview, along its top or its left side, in inches, centimetres or scan
// pixels at the preview's zoom. Its image runs in step with the image view's, so it scrolls
// with it, and a line in XOR marks the pointer while the pointer is over the view. The
// rulers of a window share one label spacing; every living ruler is one of its siblings.
#pragma once
#include "LPeriodical.h"
#include "LView.h"
#include "TArray.h"

enum ERulerType : UInt32 { kRulerHorizontal = 0, kRulerVertical = 1 };
enum ERulerUnits : UInt32 { kRulerPixels = 0, kRulerInches = 1, kRulerCentimeters = 2 };

class CRuler : public LView, public LPeriodical {
 public:
  CRuler(const SPaneInfo& pane, const SViewInfo& view, const LView* target, ERulerType type);
  ~CRuler() override;

  void SpendTime(const EventRecord& event) override;
  virtual void DrawHorizontalPixelRuler();
  virtual void DrawHorizontalInchRuler();
  virtual void DrawHorizontalCentimeterRuler();
  virtual void DrawVerticalPixelRuler();
  virtual void DrawVerticalInchRuler();
  virtual void DrawVerticalCentimeterRuler();

  // Each stores its value only: the main window adjusts the ruler after setting them.
  void SetUnit(ERulerUnits unit) { mUnit = unit; }
  void SetResolution(short dpi) { mResolution = dpi; }
  void SetViewDPI(double dpi) { mViewDPI = dpi; }
  void SetZoom(double zoom) { mZoom = zoom; }
  ERulerUnits GetUnit() const { return mUnit; }
  ERulerType GetType() const { return mType; }
  SInt16 GetMark() const { return mMark; }

  // Matches the ruler's image to the target's along its length.
  void AdjustRuler(bool refresh);
  void SetMousePosition(const Point& portPoint);
  // Erases the old line and draws the new one (-1: none).
  void DrawMousePosition(short position);
  void RefreshSiblingRuler();
  // A number on the ruler's grey (h and v in the ruler's image), flush left or right.
  void DrawLabel(ConstStr255Param text, short h, short v, short justification);

  void FinishCreateSelf() override;

  static TArray<CRuler*> sSiblings;
  static SInt32 sLabelAdjust;

 protected:
  void DrawSelf() override;

 private:
  // The marks and labels of one unit along the ruler; mark(i, position) answers the mark's
  // length in units (0: none) and whether it carries the label number.
  template <class Mark>
  void DrawMarks(double step, Mark mark);
  // The grey face with the marks and labels of the ruler's unit.
  void DrawFace(const Rect& frame);
  double Length() const;
  // Raises the shared spacing when this ruler needs more; the others then draw again.
  void NeedLabelSpacing(SInt32 spacing);

  const LView* mTarget;
  ERulerType mType;
  ERulerUnits mUnit = kRulerPixels;
  SInt16 mResolution = 0;
  double mViewDPI = 0;
  double mZoom = 0;
  SInt16 mMark = -1;
};
