/*
 * Turns refused arena requests and releases into an AnalysisExit, so a returned pointer can be
 * used directly. Typed allocators build on the two guarded ends and set the starting values of
 * their records, and matrices keep their row addresses in the same block as their rows. bm_init
 * must come first, and blocks of one end go back newest first with the size they were requested
 * with. The arena and the red image are globals, so two analyses cannot share them at once.
 */
#include "bm.h"

#include <cstring>

bmm_header* mem1 = nullptr;
uint8_t** redimage = nullptr;
size_t redimagesize = 0;

namespace {

void* Checked(void* p) {
  if (!p) nrerror(kErrArenaFull);
  return p;
}

void* Zeroed(void* p, size_t n) {
  std::memset(p, 0, n);
  return p;
}

// A table of row addresses followed by the rows themselves, in one block.
template <typename T>
T** RowTable(void* block, size_t rows, size_t rowBytes) {
  T** table = static_cast<T**>(block);
  // With 8-byte addresses, three rows of 10 bytes start at offsets 24, 34 and 44 of the block.
  char* row = static_cast<char*>(block) + rows * sizeof(T*);
  for (size_t i = 0; i < rows; ++i) table[i] = reinterpret_cast<T*>(row + i * rowBytes);
  return table;
}

}  // namespace

void bm_init(void* area, size_t size) {
  mem1 = bmm_init(area, size);
  if (!mem1) nrerror(kErrBadArea);
}

// Returns 1 when there was no arena. The red image lies inside the arena, so its address is
// dropped along with it.
int bm_free_allmem() {
  int r = bmm_quit(mem1);
  mem1 = nullptr;
  redimage = nullptr;
  redimagesize = 0;
  return r;
}

void nrerror(int32_t code) { throw AnalysisExit{code}; }

void print_errorcode() {}

// A request is refused for lack of room and also while the outline cells hold the lock; both end
// with kErrArenaFull.
void* bm_tmpmem_man(size_t n) { return Checked(bmm_pushmem(mem1, n)); }
void* bm_ztmpmem_man(size_t n) { return Zeroed(bm_tmpmem_man(n), n); }

void bm_free_tmpmem(void* p, size_t n) {
  if (bmm_popmem(mem1, p, n)) nrerror(kErrLowRelease);
}

void* bm_mem_man(size_t n) { return Checked(bmm_getmem(mem1, n)); }
void* bm_zmem_man(size_t n) { return Zeroed(bm_mem_man(n), n); }

void bm_free_pmem(void* p, size_t n) {
  if (bmm_putmem(mem1, p, n)) nrerror(kErrHighRelease);
}

int16_t* bm_svector(size_t n, int zero) {
  // Only zero == 1 clears the vector; with another value the contents are undefined until written.
  size_t bytes = n * sizeof(int16_t);
  return static_cast<int16_t*>(zero == 1 ? bm_zmem_man(bytes) : bm_mem_man(bytes));
}

uint8_t** bm_cmatrix(size_t rows, size_t cols) {
  void* block = bm_mem_man(rows * (cols + sizeof(uint8_t*)));
  // Only the part behind the row addresses is cleared, as RowTable fills in the addresses.
  std::memset(static_cast<char*>(block) + rows * sizeof(uint8_t*), 0, rows * cols);
  return RowTable<uint8_t>(block, rows, cols);
}

// Rows and columns must match those of the allocation, because the block's size is computed again
// from them.
void bm_free_cmatrix(uint8_t** m, size_t rows, size_t cols) { bm_free_pmem(m, rows * (cols + sizeof(uint8_t*))); }

uint16_t** bm_row_table(size_t n, size_t cap) {
  void* block = bm_tmpmem_man(n * (sizeof(uint16_t*) + cap * sizeof(uint16_t)));
  return RowTable<uint16_t>(block, n, cap * sizeof(uint16_t));
}

void bm_free_row_table(uint16_t** t, size_t n, size_t cap) {
  bm_free_tmpmem(t, n * (sizeof(uint16_t*) + cap * sizeof(uint16_t)));
}

uint8_t** bm_red_image(size_t rows, size_t width) {
  size_t bytes = rows * (sizeof(uint8_t*) + width);
  void* block = bm_tmpmem_man(bytes);
  std::memset(static_cast<char*>(block) + rows * sizeof(uint8_t*), 0, rows * width);
  redimage = RowTable<uint8_t>(block, rows, width);
  // The size is kept because bm_free_rimg has no other way to know it. The image must be the
  // newest low-end block when it is released.
  redimagesize = bytes;
  return redimage;
}

void bm_free_rimg() {
  if (!redimage) return;
  uint8_t** image = redimage;
  // Cleared before the release, so the global no longer points at the image even if the release
  // throws.
  redimage = nullptr;
  bm_free_tmpmem(image, redimagesize);
  redimagesize = 0;
}

rectblock* bm_block_rect(size_t n) {
  auto* r = static_cast<rectblock*>(bm_zmem_man(n * sizeof(rectblock)));
  for (size_t i = 0; i < n; ++i) r[i].kind = kKindUnclassified;
  return r;
}

sectionblock* bm_sectionblock(size_t n) {
  auto* s = static_cast<sectionblock*>(bm_zmem_man(n * sizeof(sectionblock)));
  for (size_t i = 0; i < n; ++i) {
    s[i].kind = kKindUnclassified;
    s[i].dir = kDirOpen;
  }
  return s;
}

block_table* bm_block_table() {
  auto* t = static_cast<block_table*>(bm_mem_man(sizeof(block_table)));
  t->textBuckets = nullptr;
  t->nonTextBuckets = nullptr;
  return t;
}

whitefortable* bm_whitefortable(white* w) {
  auto* t = static_cast<whitefortable*>(bm_mem_man(sizeof(whitefortable)));
  *t = whitefortable{1, w, nullptr, nullptr};
  return t;
}

void bm_ini_houtline() { bmm_lock(mem1); }

// Works only between bm_ini_houtline and bm_quit_houtline. After the unlock the next low-end
// request may reuse the cells, so they must not be read any more.
h_outline* bm_h_outline() {
  auto* c = static_cast<h_outline*>(Checked(bmm_usemem(mem1, sizeof(h_outline))));
  c->next = nullptr;
  return c;
}

void bm_quit_houtline() { bmm_unlock(mem1); }
