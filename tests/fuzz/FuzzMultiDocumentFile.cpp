// One of the multiple-document mode's files in the driver folders, read as the mode reads it;
// the build makes one target a file (KORA_FUZZ_FILE): threshold file 1, the user's threshold
// file 2, the binarisation file, the multi-crop parameter file.
#include <cstdint>

#include "CMultiCropThread.h"
#include "FuzzSession.h"
#include "StCurResAndSetLFResFile.h"
#include "ThresholdFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzSession& session = FuzzSession::Get();
  if (!session.Shown()) return 0;
  const short item = KORA_FUZZ_FILE;
  const std::string folder = FuzzSession::DriverFolder(item != kUserThresholdFileItem);
  FuzzSession::Write(folder + "/" + FuzzSession::ItemText(kMultiFileNamesList, item), data, size);
  StCurResAndSetLFResFile resources;  // as inside a triplet
  if (item == kThresholdFileItem || item == kUserThresholdFileItem) {
    STHRESHOLD_DATA record{};
    GetFileThreshold(record);
  } else if (item == kBinarizeFileItem) {
    SBinalizeThrData values{};
    GetBinalizeData(values);
  } else {
    CMultiCropThread::LoadParamFile();
  }
  return 0;
}
