/*
 * Builds the rows as panes while the window grows in step with them. SetupInfo shrinks the window
 * to its top margin, hands each item to PutSeparator or PutInfoStr, then adds the bottom margin
 * and centres the result on the window behind. The two share mNextTop, the top of the next row,
 * and each grows the window by as much as it moves mNextTop down. Closing takes two steps,
 * ObeyCommand and then SpendTime.
 */
#include "CInfoWindow.h"

#include <cstring>

#include "LSeparatorLine.h"
#include "LStaticText.h"
#include "MacWindows.h"
#include "Quickdraw.h"
#include "UDrawingState.h"
#include "UTextTraits.h"

namespace {

constexpr unsigned char kSeparatorLabel[] = "\002(-";
constexpr SInt16 kRowGap = 2;
// Above and below must add up to the space, 4 + 9 = 13; the line itself lies within the lower 9.
constexpr SInt16 kSeparatorSpace = 13, kSeparatorAbove = 4, kSeparatorBelow = 9;

// Compares the length byte 2 and then "(-", so a longer label that merely starts with "(-" stays
// an ordinary row.
bool IsSeparator(const SItemInfo& item) { return std::memcmp(item.label, kSeparatorLabel, 3) == 0; }

}  // namespace

// mValueWidth needs mTextWidth and mLabelWidth declared before it, as members are initialised in
// declaration order. A window 324 wide with user constant 100 gives 300 for text: 100 for labels,
// 200 for values.
CInfoWindow::CInfoWindow(const SWindowInfo& info, LCommander* super)
    : CLFWindow(info, super),
      mTextWidth(SInt16(info.bounds.right - info.bounds.left - 2 * kMargin)),
      mLabelWidth(SInt16(info.userCon)),
      mValueWidth(SInt16(mTextWidth - mLabelWidth)) {}

CInfoWindow::~CInfoWindow() = default;

void CInfoWindow::SetHeight(SInt16 height) {
  Rect bounds;
  GetWindowBounds(GetMacWindow(), kWindowContentRgn, &bounds);
  ResizeFrameBy(0, SInt16(height - (bounds.bottom - bounds.top)), false);
  bounds.bottom = SInt16(bounds.top + height);
  SetWindowBounds(GetMacWindow(), kWindowContentRgn, &bounds);
}

void CInfoWindow::GrowBy(SInt16 height) {
  Rect bounds;
  GetWindowBounds(GetMacWindow(), kWindowContentRgn, &bounds);
  SetHeight(SInt16(bounds.bottom - bounds.top + height));
}

void CInfoWindow::CenterOn(const Rect& area) {
  Rect bounds;
  GetWindowBounds(GetMacWindow(), kWindowContentRgn, &bounds);
  const SInt16 width = SInt16(bounds.right - bounds.left), height = SInt16(bounds.bottom - bounds.top);
  MoveWindow(GetMacWindow(), SInt16(area.left + (area.right - area.left - width) / 2),
             SInt16(area.top + (area.bottom - area.top - height) / 2), false);
}

void CInfoWindow::CenterOnMainScreen() {
  Rect screen;
  GetAvailableWindowPositioningBounds(GetMainDevice(), &screen);
  CenterOn(screen);
}

Boolean CInfoWindow::ObeyCommand(CommandT command, void* ioParam) {
  if (command != cmd_Close) return CLFWindow::ObeyCommand(command, ioParam);
  Hide();
  StartIdling();
  return true;
}

void CInfoWindow::SpendTime(const EventRecord&) {
  // Idling stops first because closing can delete this object.
  StopIdling();
  AttemptClose();
}

void CInfoWindow::SetupInfo(const TArray<SItemInfo>& items) {
  SetHeight(kMargin);
  mNextTop = kMargin;
  for (ArrayIndexT i = 1; i <= items.GetCount(); ++i) {
    SItemInfo item{};
    items.FetchItemAt(i, item);
    if (IsSeparator(item))
      PutSeparator();
    else
      PutInfoStr(item.label, item.value);
  }
  GrowBy(kMargin);
  WindowRef behind = GetNextWindow(GetMacWindow());
  Rect content = {0, 0, 0, 0};
  // With no window behind, content stays empty and the window keeps its place.
  if (behind) GetWindowBounds(behind, kWindowContentRgn, &content);
  if (!EmptyRect(&content)) CenterOn(content);
}

void CInfoWindow::PutInfoStr(ConstStringPtr label, ConstStringPtr value) {
  GrowBy(SInt16(mLabelHeight + kRowGap));
  const SInt16 y = mNextTop;
  long labelHeight = mLabelHeight, valueHeight = mValueHeight;
  LStaticText* left =
      CreateStaticTextControl(Rect{y, kMargin, SInt16(y + mLabelHeight), SInt16(kMargin + mLabelWidth)}, label);
  AdjustTextFrame(left, labelHeight);
  LStaticText* right = CreateStaticTextControl(
      Rect{y, SInt16(kMargin + mLabelWidth), SInt16(y + mValueHeight), SInt16(kMargin + mLabelWidth + mValueWidth)},
      value);
  AdjustTextFrame(right, valueHeight);
  const SInt16 h = SInt16(labelHeight > valueHeight ? labelHeight : valueHeight);
  mNextTop = SInt16(y + h + kRowGap);
  // The first growth counted one line of 16. If the value wrapped to 32, this adds the other 16,
  // so the window grows by 34 in all, just as mNextTop does.
  GrowBy(SInt16(h - mLabelHeight));
}

void CInfoWindow::PutSeparator() {
  GrowBy(kSeparatorSpace);
  mNextTop = SInt16(mNextTop + kSeparatorAbove);
  CreateSeparatorControl(
      Rect{mNextTop, kMargin, SInt16(mNextTop + mSeparatorHeight), SInt16(kMargin + mTextWidth)});
  mNextTop = SInt16(mNextTop + kSeparatorBelow);
}

// The window owns the pane once it is added, so callers must not delete it. A null text leaves the
// pane's text unset.
LStaticText* CInfoWindow::CreateStaticTextControl(const Rect& frame, ConstStringPtr text) {
  SPaneInfo info;
  info.frame = frame;
  auto* pane = new LStaticText(info);
  pane->SetTextTraitsID(0);
  if (text) pane->SetDescriptor(text);
  AddSubPane(pane);
  pane->FinishCreate();
  return pane;
}

LSeparatorLine* CInfoWindow::CreateSeparatorControl(const Rect& frame) {
  SPaneInfo info;
  info.frame = frame;
  auto* pane = new LSeparatorLine(info);
  AddSubPane(pane);
  pane->FinishCreate();
  return pane;
}

void CInfoWindow::AdjustTextFrame(LStaticText* pane, long& outHeight) {
  const Rect& frame = pane->GetFrame();
  const SInt16 width = SInt16(frame.right - frame.left), height = SInt16(frame.bottom - frame.top);
  outHeight = height;
  Str255 text;
  pane->GetDescriptor(text);
  if (text[0] == 0) return;
  StGrafPortSaver port(GetWindowPort(GetMacWindow()));
  StTextState state;
  // The line break is measured in the port's current font, so the pane's own traits must be set
  // before it.
  UTextTraits::SetPortTextTraits(pane->GetTextTraitsID());
  Fixed available = Fixed(width) << 16;
  // Nonzero going in marks the first run of a line; it comes back as the number of bytes that fit
  // the width, and reaching the text's length means one line is enough.
  SInt32 offset = 1;
  StyledLineBreak(reinterpret_cast<Ptr>(text + 1), text[0], 0, text[0], 0, &available, &offset);
  if (offset >= text[0]) return;
  pane->ResizeFrameBy(0, height, false);
  outHeight = pane->GetFrame().bottom - pane->GetFrame().top;
}
