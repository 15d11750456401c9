// The curve editor in a window, its interior 188 pixels square: level h sits in interior
// column 188 h / 255 and output v in row 188 - 188 v / 256 - 1. Presses and drags go through
// the mouse path of the event stand-in.
#include <memory>
#include <vector>

#include "CCurveEditView.h"
#include "FrameworkResources.h"
#include "UITestSupport.h"

namespace {

// What the editor says, with the table handed out at the end of an edit.
class Edits : public LListener {
 public:
  void ListenToMessage(MessageT message, void* param) override {
    messages.push_back(message);
    if (message == CCurveEditView::msg_CurveChanged) table = static_cast<unsigned char*>(param);
  }
  std::vector<MessageT> messages;
  unsigned char* table = nullptr;
};

constexpr MessageT mCCv = CCurveEditView::msg_CurveChanging, mACv = CCurveEditView::msg_CurveChanged;
using Msgs = std::vector<MessageT>;

struct Lv {
  int h, v;  // input, output
};

class CurveEditor : public WidgetFixture {
 protected:
  void SetUp() override {
    WidgetFixture::SetUp();
    mFramework = std::make_unique<FrameworkResources>();  // the point cursor
    URegistrar::RegisterClass(CCurveEditView::class_ID, &CCurveEditView::Create);
    Open(5020);
    mView = Find<CCurveEditView>(FOUR_CHAR("Crv1"));
    ASSERT_NE(mView, nullptr);
    mView->AddListener(&mEdits);
  }
  void TearDown() override {
    KoraSetModifiers(0);
    WidgetFixture::TearDown();
    mFramework.reset();
  }
  // An interior pixel as a global point (frame at 10, interior 2 inside it).
  Point At(int x, int y) const { return Global(SInt16(12 + x), SInt16(12 + y)); }
  static int Column(int h) { return 188 * h / 255; }
  static int Row(int v) { return 188 - 188 * v / 256 - 1; }
  void Set(short channel, const std::vector<Lv>& pts) {
    std::vector<Point> p;
    for (const Lv& l : pts) p.push_back(Point{SInt16(l.v), SInt16(l.h)});
    mView->SetPoints(channel, p.data(), short(p.size()));
    mView->GenerateCurve(channel, false);
  }
  std::vector<Lv> Points(short channel = 0) const {
    const Point* p = nullptr;
    const short n = mView->GetPoints(channel, &p);
    std::vector<Lv> out;
    for (short i = 0; i < n; ++i) out.push_back({p[i].h, p[i].v});
    return out;
  }
  void Drag(const std::vector<Point>& path) { DragPath(path); }
  void Click(Point p) { Drag({p}); }

  std::unique_ptr<FrameworkResources> mFramework;
  CCurveEditView* mView = nullptr;
  Edits mEdits;
};

bool operator==(const Lv& a, const Lv& b) { return a.h == b.h && a.v == b.v; }
void PrintTo(const Lv& l, std::ostream* os) { *os << "(h " << l.h << ", v " << l.v << ")"; }

TEST_F(CurveEditor, EveryChannelStartsAsTheIdentityInBothTables) {
  for (short c = 0; c < 4; ++c) {
    EXPECT_EQ(Points(c), (std::vector<Lv>{{0, 0}, {255, 255}}));
    const unsigned char* t8 = mView->GetGraphData(c);
    const unsigned short* t16 = mView->GetGraphData16(c);
    for (int i = 0; i < 256; ++i) ASSERT_EQ(t8[i], i) << "channel " << c;
    for (int i = 0; i < 65536; ++i) ASSERT_EQ(t16[i], i) << "channel " << c;
  }
  EXPECT_EQ(mView->GetActiveChannel(), 0);
  EXPECT_EQ(mView->GetSelectedPoint(), -1);
  // Channels outside 0 to 3 do nothing and read as empty.
  const Point* p = reinterpret_cast<const Point*>(1);
  EXPECT_EQ(mView->GetPoints(4, &p), 0);
  EXPECT_EQ(p, nullptr);
  EXPECT_EQ(mView->GetGraphData(-1), nullptr);
  EXPECT_EQ(mView->GetGraphData16(4), nullptr);
  mView->AddPoint(7, Point{1, 1});
  mView->GenerateCurve(-2, true);
  mView->SetActiveChannel(9);
  EXPECT_EQ(mView->GetActiveChannel(), 0);
}

TEST_F(CurveEditor, APressNearAPointsColumnGrabsItAtThePressedOutput) {
  Set(0, {{0, 0}, {128, 128}, {255, 255}});
  ASSERT_EQ(Column(128), 94);
  // Two pixels right of its column and far above it: the point jumps there.
  Click(At(96, 41));
  EXPECT_EQ(Points(), (std::vector<Lv>{{0, 0}, {130, 198}, {255, 255}}));
  EXPECT_EQ(mView->GetSelectedPoint(), 1);
  EXPECT_EQ(mEdits.messages, (Msgs{mCCv, mACv}));
  EXPECT_EQ(mEdits.table, mView->GetGraphData(0));
  // Three pixels away is no longer near: a new point.
  Click(At(96 + 3 + 2, 100));
  EXPECT_EQ(Points().size(), 4u);
  EXPECT_EQ(mView->GetSelectedPoint(), 2);
}

TEST_F(CurveEditor, WithTwoPointsADragStopsBeforeTheOtherAndClampsAtTheEdge) {
  // The first point dragged far right and out: it stays left of the last one.
  Drag({At(0, 187), At(150, 100), At(300, 100)});
  EXPECT_EQ(Points(), (std::vector<Lv>{{253, 118}, {255, 255}}));
  // The last point dragged out at the top left: clamped, right of the first.
  Set(0, {{0, 0}, {255, 255}});
  Drag({At(187, 0), At(-50, -50)});
  EXPECT_EQ(Points(), (std::vector<Lv>{{0, 0}, {1, 254}}));
  // The largest values the mouse reaches: 255 (W - 1) / W and 256 (H - 1) / H.
  Set(0, {{0, 0}, {100, 100}});
  Drag({At(Column(100), 50), At(400, -400)});
  EXPECT_EQ(Points()[1], (Lv{253, 254}));
}

TEST_F(CurveEditor, WithThreePointsADragOutOrOntoAnotherInputRemovesThePoint) {
  Set(0, {{0, 0}, {128, 200}, {255, 255}});
  Drag({At(Column(128), Row(200)), At(Column(128), 250)});
  EXPECT_EQ(Points(), (std::vector<Lv>{{0, 0}, {255, 255}}));
  EXPECT_EQ(mView->GetSelectedPoint(), -1);
  for (int i = 0; i < 256; ++i) ASSERT_EQ(mView->GetGraphData(0)[i], i);
  EXPECT_EQ(mEdits.messages, (Msgs{mCCv, mACv}));

  // Column 47 is input 63, where a point already stands.
  Set(0, {{0, 0}, {63, 100}, {128, 200}, {255, 255}});
  Drag({At(Column(128), Row(200)), At(47, 60)});
  EXPECT_EQ(Points(), (std::vector<Lv>{{0, 0}, {63, 100}, {255, 255}}));
  // Dragged back inside before release, the point stays.
  Set(0, {{0, 0}, {63, 100}, {128, 200}, {255, 255}});
  Drag({At(Column(128), Row(200)), At(Column(128), 300), At(100, 100)});
  EXPECT_EQ(Points().size(), 4u);
}

TEST_F(CurveEditor, ADraggedPointPassesItsNeighboursAndTheSelectionFollowsItAtRelease) {
  Set(0, {{0, 0}, {63, 100}, {128, 200}, {255, 255}});
  Drag({At(47, Row(100)), At(150, 41)});
  const int h = 150 * 255 / 188;
  EXPECT_EQ(Points(), (std::vector<Lv>{{0, 0}, {128, 200}, {h, 198}, {255, 255}}));
  EXPECT_EQ(mView->GetSelectedPoint(), 2);
  // The curve through the points in input order.
  std::vector<unsigned char> expected(256);
  CSpline spline;
  Point sorted[] = {{0, 0}, {200, 128}, {198, SInt16(h)}, {255, 255}};
  spline.CalculateGraph(expected.data(), sorted, 4);
  EXPECT_EQ(std::vector<unsigned char>(mView->GetGraphData(0), mView->GetGraphData(0) + 256), expected);
  mView->DeselectHandle();
  EXPECT_EQ(mView->GetSelectedPoint(), -1);
}

TEST_F(CurveEditor, AControlClickDeletesOnlyAnInnerPoint) {
  Set(0, {{0, 0}, {128, 200}, {255, 255}});
  KoraSetModifiers(controlKey);
  Click(At(0, 100));
  Click(At(187, 100));
  EXPECT_EQ(Points().size(), 3u);
  EXPECT_TRUE(mEdits.messages.empty());
  Click(At(Column(128) + 1, 10));
  EXPECT_EQ(Points(), (std::vector<Lv>{{0, 0}, {255, 255}}));
  EXPECT_EQ(mEdits.messages, (Msgs{mCCv, mACv}));
  for (int i = 0; i < 256; ++i) ASSERT_EQ(mEdits.table[i], i);
}

TEST_F(CurveEditor, AFullListTakesNoNewPointAndOnlySaysTheEnd) {
  std::vector<Lv> full;
  for (int i = 0; i < 15; ++i) full.push_back({i * 17 + (i == 14 ? 17 : 0), i * 17});
  Set(0, full);
  Click(At(6, 80));  // between the columns 0 and 12
  EXPECT_EQ(Points(), full);
  EXPECT_EQ(mView->GetSelectedPoint(), -1);
  EXPECT_EQ(mEdits.messages, Msgs{mACv});
  // A press outside the interior does nothing at all.
  Click(Global(11, 100));
  EXPECT_EQ(mEdits.messages, Msgs{mACv});
}

TEST_F(CurveEditor, ThePointCursorShowsNearAPoint) {
  ASSERT_TRUE(mFramework->Open());
  Set(0, {{0, 0}, {128, 200}, {255, 255}});
  EventRecord e = {};
  // The local position less 2 is taken as the interior pixel: one right of the point's column.
  Point port = {SInt16(10 + 2 + 50), SInt16(10 + 2 + Column(128) + 1)};
  mView->AdjustMouse(port, e, nullptr);
  EXPECT_EQ(KoraCursorID(), CCurveEditView::kPointCursor);
  EXPECT_FALSE(KoraCursorIsArrow());
  port.h = SInt16(port.h + 20);
  mView->AdjustMouse(port, e, nullptr);
  EXPECT_TRUE(KoraCursorIsArrow());
}

TEST_F(CurveEditor, TheMasterAloneOrTheColourChannelsWithTheActiveOneOnTop) {
  Set(0, {{0, 30}, {90, 170}, {255, 230}});
  Set(1, {{0, 0}, {128, 90}, {255, 255}});
  Set(2, {{20, 0}, {128, 160}, {235, 255}});
  Set(3, {{0, 60}, {200, 200}, {255, 200}});
  mView->DeselectHandle();
  mWindow->UpdatePort();
  Rect f;
  mView->CalcPortFrameRect(f);
  ExpectGolden(mWindow->GetOffscreen(), f, "curve-editor-master");
  Shot(mView, "curve-editor-master");
  mView->SetActiveChannel(2);
  Click(At(Column(128), Row(160)));  // selects the green middle point
  mWindow->UpdatePort();
  ExpectGolden(mWindow->GetOffscreen(), f, "curve-editor-green");
  Shot(mView, "curve-editor-green");
  // Not the master's black with a colour channel active, no colour with the master active.
  int black = 0;
  for (SInt16 v = f.top + 2; v < f.bottom - 2; ++v)
    for (SInt16 h = f.left + 2; h < f.right - 2; ++h) black += Drawn(h, v) == 0;
  EXPECT_LT(black, 3 * 25);  // the handles only
}

}  // namespace
