// Writes the seeds of the calibration cache target under FOLDER/calibration_cache: the cache and
// black-offset files as the plug-in leaves them after it calibrated (as the framework has it do
// when there is no cache) and made each scan of the target once, one seed for each scan.
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "CalibrationCache.h"
#include "FuzzPlugIn.h"
#include "Files.h"
#include "Folders.h"

namespace {

// A file of the plug-in's folder in the Preferences folder, by the name the plug-in chose.
std::vector<uint8_t> Get(const unsigned char* name) {
  SInt16 volume = 0;
  SInt32 folder = 0;
  FSSpec spec;
  char path[1024] = {};
  if (FindFolder(kOnSystemDisk, kPreferencesFolderType, kDontCreateFolder, &volume, &folder) != noErr ||
      FSMakeFSSpec(volume, folder, name, &spec) != noErr || KoraPathOfSpec(&spec, path, sizeof path) != noErr)
    return {};
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
    return 2;
  }
  const std::string folder = std::string(argv[1]) + "/calibration_cache";
  mkdir(argv[1], 0755);
  mkdir(folder.c_str(), 0755);
  if (!fuzz_plugin::Started()) return 1;
  UInt8 status = 0;
  if (GetCalibrationStatus(&status) != 1 || status != 2 || DoCalibration(0, 0, 0) != 1) {
    std::fprintf(stderr, "the plug-in did not calibrate\n");
    return 1;
  }
  for (const fuzz_plugin::Scan& scan : fuzz_plugin::kScans)
    if (!fuzz_plugin::ScanOnce(scan)) std::fprintf(stderr, "the %s scan failed\n", scan.what);
  const std::vector<uint8_t> cache = Get(CaliFileName), offsets = Get(BkOfFileName);
  if (cache.empty()) {
    std::fprintf(stderr, "the plug-in wrote no calibration cache\n");
    return 1;
  }
  for (size_t k = 0; k < fuzz_plugin::kScanCount; ++k) {
    std::vector<uint8_t> input = {uint8_t(k)};
    for (int shift = 0; shift < 32; shift += 8) input.push_back(uint8_t(cache.size() >> shift));
    input.insert(input.end(), cache.begin(), cache.end());
    input.insert(input.end(), offsets.begin(), offsets.end());
    std::ofstream out(folder + "/scan-" + std::to_string(k), std::ios::binary);
    out.write(reinterpret_cast<const char*>(input.data()), std::streamsize(input.size()));
    if (!out) return 1;
  }
  std::printf("calibration seeds written\n");
  return 0;
}
