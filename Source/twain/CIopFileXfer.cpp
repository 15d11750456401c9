// File and native transfers. Both run the controller's own memory transfer into a private
// buffer and hand the rows to the picture file writer; a native transfer writes the picture
// into "~LFImage.tmp" in the temporary folder, reads it back into a handle for the host and
// deletes the file. Any error of the writer fails the transfer: the scan is stopped and the
// incomplete file is not left as if it were the image.
#include <functional>
#include <memory>
#include <new>

#include "CCapMgr.h"
#include "CCommonRoutine.h"
#include "CIop.h"
#include "CPictExporter.h"
#include "CPrefsWindow.h"
#include "CTwException.h"
#include "Events.h"
#include "FSSpecItem.h"
#include "MacMemory.h"
#include "PrivateCaps.h"
#include "UException.h"
#include "kNewPtr.h"

namespace {

const unsigned char kTempPictName[] = "\014~LFImage.tmp";
constexpr TW_UINT16 kFileNameTypePascal = 10;
constexpr ExceptionCode kNilPointer = FOUR_CHAR("nilP");
constexpr unsigned char kMaxFileName = 63;  // what an FSSpec holds
constexpr SInt32 kPictHeaderBytes = 512;
constexpr int kDeleteTries = 5;
constexpr UInt32 kBusyWaitTicks = 60;

class StPtr {
 public:
  explicit StPtr(char* p) : mP(p) {}
  ~StPtr() { kDisposePtr(mP); }
  StPtr(const StPtr&) = delete;
  StPtr& operator=(const StPtr&) = delete;
  char* Get() const { return mP; }

 private:
  char* mP;
};

ExceptionCode MemoryError() {
  OSErr err = MemError();
  return err != noErr ? err : memFullErr;
}

// Deletes the temporary picture when it is there, waiting a second while it is busy; gives up
// after a few tries with the last error.
OSErr DeletePictTmpFile() {
  short vRefNum;
  SInt32 dirID;
  OSErr err = kFindTempFolder(&vRefNum, &dirID);
  if (err != noErr) return err;
  for (int attempt = 0; attempt < kDeleteTries; ++attempt) {
    FSSpec spec;
    if (FSMakeFSSpec(vRefNum, dirID, kTempPictName, &spec) != noErr) return noErr;  // gone
    err = FSpDelete(&spec);
    if (err == noErr) return noErr;
    if (err == fBsyErr) Delay(kBusyWaitTicks, nullptr);
  }
  return err;
}

// The picture of the temporary file without its header area, in a new handle; null when the
// file is missing, shorter than a picture or cannot be read, or no handle can be had (*noMemory).
Handle ReadPictTmpFile(short vRefNum, SInt32 dirID, bool* noMemory) {
  *noMemory = false;
  FSSpec spec;
  if (FSMakeFSSpec(vRefNum, dirID, kTempPictName, &spec) != noErr) return nullptr;
  SInt16 ref = 0;
  if (FSpOpenDF(&spec, fsRdPerm, &ref) != noErr) return nullptr;
  Handle picture = nullptr;
  SInt32 length = 0;
  if (GetEOF(ref, &length) == noErr && length > kPictHeaderBytes) {
    OSErr err = noErr;
    picture = TempNewHandle(length - kPictHeaderBytes, &err);
    if (!picture) picture = NewHandle(length - kPictHeaderBytes);
    *noMemory = !picture;
  }
  SInt32 count = length - kPictHeaderBytes;
  if (picture && (SetFPos(ref, fsFromStart, kPictHeaderBytes) != noErr || FSRead(ref, &count, *picture) != noErr ||
                  count != length - kPictHeaderBytes)) {
    DisposeHandle(picture);
    picture = nullptr;
  }
  FSClose(ref);
  return picture;
}

OSErr CallWriter(const std::function<OSErr()>& step) {
  try {
    return step();
  } catch (const LException& e) {
    OSErr err = OSErr(e.GetErrorCode());
    return err != noErr ? err : ioErr;
  }
}

}  // namespace

TW_UINT16 CIop::ImageFileXfer(char* data) {
  if (!data) return Failed(TWCC_BADVALUE);
  // Nothing was started or the scan has ended when one of these comes: the transfer fails.
  try {
    return FileXfer(data);
  } catch (const LException& e) {
    return Failed(e.GetErrorCode() == kNilPointer ? TW_UINT16(TWCC_BADVALUE) : ConditionOfError(e.GetErrorCode()));
  }
}

TW_UINT16 CIop::FileXfer(char* data) {
  const auto* setup = reinterpret_cast<const TW_SETUPFILEXFER2*>(data);
  TW_IMAGEINFO info = {};
  TW_UINT16 result = GetImageInfo(&info);
  if (result != TWRC_SUCCESS) return result;
  // 16-bit samples have no picture, nor has an empty frame.
  if (info.BitsPerSample[0] > 8 || info.ImageWidth <= 0 || info.ImageLength <= 0) return Failed(TWCC_BADVALUE);
  std::unique_ptr<CImageExporter> exporter;
  if (setup->Format == TWFF_PICT) exporter.reset(new (std::nothrow) CPictExporter);
  if (!exporter) Throw_(kNilPointer);
  // A name an FSSpec cannot hold is refused rather than cut to another file's name.
  const auto* name = reinterpret_cast<const unsigned char*>(setup->FileName);
  if (!name || name[0] == 0 || name[0] > kMaxFileName) return Failed(TWCC_BADVALUE);

  TW_SETUPMEMXFER sizes = {};
  SetupMemXfer(&sizes);
  TW_UINT32 size = sizes.MaxBufSize;
  char* block = size ? kNewPtr(long(size)) : nullptr;
  if (!block && (size = sizes.Preferred) != 0) block = kNewPtr(long(size));
  if (!block && (size = sizes.MinBufSize) != 0) block = kNewPtr(long(size));
  if (!block) Throw_(MemoryError());
  StPtr buffer(block);
  TW_IMAGEMEMXFER xfer = {};
  xfer.Memory.Flags = TWMF_DSOWNS | TWMF_POINTER;
  xfer.Memory.Length = size;
  xfer.Memory.TheMem = block;

  FSSpec spec;
  OSErr err = FSMakeFSSpec(setup->VRefNum, SInt32(setup->parID), name, &spec);
  if (err != noErr && err != fnfErr) return Failed(TWCC_FILENOTFOUND);  // no such folder
  const bool existed = err == noErr;
  const unsigned short flavor = UInt16(CCapMgr::GetCapValue(ICAP_PIXELFLAVOR, -1));
  err = CallWriter([&] { return exporter->Create(spec, info, flavor); });
  if (err != noErr) {
    exporter.reset();
    if (!existed) FSpDelete(&spec);  // a host's file the writer did not get to stays
    return Failed(ConditionOfError(err));
  }
  unsigned char* rows = reinterpret_cast<unsigned char*>(block);
  do {
    result = ImageMemXfer(&xfer);
    if (xfer.Rows == 0 || err != noErr) continue;
    err = CallWriter([&] { return exporter->PutData(rows, xfer.Rows); });
    if (err != noErr) mCancelRequested = 1;  // the scan ends at the next step
  } while (result == TWRC_SUCCESS);
  OSErr finished = CallWriter([&] { return exporter->Terminate(); });
  if (err == noErr) err = finished;
  exporter.reset();
  if (err == noErr && result == TWRC_XFERDONE) return result;
  // A picture of a failed or cancelled scan is not the image: the writer made it, so it goes.
  FSpDelete(&spec);
  return err == noErr ? result : Failed(ConditionOfError(err));
}

TW_UINT16 CIop::ImageNativeXfer(char* data) {
  if (!data) return Failed(TWCC_BADVALUE);
  // A stale picture that cannot be removed would be read back as this image.
  if (DeletePictTmpFile() != noErr) return Failed(TWCC_FILEWRITEERROR);
  short vRefNum;
  SInt32 dirID;
  if (OSErr err = kFindTempFolder(&vRefNum, &dirID)) return Failed(ConditionOfError(err));
  TW_SETUPFILEXFER2 setup = {};
  setup.FileName = reinterpret_cast<TW_MEMREF>(const_cast<unsigned char*>(kTempPictName));
  setup.FileNameType = kFileNameTypePascal;
  setup.Format = TWFF_PICT;
  setup.VRefNum = vRefNum;
  setup.parID = TW_UINT32(dirID);
  TW_UINT16 result = ImageFileXfer(reinterpret_cast<char*>(&setup));
  if (result == TWRC_XFERDONE) {
    bool noMemory = false;
    Handle picture = ReadPictTmpFile(vRefNum, dirID, &noMemory);
    if (picture)
      *reinterpret_cast<Handle*>(data) = picture;
    else
      result = Failed(noMemory ? TWCC_LOWMEMORY : TWCC_OPERATIONERROR);
  }
  DeletePictTmpFile();
  return result;
}

void CIop::DelImagePctTmpFile() { DeletePictTmpFile(); }

OSErr CIop::GetFolderMdata(short* vRefNum, SInt32* dirID) {
  if (CCapMgr::GetCapValue(kCapUIOff, -1)) return -1;
  FSSpec chosen = {}, folder = {};
  const auto* item = reinterpret_cast<const unsigned char*>(CCapMgr::GetCapValue(kCapTempFolder, -1));
  if (item) GetFSSpecItem(item, chosen);
  OSErr err = item ? FSMakeFSSpec(chosen.vRefNum, chosen.parID, chosen.name, &folder) : OSErr(fnfErr);
  if (err == noErr) err = CPrefsWindow::CheckFolderAccess(folder);
  SInt32 id = 0;
  Boolean isDirectory = false;
  if (err == noErr) err = FSpGetDirectoryID(&folder, &id, &isDirectory);
  if (err == noErr && !isDirectory) err = dirNFErr;
  if (err != noErr) {
    // The folder is gone or cannot be written: the setting goes back to the preferences folder.
    FSSpec fallback = {};
    if (LoadDefultPrefsFolder(&fallback) == noErr) {
      unsigned char reset[kFSSpecItemSize] = {};
      PutFSSpecItem(fallback, reset);
      CCapMgr::SetCapValue(kCapTempFolder, reinterpret_cast<unsigned long>(reset), -1);
    }
    return err;
  }
  if (vRefNum) *vRefNum = folder.vRefNum;
  if (dirID) *dirID = id;
  return noErr;
}
