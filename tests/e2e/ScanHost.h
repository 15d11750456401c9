// A host of one session on the built bundles through the data source manager stand-in: it
// opens the source, negotiates one-value capabilities and the frame, enables the source
// without the user interface and takes one image (or, for as long as the source says more are
// pending, each image) by memory transfer. Used by the end-to-end tests and the scan benchmark.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <vector>

#include "MacMemory.h"
#include "TWAIN/DSM.h"

namespace e2e {

constexpr TW_UINT16 S = TWRC_SUCCESS;

struct Image {
  TW_IMAGEINFO info{};
  uint32_t rowBytes = 0;
  bool zeroIsBlack = true;  // line art of the chocolate flavour
  std::vector<uint8_t> pixels;

  uint32_t Width() const { return uint32_t(info.ImageWidth); }
  uint32_t Height() const { return uint32_t(info.ImageLength); }
  // Brightness 0..1 of a pixel, whatever the pixel type.
  double Value(uint32_t x, uint32_t y) const {
    const uint8_t* row = pixels.data() + size_t(y) * rowBytes;
    switch (info.BitsPerPixel) {
      case 1: return ((row[x / 8] & (0x80 >> (x & 7))) != 0) == zeroIsBlack ? 1 : 0;
      case 8: return row[x] / 255.0;
      case 16: return Sample16(row + 2 * x) / 65535.0;
      case 24: return (row[3 * x] + row[3 * x + 1] + row[3 * x + 2]) / 765.0;
      default: return (Sample16(row + 6 * x) + Sample16(row + 6 * x + 2) + Sample16(row + 6 * x + 4)) / 196605.0;
    }
  }
  static uint16_t Sample16(const uint8_t* p) {
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
  }
};

TW_FIX32 Fix32(double v) {
  const double whole = std::floor(v);
  return {TW_INT16(whole), TW_UINT16(std::lround((v - whole) * 65536.0) & 0xFFFF)};
}
double Value(TW_FIX32 f) { return f.Whole + f.Frac / 65536.0; }

// A host of one session on the build's bundles in a fresh root.
class Host {
 public:
  Host() {
    SetField(mApp.Manufacturer, "Kora");
    SetField(mApp.ProductFamily, "Tests");
    SetField(mApp.ProductName, "end to end");
    mApp.ProtocolMajor = 1;
    mApp.ProtocolMinor = 9;
    mApp.SupportedGroups = DG_CONTROL | DG_IMAGE;
    TW_MEMREF parent = nullptr;
    mOpen = DSM_Entry(&mApp, nullptr, DG_CONTROL, DAT_PARENT, MSG_OPENDSM, reinterpret_cast<TW_MEMREF>(&parent)) == S &&
            DSM_Entry(&mApp, nullptr, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, reinterpret_cast<TW_MEMREF>(&mSource)) == S;
  }
  bool IsOpen() const { return mOpen; }
  ~Host() {
    TW_USERINTERFACE ui{0, 0, nullptr};
    TW_PENDINGXFERS pending{};
    Control(DAT_PENDINGXFERS, MSG_RESET, &pending);
    Control(DAT_USERINTERFACE, MSG_DISABLEDS, &ui);
    DSM_Entry(&mApp, nullptr, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, reinterpret_cast<TW_MEMREF>(&mSource));
    TW_MEMREF parent = nullptr;
    DSM_Entry(&mApp, nullptr, DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM, reinterpret_cast<TW_MEMREF>(&parent));
  }
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;

  TW_UINT16 Control(TW_UINT16 dat, TW_UINT16 msg, void* data) {
    return DSM_Entry(&mApp, &mSource, DG_CONTROL, dat, msg, reinterpret_cast<TW_MEMREF>(data));
  }
  TW_UINT16 Image(TW_UINT16 dat, TW_UINT16 msg, void* data) {
    return DSM_Entry(&mApp, &mSource, DG_IMAGE, dat, msg, reinterpret_cast<TW_MEMREF>(data));
  }
  // A one-value SET: the item is given as the word the container holds.
  TW_UINT16 Set(TW_UINT16 id, TW_UINT16 type, TW_UINT32 word) {
    Handle h = NewHandleClear(sizeof(TW_ONEVALUE));
    std::memcpy(*h, &type, 2);
    std::memcpy(*h + offsetof(TW_ONEVALUE, Item), &word, 4);
    TW_CAPABILITY cap{id, TWON_ONEVALUE, reinterpret_cast<TW_HANDLE>(h)};
    const TW_UINT16 rc = Control(DAT_CAPABILITY, MSG_SET, &cap);
    DisposeHandle(h);
    return rc;
  }
  TW_UINT16 SetFix32(TW_UINT16 id, double v) {
    TW_FIX32 f = Fix32(v);
    TW_UINT32 w;
    std::memcpy(&w, &f, 4);
    return Set(id, TWTY_FIX32, w);
  }
  // The current one value's item word, or its FIX32 as a number.
  TW_UINT32 Current(TW_UINT16 id, TW_UINT16* type = nullptr) {
    TW_CAPABILITY cap{id, 0xFFFF, nullptr};
    if (Control(DAT_CAPABILITY, MSG_GETCURRENT, &cap) != S) return 0xFFFFFFFF;
    Handle h = reinterpret_cast<Handle>(cap.hContainer);
    TW_UINT32 w = 0;
    std::memcpy(&w, *h + offsetof(TW_ONEVALUE, Item), 4);
    if (type) std::memcpy(type, *h, 2);
    DisposeHandle(h);
    return w;
  }
  double CurrentFix32(TW_UINT16 id) {
    TW_UINT32 w = Current(id);
    TW_FIX32 f;
    std::memcpy(&f, &w, 4);
    return Value(f);
  }
  TW_UINT16 SetFrame(double left, double top, double right, double bottom) {
    TW_IMAGELAYOUT layout{};
    layout.Frame = {Fix32(left), Fix32(top), Fix32(right), Fix32(bottom)};
    return Image(DAT_IMAGELAYOUT, MSG_SET, &layout);
  }
  // Enables without the user interface; the messages the source posted meanwhile.
  std::vector<TW_UINT16> Enable(TW_UINT16* rc) {
    KoraDSMClearMessages();
    TW_USERINTERFACE ui{0, 0, nullptr};
    *rc = Control(DAT_USERINTERFACE, MSG_ENABLEDS, &ui);
    std::vector<TW_UINT16> messages;
    for (long i = 0; i < KoraDSMMessageCount(); ++i) messages.push_back(KoraDSMMessageAt(i));
    return messages;
  }
  // One image by memory transfer; false when the transfer did not end in TWRC_XFERDONE.
  bool Transfer(e2e::Image& out) {
    TW_PENDINGXFERS pending{};
    return TransferOne(out, &pending) && pending.Count == 0;
  }
  // Images for as long as MSG_ENDXFER answers a pending count above 0, with the count after
  // each; false when a transfer did not end in TWRC_XFERDONE.
  bool TransferAll(std::vector<e2e::Image>& images, std::vector<int>& pending) {
    for (;;) {
      images.emplace_back();
      TW_PENDINGXFERS p{};
      if (!TransferOne(images.back(), &p)) return false;
      pending.push_back(TW_INT16(p.Count));
      if (TW_INT16(p.Count) <= 0) return true;
    }
  }
  // One image and the host's MSG_ENDXFER.
  bool TransferOne(e2e::Image& out, TW_PENDINGXFERS* pending) {
    return ReadImage(out) == TWRC_XFERDONE && Control(DAT_PENDINGXFERS, MSG_ENDXFER, pending) == S;
  }
  // The announced image by memory transfer, the transfer not ended: the last return code.
  TW_UINT16 ReadImage(e2e::Image& out) {
    if (Image(DAT_IMAGEINFO, MSG_GET, &out.info) != S) return TWRC_FAILURE;
    out.zeroIsBlack = (Current(ICAP_PIXELFLAVOR) & 0xFFFF) == TWPF_CHOCOLATE;
    out.rowBytes = (out.Width() * uint32_t(out.info.BitsPerPixel) + 7) / 8;
    out.pixels.assign(size_t(out.rowBytes) * out.Height(), 0);
    TW_SETUPMEMXFER setup{};
    if (Control(DAT_SETUPMEMXFER, MSG_GET, &setup) != S) return TWRC_FAILURE;
    std::vector<uint8_t> buffer(std::max(setup.Preferred, out.rowBytes));
    for (;;) {
      TW_IMAGEMEMXFER xfer{};
      xfer.Memory.Flags = TWMF_APPOWNS | TWMF_POINTER;
      xfer.Memory.Length = TW_UINT32(buffer.size());
      xfer.Memory.TheMem = reinterpret_cast<TW_MEMREF>(buffer.data());
      const TW_UINT16 rc = Image(DAT_IMAGEMEMXFER, MSG_GET, &xfer);
      if (rc != S && rc != TWRC_XFERDONE) return rc;
      for (TW_UINT32 r = 0; r < xfer.Rows && xfer.YOffset + r < out.Height(); ++r)
        std::memcpy(out.pixels.data() + size_t(xfer.YOffset + r) * out.rowBytes,
                    buffer.data() + size_t(r) * xfer.BytesPerRow, std::min(out.rowBytes, xfer.BytesPerRow));
      if (rc == TWRC_XFERDONE) return rc;
    }
  }
  TW_IDENTITY* App() { return &mApp; }
  TW_IDENTITY* Source() { return &mSource; }

 private:
  static void SetField(char* field, const char* text) {
    field[0] = char(std::strlen(text));
    std::memcpy(field + 1, text, std::strlen(text));
  }
  TW_IDENTITY mApp{};
  TW_IDENTITY mSource{};
  bool mOpen = false;
};

}  // namespace e2e
