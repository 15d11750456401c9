// Points the tone page at another image and view for a scope; the previous target comes back
// at its end.
#pragma once
#include "CPageTone.h"

class StTargetImage {
 public:
  StTargetImage(CPageTone* page, CImage* image, CImageView* view) : mPage(page) {
    if (!mPage) return;
    mPage->GetTargetImage(&mImage, &mView);
    mPage->SetTargetImage(image, view);
  }
  ~StTargetImage() {
    if (mPage) mPage->SetTargetImage(mImage, mView);
  }
  StTargetImage(const StTargetImage&) = delete;
  StTargetImage& operator=(const StTargetImage&) = delete;

 private:
  CPageTone* mPage;
  CImage* mImage = nullptr;
  CImageView* mView = nullptr;
};
