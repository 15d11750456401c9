// The three markers (shadow, midtone, highlight) under the tone page's histogram. Each stands
// for a level 0..255; drags keep them in order with fixed gaps and the midtone keeps its place
// in the span when an end moves. The control only draws the markers and broadcasts:
//   'Shch', 'Mich', 'Hich'  the new level (pointer to an unsigned char), at every drag step
//   'Hsch'                  at release, when the mouse ended elsewhere horizontally
#pragma once
#include "Icons.h"
#include "LBroadcaster.h"
#include "LView.h"

class CHistControl : public LView, public LBroadcaster {
 public:
  static constexpr ClassIDT class_ID = FOUR_CHAR("HstC");
  static constexpr MessageT msg_ShadowChanged = FOUR_CHAR("Shch");
  static constexpr MessageT msg_MidtoneChanged = FOUR_CHAR("Mich");
  static constexpr MessageT msg_HighlightChanged = FOUR_CHAR("Hich");
  static constexpr MessageT msg_TrackEnded = FOUR_CHAR("Hsch");
  static constexpr long kShadowIcon = 20108, kMidtoneIcon = 20109, kHighlightIcon = 20110;
  enum { kNone = 0, kShadow = 1, kMidtone = 2, kHighlight = 3 };

  explicit CHistControl(LStream* stream);
  static LPane* Create(LStream* stream) { return new CHistControl(stream); }

  unsigned char GetShadow() const { return mShadow; }
  unsigned char GetMidtone() const { return mMidtone; }
  unsigned char GetHighlight() const { return mHighlight; }
  double GetMidtoneRatio() const { return mRatio; }
  long GetTrackedMarker() const { return mTracked; }

  // None checks the ordering. With update the midtone's place in the span is taken anew
  // (SetMidtone) or the midtone follows the span ('Mich').
  void SetMidtone(unsigned char level, unsigned char update);
  void SetShadow(unsigned char level, unsigned char update);
  void SetHighlight(unsigned char level, unsigned char update);

  // Local coordinates: the frame's top-left corner is the origin.
  void GetHandleRect(Rect& out, unsigned char level) const;
  unsigned char DPtoLP(short x) const;
  short DPtoLP(unsigned char level) const;

  void StartTrack(const Point& local);
  void ContinueTrack(const Point& local);
  void EndTrack(const Point& local);

 protected:
  void ClickSelf(const SMouseDownEvent& event) override;
  void DrawSelf() override;
  void FinishCreateSelf() override;

 private:
  short Width() const;
  Rect IconSquare(unsigned char level) const;  // in port coordinates
  void CarryMidtone();

  unsigned char mShadow = 0;
  unsigned char mMidtone = 128;
  unsigned char mHighlight = 255;
  double mRatio = (255 - 0 + 1) / double(128 - 0 + 1);
  SInt32 mTracked = kNone;
  IconRef mIcons[3] = {};
  Point mPress = {0, 0};
};
