// The main window's automatic crop: a search of the whole preview for the document, or the
// trimming of a crop inward, side by side, by the colour of its own border.
#include <cmath>

#include "CImage.h"
#include "CLumiformUI.h"
#include "CPageMain.h"
#include "CPageSimple.h"
#include "Quickdraw.h"
#include "UUI.h"
#include "ValueHelpers.h"

namespace {

// The tolerance holds for each colour channel and is inclusive: 100 and 195 are still near, 100
// and 196 are not.
constexpr long kNearColor = 95;
constexpr PaneIDT kKeepProportions = FOUR_CHAR("KPro");

Rect MakeRect(long top, long left, long bottom, long right) {
  return Rect{SInt16(top), SInt16(left), SInt16(bottom), SInt16(right)};
}

bool SameRect(const Rect& a, const Rect& b) {
  return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}

bool IsEmpty(const Rect& r) { return r.right <= r.left || r.bottom <= r.top; }

Rect WholeImage(CImage* image) { return MakeRect(0, 0, image->GetHeight() - 1, image->GetWidth() - 1); }

// The cast drops the fraction toward zero, so 10.9 becomes 10 and -3.5 becomes -3, or 0 when
// clampNegative is set.
Rect Truncated(const TRect<double>& r, bool clampNegative) {
  auto v = [&](double d) { return long(clampNegative && d < 0 ? 0 : d); };
  return MakeRect(v(r.top), v(r.left), v(r.bottom), v(r.right));
}

}  // namespace

bool IsNearColor(unsigned long a, unsigned long b) {
  for (int shift : {16, 8, 0}) {
    // Both bytes are made signed before the subtraction; unsigned, 10 minus 20 would wrap to a
    // huge value.
    const long d = long((a >> shift) & 0xFF) - long((b >> shift) & 0xFF);
    if (d < -kNearColor || d > kNearColor) return false;
  }
  return true;
}

// Counts which of the eight pixels around (x, y) differ from the border colour. Row 0, column 0
// and what lies past the far edges are skipped, so at (1, 1) just three neighbours are examined.
long CLumiformUI::NumberofNonBorderNeighbors(CImage* image, unsigned long color, long x, long y) {
  const long width = image->GetWidth(), height = image->GetHeight();
  long count = 0;
  for (long ny = y - 1; ny <= y + 1; ++ny) {
    if (ny < 1 || ny >= height) continue;
    bool read = false;
    for (long nx = x - 1; nx <= x + 1; ++nx) {
      if (nx < 1 || nx >= width) continue;
      // Along a row the next pixel is the one right of the last read.
      const unsigned long pixel = read ? image->NextPixel() : image->GetPixel(nx, ny, 1, 1);
      read = true;
      // The centre is read like the others so that NextPixel stays in step along the row; it is
      // merely not counted.
      if ((nx != x || ny != y) && !IsNearColor(pixel, color)) ++count;
    }
  }
  return count;
}

// Averages a strip two pixels deep along one side of r and returns 0 with the mean in color. On
// -1, for an image of 3 pixels or fewer either way or an empty strip, color is left as it was.
short CLumiformUI::FindBorderColor(CImage* image, EnhImageSide side, unsigned long* color, Rect& r) {
  if (image->GetWidth() <= 3 || image->GetHeight() <= 3) return -1;
  unsigned long sum[3] = {0, 0, 0}, n = 0;
  auto add = [&](unsigned long pixel) {
    sum[0] += (pixel >> 16) & 0xFF;
    sum[1] += (pixel >> 8) & 0xFF;
    sum[2] += pixel & 0xFF;
    ++n;
  };
  auto row = [&](long y) {
    for (long x = r.left; x < r.right; ++x) add(x == r.left ? image->GetPixel(x, y, 1, 1) : image->NextPixel());
  };
  // Each step reads x and the pixel after it, so the right side passes right - 2 to cover the last
  // two columns of the crop.
  auto column = [&](long x) {
    for (long y = r.top; y < r.bottom; ++y) {
      add(image->GetPixel(x, y, 1, 1));
      add(image->NextPixel());
    }
  };
  switch (side) {
    case kImageSideTop:
      row(r.top);
      row(r.top + 1);
      break;
    case kImageSideBottom:
      row(r.bottom - 2);
      row(r.bottom - 1);
      break;
    case kImageSideRight: column(r.right - 2); break;
    case kImageSideLeft: column(r.left + 1); break;
  }
  // The mean of what was summed: a white border of a narrow crop stays white.
  if (n == 0) return -1;
  *color = (sum[0] / n) << 16 | (sum[1] / n) << 8 | sum[2] / n;
  return 0;
}

// Moves the sides inward in the order left, top, right, bottom. Each border colour is sampled from
// the crop as narrowed so far, so another order can give another result. A side where no content
// is found stays put.
short CLumiformUI::AutoCrop(CImage* image, Rect& r) {
  if (!image) return 0;
  if (IsEmpty(r)) r = WholeImage(image);
  // At least two neighbours must differ from the border as well, so a speck of one or two pixels
  // does not stop the search.
  auto content = [&](unsigned long color, long x, long y) {
    return !IsNearColor(image->GetPixel(x, y, 1, 1), color) && NumberofNonBorderNeighbors(image, color, x, y) > 1;
  };
  unsigned long color = 0;
  if (FindBorderColor(image, kImageSideLeft, &color, r) == 0) {
    bool found = false;
    for (long x = r.left; x < r.right && !found; ++x)
      for (long y = r.top; y < r.bottom && !found; ++y)
        if (content(color, x, y)) r.left = SInt16(x), found = true;
  }
  if (FindBorderColor(image, kImageSideTop, &color, r) == 0) {
    bool found = false;
    for (long y = r.top; y < r.bottom && !found; ++y)
      for (long x = r.left; x < r.right && !found; ++x)
        if (content(color, x, y)) r.top = SInt16(y), found = true;
  }
  if (FindBorderColor(image, kImageSideRight, &color, r) == 0) {
    bool found = false;
    for (long x = r.right - 1; x >= r.left && !found; --x)
      for (long y = r.top; y < r.bottom && !found; ++y)
        if (content(color, x, y)) r.right = SInt16(x), found = true;
  }
  if (FindBorderColor(image, kImageSideBottom, &color, r) == 0) {
    bool found = false;
    for (long y = r.bottom - 1; y >= r.top && !found; --y)
      for (long x = r.left; x < r.right && !found; ++x)
        if (content(color, x, y)) r.bottom = SInt16(y), found = true;
  }
  return 0;
}

// Uses r for output alone. A failed selection or search, or one without polygons, yields the whole
// image; without a preview r is left untouched.
void CLumiformUI::NewAutoCrop(Rect& r) {
  CImage* image = mPreviewImage;
  if (!image) return;
  TArray<SPoly> polys;
  short err = image->DoBlockSelection(&polys);
  if (err == 0 && polys.GetCount() > 1) err = image->DoSearchOnImage(&polys, nullptr);
  if (err != 0 || polys.GetCount() == 0) {
    r = WholeImage(image);
    return;
  }
  SPoly chosen{};
  polys.FetchItemAt(1, chosen);
  if (IsSimpleMode() && mPageSimple && mPageSimple->IsRatioFixedMode() && polys.GetCount() > 1) {
    // The first polygon is the overall area of the photos; the photo nearest the origin wins.
    double best = 0;
    for (ArrayIndexT i = 2; i <= polys.GetCount(); ++i) {
      SPoly p{};
      polys.FetchItemAt(i, p);
      // The distance runs from the origin to the photo's top left corner: top 30, left 40 gives 50
      // and beats top 0, left 60. On a tie the earlier photo stays.
      const double d = std::sqrt(p.bounds.top * p.bounds.top + p.bounds.left * p.bounds.left);
      if (i == 2 || d < best) best = d, chosen = p;
    }
    r = Truncated(chosen.bounds, true);
    return;
  }
  r = Truncated(chosen.bounds, false);
}

// Takes and returns a crop in the view's coordinates, while both searches work in the image's. An
// empty crop or one of the full image size starts the search of the whole preview, unless the
// preview is zoomed in; any other crop is trimmed.
Rect CLumiformUI::DoApplyAutoCrop(Rect r) {
  CImage* image = mPreviewImage;
  if (!image) return MakeRect(0, 0, 0, 0);
  const Rect given = r;
  const bool whole = IsEmpty(r) || SameRect(r, MakeRect(0, 0, image->GetHeight(), image->GetWidth()));
  const long dx = long(mPreviewArea.left), dy = long(mPreviewArea.top);
  if (whole && !mZoomIn) {
    NewAutoCrop(r);
  } else {
    // Only the trimming reads r, so only here is the preview's offset taken off first. With an
    // offset of 20, a left side of 50 is searched from 30; if it is trimmed to 34, 54 is returned.
    OffsetRect(&r, SInt16(-dx), SInt16(-dy));
    AutoCrop(image, r);
  }
  OffsetRect(&r, SInt16(dx), SInt16(dy));
  // When nothing moved, each side goes in by one pixel, so that using the tool again still has an
  // effect.
  if (SameRect(r, given)) InsetRect(&r, 1, 1);
  return r;
}

void CLumiformUI::OnAutoCropTool() {
  if (!mPreviewImage || !mImageView) return;
  Rect r;
  mImageView->GetCropRect(r);
  r = DoApplyAutoCrop(r);
  const bool ratio = IsSimpleMode() && mPageSimple && mPageSimple->IsRatioFixedMode();

  long dpi = 0;
  SDimension32 minimum = {};
  GetMinCropSize(dpi, minimum);
  // A reversed crop counts as 0 here, since a negative difference would turn into a huge unsigned
  // size and pass the minimum test.
  const unsigned long width = ConvertRes_<unsigned long>(r.right > r.left ? r.right - r.left : 0, mPreviewDPI, dpi);
  const unsigned long height = ConvertRes_<unsigned long>(r.bottom > r.top ? r.bottom - r.top : 0, mPreviewDPI, dpi);
  if (long(width) <= minimum.width || long(height) <= minimum.height) {
    // A crop at or below the minimum is replaced: by the full bounds when zoomed in, by a fresh
    // search in fixed-ratio mode (the empty rectangle asks for it), and otherwise by an empty
    // crop.
    if (mZoomIn)
      r = mPreviewImage->GetBounds();
    else if (ratio)
      r = DoApplyAutoCrop(MakeRect(0, 0, 0, 0));
    else
      r = MakeRect(0, 0, 0, 0);
  }

  if (ratio) {
    mPageSimple->SetCropAfterAdjustingRatio(TRect<double>(r), true);
    return;
  }
  if (mPageMain && UUI::GetValue(this, kKeepProportions) == 1) {
    {
      StDisableUpdate hold(this);
      UUI::Hide(this, kKeepProportions);
      // Keeping proportions is switched off around SetCropRect, so that the found crop is set
      // without that constraint, and is switched on again afterwards.
      mPageMain->OnKeepProportions(0, false);
      mImageView->SetCropRect(r, true);
      mPageMain->OnKeepProportions(1, false);
      UUI::Show(this, kKeepProportions);
    }
    Refresh();
    UpdatePort();
    return;
  }
  mImageView->SetCropRect(r, true);
}

short CLumiformUI::Crop(CImage*, Rect*) { return 0; }
