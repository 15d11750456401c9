/*
 * Checks the TWAIN source's entry layer: finding a handler by triplet, turning exceptions into
 * return and condition codes, and passing internal notifications to the host. Each test brackets
 * its work with Open and Close, because the triplet table, the state and the condition code are
 * shared globals. Failures are checked in two steps, first the return code of Dispatch and then
 * the condition code, fetched through a second Dispatch.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <stdexcept>

#include "CTwException.h"
#include "TWAIN/DSM.h"
#include "tpm.h"

namespace {

// Reading consumes the code: after one failure the first call gives the failure's code and the
// next gives TWCC_SUCCESS. Call it once per failure and keep the result if it is needed twice.
TW_UINT16 Status() {
  TW_STATUS st{};
  tpm::Dispatch(nullptr, DG_CONTROL, DAT_STATUS, MSG_GET, reinterpret_cast<char*>(&st));
  return st.ConditionCode;
}

TW_IDENTITY SourceIdentity(TW_UINT32 id) {
  TW_IDENTITY s{};
  s.Id = id;
  return s;
}

TEST(TripletTable, EveryKeyIsFoundWhateverTheStoredOrder) {
  // Copied before the shuffle, so the expected handlers don't depend on the table being searched.
  std::vector<tpm::STriplet> rows(tpm::sTripletTable, tpm::sTripletTable + 28);
  std::shuffle(std::begin(tpm::sTripletTable), std::end(tpm::sTripletTable), std::mt19937(7));
  // bsearch needs rows ordered by TripletComparator, so the lookups below hold only if Open puts
  // the shuffled table back in order.
  tpm::Open(SourceIdentity(1));
  for (const tpm::STriplet& row : rows) {
    tpm::STriplet key = {row.DG, row.DAT, row.MSG, nullptr};
    auto* found = static_cast<tpm::STriplet*>(
        std::bsearch(&key, tpm::sTripletTable, 28, sizeof key, tpm::TripletComparator));
    ASSERT_NE(found, nullptr) << std::hex << row.DAT << "/" << row.MSG;
    EXPECT_EQ(found->handler, row.handler);
  }
  tpm::Close();
}

TEST(Dispatch, UnknownTripletFailsWithBadProtocolOnce) {
  tpm::Open(SourceIdentity(1));
  EXPECT_EQ(tpm::Dispatch(nullptr, DG_CONTROL, DAT_CAPABILITY, MSG_QUERYSUPPORT, nullptr), TWRC_FAILURE);
  EXPECT_EQ(Status(), TWCC_BADPROTOCOL);
  EXPECT_EQ(Status(), TWCC_SUCCESS);
  // Differs from the triplet Status sends only in its data group, so the group must take part in
  // the match.
  EXPECT_EQ(tpm::Dispatch(nullptr, DG_AUDIO, DAT_STATUS, MSG_GET, nullptr), TWRC_FAILURE);
  EXPECT_EQ(Status(), TWCC_BADPROTOCOL);
  EXPECT_EQ(tpm::Close(), 0);
  EXPECT_EQ(tpm::Close(), 0);  // a second close finds nothing left
}

TW_UINT16 ThrowsTwain(TW_IDENTITY*, unsigned long, unsigned short, unsigned short, char*) {
  CTwException::Throw(TWRC_CHECKSTATUS, TWCC_CAPBADOPERATION);
}
TW_UINT16 ThrowsOther(TW_IDENTITY*, unsigned long, unsigned short, unsigned short, char*) {
  throw std::runtime_error("deep failure");
}

TEST(Dispatch, NoExceptionLeavesTheDispatcher) {
  tpm::Open(SourceIdentity(1));
  tpm::STriplet* row = nullptr;
  for (auto& r : tpm::sTripletTable)
    if (r.DAT == DAT_PENDINGXFERS && r.MSG == MSG_GET) row = &r;
  ASSERT_NE(row, nullptr);
  tpm::HandlerProc saved = row->handler;
  row->handler = ThrowsTwain;
  EXPECT_EQ(tpm::Dispatch(nullptr, DG_CONTROL, DAT_PENDINGXFERS, MSG_GET, nullptr), TWRC_CHECKSTATUS);
  EXPECT_EQ(Status(), TWCC_CAPBADOPERATION);
  row->handler = ThrowsOther;
  EXPECT_EQ(sTPM.dispatch(nullptr, DG_CONTROL, DAT_PENDINGXFERS, MSG_GET, nullptr), TWRC_FAILURE);
  EXPECT_EQ(Status(), TWCC_BUMMER);
  // The table outlives this test, so a handler left replaced would throw in later ones.
  row->handler = saved;
  tpm::Close();
}

TEST(Notifier, ScanAndCloseReachTheHostThroughTheManager) {
  tpm::Open(SourceIdentity(55));
  // The message log is shared, and the exact counts below need it empty.
  KoraDSMClearMessages();
  tpm::SetState(kTwainStateEnabled);
  tpm::NotifyHandler(FOUR_CHAR("SCAN"), nullptr);
  EXPECT_EQ(tpm::GetState(), kTwainStateTransferReady);
  tpm::NotifyHandler(FOUR_CHAR("CLOS"), nullptr);
  ASSERT_EQ(KoraDSMMessageCount(), 2);
  EXPECT_EQ(KoraDSMMessageAt(0), MSG_XFERREADY);
  EXPECT_EQ(KoraDSMMessageAt(1), MSG_CLOSEDSREQ);
  EXPECT_EQ(KoraDSMMessageOriginAt(0), 55u);

  // A close request during a transfer posts nothing; the state tells cancel from failure.
  struct Case {
    unsigned char active, multi;
    short error;
    ETwainState want;
  };
  for (Case c : {Case{0, 1, -128, kTwainStateCancelled}, Case{0, 1, -108, kTwainStateFailed},
                 Case{1, 0, 0, kTwainStateCancelled}}) {
    // Byte 0 holds active, bytes 2-3 the error in native byte order, byte 4 multi. With active 0
    // and multi 1, error -128 gives cancelled and -108 failed.
    unsigned char rec[6] = {c.active, 0, 0, 0, c.multi, 0};
    std::memcpy(rec + 2, &c.error, 2);
    tpm::SetState(kTwainStateTransferReady);
    tpm::NotifyHandler(FOUR_CHAR("CLOS"), rec);
    EXPECT_EQ(tpm::GetState(), c.want);
  }
  // Still the two messages from before the loop.
  EXPECT_EQ(KoraDSMMessageCount(), 2);
  tpm::Close();
}

unsigned long gDone, gTotal;
void Progress(unsigned long done, unsigned long total) {
  gDone = done;
  gTotal = total;
}

TEST(Notifier, HostCallbacksAreCalledOnlyWhenInstalled) {
  tpm::Open(SourceIdentity(1));
  UInt32 words[2] = {40, 100};
  gDone = gTotal = 0;
  tpm::NotifyHandler(FOUR_CHAR("PROG"), words);  // nothing installed
  EXPECT_EQ(gDone, 0u);
  // The callback's address itself travels as the data pointer; null is accepted in its place
  // below.
  EXPECT_EQ(tpm::Dispatch(nullptr, DG_CONTROL, 0x8000, 0x8000, reinterpret_cast<char*>(&Progress)), TWRC_SUCCESS);
  tpm::NotifyHandler(FOUR_CHAR("PROG"), words);
  EXPECT_EQ(gDone, 40u);
  EXPECT_EQ(gTotal, 100u);
  EXPECT_EQ(tpm::Dispatch(nullptr, DG_CONTROL, 0x8000, 0x8000, nullptr), TWRC_SUCCESS);
  tpm::Close();
}

}  // namespace
