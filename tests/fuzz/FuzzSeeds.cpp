// Writes the seeds of the fuzz targets whose inputs the project makes as it runs, one folder
// a target under FOLDER:
//   layout_page   printed test pages on the glass at 75 dpi (the multiple-document mode's
//                 prescan) with the framework's parameters, and the picture page with a
//                 caller's group over each of its blocks
//   pict          pictures recorded by QuickDraw as the driver's picture writer records them:
//                 grey, RGB and line art
//   preview_file  the kept and the undo preview file the main window writes after a preview
//   window_settings  the main window's two settings records as it writes them
//   settings_record  the settings record the controller writes
//   window_layout  the framework's layouts of the windows the layout target builds
//   custom_sizes  the custom output sizes the custom-size dialog saved for the print and the
//                 screen purposes, and all ten slots of the print purposes filled
//   tone_file     the tone files the tone page saved in each colour mode of either kind
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "CCapMgr.h"
#include "CCommonRoutine.h"
#include "CIop.h"
#include "CLumiformUI.h"
#include "CPageMain.h"
#include "CPageSimple.h"
#include "CPageTone.h"
#include "CSimItem.h"
#include "LControl.h"
#include "LPopupButton.h"
#include "Menus.h"
#include "Navigation.h"
#include "PrivateCaps.h"
#include "SToneInfo.h"
#include "TestRoot.h"
#include "UResourceMgr.h"
#include "UUI.h"
#include "Files.h"
#include "Resources.h"
#include "StCurResAndSetLFResFile.h"
#include "FuzzSession.h"
#include "RecordedPicture.h"
#include "TestPage.h"
#include "UISession.h"

namespace {

void Put16(std::vector<uint8_t>& b, int v) {
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(v >> 8));
}

bool Write(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return bool(out);
}

// The layout target's input: document type 3, column style 2, mode 1, option 1, no variant
// word, 75 dpi, the size, the groups, the rows.
std::vector<uint8_t> LayoutInput(const TestPage& page, const std::vector<TestPageBlock>& groups) {
  std::vector<uint8_t> b = {2, 0, 0, 0, 0, 0, 0};
  Put16(b, page.width - 1);
  Put16(b, page.height - 1);
  b.push_back(uint8_t(groups.size()));
  for (const TestPageBlock& g : groups) {
    for (int v : {g.rect.x0, g.rect.y0, g.rect.x1, g.rect.y1}) Put16(b, v);
    b.push_back(g.kind == "picture" ? 2 : 1);
    b.push_back(0);
  }
  b.insert(b.end(), page.bits.begin(), page.bits.end());
  return b;
}

bool LayoutSeeds(const std::string& folder) {
  const struct {
    TestPageKind kind;
    const char* name;
  } pages[] = {{TestPageKind::Columns, "columns"}, {TestPageKind::Table, "table"}, {TestPageKind::Picture, "picture"},
               {TestPageKind::Articles, "articles"}, {TestPageKind::Vertical, "vertical"},
               {TestPageKind::Leaders, "leaders"}, {TestPageKind::FramedBox, "framed-box"}};
  for (const auto& p : pages)
    if (!Write(folder + "/" + p.name, LayoutInput(MakeTestPage(p.kind, TestPaper::Glass, 75), {}))) return false;
  const TestPage page = MakeTestPage(TestPageKind::Picture, TestPaper::Glass, 75);
  std::vector<TestPageBlock> groups(page.blocks.begin(), page.blocks.begin() + std::min<size_t>(page.blocks.size(), 8));
  return Write(folder + "/picture-groups", LayoutInput(page, groups));
}

bool PictSeeds(const std::string& folder) {
  return Write(folder + "/grey", RecordedPicture(8)) && Write(folder + "/rgb", RecordedPicture(32)) &&
         Write(folder + "/line-art", RecordedPicture(1));
}

std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A preview of the simulated glass, saved as the window saves it; the first byte of the
// target's input picks the kept (0) or the undo (1) file.
bool PreviewSeeds(const std::string& folder) {
  FuzzSession& session = FuzzSession::Get();
  const SUIEntry entry = [&session](TW_UINT32 group, TW_UINT16 dat, TW_UINT16 message, TW_MEMREF param) {
    return session.Call(group, dat, message, param);
  };
  if (!PlayUIScript(entry, "preview\n") || !CLumiformUI::sMainUI) {
    std::fprintf(stderr, "no preview was made\n");
    return false;
  }
  StCurResAndSetLFResFile resources;  // as inside a triplet
  for (bool undo : {false, true}) {
    CLumiformUI::sMainUI->SavePreviewImage(undo);
    std::vector<uint8_t> file = ReadFile(FuzzSession::DriverFolder(false) + "/" + FuzzSession::ItemText(16062, undo ? 4 : 3));
    if (file.empty()) {
      std::fprintf(stderr, "the window wrote no preview file\n");
      return false;
    }
    file.insert(file.begin(), uint8_t(undo));
    if (!Write(folder + (undo ? "/undo" : "/kept"), file)) return false;
  }
  return true;
}

// The window's records as the window target takes them: the window record's size, the window
// record, the simple page's record.
bool WindowSettingsSeeds(const std::string& folder) {
  CLumiformUI* window = CLumiformUI::sMainUI;
  if (!window) return false;
  StCurResAndSetLFResFile resources;  // as inside a triplet
  window->SaveUiInfo();
  std::vector<uint8_t> records[2];
  for (short id : {0, 1}) {
    Handle h = NewHandle(0);
    if (window->LoadUiInfo(h, id, 0))
      records[id].assign(reinterpret_cast<uint8_t*>(*h), reinterpret_cast<uint8_t*>(*h) + GetHandleSize(h));
    DisposeHandle(h);
  }
  if (records[0].empty()) return false;
  std::vector<uint8_t> input = {uint8_t(records[0].size()), uint8_t(records[0].size() >> 8)};
  input.insert(input.end(), records[0].begin(), records[0].end());
  input.insert(input.end(), records[1].begin(), records[1].end());
  return Write(folder + "/window-and-page", input);
}

bool SettingsRecordSeeds(const std::string& folder) {
  StCurResAndSetLFResFile resources;  // as inside a triplet
  if (!CIop::GetIop() || !CIop::GetIop()->SaveCapabilities()) return false;
  FSSpec spec{};
  if (GetPrefFileSpec(spec, 0) != noErr) return false;
  SInt16 ref = 0;
  if (FSpOpenDF(&spec, fsRdPerm, &ref) != noErr) return false;
  std::vector<uint8_t> record(CIop::GetIop()->GetLFCapDataSize());
  SInt32 count = SInt32(record.size());
  FSRead(ref, &count, record.data());
  FSClose(ref);
  return count == SInt32(record.size()) && Write(folder + "/saved", record);
}

bool LayoutResourceSeeds(const std::string& folder) {
  const ResIDT layouts[] = {133, 138, 204, 205, 201, 500};  // in the target's order
  StCurResAndSetLFResFile resources;
  for (uint8_t i = 0; i < 6; ++i) {
    Handle h = Get1Resource(FOUR_CHAR("PPob"), layouts[i]);
    if (!h) return false;
    std::vector<uint8_t> input = {i};
    input.insert(input.end(), reinterpret_cast<uint8_t*>(*h), reinterpret_cast<uint8_t*>(*h) + GetHandleSize(h));
    if (!Write(folder + "/" + std::to_string(layouts[i]), input)) return false;
  }
  return true;
}

bool Play(const std::string& script) {
  FuzzSession& session = FuzzSession::Get();
  const SUIEntry entry = [&session](TW_UINT32 group, TW_UINT16 dat, TW_UINT16 message, TW_MEMREF param) {
    return session.Call(group, dat, message, param);
  };
  if (PlayUIScript(entry, script)) return true;
  std::fprintf(stderr, "the session could not play: %s\n", script.c_str());
  return false;
}

// Chooses the purpose of that id in the simple page's popup, as the user does.
bool ChoosePurpose(CPageSimple* page, UInt32 id) {
  auto* popup = dynamic_cast<LPopupButton*>(page->FindPaneByID(FOUR_CHAR("sPps")));
  if (!popup || !popup->GetMacMenuH()) return false;
  for (short i = 1; i <= CountMenuItems(popup->GetMacMenuH()); ++i) {
    auto* item = reinterpret_cast<CSimItem*>(UUI::GetMenuItemRefCon(popup, i));
    if (!item || item->GetItemID() != id) continue;
    popup->SetValue(i);
    return true;
  }
  return false;
}

std::vector<uint8_t> CustomResource(short id) {
  std::vector<uint8_t> bytes;
  FSSpec spec{};
  {
    StCurResAndSetLFResFile resources;
    if (GetPrefFileSpec(spec, 0) != noErr) return bytes;
  }
  StCurResFile saved;
  const ResFileRefNum fork = FSpOpenResFile(&spec, fsRdPerm);
  if (fork == -1) return bytes;
  if (Handle h = Get1Resource(FOUR_CHAR("Cust"), id))
    bytes.assign(reinterpret_cast<uint8_t*>(*h), reinterpret_cast<uint8_t*>(*h) + GetHandleSize(h));
  CloseResFile(fork);
  return bytes;
}

// Sizes added in the custom-size dialog and saved, for the print purposes (inches, then
// centimetres) and the screen purposes (pixels); then the print purposes' ten.
bool CustomSizeSeeds(const std::string& folder) {
  CLumiformUI* window = CLumiformUI::sMainUI;
  if (!window || (window->IsAdvancedMode() && !Play("click 128 Mode\n"))) return false;
  CPageSimple* page = window->GetPageSimple();
  const std::string retype = "key delete delete delete delete delete delete delete delete\ntype ";
  const struct {
    UInt32 purpose;
    std::string dialog;
  } saves[] = {
      {0xA0000002, "click 138 Tuka\nclick 138 Haba\n" + retype + "12.5\nkey tab\nclick 138 Tuka\nmenu 138 Cont 1\n"
                   "click 138 Taka\n" + retype + "21\nkey tab\nclick 138 Tuka\n"},
      {0xA3000001, "click 138 Tuka\nclick 138 Haba\n" + retype + "1024\nkey tab\nclick 138 Tuka\n"},
  };
  for (const auto& save : saves) {
    if (!page || !ChoosePurpose(page, save.purpose)) return false;
    {
      StCurResAndSetLFResFile resources;  // as the queue delivers the message
      page->HandleMessage(CPageSimple::kMsgCustomSize, 0, 0);
    }
    if (!Play(save.dialog + "click 138 Hozo\nwait 2\n")) return false;
  }
  auto input = [](const std::vector<uint8_t>& print, const std::vector<uint8_t>& screen) {
    std::vector<uint8_t> b = {uint8_t(print.size()), uint8_t(print.size() >> 8)};
    b.insert(b.end(), print.begin(), print.end());
    b.insert(b.end(), screen.begin(), screen.end());
    return b;
  };
  const std::vector<uint8_t> screen = CustomResource(1);
  if (CustomResource(0).empty() || screen.empty()) {
    std::fprintf(stderr, "the dialog saved no custom sizes\n");
    return false;
  }
  if (!Write(folder + "/print-and-screen", input(CustomResource(0), screen))) return false;
  if (!ChoosePurpose(page, 0xA0000002)) return false;
  {
    StCurResAndSetLFResFile resources;
    page->HandleMessage(CPageSimple::kMsgCustomSize, 0, 0);
  }
  std::string ten;
  for (int i = 0; i < 8; ++i) ten += "click 138 Tuka\n";
  if (!Play(ten + "click 138 Hozo\nwait 2\n")) return false;
  return Write(folder + "/ten-print", input(CustomResource(0), screen));
}

std::string sSavePath;
void AnswerSave(const KoraNavRecord*, KoraNavAnswer* answer, void*) {
  *answer = KoraNavAnswer{};
  std::snprintf(answer->path, sizeof answer->path, "%s", sSavePath.c_str());
}

// The tone page's saves in advanced mode: in each colour mode of either kind that the advanced
// page offers, one of them with a curve of three points in every channel. The byte after the
// record picks the mode of its kind as the target reads it.
bool ToneFileSeeds(const std::string& folder) {
  CLumiformUI* window = CLumiformUI::sMainUI;
  if (!window || (!window->IsAdvancedMode() && !Play("click 128 Mode\n"))) return false;
  CPageMain* advanced = window->GetPageMain();
  CPageTone* tone = window->GetPageTone();
  auto* popup = advanced ? dynamic_cast<LControl*>(advanced->FindPaneByID(FOUR_CHAR("aCMd"))) : nullptr;
  if (!tone || !popup) return false;
  const std::string desktop = KoraDesktopFolder();
  const struct {
    EColorMode mode;
    uint8_t other;
    const char* name;
  } saves[] = {{EColorMode(3), 0, "colour.adc"}, {EColorMode(5), 1, "colour-48.adc"},
               {EColorMode(1), 0, "grey.adg"}, {EColorMode(0), 1, "line-art.adg"}};
  int written = 0;
  for (const auto& save : saves) {
    const long index = advanced->GetColorModeItems()->GetIndex(save.mode);
    if (index < 1) continue;
    StCurResAndSetLFResFile resources;  // as inside the page's handlers
    popup->SetValue(SInt32(index));
    if (save.mode == EColorMode(1)) {
      SToneInfo info;
      UToneInfo::Default(info, 1);
      info.toneMode = 3;
      for (int c = 0; c < 4; ++c) {
        info.pointCount[c] = 3;
        info.points[c][1] = SToneInfoPoint{uint16_t(100 + 20 * c), 128};
        info.points[c][2] = SToneInfoPoint{255, 255};
      }
      tone->SetToneInfo(info, 0, 0);
    }
    sSavePath = desktop + "/" + save.name;
    KoraNavSetResponder(AnswerSave, nullptr);
    tone->ListenToMessage(FOUR_CHAR("ToSa"), nullptr);
    KoraNavSetResponder(nullptr, nullptr);
    const std::string& path = sSavePath;
    std::vector<uint8_t> file = ReadFile(path);
    if (file.size() != kToneInfoSize) continue;
    file.push_back(save.other);
    if (!Write(folder + "/" + save.name, file)) return false;
    ++written;
  }
  if (!written) std::fprintf(stderr, "the tone page saved no tone file\n");
  return written > 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
    return 2;
  }
  const std::string folder = argv[1];
  for (const char* name : {"", "/layout_page", "/pict", "/preview_file", "/window_settings", "/settings_record",
                           "/window_layout", "/custom_sizes", "/tone_file"})
    mkdir((folder + name).c_str(), 0755);
  if (!LayoutSeeds(folder + "/layout_page") || !PictSeeds(folder + "/pict") || !PreviewSeeds(folder + "/preview_file") ||
      !WindowSettingsSeeds(folder + "/window_settings") || !SettingsRecordSeeds(folder + "/settings_record") ||
      !LayoutResourceSeeds(folder + "/window_layout") ||
      !CustomSizeSeeds(folder + "/custom_sizes") || !ToneFileSeeds(folder + "/tone_file")) {
    std::fprintf(stderr, "the seeds could not be written\n");
    return 1;
  }
  std::printf("seeds written\n");
  return 0;
}
