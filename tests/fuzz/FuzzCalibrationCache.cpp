// The device plug-in's calibration cache files, read as the plug-in reads them when the
// framework scans: the status check, then, where the framework goes on to scan rather than
// calibrate afresh (which deletes both files unread), a scan start that loads its mode's record
// and the black offsets it balances with, the lines read and the scan stopped.
// Input: a byte that picks the scan, the cache file's size (four bytes), the cache file, then
// the black-offset file; an empty file is left out.
#include <algorithm>
#include <cstdint>

#include "CalibrationCache.h"
#include "FuzzInput.h"
#include "FuzzPlugIn.h"
#include "PlugInUtilities.h"

namespace {

// A file of the plug-in's folder in the Preferences folder, by the name the plug-in chose,
// written through the plug-in's own file routines.
void Put(const unsigned char* name, const uint8_t* bytes, size_t size) {
  m_DeleteFile(name);
  if (!size) return;
  SInt16 ref = m_CreatFile(name, kCreateFile);
  if (ref == -1) return;
  m_WriteFile(ref, bytes, SInt32(size));
  m_CloseHandle(&ref);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!fuzz_plugin::Started()) return 0;
  FuzzInput in(data, size);
  const fuzz_plugin::Scan& scan = fuzz_plugin::kScans[in.U8() % fuzz_plugin::kScanCount];
  const size_t cacheSize = std::min<size_t>(in.U32(), in.Left());
  const uint8_t* cache = data + (size - in.Left());
  Put(CaliFileName, cache, cacheSize);
  Put(BkOfFileName, cache + cacheSize, in.Left() - cacheSize);

  UInt8 status = 0;
  const bool read = GetCalibrationStatus(&status) == 1;
  if (!read || status == 2) {
    GetScannerStatus(&status);
    return 0;
  }
  fuzz_plugin::ScanOnce(scan);
  return 0;
}
