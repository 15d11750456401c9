// The scan request of the main window and the gamma tables a preview or a scan downloads.
#include <algorithm>
#include <cstdint>

#include "CCapMgr.h"
#include "CImage.h"
#include "CImageValue.h"
#include "CIop.h"
#include "CLumiformUI.h"
#include "CDefaultCommandKeyAttachment.h"
#include "CMessageSender.h"
#include "CMultiMode.h"
#include "CMultiWizardWindow.h"
#include "CPageMain.h"
#include "CPageSimple.h"
#include "CPageTone.h"
#include "CParamDB.h"
#include "CScanFlow.h"
#include "CScanThread.h"
#include "CScanner.h"
#include "DialogAlert.h"
#include "ItemTables.h"
#include "LocalizedNumber.h"
#include "UException.h"
#include "LWindow.h"
#include "UUI.h"
#include "PrivateCaps.h"
#include "SMultiWizardData.h"
#include "SToneInfo.h"
#include "ShowMessage.h"
#include "UTwHelper.h"

namespace {

constexpr UInt32 kCapStadAvailable = 0x802B;
constexpr long kMsgMultiCropScan = 3102;
constexpr short kErrDustAtResolution = -20042, kErrEmptyOutput = -20011, kErrOutputTooLarge = -20053;
constexpr short kAsk16Bit = 16001, kLayout16Bit = 302, kAskLargeImage = 16004, kLayoutLargeImage = 301;
constexpr uint64_t kLargeImageMB = 100;
constexpr ResIDT kLayoutMultiWizard = 201;
constexpr MessageT kMessageKeyPress = 814;
constexpr long kCurveEntries = 65536;  // one 16-bit table
constexpr unsigned long kWidthLimit16 = 10000, kWidthLimit = 21000, kHeightLimit = 30000;

bool Reflective() { return CCapMgr::GetCapValue(ICAP_LIGHTPATH, -1) != TWLP_TRANSMISSIVE; }

// Whole pixels from one resolution to another, truncating.
uint64_t ConvertDPI(uint64_t value, unsigned long from, unsigned long to) { return from ? value * to / from : value; }

uint64_t ClampToU32(double value) {
  if (!(value > 0)) return 0;
  return uint64_t(std::min(value, 4294967295.0));
}

uint64_t MegaBytes(uint64_t bytes) { return bytes / 1024 / 1024; }

CScanThread* ScanThreadOf(CScanner* scanner) {
  return scanner ? dynamic_cast<CScanThread*>(scanner->GetScanThread()) : nullptr;
}

void SetFrameEdge(UInt32 id, double edge) { CCapMgr::SetCapValue(id, reinterpret_cast<unsigned long>(&edge), -1); }

// The number a size field of the main page shows; a field that is not there reads 0.
double FieldNumber(LView* page, PaneIDT id) {
  LPane* field = page ? page->FindPaneByID(id) : nullptr;
  if (!field) return 0;
  Str255 text;
  field->GetDescriptor(text);
  return StrToDouble(text, true);
}

}  // namespace

void CLumiformUI::OnScan() {
  const unsigned long dpi = CCapMgr::GetCapValue(ICAP_XRESOLUTION, TWTY_UINT32);
  if (mScanner) mScanner->ClearScanError();
  const unsigned long dust = Cap(kCapRemoveDust);
  const bool dustChosen = dust != kRemoveDustOff;
  const bool reflective = Reflective();
  if (reflective && dustChosen) {
    const UInt8 descreen = UInt8(Cap(kCapDescreen));
    const bool fixedRatio = IsSimpleMode() && mPageSimple && mPageSimple->IsRatioFixedMode();
    if (CIop::IsValidRemoveDust(1, descreen, false, true) && !CIop::IsValidRemoveDust(1, descreen, true, false) &&
        !fixedRatio) {
      ShowMessage(kErrDustAtResolution, nullptr, false);
      return;
    }
  }
  const bool sixteen = Is16bitMode(ColorMode());
  if (mImageView && mImageView->GetMultiCropMode() && mImageView->GetCrops().GetCount() > 1 &&
      mImageView->GetImage()) {
    if (sixteen && DialogAlert(kAsk16Bit, kLayout16Bit, nullptr) != kAlertYes) return;
    TArray<SPoly> polys;
    mImageView->GetPolyCrop(polys);
    for (ArrayIndexT i = 1; i <= polys.GetCount(); ++i) {
      const TRect<double>& b = polys[i].bounds;
      CImageValue w, h;
      CImageValue::MakeValue_(double(ConvertDPI(ClampToU32(b.Width()), mPreviewDPI, dpi)), double(dpi), kUnitPixels, w);
      CImageValue::MakeValue_(double(ConvertDPI(ClampToU32(b.Height()), mPreviewDPI, dpi)), double(dpi), kUnitPixels, h);
      const uint64_t bytes = mPageMain ? mPageMain->GetCurrentImageSize(w, h, 0) : 0;
      if (MegaBytes(bytes) >= kLargeImageMB) {
        if (DialogAlert(kAskLargeImage, kLayoutLargeImage, nullptr) != kAlertYes) return;
        break;
      }
    }
    SaveSettingUIFile(false);
    if (CMessageSender* sender = CMessageSender::GetCurrentSender())
      sender->PostMessage(nullptr, kMsgMultiCropScan, 0, 0, 0);
    return;
  }

  Rect preview = {SInt16(mPreviewArea.top), SInt16(mPreviewArea.left), SInt16(mPreviewArea.bottom),
                  SInt16(mPreviewArea.right)};
  if (CImage* shown = mImageView ? mImageView->GetImage() : nullptr) preview = shown->GetBounds();
  TRect<double> crop;
  if (mImageView) mImageView->GetCropRect(crop);
  if (crop.IsEmpty()) crop = TRect<double>(preview);

  CImageValue inWidth, inHeight;
  if (mPageMain) mPageMain->GetImageValue(inWidth, inHeight, 0);
  double width = 0, height = 0;
  CalcPrintSize(inWidth, inHeight, kUnitPixels, width, height, 0);
  // The size fields show the output rounded to whole pixels; the scan is the size they show.
  CImageValue::RoundValue(width, 0);
  CImageValue::RoundValue(height, 0);
  if (!IsExecuteScan((unsigned long)std::max(width, 0.0), (unsigned long)std::max(height, 0.0), nullptr)) return;
  if (sixteen && DialogAlert(kAsk16Bit, kLayout16Bit, nullptr) != kAlertYes) return;

  UInt16 documentType = 0;
  if (((dustChosen && reflective) || Cap(kCapUnsharpMask)) && mPreviewImage) {
    TRect<double> area = crop;
    area.OffsetRect(-preview.left, -preview.top);
    try {
      documentType = mPreviewImage->GetDocumentType(short(mPreviewDPI), Rect(area), nullptr);
    } catch (...) {
      documentType = 0;  // an image whose kind is not told is scanned as a plain one
    }
  }
  CScanThread* thread = ScanThreadOf(mScanner);
  if (thread) thread->SetDocmenType(documentType);
  SaveSettingUIFile(true);

  const unsigned long inputRes = Cap(kCapInputResolution);
  const double factor = inputRes ? double(inputRes) / double(dpi ? dpi : 1) : double(Cap(kCapScale)) / 100.0;
  const uint64_t left = ConvertDPI(ClampToU32(crop.left * factor), mPreviewDPI, dpi);
  const uint64_t top = ConvertDPI(ClampToU32(crop.top * factor), mPreviewDPI, dpi);
  SetFrameEdge(kCapFrameTop, double(top));
  SetFrameEdge(kCapFrameLeft, double(left));
  SetFrameEdge(kCapFrameBottom, double(top) + height);
  SetFrameEdge(kCapFrameRight, double(left) + width);

  CCapMgr::SetCapValue(ICAP_XSCALING, UTwHelper::Fix32ToWord(UTwHelper::FloatToFix32(1.0f)), TWTY_FIX32);
  static const struct {
    UInt16 pixelType, bitDepth;
  } kPixels[] = {{TWPT_BW, 1}, {TWPT_GRAY, 8}, {TWPT_GRAY, 16}, {TWPT_RGB, 8}, {TWPT_RGB, 8}, {TWPT_RGB, 16}};
  const unsigned long mode = std::min<unsigned long>(Cap(kCapColorMode), 5);
  CCapMgr::SetCapValue(ICAP_PIXELTYPE, kPixels[mode].pixelType, -1);
  CCapMgr::SetCapValue(ICAP_BITDEPTH, kPixels[mode].bitDepth, -1);
  if (!mPreviewImage) {
    CCapMgr::SetCapValue(kCapStadAvailable, 0, -1);
    CCapMgr::SetCapValue(kCapStadProcessing, 0, -1);
  }

  // A scan with the tables of the last preview would be a wrong one: the driver closes
  // instead and the window stays as it is.
  if (SetScanGamma(false) != noErr) {
    CIop::SetExitDriverFlag(false);
    return;
  }
  if (CCapMgr::GetCapValue(CAP_INDICATORS, -1) == 0) Hide();
  if (thread) thread->SetUSMRmsFlag(false);
  SetDisableUI(true);
  ProcessCommand(FOUR_CHAR("Scan"), nullptr);
}

Boolean CLumiformUI::IsExecuteScan(unsigned long width, unsigned long height, CImage* image) {
  const unsigned long widthLimit = Is16bitMode(ColorMode()) ? kWidthLimit16 : kWidthLimit;
  const bool whole = !image;
  if (!image) image = mPreviewImage;
  const unsigned long rotation = image ? image->GetRotate() : CCapMgr::GetCapValue(ICAP_ORIENTATION, -1);
  if (rotation == 1 || rotation == 3) std::swap(width, height);
  const bool speaks = CIop::IsPastSetUp();
  if (width > widthLimit || height > kHeightLimit) {
    if (speaks) {
      SLimitParam limits = {};
      limits.first = int32_t(widthLimit);
      limits.second = int32_t(kHeightLimit);
      limits.kind = CCapMgr::GetCapValue(ICAP_XRESOLUTION, TWTY_UINT32) > 2400 ? 16 : 17;
      ShowMessage(kErrOutputTooLarge, &limits, false);
    }
    return false;
  }
  if (width == 0 || height == 0) {
    if (speaks) ShowMessage(kErrEmptyOutput, nullptr, false);
    const PaneIDT field = FieldNumber(mPageMain, FOUR_CHAR("aWiS")) == 0 ? FOUR_CHAR("aWiS") : FOUR_CHAR("aHeS");
    if (mPageMain) UUI::SwitchTarget(mPageMain, field);
    return false;
  }
  if (whole && mPageMain) {
    CImageValue w, h;
    mPageMain->GetImageValue(w, h, 0);
    if (MegaBytes(mPageMain->GetCurrentImageSize(w, h, 0)) >= kLargeImageMB)
      return DialogAlert(kAskLargeImage, kLayoutLargeImage, nullptr) == kAlertYes;
  }
  return true;
}

void CLumiformUI::GetScanFlowHeader(bool preview, SFlowHeader& key) {
  const uint32_t mode = uint32_t(Cap(kCapColorMode));
  // Grey and black and white under matching take the rows of no matching, as the image does.
  key.flowKind = (preview ? kFlowPreview : kFlowScan) + FlowColorSetting(uint32_t(Cap(kCapColorSetting)), mode);
  // The preview rows carry no film variant.
  key.film = !preview && !Reflective() ? 1 : 0;
  key.pixelTypeMask = FlowMaskOfColorMode(mode);
}

short CLumiformUI::SetScanGamma(bool preview) {
  try {
    CIop* iop = CIop::GetIop();
    CScanFlow* flow = CScanFlow::GetScanFlow();
    if (!iop || !flow) Throw_(kErrNoScanFlow);
    const bool custom = !preview && Reflective() && !mPreviewImage;
    SFlowHeader key = {};
    GetScanFlowHeader(preview, key);
    if (!flow->Change(key)) Throw_(kErrNoScanFlow);

    // Null tables stand for the identity curve.
    GammaInfo gamma = {};
    gamma.customGamma = custom ? 1 : 0;
    const bool colour = IsColorMode(ColorMode());
    const SPDBHeader dbKey{kPDBKindIdResolution, UInt16(Cap(ICAP_LIGHTPATH)), UInt32(colour ? 2 : 1),
                           UInt8(Cap(ICAP_AUTOBRIGHT) & 0xFF), custom ? kPDB2ndGamma16 : kPDB2ndGamma8};
    auto* second = CParamDB::GetDB() ? static_cast<unsigned short*>(CParamDB::GetDB()->GetData(dbKey)) : nullptr;
    if (second)
      for (int c = 0; c < 3; ++c) gamma.stadGamma[c] = colour ? second + c * kCurveEntries : second;
    if (!preview && mPreviewImage) {
      mPreviewImage->Realize();
      unsigned short *r = nullptr, *g = nullptr, *b = nullptr;
      mPreviewImage->GetSTADGamma(&r, &g, &b);
      if (r && g && b) {
        gamma.stadGamma[0] = r;
        gamma.stadGamma[1] = g;
        gamma.stadGamma[2] = b;
      }
    }
    if (mPageTone) {
      mPageTone->GetToneCurve16(&gamma.userGamma[0], &gamma.userGamma[1], &gamma.userGamma[2], nullptr, nullptr,
                                nullptr);
      mPageTone->GetMonitorGamma(gamma.monitorGamma);
    } else {
      GetInfoToMonitorGamma(gamma.monitorGamma, nullptr);
    }
    if (short err = iop->SetDownloadGammaAndMasking(gamma)) Throw_(err);
    if (!preview && mScanner) {
      const bool restore = mPreviewImage && Cap(kCapVexaC) != 0;
      mScanner->SetVexaC(restore ? mPreviewImage->GetVEXACInfo() : nullptr);
      mScanner->SetVexaG(EVexaG(Cap(kCapVexaG)));
    }
    return noErr;
  } catch (const LException& e) {
    const short code = e.GetErrorCode() ? short(e.GetErrorCode()) : short(-1);
    ShowMessage(code, nullptr, false);
    return code;
  }
}

void CLumiformUI::GetInfoToMonitorGamma(double* out, const SToneInfo* info) {
  SToneInfo fallback;
  if (!info) {
    // The tone page's default record, which takes no state of a page.
    UToneInfo::Default(fallback, uint32_t(Cap(kCapColorMode)));
    info = &fallback;
  }
  // The record's doubles lie off their alignment: read them by value.
  for (int c = 0; c < kToneChannels; ++c) out[c] = info->gamma[c];
}

void CLumiformUI::DoMultiplePhoto() {
  Hide();
  CIop* iop = CIop::GetIop();
  CMultiWizardWindow* wizard = nullptr;
  try {
    // Its commands go to the multiple-document mode, which runs what Start asks for.
    wizard = CLFWindow::CreateDriverWindow<CMultiWizardWindow>(kLayoutMultiWizard, iop ? iop->GetMultiMode() : nullptr);
  } catch (...) {
    wizard = nullptr;
  }
  if (!wizard) {
    // No wizard can be built here: the user gets the main window back rather than none.
    Show();
    Select();
    return;
  }
  wizard->AddAttachment(new CDefaultCommandKeyAttachment(kMessageKeyPress, true), nullptr, true);
  wizard->AddListener(this);
  wizard->InitializeSetting();
  wizard->Show();
  wizard->Select();
  wizard->Activate();
}

void CLumiformUI::OnApplyMultiWizard(const SMultiWizardData& answer) {
  if (answer.apply && mPageSimple) mPageSimple->DoApplyMultiSetting(answer.choice);
  if (answer.showMainWindow) {
    Show();
    Select();
    Refresh();
  } else {
    SaveSettingUIFile(true);
  }
}
