// kora-scan: a TWAIN host on the data source manager stand-in.
//
//   kora-scan [--root DIR] [--identity] [--open-close] [--set ID=VALUE]... [--caps]
//
// With no action it prints the source's identity, then opens and closes it. --set negotiates a
// capability (by id, 0x1118, or by name, ICAP_XRESOLUTION) to one value after the source is
// opened, as a host would, and prints the answer. --caps then prints every capability the
// source holds, one a line: id, name, container, item type, current and default value, then
// the list or range; the source is closed at the end.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "CapNames.h"
#include "Dialogs.h"
#include "MacMemory.h"
#include "TWAIN/DSM.h"

namespace {

std::string Text(const char* field) { return std::string(field + 1, size_t(static_cast<unsigned char>(field[0]))); }

const char* ReturnName(TW_UINT16 rc) {
  static const char* const kNames[] = {"TWRC_SUCCESS", "TWRC_FAILURE", "TWRC_CHECKSTATUS", "TWRC_CANCEL",
                                       "TWRC_DSEVENT", "TWRC_NOTDSEVENT", "TWRC_XFERDONE", "TWRC_ENDOFLIST"};
  return rc < 8 ? kNames[rc] : "TWRC_?";
}

// A container the source handed over, read within its size and freed when done.
class Container {
 public:
  explicit Container(const TW_CAPABILITY& cap) : mHandle(reinterpret_cast<Handle>(cap.hContainer)) {
    if (mHandle && *mHandle) mSize = TW_UINT32(GetHandleSize(mHandle));
  }
  ~Container() {
    if (mHandle) DisposeHandle(mHandle);
  }
  Container(const Container&) = delete;
  Container& operator=(const Container&) = delete;

  bool Has(TW_UINT32 offset, TW_UINT32 size) const { return mSize >= offset && mSize - offset >= size; }
  const char* At(TW_UINT32 offset) const { return *mHandle + offset; }
  TW_UINT32 Word(TW_UINT32 offset) const {
    TW_UINT32 w = 0;
    if (Has(offset, 4)) std::memcpy(&w, At(offset), 4);
    return w;
  }
  TW_UINT16 Half(TW_UINT32 offset) const {
    TW_UINT16 h = 0;
    if (Has(offset, 2)) std::memcpy(&h, At(offset), 2);
    return h;
  }
  TW_UINT16 Type() const { return Has(0, 2) ? Half(0) : TW_UINT16(0xFFFF); }
  std::string Id(TW_UINT32 offset) const {
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%04X", Half(offset));
    return hex;
  }
  // One item at an offset, as text.
  std::string Item(TW_UINT32 offset, TW_UINT16 type) const {
    TW_UINT32 size = ItemSize(type);
    if (!size || !Has(offset, size)) return "?";
    const char* p = At(offset);
    char text[300];
    switch (type) {
      case TWTY_INT8: std::snprintf(text, sizeof text, "%d", int(TW_INT8(p[0]))); break;
      case TWTY_UINT8: std::snprintf(text, sizeof text, "%u", unsigned(TW_UINT8(p[0]))); break;
      case TWTY_INT16: {
        TW_INT16 v;
        std::memcpy(&v, p, 2);
        std::snprintf(text, sizeof text, "%d", int(v));
        break;
      }
      case TWTY_UINT16:
      case TWTY_BOOL: {
        TW_UINT16 v;
        std::memcpy(&v, p, 2);
        std::snprintf(text, sizeof text, "%u", unsigned(v));
        break;
      }
      case TWTY_INT32: std::snprintf(text, sizeof text, "%d", TW_INT32(Word(offset))); break;
      case TWTY_UINT32: std::snprintf(text, sizeof text, "%u", Word(offset)); break;
      case TWTY_FIX32: return Fix32(offset);
      case TWTY_FRAME:
        return "(" + Fix32(offset) + ", " + Fix32(offset + 4) + ", " + Fix32(offset + 8) + ", " + Fix32(offset + 12) +
               ")";
      case TWTY_STR32:
      case TWTY_STR64:
      case TWTY_STR128:
      case TWTY_STR255: {
        size_t n = std::min<size_t>(TW_UINT8(p[0]), size - 1);
        return "\"" + std::string(p + 1, n) + "\"";
      }
      case 0xFF02: {
        double d;
        std::memcpy(&d, p, 8);
        std::snprintf(text, sizeof text, "%g", d);
        break;
      }
      default: {
        bool zero = true;
        for (TW_UINT32 i = 0; i < size; ++i) zero = zero && p[i] == 0;
        std::snprintf(text, sizeof text, "<%u bytes%s>", size, zero ? ", zero" : "");
        break;
      }
    }
    return text;
  }

 private:
  std::string Fix32(TW_UINT32 offset) const {
    TW_UINT32 w = Word(offset);
    char text[32];
    std::snprintf(text, sizeof text, "%g", TW_INT16(w & 0xFFFF) + (w >> 16) / 65536.0);
    return text;
  }

  Handle mHandle;
  TW_UINT32 mSize = 0;
};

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
  // Every id the source answers for; an id it lacks fails with TWCC_BADCAP.
  bool ListCapabilities() {
    int count = 0;
    for (TW_UINT32 id = 0; id <= 0xFFFF; ++id) {
      TW_CAPABILITY current = {TW_UINT16(id), 0xFFFF, nullptr};
      TW_UINT16 rc = ToSource(DAT_CAPABILITY, MSG_GETCURRENT, &current);
      TW_UINT16 condition = rc == TWRC_SUCCESS ? TWCC_SUCCESS : SourceStatus();
      if (condition == TWCC_BADCAP) continue;
      Container currentItem(current);
      TW_CAPABILITY fallback = {TW_UINT16(id), 0xFFFF, nullptr};
      ToSource(DAT_CAPABILITY, MSG_GETDEFAULT, &fallback);
      Container defaultItem(fallback);
      TW_CAPABILITY all = {TW_UINT16(id), 0xFFFF, nullptr};
      TW_UINT16 got = ToSource(DAT_CAPABILITY, MSG_GET, &all);
      if (got != TWRC_SUCCESS) SourceStatus();
      Container list(all);
      ++count;
      std::string line = Describe(TW_UINT16(id), all, list, currentItem, defaultItem);
      std::printf("%s\n", line.c_str());
    }
    std::printf("%d capabilities\n", count);
    return count > 0;
  }

  // One capability set to one value of its current item type.
  bool SetCapability(TW_UINT16 id, double value) {
    TW_CAPABILITY current = {id, 0xFFFF, nullptr};
    TW_UINT16 rc = ToSource(DAT_CAPABILITY, MSG_GETCURRENT, &current);
    TW_UINT16 type;
    {
      Container item(current);
      type = item.Type();
    }
    char what[96];
    std::snprintf(what, sizeof what, "set 0x%04X %s = %g", id, CapabilityName(id), value);
    if (rc != TWRC_SUCCESS) return Report(what, rc, true);
    TW_UINT32 word = 0;
    if (type == TWTY_FIX32) {
      double whole = std::floor(value);
      TW_FIX32 fix = {TW_INT16(whole), TW_UINT16(std::lround((value - whole) * 65536.0) & 0xFFFF)};
      std::memcpy(&word, &fix, sizeof fix);
    } else if (ItemSize(type) <= 4 && ItemSize(type) > 0) {
      TW_INT32 v = TW_INT32(std::lround(value));
      TW_UINT32 size = ItemSize(type);
      std::memcpy(&word, &v, size);  // the item's own bytes, as a host lays them out
    } else {
      std::printf("%-13s not a one-value number (%s)\n", what, ItemTypeName(type));
      return false;
    }
    Handle h = NewHandleClear(sizeof(TW_ONEVALUE));
    if (!h) return false;
    std::memcpy(*h, &type, sizeof type);
    std::memcpy(*h + offsetof(TW_ONEVALUE, Item), &word, sizeof word);
    TW_CAPABILITY set = {id, TWON_ONEVALUE, reinterpret_cast<TW_HANDLE>(h)};
    rc = ToSource(DAT_CAPABILITY, MSG_SET, &set);
    DisposeHandle(h);
    return Report(what, rc, true);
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

  TW_UINT16 ToSource(TW_UINT16 DAT, TW_UINT16 MSG, void* data) {
    return DSM_Entry(&mApp, &mSource, DG_CONTROL, DAT, MSG, reinterpret_cast<TW_MEMREF>(data));
  }
  TW_UINT16 SourceStatus() {
    TW_STATUS status{};
    ToSource(DAT_STATUS, MSG_GET, &status);
    return status.ConditionCode;
  }

  static std::string Describe(TW_UINT16 id, const TW_CAPABILITY& cap, const Container& list,
                              const Container& current, const Container& byDefault) {
    char head[128];
    TW_UINT16 type = list.Type();
    std::snprintf(head, sizeof head, "0x%04X %s %s %s", id, CapabilityName(id), ContainerName(cap.ConType),
                  ItemTypeName(type));
    std::string line = head;
    auto oneValue = [](const Container& c) { return c.Has(0, 2) ? c.Item(4, c.Type()) : std::string("-"); };
    line += " current " + oneValue(current) + " default " + oneValue(byDefault);
    bool ids = id == CAP_SUPPORTEDCAPS || id == CAP_EXTENDEDCAPS;
    auto items = [&](TW_UINT32 countAt, TW_UINT32 listAt) {
      std::string out;
      TW_UINT32 n = list.Word(countAt), size = ItemSize(type);
      for (TW_UINT32 i = 0; i < n && list.Has(listAt + i * size, size); ++i) {
        out += " " + (ids ? list.Id(listAt + i * size) : list.Item(listAt + i * size, type));
      }
      return out;
    };
    switch (cap.ConType) {
      case TWON_ENUMERATION: line += " items" + items(4, 16); break;
      case TWON_ARRAY: line += " items" + items(4, 8); break;
      case TWON_RANGE:
        line += " range " + list.Item(4, type) + ".." + list.Item(8, type) + " step " + list.Item(12, type);
        break;
      default: break;
    }
    return line;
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

void Usage() {
  std::fprintf(stderr, "usage: kora-scan [--root DIR] [--identity] [--open-close] [--set ID=VALUE]... [--caps]\n");
}

struct SSetting {
  TW_UINT16 id;
  double value;
};

// ID=VALUE, the id in hexadecimal or decimal or by its name.
bool ParseSetting(const std::string& text, SSetting& out) {
  size_t eq = text.find('=');
  if (eq == std::string::npos || eq == 0 || eq + 1 == text.size()) return false;
  std::string id = text.substr(0, eq), value = text.substr(eq + 1);
  char* end = nullptr;
  unsigned long n = std::strtoul(id.c_str(), &end, 0);
  if (*end) {
    n = 0x10000;
    for (TW_UINT32 i = 0; i <= 0xFFFF; ++i)
      if (id == CapabilityName(TW_UINT16(i))) n = i;
  }
  if (n > 0xFFFF) return false;
  out.id = TW_UINT16(n);
  out.value = std::strtod(value.c_str(), &end);
  return *end == 0;
}

}  // namespace

int main(int argc, char** argv) {
  bool identity = false, openClose = false, caps = false;
  std::vector<SSetting> settings;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--identity") {
      identity = true;
    } else if (a == "--open-close") {
      openClose = true;
    } else if (a == "--caps") {
      caps = true;
    } else if (a == "--set" && i + 1 < argc) {
      SSetting setting;
      if (!ParseSetting(argv[++i], setting)) {
        Usage();
        return 2;
      }
      settings.push_back(setting);
    } else if (a == "--root" && i + 1 < argc) {
      setenv("KORA_ROOT", argv[++i], 1);
    } else {
      Usage();
      return 2;
    }
  }
  if (!identity && !openClose && !caps && settings.empty()) identity = openClose = true;
  KoraAlertSetEcho(true);

  Host host;
  if (!host.OpenManager()) return 1;
  bool ok = true;
  if (identity) ok = host.PrintIdentity() && ok;
  if (openClose || caps || !settings.empty()) {
    bool opened = host.OpenSource();
    ok = opened && ok;
    for (const SSetting& s : settings)
      if (opened) ok = host.SetCapability(s.id, s.value) && ok;
    if (opened && caps) ok = host.ListCapabilities() && ok;
    if (opened) ok = host.CloseSource() && ok;
  }
  host.CloseManager();
  return ok ? 0 : 1;
}
