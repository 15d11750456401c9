/*
 * Sorts plain 16-bit values, and records by a signed 16-bit key read at a byte offset inside them.
 * For lists, CopyList gathers the addresses in an array, a sort reorders that array, and it is
 * then either handed to the caller or written back into the list by list_relink and freed. The
 * records stay where they are; only pointers move. An empty list gives a null array and a count of
 * 0, and the re-linking sorts then leave the list alone.
 */
#include "RecordSorts.h"

#include <cstring>

#include "SectionUtilities.h"
#include "bm.h"

namespace {

// The offset must be that of an int16_t field; memcpy reads it without a cast to an unrelated
// type, and an unsigned 40000 would compare as -25536.
int16_t Key(void* record, size_t off) {
  int16_t k;
  std::memcpy(&k, static_cast<char*>(record) + off, sizeof k);
  return k;
}

// One heap sort over positions 1..n, position k at a[k - shift]; the caller chooses its ties:
// with `loose`, the right child wins on equal children and sifting goes on over an equal key.
template <typename T, typename Less>
void HeapSort(T* a, int shift, int n, bool loose, Less less) {
  // A single element has to leave here: ir would fall from 1 to 0, miss the test for 1 and let the
  // loop run on outside the array.
  if (n < 2) return;
  auto at = [a, shift](int k) -> T& { return a[k - shift]; };
  auto before = [&](const T& x, const T& y) { return loose ? !less(y, x) : less(x, y); };
  int l = n / 2 + 1, ir = n;
  for (;;) {
    T r;
    // While l is above 1 the heap is being built from the middle down; afterwards each round moves
    // the largest value from position 1 to ir and shrinks the heap.
    if (l > 1) {
      r = at(--l);
    } else {
      r = at(ir);
      at(ir) = at(1);
      if (--ir == 1) {
        at(1) = r;
        return;
      }
    }
    int i = l, j = l + l;
    while (j <= ir) {
      if (j < ir && before(at(j), at(j + 1))) ++j;
      if (!before(r, at(j))) break;
      at(i) = at(j);
      i = j;
      j += j;
    }
    at(i) = r;
  }
}

// Swaps only on a strictly greater key, so records with equal keys keep their order, which neither
// heap sort guarantees.
template <typename T>
void BubbleByKey(T** p, int n, size_t off) {
  for (bool swapped = true; swapped;) {
    swapped = false;
    for (int i = 0; i + 1 < n; ++i)
      if (Key(p[i], off) > Key(p[i + 1], off)) {
        T* t = p[i];
        p[i] = p[i + 1];
        p[i + 1] = t;
        swapped = true;
      }
  }
}

template <typename T>
T** CopyList(T* list, int* n, bool lowEnd) {
  *n = list_count(list);
  if (!*n) return nullptr;
  size_t bytes = size_t(*n) * sizeof(T*);
  T** a = static_cast<T**>(lowEnd ? bm_tmpmem_man(bytes) : bm_mem_man(bytes));
  int i = 0;
  for (T* r = list; r; r = r->next) a[i++] = r;
  return a;
}

void SortByKey(void** p, int n, size_t off, bool loose) {
  HeapSort(p, 1, n, loose, [off](void* x, void* y) { return Key(x, off) < Key(y, off); });
}

void SortLink(rectblock** head, rectblock** tail, size_t off, bool heap) {
  int n = 0;
  rectblock** a = CopyList(*head, &n, false);
  if (!a) return;
  if (heap) hpsort_wordoffset(reinterpret_cast<void**>(a), n, off);
  else bbsort_wordoffset(reinterpret_cast<void**>(a), n, off);
  list_relink(a, n, *head, *tail);
  bm_free_pmem(a, size_t(n) * sizeof(rectblock*));
}

}  // namespace

void do_bubblesort(int16_t* a, int n) {
  for (bool swapped = true; swapped;) {
    swapped = false;
    for (int i = 0; i + 1 < n; ++i)
      if (a[i] > a[i + 1]) {
        int16_t t = a[i];
        a[i] = a[i + 1];
        a[i + 1] = t;
        swapped = true;
      }
  }
}

// With shift 0 the values sorted are a[1] to a[n] and a[0] is left out, whereas do_bubblesort
// takes a[0] to a[n - 1].
void quick_sort(int16_t* a, int n) { HeapSort(a, 0, n, false, [](int16_t x, int16_t y) { return x < y; }); }

void hpsort_wordoffset(void** p, int n, size_t off) { SortByKey(p, n, off, false); }
void hpsort_wordoffset2(void** p, int n, size_t off) { SortByKey(p, n, off, true); }
void bbsort_wordoffset(void** p, int n, size_t off) { BubbleByKey(p, n, off); }

rectblock** hpsort_x_blocklist(rectblock* list, int* n) {
  rectblock** a = CopyList(list, n, true);
  if (a) hpsort_wordoffset(reinterpret_cast<void**>(a), *n, offsetof(rectblock, x0));
  return a;
}

rectblock** hpsort_y_blocklist(rectblock* list, int* n) {
  rectblock** a = CopyList(list, n, true);
  if (a) hpsort_wordoffset2(reinterpret_cast<void**>(a), *n, offsetof(rectblock, y0));
  return a;
}

rectblock** hpsort_blocklist(rectblock* list, int* n, size_t off) {
  rectblock** a = CopyList(list, n, false);
  if (a) hpsort_wordoffset(reinterpret_cast<void**>(a), *n, off);
  return a;
}

rectblock** hpsort_blocklist2(rectblock* list, int* n, size_t off) {
  rectblock** a = CopyList(list, n, false);
  if (a) hpsort_wordoffset2(reinterpret_cast<void**>(a), *n, off);
  return a;
}

white** bbsort_whitelist(white* list, int* n, size_t off) {
  white** a = CopyList(list, n, true);
  if (a) BubbleByKey(a, *n, off);
  return a;
}

void sort_tntsec_of(seclist head) {
  int n = 0;
  sectionblock** a = CopyList(head.first, &n, true);
  if (!a) return;
  sort_y_sec(a, n);
  list_relink(a, n, head.first, head.last);
  bm_free_tmpmem(a, size_t(n) * sizeof(sectionblock*));
}

void bbsort_blocklink(rectblock** head, rectblock** tail, size_t off) { SortLink(head, tail, off, false); }
void hpsort_blocklink(rectblock** head, rectblock** tail, size_t off) { SortLink(head, tail, off, true); }
