/*
 * Turns the descriptor tables into linked items in the tree's own registry. CreateAll feeds the
 * tables through CreateSimItems, which picks rows by language and film adapter; a purpose then
 * goes through MakePurpose, which attaches its fixed sizes and lets AppendCustomOutputSizeItem add
 * the stored ones. Links are found by number: each bit set in a row's extra field names an item of
 * the level below, which must already be registered.
 */
#include "CSimItemTree.h"

#include "CImageSourceItem.h"
#include "COutputSizeItem.h"
#include "CPurposeItem.h"
#include "CScanner.h"
#include "SimItemDescTables.h"
#include "USimLanguage.h"

namespace {
constexpr UInt32 kImageSourceCategory = 0x10000000;
constexpr UInt32 kPurposeCategory = 0x20000000;
constexpr UInt32 kOutputSizeCategory = 0x40000000;
constexpr UInt32 kMarks = 0x03000000;
constexpr UInt32 kMarkJapanese = 0x01000000;
constexpr UInt32 kKindFilm = 0x02000000;
constexpr UInt32 kNumber = 0x00FFFFFF;
constexpr UInt32 kLastFixedSize = 0x1000;  // purposes' masks stop at bit 12
constexpr UInt32 kUnitInches = 0;
constexpr UInt32 kUnitCentimetres = 1;
}  // namespace

CSimItemTree::CSimItemTree(CScanner* scanner) : mScanner(scanner) { CSimItem::OpenRegistry(&mItems); }

CSimItemTree::~CSimItemTree() { CSimItem::CloseRegistry(&mItems); }

void CSimItemTree::CreateAll() {
  StSimItemRegistry scope(&mItems);
  CreateSimItems(sOutputSizeItemDesc, kOutputSizeItemDescCount);
  CreateSimItems(sPurposeItemDesc, kPurposeItemDescCount);
  CreateSimItems(sImageSourceItemDesc, kImageSourceItemDescCount);
}

bool CSimItemTree::FilmAdapter() const {
  return CScanner::GetDeviceType(EDeviceType(2)) != 0 && mScanner && mScanner->IsEnableFAU();
}

void CSimItemTree::MakePurpose(const SSimItemDesc& row, UInt32 id, bool english) {
  SSimItemDesc desc = row;
  desc.id = id;
  CPurposeItem* purpose = new CPurposeItem(desc);
  // An extra field of 0x5 attaches the sizes numbered 1 and 4. A size that is not registered is
  // skipped.
  for (UInt32 bit = 1; bit <= kLastFixedSize; bit <<= 1) {
    if (!(row.extra & bit)) continue;
    auto* size = static_cast<COutputSizeItem*>(CSimItem::FindItem(kOutputSizeCategory, kNumber, bit));
    if (!size) continue;
    // The size item is shared by the purposes that list it, so its units change for all of them.
    if (purpose->IsPrintItem()) size->SetUnits(english ? kUnitInches : kUnitCentimetres);
    purpose->AddSubItem(size);
  }
  AppendCustomOutputSizeItem(purpose);
}

void CSimItemTree::CreateSimItems(const SSimItemDesc* table, long count) {
  StSimItemRegistry scope(&mItems);
  const USimLanguage::ELanguage language = USimLanguage::Get();
  const bool japanese = language == USimLanguage::kJapanese;
  for (long i = 0; i < count; ++i) {
    const SSimItemDesc& row = table[i];
    const UInt32 marks = row.id & kMarks;
    if (row.id & kImageSourceCategory) {
      if (marks == kKindFilm && !FilmAdapter()) {
        mFilmSourcesAvailable = false;
        continue;
      }
      CImageSourceItem* source = new CImageSourceItem(row);
      // Only bits 1, 2 and 4 are tried, against the number part of the purposes' IDs.
      for (UInt32 bit = 1; bit <= 4; bit <<= 1)
        if (row.extra & bit)
          if (CSimItem* purpose = CSimItem::FindItem(kPurposeCategory, kNumber, bit)) source->AddSubItem(purpose);
    } else if (row.id & kPurposeCategory) {
      // An unmarked row builds nothing but lends its ID to the variant chosen below, so it must
      // precede its variants. After 0x20000001, Japanese takes 0x21000001 and other languages take
      // 0x22000001; either is built as 0x20000001.
      if (marks == 0) {
        mPlaceholderID = row.id;
        continue;
      }
      if (mPlaceholderID && (row.id & kNumber) == (mPlaceholderID & kNumber)) {
        const bool taken = marks == kMarkJapanese ? japanese : !japanese;
        if (taken) MakePurpose(row, mPlaceholderID, language == USimLanguage::kEnglish);
        continue;
      }
      MakePurpose(row, row.id, language == USimLanguage::kEnglish);
    } else if (row.id & kOutputSizeCategory) {
      new COutputSizeItem(row);
    }
  }
}
