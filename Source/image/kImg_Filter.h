// The convolution line filter: smooths lines with a small kernel while they stream in. See
// kImg_Filter.cpp for the method.
#pragma once
#include <cstdint>

constexpr int kFilterMaxKernel = 10;
constexpr int kFilterMaxOutput = 5;

// A kernel: only the first height rows and width columns of the coefficients are used.
struct FilterParam {
  int8_t width;   // 1 .. 10
  int8_t height;  // 1 .. 10
  int8_t coefficient[kFilterMaxKernel][kFilterMaxKernel];
};

// Result codes.
constexpr long kFilterErrMemory = 1;
constexpr long kFilterErrNotOpen = 2;
constexpr long kFilterErrNoLine = 3;
// Refused: a kernel with negative or even-sized taps, sizes that do not fit the line buffers,
// or a line sent when the image is complete or the waiting lines fill every output line.
constexpr long kFilterErrRefused = 4;

constexpr uint32_t kFilterMagic = 0x11992288;

// The state block of the filter; all zero when closed.
struct FilterInfo {
  uint32_t magic;
  uint32_t rowBytes;
  uint32_t width;
  uint32_t height;
  uint32_t bytesPerPixel;  // 1, 2, 3 or 6
  unsigned char* buffer;   // one block holding every line buffer
  unsigned char* input[kFilterMaxKernel];    // the kernel-height latest lines, oldest first
  unsigned char* output[kFilterMaxOutput];   // finished lines, the first to be read first
  int32_t inputRow[kFilterMaxKernel];        // image row of each input line, -1 for none
  uint8_t halfWidth;
  uint8_t halfHeight;      // also the number of output lines
  uint8_t kernelWidth;
  uint8_t kernelHeight;
  uint8_t outputOffset;
  uint8_t newestLine;
  uint32_t leftMargin;     // bytes before the first pixel of a line in its buffer
  uint32_t linePixels;
  uint32_t nextRow;        // 0xFFFFFFFF after the last row
  uint32_t ready;
};

long kImg_FilterOpen(FilterInfo* info, long rowBytes, long width, long height,
                     long bytesPerPixel, FilterParam const* kernel);
long kImg_FilterSend(FilterInfo* info, unsigned char* line, long* ready);
long kImg_FilterRead(FilterInfo* info, unsigned char* line, long* remaining);
long kImg_FilterClose(FilterInfo* info);

// Internal steps: the kernel in effect at pixel x (taps outside the image cleared) and its
// divisor; one output line.
uint32_t kImg_GetDivAndMatrix(FilterInfo* info, long x, char (*matrix)[10][10]);
void calcFilterInfo(FilterInfo* info);
