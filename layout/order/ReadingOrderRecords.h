// The records of the reading order: the input records made from the layout tree (Sai), the
// order nodes (Ro), their element codes and node classes, and the reading-order state.
#pragma once
#include <cstdint>

#include "BlockSelection.h"
#include "LayoutRecords.h"

// Element codes.
enum : uint16_t {
  kCodePage = 0,
  kCodeText = 1,
  kCodeGroupingNode = 22,
  kCodeSmallText = 24,
  kCodeVRule = 31,
  kCodeHRule = 32,
  kCodeFrameTable = 34,
  kCodeTempPicture = 35,
  kCodeTable = 41,
  kCodeTextAttr16 = 43,
  kCodeHalftone = 51,
  kCodePicture = 52,
  kCodeInnerPicture = 53,
  kCodeInnerHalftone = 54,
  kCodeTitle = 81,
  kCodeCaption = 82,
  kCodeGroup = 65534,  // an order node that stands for no input record
};

// Node classes (the structure analysis gives their meanings).
enum : uint16_t {
  kClassTitle = 81,
  kClassRoot = 210,
  kClassArticleRegion = 211,
  kClassArticle = 212,
  kClassColumnSet = 213,
  kClassGroup = 214,
  kClassParagraph = 215,
  kClassLineGroup = 216,
  kClassLineFragment = 217,
  kClassPageNumberArticle = 231,
  kClassPageNumberWrapper = 232,
  kClassPageNumberColumnSet = 233,
  kClassPageNumberGroup = 234,
  kClassPageNumberParagraph = 236,
  kClassPageNumberText = 237,
  kClassTableRegion = 241,
  kClassTableObject = 242,
  kClassTableColumnSet = 243,
  kClassTableGroup = 244,
  kClassTableText = 245,
  kClassFramedRegion = 251,
  kClassFramedObject = 252,
  kClassFramedColumnSet = 253,
  kClassFramedGroup = 254,
  kClassFramedText = 255,
  kClassFrameTableInFlow = 262,
  kClassFrameTableParagraph = 265,
  kClassPictureInFlow = 272,
  kClassHalftoneInFlow = 282,
  kClassTitleAndBody = 292,
  kClassTitleColumnSet = 293,
  kClassTitleWithText = 295,
  kClassArticleAroundTitle = 302,
  kClassSurroundedTitleColumnSet = 303,
  kClassSurroundedTitle = 305,
  kClassBodyChain = 313,
  kClassSeparatorRule = 435,
  kClassUnset = 32100,
};

// The work mark.
constexpr uint16_t kMarkPending = 33536;
constexpr uint16_t kMarkTaken = 32000;
constexpr uint16_t kMarkPlaced = 32001;
constexpr uint16_t kUnset = 32100;
constexpr uint16_t kNoCharacterSize = 55;

struct Sai {
  Sai* next;
  sectionblock* section;
  Sai* textHead;
  Sai* nonTextHead;
  Sai* sibling;
  Sai* prevSibling;
  Sai* parent;
  uint16_t lines;
  uint16_t picFlag;
  uint16_t code;
  uint16_t seq;
  int16_t x0, y0, x1, y1, width, height;
  uint16_t order;
  int16_t dir;
  uint16_t cwidth;
};

struct Ro {
  Ro* next;
  Ro* prev;
  Ro* parent;
  Sai* sai;
  Ro* src;
  Ro* childHead;
  Ro* childTail;
  Ro* blkHead;
  Ro* blkTail;
  Ro* subHead;
  Ro* subTail;
  uint16_t code;
  uint16_t nodeClass;
  int16_t x0, y0, x1, y1, width, height;
  uint16_t order;
  uint16_t localOrder;
  uint16_t dir;
  uint16_t cwidth;
  uint16_t lines;
  uint16_t flags;
  uint16_t mark;
};

// The reading-order state of one analysis.
struct OcrJDoc {
  const ScanImage* image;
  const TargetRect* rect;
  Sai* records;
  int count;
  int documentType;
  Ro* lines;  // the solid-line table
  int lineCount;
  Ro* objects;  // the non-text table
  int objectCount;
  uint16_t orderCounter;
  uint16_t noiseCounter;
};

extern OcrJDoc ocrJDoc;

// Objects that may hold content of their own: frame tables, pictures, tables and halftones.
inline bool IsObjectCode(unsigned code) {
  return code == kCodeFrameTable || code == kCodeTempPicture || code == kCodeTable ||
         (code >= kCodeHalftone && code <= kCodeInnerHalftone);
}

// The work mark of the node a table copy stands for.
inline bool IsTaken(const Ro& copy) { return copy.src->mark == kMarkTaken; }
inline void SetTaken(Ro& copy) { copy.src->mark = kMarkTaken; }
inline void SetFree(Ro& copy) { copy.src->mark = kMarkPending; }
extern Ro* ocrJRoot;
