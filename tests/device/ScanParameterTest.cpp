// The scan parameter record: which records are refused, and how an accepted one becomes the
// scan set-up (widths rounded for the resolution, odd widths made even, the colour-made modes
// at 75 dpi, fine colour, the motor resolution and the line sizes).
#include "DriverFixture.h"

namespace {

// Tests the step from the caller's record to the driver's globals without reading any image data.
// A successful SetScanParameter opens a scan, so each success must be followed by StopScan before
// the next record is set.
class Parameters : public DriverFixture {
 protected:
  void SetUp() override {
    DriverFixture::SetUp();
    Find();
    // Set last, after the base set-up and Find, so that they cannot overwrite it; the start
    // position checked further down is 566 + 96.
    gDeviceExtension.wBoundaryCopy = 96;
  }
  // Opens and closes a scan with the record; the status (0 when accepted).
  UInt8 Set(SCANPARAMETER p) {
    // A refused record opens no scan, so there is nothing to stop on this path.
    if (SetScanParameter(&p) != 1) return Status();
    StopScan();
    return 0;
  }
};

TEST_F(Parameters, RecordsOutsideTheScannerAreRefused) {
  struct Case {
    const char* what;
    void (*change)(SCANPARAMETER&);
  };
  // Each entry spoils a good record in one respect. The limits are 10208 across and 14032 down in
  // 1/1200 inch: 10000 + 300 passes the right edge, 14000 + 100 passes the bottom, and a left of
  // 10208 leaves no room for a pixel.
  const Case cases[] = {
      {"x 100 dpi", [](SCANPARAMETER& p) { p.wXResolution = 100; }},
      {"x 2400 dpi", [](SCANPARAMETER& p) { p.wXResolution = 2400; }},
      {"y 100 dpi", [](SCANPARAMETER& p) { p.wYResolution = 100; }},
      {"left at the edge", [](SCANPARAMETER& p) { p.wLeft = 10208; }},
      {"past the right edge", [](SCANPARAMETER& p) { p.wLeft = 10000, p.wWidth = 300; }},
      {"past the bottom", [](SCANPARAMETER& p) { p.wTop = 14000, p.wLength = 100; }},
      {"no width", [](SCANPARAMETER& p) { p.wWidth = 0; }},
      {"no length", [](SCANPARAMETER& p) { p.wLength = 0; }},
      {"narrow line art", [](SCANPARAMETER& p) { p.bImageType = 0, p.bBits = 1, p.wWidth = 127; }},
      {"image type 3", [](SCANPARAMETER& p) { p.bImageType = 3; }},
      {"film", [](SCANPARAMETER& p) { p.bFilm = 2; }},
      {"8 bits of colour", [](SCANPARAMETER& p) { p.bBits = 8; }},
      {"1 bit of grey", [](SCANPARAMETER& p) { p.bImageType = 2, p.bBits = 1; }},
      {"12 bits", [](SCANPARAMETER& p) { p.bBits = 12; }},
      {"byte 23 zero", [](SCANPARAMETER& p) { p.b23 = 0; }},
      {"byte 24 255", [](SCANPARAMETER& p) { p.b24 = 255; }},
      {"byte 25 5", [](SCANPARAMETER& p) { p.b25 = 5; }},
      {"byte 26 2", [](SCANPARAMETER& p) { p.b26 = 2; }},
  };
  const SCANPARAMETER good = Record(300, 300, 1200, 1200, 1200, 1200, 4, 24);
  // The unchanged record must pass first, otherwise the refusals below would prove nothing about
  // the changes.
  EXPECT_EQ(Set(good), 0);
  for (const Case& c : cases) {
    SCANPARAMETER p = good;
    c.change(p);
    EXPECT_EQ(Set(p), 151) << c.what;
    EXPECT_EQ(gGetScanThread, 0u) << c.what << ": no scan left open";
  }
  SCANPARAMETER tall = good;
  tall.wYResolution = 2400;
  EXPECT_EQ(Set(tall), 0) << "2400 dpi is a motor resolution";
  SCANPARAMETER reset{};
  ResetScannerParameter(&reset);
  EXPECT_EQ(CheckScanParameter(&reset), 1);
  EXPECT_EQ(reset.wWidth, 10208);
  EXPECT_EQ(reset.wScanLength, 14032);
}

TEST_F(Parameters, TheTranslationRoundsWidensAndConverts) {
  // After the caller's record come the values expected in api_ScanParameter, where left and width
  // stay in 1/1200 inch while scanWidth and scanLength count pixels and lines.
  struct Case {
    const char* what;
    SCANPARAMETER in;
    UInt16 left, width, scanWidth, scanLength;
    UInt8 type, bits;
    // Pixels, except for line art, where it counts bytes: 296 pixels give 37.
    UInt32 extWidth;
    // colorToGray is 1 for grey made from colour, 2 for line art made from colour and 0 otherwise.
    // lineLength is the line the host receives, which can be shorter than the scanned one.
    UInt16 colorToGray, lineLength;
  };
  // Line art is cut to whole bytes: 1201 is 300 pixels, cut to 296, which is 1184 again in 1/1200
  // inch. An odd colour width grows: 1004 is 251 pixels, scanned as 252 (1008), yet the host still
  // gets 251 * 3 = 753 bytes. At the right edge 9204 + 1008 would pass 10208, so left moves back
  // to 9200. Grey at 75 dpi is scanned in colour: 1600 / 16 = 100 pixels, delivered as 100 bytes,
  // or 200 with 16 bits.
  const Case cases[] = {
      {"line art 300, width 1201", Record(300, 300, 100, 0, 1201, 1200, 0, 1), 100, 1184, 296, 300, 0, 1, 37, 0, 37},
      {"colour 300, odd width", Record(300, 300, 100, 0, 1004, 400, 4, 24), 100, 1008, 252, 100, 4, 24, 252, 0, 753},
      {"odd width at the right edge", Record(300, 300, 9204, 0, 1004, 400, 4, 24), 9200, 1008, 252, 100, 4, 24, 252, 0,
       753},
      {"odd width, full width", Record(300, 300, 2, 0, 10204, 400, 4, 24), 0, 10208, 2552, 100, 4, 24, 2552, 0, 7653},
      {"grey at 75 x 75", Record(75, 75, 0, 0, 1600, 1600, 2, 8), 0, 1600, 100, 100, 4, 24, 100, 1, 100},
      {"grey 16 at 75 x 75", Record(75, 75, 0, 0, 1600, 1600, 2, 16), 0, 1600, 100, 100, 4, 48, 100, 1, 200},
      {"line art at 75 x 75", Record(75, 75, 0, 0, 2048, 1600, 0, 1), 0, 2048, 128, 100, 4, 24, 16, 2, 16},
      {"grey 16 at 600, odd width", Record(600, 600, 10, 0, 1002, 100, 2, 16), 10, 1004, 501, 50, 2, 16, 501, 0, 1002},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SCANPARAMETER p = c.in;
    ASSERT_EQ(SetScanParameter(&p), 1) << int(Status());
    EXPECT_EQ(p.wWidth, c.in.wWidth) << "the caller's record is not changed";
    EXPECT_EQ(api_ScanParameter.wLeft, c.left);
    EXPECT_EQ(api_ScanParameter.wWidth, c.width);
    EXPECT_LE(api_ScanParameter.wLeft + api_ScanParameter.wWidth, 10208);
    EXPECT_EQ(api_ScanParameter.wScanWidth, c.scanWidth);
    EXPECT_EQ(api_ScanParameter.wScanLength, c.scanLength);
    EXPECT_EQ(api_ScanParameter.bImageType, c.type);
    EXPECT_EQ(api_ScanParameter.bBits, c.bits);
    EXPECT_EQ(gDeviceExtension.dwScanWidth, c.extWidth);
    EXPECT_EQ(gDeviceExtension.wColorToGray, c.colorToGray);
    EXPECT_EQ(gDeviceExtension.wOutputLineLength, c.lineLength);
    // The same for all rows because every record has a top of 0.
    EXPECT_EQ(gDeviceExtension.wStartPositionSteps, 566 + 96);
    tagDataStatus d{};
    GetDataStatus(&d);
    EXPECT_EQ(d.dwBytesPerLine, c.lineLength) << "the host is told the caller's line";
    StopScan();
  }
}

TEST_F(Parameters, FineColourAndTheMotor) {
  SCANPARAMETER fine = Record(300, 300, 0, 0, 1200, 1200, 5, 24);
  ASSERT_EQ(SetScanParameter(&fine), 1);
  EXPECT_EQ(gDeviceExtension.dwFineMode, 1u);
  EXPECT_EQ(api_ScanParameter.bImageType, 4);
  // Fine colour is scanned as type 4 with the motor at 600 dpi, so at 300 dpi there are 600 / 300
  // = 2 motor lines to a delivered line, the rate checked next.
  EXPECT_EQ(gDeviceExtension.wMotorResolution, 600);
  EXPECT_EQ(gFineModeRate, 2);
  EXPECT_EQ(api_iScanResIdx, 3);
  EXPECT_EQ(api_wScanFlag & 1, 1) << "accelerated";
  EXPECT_EQ(api_iConfigIdx, 1) << "the configuration of acceleration 2";
  // The record is the one just accepted, so the refusal comes from the open scan and has its own
  // status, 150 and not 151.
  EXPECT_EQ(SetScanParameter(&fine), 0) << "a scan is open";
  EXPECT_EQ(Status(), 150);
  StopScan();

  SCANPARAMETER art = Record(1200, 1200, 0, 0, 1280, 1200, 0, 1);
  ASSERT_EQ(SetScanParameter(&art), 1);
  EXPECT_EQ(api_wScanFlag & 1, 0) << "line art is not accelerated";
  EXPECT_EQ(api_iConfigIdx, 0);
  // Line art at the same 1200 by 1200 dpi leaves this off, so the image type decides as well as
  // the resolution.
  EXPECT_EQ(gReduceIrozure, 0);
  StopScan();
  SCANPARAMETER colour = Record(1200, 1200, 0, 0, 1280, 1200, 4, 48);
  ASSERT_EQ(SetScanParameter(&colour), 1);
  EXPECT_EQ(gReduceIrozure, 1) << "colour at 1200 by 1200 dpi";
  SCANPARAMETER back{};
  GetScanParameter(&back);
  EXPECT_EQ(back.wWidth, 1280);
  EXPECT_EQ(back.wLength, 1200);
  StopScan();
  SCANPARAMETER low = Record(150, 300, 0, 0, 1280, 1200, 0, 1);
  ASSERT_EQ(SetScanParameter(&low), 1);
  GetScanParameter(&back);
  // GetScanParameter answers in pixels and lines, scaling each axis by its own resolution: 1280 at
  // 150 dpi is 160 pixels and 1200 at 300 dpi is 300 lines. The driver's own record keeps 1/1200
  // inch.
  EXPECT_EQ(back.wWidth, 1280 / 8);
  EXPECT_EQ(back.wLength, 1200 / 4);
  EXPECT_EQ(api_ScanParameter.wWidth, 1280) << "a multiple of 128 stays";
  StopScan();
}

}  // namespace
