#include "CImageView.h"

CImageView* CImageView::sFocusImageView = nullptr;
CImageView* CImageView::sPointedImageView = nullptr;
