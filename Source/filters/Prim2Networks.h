// Comparator networks for the dust filter's sorted neighbourhoods, built by the compiler:
// Batcher's odd-even merge of two sorted lists of any lengths, and the shortest known sorting
// networks of the columns (3, 5 and 7 samples) and of the five-point cross. A network is a
// list of pairs (lo, hi): each puts the smaller of its two wires on lo and the larger on hi;
// rank[r] names the wire that holds the r-th smallest at the end.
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

// The merge of wires 0..A-1 (sorted) with wires A..A+B-1 (sorted).
template <int A, int B>
constexpr SNetwork<MergePairs(A, B), A + B> BuildMerge() {
  SNetwork<MergePairs(A, B), A + B> net = {};
  uint8_t a[kMaxWires] = {}, b[kMaxWires] = {}, out[kMaxWires] = {};
  for (int i = 0; i < A; ++i) a[i] = uint8_t(i);
  for (int i = 0; i < B; ++i) b[i] = uint8_t(A + i);
  int used = 0;
  MergeInto(net, used, a, A, b, B, out);
  for (int i = 0; i < A + B; ++i) net.rank[i] = out[i];
  return net;
}

template <int A, int B>
struct Merge {
  static_assert(A + B <= kMaxWires, "a merge of at most 64 wires");
  static constexpr int kPairs = MergePairs(A, B);
  static constexpr SNetwork<kPairs, A + B> kNet = BuildMerge<A, B>();
};

// Sorting networks of a column (and of the cross), in place: rank r is wire r.
template <int K>
struct Sort;
template <>
struct Sort<3> {
  static constexpr SPair kPair[] = {{0, 1}, {1, 2}, {0, 1}};
};
template <>
struct Sort<5> {
  static constexpr SPair kPair[] = {{0, 3}, {1, 4}, {0, 2}, {1, 3}, {0, 1}, {2, 4}, {1, 2}, {3, 4}, {2, 3}};
};
template <>
struct Sort<7> {
  static constexpr SPair kPair[] = {{0, 6}, {2, 3}, {4, 5}, {0, 2}, {1, 4}, {3, 6}, {0, 1}, {2, 5},
                                    {3, 4}, {1, 2}, {4, 6}, {2, 3}, {4, 5}, {1, 2}, {3, 4}, {5, 6}};
};

}  // namespace prim2net
