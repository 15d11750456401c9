// Worker threads a caller lends the filters for one call of its own (a band through the line
// stages): while the scope object lives, a filter may cut a line's pixels among them. They are
// plain threads, started by the constructor and joined by the destructor, so nothing of them
// outlives the call, and the driver's cooperative threads never see them. Without a team the
// filters work on the calling thread alone.
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class StFilterTeam {
 public:
  // threads counts the calling thread; 0 takes the machine's cores, at most 8. A team made
  // while another lives, or of one thread, lends nothing.
  explicit StFilterTeam(unsigned threads = 0);
  ~StFilterTeam();
  StFilterTeam(const StFilterTeam&) = delete;
  StFilterTeam& operator=(const StFilterTeam&) = delete;

  // Threads the current team offers: 1 without one.
  static unsigned Size();
  // part(0) .. part(parts - 1), on the team and the calling thread; returns when all are done.
  static void Run(unsigned parts, const std::function<void(unsigned)>& part);

 private:
  void Work();
  void RunParts(unsigned parts, const std::function<void(unsigned)>& part);
  void TakeParts();

  std::vector<std::thread> mWorkers;
  std::mutex mLock;  // guards the sleep of idle workers only
  std::condition_variable mWake;
  const std::function<void(unsigned)>* mPart = nullptr;
  std::atomic<unsigned> mParts{0};
  std::atomic<unsigned> mNext{0};
  std::atomic<unsigned> mFinished{0};
  std::atomic<uint64_t> mGeneration{0};
  std::atomic<bool> mStop{false};
};
