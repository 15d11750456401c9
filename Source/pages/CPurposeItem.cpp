/*
 * Builds a purpose whose resolution comes from its descriptor's first field.
 */
#include "CPurposeItem.h"

namespace {
constexpr short kPurposeNames = 17081;
}

CPurposeItem::CPurposeItem(const SSimItemDesc& desc) : CSimItem(desc), mResolution(desc.first.u) {
  TakeListName(desc, kPurposeNames);
}
