/*
 * Builds an image source item whose mode and filter flags come from its descriptor.
 */
#include "CImageSourceItem.h"

namespace {
constexpr short kImageSourceNames = 17080;
}

CImageSourceItem::CImageSourceItem(const SSimItemDesc& desc) : CSimItem(desc), mFlags(desc.first.u) {
  TakeListName(desc, kImageSourceNames);
}
