// Text panes: LCaption draws its text in its text traits (a 'Txtr' id, 0 the system font),
// dimmed while disabled;
// LStaticText is a caption of its own name.
#pragma once
#include "LPane.h"

class LCaption : public LPane {
 public:
  static constexpr ClassIDT class_ID = FOUR_CHAR("capt");
  using LPane::LPane;
  // Layout data after the pane's: pstr text, i16 text traits id.
  explicit LCaption(LStream* stream);
  ResIDT GetTextTraitsID() const { return mTxtrID; }
  void SetTextTraitsID(ResIDT id) { mTxtrID = id; }

 protected:
  void DrawSelf() override;
  ResIDT mTxtrID = 0;
};

class LStaticText : public LCaption {
 public:
  static constexpr ClassIDT class_ID = FOUR_CHAR("stxt");
  using LCaption::LCaption;

 protected:
  // The text broken into lines at spaces to fit the frame's width, as many as its height holds.
  void DrawSelf() override;
};
