/*
 * Answers modal dialogs from a script and checks both the returned button and the flag byte kept
 * in the preference file; the last test covers the file wrappers. A test hands Respond a Clicks
 * record, DialogAlert runs the dialog, and Respond feeds it one pane a turn. StoredFlag then reads
 * the byte with GetResource, without going through IsAlertCheck. The session comes first in each
 * test, as it gives the fresh root and drops the dialog responder at the end.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CCommonRoutine.h"
#include "CoreTestSupport.h"
#include "DialogAlert.h"
#include "LWindow.h"
#include "MacMemory.h"
#include "Resources.h"
#include "UResourceMgr.h"

namespace {

// Clicks the given panes in turn and notes what each dialog showed.
struct Clicks {
  Clicks() = default;
  explicit Clicks(std::vector<UInt32> p) : panes(std::move(p)) {}
  std::vector<UInt32> panes;
  size_t next = 0;
  long turns = 0;
  std::string text;  // of the message pane of dialog 304
};

// Gives the next pane to click, or 0 when the list has run out, which leaves the dialog to its
// default button. A turn is counted even when nothing is clicked, so a count of 0 proves that no
// dialog asked.
UInt32 Respond(WindowRef dialog, SInt16 layout, void* p) {
  auto* c = static_cast<Clicks*>(p);
  ++c->turns;
  LWindow* w = LWindow::FetchWindowObject(dialog);
  if (layout == 304 && w) {
    Str255 s;
    w->FindPaneByID(FOUR_CHAR("reTe"))->GetDescriptor(s);
    c->text = Text(s);
  }
  return c->next < c->panes.size() ? c->panes[c->next++] : 0;
}

// Gives 8 when there is no preference file and 9 when the file is there but no byte was read;
// neither can be mistaken for a stored 0 or 1.
unsigned char StoredFlag(short alertId) {
  FSSpec spec;
  unsigned char flag = 9;
  if (GetPrefFileSpec(spec, false) != noErr) return 8;
  GetResource(spec, kAlertCheckType, alertId, &flag, 1);
  return flag;
}

TEST(DialogAlert, TheBoxSilencesTheQuestionOnlyWhenAnsweredYes) {
  FrameworkSession session;
  Clicks no({FOUR_CHAR("Chek"), FOUR_CHAR(" No ")});
  KoraDialogSetResponder(Respond, &no);
  EXPECT_EQ(DialogAlert(16004, 301, nullptr), kAlertNo);
  EXPECT_EQ(StoredFlag(16004), 1);  // the default, stored on first use; the tick was not kept

  // Three clicks take the box on, off and on again, so Yes finds it ticked and stores 0.
  Clicks yes({FOUR_CHAR("Chek"), FOUR_CHAR("Chek"), FOUR_CHAR("Chek"), FOUR_CHAR("Yes ")});
  KoraDialogSetResponder(Respond, &yes);
  EXPECT_EQ(DialogAlert(16004, 301, nullptr), kAlertYes);
  EXPECT_EQ(StoredFlag(16004), 0);
  long turns = yes.turns;
  EXPECT_EQ(DialogAlert(16004, 301, nullptr), kAlertYes);  // silenced: answers yes unasked
  EXPECT_EQ(yes.turns, turns);
  EXPECT_EQ(LWindow::FindWindowByID(301), nullptr);

  Clicks plain({FOUR_CHAR("Yes ")});
  KoraDialogSetResponder(Respond, &plain);
  EXPECT_EQ(DialogAlert(16001, 302, nullptr), kAlertYes);
  EXPECT_EQ(StoredFlag(16001), 1);
}

TEST(DialogAlert, FlagsDefaultToShownExceptForAlert16000) {
  FrameworkSession session;
  FSSpec spec;
  ASSERT_EQ(GetPrefFileSpec(spec, false), fnfErr);
  // Asking is enough to store the default: the file was missing just above, and StoredFlag would
  // give 8 if it still were.
  EXPECT_EQ(IsAlertCheck(16000), 0);
  EXPECT_EQ(StoredFlag(16000), 0);
  EXPECT_EQ(IsAlertCheck(16004), 1);
  EXPECT_EQ(StoredFlag(16004), 1);
  Clicks none;
  KoraDialogSetResponder(Respond, &none);
  EXPECT_EQ(DialogAlert(16000, 302, nullptr), kAlertYes);
  EXPECT_EQ(none.turns, 0);
}

TEST(DialogAlert, AWrittenChoiceIsReadBackWhenTheForkHeldTwoFlagsOfOneId) {
  FrameworkSession session;
  FSSpec spec;
  ASSERT_EQ(GetPrefFileSpec(spec, true), noErr);
  {
    StCurResFile saver;
    ResFileRefNum ref = FSpOpenResFile(&spec, fsRdWrPerm);
    ASSERT_NE(ref, -1);
    // AddResource does not look for an ID already in use, so the fork ends up with two flags
    // 16004. Were only one of them changed later, the other could still be read back as 1.
    for (unsigned char flag : {1, 1}) {
      Handle h = NewHandle(1);
      **h = char(flag);
      AddResource(h, kAlertCheckType, 16004, reinterpret_cast<ConstStr255Param>("\0"));
      ASSERT_EQ(ResError(), noErr);
      WriteResource(h);
    }
    CloseResFile(ref);
  }
  SetAlertCheck(0, 16004);
  EXPECT_EQ(IsAlertCheck(16004), 0);
  SetAlertCheck(1, 16004);
  EXPECT_EQ(IsAlertCheck(16004), 1);
  StCurResFile saver;
  ResFileRefNum ref = FSpOpenResFile(&spec, fsRdPerm);
  ASSERT_NE(ref, -1);
  EXPECT_EQ(Count1Resources(kAlertCheckType), 1);
  CloseResFile(ref);
}

TEST(DialogAlert, Dialog304ShowsTheCallersText) {
  FrameworkSession session;
  Clicks c;  // the default button
  KoraDialogSetResponder(Respond, &c);
  // The length byte is octal: 015 is 13, the characters of the text.
  unsigned char text[] = "\015Replace them?";
  EXPECT_EQ(DialogAlert(16010, 304, text), kAlertYes);
  EXPECT_EQ(c.text, "Replace them?");
}

TEST(FileWrappers, OpenReadAndTheMissingFileAlert) {
  FrameworkSession session;
  unsigned char missing[] = "\007nothing";
  EXPECT_EQ(kFSOpen(nullptr, missing, false), 0);
  ASSERT_EQ(KoraAlertCount(), 1);
  EXPECT_EQ(std::string(LastAlert().message), Item(16021, 8));

  short v;
  SInt32 d;
  ASSERT_EQ(kFindPrefDriverFolder(&v, &d, false), noErr);
  FSSpec spec;
  // The result is not checked because a file that does not exist yet gives fnfErr, with the spec
  // filled in all the same.
  FSMakeFSSpec(v, d, reinterpret_cast<ConstStr255Param>("\004data"), &spec);
  ASSERT_EQ(FSpCreate(&spec, FOUR_CHAR("????"), FOUR_CHAR("????"), smRoman), noErr);
  SInt16 w;
  ASSERT_EQ(FSpOpenDF(&spec, fsRdWrPerm, &w), noErr);
  EXPECT_EQ(kFSWrite(reinterpret_cast<unsigned char*>(const_cast<char*>("abcdef")), 6, w), noErr);
  kFSClose(w);
  unsigned char name[] = "\004data";
  unsigned short r = kFSOpen(nullptr, name, false);
  ASSERT_NE(r, 0);
  unsigned char buf[16];
  unsigned long n = 4;
  EXPECT_EQ(kFSRead(buf, n, r), noErr);
  // The count goes in as the bytes wanted and comes back as the bytes read: of six, four are gone,
  // so asking for 8 gives 2 and an error.
  n = 8;
  EXPECT_EQ(kFSRead(buf, n, r), -1);  // two bytes were left
  EXPECT_EQ(n, 2u);
  EXPECT_NE(kFSWrite(buf, 2, r), noErr);  // opened for reading only
  EXPECT_EQ(kFSClose(r), noErr);
}

}  // namespace
