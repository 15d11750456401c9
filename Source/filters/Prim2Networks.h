// Comparator networks for the dust filter's sorted neighbourhoods, built by the compiler:
// Batcher's odd-even merge of two sorted lists of any lengths, the merge of a square's sorted
// columns through a tree of such merges, and the shortest known sorting networks of a column
// (3, 5 and 7 samples) and of the five-point cross. A network is a list of pairs (lo, hi):
// each puts the smaller of its two wires on lo and the larger on hi; Rank(r) names the wire
// that holds the r-th smallest at the end. Each network type offers kWires, kPairs, Pair(i)
// and Rank(r).
#pragma once
#include <cstdint>

namespace prim2net {

constexpr int kMaxWires = 64;

struct SPair {
  uint8_t lo;
  uint8_t hi;
};

template <int kPairs, int kWires>
struct SNetwork {
  SPair pair[kPairs > 0 ? kPairs : 1];
  uint8_t rank[kWires];
};

// The comparators of the merge of na and nb sorted wires.
constexpr int MergePairs(int na, int nb) {
  if (na == 0 || nb == 0) return 0;
  if (na == 1 && nb == 1) return 1;
  const int evens = (na + 1) / 2 + (nb + 1) / 2, odds = na / 2 + nb / 2;
  return MergePairs((na + 1) / 2, (nb + 1) / 2) + MergePairs(na / 2, nb / 2) + (odds < evens - 1 ? odds : evens - 1);
}

// Merges the sorted wires a and b: the evens of both and the odds of both are merged apart,
// then each odd is compared with the even after it. out gets the wires in rank order.
template <int kPairs, int kWires>
constexpr void MergeInto(SNetwork<kPairs, kWires>& net, int& used, const uint8_t* a, int na, const uint8_t* b, int nb,
                         uint8_t* out) {
  if (na == 0 || nb == 0) {
    for (int i = 0; i < na; ++i) out[i] = a[i];
    for (int i = 0; i < nb; ++i) out[i] = b[i];
    return;
  }
  if (na == 1 && nb == 1) {
    net.pair[used++] = {a[0], b[0]};
    out[0] = a[0];
    out[1] = b[0];
    return;
  }
  uint8_t ae[kMaxWires] = {}, ao[kMaxWires] = {}, be[kMaxWires] = {}, bo[kMaxWires] = {};
  for (int i = 0; i < na; ++i) (i % 2 ? ao : ae)[i / 2] = a[i];
  for (int i = 0; i < nb; ++i) (i % 2 ? bo : be)[i / 2] = b[i];
  uint8_t e[kMaxWires] = {}, o[kMaxWires] = {};
  const int ne = (na + 1) / 2 + (nb + 1) / 2, no = na / 2 + nb / 2;
  MergeInto(net, used, ae, (na + 1) / 2, be, (nb + 1) / 2, e);
  MergeInto(net, used, ao, na / 2, bo, nb / 2, o);
  int n = 0;
  out[n++] = e[0];
  for (int k = 0; k < no || k + 1 < ne; ++k) {
    if (k < no && k + 1 < ne) net.pair[used++] = {o[k], e[k + 1]};
    if (k < no) out[n++] = o[k];
    if (k + 1 < ne) out[n++] = e[k + 1];
  }
}

// Merges lists of sorted wires step by step: step i merges two of the lists (the first ones
// given, then the steps' results) into list lists + i; the last holds the ranks.
template <int kPairs, int kWires>
constexpr void MergeSteps(SNetwork<kPairs, kWires>& net, uint8_t (*list)[kMaxWires], int* size, int lists,
                          const uint8_t (*step)[2], int steps) {
  int used = 0;
  for (int i = 0; i < steps; ++i) {
    const int a = step[i][0], b = step[i][1];
    MergeInto(net, used, list[a], size[a], list[b], size[b], list[lists + i]);
    size[lists + i] = size[a] + size[b];
  }
  for (int r = 0; r < kWires; ++r) net.rank[r] = list[lists + steps - 1][r];
}

// The merge of wires 0..A-1 (sorted) with wires A..A+B-1 (sorted).
template <int A, int B>
struct Merge {
  static_assert(A + B <= kMaxWires, "a merge of at most 64 wires");
  static constexpr int kWires = A + B;
  static constexpr int kPairs = MergePairs(A, B);
  typedef SNetwork<kPairs, kWires> Net;
  static constexpr Net Build() {
    Net net = {};
    uint8_t list[3][kMaxWires] = {};
    int size[3] = {A, B, 0};
    for (int i = 0; i < kWires; ++i) list[i < A ? 0 : 1][i < A ? i : i - A] = uint8_t(i);
    const uint8_t step[1][2] = {{0, 1}};
    MergeSteps(net, list, size, 2, step, 1);
    return net;
  }
  static constexpr Net kNet = Build();
  static constexpr SPair Pair(int i) { return kNet.pair[i]; }
  static constexpr int Rank(int r) { return kNet.rank[r]; }
};

// The merge of a square's K sorted columns, wire c x K + r holding rank r of column c. The
// columns are merged in the tree that takes the fewest comparators: each step merges two
// lists (columns 0..K-1, then the steps' results K, K + 1, ...).
template <int K>
struct SquareTree;
template <>
struct SquareTree<3> {
  static constexpr int kSteps = 2;
  static constexpr uint8_t kStep[kSteps][2] = {{1, 2}, {0, 3}};
};
template <>
struct SquareTree<5> {
  static constexpr int kSteps = 4;
  static constexpr uint8_t kStep[kSteps][2] = {{0, 1}, {3, 4}, {2, 6}, {5, 7}};
};
template <>
struct SquareTree<7> {
  static constexpr int kSteps = 6;
  static constexpr uint8_t kStep[kSteps][2] = {{1, 2}, {0, 7}, {3, 4}, {5, 6}, {9, 10}, {8, 11}};
};

template <int K>
constexpr int SquarePairs() {
  int size[2 * K] = {}, pairs = 0;
  for (int c = 0; c < K; ++c) size[c] = K;
  for (int i = 0; i < SquareTree<K>::kSteps; ++i) {
    const int a = SquareTree<K>::kStep[i][0], b = SquareTree<K>::kStep[i][1];
    pairs += MergePairs(size[a], size[b]);
    size[K + i] = size[a] + size[b];
  }
  return pairs;
}

template <int K>
struct Square {
  static constexpr int kWires = K * K;
  static constexpr int kPairs = SquarePairs<K>();
  typedef SNetwork<kPairs, kWires> Net;
  static constexpr Net Build() {
    Net net = {};
    uint8_t list[2 * K][kMaxWires] = {};
    int size[2 * K] = {};
    for (int c = 0; c < K; ++c) {
      size[c] = K;
      for (int r = 0; r < K; ++r) list[c][r] = uint8_t(c * K + r);
    }
    MergeSteps(net, list, size, K, SquareTree<K>::kStep, SquareTree<K>::kSteps);
    return net;
  }
  static constexpr Net kNet = Build();
  static constexpr SPair Pair(int i) { return kNet.pair[i]; }
  static constexpr int Rank(int r) { return kNet.rank[r]; }
};

// Sorting networks of a column (and of the cross), in place: rank r is wire r.
template <int K>
struct SortTable;
template <>
struct SortTable<3> {
  static constexpr SPair kPair[] = {{0, 1}, {1, 2}, {0, 1}};
};
template <>
struct SortTable<5> {
  static constexpr SPair kPair[] = {{0, 3}, {1, 4}, {0, 2}, {1, 3}, {0, 1}, {2, 4}, {1, 2}, {3, 4}, {2, 3}};
};
template <>
struct SortTable<7> {
  static constexpr SPair kPair[] = {{0, 6}, {2, 3}, {4, 5}, {0, 2}, {1, 4}, {3, 6}, {0, 1}, {2, 5},
                                    {3, 4}, {1, 2}, {4, 6}, {2, 3}, {4, 5}, {1, 2}, {3, 4}, {5, 6}};
};

template <int K>
struct Sort {
  static constexpr int kWires = K;
  static constexpr int kPairs = int(sizeof SortTable<K>::kPair / sizeof(SPair));
  static constexpr SPair Pair(int i) { return SortTable<K>::kPair[i]; }
  static constexpr int Rank(int r) { return r; }
};

}  // namespace prim2net
