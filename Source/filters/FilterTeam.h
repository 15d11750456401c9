// Worker threads a caller lends the filters and the band operations for a stretch of its own
// work (a scan's bands, one band through the line stages): while the scope object lives, an
// operation may cut its rows or a line's pixels among them, and it returns only once every
// part is done. They are plain threads, started by the constructor and joined by the
// destructor, so nothing of them outlives the scope, and the driver's cooperative threads never
// see them: only the thread that made the team is lent it. Without a team the work runs on the
// calling thread alone. The environment variable KORA_THREADS, when set to a count, takes the
// place of the machine's cores (1: no workers).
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
  // threads counts the calling thread; 0 takes KORA_THREADS, else the machine's cores. A team
  // made while another lives, or of one thread, lends nothing.
  explicit StFilterTeam(unsigned threads = 0);
  ~StFilterTeam();
  StFilterTeam(const StFilterTeam&) = delete;
  StFilterTeam& operator=(const StFilterTeam&) = delete;

  // Threads the current team offers the calling thread: 1 without one.
  static unsigned Size();
  // The threads a team of 0 asks for.
  static unsigned Wanted();
  // part(0) .. part(parts - 1), on the team and the calling thread; returns when all are done.
  static void Run(unsigned parts, const std::function<void(unsigned)>& part);

 private:
  void Work();
  void RunParts(unsigned parts, const std::function<void(unsigned)>& part);
  void TakeParts();

  std::thread::id mOwner;
  std::vector<std::thread> mWorkers;
  std::mutex mLock;  // guards the sleep of idle workers only
  std::condition_variable mWake;
  // The job's number (high half) and its next part (low half) in one word, so that a part is
  // taken only under the job it belongs to.
  std::atomic<uint64_t> mTicket{0};
  std::atomic<const std::function<void(unsigned)>*> mPart{nullptr};
  std::atomic<unsigned> mParts{0};
  std::atomic<unsigned> mFinished{0};
  std::atomic<uint64_t> mGeneration{0};
  std::atomic<bool> mStop{false};
};
