#include "Prim2Networks.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using namespace prim2net;

// By the zero-one principle a comparator network sorts every input of a kind when it sorts
// every input of zeros and ones of that kind: here 64 inputs at once, one a bit. The inputs of
// a merge are its sorted lists; those of a square's merge, its sorted columns.
template <class Net>
bool SortsAll(const std::vector<std::vector<uint64_t>>& batches) {
  for (std::vector<uint64_t> wire : batches) {
    for (int i = 0; i < Net::kPairs; ++i) {
      const SPair p = Net::Pair(i);
      const uint64_t lo = wire[p.lo] & wire[p.hi], hi = wire[p.lo] | wire[p.hi];
      wire[p.lo] = lo;
      wire[p.hi] = hi;
    }
    for (int r = 0; r + 1 < Net::kWires; ++r)
      if (wire[Net::Rank(r)] & ~wire[Net::Rank(r + 1)]) return false;  // a one before a zero
  }
  return true;
}

// Every input whose wires fall into sorted runs of the given lengths, each run some zeros then
// ones, in batches of 64.
std::vector<std::vector<uint64_t>> SortedRuns(const std::vector<int>& runs) {
  int wires = 0;
  uint64_t inputs = 1;
  for (int n : runs) {
    wires += n;
    inputs *= uint64_t(n + 1);
  }
  std::vector<std::vector<uint64_t>> batches;
  for (uint64_t input = 0; input < inputs; ++input) {
    if (input % 64 == 0) batches.emplace_back(size_t(wires), 0);
    uint64_t rest = input;
    int wire = 0;
    for (int n : runs) {
      const int ones = int(rest % uint64_t(n + 1));
      rest /= uint64_t(n + 1);
      for (int i = 0; i < n; ++i, ++wire)
        if (i >= n - ones) batches.back()[size_t(wire)] |= uint64_t(1) << (input % 64);
    }
  }
  return batches;
}

TEST(Prim2Networks, EveryNetworkSortsWhatItIsGiven) {
  EXPECT_TRUE(SortsAll<Sort<3>>(SortedRuns({1, 1, 1})));
  EXPECT_TRUE(SortsAll<Sort<5>>(SortedRuns({1, 1, 1, 1, 1})));
  EXPECT_TRUE(SortsAll<Sort<7>>(SortedRuns({1, 1, 1, 1, 1, 1, 1})));
  EXPECT_TRUE((SortsAll<Merge<1, 1>>(SortedRuns({1, 1}))));
  EXPECT_TRUE((SortsAll<Merge<3, 6>>(SortedRuns({3, 6}))));
  EXPECT_TRUE((SortsAll<Merge<10, 15>>(SortedRuns({10, 15}))));
  EXPECT_TRUE((SortsAll<Merge<21, 28>>(SortedRuns({21, 28}))));
  EXPECT_TRUE((SortsAll<Merge<7, 1>>(SortedRuns({7, 1}))));
  EXPECT_TRUE(SortsAll<Square<3>>(SortedRuns({3, 3, 3})));
  EXPECT_TRUE(SortsAll<Square<5>>(SortedRuns({5, 5, 5, 5, 5})));
  EXPECT_TRUE(SortsAll<Square<7>>(SortedRuns({7, 7, 7, 7, 7, 7, 7})));
}

// The networks' sizes: the merges are Batcher's for those lengths, the squares' trees the
// cheapest of them, the column sorts the shortest known.
TEST(Prim2Networks, TheNetworksTakeTheComparatorsTheirConstructionsDo) {
  EXPECT_EQ(Sort<3>::kPairs, 3);
  EXPECT_EQ(Sort<5>::kPairs, 9);
  EXPECT_EQ(Sort<7>::kPairs, 16);
  EXPECT_EQ((Merge<5, 5>::kPairs), 13);
  EXPECT_EQ((Merge<10, 10>::kPairs), 35);
  EXPECT_EQ((Merge<20, 5>::kPairs), 46);
  EXPECT_EQ(Square<3>::kPairs, 18);
  EXPECT_EQ(Square<5>::kPairs, 101);
  EXPECT_EQ(Square<7>::kPairs, 278);
}

// A network that leaves out one comparator no longer sorts: the check above can fail.
struct Short5 {
  static constexpr int kWires = 5;
  static constexpr int kPairs = Sort<5>::kPairs - 1;
  static constexpr SPair Pair(int i) { return Sort<5>::Pair(i); }
  static constexpr int Rank(int r) { return r; }
};

TEST(Prim2Networks, ANetworkWithoutItsLastComparatorDoesNotSort) {
  EXPECT_FALSE(SortsAll<Short5>(SortedRuns({1, 1, 1, 1, 1})));
}

}  // namespace
