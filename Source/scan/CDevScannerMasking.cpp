// The device scanner's masking tables made by the image utilities, whose table type differs in
// name from the plug-in's.
#include "CDevScanner.h"
#include "UImage.h"

void CDevScanner::MakeBasicScanMasking(unsigned char flag, unsigned short* table) {
  if (flag == 0) {
    UImage::MakeLinearMasking(table);
    return;
  }
  UImage::GetDownloadMaskingData(mScanInfo.film, mScanInfo.filmKind != 1 && mScanInfo.filmKind != 3,
                                 mScanInfo.colorMode, 0, table);
}
