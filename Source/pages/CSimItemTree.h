// The simple-mode item tree as the simple page builds and keeps it: the fixed items from the
// descriptor tables under the rules of the language string and the film adapter, and each
// print and screen purpose's custom output sizes, stored in the settings file's 'Cust'
// resources (0 print, 1 screen: ten 100-byte slots each). The items live in the tree's own
// registry, current from the tree's making on; destroying the tree releases them.
#pragma once
#include "CSimItem.h"

class CScanner;

class CSimItemTree {
 public:
  // The scanner, asked for its film adapter unit, may be null (no adapter).
  explicit CSimItemTree(CScanner* scanner);
  ~CSimItemTree();
  CSimItemTree(const CSimItemTree&) = delete;
  CSimItemTree& operator=(const CSimItemTree&) = delete;

  // Output sizes, then purposes, then image sources, so that each finds the next level.
  void CreateAll();
  void CreateSimItems(const SSimItemDesc* table, long count);
  // Cleared when a film image source is left out of the tree.
  bool FilmSourcesAvailable() const { return mFilmSourcesAvailable; }
  TArray<CSimItem*>* GetRegistry() { return &mItems; }

  // 0 for a print purpose, 1 for a screen purpose, -1 for anything else.
  static long GetCustomItemResID(CSimItem* purpose);
  // Silent on every failure: nothing is loaded or saved.
  static void AppendCustomOutputSizeItem(CSimItem* purpose);
  static void OnSaveOutputSizeMenu(CSimItem* purpose);
  static void SyncOutputSizeItem(CSimItem* purpose);

  static constexpr long kCustomSlots = 10;
  static constexpr long kCustomResourceSize = kCustomSlots * long(kSimItemDescSize);

 private:
  bool FilmAdapter() const;
  void MakePurpose(const SSimItemDesc& row, UInt32 id, bool english);

  TArray<CSimItem*> mItems;
  CScanner* mScanner;
  UInt32 mPlaceholderID = 0;
  bool mFilmSourcesAvailable = true;
};
