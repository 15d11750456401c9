// A group of radio buttons that keeps one of them on: a button turning on turns off the one
// that was on, and the group tells its listeners the pane id of the button now on. A window
// layout names one as an attachment of its window or a view: u16 count, then the buttons'
// pane ids; it finds the buttons once the layout's panes are in place. Buttons are found by
// id in the view given to it, so a button that goes is simply no longer found.
#pragma once
#include <vector>

#include "LAttachment.h"
#include "LBroadcaster.h"
#include "LListener.h"

class LControl;
class LStream;
class LView;

class LRadioGroup : public LAttachment, public LListener, public LBroadcaster {
 public:
  static constexpr ClassIDT class_ID = FOUR_CHAR("radg");
  LRadioGroup() : LAttachment(msg_Nothing) {}
  explicit LRadioGroup(LStream* stream);

  // Looks the named buttons up in the view and listens to them; of several on, the first
  // stays on.
  void LinkButtons(LView* scope);
  // Adds a button of the view (the group's view from then on).
  void AddRadio(LView* scope, LControl* radio);
  PaneIDT GetCurrentRadioID() const { return mCurrent; }
  // Turns the named button on (and so the others off).
  void SetCurrentRadioID(PaneIDT id);
  void ListenToMessage(MessageT message, void* ioParam) override;

 protected:
  void ExecuteSelf(MessageT, void*) override {}

 private:
  LControl* Find(PaneIDT id) const;
  void Take(LControl* radio);

  LView* mScope = nullptr;
  std::vector<PaneIDT> mIDs;
  PaneIDT mCurrent = 0;
};
