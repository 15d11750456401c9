/*
 * Drives the message queue through the idle mechanism that delivers its messages. PostMessage
 * stores a message, an Idle call delivers at most one that is due, and SendMessage delivers at
 * once without the queue. Handlers append what they hear to a shared log, which Order turns into a
 * string such as "a1 b2 " for comparison. The clock is virtual, so delays pass only when a test
 * advances it.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "CMessageHandler.h"
#include "CMessageSender.h"
#include "KoraClock.h"

namespace {

struct Heard {
  std::string who;
  long message;
  unsigned long p1, p2;
};

class Handler : public CMessageHandler {
 public:
  Handler(std::vector<Heard>* log, std::string name) : mLog(log), mName(std::move(name)) {}
  void HandleMessage(long message, unsigned long p1, unsigned long p2) override {
    // Logged before the hook runs, because a hook may delete this very handler.
    mLog->push_back({mName, message, p1, p2});
    if (onHear) onHear(this, message);
  }
  std::function<void(Handler*, long)> onHear;

 private:
  std::vector<Heard>* mLog;
  std::string mName;
};

class Queue : public ::testing::Test {
 protected:
  void SetUp() override {
    // The virtual clock is switched on before the queue exists, so posting and due times are both
    // measured on it.
    KoraClockUseVirtual(true);
    queue = new CMessageSender;
  }
  void TearDown() override {
    // Deletes whatever the member points to, so a test that replaces the queue must update it.
    delete queue;
    LPeriodical::DeleteIdlerAndRepeaterQueues();
    KoraClockUseVirtual(false);
  }
  // One idle pass of the class library.
  void Idle() {
    EventRecord e = {};
    LPeriodical::DevoteTimeToIdlers(e);
  }
  std::string Order() {
    std::string s;
    for (auto& h : log) s += h.who + std::to_string(h.message) + " ";
    return s;
  }
  CMessageSender* queue = nullptr;
  std::vector<Heard> log;
};

TEST_F(Queue, MessagesArriveOncePerPassInPostingOrderToTheirTargetOrToAll) {
  Handler a(&log, "a"), b(&log, "b");
  EXPECT_EQ(CMessageSender::GetCurrentSender(), queue);
  EXPECT_EQ(queue->PostMessage(&b, 1600, 1, 2, 0), 1);
  EXPECT_EQ(queue->PostMessage(nullptr, 1000, 0, 1, 0), 2);
  EXPECT_EQ(queue->PostMessage(nullptr, 1000, 0, 1, 0), 3);  // duplicates are not merged
  Idle();
  EXPECT_EQ(Order(), "b1600 ");
  Idle();
  EXPECT_EQ(Order(), "b1600 a1000 b1000 ");
  Idle();
  // Three messages need three passes; this fourth one finds the queue empty and must add nothing.
  Idle();
  EXPECT_EQ(Order(), "b1600 a1000 b1000 a1000 b1000 ");
  EXPECT_EQ(queue->GetMsgQCount(), 0);
  EXPECT_EQ(log[0].p1, 1u);
  EXPECT_EQ(log[0].p2, 2u);
}

TEST_F(Queue, ADelayedMessageWaitsWhileALaterDueOneGoesFirst) {
  Handler a(&log, "a");
  queue->PostMessage(&a, 1, 0, 0, 10);
  queue->PostMessage(&a, 2, 0, 0, 0);
  Idle();
  // The clock has not moved, so the second pass still finds message 1 ten ticks early.
  Idle();
  EXPECT_EQ(Order(), "a2 ");
  KoraClockAdvanceTicks(10);
  Idle();
  EXPECT_EQ(Order(), "a2 a1 ");
}

TEST_F(Queue, AHandlerThatPostsWhileHearingGetsItsMessageOnALaterPass) {
  Handler a(&log, "a");
  a.onHear = [&](Handler* self, long m) {
    if (m == 1) queue->PostMessage(self, 2, 0, 0, 0);
  };
  queue->PostMessage(&a, 1, 0, 0, 0);
  Idle();
  EXPECT_EQ(Order(), "a1 ");
  Idle();
  EXPECT_EQ(Order(), "a1 a2 ");
}

TEST_F(Queue, RemovalTakesEveryMatchAndContainsReadsTheFirst) {
  unsigned long p1 = 77, p2 = 78;
  EXPECT_FALSE(queue->ContainsMessage(1100, &p1, &p2));
  // A failed search leaves the caller's values as they were.
  EXPECT_EQ(p1, 77u);
  EXPECT_EQ(p2, 78u);
  queue->RemoveMessage(1100, false);  // on an empty queue
  for (long m : {1100L, -1L, 1100L, 1101L, 1100L}) queue->PostMessage(nullptr, m, unsigned(m), 5, 0);
  EXPECT_TRUE(queue->ContainsMessage(1101, &p1, nullptr));
  EXPECT_EQ(p1, 1101u);
  queue->RemoveMessage(1100, false);
  // Three of the five messages had id 1100; those with -1 and 1101 remain.
  EXPECT_EQ(queue->GetMsgQCount(), 2);
  queue->RemoveMessage(-1, false);  // only the messages whose id is -1
  EXPECT_EQ(queue->GetMsgQCount(), 1);
  queue->PostMessage(nullptr, 3000, 1, 0, 0);
  // With true, -1 stands for every message, so 1101 and 3000 both go although neither has that id.
  queue->RemoveMessage(-1, true);
  EXPECT_EQ(queue->GetMsgQCount(), 0);
}

TEST_F(Queue, AFullQueueRefusesAndAGoneTargetIsNeverReached) {
  for (size_t i = 0; i < CMessageSender::kMaxMessages; ++i) ASSERT_NE(queue->PostMessage(nullptr, 1, 0, 0, 0), 0);
  // 0 means refused, and the count below shows that nothing older was dropped to make room.
  EXPECT_EQ(queue->PostMessage(nullptr, 2, 0, 0, 0), 0);
  EXPECT_EQ(queue->GetMsgQCount(), long(CMessageSender::kMaxMessages));
  queue->RemoveMessage(-1, true);

  Handler keep(&log, "k");
  auto* gone = new Handler(&log, "g");
  queue->PostMessage(gone, 1600, 0, 0, 0);
  queue->PostMessage(&keep, 1601, 0, 0, 0);
  delete gone;
  Idle();
  // Two passes are enough whether or not the message to the deleted handler uses one up.
  Idle();
  EXPECT_EQ(Order(), "k1601 ");
}

TEST_F(Queue, ABroadcastToleratesHandlersThatGoWhileItIsDelivered) {
  auto* first = new Handler(&log, "1");
  auto* second = new Handler(&log, "2");
  auto* third = new Handler(&log, "3");
  Handler* late = nullptr;
  // The first removes the third and itself, and makes a new handler.
  first->onHear = [&](Handler* self, long) {
    delete third;
    late = new Handler(&log, "L");
    // Comes last because the captured references live in the hook, which is part of the handler
    // being deleted.
    delete self;
  };
  queue->SendMessage(nullptr, 3000, 0, 0);
  // The literal is split only to keep the handler's name apart from the message number. The third
  // is gone before its turn, and the handler made during the broadcast hears only the next one.
  EXPECT_EQ(Order(), "1" "3000 2" "3000 ");
  log.clear();
  queue->SendMessage(nullptr, 3001, 0, 0);
  EXPECT_EQ(Order(), "23001 L3001 ");
  delete second;
  delete late;
}

TEST_F(Queue, ANewQueueReplacesTheCurrentOne) {
  auto* replacement = new CMessageSender;  // deletes the current queue
  EXPECT_EQ(CMessageSender::GetCurrentSender(), replacement);
  // TearDown must delete the live queue, not the one that the constructor above already deleted.
  queue = replacement;
}

}  // namespace
