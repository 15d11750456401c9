// A team of worker threads for the filters' line kernels.
//
// Entry points:
//   StFilterTeam          start the workers; the destructor stops and joins them
//   StFilterTeam::Size    threads the current team offers
//   StFilterTeam::Run     run the parts of one job on the team and the calling thread
//
// Starting a thread costs far more than one line's share of work, and so can waking a sleeping
// one, so the team is started once for a band and its workers spin a while for the next line
// before they sleep. A job is a numbered set of parts; every thread takes the next part until
// none is left, and Run returns once all parts are finished. A worker that comes late to a job
// finds no part left, or takes a part of the next one with that job's own description: the
// next part's number is closed off while a job is described.
#include "FilterTeam.h"

#include <algorithm>
#include <system_error>

namespace {
StFilterTeam* sCurrent = nullptr;
constexpr unsigned kClosed = 1u << 30;
constexpr int kSpins = 20000;  // about a line's serial work before an idle worker sleeps

inline void Pause() {
#if defined(__x86_64__)
  __builtin_ia32_pause();
#endif
}
}  // namespace

StFilterTeam::StFilterTeam(unsigned threads) {
  if (sCurrent) return;
  if (threads == 0) threads = std::min(8u, std::max(1u, std::thread::hardware_concurrency()));
  mNext = kClosed;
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
  if (sCurrent == this) sCurrent = nullptr;
  {
    std::lock_guard<std::mutex> hold(mLock);
    mStop = true;
  }
  mWake.notify_all();
  for (std::thread& t : mWorkers) t.join();
}

unsigned StFilterTeam::Size() { return sCurrent ? unsigned(sCurrent->mWorkers.size()) + 1 : 1; }

void StFilterTeam::Run(unsigned parts, const std::function<void(unsigned)>& part) {
  if (!sCurrent || parts < 2) {
    for (unsigned i = 0; i < parts; ++i) part(i);
    return;
  }
  sCurrent->RunParts(parts, part);
}

void StFilterTeam::TakeParts() {
  for (;;) {
    const unsigned i = mNext.fetch_add(1, std::memory_order_acq_rel);
    if (i >= mParts.load(std::memory_order_acquire)) return;
    (*mPart)(i);
    mFinished.fetch_add(1, std::memory_order_release);
  }
}

void StFilterTeam::RunParts(unsigned parts, const std::function<void(unsigned)>& part) {
  mNext.store(kClosed, std::memory_order_release);
  mPart = &part;
  mParts.store(parts, std::memory_order_release);
  mFinished.store(0, std::memory_order_release);
  mNext.store(0, std::memory_order_release);
  {
    std::lock_guard<std::mutex> hold(mLock);
    mGeneration.fetch_add(1, std::memory_order_acq_rel);
  }
  mWake.notify_all();
  TakeParts();
  for (int spins = 0; mFinished.load(std::memory_order_acquire) < parts; ++spins) {
    if (spins < kSpins)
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
      if (spins < kSpins) {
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
