// The two-ended arena of one analysis.
//
//   bmm_init, bmm_reset, bmm_quit
//   bmm_pushmem, bmm_popmem        low end: short-lived blocks, last in first out
//   bmm_getmem, bmm_putmem         high end: the records of the result
//   bmm_lock, bmm_usemem, bmm_unlock   cells above the low end, dropped all at once
//
// The work area starts with a header of five 32-bit offsets from the area's start; blocks
// follow from the next 8-byte unit. Every request is rounded up to 8 bytes so that records
// holding native links stay aligned. Allocation is a pure bump at either end and a release
// must name the most recent block of its end. While locked, the space between the low top and
// the high bottom is a third stack whose cells are never released singly: unlocking drops
// them, and the low end neither grows nor shrinks meanwhile.
#pragma once
#include <cstddef>
#include <cstdint>

struct bmm_header {
  uint32_t base;        // first usable byte
  uint32_t end;         // one past the last usable byte
  uint32_t lowTop;      // next free byte of the low end
  uint32_t highBottom;  // lowest byte in use by the high end
  uint32_t lockMark;    // 0 unlocked, else the top of the locked cells
};
static_assert(sizeof(bmm_header) == 20, "the arena header is five 32-bit words");

constexpr size_t kArenaUnit = 8;
constexpr size_t kArenaFirstBlock = 24;  // the header, rounded up to a unit
constexpr size_t kArenaSmallest = kArenaFirstBlock + kArenaUnit;
constexpr size_t kArenaLargest = size_t(64) << 20;  // what the 32-bit offsets are used for

bmm_header* bmm_init(void* area, size_t size);
void bmm_reset(bmm_header* h);
int bmm_quit(bmm_header* h);
void* bmm_pushmem(bmm_header* h, size_t n);
int bmm_popmem(bmm_header* h, void* p, size_t n);
int bmm_lock(bmm_header* h);
void* bmm_usemem(bmm_header* h, size_t n);
int bmm_unlock(bmm_header* h);
void* bmm_getmem(bmm_header* h, size_t n);
int bmm_putmem(bmm_header* h, void* p, size_t n);
