// Panes, the visual elements of the class library, headless: a pane keeps its id, frame,
// text, value and state, and counts the refreshes asked of it instead of drawing.
#pragma once
#include <vector>

#include "LCommander.h"
#include "PP_Types.h"

class LView;

class LPane {
 public:
  explicit LPane(PaneIDT id = 0, const Rect& frame = Rect{});
  virtual ~LPane();
  LPane(const LPane&) = delete;
  LPane& operator=(const LPane&) = delete;

  PaneIDT GetPaneID() const { return mPaneID; }
  const Rect& GetFrame() const { return mFrame; }
  virtual void SetDescriptor(ConstStr255Param text);
  virtual StringPtr GetDescriptor(Str255 out) const;
  virtual SInt32 GetValue() const { return mValue; }
  virtual void SetValue(SInt32 value) { mValue = value; }
  virtual void Show() { mVisible = true; }
  virtual void Hide() { mVisible = false; }
  bool IsVisible() const { return mVisible; }
  void Enable() { mEnabled = true; }
  void Disable() { mEnabled = false; }
  bool IsEnabled() const { return mEnabled; }
  virtual void Refresh() { ++mRefreshes; }
  // Draws the pane into the current port (most panes draw nothing).
  virtual void Draw() {}
  long GetRefreshCount() const { return mRefreshes; }
  virtual LPane* FindPaneByID(PaneIDT id) { return id == mPaneID ? this : nullptr; }
  // A click on the pane's hot spot, as the user would make it.
  virtual void SimulateHotSpotClick(SInt16) {}
  LView* GetSuperView() const { return mSuperView; }

 protected:
  friend class LView;
  PaneIDT mPaneID;
  Rect mFrame;
  Str255 mText = {0};
  SInt32 mValue = 0;
  bool mVisible = true;
  bool mEnabled = true;
  long mRefreshes = 0;
  LView* mSuperView = nullptr;
};

// A pane that holds other panes and owns them.
class LView : public LPane {
 public:
  using LPane::LPane;
  ~LView() override;
  void AddSubPane(LPane* pane);
  const std::vector<LPane*>& GetSubPanes() const { return mSubPanes; }
  LPane* FindPaneByID(PaneIDT id) override;
  // Draws the visible subpanes in order.
  void Draw() override;

 private:
  std::vector<LPane*> mSubPanes;
};

class LStaticText : public LPane {
 public:
  using LPane::LPane;
};

// An editable text field: a commander of its own (outside the window's chain) that takes the
// keys typed while it is the target.
class LEditText : public LPane, public LCommander {
 public:
  explicit LEditText(PaneIDT id = 0, const Rect& frame = Rect{}) : LPane(id, frame), LCommander(nullptr) {}
  Boolean ProcessKeyPress(const EventRecord& event) override;
};
