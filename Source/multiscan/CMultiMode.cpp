#include "CMultiMode.h"

#include "CCommonRoutine.h"
#include "CIop.h"
#include "Resources.h"
#include "ThresholdFiles.h"
#include "kNewPtr.h"

namespace {
constexpr short kDocumentFileItem = 6;
constexpr short kGlassFileItem = 7;
}  // namespace

CMultiMode::CMultiMode()
    : mMFParam{{kMultiFileGlass, 0, 0, 0, kDriverFileNamesList, kGlassFileItem, {}},
               {kMultiFileDocument, 0, 0, 0, kDriverFileNamesList, kDocumentFileItem, {}},
               {kMultiFileEnd, 0, 0, 0, 0, 0, {}}} {}

// The files and the image of a run that was not ended go with the object.
CMultiMode::~CMultiMode() {
  MultiDeleteFile(kMultiFileGlass, 1);
  MultiDeleteFile(kMultiFileDocument, 1);
  kDisposePtr(reinterpret_cast<char*>(mPixelBuffer));
}

short CMultiMode::Initialize() {
  if (CIop* iop = CIop::GetIop()) mScanner = iop->GetScanner();
  return 0;
}

void CMultiMode::DoMultipleMode(long, void*) {}

bool CMultiMode::IsMultiPreScanning() const {
  if (DoneMultiMode(kMultiCorrect)) return false;
  return DoneMultiMode(mCropScan ? kMultiCropScan : kMultiPreScan);
}

short CMultiMode::DoCheckNecessaryFile() {
  CIop* iop = CIop::GetIop();
  if (!iop) return fnfErr;
  short v;
  SInt32 d;
  Str255 name;
  GetIndString(name, kMultiFileNamesList, kMultiCropFileItem);
  // A folder that cannot be found holds no parameter file either.
  bool exists = false;
  if (kFindPrefDriverFolder(&v, &d, true) == noErr && name[0]) {
    FSSpec spec;
    exists = FSMakeFSSpec(v, d, name, &spec) == noErr;
  }
  iop->SetFileExistence(kFileMultiCrop, exists, name);
  STHRESHOLD_DATA thresholds;
  iop->SetFileExistence(kFileThreshold, GetFileThreshold(thresholds) == noErr, nullptr);
  SBinalizeThrData binarise;
  iop->SetFileExistence(kFileBinarise, GetBinalizeData(binarise) == noErr, nullptr);
  return iop->ExistTheFile(kFileMultiCrop | kFileThreshold | kFileBinarise) ? noErr : fnfErr;
}
