// The fixed items of the simple mode, as descriptor tables in the order the tree is built
// from: image sources, purposes, output sizes.
#pragma once
#include "SSimItemDesc.h"

constexpr long kImageSourceItemDescCount = 6;
constexpr long kPurposeItemDescCount = 5;
constexpr long kOutputSizeItemDescCount = 12;

extern const SSimItemDesc sImageSourceItemDesc[kImageSourceItemDescCount];
extern const SSimItemDesc sPurposeItemDesc[kPurposeItemDescCount];
extern const SSimItemDesc sOutputSizeItemDesc[kOutputSizeItemDescCount];
