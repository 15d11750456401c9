// kora-scan: a TWAIN host on the data source manager stand-in.
//
//   kora-scan [--root DIR] [--identity] [--open-close]
//
// With no action it prints the source's identity, then opens and closes it.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Dialogs.h"
#include "TWAIN/DSM.h"

namespace {

std::string Text(const char* field) { return std::string(field + 1, size_t(static_cast<unsigned char>(field[0]))); }

const char* ReturnName(TW_UINT16 rc) {
  static const char* const kNames[] = {"TWRC_SUCCESS", "TWRC_FAILURE", "TWRC_CHECKSTATUS", "TWRC_CANCEL",
                                       "TWRC_DSEVENT", "TWRC_NOTDSEVENT", "TWRC_XFERDONE", "TWRC_ENDOFLIST"};
  return rc < 8 ? kNames[rc] : "TWRC_?";
}

class Host {
 public:
  Host() {
    std::memset(&mApp, 0, sizeof mApp);
    mApp.ProtocolMajor = 1;
    mApp.ProtocolMinor = 9;
    mApp.SupportedGroups = DG_CONTROL | DG_IMAGE;
    SetField(mApp.Manufacturer, "Kora");
    SetField(mApp.ProductFamily, "Tools");
    SetField(mApp.ProductName, "kora-scan");
  }

  bool OpenManager() {
    TW_MEMREF parent = nullptr;
    return Report("open manager", DSM_Entry(&mApp, nullptr, DG_CONTROL, DAT_PARENT, MSG_OPENDSM,
                                            reinterpret_cast<TW_MEMREF>(&parent)), false);
  }
  void CloseManager() {
    TW_MEMREF parent = nullptr;
    DSM_Entry(&mApp, nullptr, DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM, reinterpret_cast<TW_MEMREF>(&parent));
  }

  bool PrintIdentity() {
    TW_IDENTITY id{};
    TW_UINT16 rc = DSM_Entry(&mApp, nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETFIRST, reinterpret_cast<TW_MEMREF>(&id));
    if (rc != TWRC_SUCCESS) {
      std::fprintf(stderr, "kora-scan: no data source found (%s)\n", ReturnName(rc));
      return false;
    }
    std::printf("Id:              %u\n", id.Id);
    std::printf("Manufacturer:    %s\n", Text(id.Manufacturer).c_str());
    std::printf("ProductFamily:   %s\n", Text(id.ProductFamily).c_str());
    std::printf("ProductName:     %s\n", Text(id.ProductName).c_str());
    std::printf("Version:         %u.%u \"%s\" (language %u, country %u)\n", id.Version.MajorNum,
                id.Version.MinorNum, Text(id.Version.Info).c_str(), id.Version.Language, id.Version.Country);
    std::printf("Protocol:        %u.%u\n", id.ProtocolMajor, id.ProtocolMinor);
    std::printf("SupportedGroups: 0x%x\n", id.SupportedGroups);
    return true;
  }

  bool OpenSource() {
    std::memset(&mSource, 0, sizeof mSource);
    return Report("open source", DSM_Entry(&mApp, nullptr, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS,
                                           reinterpret_cast<TW_MEMREF>(&mSource)), true);
  }
  bool CloseSource() {
    return Report("close source", DSM_Entry(&mApp, nullptr, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS,
                                            reinterpret_cast<TW_MEMREF>(&mSource)), false);
  }

 private:
  static void SetField(char* field, const char* text) {
    size_t n = std::strlen(text);
    field[0] = char(n);
    std::memcpy(field + 1, text, n);
  }

  // Prints the return code and the condition code the source (or the manager) keeps.
  bool Report(const char* what, TW_UINT16 rc, bool askSource) {
    TW_STATUS status{};
    TW_UINT16 src = askSource && mSource.Id ? DSM_Entry(&mApp, &mSource, DG_CONTROL, DAT_STATUS, MSG_GET,
                                                        reinterpret_cast<TW_MEMREF>(&status))
                                            : TWRC_FAILURE;
    if (src != TWRC_SUCCESS)
      DSM_Entry(&mApp, nullptr, DG_CONTROL, DAT_STATUS, MSG_GET, reinterpret_cast<TW_MEMREF>(&status));
    std::printf("%-13s %s, condition %u\n", what, ReturnName(rc), status.ConditionCode);
    return rc == TWRC_SUCCESS;
  }

  TW_IDENTITY mApp;
  TW_IDENTITY mSource{};
};

void Usage() { std::fprintf(stderr, "usage: kora-scan [--root DIR] [--identity] [--open-close]\n"); }

}  // namespace

int main(int argc, char** argv) {
  bool identity = false, openClose = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--identity") {
      identity = true;
    } else if (a == "--open-close") {
      openClose = true;
    } else if (a == "--root" && i + 1 < argc) {
      setenv("KORA_ROOT", argv[++i], 1);
    } else {
      Usage();
      return 2;
    }
  }
  if (!identity && !openClose) identity = openClose = true;
  KoraAlertSetEcho(true);

  Host host;
  if (!host.OpenManager()) return 1;
  bool ok = true;
  if (identity) ok = host.PrintIdentity() && ok;
  if (openClose) {
    bool opened = host.OpenSource();
    ok = opened && ok;
    if (opened) ok = host.CloseSource() && ok;
  }
  host.CloseManager();
  return ok ? 0 : 1;
}
