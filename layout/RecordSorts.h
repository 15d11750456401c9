// Sorting values, record addresses and linked lists by a signed 16-bit field.
//
//   do_bubblesort, quick_sort                      16-bit values
//   hpsort_wordoffset, hpsort_wordoffset2, bbsort_wordoffset   record addresses by field offset
//   hpsort_x_blocklist, hpsort_y_blocklist, hpsort_blocklist, hpsort_blocklist2,
//   bbsort_whitelist                               lists into sorted address arrays
//   sort_tntsec_of, bbsort_blocklink, hpsort_blocklink   lists re-linked in order
//
// The two heap sorts share one 1-based sift and differ only in their ties: the first takes the
// left child on equal children and stops sifting at an equal key, the second takes the right
// child and sifts on over equal keys, which leaves equal keys in another order. Their orders
// are relied on by the stages, so both are kept. The address arrays come from the arena
// (low end for the list copies, high end for the re-linking) and count native addresses.
#pragma once
#include <cstddef>

#include "LayoutRecords.h"
#include "RecordLists.h"

void do_bubblesort(int16_t* a, int n);
void quick_sort(int16_t* a, int n);
void hpsort_wordoffset(void** p, int n, size_t off);
void hpsort_wordoffset2(void** p, int n, size_t off);
void bbsort_wordoffset(void** p, int n, size_t off);

rectblock** hpsort_x_blocklist(rectblock* list, int* n);
rectblock** hpsort_y_blocklist(rectblock* list, int* n);
rectblock** hpsort_blocklist(rectblock* list, int* n, size_t off);
rectblock** hpsort_blocklist2(rectblock* list, int* n, size_t off);
white** bbsort_whitelist(white* list, int* n, size_t off);

void sort_tntsec_of(seclist head);
void bbsort_blocklink(rectblock** head, rectblock** tail, size_t off);
void hpsort_blocklink(rectblock** head, rectblock** tail, size_t off);
