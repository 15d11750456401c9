#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "FilterTeam.h"

namespace {

// Sets KORA_THREADS for a scope and puts back what was there.
class StThreadsVariable {
 public:
  explicit StThreadsVariable(const char* value) {
    if (const char* was = std::getenv("KORA_THREADS")) mWas = was, mHad = true;
    if (value)
      setenv("KORA_THREADS", value, 1);
    else
      unsetenv("KORA_THREADS");
  }
  ~StThreadsVariable() {
    if (mHad)
      setenv("KORA_THREADS", mWas.c_str(), 1);
    else
      unsetenv("KORA_THREADS");
  }

 private:
  std::string mWas;
  bool mHad = false;
};

TEST(FilterTeam, TheVariablePinsTheThreadsAndElseTheCoresServe) {
  struct Case {
    const char* value;
    unsigned wanted;  // 0: the machine's cores
  };
  const Case cases[] = {{"1", 1}, {"3", 3}, {nullptr, 0}, {"0", 0}, {"many", 0}};
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  for (const Case& c : cases) {
    StThreadsVariable variable(c.value);
    const unsigned wanted = c.wanted ? c.wanted : std::min(cores, 64u);
    EXPECT_EQ(StFilterTeam::Wanted(), wanted) << (c.value ? c.value : "unset");
    StFilterTeam team;
    EXPECT_EQ(StFilterTeam::Size(), wanted) << (c.value ? c.value : "unset");
  }
  EXPECT_EQ(StFilterTeam::Size(), 1u);
}

TEST(FilterTeam, EveryPartRunsOnceAndOnlyTheMakerIsLentTheTeam) {
  StFilterTeam team(4);
  ASSERT_EQ(StFilterTeam::Size(), 4u);
  for (unsigned parts : {1u, 2u, 7u, 64u}) {
    std::vector<int> runs(parts, 0);
    StFilterTeam::Run(parts, [&](unsigned i) { ++runs[i]; });
    EXPECT_EQ(runs, std::vector<int>(parts, 1)) << parts;
  }
  // Another thread (the main thread while the scan thread holds a team) works alone, and a
  // second team made while one lives lends nothing of its own.
  unsigned elsewhere = 0;
  std::thread([&] { elsewhere = StFilterTeam::Size(); }).join();
  EXPECT_EQ(elsewhere, 1u);
  StFilterTeam inner(2);
  EXPECT_EQ(StFilterTeam::Size(), 4u);
}

// Jobs that follow each other without a pause, a small one before a larger one: a worker late
// from one job must not take a part of the next under the old job's count, or a part runs
// twice and the caller returns while a part of its job still runs.
TEST(FilterTeam, JobsInQuickSuccessionRunEachPartOnce) {
  StFilterTeam team(4);
  const unsigned sizes[] = {2, 9, 3, 16, 2, 5};
  for (int job = 0; job < 30000; ++job) {
    const unsigned parts = sizes[job % 6];
    std::vector<std::atomic<int>> runs(parts);
    StFilterTeam::Run(parts, [&](unsigned i) { runs[i].fetch_add(1, std::memory_order_relaxed); });
    for (unsigned i = 0; i < parts; ++i)
      ASSERT_EQ(runs[i].load(), 1) << "job " << job << " part " << i << " of " << parts;
  }
}

}  // namespace
