// The device parameter database: records of the model's parameter files (masking matrices,
// second base gamma tables, the tone record) found by key, read from the driver preferences
// folder on first use, turned to host byte order once and kept. The files fall into two
// groups, each holding one file in memory at a time.
#pragma once
#include <cstdint>

#include "MacTypes.h"
#include "TArray.h"

// Key kinds: which fields a record compares.
constexpr uint32_t kPDBKindId = 0x10000001;
constexpr uint32_t kPDBKindIdMode = 0x10000003;
constexpr uint32_t kPDBKindIdResolution = 0x10000005;
constexpr uint32_t kPDBKindIdModeResolution = 0x10000007;

// Flag bits: what a record holds. The low 16 bits are the first file group.
constexpr uint32_t kPDBSoftMasking8 = 0x1;
constexpr uint32_t kPDBDownloadMasking8 = 0x2;
constexpr uint32_t kPDB2ndGamma8 = 0x8;
constexpr uint32_t kPDBSoftMasking16 = 0x10;
constexpr uint32_t kPDBDownloadMasking16 = 0x20;
constexpr uint32_t kPDB2ndGamma16 = 0x80;
constexpr uint32_t kPDBToneParam = 0x10000;
constexpr uint32_t kPDBFirstGroup = 0xFFFF;

// Byte order of a record: none, 16-bit words, else 32-bit words.
constexpr uint32_t kPDBSwapNone = 0;
constexpr uint32_t kPDBSwap16 = 1;
constexpr uint32_t kPDBSwap32 = 2;

// A masking record: 27 coefficients in three groups of nine, then their common divisor.
constexpr uint32_t kPDBMaskingWords = 28;

struct SPDBDesc {
  uint32_t kind;
  int16_t id;           // the light path: 0 reflective, 1 film
  uint32_t resolution;  // the colour kind: 1 grey, 2 colour
  uint8_t mode;
  uint32_t flags;
  Str63 fileName;
  uint32_t offset;
  uint32_t size;
  uint32_t swapKind;
};

struct SPDBHeader {
  uint32_t kind;  // not compared
  uint16_t id;
  uint32_t resolution;
  uint8_t mode;
  uint32_t flags;
};

class CParamDB {
 public:
  // Replaces (deletes) the current database.
  CParamDB();
  ~CParamDB();
  CParamDB(const CParamDB&) = delete;
  CParamDB& operator=(const CParamDB&) = delete;

  static CParamDB* GetDB() { return sCurrentDB; }

  void AddData(const SPDBDesc& desc);
  // The first matching record's data in host order, or for a download masking key (flag bits
  // exactly 2 or 32) the 27 coefficients in 1/8192 units with the sign in bit 15; null when
  // no record matches, its file cannot be read, or a masking record has a divisor of 0. A
  // pointer stays valid until its group loads another file (a masking copy: until the next
  // masking lookup).
  void* GetData(const SPDBHeader& key);
  // Makes the record's file the current one of its group; throws on failure, and the group
  // then holds the name without data.
  void LoadParamFile(SPDBDesc* desc);
  // Turns every registered region of that file in data to host byte order.
  void DoSwap(unsigned char* fileName, unsigned char* data);

 private:
  struct SLoadedFile {
    Str63 name;
    unsigned char* data;  // null once freed
  };
  struct SGroup {
    Str63 name;
    unsigned char* data;
  };

  SGroup& GroupOf(const SPDBDesc& desc) { return (desc.flags & kPDBFirstGroup) ? mFirst : mSecond; }
  SGroup& OtherGroup(const SGroup& group) { return &group == &mFirst ? mSecond : mFirst; }
  unsigned short* NormalisedMasking(const unsigned char* record);
  bool RegionsFit(const unsigned char* fileName, uint32_t fileSize) const;

  SInt16 mFolderVolume = 0;
  SInt32 mFolderDirID = 0;
  TArray<SPDBDesc> mRecords;
  unsigned short mMaskingResult[27] = {};
  SGroup mFirst = {{0}, nullptr};
  SGroup mSecond = {{0}, nullptr};
  TArray<SLoadedFile> mLoadedFiles;

  static CParamDB* sCurrentDB;
};
