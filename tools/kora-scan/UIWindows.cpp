/*
 * Walks the Window Manager's window list and reads the properties attached to each window, so that
 * a pane can be found by name, placed on the screen and its state read. Frames are stored relative
 * to the window's content and turned into global coordinates in one place, which the tab search
 * and the reverse lookup from frame to name both go through. The screenshot half copies a window's
 * offscreen pixels into a packed RGB buffer for libpng. Nothing is cached between calls, so each
 * answer reflects the windows as they are at that moment.
 */
#include "UIWindows.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <png.h>

#include "Quickdraw.h"

WindowRef FindDriverWindow(SInt32 layoutID) {
  for (WindowRef w = GetWindowList(); w; w = GetNextWindow(w))
    if (IsWindowVisible(w) && GetWindowKind(w) == kDriverWindowKind && LayoutOf(w) == layoutID) return w;
  return nullptr;
}

SInt32 LayoutOf(WindowRef window) {
  SInt32 id = 0;
  // A window without the property answers 0, so 0 can't be told from a real layout id of 0.
  if (GetWindowProperty(window, kKoraOffscreenCreator, kKoraLayoutIDTag, sizeof id, nullptr, &id) != noErr) return 0;
  return id;
}

OSType PaneNamed(WindowRef window, const std::string& name) {
  char* end = nullptr;
  // Base 0 also takes hexadecimal (0x80) and octal (leading 0) numbers; the name counts as a
  // number only when strtoul consumes all of it.
  const unsigned long n = std::strtoul(name.c_str(), &end, 0);
  const bool number = !name.empty() && *end == 0;
  if (name.size() == 4) {
    const OSType id =
        OSType(UInt8(name[0])) << 24 | OSType(UInt8(name[1])) << 16 | OSType(UInt8(name[2])) << 8 | UInt8(name[3]);
    // Four digits name a pane by its number unless one of the window's panes has them as its id.
    Rect frame;
    // With "1000", the window is asked for a pane whose id is those four characters; if it has
    // none, the result is the number 1000. Without a window to ask, the characters win.
    if (!number || !window ||
        GetWindowProperty(window, kKoraPaneFrameCreator, id, sizeof frame, nullptr, &frame) == noErr)
      return id;
  }
  return number ? OSType(n) : 0;
}

bool PaneGlobalFrame(WindowRef window, OSType pane, Rect& frame) {
  Rect content;
  if (!window || GetWindowBounds(window, kWindowContentRgn, &content) != noErr ||
      GetWindowProperty(window, kKoraPaneFrameCreator, pane, sizeof frame, nullptr, &frame) != noErr)
    return false;
  // A pane at left 20 in a window whose content starts at left 100 comes out at 120.
  frame = {SInt16(frame.top + content.top), SInt16(frame.left + content.left), SInt16(frame.bottom + content.top),
           SInt16(frame.right + content.left)};
  return true;
}

std::string PaneAtFrame(const Rect& frame) {
  for (WindowRef w = GetWindowList(); w; w = GetNextWindow(w)) {
    if (!IsWindowVisible(w) || GetWindowKind(w) != kDriverWindowKind) continue;
    // The first call, with no buffer, only gets the count that sizes the vector for the second.
    std::vector<PropertyTag> tags(size_t(KoraWindowPropertyTags(w, kKoraPaneFrameCreator, nullptr, 0)));
    KoraWindowPropertyTags(w, kKoraPaneFrameCreator, tags.data(), long(tags.size()));
    for (PropertyTag tag : tags) {
      Rect f;
      if (!PaneGlobalFrame(w, tag, f) || f.top != frame.top || f.left != frame.left || f.bottom != frame.bottom ||
          f.right != frame.right)
        continue;
      // High byte first, the reverse of the packing in PaneNamed. A pane numbered 1000 has zero
      // bytes, fails the printable test and is named in decimal.
      const char id[] = {char(tag >> 24), char(tag >> 16), char(tag >> 8), char(tag), 0};
      bool printable = true;
      for (int i = 0; i < 4; ++i) printable = printable && id[i] > ' ' - 1 && id[i] < 127;
      if (!printable) return std::to_string(tag);
      const std::string name(id);
      return name.find(' ') == std::string::npos ? name : "\"" + name + "\"";
    }
  }
  return "?";
}

bool PaneState(WindowRef window, OSType pane, KoraPaneState& state) {
  return window && GetWindowProperty(window, kKoraPaneStateCreator, pane, sizeof state, nullptr, &state) == noErr;
}

bool TabGlobalFrame(WindowRef window, OSType control, long index, Rect& frame) {
  Rect c;
  if (!PaneGlobalFrame(window, control, c)) return false;
  std::vector<Rect> tabs;
  for (int n = 1; n <= 99; ++n) {
    // The space pads one-digit names to the four characters PaneNamed needs: "tb1" alone would
    // give 0.
    const std::string name = "tb" + std::to_string(n) + (n < 10 ? " " : "");
    Rect f;
    KoraPaneState state;
    // A missing or hidden tab is skipped rather than ending the search, so gaps in the numbering
    // do no harm.
    if (!PaneGlobalFrame(window, PaneNamed(window, name), f) || !PaneState(window, PaneNamed(window, name), state) || !state.visible)
      continue;
    if (f.left >= c.left && f.right <= c.right && f.top >= c.top && f.bottom <= c.bottom) tabs.push_back(f);
  }
  std::sort(tabs.begin(), tabs.end(),
            [](const Rect& a, const Rect& b) { return a.top != b.top ? a.top < b.top : a.left < b.left; });
  // Testing for less than 1 first keeps a negative index from turning into a huge size_t.
  if (index < 1 || size_t(index) > tabs.size()) return false;
  frame = tabs[size_t(index - 1)];
  return true;
}

namespace {

bool ShotFailed(const std::string& why, std::string* error) {
  if (error) *error = why;
  else std::fprintf(stderr, "kora-scan: %s\n", why.c_str());
  return false;
}

}  // namespace

bool WriteWindowShot(WindowRef window, const std::string& path, std::string* error) {
  GWorldPtr world = nullptr;
  if (GetWindowProperty(window, kKoraOffscreenCreator, kKoraOffscreenTag, sizeof world, nullptr, &world) != noErr ||
      !world)
    return ShotFailed("window " + std::to_string(LayoutOf(window)) + " has not been drawn", error);
  PixMapHandle pm = GetGWorldPixMap(world);
  Rect bounds;
  GetPixBounds(pm, &bounds);
  const auto* base = reinterpret_cast<const UInt8*>(GetPixBaseAddr(pm));
  const long rowBytes = GetPixRowBytes(pm);
  png_image image = {};
  image.version = PNG_IMAGE_VERSION;
  image.width = png_uint_32(bounds.right - bounds.left);
  image.height = png_uint_32(bounds.bottom - bounds.top);
  image.format = PNG_FORMAT_RGB;
  std::vector<UInt8> rgb(size_t(image.width) * image.height * 3);
  // Each source pixel is four bytes, the first skipped and the next three taken as red, green and
  // blue. Source rows advance by rowBytes, which may exceed width * 4, while the output is packed,
  // as the row stride of 0 tells libpng.
  for (png_uint_32 y = 0; y < image.height; ++y)
    for (png_uint_32 x = 0; x < image.width; ++x)
      for (int c = 0; c < 3; ++c) rgb[(size_t(y) * image.width + x) * 3 + c] = base[y * rowBytes + x * 4 + 1 + c];
  if (png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr)) return true;
  return ShotFailed("cannot write " + path + ": " + image.message, error);
}

bool WriteDriverWindowShots(const std::string& dir, const std::string& prefix, std::string* error) {
  bool ok = true;
  for (WindowRef w = GetWindowList(); w; w = GetNextWindow(w)) {
    if (!IsWindowVisible(w) || GetWindowKind(w) != kDriverWindowKind) continue;
    std::string why;
    // A failure doesn't stop the remaining windows. With error given, only the first reason is
    // kept; without it, each failure prints its own line.
    if (WriteWindowShot(w, dir + "/" + prefix + "-" + std::to_string(LayoutOf(w)) + ".png", error ? &why : nullptr))
      continue;
    if (ok && error) *error = why;
    ok = false;
  }
  return ok;
}
