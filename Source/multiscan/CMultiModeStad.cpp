// The automatic tone and the document type of a found document, as the main window gives
// them to a preview crop: the document is brought into the form the tone engine reads (the
// software steps of the scan flow applied, rows aligned to 4 bytes) and handed to the engine.
// An engine that cannot read a document is not an error: the type is then 0, and a tone that
// cannot be made leaves the transfer on the database's second gamma.
#include <algorithm>
#include <cstring>

#include "AdaptiveGamma.h"
#include "CCapMgr.h"
#include "CIop.h"
#include "CMultiMode.h"
#include "CMultiModeSupport.h"
#include "CScanFlow.h"
#include "CScanner.h"
#include "LWindow.h"
#include "MacMemory.h"
#include "PrivateCaps.h"
#include "STADTypes.h"
#include "ShowMessage.h"
#include "StReadParamFile.h"
#include "UException.h"
#include "UImage.h"
#include "kNewPtr.h"

namespace {

// One entry for each 16-bit input value. At two bytes an entry the table takes 131072 bytes for
// grey and 393216 for three samples.
constexpr uint32_t kToneEntries = 0x10000;

using multimode::CodeOf;
using multimode::MemoryCode;

uint32_t SamplesOf(EColorMode mode) { return IsColorMode(mode) ? 3 : 1; }
uint32_t BytesOf(EColorMode mode) { return Is16bitMode(mode) ? 2 : 1; }

// Resumes the controller's idle work however the preparation ends.
struct StIdleHalt {
  StIdleHalt() { CIop::AppliedIdleHalt(); }
  ~StIdleHalt() { CIop::CanceledIdleHalt(); }
  // A copy would end the halt a second time when it is destroyed.
  StIdleHalt(const StIdleHalt&) = delete;
  StIdleHalt& operator=(const StIdleHalt&) = delete;
};

// Pointers of the preparation's buffers, given back on every path.
struct StPtr {
  unsigned char* p = nullptr;
  ~StPtr() { kDisposePtr(reinterpret_cast<char*>(p)); }
};

}  // namespace

// Leaves the prepared image in mPixelBuffer and reports its colour mode and row length, which can
// differ from the scan's. The caller releases the buffer, also after an error, when it may be
// partly filled.
short CMultiMode::GetStadImage(EColorMode& mode, UInt32& rowBytes) {
  StIdleHalt halt;
  // StadAnalysis picks its width and height by the same flag, so mDeskewedReady must not change
  // between the two.
  const int32_t file = mDeskewedReady ? kMultiFileDocument : kMultiFileGlass;
  const uint32_t width = mDeskewedReady ? mDocumentWidth : mScanWidth;
  const uint32_t height = mDeskewedReady ? mDocumentHeight : mScanHeight;
  bool opened = false;
  try {
    const EColorMode scanMode = GetScanColorMode();
    mode = scanMode;
    rowBytes = width * SamplesOf(mode) * BytesOf(mode);
    SetMultiScanFlow(0);
    const CScanFlow* flow = CScanFlow::GetScanFlow();
    const SScanFlow* current = flow ? flow->GetCurrent() : nullptr;
    if (!current) Throw_(kErrNoScanFlow);
    const SScanFlow row = *current;
    bool convert = false;
    // The mode is worked out in the order the rows are processed in terms of size: grey drops to
    // one sample, then degamma widens to two bytes. An 8-bit colour row of 101 pixels goes from
    // 303 bytes to 101, then to 202.
    if (row.colorToGray) {
      mode = Is16bitMode(mode) ? kColorModeGray16 : kColorModeGray;
      rowBytes = width * BytesOf(mode);
      convert = true;
    }
    if (row.degamma) {
      mode = IsColorMode(mode) ? kColorModeColor48 : kColorModeGray16;
      rowBytes = width * SamplesOf(mode) * BytesOf(mode);
    }
    // True when the row still needs padding, not when it is aligned already. 303 bytes leave a
    // remainder of 3 and become 304.
    const bool aligned = rowBytes % 4 != 0;
    if (aligned) rowBytes = (rowBytes + 3) / 4 * 4;
    // With no step to apply and no padding to add, the file already has the wanted form and is
    // loaded in one go.
    if (!row.degamma && !row.softMasking && !aligned && !convert) {
      ThrowIfOSErr_(GetFileImage(file));
      return noErr;
    }

    // Asked with 0 as the fallback, so black and white and modes the files do not hold are refused
    // here.
    const uint32_t bpp = multimode::FileBitsPerPixel(scanMode, 0);
    if (bpp == 0) Throw_(-1);
    unsigned short* degamma = row.degamma ? UImage::GetDefDegammaCurve16() : nullptr;
    const SMasking* masking =
        row.softMasking ? UImage::GetSoftMaskingData(long(Cap(ICAP_LIGHTPATH)), UInt8(Cap(ICAP_AUTOBRIGHT)),
                                                     IsColorMode(scanMode) ? 2 : 1, 0)
                        : nullptr;
    kDisposePtr(reinterpret_cast<char*>(mPixelBuffer));
    mPixelBuffer = reinterpret_cast<unsigned char*>(kNewPtr(long(uint64_t(height) * rowBytes)));
    if (!mPixelBuffer) Throw_(MemoryCode());  // cleared: the padding of each row stays 0
    // The length of a row as the file stores it, in the scan mode; rowBytes is that of the
    // finished row.
    const uint32_t fileRowBytes = uint32_t(RowBytesOf(scanMode, width));
    StPtr source, wide, grey;
    source.p = reinterpret_cast<unsigned char*>(kNewPtr(long(fileRowBytes)));
    // Two bytes for each sample of the scan mode, because grey conversion comes after this step.
    if (degamma) wide.p = reinterpret_cast<unsigned char*>(kNewPtr(long(width) * 2 * SamplesOf(scanMode)));
    if (convert) grey.p = reinterpret_cast<unsigned char*>(kNewPtr(long(width) * 2));
    if (!source.p || (degamma && !wide.p) || (convert && !grey.p)) Throw_(MemoryCode());
    ThrowIfOSErr_(OpenFileImage());
    opened = true;

    CIop* iop = CIop::GetIop();
    // A progress window that is already up is used further.
    if (!LWindow::FindWindowByID(kMultiProgressWindowID)) {
      MultiCreateProgress();
      if (iop) iop->CreateProgressWindow(true);
    }
    const int32_t start = mScanner ? int32_t(mScanner->GetStartPercentVal()) : 0;
    // The bar ends at 60 for a start of up to 50, and ten points further on otherwise: 20 runs to
    // 60, 70 runs to 80.
    const int32_t end = start < 51 ? 60 : start + 10;
    for (uint32_t y = 0; y < height; ++y) {
      // Checked on each row so a cancel takes effect quickly. The scanner's own error wins over
      // the plain cancel code.
      if (iop && iop->IsScanCancel()) {
        const short err = mScanner ? mScanner->GetScanError() : 0;
        Throw_(err ? err : short(-128));
      }
      ThrowIfOSErr_(ReadFileImage(1, fileRowBytes, source.p));
      // band describes the row as it stands, and degamma and grey conversion each repoint it to
      // their own output. Masking must precede the grey step, since its data was chosen for the
      // samples of the scan mode.
      SImageParam band{bpp, width, 1, fileRowBytes, source.p};
      if (degamma) {
        if (!UImage::DoApplyGammaAnd8bitTo16bit(&band, degamma, degamma, degamma, wide.p)) Throw_(paramErr);
        band = SImageParam{bpp * 2, width, 1, width * 2 * SamplesOf(scanMode), wide.p};
      }
      if (masking) UImage::DoMaskingImage(&band, masking);
      if (convert) {
        const uint32_t greyBits = band.bitsPerPixel == 48 ? 16 : 8;
        const SImageParam out{greyBits, width, 1, width * (greyBits / 8), grey.p};
        UImage::DoColorToGray(band, out, row.colorToGray == 2);
        band = out;
      }
      // The smaller length is copied, so a 303-byte row fills 303 of its 304 bytes and the last
      // one stays 0.
      std::memcpy(mPixelBuffer + size_t(y) * rowBytes, band.data, std::min<size_t>(band.rowBytes, rowBytes));
      MultiSetProgress(y + 1, height, start, end);
    }
  } catch (const LException& e) {
    if (opened) DeleteFileImage(0);
    return CodeOf(e);
  }
  if (opened) DeleteFileImage(0);
  return noErr;
}

// With the capability off this succeeds without writing the type or touching mStadGamma, so the
// caller should set the type beforehand.
short CMultiMode::GetStadGamma(UInt16* documentType) {
  if (!Cap(kCapStadProcessing)) return noErr;
  return StadAnalysis(documentType, true);
}

short CMultiMode::GetDocType(UInt16* documentType) { return StadAnalysis(documentType, false); }

// Prepares the image, recognises its type and, if tone is set, builds the tone table for that
// type. Whatever mPixelBuffer held before is gone on return.
short CMultiMode::StadAnalysis(UInt16* documentType, bool tone) {
  short err = noErr;
  {
    StReadParamFile param;
    try {
      EColorMode mode = kColorModeGray;
      UInt32 rowBytes = 0;
      ThrowIfOSErr_(GetStadImage(mode, rowBytes));
      if (!param.GetData()) Throw_(MemoryCode());
      ThrowIfOSErr_(param.GetError());
      const uint32_t width = mDeskewedReady ? mDocumentWidth : mScanWidth;
      const uint32_t height = mDeskewedReady ? mDocumentHeight : mScanHeight;
      const uint16_t samples = uint16_t(SamplesOf(mode));
      tagSTAD_IMAGE_INFO info{};
      if (Cap(ICAP_LIGHTPATH) == TWLP_TRANSMISSIVE)
        info.DevTypeOption = Cap(ICAP_AUTOBRIGHT) == 1 ? 0x3200 : 0x3100;
      else
        info.DevTypeOption = 0x1080;
      info.SamplesPerPixel = samples;
      info.BitsPerSample = uint16_t(BytesOf(mode) * 8);
      info.SampleByteOrder = 1;
      info.ColorOrder = 1;
      info.ImageWidth = width;
      // Must be the padded length from GetStadImage: 304, not 303, for 101 colour pixels.
      info.BytesPerLine = rowBytes;
      info.ImageLength = height;
      info.XResolution = mXScanResolution;
      info.YResolution = mYScanResolution;
      info.AreaLeft = 0;
      info.AreaTop = 0;
      info.AreaWidth = width;
      info.AreaLength = height;
      info.GammaInputBits = 16;
      info.GammaOutputBits = 16;
      unsigned char name[300] = {};
      if (mScanner) mScanner->GetDeviceName(name);
      const char* product = reinterpret_cast<const char*>(name);
      UInt16 type = 0;
      // A refusal by the engine becomes type 0 and leaves err alone, so the tone step still runs
      // with that type.
      if ((DocumentTypeRecognize(0, product, &info, mPixelBuffer, &type, param.GetDataSize(), param.GetData()) &
           0xFF) != 0)
        type = 0;
      if (documentType) *documentType = type;
      if (tone) {
        // The previous table is replaced for each document, as the sample count and so its size
        // may change.
        kDisposePtr(reinterpret_cast<char*>(mStadGamma));
        mStadGamma = reinterpret_cast<unsigned short*>(kNewPtr(long(samples) * long(kToneEntries) * 2));
        if (!mStadGamma) Throw_(MemoryCode());
        tagSTAD_GAMMA_INFO request{type, 2, kToneEntries, samples};
        const uint8_t flag = 0;
        // On failure the capability is switched off, so later GetStadGamma calls return at once;
        // this call still reports success.
        if ((AdaptiveGammaGenerate(&flag, product, &info, mPixelBuffer, &request, mStadGamma, param.GetDataSize(),
                                   param.GetData()) &
             0xFF) != 0)
          CCapMgr::SetCapValue(kCapStadProcessing, 0, -1);
      }
    } catch (const LException& e) {
      err = CodeOf(e);
    }
    // Renamed before the message is shown, so the user and the caller get the same code.
    if (err == memFullErr) err = kErrNoImageMemory;
    if (err != noErr) ShowMessage(err, nullptr, 0);
  }
  kDisposePtr(reinterpret_cast<char*>(mPixelBuffer));
  mPixelBuffer = nullptr;
  return err;
}
