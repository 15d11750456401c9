// The main window's deferred work: the messages of the idle-time queue it answers, its
// reaction to a changed crop, and automatic tone on behalf of the pages.
#include "CCapMgr.h"
#include "CImage.h"
#include "CImageView.h"
#include "CIop.h"
#include "CLumiformUI.h"
#include "CMessageSender.h"
#include "CPageMain.h"
#include "CPageTone.h"
#include "PrivateCaps.h"
#include "SPoly.h"
#include "StDisableRefresh.h"
#include "TArray.h"
#include "SMultiCropParam.h"
#include "UTwHelper.h"

namespace {

constexpr long kMsgImageChanged = 1000, kMsgStartPreview = 1001, kMsgFilterChanged = 1103, kMsgRefreshTools = 1600;
constexpr long kMsgMultiCropScan = 3102, kMsgAfterMultiCropScan = 3103;
constexpr UInt32 kCapAutoToneAdjustment = 0x8010;

bool Reflective() { return CCapMgr::GetCapValue(ICAP_LIGHTPATH, -1) != TWLP_TRANSMISSIVE; }

// Without a current sender the message is dropped silently.
void Post(long message, unsigned long p1, unsigned long p2) {
  if (CMessageSender* sender = CMessageSender::GetCurrentSender()) sender->PostMessage(nullptr, message, p1, p2, 0);
}

// Multiple-crop mode with a single crop does not count as several.
bool SeveralCrops(CImageView* view) { return view && view->GetMultiCropMode() && view->GetCrops().GetCount() > 1; }

}  // namespace

void CLumiformUI::HandleMessage(long message, unsigned long p1, unsigned long p2) {
  switch (message) {
    case kMsgImageChanged:
    // A p1 of 0 means all images; with 1, as OnCropChanged posts it, just the image of the main
    // view is processed again.
    case kMsgFilterChanged: OnImageChanged(p1 == 0, p2 == 0); break;
    case kMsgStartPreview: OnPreview(false); break;
    case kMsgRefreshTools:
      if (LPane* tools = FindPaneByID(FOUR_CHAR("Tool"))) tools->Refresh();
      break;
    case kMsgMultiCropScan: {
      TArray<SPoly> crops;
      if (mImageView) mImageView->GetPolyCrop(crops);
      // The parameter points to the local array, so whoever handles the command must be done with
      // crops before ProcessCommand returns.
      SMultiCropParam param = {mPreviewDPI, &crops, UInt8(mPreviewImage && mPreviewImage->GetSkipAdjustImageFlag())};
      SetDisableUI(true);
      ProcessCommand(FOUR_CHAR("MlCp"), &param);
      Post(kMsgAfterMultiCropScan, 0, 0);
      break;
    }
    case kMsgAfterMultiCropScan:
      // While the multiple scan runs, the message posts itself again, which polls the capability
      // without blocking the event loop. The crops are reset once it reads 0.
      if (Cap(kCapMultiScan) != 0) {
        Post(kMsgAfterMultiCropScan, 0, 0);
      } else {
        StDisableRefresh hold(mPreviewImage);
        if (SeveralCrops(mImageView) && mPreviewImage && mPageMain) mPageMain->OnResetMultipleCrop();
      }
      break;
    default: break;
  }
}

void CLumiformUI::OnImageChanged(bool allImages, bool) {
  CImageView* main = GetImageView(false);
  CImage* mainImage = main ? main->GetImage() : nullptr;
  for (long i = 1; i <= GetImageViewCount(); ++i) {
    CImageView* view = GetIndImageView(i);
    CImage* image = view ? view->GetImage() : nullptr;
    if (!image || (!allImages && image != mainImage)) continue;
    image->ImageProcessing(0, image->GetHeight(), true, true);
    view->Refresh();
  }
  if (main) main->Refresh();
  // The histogram comes after the loop, so that it is taken from the pixels just processed.
  if (mPageTone) mPageTone->UpdateHistogram(false);
}

// For a reflective scan with one crop, automatic tone is applied again or withdrawn to suit the
// new crop. Where that does not apply, the image is processed again or the histogram updated; film
// goes straight to UpdateControls.
void CLumiformUI::OnCropChanged(const TRect<double>& crop) {
  const bool several = SeveralCrops(mImageView);
  bool available = false;
  // With several crops no size is checked, so available stays false.
  if (!several && mPageTone) {
    SDimension32 size = {};
    GetCropDimension(size, &crop, mImageView);
    available = mPageTone->CheckAutoTone(long(size.width), long(size.height), nullptr, nullptr);
  }
  const bool reflective = Reflective();
  if (!mSettingCrop && CIop::IsPastSetUp() && reflective && mPageMain &&
      mPageMain->AutoToneAvailable(nullptr) && !several) {
    if (mPreviewImage && mPageTone) {
      if (mPreviewImage->IsStadAvailable()) mPageTone->OnAutoTone();
      // Automatic tone is in use but the new crop does not allow it, so it is taken back; the
      // capability decides whether the automatic part or all tone settings are reset.
      if (!available && mPreviewImage->IsStadMode()) {
        if (Cap(kCapAutoToneAdjustment) == 0) mPageTone->OnAutoToneReset();
        else mPageTone->OnAllReset();
      }
    }
  } else if (reflective) {
    if (Cap(kCapVexaC) != 0) {
      if (CMessageSender* sender = CMessageSender::GetCurrentSender()) {
        // The pending message is removed before the new one is posted, so a run of crop changes
        // does not queue one image processing for each.
        sender->RemoveMessage(kMsgImageChanged, true);
        sender->PostMessage(nullptr, kMsgImageChanged, 1, 1, 0);
      }
    } else if (mPageTone) {
      mPageTone->UpdateHistogram(false);
    }
  }
  UpdateControls();
}

// Tries three outcomes in turn: automatic tone if page and image both allow it, a full reset if
// reset is set, and an automatic tone reset if the image does not offer it and
// resetWhenUnavailable is set. Returns false when none applied.
Boolean CLumiformUI::ExecAutoToneAdjust(CImage* image, CImageView*, bool reset, bool resetWhenUnavailable) {
  const bool offers = image && image->IsStadAvailable();
  if (mPageMain && mPageMain->AutoToneAvailable(image) && offers) {
    if (mPageTone) mPageTone->OnAutoTone();
    return true;
  }
  if (reset) {
    if (mPageTone) mPageTone->OnAllReset();
    return true;
  }
  if (!offers && resetWhenUnavailable) {
    if (mPageTone) mPageTone->OnAutoToneReset();
    return true;
  }
  return false;
}
