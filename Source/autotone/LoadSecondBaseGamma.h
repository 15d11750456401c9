// The second base gamma loader: the device's basic tone tables, one per colour, from block
// 0x10700 of the image-processing parameter file.
//
//   LoadSecondBaseGamma            check the request, read the tables or put identity tables
//                                  in their place, describe what was written
//   LoadSecondBaseGammaParamCheck  the request check; sets the loader's output description
//   LoadSecondBaseGammaReadBuffer  the tables of the product's sub-block, place by place
//   SeekSecondBaseGammaOnBlock     one table of a colour, unit size and length
//   MakeThroughToneMap             identity tables of the loader's output description
//
// A sub-block holds a directory of up to 30 searched entries (colour "R", "G", "B" or "M",
// unit size, entry count, offset) and the tables, little-endian. The colour order of the
// request says which colour each table place gets, so the places follow the samples of the
// image. After a passed request check the tables are always usable: a missing product, file
// or table gives identity tables and its code. The directory and the tables are checked
// against the sub-block before anything is copied. The loader keeps its own output
// description, apart from the engine's.
#pragma once
#include <cstdint>

struct tagL2BG_GAMMA_REQUEST {
  uint16_t DevTypeOption;
  uint16_t SamplesPerPixel;  // number of tables: 1 or 3
  uint16_t ColorOrder;       // 1..6, for three tables
  uint16_t GammaInputBits;   // 8, 12, 14 or 16
  uint16_t GammaOutputBits;  // 8: byte entries, else 16-bit entries
};

constexpr uint32_t kSecondBaseGammaSearched = 30;  // directory entries searched at most

// description out: unit size, entries per table, number of tables (all 0 after a refused
// request). 34, 31, 16, 28, 29 request refused; 80 no such table; 209..216 file; 215 also for
// a table that reaches beyond its sub-block; 240 a null argument.
uint8_t LoadSecondBaseGamma(const char* productId, const tagL2BG_GAMMA_REQUEST* request, uint32_t description[3],
                            uint32_t* bytes, void* buffer, uint32_t fileSize, const void* file);
uint8_t LoadSecondBaseGammaParamCheck(const char* productId, const tagL2BG_GAMMA_REQUEST* request);
uint8_t LoadSecondBaseGammaReadBuffer(const char* productId, uint32_t* bytes, void* buffer, uint32_t* timeStamp,
                                      uint32_t fileSize, const void* file);
// colour: 'R', 'G', 'B' or 'M'. Offsets count from the start of the file.
uint8_t SeekSecondBaseGammaOnBlock(uint8_t colour, uint32_t entries, uint32_t unitSize, uint32_t fileSize,
                                   const void* file, uint32_t* bytes, void* destination, uint32_t subBlockOffset,
                                   uint32_t subBlockSize);
void MakeThroughToneMap(uint32_t* bytes, void* buffer);
