/*
 * Maintains pointers into a parent's sorted child lists, one per band of rows, and finds from them
 * where a search should start. The code leans on the list order: a bucket's other members follow
 * its head through next, so filling can stop early and a removed head can hand over to its
 * neighbour. Arrays are made on first use from the parent's height at that time and are not
 * resized. Linking and unlinking the children is left to the caller.
 */
#include "BlockTable.h"

#include "bm.h"

namespace {

constexpr int kBucketRows = 50;

// A height of 120 gives 120 / 50 + 1 = 3 buckets, and a height of 0 still gives one.
int BucketCount(const rectblock* p) { return p->height / kBucketRows + 1; }

// A child's bucket; a parent grown since its table was made keeps its last bucket for what
// lies below.
int BucketOf(const rectblock* c, const rectblock* p, int count) {
  // For a parent at y0 = 100 with three buckets, a child at 230 gives 130 / 50 = 2, while one at
  // 400 gives 6 and is held to 2.
  int k = (c->y0 - p->y0) / kBucketRows;
  return k < 0 ? 0 : k >= count ? count - 1 : k;
}

rectblock** Buckets(int count) {
  return static_cast<rectblock**>(bm_zmem_man(size_t(count) * sizeof(rectblock*)));
}

block_table* TableOf(rectblock* p) {
  if (!p->blockTable) p->blockTable = bm_block_table();
  return p->blockTable;
}

void Fill(rectblock* first, rectblock* p, rectblock** buckets, int count) {
  for (rectblock* c = first; c; c = c->next) {
    int k = (c->y0 - p->y0) / kBucketRows;
    // The list is sorted by y0, so the children after this one lie past the last bucket too.
    if (k >= count) break;
    if (k >= 0 && !buckets[k]) buckets[k] = c;
  }
}

bool TextBefore(const rectblock* a, const rectblock* b) {
  return a->y0 < b->y0 || (a->y0 == b->y0 && a->x0 < b->x0);
}

void Remove(rectblock* c, rectblock* p, rectblock** buckets, int count) {
  if (!buckets) return;
  int k = BucketOf(c, p, count);
  // Only a head needs replacing. Its successor takes over if it falls in the same bucket, so
  // c->next must still be valid: call this before c is unlinked.
  if (buckets[k] != c) return;
  buckets[k] = c->next && BucketOf(c->next, p, count) == k ? c->next : nullptr;
}

}  // namespace

void make_blk_table(rectblock* p) {
  block_table* t = TableOf(p);
  if (t->textBuckets && t->nonTextBuckets) return;
  int count = BucketCount(p);
  if (!t->textBuckets) {
    t->textBuckets = Buckets(count);
    t->textBucketCount = uint8_t(count);
  }
  if (!t->nonTextBuckets) {
    t->nonTextBuckets = Buckets(count);
    t->nonTextBucketCount = uint8_t(count);
  }
  // An array that existed before is only completed here, since Fill keeps entries already set.
  Fill(p->textHead, p, t->textBuckets, t->textBucketCount);
  Fill(p->nonTextHead, p, t->nonTextBuckets, t->nonTextBucketCount);
}

// The head of c's bucket in an array made on first use.
static rectblock*& HeadFor(rectblock* c, rectblock* p, rectblock**& buckets, uint8_t& count) {
  if (!buckets) {
    count = uint8_t(BucketCount(p));
    buckets = Buckets(count);
  }
  // Returned by reference, so the caller's assignment changes the entry in the array itself.
  return buckets[BucketOf(c, p, count)];
}

void add_blk_to_table(rectblock* c, rectblock* p) {
  block_table* t = TableOf(p);
  rectblock*& head = HeadFor(c, p, t->textBuckets, t->textBucketCount);
  // The comparison is strict, so a child at the same position as the head does not displace it.
  if (!head || TextBefore(c, head)) head = c;
}

void add_ntblk_to_table(rectblock* c, rectblock* p) {
  block_table* t = TableOf(p);
  rectblock*& head = HeadFor(c, p, t->nonTextBuckets, t->nonTextBucketCount);
  if (!head || c->y0 < head->y0) head = c;
}

void remove_blk_from_table(rectblock* c, rectblock* p) {
  if (p->blockTable) Remove(c, p, p->blockTable->textBuckets, p->blockTable->textBucketCount);
}

void remove_ntblk_from_table(rectblock* c, rectblock* p) {
  if (p->blockTable) Remove(c, p, p->blockTable->nonTextBuckets, p->blockTable->nonTextBucketCount);
}

rectblock* first_from_blktable(rectblock* c, rectblock* p) {
  if (!p->textHead) return nullptr;
  block_table* t = p->blockTable;
  // Without buckets the tail is returned, and a walk back from there can reach the entire list.
  if (!t || !t->textBuckets) return p->textTail;
  for (int k = BucketOf(c, p, t->textBucketCount); k < t->textBucketCount; ++k) {
    rectblock* h = t->textBuckets[k];
    // The head of c's own bucket may come before c, in which case a later bucket supplies the
    // starting point.
    if (h && h != c && TextBefore(c, h)) return h;
  }
  return p->textTail;
}

rectblock* firstnt_from_blktable(rectblock* c, rectblock* p) {
  if (!p->nonTextHead) return nullptr;
  block_table* t = p->blockTable;
  if (!t || !t->nonTextBuckets) return p->nonTextTail;
  for (int k = BucketOf(c, p, t->nonTextBucketCount); k < t->nonTextBucketCount; ++k) {
    rectblock* h = t->nonTextBuckets[k];
    // A head on the same y0 as c does not count as lying after it, so the search moves on to a
    // later bucket.
    if (h && h != c && h->y0 > c->y0) return h;
  }
  return p->nonTextTail;
}

rectblock* get_firstblk_from_table(rectblock* p, rectblock* c) {
  block_table* t = p->blockTable;
  if (!t || !t->textBuckets) return p->textHead;
  int k = BucketOf(c, p, t->textBucketCount);
  // The search starts one bucket early, so that texts beginning in the band above c are met as
  // well.
  for (k = k > 0 ? k - 1 : 0; k < t->textBucketCount; ++k)
    if (t->textBuckets[k]) return t->textBuckets[k];
  return nullptr;
}
