// Identity curves and table replication of the automatic tone engine.
//
//   MakeThroughToneMap   the identity curve of the engine's output description, into the
//                        first table
//   TriplexToneMap       the first table copied into the second and third
//   WriteIdentityTable   one identity table of any shape (also the second base gamma
//                        loader's fallback)
//
// Entry i of a table of n entries with largest value r is floor(i * r / (n - 1) + 0.5),
// formed in 64 bits, so equal input and output widths give the exact identity.
#pragma once
#include <cstdint>

#include "STADTypes.h"

void WriteIdentityTable(uint32_t unitSize, uint32_t unitRange, uint32_t tableSize, void* table);
void MakeThroughToneMap(const tagSTAD_IMAGE_INFO* info, tagSTAD_GAMMA_INFO* result, void* tables);
// unitSize 1: bytes, anything else 16-bit entries.
void TriplexToneMap(int unitSize, int entries, const void* source, void* second, void* third);
