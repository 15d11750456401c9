/*
 * Hands out memory by moving offsets in a header at the start of the caller's area: lowTop climbs,
 * highBottom sinks, and lockMark climbs from lowTop while locked. The offsets stay multiples of
 * the unit, and requests are checked against the gap between them. Blocks carry no size of their
 * own, so a release must state it again.
 */
#include "bmm.h"

#include <cstring>

namespace {

// A request in whole units; 0 when it cannot be one.
uint32_t Units(size_t n) {
  // 13 bytes become 16. A request of 0 also yields 0, so callers tell it from a refused one by
  // testing n && !u.
  if (n > kArenaLargest) return 0;
  return uint32_t((n + kArenaUnit - 1) & ~(kArenaUnit - 1));
}

char* Area(bmm_header* h) { return reinterpret_cast<char*>(h); }

// The offset of an address inside the area, or 0 when it lies outside.
uint32_t OffsetOf(bmm_header* h, void* p) {
  char* c = static_cast<char*>(p);
  // The end itself is accepted, because a high-end block of size 0 can lie there. Offset 0 is free
  // to mean "outside" since blocks start behind the header.
  if (c < Area(h) + h->base || c > Area(h) + h->end) return 0;
  return uint32_t(c - Area(h));
}

}  // namespace

bmm_header* bmm_init(void* area, size_t size) {
  if (!area || reinterpret_cast<uintptr_t>(area) % kArenaUnit != 0) return nullptr;
  size &= ~(kArenaUnit - 1);
  if (size < kArenaSmallest) return nullptr;
  if (size > kArenaLargest) size = kArenaLargest;
  auto* h = static_cast<bmm_header*>(area);
  h->base = uint32_t(kArenaFirstBlock);
  h->end = uint32_t(size);
  bmm_reset(h);
  return h;
}

void bmm_reset(bmm_header* h) {
  if (!h) return;
  h->lowTop = h->base;
  h->highBottom = h->end;
  h->lockMark = 0;
}

int bmm_quit(bmm_header* h) {
  if (!h) return 1;
  std::memset(h, 0, sizeof *h);
  return 0;
}

void* bmm_pushmem(bmm_header* h, size_t n) {
  uint32_t u = Units(n);
  // lowTop never passes highBottom, so the unsigned difference cannot wrap.
  if (!h || h->lockMark || (n && !u) || u > h->highBottom - h->lowTop) return nullptr;
  void* p = Area(h) + h->lowTop;
  h->lowTop += u;
  return p;
}

int bmm_popmem(bmm_header* h, void* p, size_t n) {
  if (!h || h->lockMark || reinterpret_cast<uintptr_t>(p) % kArenaUnit != 0) return 1;
  uint32_t off = OffsetOf(h, p);
  uint32_t u = Units(n);
  // The block must end exactly at lowTop: with lowTop 64, a 16-byte block is accepted only at
  // offset 48.
  if (!off || (n && !u) || off + u != h->lowTop) return 1;
  h->lowTop = off;
  return 0;
}

int bmm_lock(bmm_header* h) {
  if (!h || h->lockMark) return 1;
  // lowTop is at least the header's size, so a set mark is never 0.
  h->lockMark = h->lowTop;
  return 0;
}

void* bmm_usemem(bmm_header* h, size_t n) {
  uint32_t u = Units(n);
  if (!h || !h->lockMark || (n && !u) || u > h->highBottom - h->lockMark) return nullptr;
  void* p = Area(h) + h->lockMark;
  h->lockMark += u;
  return p;
}

int bmm_unlock(bmm_header* h) {
  if (!h || !h->lockMark) return 1;
  h->lockMark = 0;
  return 0;
}

void* bmm_getmem(bmm_header* h, size_t n) {
  uint32_t u = Units(n);
  if (!h || (n && !u)) return nullptr;
  // While locked, the cells above lowTop are in use too, so the high end may sink only to their
  // top.
  uint32_t floor = h->lockMark ? h->lockMark : h->lowTop;
  if (u > h->highBottom - floor) return nullptr;
  h->highBottom -= u;
  return Area(h) + h->highBottom;
}

int bmm_putmem(bmm_header* h, void* p, size_t n) {
  if (!h) return 1;
  uint32_t off = OffsetOf(h, p);
  uint32_t u = Units(n);
  if (!off || off != h->highBottom || (n && !u) || u > h->end - off) return 1;
  h->highBottom = off + u;
  return 0;
}
