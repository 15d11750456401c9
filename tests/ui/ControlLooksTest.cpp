// The class library's standard controls as the theme draws them, in each of their states,
// against reviewed pictures: push and default buttons, check boxes and radio buttons with
// their marks, popup buttons, little arrows with either half pressed, edit fields with their
// frame, caret, selection and focus ring, progress bars, sliders, bevel buttons, a list box
// with its frame and scroll bar, a separator and a group box.
#include <cstdio>
#include <functional>

#include "LBevelButton.h"
#include "LCommander.h"
#include "LEditText.h"
#include "LPopupButton.h"
#include "LStdControls.h"
#include "UITestSupport.h"

namespace {

// A control whose pressed state a test can set, as a mouse held down on it would.
class Pressing {
 public:
  virtual ~Pressing() = default;
  // part 0 lets go; for little arrows 1 is the upper half and 2 the lower.
  virtual void Press(SInt16 part) = 0;
};

// The control and Pressing are two bases of one object, so a test that holds only an LPane pointer
// can cast across to Pressing. The object is still a full T and draws with T's own code.
template <class T>
class Pressable : public T, public Pressing {
 public:
  explicit Pressable(LStream* stream) : T(stream) {}
  // Matches the creator function that URegistrar takes, so a control read from a window's layout
  // is built as this subclass.
  static LPane* Create(LStream* stream) { return new Pressable<T>(stream); }
  // The this-> is required because mPushed belongs to a base that depends on T. Any part other
  // than 0 counts as pressed. Only the flag changes here; the picture follows when the test
  // updates the window.
  void Press(SInt16 part) override { this->mPushed = part != 0; }
};

// One flag cannot say which half is down, so the arrows go through HotSpotAction instead of the
// general template.
template <>
class Pressable<LLittleArrows> : public LLittleArrows, public Pressing {
 public:
  explicit Pressable(LStream* stream) : LLittleArrows(stream) {}
  static LPane* Create(LStream* stream) { return new Pressable<LLittleArrows>(stream); }
  // Part 1 gives (1, true, false) and part 2 gives (2, true, false). Part 0 gives (1, false,
  // true), since letting go must still name a half.
  void Press(SInt16 part) override { HotSpotAction(part ? part : 1, part != 0, part == 0); }
};

// Swaps the library's controls for their Pressable versions while a test runs. The swap must be in
// place before a window is opened, because the controls are created as its layout is read.
class ControlLooks : public WidgetFixture {
 protected:
  void SetUp() override {
    WidgetFixture::SetUp();
    // Registered under the library's own class IDs, so the layout needs no change to produce the
    // test versions.
    URegistrar::RegisterClass(LPushButton::class_ID, &Pressable<LPushButton>::Create);
    URegistrar::RegisterClass(LCheckBox::class_ID, &Pressable<LCheckBox>::Create);
    URegistrar::RegisterClass(LRadioButton::class_ID, &Pressable<LRadioButton>::Create);
    URegistrar::RegisterClass(LPopupButton::class_ID, &Pressable<LPopupButton>::Create);
    URegistrar::RegisterClass(LLittleArrows::class_ID, &Pressable<LLittleArrows>::Create);
    URegistrar::RegisterClass(LSlider::class_ID, &Pressable<LSlider>::Create);
    URegistrar::RegisterClass(LBevelButton::class_ID, &Pressable<LBevelButton>::Create);
  }
  void TearDown() override {
    // The target may be a pane of the window, so it is let go before the base class tears down.
    LCommander::SwitchTarget(nullptr);
    WidgetFixture::TearDown();
    // The registry outlasts the fixture; this puts the library's own creators back for the tests
    // that follow.
    URegistrar::RegisterLibraryClasses();
  }
  LPane* Pane(const char* id) const {
    // Packs four characters with the first in the high byte, so "Push" becomes 0x50757368. The
    // UInt8 casts keep a character above 0x7F from spreading its sign bit over the others. The id
    // must have at least four characters.
    return mWindow->FindPaneByID(PaneIDT(UInt8(id[0])) << 24 | PaneIDT(UInt8(id[1])) << 16 | PaneIDT(UInt8(id[2])) << 8 |
                                 UInt8(id[3]));
  }
};

// Casting to a reference throws when the pane is not Pressable, so a wrong case fails instead of
// being drawn unpressed.
void Press(LPane* pane, SInt16 part = 1) { dynamic_cast<Pressing&>(*pane).Press(part); }
void Value(LPane* pane, SInt32 value) { pane->SetValue(value); }
// A pane that is not a commander casts to null, which clears the target. The unused window
// parameter has a default, so the cases can leave it out.
void Target(LPane* pane, LWindow* = nullptr) { LCommander::SwitchTarget(dynamic_cast<LCommander*>(pane)); }

// The golden name also labels the failures of its case. The set function runs on a newly opened
// window, before the window is drawn for the comparison.
struct LookCase {
  const char* golden;
  const char* pane;
  std::function<void(LPane*, LWindow*)> set;
};

void Nothing(LPane*, LWindow*) {}
void Disabled(LPane* p, LWindow*) { p->Disable(); }
// Acts on the whole window, not the pane, so the control is drawn as part of an inactive window
// while staying enabled itself.
void Inactive(LPane*, LWindow* w) { w->Deactivate(); }

// Each case opens its own window and deletes it at the end, so a value, a pressed part or a
// disabled state never carries over to the next picture.
TEST_F(ControlLooks, EachControlInEachStateLooksAsReviewed) {
  const LookCase cases[] = {
      {"look-push-enabled", "Push", Nothing},
      {"look-push-pushed", "Push", [](LPane* p, LWindow*) { Press(p); }},
      {"look-push-disabled", "Push", Disabled},
      {"look-push-inactive", "Push", Inactive},
      {"look-push-default", "Dflt", Nothing},
      {"look-push-default-pushed", "Dflt", [](LPane* p, LWindow*) { Press(p); }},
      {"look-push-default-inactive", "Dflt", Inactive},
      {"look-push-default-disabled", "Dflt", Disabled},
      {"look-check-off", "Chck", Nothing},
      {"look-check-on", "Chck", [](LPane* p, LWindow*) { Value(p, 1); }},
      {"look-check-mixed", "Chck", [](LPane* p, LWindow*) { Value(p, 2); }},
      {"look-check-off-pushed", "Chck", [](LPane* p, LWindow*) { Press(p); }},
      {"look-check-on-pushed", "Chck", [](LPane* p, LWindow*) { Value(p, 1), Press(p); }},
      {"look-check-off-disabled", "Chck", Disabled},
      {"look-check-on-disabled", "Chck", [](LPane* p, LWindow*) { Value(p, 1), p->Disable(); }},
      {"look-check-on-inactive", "Chck", [](LPane* p, LWindow* w) { Value(p, 1), w->Deactivate(); }},
      {"look-radio-off", "Radi", Nothing},
      {"look-radio-on", "Radi", [](LPane* p, LWindow*) { Value(p, 1); }},
      {"look-radio-mixed", "Radi", [](LPane* p, LWindow*) { Value(p, 2); }},
      {"look-radio-off-pushed", "Radi", [](LPane* p, LWindow*) { Press(p); }},
      {"look-radio-on-pushed", "Radi", [](LPane* p, LWindow*) { Value(p, 1), Press(p); }},
      {"look-radio-off-disabled", "Radi", Disabled},
      {"look-radio-on-disabled", "Radi", [](LPane* p, LWindow*) { Value(p, 1), p->Disable(); }},
      {"look-radio-on-inactive", "Radi", [](LPane* p, LWindow* w) { Value(p, 1), w->Deactivate(); }},
      {"look-popup-enabled", "Popu", Nothing},
      {"look-popup-pushed", "Popu", [](LPane* p, LWindow*) { Press(p); }},
      {"look-popup-disabled", "Popu", Disabled},
      {"look-popup-inactive", "Popu", Inactive},
      {"look-arrows-enabled", "Arro", Nothing},
      {"look-arrows-up-pushed", "Arro", [](LPane* p, LWindow*) { Press(p, 1); }},
      {"look-arrows-down-pushed", "Arro", [](LPane* p, LWindow*) { Press(p, 2); }},
      {"look-arrows-disabled", "Arro", Disabled},
      {"look-arrows-inactive", "Arro", Inactive},
      {"look-edit-enabled", "Edit", Nothing},
      {"look-edit-focused", "Edit", [](LPane* p, LWindow*) { Target(p); }},
      {"look-edit-focused-selection", "Edit",
       [](LPane* p, LWindow*) { Target(p), dynamic_cast<LEditText*>(p)->SelectAll(); }},
      {"look-edit-disabled", "Edit", Disabled},
      {"look-edit-inactive", "Edit", [](LPane* p, LWindow* w) { Target(p), w->Deactivate(); }},
      {"look-progress-empty", "Prog", [](LPane* p, LWindow*) { Value(p, 0); }},
      {"look-progress-part", "Prog", Nothing},
      {"look-progress-full", "Prog", [](LPane* p, LWindow*) { Value(p, 100); }},
      {"look-progress-inactive", "Prog", Inactive},
      {"look-progress-disabled", "Prog", Disabled},
      {"look-slider-enabled", "Slid", Nothing},
      {"look-slider-pushed", "Slid", [](LPane* p, LWindow*) { Press(p); }},
      {"look-slider-disabled", "Slid", Disabled},
      {"look-slider-inactive", "Slid", Inactive},
      {"look-bevel-off", "Bevl", Nothing},
      {"look-bevel-on", "Bevl", [](LPane* p, LWindow*) { Value(p, 1); }},
      {"look-bevel-pushed", "Bevl", [](LPane* p, LWindow*) { Press(p); }},
      {"look-bevel-disabled", "Bevl", Disabled},
      {"look-bevel-inactive", "Bevl", Inactive},
      {"look-list-empty", "Scrl", Nothing},
      {"look-list-scrolling", "Scrl",
       [](LPane* p, LWindow*) {
         // The case names the outer view, so that its frame and scroll bar are in the picture, and
         // finds the list inside it.
         auto* list = dynamic_cast<CSimpleList*>(dynamic_cast<LView*>(p)->FindPaneByID(FOUR_CHAR("List")));
         for (unsigned long row = 0; row < 9; ++row) {
           Str255 name;
           // Builds a Pascal string: the text goes in from byte 1 and the count that snprintf
           // returns becomes the length byte, 6 for "Size 1". The limit of 254 includes the
           // closing zero and fits the 255 bytes after the length.
           name[0] = UInt8(std::snprintf(reinterpret_cast<char*>(name + 1), 254, "Size %lu", row + 1));
           list->InsertCell(row, name, long(row), false);
         }
         // STableCell takes the row and then the column, both counted from 1, unlike the row index
         // passed to InsertCell.
         list->SelectCell(STableCell(2, 1));
       }},
      {"look-list-focused", "Scrl",
       [](LPane* p, LWindow*) { Target(dynamic_cast<LView*>(p)->FindPaneByID(FOUR_CHAR("List"))); }},
      {"look-list-inactive", "Scrl", Inactive},
      {"look-separator-active", "Sepa", Nothing},
      {"look-separator-inactive", "Sepa", Inactive},
      {"look-group-active", "Grpb", Nothing},
  };
  for (const LookCase& c : cases) {
    SCOPED_TRACE(c.golden);
    Open(1060);
    LPane* pane = Pane(c.pane);
    ASSERT_NE(pane, nullptr);
    c.set(pane, mWindow);
    // Draws the state just set into the offscreen picture that is compared below.
    mWindow->UpdatePort();
    Rect f;
    pane->CalcPortFrameRect(f);
    // Takes in two pixels beyond the frame on each side, so that what a control draws just outside
    // it, such as a focus ring, is compared too. A frame of 10 20 30 100 is compared as 8 18 32
    // 102.
    ExpectGolden(mWindow->GetOffscreen(), {SInt16(f.top - 2), SInt16(f.left - 2), SInt16(f.bottom + 2), SInt16(f.right + 2)},
                 c.golden);
    // Some states leave a pane of this window as the target, so it is cleared before the window
    // goes.
    LCommander::SwitchTarget(nullptr);
    delete mWindow;
    // Leaves no dangling pointer for the next Open or for the fixture's teardown.
    mWindow = nullptr;
  }
}

}  // namespace
