// The layout library on a one-bit page with its parameters, and a caller's group tree when the
// input holds one. Without groups the page goes through the exported entry as the framework
// calls it (parameters reset, 128 work units, the whole page); with groups through the entry
// that takes the caller's tree, then the result writer.
//
// Input: document type, column style / mode / option bits, the variant word (four bytes,
// little-endian), a resolution index, width and height (two bytes each), the group count; per
// group its rectangle (four two-byte values), its type and its parent (0 none, else an earlier
// group's number); then the page's rows, missing bytes white.
#include <cstdint>
#include <cstring>
#include <vector>

#include "BlockSelection.h"
#include "FuzzInput.h"
#include "GroupTree.h"
#include "LayoutInterface.h"
#include "QBX4b.h"
#include "ResultWriter.h"

namespace {

constexpr int kMostSide = 1024;  // a glass prescan is 640 x 880
constexpr int kMostGroups = 8;
const int32_t kResolutions[] = {75, 100, 150, 200, 300, 400, 600};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput in(data, size);
  const int32_t documentType = in.U8() % 4 + 1;
  const uint8_t bits = in.U8();
  const int32_t columnStyle = bits & 1 ? 1 : 2, mode = bits & 2 ? 2 : 1, option = (bits >> 2) % 3 + 1;
  const uint32_t variants = in.U32();
  const int32_t dpi = kResolutions[in.U8() % 7];
  const int width = in.U16() % kMostSide + 1, height = in.U16() % kMostSide + 1;
  const int groups = in.U8() % (kMostGroups + 1);

  std::vector<BGroup> tree(static_cast<size_t>(groups), BGroup{});
  BGroup* top = nullptr;
  for (int i = 0; i < groups; ++i) {
    BGroup& g = tree[size_t(i)];
    g.x0 = uint16_t(in.U16() % width), g.y0 = uint16_t(in.U16() % height);
    g.x1 = uint16_t(in.U16() % width), g.y1 = uint16_t(in.U16() % height);
    g.type = in.U8() & 0x7;
    const int parent = in.U8() % (i + 1);  // 0 the top level, else an earlier group
    BGroup** link = parent ? &tree[size_t(parent - 1)].child : &top;
    while (*link) link = &(*link)->next;
    *link = &g;
  }

  const int rowBytes = (width + 7) / 8;
  std::vector<uint8_t> page(size_t(rowBytes) * size_t(height), 0);
  in.Fill(page.data(), page.size());
  BSImage image{page.data(), rowBytes, width, height, dpi, 1};
  std::vector<uint8_t> out(1 << 20);

  QBX4b_setParameter(kBSParamReset, 1);
  QBX4b_setParameter(kBSParamWorkUnits, 128);
  QBX4b_setParameter(kBSParamDocumentType, documentType);
  QBX4b_setParameter(kBSParamColumnStyle, columnStyle);
  QBX4b_setParameter(kBSParamMode, mode);
  QBX4b_setParameter(kBSParamOption, option);
  if (variants) QBX4b_setParameter(kBSParamVariants, int32_t(variants));
  if (!top) {
    QBX4b_doBlockSelection(&image, nullptr, out.data(), int32_t(out.size()), 0);
  } else {
    int32_t args[kArgWords] = {};
    if (checkParameter(mParam, args)) {
      BSSetSpecMode(args[kArgModeWord] & 2 ? kVariantsOfModeTwo : 0);
      if (args[kArgSpecWord]) BSSetSpecMode(uint32_t(args[kArgSpecWord]));
      std::vector<uint64_t> work(size_t(128) * kWorkUnitBytes / 8);
      const BSRect whole{0, 0, width - 1, height - 1};
      int32_t error = 0;
      sectionblock* root = BlockSelectionWithBGroup(&image, &whole, args[kArgDocumentType], args[kArgColumnStyle],
                                                    args[kArgFlowFlag], work.data(), work.size() * 8, &error, top);
      if (root) bp_LinearizeTree(root, out.data(), int32_t(out.size()), args[kArgModeWord]);
      FreeBlockInfo();
      BSSetSpecMode(0);
    }
  }
  QBX4b_setParameter(kBSParamReset, 1);
  return 0;
}
