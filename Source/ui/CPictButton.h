// A button whose face is a picture and whose shape is a mask picture: pressed it darkens,
// disabled or inactive it is washed out, and its title is drawn over the face in theme text.
// A button without a mask is the picture's rectangle: it hits there and draws unclipped.
//   'pBut': the control's data, then i16 picture id, i16 mask picture id, i16 text traits
//   id, pstr title.
#pragma once
#include "LControl.h"

class CPictButton : public LControl {
 public:
  static constexpr ClassIDT class_ID = FOUR_CHAR("pBut");
  explicit CPictButton(LStream* stream);
  ~CPictButton() override;
  static LPane* Create(LStream* stream) { return new CPictButton(stream); }

  // Inside the frame and inside the bounding box of the button's shape (or its picture).
  Boolean PointIsInFrame(SInt32 h, SInt32 v) const override;
  SInt16 GetTransform() const { return mTransform; }
  RgnHandle GetHitRegion() const { return mHitRegion; }

 protected:
  void DrawSelf() override { DrawGraphic(); }
  void ActivateSelf() override;
  void DeactivateSelf() override;
  void EnableSelf() override;
  void DisableSelf() override;
  void HotSpotResult(SInt16) override { BroadcastValueMessage(); }
  void HotSpotAction(SInt16 hotSpot, Boolean inside, Boolean wasInside) override;
  virtual void DrawGraphic();
  virtual void DrawTitle(const Rect& pictureRect);

 private:
  // Where the face picture lies: its bounds moved to the frame's top left; empty without it.
  Rect PictureRect() const;

  SInt16 mPictureID = 0;
  RgnHandle mHitRegion = nullptr;  // owned; in the mask picture's own coordinates
  SInt16 mTransform = 0;           // 0 normal, 0x4000 pressed, 1 disabled
  Str255 mTitle = {0};
  SInt16 mTextTraitsID = 0;
};
