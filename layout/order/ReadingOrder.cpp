/*
 * Flattens a tree of sections into an array of records, gives the text records a direction and a
 * character size, builds the order tree over the array and writes the resulting numbers back into
 * the sections. ocrRorder runs these stages in turn; an error code from one skips the rest and the
 * write-back. Converter walks the sections twice with the same code, first to count and then to
 * write. ocrInitRecX and ocrKumiRecX do the first two stages for a single record in a caller's
 * buffer. ocrJunjo holds the order tree's memory from start to end.
 */
#include "ReadingOrder.h"

#include <algorithm>
#include <cstring>

#include "ImageDirection.h"
#include "OrderClassSorts.h"
#include "OrderPredicates.h"
#include "OrderSort.h"
#include "OrderTree.h"
#include "StructureAnalysis.h"
#include "bm.h"

namespace {

constexpr int kMergeGap = 80;  // rule pieces this close along their length are one rule

// Works by code number, so a code added between these two would count as a picture too.
bool IsPictureCode(unsigned code) { return code >= kCodeHalftone && code <= kCodeInnerHalftone; }

int Area(int w, int h) { return w * h; }

// The code of a section of a text list, before the small-text rule.
uint16_t TextRecordCode(const sectionblock* s) {
  return (s->kind & 0x80)                 ? kCodeTitle
         : (s->attr & kAttrCaption)       ? kCodeCaption
         : (s->attr & kAttrCaptionBefore) ? kCodeTextAttr16
                                          : kCodeText;
}

// The code of a section of a non-text list, inside a picture or halftone record or not; 0
// for a region or a kind that makes no record.
uint16_t NonTextRecordCode(const sectionblock* s, bool inPicture) {
  uint16_t k = s->kind;
  if (k & kKindTable) return kCodeTable;
  if (k & kKindFrameTable) return kCodeFrameTable;
  if (k & kKindHalftone) return inPicture ? kCodeInnerHalftone : kCodeHalftone;
  if (k & kKindPicture) {
    if (s->attr & kAttrTempPicture) return kCodeTempPicture;
    return (k & kKindSeparatePicture) ? kCodeGroupingNode : inPicture ? kCodeInnerPicture : kCodePicture;
  }
  if (k & (kKindHLine | kKindVLine)) return (k & kKindVLine) ? kCodeVRule : kCodeHRule;
  return 0;
}

// The class of a record by its code: the order tables take rules and objects.
int RecordClass(uint16_t code) {
  switch (code) {
    case kCodeText:
    case kCodeSmallText:
    case kCodeTitle:
    case kCodeCaption: return kRecordText;
    case kCodeVRule:
    case kCodeHRule: return kRecordRule;
    case kCodeFrameTable:
    case kCodeTempPicture:
    case kCodeTable:
    case kCodeHalftone:
    case kCodePicture:
    case kCodeInnerPicture:
    case kCodeInnerHalftone: return kRecordObject;
    default: return kRecordOther;
  }
}

// The fields a record takes from its section; links and walk number are left to the caller.
void FillRecord(Sai* r, sectionblock* s, uint16_t code) {
  // Clearing first leaves the links null, which Add needs: it finds the end of a chain by a null
  // sibling.
  std::memset(r, 0, sizeof *r);
  r->section = s;
  r->lines = uint16_t(s->lines);
  r->picFlag = s->picFlag;
  r->code = code;
  copy_box(s, r);
  r->order = uint16_t(s->order);
  r->dir = s->dir;
}

// A record the caller holds, in a buffer of its own: the record must fit (64 bytes where
// the record is no larger).
bool RecordFits(const void* buffer, long size) {
  return buffer && size >= 64 && size_t(size) >= sizeof(Sai);
}

// The direction and character size of one record, as the direction pass gives them.
void KumiOne(const ScanImage* image, Sai* s, int documentType) {
  if (!ocrIsSentenceSai(s)) {
    s->dir = kDirOpen;
    s->cwidth = kNoCharacterSize;
    return;
  }
  DirRect r{s->x0, s->y0, s->width, s->height};
  int dir = kDirOpen, size = 0;
  // Measured even when the direction is already known or follows from documentType, since the
  // character size comes from the same call.
  bool measured = bs_ocrImgdirLocal(image, &r, &dir, &size) == 0;
  s->cwidth = measured ? uint16_t(size) : kNoCharacterSize;
  // A direction taken from the section stands. Otherwise documentType 0 makes it horizontal, 1
  // vertical, and other values take the measured direction or leave it open.
  if (s->dir != kDirOpen) return;
  if (documentType == 0) s->dir = kDirHorizontal;
  else if (documentType == 1) s->dir = kDirVertical;
  else s->dir = int16_t(measured ? dir : kDirOpen);
}

// The walk that turns the layout tree into input records.
class Converter {
 public:
  // Limits for the small-text rule. A page of 2480 by 3508 has an area of 8699840, so mPageArea30
  // is 2609952, mPageArea1 86998, mPageWidth30 744 and mPageHeight30 1052. The counting walk can
  // pass an empty page because it never reaches the tests that read them.
  Converter(Sai* array, int capacity, const TargetRect* page) : mArray(array), mCapacity(capacity) {
    int area = page->width * page->height;
    mPageArea30 = area * 3 / 10;
    mPageArea1 = area / 100;
    mPageWidth30 = page->width * 3 / 10;
    mPageHeight30 = page->height * 3 / 10;
  }

  // The walks over a text and a non-text list: they count (no array) or write the records;
  // the number made, or -1 on failure.
  int searchT(sectionblock* list, sectionblock* enclosing) {
    int made = 0;
    for (sectionblock* s = list; s; s = s->next) {
      if (!Add(s, TextCode(s, enclosing), true)) return -1;
      ++made;
    }
    return made;
  }

  int searchNT(sectionblock* list, sectionblock* enclosing) {
    int made = 0;
    for (sectionblock* s = list; s; s = s->next) {
      int r = NonText(s, enclosing);
      if (r < 0) return -1;
      made += r;
    }
    return made;
  }

  void StartPage(Sai* page) {
    mParent = page;
    mUsed = 1;
  }
  int Made() const { return mUsed; }
  int error = 0;

 private:
  int NonText(sectionblock* s, sectionblock* enclosing) {
    uint16_t k = s->kind;
    uint16_t code = NonTextRecordCode(s, mParent && IsPictureCode(mParent->code));
    // A table takes only its texts below it; frame tables, halftones and pictures take both lists.
    if (k & kKindTable) return Under(s, code, true, false);
    if (k & (kKindFrameTable | kKindHalftone)) return Under(s, code, true, true);
    if (k & kKindPicture) {
      // Only the writing walk folds a repeated picture, so the earlier count can be higher than
      // the number of records written, but not lower. The rectangle is compared with the record
      // written last.
      if (code == kCodeTempPicture && mArray && mParent && mParent->code == kCodeTempPicture && mUsed > 0 &&
          SameRect(&mArray[mUsed - 1], s))
        return Lists(s, enclosing);  // the same picture again: its contents hang under the first
      return Under(s, code, true, true);
    }
    if (k & (kKindHLine | kKindVLine)) return Add(s, code, false) ? 1 : -1;
    // A region makes no record. Its contents hang under the current parent, with the region passed
    // on as the enclosing section for TextCode.
    if (k & kKindRegion) return Lists(s, s);
    return 0;  // another kind: skipped with its subtree
  }

  // A record for s, then its lists under it.
  int Under(sectionblock* s, uint16_t code, bool texts, bool nonTexts) {
    Sai* r = Add(s, code, false);
    if (!r) return -1;
    Sai* saved = mParent;
    // While counting, mParent stays null, which also makes TextCode return before its size tests.
    mParent = mArray ? r : nullptr;
    int a = texts ? searchT(s->textHead, s) : 0;
    int b = a >= 0 && nonTexts ? searchNT(s->nonTextHead, s) : 0;
    mParent = saved;
    return a < 0 || b < 0 ? -1 : 1 + a + b;
  }

  // s's lists under the current parent, s being the enclosing section.
  int Lists(sectionblock* s, sectionblock* enclosing) {
    int a = searchT(s->textHead, enclosing);
    if (a < 0) return -1;
    int b = searchNT(s->nonTextHead, enclosing);
    return b < 0 ? -1 : a + b;
  }

  uint16_t TextCode(const sectionblock* s, const sectionblock* enclosing) const {
    uint16_t code = TextRecordCode(s);
    // Small text needs a picture or halftone record as direct parent, one of the two low attr
    // bits, and flags other than 1.
    if (s->flags == 1 || !mParent || !IsPictureCode(mParent->code) || !(s->attr & 3)) return code;
    int area = Area(s->width, s->height), parentArea = Area(mParent->width, mParent->height);
    // On a page of 2480 by 3508 a picture of 600 by 900 is small, and a text of 300 by 400 in it
    // (120000 of 540000, under 30 percent) becomes small text. If this test fails, the enclosing
    // region is judged instead.
    bool parentSmall = (mParent->width < mPageWidth30 && mParent->height < mPageHeight30) || parentArea < mPageArea30;
    if (parentSmall && area * 10 < parentArea * 3) return kCodeSmallText;
    if (!enclosing || enclosing->kind != kKindRegion) return code;
    int regionArea = Area(enclosing->width, enclosing->height);
    bool regionSmall =
        (enclosing->width < mPageWidth30 && enclosing->height < mPageHeight30) || regionArea < mPageArea30;
    if (!regionSmall) return code;
    // In a region under 1 percent of the page, the text must stay below 70 percent of its area. In
    // a larger one it must stay below 10 percent and under half of each side.
    if (regionArea < mPageArea1) return area * 10 < regionArea * 7 ? uint16_t(kCodeSmallText) : code;
    bool tiny = area * 10 < regionArea && s->height * 2 < enclosing->height && s->width * 2 < enclosing->width;
    return tiny ? uint16_t(kCodeSmallText) : code;
  }

  static bool SameRect(const Sai* r, const sectionblock* s) {
    return r->x0 == s->x0 && r->y0 == s->y0 && r->x1 == s->x1 && r->y1 == s->y1;
  }

  // A record chained at the end of the current parent's text or non-text chain.
  Sai* Add(sectionblock* s, uint16_t code, bool text) {
    static Sai counted;
    if (!mArray) {
      ++mUsed;
      // The shared record is only a non-null answer, since callers take null for failure; its
      // contents are not read.
      return &counted;  // counting only
    }
    if (mUsed >= mCapacity) {
      error = kErrOrderInput4;
      return nullptr;
    }
    Sai* r = &mArray[mUsed];
    FillRecord(r, s, code);
    r->parent = mParent;
    r->seq = uint16_t(mUsed);
    // next links the records in walk order, apart from the sibling chains. Index mUsed - 1 always
    // exists because the page fills index 0.
    mArray[mUsed - 1].next = r;
    Sai** head = text ? &mParent->textHead : &mParent->nonTextHead;
    Sai* tail = *head;
    while (tail && tail->sibling) tail = tail->sibling;
    r->prevSibling = tail;
    if (tail) tail->sibling = r;
    else *head = r;
    ++mUsed;
    return r;
  }

  Sai* mArray;
  int mCapacity;
  int mUsed = 1;
  Sai* mParent = nullptr;
  int mPageArea30, mPageArea1, mPageWidth30, mPageHeight30;
};

// Pieces of one rule broken along its length are joined: the first piece takes the union.
void MergeRules(Ro* sorted, int count, Ro* scratch, bool vertical) {
  // The entries are copies: marks and the final box go to the rules behind src. Pieces that were
  // joined stay in the rule table with their own boxes.
  for (int i = 0; i < count; ++i) {
    if (sorted[i].src->mark != kMarkPending) continue;
    *scratch = sorted[i];
    sorted[i].src->mark = kMarkTaken;
    // The box grows as pieces join, so the second pass can catch pieces that were too far off when
    // first met. A gap of 79 joins, one of 80 does not.
    for (int pass = 0; pass < 2; ++pass)
      for (int j = i + 1; j < count; ++j) {
        Ro* r = &sorted[j];
        if (vertical ? r->x0 >= scratch->x1 : r->y0 >= scratch->y1) break;
        if (r->src->mark != kMarkPending || (vertical ? r->x0 < scratch->x0 : r->y0 < scratch->y0)) continue;
        if (ocrGetGap(r, scratch, vertical ? 1 : 0) >= kMergeGap) continue;
        grow_box(scratch, r);
        r->src->mark = kMarkTaken;
      }
    grow_box(sorted[i].src, scratch);
  }
}

}  // namespace

// Without two free work tables the rules stay unmerged, and the caller is not told.
void ocrMergeBrokenRules(int n) {
  Ro *a = nullptr, *b = nullptr;
  if (ocrSetWork(&a)) return;
  if (ocrSetWork(&b)) {
    ocrReleaseWork(a);
    return;
  }
  int na = 0, nb = 0;
  for (int k = 0; k < ocrJDoc.lineCount; ++k) {
    Ro* line = &ocrJDoc.lines[k];
    ocrRo2RoCopy(line, line->code == kCodeVRule ? &a[na++] : &b[nb++]);
  }
  ocrQuickSort(a, na, ocrLeftX, 3, 1, 1);
  ocrQuickSort(b, nb, ocrTopY, 1, 0, 1);
  for (int k = 0; k < ocrJDoc.lineCount; ++k) ocrJDoc.lines[k].mark = kMarkPending;
  // The scratch node sits behind the copies. A work table holds at least n + 10 nodes and there
  // are fewer than n rules, the page being one of the n records, so index n + 8 is in range and
  // unused.
  MergeRules(a, na, &a[n + 8], true);
  MergeRules(b, nb, &b[n + 8], false);
  ocrReleaseWork(b);
  ocrReleaseWork(a);
}

namespace {
bool gArrayHeld = false;
}  // namespace

int32_t ocrRorder(ScanImage* image, const TargetRect* rect, sectionblock* root, int documentType, int flowFlag) {
  // A block of an arena dropped by an earlier analysis is forgotten, never released.
  ocrResetMemoryState();
  gArrayHeld = false;
  // Counts eight pixels to a byte, row padding included. oTrectCheck measures the rectangle
  // against this width, so it must be set first.
  image->width = image->rowBytes * 8;
  if (oTrectCheck(image, rect)) return kErrOrderRectangle;
  int n = ocrCountBLK(root);
  if (n < 2) return kErrNothingFound;
  auto* array = static_cast<Sai*>(bm_mem_man(size_t(n) * sizeof(Sai)));
  gArrayHeld = true;
  int count = n;
  int32_t code = ocrConvertBLK(root, array, &count, rect);
  if (!code) code = ocrKumiA(image, array, count, documentType);
  if (!code) code = ocrJunjo(image, rect, array, count, documentType, flowFlag);
  if (!code)
    for (int k = 0; k < count; ++k) {
      array[k].section->seq = array[k].order;
      array[k].section->order = int16_t(array[k].order);
    }
  // Released with the size that was asked for; count may have become smaller than n during the
  // conversion.
  bm_free_pmem(array, size_t(n) * sizeof(Sai));
  gArrayHeld = false;
  return code;
}

int oTrectCheck(const ScanImage* image, const TargetRect* r) {
  // These are the last pixels inside the rectangle: x0 = 0 with a width of 100 gives 99, which
  // needs an image at least 100 wide.
  int x1 = r->x0 + r->width - 1, y1 = r->y0 + r->height - 1;
  if (image->rowBytes < 0 || image->height < 0) return 1;
  if (r->x0 < 0 || r->y0 < 0) return 2;
  if (x1 < 0 || y1 < 0) return 3;
  if (r->x0 >= image->width) return 4;
  if (r->y0 >= image->height) return 5;
  if (x1 >= image->width) return 6;
  if (y1 >= image->height) return 7;
  if (image->resolution < 1) return 8;
  return 0;
}

int ocrCountBLK(sectionblock* root) {
  TargetRect none{0, 0, 0, 0};
  Converter walk(nullptr, 0, &none);
  walk.StartPage(nullptr);
  int t = walk.searchT(root->textHead, nullptr);
  int nt = walk.searchNT(root->nonTextHead, nullptr);
  return 1 + std::max(t, 0) + std::max(nt, 0);
}

// count goes in as the capacity of the array and comes out, on success, as the number of records
// made, the page included.
int ocrConvertBLK(sectionblock* root, Sai* array, int* count, const TargetRect* rect) {
  Sai* page = &array[0];
  FillRecord(page, root, kCodePage);
  // The page record takes the target rectangle in place of the root section's own box.
  set_rect(page, rect->x0, rect->y0, rect->x0 + rect->width - 1, rect->y0 + rect->height - 1);
  Converter walk(array, *count, rect);
  walk.StartPage(page);
  int texts = walk.searchT(root->textHead, nullptr);
  if (texts < 0) return walk.error ? walk.error : kErrOrderInput1;
  int nonTexts = walk.searchNT(root->nonTextHead, nullptr);
  if (nonTexts < 0) return walk.error ? walk.error : kErrOrderInput2;
  if (texts + nonTexts == 0) return kErrOrderInput3;
  *count = walk.Made();
  return 0;
}

int32_t ocrKumiA(const ScanImage* image, Sai* array, int n, int documentType) {
  if (n < 1) return kErrOrderDirection;
  for (int k = 0; k < n; ++k) KumiOne(image, &array[k], documentType);
  return 0;
}

int32_t ocrInitRecX(sectionblock* section, void* buffer, long size) {
  if (!section || !RecordFits(buffer, size)) return kErrRecordBuffer;
  bool text = section->kind == kKindText || (section->kind & 0x80);
  // A single record has no parent here, so pictures get the codes for standing outside another
  // picture and the small-text rule is not applied.
  FillRecord(static_cast<Sai*>(buffer), section, text ? TextRecordCode(section) : NonTextRecordCode(section, false));
  return 0;
}

// The buffer must already hold a filled record, because its code, box and direction are read
// before anything is set.
int32_t ocrKumiRecX(const ScanImage* image, void* buffer, long size, int documentType) {
  if (!image || !RecordFits(buffer, size)) return kErrRecordDirection;
  KumiOne(image, static_cast<Sai*>(buffer), documentType);
  return 0;
}

int o_countR(const Sai* array, int n, int counts[kRecordClasses]) {
  // Cleared before the arguments are tested, so an empty input still leaves zeros for the caller.
  for (int c = 0; c < kRecordClasses; ++c) counts[c] = 0;
  if (!array || n < 1) return 0;
  for (int k = 0; k < n; ++k) ++counts[RecordClass(array[k].code)];
  return n;
}

int32_t ocrKumiB(const ScanImage* image, Sai* array, int n) {
  if (n < 1) return kErrOrderDirection;
  for (int k = 0; k < n; ++k) {
    Sai* s = &array[k];
    if (!ocrIsSentenceSai(s) || s->dir == kDirOpen || !s->parent || s->parent->code != kCodeTable) continue;
    // At 300 dpi the limit is 300 * 15 / 72 = 62 pixels; lower table texts keep the direction and
    // size they have.
    if (s->height < image->resolution * 15 / 72) continue;
    DirRect r{s->x0, s->y0, s->width, s->height};
    int dir = 0, size = 0;
    if (bs_ocrImgdirLocal(image, &r, &dir, &size) == 0) {
      s->dir = int16_t(dir);
      s->cwidth = uint16_t(size);
    }
  }
  return 0;
}

int32_t ocrJunjo(const ScanImage* image, const TargetRect* rect, Sai* array, int n, int documentType, int flowFlag) {
  if (!image || !rect || !array || n < 1) return kErrOrderArgument;
  ocrJDoc = OcrJDoc{image, rect, array, n, documentType, nullptr, 0, nullptr, 0, 0, 1};
  if (ocrGetMemory()) return kErrOrderMemory;
  Ro* root = ocrMakeLeaf();
  if (!root) {
    ocrFreeMemory();
    return kErrOrderLeaves;
  }
  ocrSai2RoCopy(&array[0], root);
  root->code = kCodeGroup;
  root->nodeClass = kClassRoot;
  ocrJRoot = root;

  ocrInitTable(ocrJDoc.lines, n);
  ocrInitTable(ocrJDoc.objects, n);
  getSolidNonText(&array[0], ocrJDoc.lines, &ocrJDoc.lineCount, ocrJDoc.objects, &ocrJDoc.objectCount);
  for (Ro* table : {ocrJDoc.lines, ocrJDoc.objects}) table[0].prev = nullptr;
  // ocrInitTable linked n entries, so each chain is cut behind the last one filled; otherwise a
  // walk along next would run on into empty nodes.
  if (ocrJDoc.lineCount) ocrJDoc.lines[ocrJDoc.lineCount - 1].next = nullptr;
  if (ocrJDoc.objectCount) ocrJDoc.objects[ocrJDoc.objectCount - 1].next = nullptr;
  ocrMergeBrokenRules(n);

  if (ocrAnalyzeStructure(flowFlag)) {
    ocrFreeMemory();
    return kErrOrderLeaves;
  }
  int32_t code = ocrPutInOrder(root);
  if (!code) {
    array[0].order = 0;
    root->order = 0;
    // The page has taken 0, so the counter steps on before the records under the root are
    // numbered.
    ++ocrJDoc.orderCounter;
    ocrSetSaiOrder(root);
    ocrModifyCaptionOrder(root);
    ocrSetOrderNoise();
  }
  // The tree, the tables and the node behind ocrJRoot lie in this block, so the numbers must have
  // reached the array by now.
  ocrFreeMemory();
  return code;
}

// Flattens nested objects: an object is entered before its contents, and rules found inside it
// join the same rule table as the others. Records of other classes, such as grouping nodes, are
// passed over together with what they hold.
void getSolidNonText(Sai* record, Ro* lines, int* lineCount, Ro* objects, int* objectCount) {
  for (Sai* c = record->nonTextHead; c; c = c->sibling) {
    switch (RecordClass(c->code)) {
      case kRecordObject:
        ocrSai2RoCopy(c, &objects[(*objectCount)++]);
        getSolidNonText(c, lines, lineCount, objects, objectCount);
        break;
      case kRecordRule: {
        Ro* line = &lines[(*lineCount)++];
        ocrSai2RoCopy(c, line);
        line->dir = c->code == kCodeVRule ? 1 : 0;
        break;
      }
      default: break;
    }
  }
}
