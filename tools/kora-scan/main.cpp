// kora-scan: a TWAIN host on the data source manager stand-in.
//
//   kora-scan [--root DIR] [--identity] [--open-close] [--set ID=VALUE]... [--caps]
//   kora-scan --out FILE.png [-r DPI] [-m colour|grey|lineart] [-d 8|16] [-l MM] [-t MM] [-x MM] [-y MM]
//             [--glass IMAGE] [--set ID=VALUE]... [--xfer memory|native|file] [--ui SCRIPT]
//
// --out scans without the user interface through a memory transfer and writes the image as
// PNG: resolution (150 dpi), mode (colour), bit depth (8) and the scan area (left, top, width,
// height in millimetres; the whole glass) are negotiated first, --glass puts another document on the simulated scanner's glass, and
// progress goes to stderr. --xfer takes the image by memory (the default), as a native picture
// or as a picture file: the PICT the source made is written beside the PNG (FILE.pct) and the
// PNG converted from it. --ui shows the source's user interface instead and plays the user from
// a script of commands, one a line: scan (the image goes to FILE.png, later ones to FILE-2.png
// and on), cancel (a scan cancelled at the source's first check) and close.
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
#include "KoraSim.h"
#include "MacMemory.h"
#include "PictTransfer.h"
#include "PngWriter.h"
#include "TWAIN/DSM.h"
#include "UISession.h"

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

  // The frame in millimetres; a negative value keeps that edge's current place (a width or
  // height, its current extent), and a source without a frame yet gets the whole glass.
  bool SetFrameMM(double left, double top, double width, double height) {
    TW_IMAGELAYOUT layout{};
    if (DSM_Entry(&mApp, &mSource, DG_IMAGE, DAT_IMAGELAYOUT, MSG_GET, reinterpret_cast<TW_MEMREF>(&layout)) !=
        TWRC_SUCCESS)
      return Report("get layout", TWRC_FAILURE, true);
    double l = Fix32(layout.Frame.Left), t = Fix32(layout.Frame.Top);
    double w = Fix32(layout.Frame.Right) - l, h = Fix32(layout.Frame.Bottom) - t;
    if (w <= 0 || h <= 0) {
      // No frame yet: the whole glass.
      l = t = 0;
      w = CurrentFix32(ICAP_PHYSICALWIDTH);
      h = CurrentFix32(ICAP_PHYSICALHEIGHT);
    }
    if (left >= 0) l = left / 25.4;
    if (top >= 0) t = top / 25.4;
    if (width >= 0) w = width / 25.4;
    if (height >= 0) h = height / 25.4;
    layout.Frame = {ToFix32(l), ToFix32(t), ToFix32(l + w), ToFix32(t + h)};
    return Report("set layout", DSM_Entry(&mApp, &mSource, DG_IMAGE, DAT_IMAGELAYOUT, MSG_SET,
                                         reinterpret_cast<TW_MEMREF>(&layout)), true);
  }

  // Takes one announced image by the mechanism asked for: memory rows into the image, or the
  // picture the source made, written to pictPath and read back. The source's result.
  TW_UINT16 TakeImage(const std::string& xfer, const std::string& pictPath, SReceivedImage& image) {
    if (xfer == "memory") {
      mLastResult = TWRC_FAILURE;
      Transfer(image);
      return mLastResult;
    }
    TW_UINT16 rc = xfer == "native" ? TransferNative(&mApp, &mSource, pictPath) : TransferFile(&mApp, &mSource, pictPath);
    Report(xfer == "native" ? "native transfer" : "file transfer", rc == TWRC_XFERDONE ? TWRC_SUCCESS : rc, true);
    if (rc == TWRC_XFERDONE && !PictToImage(pictPath, image)) return TWRC_FAILURE;
    if (rc == TWRC_XFERDONE) std::fprintf(stderr, "kora-scan: wrote %s\n", pictPath.c_str());
    return rc;
  }

  // Enables the source without its user interface and takes one image by the mechanism.
  bool ScanBy(const std::string& xfer, const std::string& pictPath, SReceivedImage& image) {
    KoraDSMClearMessages();
    TW_USERINTERFACE ui{0, 0, nullptr};
    if (!Report("enable source", ToSource(DAT_USERINTERFACE, MSG_ENABLEDS, &ui), true)) return false;
    bool ready = false;
    for (long i = 0; i < KoraDSMMessageCount(); ++i) ready = ready || KoraDSMMessageAt(i) == MSG_XFERREADY;
    if (!ready) {
      std::fprintf(stderr, "kora-scan: the source announced no transfer\n");
      return false;
    }
    bool ok = TakeImage(xfer, pictPath, image) == TWRC_XFERDONE;
    TW_PENDINGXFERS pending{};
    ToSource(DAT_PENDINGXFERS, MSG_ENDXFER, &pending);
    ToSource(DAT_USERINTERFACE, MSG_DISABLEDS, &ui);
    return ok;
  }

  // The user-interface road: each image the script scans is written as out (then out-2, ...).
  bool ScanWithUI(const std::string& script, const std::string& xfer, const std::string& out) {
    return RunUISession(&mApp, &mSource, script, [&](int n) {
      SReceivedImage image;
      const std::string png = Numbered(out, n, ".png"), pict = Numbered(out, n, ".pct");
      TW_UINT16 rc = TakeImage(xfer, pict, image);
      if (rc == TWRC_XFERDONE && WritePng(png, image)) std::fprintf(stderr, "kora-scan: wrote %s\n", png.c_str());
      return rc;
    });
  }

  // FILE.png for the first image, FILE-2.png for the second, with the extension asked for.
  static std::string Numbered(const std::string& out, int n, const char* extension) {
    std::string base = out;
    size_t dot = base.rfind('.');
    if (dot != std::string::npos && base.find('/', dot) == std::string::npos) base.erase(dot);
    if (n > 1) base += "-" + std::to_string(n);
    return base + extension;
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
  TW_UINT16 ToImage(TW_UINT16 DAT, TW_UINT16 MSG, void* data) {
    return DSM_Entry(&mApp, &mSource, DG_IMAGE, DAT, MSG, reinterpret_cast<TW_MEMREF>(data));
  }
  static double Fix32(TW_FIX32 f) { return f.Whole + f.Frac / 65536.0; }
  double CurrentFix32(TW_UINT16 id) {
    TW_CAPABILITY cap = {id, 0xFFFF, nullptr};
    if (ToSource(DAT_CAPABILITY, MSG_GETCURRENT, &cap) != TWRC_SUCCESS) return 0;
    Container c(cap);
    TW_FIX32 f{};
    if (c.Type() != TWTY_FIX32 || !c.Has(offsetof(TW_ONEVALUE, Item), sizeof f)) return 0;
    std::memcpy(&f, c.At(offsetof(TW_ONEVALUE, Item)), sizeof f);
    return Fix32(f);
  }
  static TW_FIX32 ToFix32(double v) {
    const double whole = std::floor(v);
    return {TW_INT16(whole), TW_UINT16(std::lround((v - whole) * 65536.0) & 0xFFFF)};
  }

  bool Transfer(SReceivedImage& image) {
    TW_IMAGEINFO info{};
    if (!Report("image info", ToImage(DAT_IMAGEINFO, MSG_GET, &info), true)) return false;
    if (info.ImageWidth <= 0 || info.ImageLength <= 0 || info.BitsPerPixel <= 0) {
      std::fprintf(stderr, "kora-scan: the source describes no image (%d x %d pixels, %d bits a pixel)\n",
                   info.ImageWidth, info.ImageLength, info.BitsPerPixel);
      return false;
    }
    image.width = TW_UINT32(info.ImageWidth);
    image.height = TW_UINT32(info.ImageLength);
    image.channels = info.SamplesPerPixel == 3 ? 3 : 1;
    image.bitsPerSample = TW_UINT32(info.BitsPerPixel) / image.channels;
    image.rowBytes = (image.width * TW_UINT32(info.BitsPerPixel) + 7) / 8;
    image.pixels.assign(size_t(image.rowBytes) * image.height, 0);
    if (info.PixelType == TWPT_BW) {
      TW_CAPABILITY flavor = {ICAP_PIXELFLAVOR, 0xFFFF, nullptr};
      if (ToSource(DAT_CAPABILITY, MSG_GETCURRENT, &flavor) == TWRC_SUCCESS) {
        Container c(flavor);
        image.zeroIsWhite = c.Half(offsetof(TW_ONEVALUE, Item)) == TWPF_VANILLA;
      }
    }
    std::fprintf(stderr, "kora-scan: %u x %u pixels, %d bits a pixel, %g dpi\n", image.width, image.height,
                 info.BitsPerPixel, Fix32(info.XResolution));

    TW_SETUPMEMXFER setup{};
    if (!Report("setup memory", ToSource(DAT_SETUPMEMXFER, MSG_GET, &setup), true)) return false;
    const TW_UINT32 size = std::max<TW_UINT32>(setup.Preferred, std::max<TW_UINT32>(setup.MinBufSize, image.rowBytes));
    std::vector<uint8_t> buffer(size);
    int shown = -1;
    for (;;) {
      TW_IMAGEMEMXFER xfer{};
      xfer.Memory.Flags = TWMF_APPOWNS | TWMF_POINTER;
      xfer.Memory.Length = size;
      xfer.Memory.TheMem = reinterpret_cast<TW_MEMREF>(buffer.data());
      const TW_UINT16 rc = ToImage(DAT_IMAGEMEMXFER, MSG_GET, &xfer);
      if (rc != TWRC_SUCCESS && rc != TWRC_XFERDONE) {
        mLastResult = rc;
        return Report("memory transfer", rc, true);
      }
      for (TW_UINT32 r = 0; r < xfer.Rows && xfer.YOffset + r < image.height; ++r) {
        const TW_UINT32 n = std::min(image.rowBytes, xfer.BytesPerRow);
        std::memcpy(image.pixels.data() + size_t(xfer.YOffset + r) * image.rowBytes,
                    buffer.data() + size_t(r) * xfer.BytesPerRow, n);
      }
      const int percent = int(100.0 * std::min<double>(image.height, xfer.YOffset + xfer.Rows) / image.height);
      if (percent / 10 != shown / 10) {
        std::fprintf(stderr, "kora-scan: %3d %%\n", percent);
        shown = percent;
      }
      if (rc == TWRC_XFERDONE) {
        mLastResult = rc;
        return true;
      }
    }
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
  TW_UINT16 mLastResult = TWRC_FAILURE;  // of the last memory transfer
};

void Usage() {
  std::fprintf(stderr,
               "usage: kora-scan [--root DIR] [--identity] [--open-close] [--set ID=VALUE]... [--caps]\n"
               "       kora-scan --out FILE.png [-r DPI] [-m colour|grey|lineart] [-d 8|16]\n"
               "                 [-l MM] [-t MM] [-x MM] [-y MM] [--glass IMAGE] [--set ID=VALUE]...\n"
               "                 [--xfer memory|native|file] [--ui SCRIPT]\n");
}

// What --out scans; unset numbers keep the source's own settings.
struct SScanRequest {
  std::string out;
  std::string xfer = "memory";
  std::string script;  // with the user interface
  std::string glass;
  double dpi = 150;
  int pixelType = TWPT_RGB;
  int depth = 8;
  double left = -1, top = -1, width = -1, height = -1;
};

bool ParseNumber(const char* text, double& out) {
  char* end = nullptr;
  out = std::strtod(text, &end);
  return end != text && *end == 0 && out >= 0;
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
  SScanRequest scan;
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
    } else if (a == "--out" && i + 1 < argc) {
      scan.out = argv[++i];
    } else if (a == "--xfer" && i + 1 < argc) {
      scan.xfer = argv[++i];
      if (scan.xfer != "memory" && scan.xfer != "native" && scan.xfer != "file") {
        Usage();
        return 2;
      }
    } else if (a == "--ui" && i + 1 < argc) {
      scan.script = argv[++i];
    } else if (a == "--glass" && i + 1 < argc) {
      scan.glass = argv[++i];
    } else if (a == "-m" && i + 1 < argc) {
      const std::string m = argv[++i];
      if (m == "colour" || m == "color") {
        scan.pixelType = TWPT_RGB;
      } else if (m == "grey" || m == "gray") {
        scan.pixelType = TWPT_GRAY;
      } else if (m == "lineart") {
        scan.pixelType = TWPT_BW;
      } else {
        Usage();
        return 2;
      }
    } else if ((a == "-r" || a == "-d" || a == "-l" || a == "-t" || a == "-x" || a == "-y") && i + 1 < argc) {
      double v = 0;
      if (!ParseNumber(argv[++i], v) || (a == "-d" && v != 8 && v != 16)) {
        Usage();
        return 2;
      }
      if (a == "-r") scan.dpi = v;
      if (a == "-d") scan.depth = int(v);
      if (a == "-l") scan.left = v;
      if (a == "-t") scan.top = v;
      if (a == "-x") scan.width = v;
      if (a == "-y") scan.height = v;
    } else {
      Usage();
      return 2;
    }
  }
  if (!scan.script.empty() && scan.out.empty()) scan.out = "scan.png";
  if (!identity && !openClose && !caps && settings.empty() && scan.out.empty()) identity = openClose = true;
  KoraAlertSetEcho(true);
  std::string why;
  if (!scan.glass.empty() && !KoraSim::SetGlass(scan.glass, &why)) {
    std::fprintf(stderr, "kora-scan: cannot put %s on the glass: %s\n", scan.glass.c_str(), why.c_str());
    return 1;
  }

  Host host;
  if (!host.OpenManager()) return 1;
  bool ok = true;
  if (!scan.out.empty()) {
    SReceivedImage image;
    ok = host.OpenSource();
    if (ok) {
      ok = host.SetCapability(ICAP_PIXELTYPE, scan.pixelType);
      ok = ok && host.SetCapability(ICAP_BITDEPTH, scan.pixelType == TWPT_BW ? 1 : scan.depth);
      ok = ok && host.SetCapability(ICAP_XRESOLUTION, scan.dpi) && host.SetCapability(ICAP_YRESOLUTION, scan.dpi);
      ok = ok && host.SetFrameMM(scan.left, scan.top, scan.width, scan.height);
      for (const SSetting& s : settings) ok = ok && host.SetCapability(s.id, s.value);
      if (!scan.script.empty()) {
        ok = ok && host.ScanWithUI(scan.script, scan.xfer, scan.out);
        ok = host.CloseSource() && ok;
        host.CloseManager();
        return ok ? 0 : 1;
      }
      ok = ok && host.ScanBy(scan.xfer, Host::Numbered(scan.out, 1, ".pct"), image);
      ok = host.CloseSource() && ok;
    }
    host.CloseManager();
    if (!ok || !WritePng(scan.out, image)) return 1;
    std::fprintf(stderr, "kora-scan: wrote %s\n", scan.out.c_str());
    return 0;
  }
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
