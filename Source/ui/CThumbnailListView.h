// A grid of thumbnails: each picture in an image view inside a rounded frame, with a check box
// numbered below it; one thumbnail may have the focus. Lists that join the class list number
// their thumbnails in one sequence and are served together by the class's static operations.
// Nothing in the driver makes one: no layout names the class.
//
//   SetBounds, AddThumbnail          the grid and its pictures, filled from the front
//   Focus, SetCheck and kin          one thumbnail by its place (1-based)
//   GetIndThumbnail, SetFocus, ...   any thumbnail of the joined lists by its number
//
// Cells keep the aspect 4 wide to 5 high and the grid is centred in the frame; a picture is
// fitted into its cell above the check box, inset by how many cells the grid has.
#pragma once
#include "CImageValue.h"
#include "LBroadcaster.h"
#include "LView.h"
#include "TArray.h"

class CImage;
class CImageView;
class LCheckBox;
struct SViewInfo;

struct SThumbnail {
  CImage* image;  // null for an empty slot
  CImageView* view;
  Rect cell;
  LCheckBox* check;
  UInt8 focus;
  SInt16 number;  // counted over all joined lists
  CImageValue width;
  CImageValue height;
};

class CThumbnailListView : public LView, public LBroadcaster {
 public:
  static constexpr MessageT msg_FocusChanged = FOUR_CHAR("TFCd");  // with the SThumbnail
  static constexpr MessageT msg_FocusClicked = FOUR_CHAR("TFCi");
  static constexpr MessageT msg_DoubleClicked = FOUR_CHAR("TFDc");
  static constexpr SInt16 kCheckWidth = 38;
  static constexpr SInt16 kCheckHeight = 18;

  // A first number of 0 continues the numbering of the joined lists; without focus and check
  // boxes neither is drawn nor used.
  CThumbnailListView(const SPaneInfo& pane, const SViewInfo& view, SInt32 rows, SInt32 columns, SInt16 firstNumber,
                     bool join, bool focusAndCheck);
  ~CThumbnailListView() override;

  void SetBounds(SInt32 rows, SInt32 columns, bool refresh);
  // The number of filled slots, or 0 for a null picture or a full grid.
  SInt32 AddThumbnail(CImage* image, bool refresh);
  const SThumbnail* GetThumbnailInfo(SInt32 index) const;
  bool GetCheck(SInt32 index) const;
  void SetCheck(SInt32 index, bool on);
  void SetCheckAll(bool on);
  // Gives the thumbnail the focus, taking it from the one that had it.
  void Focus(SInt32 index);
  bool IsFocus(SInt32 index) const;
  bool IsFull() const { return mFilled >= mRows * mColumns; }
  void GetDimension(SInt32& rows, SInt32& columns) const {
    rows = mRows;
    columns = mColumns;
  }
  SInt32 GetThumbnailCount() const { return mFilled; }
  // The place of the focused thumbnail, 0 when none has it.
  SInt32 FindFocus() const;

  // The cell of a grid in a frame of the size: 4 wide to 5 high, within the frame's share.
  static void CalcBestThumbnailViewFrameSize(SInt32 rows, SInt32 columns, SDimension16& ioSize);
  // Insets of a picture in its cell by the number of cells.
  static void GetInsets(SInt32 cells, SInt16& horizontal, SInt16& vertical);

  // The joined lists, by thumbnail number.
  static SInt32 GetImageCount();
  static SThumbnail* GetIndThumbnail(SInt16 number, CThumbnailListView** outList = nullptr);
  static bool IsSelect(SInt16 number);
  static void SetSelect(SInt16 number, bool on);
  static void SetSelectAll(bool on);
  static bool IsSelectAll();
  static SInt16 GetFocus();
  static void SetFocus(SInt16 number);
  static SThumbnail* GetFocusedThumbnail();
  static void UpdateFocusedThumbnail();
  static void UpdateAllThumbnail();
  static CThumbnailListView* GetCurrentListView();
  // Number 0: the focused thumbnail.
  static void SetImageValue(SInt16 number, const CImageValue& width, const CImageValue& height);
  static void GetImageValue(SInt16 number, CImageValue& width, CImageValue& height);
  // Every picture with its selection set to its view's crop; only the checked ones when asked.
  static void GetAllImage(TArray<CImage*>& images, bool onlyChecked);
  // Deletes the collected pictures when asked, then every joined list.
  static void Cleanup(bool deleteImages);

  static TArray<CThumbnailListView*> sThumbnailListViews;
  static Boolean sFocusOffMode;
  static Boolean sCheckButtonOffMode;
  // Set while a list handles a click on one of its thumbnails.
  static Boolean sClickInView;

  static const RGBColor sFrameColor;
  static const RGBColor sFocusColor;

 protected:
  // Clicks on the thumbnails are the list's own; a check box takes its own click.
  void Click(SMouseDownEvent& event) override;
  void ClickSelf(const SMouseDownEvent& event) override;
  void DrawSelf() override;

 private:
  void CalcCells();
  // The port point of the list's (0, 0), where cells are measured from.
  Point Origin() const;
  // Puts a subpane at a rectangle of the list's coordinates.
  void PlaceSubPane(LPane* pane, const Rect& r);
  void FitThumbnail(SThumbnail& slot);
  // A copy of the cached frame region of a cell, placed on the cell (the caller's).
  RgnHandle NewFrameRegion(const Rect& cell);
  void DrawFrame(const SThumbnail& slot, const Rect& portCell);
  // The place of the slot whose frame holds the point of the view, 0 when none.
  SInt32 FindThumbnailAt(Point local);
  bool ValidIndex(SInt32 index) const { return index >= 1 && index <= mThumbnails.GetCount(); }
  void FocusSlot(SInt32 index);

  Boolean mJoined = false;
  SInt32 mRows = 0;
  SInt32 mColumns = 0;
  TArray<SThumbnail> mThumbnails;
  SInt16 mNextNumber = 1;
  SInt32 mFilled = 0;
  RgnHandle mFrameRegion = nullptr;
  SDimension16 mFrameRegionSize = {0, 0};
  CImageView* mClickView = nullptr;
};
