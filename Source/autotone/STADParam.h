// The automatic tone engine's parameters from the image-processing parameter file.
//
//   SeekImageProcessingSubParameterBlock   a product's sub-block of a block, by product id
//                                          and device-type option
//   LoadParameterOfSTAD                    block 0x10500 unpacked into the parameter record
//   LoadSecondBaseGammaForSTAD             block 0x10700 loaded into the engine's base-gamma
//                                          buffer and published to the engine
//   ConvertIntelDWORDtoDWORD, ConvertIntelWORDtoWORD   little-endian fields
//
// Every scanner model and device-type option has a sub-block of its own in each block. The
// 0x10500 sub-block is a fixed 704-byte record: eight ratios (signed numerator and
// denominator), the update levels and version flags of the curve types, and the parameter
// arrays of the curve generators. The search walks the container through UParamFile, which
// checks every count and offset against the file before it reads through it.
#pragma once
#include <cstdint>

#include "STADTypes.h"

constexpr uint32_t kSTADParamBlock = 0x10500;
constexpr uint32_t kSecondBaseGammaBlock = 0x10700;
constexpr uint32_t kSTADParamSubBlockSize = 704;  // the bytes of the sub-block that are read
constexpr uint8_t kFixedUpdateLevel = 51;          // text and colour-matched never remap

// The 0x10500 sub-block unpacked.
struct tagIPPforSTAD {
  float RatioParam[8];  // [0] clip depth of recognition, [1..5] recognition thresholds
  uint8_t UpdateLevel[4];  // photo, text (not used), illustration, through
  uint8_t UpdateLevelCMM;  // always 51
  uint32_t Ver10Param[15];
  uint8_t AlgorithmFlag[4];  // photo, text, illustration, through; 1 selects version 1.0
  uint8_t AlgorithmFlagCMM;  // the through type's flag again
  double Ver11Ratio;
  uint32_t PhotoVer11Param[28];
  uint32_t IllustrationVer11Param[28];
  uint32_t ThruVer11Param[22];
  uint32_t CMMVer11Param[22];
};

// The sub-block's descriptive text, kept and not interpreted.
extern char ParameterTextOfSTAD[17];

uint32_t ConvertIntelDWORDtoDWORD(const void* field);
uint16_t ConvertIntelWORDtoWORD(const void* field);

// Offsets out count from the start of the file. 208 no file (or no product id), 209..216 as
// UParamFile reports them.
uint8_t SeekImageProcessingSubParameterBlock(uint32_t blockId, const char* productId, uint16_t devTypeOption,
                                             uint32_t fileSize, const void* file, uint32_t* timeStampOffset,
                                             uint32_t* subBlockSize, uint32_t* subBlockOffset);

// Also sets the GammaAlgorithm flags. 216 for a sub-block shorter than the record, a format
// number other than 3 or a zero denominator.
uint8_t LoadParameterOfSTAD(const char* productId, const tagSTAD_IMAGE_INFO* info, tagIPPforSTAD* record,
                            uint32_t* timeStamp, uint32_t fileSize, const void* file);

// Loads the second base gamma for the image's option, samples and colour order (16-bit tables
// of 65536 entries) into pBaseGammaBuffer. On 80 or 209..216 identity tables stand in its place
// and are published all the same; 81 when the request itself is refused (nothing published,
// BaseGammaSize 0).
uint8_t LoadSecondBaseGammaForSTAD(const char* productId, const tagSTAD_IMAGE_INFO* info, uint32_t fileSize,
                                   const void* file);
