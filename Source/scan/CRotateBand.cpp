/*
 * Keeps turned strips in a temporary file and gives back output rows in the order of the turn.
 * Append writes at the end of the file and records each strip's offset; Read checks the request
 * against GetStoredRows and then walks those records, backwards or forwards according to the
 * rotation. All strips must be in before rows are read, since a later strip can hold earlier rows.
 */
#include "CRotateBand.h"

#include <memory>

#include "Files.h"
#include "Script.h"

const unsigned char kRotateBandFileName[] = "\012~LFRot.tmp";

namespace {
constexpr OSType kUnknownType = FOUR_CHAR("????");
constexpr UInt32 kQuarterTurn = 1, kHalfTurn = 2, kThreeQuarterTurn = 3;
}  // namespace

CRotateBand::CRotateBand(const SBandRect&, UInt32 rotation, short volume, long directory) : mRotation(rotation) {
  FSSpec spec;
  OSErr err = FSMakeFSSpec(volume, directory, kRotateBandFileName, &spec);
  // fnfErr still fills in a usable spec, so it only means that the file has to be created.
  if (err != noErr && err != fnfErr) Throw_(err);
  // The destructor does not run when a constructor throws, so the unique_ptr frees the stream if
  // opening or truncating fails.
  auto file = std::make_unique<LFileStream>(spec);
  if (err == fnfErr) file->CreateNewDataFile(kUnknownType, kUnknownType, smSystemScript);
  file->OpenDataFork(fsCurPerm);
  file->SetLength(0);
  mFile = file.release();
}

CRotateBand::~CRotateBand() {
  if (!mFile) return;
  FSSpec spec;
  // The spec is taken while the stream still exists, and the fork is closed first because an open
  // file cannot be deleted.
  mFile->GetSpecifier(spec);
  mFile->CloseDataFork();
  delete mFile;
  FSpDelete(&spec);
}

short CRotateBand::Append(const SBandRect& strip, unsigned char* data) {
  const unsigned long long bytes = (unsigned long long)strip.lines * strip.bytesPerLine;
  if (bytes == 0) return noErr;
  if (!data) return paramErr;
  const SInt32 offset = mFile->GetLength();
  // File positions are signed 32-bit numbers; the sum is checked in 64 bits so that it cannot
  // wrap.
  if (bytes > 0x7FFFFFFFull - (unsigned long long)offset) return dskFulErr;  // beyond what a fork holds
  try {
    mFile->SetMarker(offset, streamFrom_Start);
  } catch (const LException& e) {
    return short(e.GetErrorCode());
  }
  SInt32 count = SInt32(bytes);
  OSErr err = OSErr(mFile->PutBytes(data, count));
  if (err == noErr && count != SInt32(bytes)) err = dskFulErr;
  if (err != noErr) return err;
  mStrips.AddItem(SRotInf{strip.lines, strip.bytesPerLine, UInt32(offset)});
  return noErr;
}

// Half-turn strips follow one another, so 64, 64 and 20 lines make 148 rows. Slices stand side by
// side, so a row counts only if every slice has it, and the shortest slice sets the number.
UInt32 CRotateBand::GetStoredRows() const {
  SRotInf s{};
  if (mRotation == kHalfTurn) {
    UInt32 rows = 0;
    for (ArrayIndexT i = 1; mStrips.FetchItemAt(i, s); ++i) rows += s.lines;
    return rows;
  }
  if (!mStrips.FetchItemAt(1, s)) return 0;
  UInt32 rows = s.lines;
  for (ArrayIndexT i = 2; mStrips.FetchItemAt(i, s); ++i)
    if (s.lines < rows) rows = s.lines;
  return rows;
}

short CRotateBand::Read(long first, long count, long rowBytes, unsigned char* dst) {
  if (mRotation != kQuarterTurn && mRotation != kHalfTurn && mRotation != kThreeQuarterTurn) return noErr;
  if (count <= 0) return noErr;
  if (first < 0 || !dst || (unsigned long long)first + (unsigned long long)count > GetStoredRows()) return paramErr;
  try {
    if (mRotation == kHalfTurn) return ReadHalfTurn(first, count, dst);
    return ReadQuarterTurn(first, count, rowBytes, dst);
  } catch (const LException& e) {
    return short(e.GetErrorCode());
  }
}

short CRotateBand::ReadLine(UInt32 offset, UInt32 bytes, unsigned char* dst) {
  mFile->SetMarker(SInt32(offset), streamFrom_Start);
  SInt32 n = SInt32(bytes);
  OSErr err = OSErr(mFile->GetBytes(dst, n));
  if (err == noErr && n != SInt32(bytes)) err = eofErr;
  return err;
}

// The last strip stored holds the first output rows; each strip's lines are in output order.
short CRotateBand::ReadHalfTurn(long first, long count, unsigned char* dst) {
  ArrayIndexT index = mStrips.GetCount();
  SRotInf strip{};
  unsigned long long sum = 0;
  for (; index >= 1; --index) {
    mStrips.FetchItemAt(index, strip);
    sum += strip.lines;
    if (sum > (unsigned long long)first) break;
  }
  UInt32 line = UInt32(strip.lines - (sum - (unsigned long long)first));
  long wanted = count;
  while (wanted > 0 && index >= 1) {
    mStrips.FetchItemAt(index, strip);
    const unsigned long left = strip.lines - line;
    const UInt32 take = UInt32(left < (unsigned long)wanted ? left : (unsigned long)wanted);
    const unsigned long long bytes = (unsigned long long)take * strip.bytesPerLine;
    mFile->SetMarker(SInt32(strip.offset + line * strip.bytesPerLine), streamFrom_Start);
    SInt32 n = SInt32(bytes);
    OSErr err = OSErr(mFile->GetBytes(dst, n));
    if (err == noErr && n != SInt32(bytes)) err = eofErr;
    if (err != noErr) return err;
    dst += bytes;
    wanted -= long(take);
    // Only the first strip is entered part way; the ones after it are read from their top.
    line = 0;
    --index;
  }
  return noErr;
}

// Each output row is the slices' lines side by side: in storage order for a three-quarter
// turn, from the last slice stored for a quarter turn.
short CRotateBand::ReadQuarterTurn(long first, long count, long rowBytes, unsigned char* dst) {
  const ArrayIndexT n = mStrips.GetCount();
  for (long r = 0; r < count; ++r) {
    unsigned char* out = dst + r * rowBytes;
    for (ArrayIndexT k = 1; k <= n; ++k) {
      SRotInf strip{};
      mStrips.FetchItemAt(mRotation == kThreeQuarterTurn ? k : n + 1 - k, strip);
      if (short err = ReadLine(UInt32(strip.offset + UInt32(first + r) * strip.bytesPerLine), strip.bytesPerLine, out))
        return err;
      // Moves on by this slice's own width, so slices may differ in width.
      out += strip.bytesPerLine;
    }
  }
  return noErr;
}
