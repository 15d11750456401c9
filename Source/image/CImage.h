// The image class's per-session cache: the folder its temporary image files go to. The image
// objects themselves and the shared gamma tables come with the processing pipeline.
#pragma once
#include "MacTypes.h"

class CImage {
 public:
  CImage() = delete;

  static void InitializeImageCache(short vRefNum, long dirID);
  // Forgets the folder; no temporary image file exists yet to delete.
  static void ReleaseImageCache();
  static bool IsImageCacheReady() { return sReady; }
  static short GetCacheVRefNum() { return sVRefNum; }
  static long GetCacheDirID() { return sDirID; }

 private:
  static bool sReady;
  static short sVRefNum;
  static long sDirID;
};
