/*
 * Drives ShowMessage with error codes and device statuses and checks the alert that was recorded,
 * or the absence of one. The tests open a FrameworkSession where message texts are needed, call
 * ShowMessage with a code, a parameter and a text-only flag, then read the outcome back through
 * KoraAlertCount and LastAlert. Wording is mostly compared with the string resource itself, so the
 * tests pin which item a code selects. The alert count, the responder that answers alerts and the
 * current graphics device are shared state that several tests change and read back. The last test
 * leaves ShowMessage aside and checks the formatting routines under it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "AlertText.h"
#include "CoreTestSupport.h"
#include "LEventDispatcher.h"
#include "Quickdraw.h"
#include "ShowMessage.h"

namespace {

// A row names its message by string list and item, not by wording, so rewording a resource text
// does not disturb the table. The button titles are spelled out, and an empty cancelButton also
// means that the alert must have no cancel button at all.
struct SExpected {
  short code;
  short list;
  short item;
  bool explanation;  // item 15 of 16021
  AlertType type;
  const char* defaultButton;
  const char* cancelButton;  // "" for none
};

// Codes whose message is their item as it stands.
const SExpected kPlainCodes[] = {
    {-27, 16020, 2, false, kAlertStopAlert, "OK", ""},
    {-34, 16021, 9, false, kAlertStopAlert, "OK", ""},
    {-43, 16021, 8, false, kAlertStopAlert, "OK", ""},
    {-108, 16021, 14, true, kAlertStopAlert, "OK", ""},
    {-20001, 16023, 1, false, kAlertNoteAlert, "Yes", "No"},
    {-20003, 16021, 4, false, kAlertNoteAlert, "No", "Yes"},
    {-20004, 16021, 6, false, kAlertCautionAlert, "OK", ""},
    {-20006, 16021, 10, false, kAlertStopAlert, "OK", ""},
    {-20007, 16021, 5, false, kAlertCautionAlert, "OK", ""},
    {-20010, 16024, 4, false, kAlertCautionAlert, "OK", ""},
    {-20011, 16021, 1, false, kAlertCautionAlert, "OK", ""},
    {-20013, 16021, 14, true, kAlertStopAlert, "OK", ""},
    {-20014, 16023, 2, false, kAlertCautionAlert, "OK", ""},
    {-20016, 16023, 3, false, kAlertNoteAlert, "OK", "Cancel"},
    {-20017, 16024, 1, false, kAlertCautionAlert, "OK", ""},
    {-20018, 16024, 5, false, kAlertCautionAlert, "OK", ""},
    {-20019, 16024, 6, false, kAlertCautionAlert, "OK", ""},
    {-20020, 16021, 2, false, kAlertCautionAlert, "OK", ""},
    {-20023, 16026, 1, false, kAlertCautionAlert, "OK", "Cancel"},
    {-20024, 16020, 4, false, kAlertStopAlert, "OK", ""},
    {-20025, 16021, 14, false, kAlertCautionAlert, "OK", ""},
    {-20028, 16023, 4, false, kAlertCautionAlert, "OK", "Cancel"},
    {-20030, 16026, 2, false, kAlertCautionAlert, "OK", "Cancel"},
    {-20031, 16021, 18, false, kAlertCautionAlert, "OK", ""},
    {-20032, 16021, 19, false, kAlertCautionAlert, "OK", "Cancel"},
    {-20036, 16023, 9, false, kAlertCautionAlert, "OK", ""},
    {-20039, 16026, 3, false, kAlertCautionAlert, "OK", "Cancel"},
    {-20045, 16023, 11, false, kAlertCautionAlert, "OK", "Cancel"},
    {-20047, 16026, 4, false, kAlertCautionAlert, "OK", "Cancel"},
    {-20048, 16023, 12, false, kAlertCautionAlert, "OK", "Cancel"},
    {-20049, 16023, 13, false, kAlertCautionAlert, "OK", "Cancel"},
    {-20050, 16023, 14, false, kAlertCautionAlert, "OK", "Cancel"},
    {-20052, 16023, 15, false, kAlertNoteAlert, "Yes", "No"},
    {-20054, 16028, 1, false, kAlertCautionAlert, "OK", ""},
    {-20060, 16028, 7, false, kAlertCautionAlert, "OK", ""},
    {-20063, 16026, 5, false, kAlertCautionAlert, "OK", "Cancel"},
    {-20064, 16026, 6, false, kAlertCautionAlert, "OK", ""},
    // Codes without a row of their own.
    {-20005, 16021, 13, false, kAlertStopAlert, "OK", ""},
    {-20065, 16021, 13, false, kAlertStopAlert, "OK", ""},
    {-1, 16021, 13, false, kAlertStopAlert, "OK", ""},
    // Device statuses.
    {1, 16020, 2, false, kAlertStopAlert, "OK", ""},
    {155, 16020, 2, false, kAlertStopAlert, "OK", ""},
    {250, 16020, 2, false, kAlertStopAlert, "OK", ""},
    {152, 16021, 14, true, kAlertStopAlert, "OK", ""},
    {176, 16020, 3, false, kAlertStopAlert, "OK", ""},
    {179, 16020, 3, false, kAlertStopAlert, "OK", ""},
    {252, 16024, 6, false, kAlertStopAlert, "OK", ""},
};

// Runs each row with no parameter and with no answer set for the alert. The result is then 1 even
// for rows that offer a cancel button, such as -20032.
TEST(ShowMessage, EveryCodeReachesItsTextsAndButtons) {
  FrameworkSession session;
  ASSERT_TRUE(session.Open());
  for (const SExpected& e : kPlainCodes) {
    // The count is taken anew for each row, so a code must raise exactly one alert. The ASSERT
    // below matters: without a new alert, LastAlert would still describe the previous row and the
    // later checks would compare the wrong record.
    long before = KoraAlertCount();
    EXPECT_EQ(ShowMessage(e.code, nullptr, false), 1) << e.code;
    ASSERT_EQ(KoraAlertCount(), before + 1) << e.code;
    KoraAlertRecord a = LastAlert();
    std::string message = Item(e.list, e.item);
    // If the list or item did not exist, both texts could be empty and the comparison below would
    // pass for nothing.
    EXPECT_FALSE(message.empty()) << e.code;
    EXPECT_EQ(a.message, message) << e.code;
    EXPECT_EQ(a.explanation, e.explanation ? Item(16021, 15) : "") << e.code;
    EXPECT_EQ(a.type, e.type) << e.code;
    EXPECT_EQ(a.defaultText, std::string(e.defaultButton)) << e.code;
    EXPECT_EQ(a.cancelText, std::string(e.cancelButton)) << e.code;
    // The flag is derived from the title: "Cancel" starts with a nonzero character and expects a
    // button, "" starts with the terminator and expects none.
    EXPECT_EQ(bool(a.hasCancel), e.cancelButton[0] != 0) << e.code;
    EXPECT_EQ(a.position, kWindowAlertPositionParentWindowScreen) << e.code;
  }
  // Any other device status shows the numbered text.
  ShowMessage(5, nullptr, false);
  // Status 5 has no row in the table, so its number has to appear in the text itself.
  EXPECT_EQ(std::string(LastAlert().message), "The scanner reported an error (5).");
}

// Two kinds of silence give different results. The codes 0, -128 and 162 return 0 because they
// have nothing to show, while disabled alerts return 1 for whatever code is tried here, even 0.
TEST(ShowMessage, SilentCodesAndDisabledAlertsShowNothing) {
  FrameworkSession session;
  for (short code : {0, -128, 162}) EXPECT_EQ(ShowMessage(code, nullptr, false), 0) << code;
  EXPECT_EQ(KoraAlertCount(), 0);
  {
    // The guards nest. When inner ends, outer is still alive and alerts must stay disabled, so the
    // end of a guard may not simply switch them on again.
    StDisableErr outer;
    {
      StDisableErr inner;
    }
    unsigned char text[256];
    // Filled with 'x' so that the zero length byte checked below can only come from the call.
    std::memset(text, 'x', sizeof text);
    for (short code : {-108, -20032, 5, 0}) EXPECT_EQ(ShowMessage(code, nullptr, false), 1) << code;
    // Disabling wins over text-only mode too: the same call returns 0 and yields a text when
    // alerts are enabled.
    EXPECT_EQ(ShowMessage(178, text, true), 1);
    EXPECT_EQ(text[0], 0);  // an empty text, not whatever the buffer held
  }
  EXPECT_EQ(KoraAlertCount(), 0);
  // Both guards are gone here, so the same code that was silent above raises an alert again.
  EXPECT_EQ(ShowMessage(-108, nullptr, false), 1);
  EXPECT_EQ(KoraAlertCount(), 1);
}

TEST(ShowMessage, TheCancelButtonAnswersNoAndAFilterRunsOnlyUnderADispatcher) {
  FrameworkSession session;
  // The responder plays the user and presses the cancel button, which ShowMessage reports as 0.
  KoraAlertSetResponder([](const KoraAlertRecord*, void*) -> DialogItemIndex { return kAlertStdAlertCancelButton; },
                        nullptr);
  EXPECT_EQ(ShowMessage(-20032, nullptr, false), 0);
  EXPECT_FALSE(LastAlert().hasFilter);
  // Clearing the responder brings back the default answer, so the same code returns 1 below.
  KoraAlertSetResponder(nullptr, nullptr);
  // Having a dispatcher alive is enough. ShowMessage receives nothing new, yet the alert now
  // carries a filter, and it is called once.
  LEventDispatcher dispatcher;
  EXPECT_EQ(ShowMessage(-20032, nullptr, false), 1);
  EXPECT_TRUE(LastAlert().hasFilter);
  EXPECT_EQ(LastAlert().filterCalls, 1);
}

// Starts from a port and a device that differ from what the alert needs, so the test can tell
// restoring them from never having touched them.
TEST(ShowMessage, TheAlertShowsOnTheMainDeviceAndThePortAndDeviceComeBack) {
  FrameworkSession session;
  WindowRef w;
  CreateNewWindow(kDocumentWindowClass, 0, nullptr, &w);
  SetPort(GetWindowPort(w));
  SetGDevice(KoraOtherDevice());
  // Takes the cursor away first, so the arrow found after the call was set by it.
  SetCursor(nullptr);
  // Static because the responder is a plain function pointer: a lambda that captured a local
  // variable would not convert to one.
  static GDHandle shownOn;
  KoraAlertSetResponder([](const KoraAlertRecord*, void*) -> DialogItemIndex {
    // The device must be read while the alert is up. After ShowMessage returns, the old device is
    // current again and the switch is no longer visible.
    shownOn = GetGDevice();
    return kAlertStdAlertOKButton;
  }, nullptr);
  ShowMessage(-108, nullptr, false);
  EXPECT_EQ(shownOn, GetMainDevice());
  EXPECT_TRUE(KoraCursorIsArrow());
  EXPECT_EQ(GetGDevice(), KoraOtherDevice());
  GrafPtr port;
  GetPort(&port);
  EXPECT_EQ(port, GetWindowPort(w));
  // The current device outlives this test, so the main one is put back by hand.
  SetGDevice(GetMainDevice());
  DisposeWindow(w);
}

// With the flag set, the message goes to the caller's buffer as a Pascal string and the result is
// 0. A silent code such as 162 still writes the buffer, as an empty text, so a caller never reads
// stale bytes.
TEST(ShowMessage, TextOnlyModeCopiesTheMessageAndShowsNothing) {
  FrameworkSession session;
  unsigned char text[256];
  EXPECT_EQ(ShowMessage(178, text, true), 0);
  EXPECT_EQ(Text(text), "The scanner reported an error (178).");  // not item 3 of 16020
  EXPECT_EQ(ShowMessage(176, text, true), 0);
  EXPECT_EQ(Text(text), Item(16020, 3));
  std::memset(text, 'x', sizeof text);
  EXPECT_EQ(ShowMessage(162, text, true), 0);
  EXPECT_EQ(text[0], 0);
  EXPECT_EQ(KoraAlertCount(), 0);
}

// Returns the text of the latest alert and drops the result of ShowMessage. Use it only with codes
// that raise an alert, since a silent one would hand back the message before it.
std::string Shown(short code, void* param) {
  ShowMessage(code, param, false);
  return LastAlert().message;
}

// The parameter is an untyped pointer, and the code alone decides how it is read. Passing the
// wrong struct for a code compiles without complaint, so each case here also documents the type
// its code expects. With a null pointer the first two codes fall back to the names "xxx.txt" and
// "ABC".
TEST(ShowMessage, ParametersFillTheirPlaceholders) {
  FrameworkSession session;
  EXPECT_EQ(Shown(-37, nullptr), "The file name \"xxx.txt\" is not valid.");
  EXPECT_EQ(Shown(-20002, nullptr), "The file \"ABC\" could not be used.");
  uint16_t halves[2] = {10, 400};
  EXPECT_EQ(Shown(-20012, halves), "Enter a value between 10 and 400.");
  // The first value is 65611 as a whole but shows as 75, so only its low 16 bits reach the text.
  uint32_t range[2] = {0x10000 | 75, 2400};
  SResParam r = {2, range};
  EXPECT_EQ(Shown(-20026, &r), "Enter a value between 75 and 2400.");
  // Here the pointer is not an address: its value is the error number, -37.
  EXPECT_EQ(Shown(-20033, reinterpret_cast<void*>(intptr_t(-37))),
            "The chosen folder cannot be used (error -37). Choose another folder?");
  double mb = 123.456;
  EXPECT_EQ(Shown(-20043, &mb), "The output will be 123.46 MB. Continue?");
  EXPECT_EQ(Shown(-20044, nullptr), "The image is larger than 100% of the available size. Continue?");
  // The name is a Pascal string: the octal \005 is the length byte for the five letters of Photo.
  EXPECT_EQ(Shown(-20055, const_cast<char*>("\005Photo")), "An output size named \"Photo\" exists already. Replace it?");
  SLimitParam q = {10000, 30000, 0, 16};
  EXPECT_EQ(Shown(-20053, &q), "The output size is too large: at most 10000 by 30000 pixels can be scanned above 2400 dpi.");
  // Only kind changes, and the closing "above 2400 dpi" goes with it.
  q.kind = 17;
  EXPECT_EQ(Shown(-20053, &q), "The output size is too large: at most 10000 by 30000 pixels can be scanned.");
  // In pixels 1200.7 is cut to 1200 and -3 is raised to 0. In cm and inches the same two values
  // keep their sign and show two decimals.
  SSizeParam s = {1200.7, -3, 5};
  EXPECT_EQ(Shown(-20062, &s), "Enter a size between 1200 and 0 pixels.");
  s.unit = 1;
  EXPECT_EQ(Shown(-20062, &s), "Enter a size between 1200.70 and -3.00 cm.");
  s.unit = 0;
  EXPECT_EQ(Shown(-20062, &s), "Enter a size between 1200.70 and -3.00 inches.");
  // The low byte decides. 0x0100 is nonzero as a whole, yet it selects item 23 just as a null
  // pointer does.
  uint32_t flag = 0x0101;
  EXPECT_EQ(Shown(-20040, &flag), Item(16021, 28));
  flag = 0x0100;
  EXPECT_EQ(Shown(-20040, &flag), Item(16021, 23));
  EXPECT_EQ(Shown(-20040, nullptr), Item(16021, 23));
  EXPECT_EQ(Shown(-20015, nullptr), Item(16021, 16));
  EXPECT_EQ(Shown(-20015, &flag), Item(16021, 17));
}

// The first two values form the range and each further one adds an "or N dpi" part, so the message
// grows with the count: three values give one such part, four give two.
TEST(ShowMessage, ValueListsFitTheirPlaceholders) {
  FrameworkSession session;
  uint32_t values[10] = {75, 150, 300, 600, 1200, 2400, 4800};
  SResParam r = {3, values};
  EXPECT_EQ(Shown(-20009, &r), "This resolution cannot be used. Enter a whole number from 75 to 150 dpi, or 300 dpi.");
  r.count = 4;
  EXPECT_EQ(Shown(-20009, &r),
            "This resolution cannot be used. Enter a whole number from 75 to 150 dpi, or 300 dpi, or 600 dpi.");
  r.count = 7;  // more than six values: the placeholders stay
  // Seven values leave seven visible placeholders, two in the range and five after it.
  EXPECT_EQ(Shown(-20009, &r),
            "This resolution cannot be used. Enter a whole number from %d to %d dpi, or %d dpi, or %d dpi, or %d dpi, "
            "or %d dpi, or %d dpi.");
  r.count = 0xFFFFFFFF;  // a count nobody could fill never runs past the message
  // A Pascal string holds at most 255 characters, because its length is a single byte.
  EXPECT_LE(Shown(-20009, &r).size(), 255u);
}

// With no arguments, only the doubled percent sign changes, to a single one. Everything else stays
// as written, including the lone % at the end.
TEST(AlertText, TextsFromResourcesAreNeverPrintfFormats) {
  Str255 t;
  const char* hostile = "%s %n %x %08d %d%% %.02f %";
  t[0] = UInt8(std::strlen(hostile));
  std::memcpy(t + 1, hostile, t[0]);
  FormatAlertText(t, {});
  EXPECT_EQ(Text(t), "%s %n %x %08d %d% %.02f %");
  // Formatting rewrites the string in place, so the text has to be filled in again before the
  // second run.
  t[0] = UInt8(std::strlen(hostile));
  std::memcpy(t + 1, hostile, t[0]);
  // Arguments are used in order by %s, %d and %.02f. The forms %n, %x and %08d stay as text and
  // use up none, so 7 lands on the plain %d. The "%n" inside the inserted "a%nb" is not scanned
  // again.
  FormatAlertText(t, {SAlertArg::Text("a%nb"), SAlertArg::Integer(7), SAlertArg::Real(2.5)});
  EXPECT_EQ(Text(t), "a%nb %n %x %08d 7% 2.50 %");
  char buf[300];
  // 400 characters are cut to 251, which with the terminator stays inside the 300 bytes of buf.
  SetString(buf, "%s", std::string(400, 'y').c_str());
  EXPECT_EQ(std::strlen(buf), 251u);
}

}  // namespace
