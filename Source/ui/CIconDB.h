// The driver's icons, registered once by id from its resource file under its creator, and
// handed out as icon references. One database lives at a time.
#pragma once
#include "Files.h"
#include "Icons.h"
#include "TArray.h"

struct SIconData {
  SInt32 id;
  IconRef icon;
  bool operator==(const SIconData& o) const { return id == o.id && icon == o.icon; }
};

class CIconDB {
 public:
  // Resource file -1: the current one.
  CIconDB(unsigned long creator, short resFile);
  ~CIconDB();
  CIconDB(const CIconDB&) = delete;
  CIconDB& operator=(const CIconDB&) = delete;

  // Each id's family registered under (creator, the id as the type); one that fails is left out.
  void RegisterIcons(long count, const long* ids);
  // The first entry's reference with the id, or null.
  IconRef GetIcon(long id) const;
  static CIconDB* GetIconDB() { return sIconDB; }

 private:
  TArray<SIconData> mIcons;
  OSType mCreator;
  FSSpec mSpec = {};

  static CIconDB* sIconDB;
};
