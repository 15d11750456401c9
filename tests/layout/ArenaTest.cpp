// The two-ended arena and its guarded wrappers, with the 8-byte unit.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "bm.h"
#include "bmm.h"

namespace {

// The code an analysis step ends with, or 0 when it runs through.
int32_t ExitOf(const std::function<void()>& step) {
  // Turns the exception that ends an analysis into a plain value for comparison. Exceptions of
  // other types pass through and fail the test.
  try {
    step();
  } catch (const AnalysisExit& e) {
    return e.code;
  }
  return 0;
}

struct Area {
  // Whole 64-bit words give the area its 8-byte alignment, and one spare word follows the
  // rounded-up size: 64 bytes make 9 words.
  explicit Area(size_t n) : words((n + 7) / 8 + 1) {}
  uint8_t* At(size_t offset = 0) { return reinterpret_cast<uint8_t*>(words.data()) + offset; }
  std::vector<uint64_t> words;
};

TEST(Arena, InitAcceptsTheSmallestAreaAndRefusesLessOrMisaligned) {
  Area a(64);
  struct Case {
    size_t offset, size;
    bool accepted;
  } cases[] = {
      {0, 32, true},   // the header's unit and one more
      {0, 31, false},  // rounds down to 24: no room for a block
      {4, 40, false},  // not on an 8-byte boundary
      {0, 39, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    bmm_header* h = bmm_init(a.At(c.offset), c.size);
    EXPECT_EQ(h != nullptr, c.accepted);
    if (!h) continue;
    // The header holds offsets from the start of the area. In 32 bytes one 8-byte unit is left,
    // from 24 to 32, with the low end at its bottom and the high end at its top; 39 bytes round
    // down to the same.
    EXPECT_EQ(h->base, 24u);
    EXPECT_EQ(h->end, 32u);
    EXPECT_EQ(h->lowTop, 24u);
    EXPECT_EQ(h->highBottom, 32u);
    EXPECT_EQ(h->lockMark, 0u);
  }
  EXPECT_EQ(ExitOf([&] { bm_init(a.At(0), 31); }), kErrBadArea);
  EXPECT_EQ(ExitOf([&] { bm_init(a.At(4), 40); }), kErrBadArea);
  EXPECT_EQ(ExitOf([&] { bm_init(a.At(0), 32); }), 0);
  EXPECT_EQ(bm_free_allmem(), 0);
  EXPECT_EQ(mem1, nullptr);
  EXPECT_EQ(bmm_quit(nullptr), 1);
}

TEST(Arena, OneByteTakesOneUnitAtEitherEnd) {
  Area a(128);
  bmm_header* h = bmm_init(a.At(), 128);
  uint8_t* low = static_cast<uint8_t*>(bmm_pushmem(h, 1));
  uint8_t* high = static_cast<uint8_t*>(bmm_getmem(h, 1));
  // The low end grows up from 24 and the high end down from 128, so one rounded unit puts the
  // blocks at 24 and 120. Nine bytes then take two units, 32 to 48.
  EXPECT_EQ(low, a.At(24));
  EXPECT_EQ(high, a.At(120));
  EXPECT_EQ(bmm_pushmem(h, 9), a.At(32));
  EXPECT_EQ(h->lowTop, 48u);
  EXPECT_EQ(bmm_getmem(h, 8), a.At(112));
}

TEST(Arena, ReleasesOutOfOrderEndTheAnalysis) {
  Area a(256);
  bm_init(a.At(), 256);
  void* l1 = bm_tmpmem_man(8);
  void* l2 = bm_tmpmem_man(16);
  void* h1 = bm_mem_man(8);
  void* h2 = bm_mem_man(16);
  // Each end is a stack: a block can go back only while it is the newest there, and l2 lies above
  // l1.
  EXPECT_EQ(ExitOf([&] { bm_free_tmpmem(l1, 8); }), kErrLowRelease);
  EXPECT_EQ(ExitOf([&] { bm_free_pmem(h1, 8); }), kErrHighRelease);
  EXPECT_EQ(ExitOf([&] { bm_free_tmpmem(l2, 24); }), kErrLowRelease) << "a size that is not the block's";
  // The same blocks in reverse order must pass, which also shows that the refused releases moved
  // neither end.
  EXPECT_EQ(ExitOf([&] {
              bm_free_tmpmem(l2, 16);
              bm_free_tmpmem(l1, 8);
              bm_free_pmem(h2, 16);
              bm_free_pmem(h1, 8);
            }),
            0);
  EXPECT_EQ(mem1->lowTop, mem1->base);
  EXPECT_EQ(mem1->highBottom, mem1->end);
  bm_free_allmem();
}

TEST(Arena, LockedCellsVanishOnUnlockAndLeaveTheLowEndAlone) {
  Area a(256);
  bm_init(a.At(), 256);
  void* before = bm_tmpmem_man(8);
  // Starting the outline cells locks the low end. Until bm_quit_houtline, pushes and pops there
  // are refused, because the cells are taken from the same space.
  bm_ini_houtline();
  EXPECT_EQ(bmm_lock(mem1), 1) << "locked twice";
  h_outline* c1 = bm_h_outline();
  h_outline* c2 = bm_h_outline();
  EXPECT_EQ(c1->next, nullptr);
  EXPECT_EQ(reinterpret_cast<uint8_t*>(c2) - reinterpret_cast<uint8_t*>(c1), 16);
  EXPECT_EQ(bmm_pushmem(mem1, 8), nullptr);
  EXPECT_EQ(ExitOf([] { bm_tmpmem_man(8); }), kErrArenaFull);
  EXPECT_EQ(bmm_popmem(mem1, before, 8), 1);
  // The high end may not grow below the cells.
  EXPECT_EQ(bmm_getmem(mem1, mem1->highBottom - mem1->lockMark + 8), nullptr);
  bm_quit_houtline();
  EXPECT_EQ(bmm_unlock(mem1), 1) << "not locked";
  // The cells are not released one by one: unlocking puts the low end back where it stood, so the
  // next block starts at the first cell.
  EXPECT_EQ(bm_tmpmem_man(8), static_cast<void*>(c1)) << "the cells' space is reused";
  bm_free_allmem();
}

TEST(Arena, WhenTheEndsMeetTheNextRequestEndsWithFull) {
  Area a(64);
  bm_init(a.At(), 64);
  // The area has 64 - 24 = 40 bytes to give, and 16 + 24 uses them up exactly. Meeting is allowed;
  // one more byte from either end is not.
  bm_tmpmem_man(16);
  bm_mem_man(24);
  EXPECT_EQ(mem1->lowTop, mem1->highBottom);
  EXPECT_EQ(ExitOf([] { bm_mem_man(1); }), kErrArenaFull);
  EXPECT_EQ(ExitOf([] { bm_tmpmem_man(1); }), kErrArenaFull);
  EXPECT_EQ(ExitOf([] { bm_block_rect(1); }), kErrArenaFull);
  bm_free_allmem();
}

TEST(Arena, TypedAllocatorsShapeAndClearTheirBlocks) {
  Area a(4096);
  bm_init(a.At(), 4096);
  uint8_t* low = a.At(mem1->lowTop);
  // Dirty the whole area so that zero-filling shows.
  for (uint32_t i = mem1->base; i < mem1->end; ++i) *a.At(i) = 0xAB;

  rectblock* r = bm_block_rect(2);
  // The second record is checked so that clearing just the first would not pass.
  EXPECT_EQ(r[1].kind, kKindUnclassified);
  EXPECT_EQ(r[1].textHead, nullptr);
  sectionblock* s = bm_sectionblock(1);
  EXPECT_EQ(s->kind, kKindUnclassified);
  EXPECT_EQ(s->dir, kDirOpen);
  EXPECT_EQ(s->order, 0);
  white w{};
  whitefortable* t = bm_whitefortable(&w);
  EXPECT_EQ(t->count, 1u);
  EXPECT_EQ(t->area, &w);

  uint8_t** m = bm_cmatrix(3, 5);
  EXPECT_EQ(m[1] - m[0], 5);
  EXPECT_EQ(m[2][4], 0);
  uint32_t bottom = mem1->highBottom;
  bm_free_cmatrix(m, 3, 5);
  // With 8-byte pointers, three rows of 5 bytes and their pointers take 3 * 13 = 39 bytes, and the
  // 1 rounds that up to 40.
  EXPECT_EQ(mem1->highBottom, bottom + 3 * (5 + sizeof(void*)) + 1) << "rounded to the unit";

  uint16_t** rows = bm_row_table(4, 3);
  // The row table comes from the low end, which is still empty here, while the matrix above came
  // from the high end.
  EXPECT_EQ(static_cast<void*>(rows), low);
  EXPECT_EQ(rows[3] - rows[0], 9);
  bm_free_row_table(rows, 4, 3);
  uint8_t** red = bm_red_image(2, 7);
  EXPECT_EQ(red[1][6], 0);
  bm_free_rimg();
  bm_free_rimg();  // once only
  // The low end is back at its start, so the row table was released in full and the repeated free
  // took nothing more.
  EXPECT_EQ(a.At(mem1->lowTop), low);
  EXPECT_EQ(bm_svector(3, 1)[2], 0);
  bm_free_allmem();
}

}  // namespace
