// The host's side of a TWAIN session on the data source manager stand-in: open the manager
// and the source, read and negotiate capabilities, enable the source and take its image.
//
// The return and condition codes of every call go to stderr when the log is on; the first
// failure is kept as one line (with the text of an alert the source showed) for the program
// to print when it gives up.
#pragma once
#include <string>
#include <vector>

#include "ImageWriter.h"
#include "TWAIN/TWAIN.h"

// What a capability offers: a range, or the items of an enumeration (or its one value).
struct SCapChoices {
  bool ok = false;
  bool range = false;
  double min = 0, max = 0, step = 0;
  std::vector<double> items;
  double current = 0;
  bool Allows(double v) const;
  std::string Text(const char* unit = "") const;  // "25..9600 dpi" or "8, 16"
};

class Host {
 public:
  Host();

  void SetLog(bool on) { mLog = on; }
  void SetProgress(bool on) { mProgress = on; }
  const std::string& Failure() const { return mFailure; }
  void Failed(const std::string& why);
  void ClearFailure() { mFailure.clear(); }

  bool OpenManager();
  void CloseManager();
  bool PrintIdentity();
  bool OpenSource();
  bool CloseSource();

  bool ListCapabilities();
  SCapChoices Choices(TW_UINT16 id);
  double CurrentNumber(TW_UINT16 id);
  std::string CurrentText(TW_UINT16 id);
  // One capability set to one value of its current item type.
  bool SetCapability(TW_UINT16 id, double value);
  // The frame in inches; GetFrame false when the source holds none yet.
  bool GetFrame(TW_FRAME& frame);
  bool SetFrame(double left, double top, double right, double bottom);

  // Enables the source without its user interface and takes one image by the mechanism asked
  // for into the writer, whose file is open; the picture transfers keep the picture at pictPath.
  bool ScanBy(const std::string& xfer, const std::string& pictPath, CImageWriter& writer,
              const std::vector<uint8_t>& profile);
  // The same without the user interface, for as long as the source says images are pending:
  // out, out-2, ... each with its size and the pending count on stdout.
  bool ScanEach(const std::string& xfer, const std::string& out, EImageFormat format, bool deflate);
  // The user-interface road: each image the script scans is written as out (then out-2, ...);
  // with a shots folder the driver's windows are written there after every command.
  bool ScanWithUI(const std::string& script, const std::string& xfer, const std::string& out, EImageFormat format,
                  bool deflate, const std::string& shots);

  // FILE.png for the first image, FILE-2.png for the second, with the extension asked for.
  static std::string Numbered(const std::string& out, int n, const char* extension);

 private:
  TW_UINT16 ToSource(TW_UINT16 DAT, TW_UINT16 MSG, void* data);
  TW_UINT16 ToImage(TW_UINT16 DAT, TW_UINT16 MSG, void* data);
  TW_UINT16 SourceStatus();
  bool Report(const char* what, TW_UINT16 rc, bool askSource);
  TW_UINT16 TakeImage(const std::string& xfer, const std::string& pictPath, CImageWriter& writer,
                      const std::vector<uint8_t>& profile);
  bool Transfer(CImageWriter& writer, const std::vector<uint8_t>& profile);
  void Progress(TW_UINT32 rowsDone, TW_UINT32 rows, int& shown);

  TW_IDENTITY mApp;
  TW_IDENTITY mSource{};
  TW_UINT16 mLastResult = TWRC_FAILURE;  // of the last memory transfer
  TW_UINT16 mLastCondition = TWCC_SUCCESS;  // of the last call reported
  bool mLog = false;
  bool mProgress = false;
  std::string mFailure;
};
