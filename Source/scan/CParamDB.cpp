/*
 * Looks up parameter blocks by key and reads the files holding them on first use. AddData
 * registers records; GetData finds the first match, has LoadParamFile bring its file into one of
 * two group slots, and returns a pointer into that buffer. The list of loaded files owns the
 * buffers, and both groups may share one. A returned pointer therefore lasts only until its buffer
 * is released for another file or the database is deleted.
 */
#include "CParamDB.h"

#include <cstring>
#include <exception>

#include "CCommonRoutine.h"
#include "Files.h"
#include "MacMemory.h"
#include "UByteOrder.h"
#include "UException.h"
#include "kNewPtr.h"

CParamDB* CParamDB::sCurrentDB = nullptr;

namespace {

// File names compare byte for byte: case and diacritics count.
bool SameName(const unsigned char* a, const unsigned char* b) { return std::memcmp(a, b, size_t(a[0]) + 1) == 0; }

// Writes at most 64 bytes, the length byte and 63 characters.
void CopyName(unsigned char* to, const unsigned char* from) {
  const size_t n = from[0] > 63 ? 63 : from[0];
  to[0] = static_cast<unsigned char>(n);
  std::memcpy(to + 1, from + 1, n);
}

// One shared flag bit is enough; the record's kind then decides which key fields must agree. The
// cast compares ids as unsigned, so a stored -1 matches 65535.
bool Matches(const SPDBDesc& rec, const SPDBHeader& key) {
  if (!(rec.flags & key.flags)) return false;
  const bool id = uint16_t(rec.id) == key.id;
  switch (rec.kind) {
    case kPDBKindId: return id;
    case kPDBKindIdMode: return id && rec.mode == key.mode;
    case kPDBKindIdResolution: return id && rec.resolution == key.resolution;
    case kPDBKindIdModeResolution: return id && rec.mode == key.mode && rec.resolution == key.resolution;
    default: return false;
  }
}

// The key must ask for exactly one download flag, while the record may be marked soft or download.
// Other requests get the stored record unchanged.
bool WantsDownloadMasking(const SPDBDesc& rec, const SPDBHeader& key) {
  return ((rec.flags & (kPDBSoftMasking8 | kPDBDownloadMasking8)) && key.flags == kPDBDownloadMasking8) ||
         ((rec.flags & (kPDBSoftMasking16 | kPDBDownloadMasking16)) && key.flags == kPDBDownloadMasking16);
}

[[noreturn]] void ThrowMemError() {
  const OSErr err = MemError();
  throw LException(err != noErr ? err : memFullErr);
}

}  // namespace

// Deletes the database it replaces, which must therefore come from new; pointers obtained from
// that one end with it.
CParamDB::CParamDB() {
  delete sCurrentDB;
  sCurrentDB = this;
  // Without the folder every load fails and every lookup answers null.
  kFindPrefDriverFolder(&mFolderVolume, &mFolderDirID, true);
}

CParamDB::~CParamDB() {
  if (sCurrentDB == this) sCurrentDB = nullptr;
  // Freed through the file list and not through the groups, so a buffer both groups hold is
  // released once.
  for (ArrayIndexT i = 1; i <= mLoadedFiles.GetCount(); ++i)
    kDisposePtr(reinterpret_cast<char*>(mLoadedFiles[i].data));
}

void CParamDB::AddData(const SPDBDesc& desc) { mRecords.AddItem(desc); }

void* CParamDB::GetData(const SPDBHeader& key) {
  SPDBDesc* rec = nullptr;
  // The first match wins, so the order of the AddData calls decides between overlapping records.
  for (ArrayIndexT i = 1; i <= mRecords.GetCount() && !rec; ++i)
    if (Matches(mRecords[i], key)) rec = &mRecords[i];
  if (!rec) return nullptr;

  void* result = nullptr;
  if (rec->flags & kPDBFirstGroup) {
    if (!SameName(rec->fileName, mFirst.name)) {
      try {
        LoadParamFile(rec);
      } catch (const std::exception&) {
        return nullptr;  // the group keeps the name: the file is not read again
      }
    }
    if (mFirst.data) result = mFirst.data + rec->offset;
    if (result && WantsDownloadMasking(*rec, key)) result = NormalisedMasking(static_cast<unsigned char*>(result));
  }
  // A record in both groups answers from the second one when its data is there, and otherwise with
  // the first group's result.
  if (rec->flags & kPDBToneParam) {
    if (!SameName(rec->fileName, mSecond.name)) {
      try {
        LoadParamFile(rec);
      } catch (const std::exception&) {
        return result;
      }
    }
    if (mSecond.data) return mSecond.data + rec->offset;
  }
  return result;
}

// Sign and magnitude in 1/8192 units. A divisor of 0 makes no matrix.
unsigned short* CParamDB::NormalisedMasking(const unsigned char* record) {
  int16_t words[kPDBMaskingWords];
  std::memcpy(words, record, sizeof words);
  const int32_t d = words[kPDBMaskingWords - 1];
  if (d == 0) return nullptr;
  for (uint32_t k = 0; k < kPDBMaskingWords - 1; ++k) {
    const int32_t c = words[k];
    // The last word divides all the others: 512 over 1024 gives 4096, and -512 gives 4096 with the
    // sign bit, 0x9000. The product stays within 2 to the 28th, so 32 bits hold it. 5000 over 1000
    // would give 40960 and is held at 32767.
    int32_t q = c * 8192 / d;
    if (q < 0) q = -q;
    // A magnitude that reached bit 15 would read as the sign.
    if (q > 0x7FFF) q = 0x7FFF;
    const bool negative = c != 0 && ((c < 0) != (d < 0));
    mMaskingResult[k] = static_cast<unsigned short>(q | (negative ? 0x8000 : 0));
  }
  // The result is a member that the next normalised lookup overwrites.
  return mMaskingResult;
}

bool CParamDB::RegionsFit(const unsigned char* fileName, uint32_t fileSize) const {
  for (ArrayIndexT i = 1; i <= mRecords.GetCount(); ++i) {
    const SPDBDesc& r = mRecords[i];
    // Added in 64 bits so that a large offset cannot wrap and pass. One record beyond the end
    // rejects the whole file.
    if (SameName(r.fileName, fileName) && uint64_t(r.offset) + r.size > fileSize) return false;
  }
  return true;
}

void CParamDB::LoadParamFile(SPDBDesc* desc) {
  if (!desc) Throw_(paramErr);
  SGroup& group = GroupOf(*desc);
  // The name is set before anything can fail; GetData relies on this to avoid repeating a failed
  // load.
  CopyName(group.name, desc->fileName);
  // A file already in memory is shared, which also keeps its bytes from being swapped a second
  // time.
  for (ArrayIndexT i = 1; i <= mLoadedFiles.GetCount(); ++i) {
    if (SameName(mLoadedFiles[i].name, desc->fileName) && mLoadedFiles[i].data) {
      group.data = mLoadedFiles[i].data;
      return;
    }
  }

  if (unsigned char* old = group.data) {
    group.data = nullptr;
    // The other group may hold the same file; then the buffer stays for it.
    if (OtherGroup(group).data != old) {
      // The list entry is cleared before the buffer is freed, so the search above cannot find
      // released memory. The entry keeps its name and is filled again when that file returns.
      for (ArrayIndexT i = 1; i <= mLoadedFiles.GetCount(); ++i)
        if (mLoadedFiles[i].data == old) mLoadedFiles[i].data = nullptr;
      kDisposePtr(reinterpret_cast<char*>(old));
    }
  }

  SInt16 ref = 0;
  ThrowIfOSErr_(HOpenDF(mFolderVolume, mFolderDirID, desc->fileName, fsRdPerm, &ref));
  SInt32 length = 0;
  if (OSErr err = GetEOF(ref, &length)) {
    FSClose(ref);
    Throw_(err);
  }
  unsigned char* buffer = reinterpret_cast<unsigned char*>(kNewPtr(length));
  if (!buffer) {
    FSClose(ref);
    ThrowMemError();
  }
  SInt32 count = length;
  OSErr err = FSRead(ref, &count, buffer);
  FSClose(ref);
  // A file shorter than its records would be read past its end.
  if (err == noErr && !RegionsFit(desc->fileName, uint32_t(length))) err = eofErr;
  if (err != noErr) {
    kDisposePtr(reinterpret_cast<char*>(buffer));
    Throw_(err);
  }

  group.data = buffer;
  // Swapping comes after the size check, because DoSwap trusts every record's region to lie inside
  // the buffer.
  DoSwap(desc->fileName, buffer);
  for (ArrayIndexT i = 1; i <= mLoadedFiles.GetCount(); ++i) {
    if (SameName(mLoadedFiles[i].name, desc->fileName)) {
      mLoadedFiles[i].data = buffer;
      return;
    }
  }
  SLoadedFile entry;
  CopyName(entry.name, desc->fileName);
  entry.data = buffer;
  mLoadedFiles.AddItem(entry);
}

// Turns big-endian file data into the host's order in place, so it must run once per buffer: the
// bytes 12 34 hex become the number 0x1234.
void CParamDB::DoSwap(unsigned char* fileName, unsigned char* data) {
  if (!fileName || !data) return;
  for (ArrayIndexT i = 1; i <= mRecords.GetCount(); ++i) {
    const SPDBDesc& r = mRecords[i];
    if (r.swapKind == kPDBSwapNone || !SameName(r.fileName, fileName)) continue;
    unsigned char* p = data + r.offset;
    if (r.swapKind == kPDBSwap16) {
      // Only whole units are converted; a size of 7 gives three words and leaves the last byte
      // alone. The memcpy allows for odd offsets.
      for (uint32_t k = 0; k < r.size / 2; ++k, p += 2) {
        const uint16_t v = UByteOrder::GetU16BE(p);
        std::memcpy(p, &v, 2);
      }
    } else {
      for (uint32_t k = 0; k < r.size / 4; ++k, p += 4) {
        const uint32_t v = UByteOrder::GetU32BE(p);
        std::memcpy(p, &v, 4);
      }
    }
  }
}
