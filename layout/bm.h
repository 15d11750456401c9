// Guarded arena calls, typed allocators and the error exit of one analysis.
//
//   bm_init, bm_free_allmem                      start and end the analysis arena (mem1)
//   bm_tmpmem_man, bm_ztmpmem_man, bm_free_tmpmem    low end
//   bm_mem_man, bm_zmem_man, bm_free_pmem            high end
//   bm_svector, bm_cmatrix, bm_free_cmatrix, bm_row_table, bm_free_row_table,
//   bm_red_image, bm_free_rimg                       shaped blocks
//   bm_block_rect, bm_sectionblock, bm_block_table, bm_whitefortable   records
//   bm_ini_houtline, bm_h_outline, bm_quit_houtline  outline cells in locked mode
//   nrerror                                          ends the analysis with a code
//
// No stage tests an allocation: every refusal ends the analysis at once through nrerror,
// which throws an AnalysisExit carrying the code. The driver catches it, drops the whole
// arena and returns no tree; nothing is freed piecemeal after it.
#pragma once
#include <cstddef>
#include <cstdint>

#include "LayoutRecords.h"
#include "bmm.h"

// Codes an analysis can end with.
enum : int32_t {
  kErrBadImage = 1,         // rectangle or pixel depth refused (no jump)
  kErrBadArea = 2,          // work area misaligned or too small
  kErrArenaFull = 3,
  kErrHighRelease = 5,      // a high-end block released out of order
  kErrLowRelease = 6,       // a low-end block released out of order
  kErrResolution = 9,       // resolution refused (no jump) or reduction beyond 4
  kErrTooManyComponents = 12,
  kErrOrderRectangle = 11201,
  kErrNothingFound = 11204,  // not a failure: the tree comes back without reading order
  kErrRecordBuffer = 10201,  // a caller's record buffer too small
  kErrOrderInput1 = 10401,
  kErrOrderInput2 = 10402,
  kErrOrderInput3 = 10403,
  kErrOrderInput4 = 10501,
  kErrRecordDirection = 10801,  // a caller's record buffer too small for the direction
  kErrOrderDirection = 11001,
  kErrOrderMemory = 20101,
  kErrOrderLeaves = 20110,
  kErrOrderArgument = 20111,
};

// What nrerror throws; caught only by the driver.
struct AnalysisExit {
  int32_t code;
};

extern bmm_header* mem1;
extern uint8_t** redimage;
extern size_t redimagesize;

void bm_init(void* area, size_t size);
int bm_free_allmem();
[[noreturn]] void nrerror(int32_t code);
void print_errorcode();

void* bm_tmpmem_man(size_t n);
void* bm_ztmpmem_man(size_t n);
void bm_free_tmpmem(void* p, size_t n);
void* bm_mem_man(size_t n);
void* bm_zmem_man(size_t n);
void bm_free_pmem(void* p, size_t n);

int16_t* bm_svector(size_t n, int zero);
uint8_t** bm_cmatrix(size_t rows, size_t cols);
void bm_free_cmatrix(uint8_t** m, size_t rows, size_t cols);
uint16_t** bm_row_table(size_t n, size_t cap);
void bm_free_row_table(uint16_t** t, size_t n, size_t cap);
uint8_t** bm_red_image(size_t rows, size_t width);
void bm_free_rimg();

rectblock* bm_block_rect(size_t n);
sectionblock* bm_sectionblock(size_t n);
block_table* bm_block_table();
whitefortable* bm_whitefortable(white* w);
void bm_ini_houtline();
h_outline* bm_h_outline();
void bm_quit_houtline();
