/*
 * Holds an output size that can be turned and still be written back as described.
 */
#include "COutputSizeItem.h"

#include <utility>

namespace {
constexpr short kOutputSizeNames = 17082;
}

COutputSizeItem::COutputSizeItem(const SSimItemDesc& desc)
    : CSimItem(desc), mWidth(desc.first.d), mHeight(desc.second.d), mUnits(desc.third.u) {
  TakeListName(desc, kOutputSizeNames);
}

void COutputSizeItem::SwapWH() {
  mSwapped = !mSwapped;
  std::swap(mWidth, mHeight);
}

void COutputSizeItem::ResetSwapWH() {
  if (mSwapped) SwapWH();
}

void COutputSizeItem::Flatten(SSimItemDesc* desc) const {
  CSimItem::Flatten(desc);
  // While turned, mHeight holds the descriptor's width: 100 by 200 is kept as 200 by 100 and
  // written as 100, 200.
  desc->first = UDataType(mSwapped ? mHeight : mWidth);
  desc->second = UDataType(mSwapped ? mWidth : mHeight);
  desc->third = UDataType(mUnits);
}
