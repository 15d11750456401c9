// The Apple Event stand-in as the companion link uses it: events to processes of the process
// table, a reply read back from the target's handler, a wait that runs out, and a log.
#include <gtest/gtest.h>

#include "AppleEvents.h"
#include "Events.h"
#include "KoraClock.h"

namespace {

constexpr AEEventClass kClass = FOUR_CHAR("test");

// Answers true to the event ID yes? and false to any other, putting the Boolean in the reply's
// direct object. The refCon points to the caller's int, which counts the calls; an event whose ID
// cannot be read returns -1 and is not counted.
OSErr Agree(const AppleEvent* event, AppleEvent* reply, SRefCon refCon) {
  AEEventID id = 0;
  DescType type;
  Size size;
  if (AEGetAttributePtr(event, keyEventIDAttr, FOUR_CHAR("type"), &type, &id, sizeof id, &size) != noErr) return -1;
  ++*static_cast<int*>(refCon);
  Boolean yes = id == FOUR_CHAR("yes?");
  return AEPutParamPtr(reply, keyDirectObject, typeBoolean, &yes, 1);
}

// The answer means something only after a successful send that waited for its reply; otherwise it
// stays false.
struct SSend {
  ProcessSerialNumber target;
  AEEventID id;
  AESendMode mode;
  OSErr err;
  Boolean answer;
};

// Builds, sends and disposes of one event. The checks are EXPECT, since ASSERT cannot be used in a
// function that returns a value.
SSend Send(const ProcessSerialNumber& psn, AEEventID id, AESendMode mode) {
  SSend s = {psn, id, mode, noErr, false};
  AEAddressDesc address;
  AppleEvent event, reply;
  EXPECT_EQ(AECreateDesc(typeProcessSerialNumber, &psn, sizeof psn, &address), noErr);
  EXPECT_EQ(AECreateAppleEvent(kClass, id, &address, kAutoGenerateReturnID, kAnyTransactionID, &event), noErr);
  // The timeout is in ticks, about sixty to the second, so 600 is some ten seconds; the test of
  // the timeout counts on this number.
  s.err = AESend(&event, &reply, mode, kAENormalPriority, 600, nullptr, nullptr);
  if (s.err == noErr && mode == kAEWaitReply) {
    DescType type;
    Size size = 0;
    EXPECT_EQ(AEGetParamPtr(&reply, keyDirectObject, typeBoolean, &type, &s.answer, 1, &size), noErr);
    EXPECT_EQ(size, 1);
  }
  AEDisposeDesc(&reply);
  AEDisposeDesc(&event);
  AEDisposeDesc(&address);
  return s;
}

TEST(AppleEvents, RepliesComeFromTheTargetsHandler) {
  KoraProcessReset();
  KoraAEReset();
  // Taken before any event is made, so the comparison at the end shows whether every descriptor
  // was disposed of.
  long descs = KoraAELiveDescs();
  ProcessSerialNumber app;
  // A Pascal string: the first byte is its length, 3.
  KoraProcessLaunch(FOUR_CHAR("APPL"), FOUR_CHAR("abcd"), reinterpret_cast<ConstStr255Param>("\003app"), &app);
  int calls = 0;
  // Both handlers share one counter, a local of this test, so they must not be called once it has
  // returned.
  ASSERT_EQ(KoraAEInstallProcessHandler(&app, kClass, FOUR_CHAR("yes?"), Agree, &calls), noErr);
  ASSERT_EQ(KoraAEInstallProcessHandler(&app, kClass, FOUR_CHAR("no? "), Agree, &calls), noErr);

  SSend yes = Send(app, FOUR_CHAR("yes?"), kAEWaitReply);
  EXPECT_EQ(yes.err, noErr);
  EXPECT_TRUE(yes.answer);
  SSend no = Send(app, FOUR_CHAR("no? "), kAEWaitReply);
  EXPECT_EQ(no.err, noErr);
  EXPECT_FALSE(no.answer);
  EXPECT_EQ(Send(app, FOUR_CHAR("yes?"), kAENoReply).err, noErr);
  // The event sent without waiting has already been handled when Send returns, which makes three
  // calls.
  EXPECT_EQ(calls, 3);

  // Nobody reads an event without a handler: a waiting sender times out, on the virtual clock
  // after exactly the timeout; one that does not wait goes on.
  KoraClockUseVirtual(true);
  // Under the virtual clock the wait advances the tick count without taking ten real seconds, so
  // the difference can be checked exactly.
  UInt32 before = TickCount();
  EXPECT_EQ(Send(app, FOUR_CHAR("huh?"), kAEWaitReply).err, errAETimeout);
  EXPECT_EQ(TickCount() - before, 600u);
  KoraClockUseVirtual(false);
  EXPECT_EQ(Send(app, FOUR_CHAR("huh?"), kAENoReply).err, noErr);

  KoraProcessQuit(&app);
  EXPECT_EQ(Send(app, FOUR_CHAR("yes?"), kAEWaitReply).err, procNotFound);
  EXPECT_EQ(calls, 3);

  // Three events to the handlers and two without one; the event that timed out counts as sent.
  ASSERT_EQ(KoraAESentCount(), 5);  // the one to a process that quit was not sent
  KoraAESentRecord r;
  // Indexes start at 0, so 1 is the second event sent.
  ASSERT_TRUE(KoraAESentAt(1, &r));
  EXPECT_EQ(r.target.lowLongOfPSN, app.lowLongOfPSN);
  EXPECT_EQ(r.eventClass, kClass);
  EXPECT_EQ(r.eventID, FOUR_CHAR("no? "));
  EXPECT_EQ(r.sendMode, kAEWaitReply);
  EXPECT_EQ(KoraAELiveDescs(), descs);
  KoraAEReset();
  KoraProcessReset();
}

TEST(AppleEvents, ParametersAreReadAsTheTypeAsked) {
  AEAddressDesc address;
  ProcessSerialNumber self = {0, kCurrentProcess};
  ASSERT_EQ(AECreateDesc(typeProcessSerialNumber, &self, sizeof self, &address), noErr);
  AppleEvent event;
  ASSERT_EQ(AECreateAppleEvent(kClass, FOUR_CHAR("prm "), &address, kAutoGenerateReturnID, kAnyTransactionID, &event),
            noErr);
  SInt32 n = 7;
  ASSERT_EQ(AEPutParamPtr(&event, keyDirectObject, typeSInt32, &n, sizeof n), noErr);
  // Starts as false, so the true expected below can only come from the stored 7, a nonzero number
  // read as a Boolean.
  Boolean b = false;
  DescType type = 0;
  Size size = 0;
  EXPECT_EQ(AEGetParamPtr(&event, keyDirectObject, typeBoolean, &type, &b, 1, &size), noErr);
  EXPECT_TRUE(b);
  EXPECT_EQ(type, typeBoolean);
  // A parameter that exists but cannot be converted gives a different error from one that is
  // absent.
  EXPECT_EQ(AEGetParamPtr(&event, keyDirectObject, typeProcessSerialNumber, &type, &b, 1, &size), errAECoercionFail);
  EXPECT_EQ(AEGetParamPtr(&event, FOUR_CHAR("none"), typeBoolean, &type, &b, 1, &size), errAEDescNotFound);
  AEDisposeDesc(&event);
  AEDisposeDesc(&address);
}

}  // namespace
