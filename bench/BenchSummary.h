// A console reporter for benchmarks named "case/peer": it prints the runs as usual, then one
// line a case with our figure (peer "kora") and our ratio to each peer, in millions of items
// a second (the median of the repetitions when there are several).
#pragma once
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

class KoraSummaryReporter : public benchmark::ConsoleReporter {
 public:
  explicit KoraSummaryReporter(std::string title) : mTitle(std::move(title)) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const auto& run : runs) {
      if (run.error_occurred) continue;
      // With repetitions, the median of each case stands for it.
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median") continue;
      const std::string name = run.run_name.function_name;
      const size_t slash = name.rfind('/');
      auto it = run.counters.find("items_per_second");
      if (it != run.counters.end()) mRates[name.substr(0, slash)][name.substr(slash + 1)] = it->second.value / 1e6;
    }
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\n%s\n", mTitle.c_str());
    std::printf("%-40s %10s   %s\n", "case", "kora", "peers (kora's ratio to each)");
    for (const auto& [key, rates] : mRates) {
      auto ours = rates.find("kora");
      if (ours == rates.end()) continue;
      std::printf("%-40s %10.2f  ", key.c_str(), ours->second);
      for (const auto& [peer, rate] : rates) {
        if (peer == "kora") continue;
        std::printf(" %s %.2f (x%.3f)", peer.c_str(), rate, ours->second / rate);
      }
      std::printf("\n");
    }
  }

 protected:
  const std::map<std::string, std::map<std::string, double>>& Rates() const { return mRates; }

 private:
  std::string mTitle;
  std::map<std::string, std::map<std::string, double>> mRates;
};

// A console reporter that keeps each run's real time by its name ("case/peer"), in the
// benchmark's unit (the median of the repetitions when there are several), for a table of
// times that a subclass prints at the end.
class KoraTimeReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const auto& run : runs) {
      if (run.error_occurred) continue;
      const std::string name = run.run_name.function_name;
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      if (median || (run.run_type == Run::RT_Iteration && !mMedian.count(name))) mTimes[name] = run.GetAdjustedRealTime();
      if (median) mMedian.insert(name);
    }
  }

 protected:
  double Time(const std::string& name) { return mTimes[name]; }

 private:
  std::map<std::string, double> mTimes;
  std::set<std::string> mMedian;
};

// For benchmarks named "case/input/peer": a line a case and input with our figure (peer
// "kora") and our ratio to each peer, then a line a case with our worst ratio to each peer over
// its inputs, and the input it came from: the figure a case is judged by.
class KoraWorstReporter : public KoraSummaryReporter {
 public:
  explicit KoraWorstReporter(std::string title) : KoraSummaryReporter(std::move(title)) {}

  void Finalize() override {
    KoraSummaryReporter::Finalize();
    std::map<std::string, std::map<std::string, std::pair<double, std::string>>> worst;
    for (const auto& [key, rates] : Rates()) {
      const size_t slash = key.find('/');
      if (slash == std::string::npos) continue;
      auto ours = rates.find("kora");
      if (ours == rates.end()) continue;
      for (const auto& [peer, rate] : rates) {
        if (peer == "kora" || peer.rfind("kora", 0) == 0) continue;
        auto& w = worst[key.substr(0, slash)][peer];
        const double ratio = ours->second / rate;
        if (w.second.empty() || ratio < w.first) w = {ratio, key.substr(slash + 1)};
      }
    }
    std::printf("\nworst over the inputs (kora's ratio to the peer, and its input)\n");
    for (const auto& [name, peers] : worst) {
      std::printf("%-28s", name.c_str());
      for (const auto& [peer, w] : peers) std::printf("  %s x%.3f (%s)", peer.c_str(), w.first, w.second.c_str());
      std::printf("\n");
    }
  }
};
