// Panes, the visual elements of the class library, headless. A pane keeps its id, frame (in
// its superview's image: the superview's top left, less its scroll position), text, value,
// user constant and bindings, and its visible, enabled and active states, each of which holds
// only while its superview's does. Port coordinates are the window's content; local
// coordinates are the same as port coordinates here (nothing moves a port's origin).
// Drawing goes into the current port: Draw offers message 811 with the port frame to the
// pane's attachments, then draws the pane itself (DrawSelf) unless one of them said not to.
#pragma once
#include <vector>

#include "Events.h"
#include "LAttachable.h"
#include "PP_Types.h"
#include "Quickdraw.h"

class LStream;
class LView;
struct OpaqueWindowPtr;

constexpr MessageT msg_DrawOrPrint = 811;  // attachments before a pane draws: the port frame
constexpr MessageT msg_Click = 810;        // attachments before a click: the event record
constexpr MessageT msg_KeyPress = 814;     // attachments before a key press: the event record

// What every object of a layout carries.
struct SPaneInfo {
  PaneIDT paneID = 0;
  Rect frame = {};
  bool visible = true;
  bool enabled = true;
  UInt8 bindings = 0;  // 1 left, 2 top, 4 right, 8 bottom
  SInt32 userCon = 0;
};

struct SMouseDownEvent {
  EventRecord macEvent;
  Point wherePort;
  Point whereLocal;
  Boolean delaySelect;
};

class LPane : public virtual LAttachable {
 public:
  explicit LPane(PaneIDT id = 0, const Rect& frame = Rect{});
  explicit LPane(const SPaneInfo& info);
  // The common pane data of a layout object: u32 id, i16 top left bottom right, u8 visible,
  // u8 enabled, u8 bindings, i32 user constant.
  explicit LPane(LStream* stream);
  ~LPane() override;
  LPane(const LPane&) = delete;
  LPane& operator=(const LPane&) = delete;

  PaneIDT GetPaneID() const { return mPaneID; }
  void SetPaneID(PaneIDT id) { mPaneID = id; }
  const Rect& GetFrame() const { return mFrame; }
  void CalcPortFrameRect(Rect& outRect) const;
  void CalcLocalFrameRect(Rect& outRect) const { CalcPortFrameRect(outRect); }
  // The part of the port frame that the superviews let show.
  void CalcRevealedRect(Rect& outRect) const;
  void GetRevealedRect(Rect& outRect) const { CalcRevealedRect(outRect); }
  virtual void ResizeFrameTo(SInt16 width, SInt16 height, Boolean refresh);
  virtual void ResizeFrameBy(SInt16 widthDelta, SInt16 heightDelta, Boolean refresh);
  virtual void MoveBy(SInt32 dh, SInt32 dv, Boolean refresh);
  // Panes of other shapes than their frame answer for their shape.
  virtual Boolean PointIsInFrame(SInt32 h, SInt32 v) const;
  void GlobalToPortPoint(Point& io) const;
  void PortToGlobalPoint(Point& io) const;
  static void PortToLocalPoint(Point&) {}
  static void LocalToPortPoint(Point&) {}
  UInt8 GetFrameBinding() const { return mBindings; }
  void SetFrameBinding(UInt8 bindings) { mBindings = bindings; }
  SInt32 GetUserCon() const { return mUserCon; }
  void SetUserCon(SInt32 userCon) { mUserCon = userCon; }

  // Makes the pane's colours those of the port: the superview's, black on white at the top.
  virtual void ApplyForeAndBackColors() const;
  virtual void SetDescriptor(ConstStr255Param text);
  virtual StringPtr GetDescriptor(Str255 out) const;
  virtual SInt32 GetValue() const { return mValue; }
  virtual void SetValue(SInt32 value) { mValue = value; }

  virtual void Show();
  virtual void Hide();
  bool IsVisible() const;
  virtual void Enable();
  virtual void Disable();
  bool IsEnabled() const;
  virtual void Activate();
  virtual void Deactivate();
  virtual bool IsActive() const;

  // Asks for a redraw: counted, and the window waits for an update.
  virtual void Refresh();
  long GetRefreshCount() const { return mRefreshes; }
  // Makes what shows of the superview the clip of the current port (a pane may draw around
  // its frame, as frames of lists and fields do).
  virtual Boolean FocusDraw(LPane* subPane = nullptr);
  // Focuses only a pane that shows something: visible, with a part of it revealed.
  virtual Boolean FocusExposed(Boolean alwaysFocus = false);
  virtual void Draw(RgnHandle region = nullptr);
  // Draws now into the current port.
  void UpdatePort() { Draw(nullptr); }

  virtual LPane* FindPaneByID(PaneIDT id) { return id == mPaneID ? this : nullptr; }
  // The mouse went down in the pane: ClickSelf while the pane is enabled.
  virtual void Click(SMouseDownEvent& event);
  // The clicks in a row that the last mouse down made (1, 2 for a double click...).
  static SInt16 GetClickCount() { return sClickCount; }
  static void SetClickCount(SInt16 count) { sClickCount = count; }
  // The mouse is over the pane (port point): the pane sets the cursor.
  virtual void AdjustMouse(Point portMouse, const EventRecord& event, RgnHandle mouseRgn);
  // Called once the layout that made the pane has put its subpanes in place.
  virtual void FinishCreate() { FinishCreateSelf(); }
  // A click on the pane's hot spot as the user would make it (controls).
  virtual void SimulateHotSpotClick(SInt16) {}
  LView* GetSuperView() const { return mSuperView; }
  virtual void PutInside(LView* view);
  // The system window the pane lies in, null outside a window.
  virtual OpaqueWindowPtr* GetMacWindow() const;

 protected:
  friend class LView;
  friend class LWindowLayout;
  // Offers 811 to the attachments and draws the pane, clipped to what shows of it.
  void DrawPane();
  virtual void DrawSelf() {}
  virtual void ClickSelf(const SMouseDownEvent&) {}
  virtual void ShowSelf() {}
  virtual void HideSelf() {}
  virtual void EnableSelf() {}
  virtual void DisableSelf() {}
  virtual void ActivateSelf() {}
  virtual void DeactivateSelf() {}
  virtual void FinishCreateSelf() {}
  // The arrow, unless the pane has a cursor of its own.
  virtual void AdjustMouseSelf(Point portMouse, const EventRecord& event, RgnHandle mouseRgn);

  PaneIDT mPaneID;
  Rect mFrame;
  Str255 mText = {0};
  SInt32 mValue = 0;
  SInt32 mUserCon = 0;
  UInt8 mBindings = 0;
  bool mVisible = true;
  bool mEnabled = true;
  bool mActive = true;
  long mRefreshes = 0;
  LView* mSuperView = nullptr;

 private:
  static SInt16 sClickCount;
};

#include "LView.h"
#include "LStaticText.h"
#include "LEditText.h"
