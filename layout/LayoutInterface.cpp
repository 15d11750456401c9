/*
 * Keeps the caller's parameter set and runs a block analysis from it. Setting a parameter only
 * stores the value; checkParameter judges the whole set when an analysis starts and translates it
 * into arguments. Both analysis entries go through Analyse to bp_RBMtoBlocks, which checks the
 * image, obtains work memory, builds the section tree and writes it to the caller's buffer. The
 * set and its flag are globals without locking, so setting parameters and analysing must not run
 * at the same time.
 */
#include "LayoutInterface.h"

#include <cstring>

#include "BlockSelection.h"
#include "bm.h"
#include "MacMemory.h"
#include "ResultWriter.h"
#include "UByteOrder.h"

int32_t mParam[kParamWords];
bool inited_mParam = false;

namespace {

enum { kWordWork, kWordDocument, kWordColumns, kWordMode, kWordOption, kWordMustBeTwo, kWordSpecSet, kWordSpec };

// In the order of the word enum. These defaults translate to work units 0, document type 2, column
// style 2, flow flag 0, mode word 4 and variant word 0.
constexpr int32_t kDefaults[kParamWords] = {0, 3, 2, 1, 1, 2, 0, 0, 0};

void ApplyDefaultsOnce() {
  if (inited_mParam) return;
  std::memcpy(mParam, kDefaults, sizeof mParam);
  inited_mParam = true;
}

// The work memory of one analysis: a caller's buffer, or a locked handle of either pool.
class WorkMemory {
 public:
  // A caller's buffer leaves mHandle null, so the destructor does not release it. If both pools
  // refuse, Area() is null and the caller has to test for that.
  WorkMemory(void* callerBuffer, size_t bytes) : mArea(callerBuffer) {
    if (mArea) return;
    mHandle = NewHandle(Size(bytes));
    if (mHandle) {
      // The block is relocatable, so it is locked before its address is taken; otherwise the
      // address could go stale.
      HLock(mHandle);
      mArea = *mHandle;
      return;
    }
    OSErr err = noErr;
    mHandle = TempNewHandle(Size(bytes), &err);
    if (!mHandle || err != noErr) {
      mHandle = nullptr;
      return;
    }
    // Remembers the pool, since a temporary handle is unlocked and released through its own calls.
    mTemp = true;
    TempHLock(mHandle, &err);
    mArea = *mHandle;
  }
  ~WorkMemory() {
    if (!mHandle) return;
    OSErr err = noErr;
    if (mTemp) {
      TempHUnlock(mHandle, &err);
      TempDisposeHandle(mHandle, &err);
    } else {
      HUnlock(mHandle);
      DisposeHandle(mHandle);
    }
  }
  // A copy would release the same handle twice.
  WorkMemory(const WorkMemory&) = delete;
  WorkMemory& operator=(const WorkMemory&) = delete;
  void* Area() const { return mArea; }

 private:
  void* mArea = nullptr;
  Handle mHandle = nullptr;
  bool mTemp = false;
};

// The null tests come first because the later ones read the image. The side limit keeps positions
// within the records' signed 16-bit fields; a width of 1001 needs at least 126 bytes a row.
bool ImageRefused(const BSImage* image) {
  return !image || !image->baseAddr || image->bitsPerPixel != 1 || image->resolution < 75 ||
         image->resolution > 600 || image->width < 1 || image->height < 1 || image->width > kMaxImageSide ||
         image->height > kMaxImageSide || image->rowBytes < (image->width + 7) / 8;
}

// Both corners are inclusive, so x1 may be at most width - 1 and a single pixel is accepted.
bool RectRefused(const BSRect& r, const BSImage* image) {
  return r.x0 < 0 || r.y0 < 0 || r.x1 >= image->width || r.y1 >= image->height || r.x0 > r.x1 || r.y0 > r.y1;
}

int32_t Analyse(const BSImage* image, const BSRect* rect, void* outBuffer, int32_t outSize, void* workBuffer,
                int32_t workUnits) {
  int32_t args[kArgWords];
  if (!checkParameter(mParam, args)) return kBSBadParameters;
  // The unit count has to describe the memory in use: the caller's count with the caller's buffer,
  // the stored one otherwise.
  return bp_RBMtoBlocks(image, rect, workBuffer ? workUnits : args[kArgWorkUnits], args[kArgDocumentType],
                        args[kArgColumnStyle], args[kArgFlowFlag], args[kArgModeWord], args[kArgSpecWord], outBuffer,
                        outSize, workBuffer);
}

}  // namespace

// Values are stored unchecked, so a bad one shows up only as kBSBadParameters from a later
// analysis. An unknown id changes nothing.
extern "C" void QBX4b_setParameter(int32_t id, int32_t value) {
  ApplyDefaultsOnce();
  switch (id) {
    case kBSParamReset: std::memcpy(mParam, kDefaults, sizeof mParam); break;
    case kBSParamWorkUnits: mParam[kWordWork] = value; break;
    case kBSParamDocumentType: mParam[kWordDocument] = value; break;
    case kBSParamColumnStyle: mParam[kWordColumns] = value; break;
    case kBSParamMode: mParam[kWordMode] = value; break;
    case kBSParamOption: mParam[kWordOption] = value; break;
    case kBSParamMustBeTwo: mParam[kWordMustBeTwo] = value; break;
    case kBSParamVariants:
      // The flag stays set until a reset; without it checkParameter passes 0 as the variant word.
      mParam[kWordSpecSet] = 1;
      mParam[kWordSpec] = value;
      break;
    default: break;
  }
}

extern "C" int32_t QBX4b_doBlockSelection(const BSImage* image, const BSRect* rect, void* outBuffer, int32_t outSize,
                                          int32_t /*unused*/) {
  try {
    ApplyDefaultsOnce();
    return Analyse(image, rect, outBuffer, outSize, nullptr, 0);
  } catch (...) {
    return kBSAnalysisFailed;
  }
}

extern "C" int32_t QBX4b_doBlockSelection_ExtMem(const BSImage* image, const BSRect* rect, void* outBuffer,
                                                 int32_t outSize, int32_t /*unused*/, void* workBuffer,
                                                 int32_t workUnits) {
  // The accepted range is 16 to 1024 units of 65536 bytes, that is 1 MB to 64 MB.
  if (!workBuffer || workUnits < kExtMemMinUnits || workUnits > kExtMemMaxUnits) return kBSBadParameters;
  try {
    ApplyDefaultsOnce();
    return Analyse(image, rect, outBuffer, outSize, workBuffer, workUnits);
  } catch (...) {
    return kBSAnalysisFailed;
  }
}

// Returns 1 for a valid set. A refusal returns 0 with args partly filled, so they must not be used
// then.
int checkParameter(const int32_t* set, int32_t* args) {
  // The mode word is built up with |= below and has to start from zero.
  std::memset(args, 0, kArgWords * sizeof *args);
  if (set[kWordWork] < 0) return 0;
  args[kArgWorkUnits] = set[kWordWork];
  if (set[kWordDocument] < 1 || set[kWordDocument] > 4) return 0;
  // Stored types count from 1, the analysis counts from 0: the default 3 becomes 2.
  args[kArgDocumentType] = set[kWordDocument] - 1;
  if (set[kWordColumns] != 1 && set[kWordColumns] != 2) return 0;
  args[kArgColumnStyle] = set[kWordColumns];
  args[kArgFlowFlag] = set[kWordColumns] == 1 ? 1 : 0;
  if (set[kWordMode] == 2) args[kArgModeWord] |= 2;
  else if (set[kWordMode] != 1) return 0;
  if (set[kWordOption] == 2) args[kArgModeWord] |= 0x100;
  else if (set[kWordOption] == 3) args[kArgModeWord] |= 8;
  else if (set[kWordOption] != 1) return 0;
  if (set[kWordMustBeTwo] != 2) return 0;
  args[kArgModeWord] |= 4;
  args[kArgSpecWord] = set[kWordSpecSet] ? set[kWordSpec] : 0;
  return 1;
}

int32_t bp_RBMtoBlocks(const BSImage* image, const BSRect* rect, int32_t workUnits, int32_t documentType,
                       int32_t columnStyle, int32_t flowFlag, int32_t modeWord, int32_t variantWord, void* outBuffer,
                       int32_t outSize, void* workBuffer) {
  // The image is checked before the target is formed, because a null rect takes its bounds from
  // the image.
  if (ImageRefused(image)) return kBSBadImage;
  BSRect target = rect ? *rect : BSRect{0, 0, image->width - 1, image->height - 1};
  if (RectRefused(target, image)) return kBSBadImage;
  if (!outBuffer) return kBSBufferTooSmall;
  // The mode's variants are passed on for each analysis, 0 unless the mode is 2; a variant word
  // other than 0 follows them.
  BSSetSpecMode(modeWord & 2 ? kVariantsOfModeTwo : 0);
  if (variantWord) BSSetSpecMode(uint32_t(variantWord));

  // Released by its destructor on every way out, including an exception from the analysis.
  WorkMemory work(workBuffer, size_t(workUnits) * kWorkUnitBytes);
  if (!work.Area()) return kBSNoWorkMemory;
  int32_t error = 0;
  sectionblock* root = BlockSelection(image, &target, documentType, columnStyle, flowFlag, work.Area(),
                                      size_t(workUnits) * kWorkUnitBytes, &error);
  int32_t result = kBSAnalysisFailed;
  if (root) {
    auto* out = static_cast<uint8_t*>(outBuffer);
    // The tree's records live in the work memory, so they are written out while work still exists.
    result = bp_LinearizeTree(root, out, outSize, modeWord);
    if (result == 0) {
      // The image sizes and the mark are added only after the tree was written successfully.
      UByteOrder::PutU16LE(out + kBSHeaderWidth, uint16_t(image->width));
      UByteOrder::PutU16LE(out + kBSHeaderHeight, uint16_t(image->height));
      UByteOrder::PutU16LE(out + kBSHeaderResolution, uint16_t(image->resolution));
      out[kBSHeaderMark] = 3;
      out[kBSHeaderMark + 1] = 0;
    }
  } else if (error == kErrArenaFull) {
    // A full arena is reported as missing work memory, so the caller can tell it from other
    // failures and retry with more units.
    result = kBSNoWorkMemory;
  }
  // Runs with or without a tree, and before the work memory is given back.
  FreeBlockInfo();
  return result;
}
