// A team of worker threads for the filters' line kernels and the band operations.
//
// Entry points:
//   StFilterTeam          start the workers; the destructor stops and joins them
//   StFilterTeam::Size    threads the current team offers the calling thread
//   StFilterTeam::Wanted  the threads a team asks for by default
//   StFilterTeam::Run     run the parts of one job on the team and the calling thread
//
// Starting a thread costs far more than one line's share of work, and so can waking a sleeping
// one, so the team is started once for a scan (or a band); its workers spin a few microseconds
// for the next job before they sleep, and a job wakes only as many of them as it has parts
// for, so the processor time a scan spends waiting stays small. A job is a numbered set of parts; every thread takes the next part until
// none is left, and Run returns once all parts are finished. A worker that comes late to a job
// finds no part left, or takes a part of the next one with that job's own description: a part
// is taken by one exchange of the word that holds the job's number with its next part, and the
// word is closed off while a job is described.
#include "FilterTeam.h"

#include <algorithm>
#include <cstdlib>
#include <system_error>

namespace {
// Read by any thread that asks for a team; only its maker is lent it.
std::atomic<StFilterTeam*> sCurrent{nullptr};
constexpr uint32_t kClosed = 1u << 31;  // the next part while a job is described
constexpr int kIdleSpins = 300;    // some microseconds before an idle worker sleeps
constexpr int kWaitSpins = 20000;  // the caller's wait for the last parts, before it yields
constexpr unsigned kMostThreads = 64;

inline void Pause() {
#if defined(__x86_64__)
  __builtin_ia32_pause();
#endif
}
}  // namespace

unsigned StFilterTeam::Wanted() {
  if (const char* pinned = std::getenv("KORA_THREADS")) {
    const long n = std::strtol(pinned, nullptr, 10);
    if (n >= 1) return unsigned(std::min<long>(n, kMostThreads));
  }
  return std::min(kMostThreads, std::max(1u, std::thread::hardware_concurrency()));
}

StFilterTeam::StFilterTeam(unsigned threads) : mOwner(std::this_thread::get_id()) {
  if (sCurrent) return;
  if (threads == 0) threads = Wanted();
  mTicket = kClosed;
  for (unsigned i = 1; i < threads; ++i) {
    try {
      mWorkers.emplace_back(&StFilterTeam::Work, this);
    } catch (const std::system_error&) {
      break;  // the workers there are will do
    }
  }
  if (!mWorkers.empty()) sCurrent = this;
}

StFilterTeam::~StFilterTeam() {
  StFilterTeam* self = this;
  sCurrent.compare_exchange_strong(self, nullptr);
  {
    std::lock_guard<std::mutex> hold(mLock);
    mStop = true;
  }
  mWake.notify_all();
  for (std::thread& t : mWorkers) t.join();
}

unsigned StFilterTeam::Size() {
  const StFilterTeam* team = sCurrent.load(std::memory_order_acquire);
  if (!team || team->mOwner != std::this_thread::get_id()) return 1;
  return unsigned(team->mWorkers.size()) + 1;
}

void StFilterTeam::Run(unsigned parts, const std::function<void(unsigned)>& part) {
  if (Size() == 1 || parts < 2) {
    for (unsigned i = 0; i < parts; ++i) part(i);
    return;
  }
  sCurrent.load(std::memory_order_acquire)->RunParts(parts, part);
}

// The job's description is read after the word and taken for that job only if the word is
// still the same at the exchange: the next job closes the word before it describes itself.
void StFilterTeam::TakeParts() {
  uint64_t ticket = mTicket.load(std::memory_order_acquire);
  for (;;) {
    const uint32_t i = uint32_t(ticket);
    if (i >= kClosed) return;
    const unsigned parts = mParts.load(std::memory_order_acquire);
    const std::function<void(unsigned)>* part = mPart.load(std::memory_order_acquire);
    if (i >= parts) return;
    if (!mTicket.compare_exchange_weak(ticket, ticket + 1, std::memory_order_acq_rel,
                                       std::memory_order_acquire))
      continue;
    (*part)(i);
    mFinished.fetch_add(1, std::memory_order_release);
    ticket = mTicket.load(std::memory_order_acquire);
  }
}

void StFilterTeam::RunParts(unsigned parts, const std::function<void(unsigned)>& part) {
  const uint64_t job = (mTicket.load(std::memory_order_relaxed) >> 32) + 1;
  mTicket.store(job << 32 | kClosed, std::memory_order_seq_cst);
  mPart.store(&part, std::memory_order_release);
  mParts.store(parts, std::memory_order_release);
  mFinished.store(0, std::memory_order_release);
  mTicket.store(job << 32, std::memory_order_release);
  {
    std::lock_guard<std::mutex> hold(mLock);
    mGeneration.fetch_add(1, std::memory_order_acq_rel);
  }
  // Only as many sleepers are woken as there are parts for them; a worker still spinning
  // takes its part unasked.
  const unsigned helpers = std::min<unsigned>(parts - 1, unsigned(mWorkers.size()));
  for (unsigned i = 0; i < helpers; ++i) mWake.notify_one();
  TakeParts();
  for (int spins = 0; mFinished.load(std::memory_order_acquire) < parts; ++spins) {
    if (spins < kWaitSpins)
      Pause();
    else
      std::this_thread::yield();
  }
}

void StFilterTeam::Work() {
  uint64_t seen = 0;
  for (;;) {
    uint64_t now = mGeneration.load(std::memory_order_acquire);
    for (int spins = 0; now == seen && !mStop.load(std::memory_order_acquire); ++spins) {
      if (spins < kIdleSpins) {
        Pause();
      } else {
        std::unique_lock<std::mutex> hold(mLock);
        mWake.wait(hold, [&] { return mStop.load() || mGeneration.load() != seen; });
      }
      now = mGeneration.load(std::memory_order_acquire);
    }
    if (mStop.load(std::memory_order_acquire)) return;
    seen = now;
    TakeParts();
  }
}
