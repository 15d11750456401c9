// The tone page's curve editor: up to 15 control points for each of four channels (0 master,
// 1 red, 2 green, 3 blue), each channel's 8-bit and 16-bit tables made by the spline, drawn
// over a grid. A press near a point's column grabs it, elsewhere adds one; a control-click
// removes an inner point. Broadcasts:
//   'mCCv'  none                              an edit begins
//   'mACv'  the active channel's 8-bit table  an edit is complete
// Channels outside 0 to 3 are ignored and read as empty.
#pragma once
#include <cstdint>

#include "CSpline.h"
#include "LBroadcaster.h"
#include "LView.h"

class CCurveEditView : public LView, public LBroadcaster {
 public:
  static constexpr ClassIDT class_ID = FOUR_CHAR("CvEV");
  static constexpr MessageT msg_CurveChanging = FOUR_CHAR("mCCv");
  static constexpr MessageT msg_CurveChanged = FOUR_CHAR("mACv");
  static constexpr SInt16 kPointCursor = 16009;
  static constexpr int kMaxPoints = 15;

  explicit CCurveEditView(LStream* stream);
  static LPane* Create(LStream* stream) { return new CCurveEditView(stream); }

  // None of the edits regenerates the tables or redraws: GenerateCurve follows.
  void Reset(short channel);
  void AddPoint(short channel, const Point& point);
  void AddPoint(short channel, const Point& point, short* index);
  void DeletePoint(short channel, short index);
  void ChangePoint(short channel, short index, const Point& point);
  void SetPoints(short channel, const Point* points, short count);
  short GetPoints(short channel, const Point** points) const;

  void GenerateCurve(short channel, bool redraw);
  static void GenerateCurve16(unsigned short* table, Point* points, long count);

  void SetActiveChannel(short channel);
  short GetActiveChannel() const { return mActiveChannel; }
  short GetSelectedPoint() const { return mSelected; }
  unsigned char* GetGraphData(short channel);
  unsigned short* GetGraphData16(short channel);
  void DeselectHandle();
  static int ComparePoints(const void* a, const void* b);

  // Levels and interior pixels (from the interior's top-left corner).
  Point LPtoDP(const Point& level) const;
  Point DPtoLP(const Point& pixel) const;

 protected:
  void ClickSelf(const SMouseDownEvent& event) override;
  void AdjustMouseSelf(Point portMouse, const EventRecord& event, RgnHandle mouseRgn) override;
  void DrawSelf() override;
  void FinishCreateSelf() override;
  void ActivateSelf() override;
  void DeactivateSelf() override;
  void EnableSelf() override;
  void DisableSelf() override;

  bool IsNearCurvePoint(const Point& pixel, short* index) const;
  void PaintCurve(short channel, const RGBColor& colour);
  // Local points: the frame's top-left corner is the origin.
  void ControlClick(const Point& local);
  void StartTrack(const Point& local);
  void ContinueTrack(const Point& local);
  void EndTrack();

 private:
  Rect LocalInterior() const;  // the frame inset by 2, in local coordinates
  void DrawNow();
  void DrawHandles(const Rect& frame);

  Point mPoints[4][kMaxPoints] = {};
  SInt16 mCounts[4] = {};
  UInt8 mTables[4][256] = {};
  UInt16 mTables16[4][65536] = {};
  SInt16 mActiveChannel = 0;
  SInt16 mSelected = -1;
  CSpline mSpline;
};
