#include "CImage.h"

bool CImage::sReady = false;
short CImage::sVRefNum = 0;
long CImage::sDirID = 0;

void CImage::InitializeImageCache(short vRefNum, long dirID) {
  sVRefNum = vRefNum;
  sDirID = dirID;
  sReady = true;
}

void CImage::ReleaseImageCache() {
  sReady = false;
  sVRefNum = 0;
  sDirID = 0;
}
