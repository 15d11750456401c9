/*
 * Plays the application's part in a TWAIN session: it opens the manager and a source, lists and
 * sets capabilities, and takes images by memory, native or file transfer into a CImageWriter.
 * Calls need the protocol's order: manager, source, settings, then a scan that enables the source,
 * transfers, ends the transfer and disables it. Requests to the source share mApp and mSource,
 * which OpenSource fills. Return codes mostly pass through Report, which fetches the condition
 * code, logs it and leaves the reason in mFailure, where the first reason stays until it is
 * cleared.
 */
#include "Host.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "CapNames.h"
#include "Container.h"
#include "Dialogs.h"
#include "Folders.h"
#include "MacMemory.h"
#include "OutputFile.h"
#include "PictTransfer.h"
#include "TWAIN/DSM.h"
#include "UISession.h"

namespace {

// TWAIN text fields start with a length byte; the unsigned cast keeps a length above 127 from
// turning negative.
std::string Text(const char* field) { return std::string(field + 1, size_t(static_cast<unsigned char>(field[0]))); }

const char* ReturnName(TW_UINT16 rc) {
  static const char* const kNames[] = {"TWRC_SUCCESS", "TWRC_FAILURE", "TWRC_CHECKSTATUS", "TWRC_CANCEL",
                                       "TWRC_DSEVENT", "TWRC_NOTDSEVENT", "TWRC_XFERDONE", "TWRC_ENDOFLIST"};
  return rc < 8 ? kNames[rc] : "TWRC_?";
}

// What a condition code means to the user of the command line.
const char* ConditionName(TW_UINT16 cc) {
  // The index is the condition code, so the two "?" hold places 7 and 8 and keep the later texts
  // on their numbers.
  static const char* const kNames[] = {
      "the source gave no condition",
      "the source failed",
      "not enough memory",
      "no data source",
      "the scanner is in use by another program",
      "the operation failed",
      "the source has no such capability",
      "?",
      "?",
      "the call is not one of the protocol",
      "bad value",
      "sequence error: not at this point of the session",
      "no such source is open",
      "the capability is not supported",
      "the capability does not take this operation",
      "the capability depends on another one",
      "access denied",
      "the file exists",
      "file not found",
      "the folder is not empty",
      "paper jam",
      "double feed",
      "the file could not be written",
      "check that the scanner is on line",
  };
  return cc < std::size(kNames) ? kNames[cc] : "unknown condition";
}

// Writes a length byte and the characters without a terminator. Nothing is checked: the text must
// fit the field after its first byte.
void SetField(char* field, const char* text) {
  size_t n = std::strlen(text);
  field[0] = char(n);
  std::memcpy(field + 1, text, n);
}

double Fix32(TW_FIX32 f) { return f.Whole + f.Frac / 65536.0; }

// Rounded to the nearest 1/65536 before it is split: a value a hair under a whole number (76.2 mm
// is 2.9999999999999996 in) must not lose its whole part to a fraction that rounds up to 1.
TW_FIX32 ToFix32(double v) {
  // 2.9999999999999996 times 65536 rounds to 196608 steps, which split into 3 and 0. The floor
  // below suits the unsigned fraction for negatives too: -0.5 is -32768 steps, so whole is -1 and
  // the fraction 32768. The whole part must fit a TW_INT16.
  const double steps = std::round(v * 65536.0);
  const double whole = std::floor(steps / 65536.0);
  return {TW_INT16(whole), TW_UINT16(steps - whole * 65536.0)};
}

std::string Figure(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", v);
  return text;
}

// The values an item type holds; false for a type that is no number.
bool ItemRange(TW_UINT16 type, double& min, double& max, bool& whole) {
  // Set before the type is known, so it is true even when the answer is false; min and max are
  // then left as the caller had them.
  whole = true;
  switch (type) {
    case TWTY_INT8: min = -128, max = 127; return true;
    case TWTY_INT16: min = -32768, max = 32767; return true;
    case TWTY_INT32: min = -2147483648.0, max = 2147483647.0; return true;
    case TWTY_UINT8: min = 0, max = 255; return true;
    case TWTY_UINT16: min = 0, max = 65535; return true;
    case TWTY_UINT32: min = 0, max = 4294967295.0; return true;
    case TWTY_BOOL: min = 0, max = 1; return true;
    case TWTY_FIX32:
      whole = false;
      // The largest fraction is 65535 / 65536, so the top of the range is just under 32768.
      min = -32768, max = 32767 + 65535 / 65536.0;
      return true;
    default: return false;
  }
}

std::string SystemRoot() {
  char root[4096];
  KoraSystemRoot(root, sizeof root);
  return root;
}

std::string Describe(TW_UINT16 id, const TW_CAPABILITY& cap, const Container& list, const Container& current,
                     const Container& byDefault) {
  char head[128];
  TW_UINT16 type = list.Type();
  std::snprintf(head, sizeof head, "0x%04X %s %s %s", id, CapabilityName(id), ContainerName(cap.ConType),
                ItemTypeName(type));
  std::string line = head;
  // The value of a TW_ONEVALUE lies at 4, after the 2-byte type and its padding. A query that
  // handed over no container shows as "-".
  auto oneValue = [](const Container& c) { return c.Has(0, 2) ? c.Item(4, c.Type()) : std::string("-"); };
  line += " current " + oneValue(current) + " default " + oneValue(byDefault);
  // The items of these two lists are capability ids themselves, so they are printed in hex like
  // the id that heads each line.
  bool ids = id == CAP_SUPPORTEDCAPS || id == CAP_EXTENDEDCAPS;
  auto items = [&](TW_UINT32 countAt, TW_UINT32 listAt) {
    std::string out;
    TW_UINT32 n = list.Word(countAt), size = ItemSize(type);
    // The count is not relied on alone: a block of 24 bytes that claims 100 two-byte items from
    // offset 16 yields the 4 it holds.
    for (TW_UINT32 i = 0; i < n && list.Has(listAt + i * size, size); ++i) {
      out += " " + (ids ? list.Id(listAt + i * size) : list.Item(listAt + i * size, type));
    }
    return out;
  };
  switch (cap.ConType) {
    // The count is at 4 in both kinds; an enumeration has its current and default index at 8 and
    // 12 before the items, an array has not.
    case TWON_ENUMERATION: line += " items" + items(4, 16); break;
    case TWON_ARRAY: line += " items" + items(4, 8); break;
    case TWON_RANGE:
      line += " range " + list.Item(4, type) + ".." + list.Item(8, type) + " step " + list.Item(12, type);
      break;
    default: break;
  }
  if (const char* note = CapabilityNote(id)) line += std::string(" (") + note + ")";
  return line;
}

}  // namespace

bool SCapChoices::Allows(double v) const {
  if (!ok) return true;  // nothing to check against: the source decides
  if (range) {
    if (v < min || v > max) return false;
    // Without a usable step any value between the ends will do, and the division below is avoided.
    if (step <= 0) return true;
    const double k = (v - min) / step;
    // From 75 in steps of 25, 100 gives k = 1 and passes, 110 gives 1.4 and fails. The tolerance
    // takes up the rounding of the division.
    return std::fabs(k - std::round(k)) < 1e-6;
  }
  // The match is exact, so v must equal the item as Container::Number worked it out.
  return std::find(items.begin(), items.end(), v) != items.end();
}

// The unit may be empty but not null, since its first character is read.
std::string SCapChoices::Text(const char* unit) const {
  const std::string after = *unit ? std::string(" ") + unit : "";
  if (range) return Figure(min) + ".." + Figure(max) + after + (step > 0 ? " in steps of " + Figure(step) : "");
  std::string text;
  for (double v : items) text += (text.empty() ? "" : ", ") + Figure(v);
  return text + after;
}

Host::Host() {
  std::memset(&mApp, 0, sizeof mApp);
  mApp.ProtocolMajor = 1;
  mApp.ProtocolMinor = 9;
  mApp.SupportedGroups = DG_CONTROL | DG_IMAGE;
  SetField(mApp.Manufacturer, "Kora");
  SetField(mApp.ProductFamily, "Tools");
  SetField(mApp.ProductName, "kora-scan");
}

void Host::Failed(const std::string& why) {
  // The first reason wins: an error that follows from it, or comes up while closing down, must not
  // hide the cause.
  if (!mFailure.empty()) return;
  mFailure = why;
  // What the source told its user says more than a return code.
  KoraAlertRecord alert;
  // Only the latest alert is added. OpenSource empties the log, so alerts from before the source
  // was opened are not blamed for a later failure.
  if (KoraAlertCount() > 0 && KoraAlertGet(KoraAlertCount() - 1, &alert) && alert.message[0])
    mFailure += std::string(": ") + alert.message;
}

bool Host::OpenManager() {
  TW_MEMREF parent = nullptr;
  // No source is open yet, so Report is told to take the condition from the manager.
  return Report("open manager",
                DSM_Entry(&mApp, nullptr, DG_CONTROL, DAT_PARENT, MSG_OPENDSM, reinterpret_cast<TW_MEMREF>(&parent)),
                false);
}

void Host::CloseManager() {
  TW_MEMREF parent = nullptr;
  DSM_Entry(&mApp, nullptr, DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM, reinterpret_cast<TW_MEMREF>(&parent));
}

bool Host::PrintIdentity() {
  // A local identity: asking for the first source neither opens it nor touches mSource.
  TW_IDENTITY id{};
  TW_UINT16 rc = DSM_Entry(&mApp, nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETFIRST, reinterpret_cast<TW_MEMREF>(&id));
  if (rc != TWRC_SUCCESS) {
    Failed("the system root " + SystemRoot() + " holds no data source that loads (" + ReturnName(rc) + ")");
    return false;
  }
  std::printf("Id:              %u\n", id.Id);
  std::printf("Manufacturer:    %s\n", Text(id.Manufacturer).c_str());
  std::printf("ProductFamily:   %s\n", Text(id.ProductFamily).c_str());
  std::printf("ProductName:     %s\n", Text(id.ProductName).c_str());
  std::printf("Version:         %u.%u \"%s\" (language %u, country %u)\n", id.Version.MajorNum, id.Version.MinorNum,
              Text(id.Version.Info).c_str(), id.Version.Language, id.Version.Country);
  std::printf("Protocol:        %u.%u\n", id.ProtocolMajor, id.ProtocolMinor);
  std::printf("SupportedGroups: 0x%x\n", id.SupportedGroups);
  return true;
}

bool Host::OpenSource() {
  // Clears the Id of an earlier session as well, because Report asks the source for its condition
  // only while mSource.Id is set.
  std::memset(&mSource, 0, sizeof mSource);
  KoraAlertClearLog();
  const TW_UINT16 rc =
      DSM_Entry(&mApp, nullptr, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, reinterpret_cast<TW_MEMREF>(&mSource));
  const bool ok = Report("open source", rc, true);
  // mLastCondition is fresh only after a failed call or with the log on, hence the test of ok
  // first. The text is assigned directly because Failed would keep the one Report has just stored.
  if (!ok && mLastCondition == TWCC_NODS)
    mFailure = "the system root " + SystemRoot() + " holds no data source that loads (open source TWRC_FAILURE)";
  return ok;
}

bool Host::CloseSource() {
  // Once closed, the source can no longer be asked, so the condition comes from the manager.
  return Report("close source",
                DSM_Entry(&mApp, nullptr, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, reinterpret_cast<TW_MEMREF>(&mSource)),
                false);
}

// Every id the source answers for; an id it lacks fails with TWCC_BADCAP.
bool Host::ListCapabilities() {
  int count = 0;
  // The counter is wider than an id: a 16-bit one would wrap from 0xFFFF to 0 and the loop would
  // not end.
  for (TW_UINT32 id = 0; id <= 0xFFFF; ++id) {
    // The handle starts as null, so if the call hands nothing over, the Container has nothing to
    // free and the value prints as "-".
    TW_CAPABILITY current = {TW_UINT16(id), 0xFFFF, nullptr};
    TW_UINT16 rc = ToSource(DAT_CAPABILITY, MSG_GETCURRENT, &current);
    // The condition belongs to the last call and must be fetched before the next request. Only
    // TWCC_BADCAP skips the id; one that fails for another reason is still listed.
    TW_UINT16 condition = rc == TWRC_SUCCESS ? TWCC_SUCCESS : SourceStatus();
    if (condition == TWCC_BADCAP) continue;
    Container currentItem(current);
    TW_CAPABILITY fallback = {TW_UINT16(id), 0xFFFF, nullptr};
    ToSource(DAT_CAPABILITY, MSG_GETDEFAULT, &fallback);
    Container defaultItem(fallback);
    TW_CAPABILITY all = {TW_UINT16(id), 0xFFFF, nullptr};
    TW_UINT16 got = ToSource(DAT_CAPABILITY, MSG_GET, &all);
    // The condition is read just to take it off the source, so that it does not turn up as the
    // result of a later call.
    if (got != TWRC_SUCCESS) SourceStatus();
    Container list(all);
    ++count;
    std::string line = Describe(TW_UINT16(id), all, list, currentItem, defaultItem);
    std::printf("%s\n", line.c_str());
  }
  std::printf("%d capabilities\n", count);
  if (count == 0) Failed("the source lists no capabilities");
  return count > 0;
}

// Asks for all values of a capability and turns them into numbers. On failure, or for a container
// that offers no choice, ok stays false and Allows then lets every value through to the source.
SCapChoices Host::Choices(TW_UINT16 id) {
  SCapChoices c;
  TW_CAPABILITY all = {id, 0xFFFF, nullptr};
  if (ToSource(DAT_CAPABILITY, MSG_GET, &all) != TWRC_SUCCESS) {
    SourceStatus();
    return c;
  }
  Container list(all);
  const TW_UINT16 type = list.Type();
  const TW_UINT32 size = ItemSize(type);
  if (!size) return c;
  switch (all.ConType) {
    case TWON_RANGE:
      c.range = true;
      c.min = list.Number(offsetof(TW_RANGE, MinValue), type);
      c.max = list.Number(offsetof(TW_RANGE, MaxValue), type);
      c.step = list.Number(offsetof(TW_RANGE, StepSize), type);
      c.current = list.Number(offsetof(TW_RANGE, CurrentValue), type);
      break;
    case TWON_ENUMERATION: {
      const TW_UINT32 n = list.Word(offsetof(TW_ENUMERATION, NumItems));
      const TW_UINT32 at = offsetof(TW_ENUMERATION, ItemList);
      for (TW_UINT32 i = 0; i < n && list.Has(at + i * size, size); ++i) c.items.push_back(list.Number(at + i * size, type));
      // The container gives the place of the current value, not the value. It is checked against
      // the items really read, which can be fewer than NumItems.
      const TW_UINT32 current = list.Word(offsetof(TW_ENUMERATION, CurrentIndex));
      if (current < c.items.size()) c.current = c.items[current];
      break;
    }
    case TWON_ONEVALUE:
      c.current = list.Number(offsetof(TW_ONEVALUE, Item), type);
      // A single value is its own only choice, so Allows accepts nothing but the current one.
      c.items.push_back(c.current);
      break;
    default: return c;
  }
  c.ok = true;
  return c;
}

// Gives 0 on failure too, so a caller cannot tell that from a real 0; the reason is not recorded
// in mFailure.
double Host::CurrentNumber(TW_UINT16 id) {
  TW_CAPABILITY cap = {id, 0xFFFF, nullptr};
  if (ToSource(DAT_CAPABILITY, MSG_GETCURRENT, &cap) != TWRC_SUCCESS) {
    SourceStatus();
    return 0;
  }
  Container c(cap);
  return c.Number(offsetof(TW_ONEVALUE, Item), c.Type());
}

std::string Host::CurrentText(TW_UINT16 id) {
  TW_CAPABILITY cap = {id, 0xFFFF, nullptr};
  if (ToSource(DAT_CAPABILITY, MSG_GETCURRENT, &cap) != TWRC_SUCCESS) {
    SourceStatus();
    return "";
  }
  Container c(cap);
  const TW_UINT32 at = offsetof(TW_ONEVALUE, Item), size = ItemSize(c.Type());
  // The string types have consecutive numbers, so two comparisons cover them. Their sizes start at
  // 32, so size - 1 below cannot wrap.
  if (c.Type() < TWTY_STR32 || c.Type() > TWTY_STR255 || !c.Has(at, size)) return "";
  const char* p = c.At(at);
  return std::string(p + 1, std::min<size_t>(TW_UINT8(p[0]), size - 1));
}

bool Host::SetCapability(TW_UINT16 id, double value) {
  TW_CAPABILITY current = {id, 0xFFFF, nullptr};
  // The current value is fetched for its item type: the caller gives a plain number, and the
  // source expects it in the capability's own type.
  TW_UINT16 rc = ToSource(DAT_CAPABILITY, MSG_GETCURRENT, &current);
  TW_UINT16 type;
  {
    Container item(current);
    type = item.Type();
  }
  char what[96];
  std::snprintf(what, sizeof what, "set 0x%04X %s = %g", id, CapabilityName(id), value);
  if (rc != TWRC_SUCCESS) return Report(what, rc, true);
  double min = 0, max = 0;
  bool whole = true;
  // Written as a negated "within range" so that a NaN, which fails every comparison, is refused. A
  // TWTY_UINT8 refuses 300 for its size and 2.5 for its fraction. A type that is no number passes
  // here and is turned down further on.
  if (ItemRange(type, min, max, whole) &&
      (!(value >= min && value <= max) || (whole && value != std::floor(value)))) {
    char range[96];
    std::snprintf(range, sizeof range, "%s from %.10g to %.10g", whole ? "a whole number" : "a number", min, max);
    Failed(std::string(what) + ": " + CapabilityName(id) + " holds a " + ItemTypeName(type) + ", " + range);
    return false;
  }
  TW_UINT32 word = 0;
  if (type == TWTY_FIX32) {
    TW_FIX32 fix = ToFix32(value);
    std::memcpy(&word, &fix, sizeof fix);
  } else if (ItemSize(type) <= 4 && ItemSize(type) > 0) {
    // The 4 bytes are the same signed or unsigned: with a 64-bit long, 4294967295 becomes -1,
    // whose bits are those of the TWTY_UINT32. For a TWTY_INT16 of -1 only two bytes are copied
    // and word is 0x0000FFFF.
    TW_INT32 v = TW_INT32(std::lround(value));
    std::memcpy(&word, &v, ItemSize(type));  // the item's own bytes, as a host lays them out
  } else {
    Failed(std::string(what) + ": not a one-value number (" + ItemTypeName(type) + ")");
    return false;
  }
  // Cleared, so that the padding between type and value is zero.
  Handle h = NewHandleClear(sizeof(TW_ONEVALUE));
  if (!h) return false;
  std::memcpy(*h, &type, sizeof type);
  std::memcpy(*h + offsetof(TW_ONEVALUE, Item), &word, sizeof word);
  TW_CAPABILITY set = {id, TWON_ONEVALUE, reinterpret_cast<TW_HANDLE>(h)};
  rc = ToSource(DAT_CAPABILITY, MSG_SET, &set);
  // The container of a set stays the host's, so it is freed here whatever the source answered.
  DisposeHandle(h);
  // Only TWRC_SUCCESS passes: a source that answers TWRC_CHECKSTATUS, as TWAIN has it for a value
  // it had to adjust, counts as a failure.
  return Report(what, rc, true);
}

bool Host::GetFrame(TW_FRAME& frame) {
  TW_IMAGELAYOUT layout{};
  if (!Report("get layout", ToImage(DAT_IMAGELAYOUT, MSG_GET, &layout), true)) return false;
  frame = layout.Frame;
  // An empty or reversed frame gives false without a failure text, and the caller's frame has been
  // overwritten by then.
  return Fix32(frame.Right) > Fix32(frame.Left) && Fix32(frame.Bottom) > Fix32(frame.Top);
}

bool Host::SetFrame(double left, double top, double right, double bottom) {
  TW_IMAGELAYOUT layout{};
  // The layout is read first so that its other fields go back to the source as they came; only the
  // frame is replaced.
  if (!Report("get layout", ToImage(DAT_IMAGELAYOUT, MSG_GET, &layout), true)) return false;
  layout.Frame = {ToFix32(left), ToFix32(top), ToFix32(right), ToFix32(bottom)};
  return Report("set layout", ToImage(DAT_IMAGELAYOUT, MSG_SET, &layout), true);
}

// Takes one image from an enabled source and answers TWRC_XFERDONE only when its rows have reached
// the writer as well. Finishing or discarding the writer is left to the caller.
TW_UINT16 Host::TakeImage(const std::string& xfer, const std::string& pictPath, CImageWriter& writer,
                          const std::vector<uint8_t>& profile) {
  if (xfer == "memory") {
    // Transfer changes this only for a code from the source or a complete image, so its other
    // early returns count as a failure.
    mLastResult = TWRC_FAILURE;
    Transfer(writer, profile);
    return mLastResult;
  }
  // The picture goes into a new file of the host's, so that a failed or cancelled transfer
  // leaves neither a part of a picture nor the loss of an older one.
  COutputFile pict;
  std::string error;
  int fd = -1;
  if (!pict.Open(pictPath, fd, error)) {
    Failed(error);
    return TWRC_FAILURE;
  }
  close(fd);  // the picture is written by name
  if (pict.InPlace()) {
    Failed("cannot write " + pictPath + ": it is no regular file");
    return TWRC_FAILURE;
  }
  TW_UINT16 rc = xfer == "native" ? TransferNative(&mApp, &mSource, pict.Path(), error)
                                  : TransferFile(&mApp, &mSource, pict.Path(), error);
  // Recorded before Report, because the first reason is the one kept and this one is more exact
  // than a return code.
  if (!error.empty()) Failed(pictPath + " " + error);
  // Report takes only TWRC_SUCCESS for success, so the code that ends a transfer well is
  // translated for it.
  Report(xfer == "native" ? "native transfer" : "file transfer", rc == TWRC_XFERDONE ? TWRC_SUCCESS : rc, true);
  if (rc != TWRC_XFERDONE) return rc;
  SReceivedImage image;
  // Read back before the commit, so that a picture that cannot be decoded does not take the place
  // of an older file.
  if (!PictToImage(pict.Path(), image, error)) {
    Failed(pictPath + " " + error);
    return TWRC_FAILURE;
  }
  if (!pict.Commit(error)) {
    Failed(error);
    return TWRC_FAILURE;
  }
  std::fprintf(stderr, "kora-scan: wrote %s\n", pictPath.c_str());
  SImageHeader header;
  header.width = image.width;
  header.height = image.height;
  header.channels = image.channels;
  header.bitsPerSample = image.bitsPerSample;
  header.xDpi = image.xDpi;
  header.yDpi = image.yDpi;
  header.profile = profile;
  bool ok = writer.Begin(header);
  // The offset is worked out in size_t: 20000 rows of 300000 bytes make 6000000000, more than 32
  // bits hold.
  for (uint32_t y = 0; ok && y < image.height; ++y) ok = writer.WriteRow(image.pixels.data() + size_t(y) * image.rowBytes);
  if (!ok) {
    Failed(writer.Error());
    return TWRC_FAILURE;
  }
  return rc;
}

bool Host::ScanBy(const std::string& xfer, const std::string& pictPath, CImageWriter& writer,
                  const std::vector<uint8_t>& profile) {
  // A transfer announced in an earlier scan must not pass for an answer to this one.
  KoraDSMClearMessages();
  // The zeros ask the source to run without showing its own window.
  TW_USERINTERFACE ui{0, 0, nullptr};
  if (!Report("enable source", ToSource(DAT_USERINTERFACE, MSG_ENABLEDS, &ui), true)) return false;
  bool ready = false;
  for (long i = 0; i < KoraDSMMessageCount(); ++i) ready = ready || KoraDSMMessageAt(i) == MSG_XFERREADY;
  if (!ready) {
    Failed("the source announced no transfer");
    return false;
  }
  // Whether it worked or not, the transfer is ended and then the source disabled, in the order
  // TWAIN steps back through its states. The result is that of the transfer alone.
  bool ok = TakeImage(xfer, pictPath, writer, profile) == TWRC_XFERDONE;
  TW_PENDINGXFERS pending{};
  ToSource(DAT_PENDINGXFERS, MSG_ENDXFER, &pending);
  ToSource(DAT_USERINTERFACE, MSG_DISABLEDS, &ui);
  return ok;
}

bool Host::ScanEach(const std::string& xfer, const std::string& out, EImageFormat format, bool deflate) {
  const char* extension = format == EImageFormat::kTiff ? ".tif" : format == EImageFormat::kPnm ? ".pnm" : ".png";
  KoraDSMClearMessages();
  TW_USERINTERFACE ui{0, 0, nullptr};
  if (!Report("enable source", ToSource(DAT_USERINTERFACE, MSG_ENABLEDS, &ui), true)) return false;
  bool ready = false;
  for (long i = 0; i < KoraDSMMessageCount(); ++i) ready = ready || KoraDSMMessageAt(i) == MSG_XFERREADY;
  // Without an announcement the loop is skipped, but the source is still disabled at the end.
  bool ok = ready;
  if (!ready) Failed("the source announced no transfer");
  for (int n = 1; ok; ++n) {
    const std::string file = Numbered(out, n, extension);
    std::unique_ptr<CImageWriter> writer = CImageWriter::Make(format, deflate);
    ok = writer->Create(file);
    if (!ok) {
      Failed(writer->Error());
      break;
    }
    // Numbered like the image, so scan.tif goes with scan.pct and scan-2.tif with scan-2.pct. A
    // memory transfer makes no picture.
    ok = TakeImage(xfer, Numbered(out, n, ".pct"), *writer, {}) == TWRC_XFERDONE;
    if (ok && !writer->Finish()) {
      Failed(writer->Error());
      ok = false;
    }
    if (!ok) {
      writer->Discard();
      break;
    }
    TW_PENDINGXFERS pending{};
    // This call also fills pending.Count, which decides on another turn. The file is finished by
    // now, so it stays even if ending the transfer fails.
    ok = Report("end transfer", ToSource(DAT_PENDINGXFERS, MSG_ENDXFER, &pending), true);
    const SImageHeader& header = writer->Header();
    std::printf("%s: %u x %u pixels, %d pending\n", file.c_str(), header.width, header.height, int(pending.Count));
    if (!ok || pending.Count == 0) break;
  }
  ToSource(DAT_USERINTERFACE, MSG_DISABLEDS, &ui);
  return ok;
}

bool Host::ScanWithUI(const std::string& script, const std::string& xfer, const std::string& out, EImageFormat format,
                      bool deflate, const std::string& shots) {
  const char* extension = format == EImageFormat::kTiff ? ".tif" : format == EImageFormat::kPnm ? ".pnm" : ".png";
  std::string error, transferWhy;  // the reason of the last transfer, when it failed
  // RunUISession plays the script and calls back with the number of an image to take; the
  // callback's return code tells it how the transfer went.
  const bool ok = RunUISession(&mApp, &mSource, script, [&](int n) {
    const std::string file = Numbered(out, n, extension), pict = Numbered(out, n, ".pct");
    // Failed keeps the first reason, so an older one has to go for this transfer's to be recorded.
    mFailure.clear();
    std::unique_ptr<CImageWriter> writer = CImageWriter::Make(format, deflate);
    TW_UINT16 rc = TWRC_FAILURE;
    if (!writer->Create(file)) Failed(writer->Error());
    else rc = TakeImage(xfer, pict, *writer, {});
    if (rc == TWRC_XFERDONE && writer->Finish()) {
      std::fprintf(stderr, "kora-scan: wrote %s\n", file.c_str());
    } else if (rc == TWRC_XFERDONE) {
      Failed(writer->Error());
      rc = TWRC_FAILURE;  // the image was taken but is not the user's
    }
    if (rc != TWRC_XFERDONE) writer->Discard();
    // Each transfer overwrites this, so only the last one counts, and a cancelled one leaves it
    // empty. mFailure is then cleared because the session's own outcome decides what it holds in
    // the end.
    transferWhy = rc == TWRC_FAILURE ? mFailure : std::string();
    mFailure.clear();
    return rc;
  }, shots, &error);
  // The script's line says what went wrong; a transfer that failed says why.
  if (!ok) mFailure = transferWhy.empty() ? error : error + " (" + transferWhy + ")";
  return ok;
}

std::string Host::Numbered(const std::string& out, int n, const char* extension) {
  std::string base = out;
  size_t dot = base.rfind('.');
  // Only a dot in the last part of the path starts an extension: "a.b/scan" keeps its dot, while
  // "out/scan.tif" with n = 2 and ".png" becomes "out/scan-2.png".
  if (dot != std::string::npos && base.find('/', dot) == std::string::npos) base.erase(dot);
  if (n > 1) base += "-" + std::to_string(n);
  return base + extension;
}

TW_UINT16 Host::ToSource(TW_UINT16 DAT, TW_UINT16 MSG, void* data) {
  return DSM_Entry(&mApp, &mSource, DG_CONTROL, DAT, MSG, reinterpret_cast<TW_MEMREF>(data));
}

TW_UINT16 Host::ToImage(TW_UINT16 DAT, TW_UINT16 MSG, void* data) {
  return DSM_Entry(&mApp, &mSource, DG_IMAGE, DAT, MSG, reinterpret_cast<TW_MEMREF>(data));
}

// Reads the condition without touching mLastCondition or mFailure, for failures the caller
// expects. TWAIN clears the condition as it is read, so ask once per failed call.
TW_UINT16 Host::SourceStatus() {
  TW_STATUS status{};
  ToSource(DAT_STATUS, MSG_GET, &status);
  return status.ConditionCode;
}

void Host::Progress(TW_UINT32 rowsDone, TW_UINT32 rows, int& shown) {
  if (!mProgress) return;
  // rows must not be 0; Transfer has refused an image without rows before it gets here.
  const int percent = int(100.0 * std::min(rows, rowsDone) / rows);
  // One line for each new tenth: after 12, 19 is silent and 20 is printed. The starting -1 divides
  // to 0, so nothing appears below 10.
  if (percent / 10 == shown / 10) return;
  std::fprintf(stderr, "kora-scan: %3d %%\n", percent);
  shown = percent;
}

// Copies the image from the source's strips to the writer, row by row. The order is fixed: the
// image info makes the header, the writer gets it before any row, and the buffer is sized from the
// header's row length.
bool Host::Transfer(CImageWriter& writer, const std::vector<uint8_t>& profile) {
  TW_IMAGEINFO info{};
  if (!Report("image info", ToImage(DAT_IMAGEINFO, MSG_GET, &info), true)) return false;
  // The fields are signed and are cast to unsigned below, where a negative size would become a
  // huge one.
  if (info.ImageWidth <= 0 || info.ImageLength <= 0 || info.BitsPerPixel <= 0) {
    Failed("the source describes no image (" + std::to_string(info.ImageWidth) + " x " +
           std::to_string(info.ImageLength) + " pixels, " + std::to_string(info.BitsPerPixel) + " bits a pixel)");
    return false;
  }
  SImageHeader header;
  header.width = TW_UINT32(info.ImageWidth);
  header.height = TW_UINT32(info.ImageLength);
  header.channels = info.SamplesPerPixel == 3 ? 3 : 1;
  // 24 bits a pixel in 3 samples make 8 a sample; anything but 3 samples is taken as one channel.
  header.bitsPerSample = TW_UINT32(info.BitsPerPixel) / header.channels;
  header.xDpi = Fix32(info.XResolution);
  header.yDpi = Fix32(info.YResolution);
  header.profile = profile;
  // Only black and white needs the question. If it fails, CurrentNumber gives 0, which is not
  // TWPF_VANILLA, so zero is then taken as black.
  if (info.PixelType == TWPT_BW) header.zeroIsWhite = CurrentNumber(ICAP_PIXELFLAVOR) == TWPF_VANILLA;
  if (mLog)
    std::fprintf(stderr, "kora-scan: %u x %u pixels, %d bits a pixel, %g dpi\n", header.width, header.height,
                 info.BitsPerPixel, header.xDpi);
  if (!writer.Begin(header)) return Failed(writer.Error()), false;

  TW_SETUPMEMXFER setup{};
  if (!Report("setup memory", ToSource(DAT_SETUPMEMXFER, MSG_GET, &setup), true)) return false;
  const TW_UINT32 rowBytes = header.RowBytes();
  // Room for at least one whole row, whatever the source prefers: with 65536 preferred and rows of
  // 100000 bytes it is 100000.
  const TW_UINT32 size = std::max<TW_UINT32>(setup.Preferred, std::max<TW_UINT32>(setup.MinBufSize, rowBytes));
  std::vector<uint8_t> buffer(size);
  TW_UINT32 next = 0;  // rows go to the file in order, as they come
  int shown = -1;
  for (;;) {
    // Built anew for each strip, because the source writes its answer into it.
    TW_IMAGEMEMXFER xfer{};
    xfer.Memory.Flags = TWMF_APPOWNS | TWMF_POINTER;
    xfer.Memory.Length = size;
    xfer.Memory.TheMem = reinterpret_cast<TW_MEMREF>(buffer.data());
    const TW_UINT16 rc = ToImage(DAT_IMAGEMEMXFER, MSG_GET, &xfer);
    if (rc != TWRC_SUCCESS && rc != TWRC_XFERDONE) {
      // Kept so that TakeImage can pass on the source's own code, such as TWRC_CANCEL, instead of
      // a plain failure.
      mLastResult = rc;
      return Report("memory transfer", rc, true);
    }
    // These checks bound the reads below: the strip must start at the next row, its rows must be
    // long enough for the writer, and all must lie in the buffer. An answer without rows skips
    // them.
    if (xfer.Rows && (xfer.YOffset != next || xfer.BytesPerRow < rowBytes ||
                      size_t(xfer.Rows) * xfer.BytesPerRow > buffer.size())) {
      Failed("the source handed over rows out of order or out of its buffer");
      return false;
    }
    // Steps by the source's BytesPerRow, which may include padding. Rows beyond the announced
    // height are dropped.
    for (TW_UINT32 r = 0; r < xfer.Rows && next < header.height; ++r, ++next) {
      if (!writer.WriteRow(buffer.data() + size_t(r) * xfer.BytesPerRow)) return Failed(writer.Error()), false;
    }
    Progress(next, header.height, shown);
    // Tested after the rows are written, because the last strip comes with this code.
    if (rc == TWRC_XFERDONE) {
      if (next < header.height) {
        Failed("the source ended the image after " + std::to_string(next) + " of " + std::to_string(header.height) +
               " rows");
        return false;
      }
      mLastResult = rc;
      return true;
    }
  }
}

// The return code and the condition code the source (or the manager) keeps: in the log, and
// as the failure when the call failed.
bool Host::Report(const char* what, TW_UINT16 rc, bool askSource) {
  const bool ok = rc == TWRC_SUCCESS;
  // Success without the log makes no status call, so mLastCondition keeps its older value.
  if (ok && !mLog) return true;
  TW_STATUS status{};
  // With no source to ask, src is set to a failure so that the manager is asked instead, as it is
  // when the source does not answer.
  TW_UINT16 src = askSource && mSource.Id ? DSM_Entry(&mApp, &mSource, DG_CONTROL, DAT_STATUS, MSG_GET,
                                                      reinterpret_cast<TW_MEMREF>(&status))
                                          : TWRC_FAILURE;
  if (src != TWRC_SUCCESS)
    DSM_Entry(&mApp, nullptr, DG_CONTROL, DAT_STATUS, MSG_GET, reinterpret_cast<TW_MEMREF>(&status));
  mLastCondition = status.ConditionCode;
  std::string condition = "condition " + std::to_string(status.ConditionCode);
  if (status.ConditionCode || !ok) condition += std::string(" (") + ConditionName(status.ConditionCode) + ")";
  if (mLog) {
    std::fflush(stdout);  // the log falls between the answers it explains
    std::fprintf(stderr, "%-13s %s, %s\n", what, ReturnName(rc), condition.c_str());
  }
  if (!ok) Failed(std::string(what) + " " + ReturnName(rc) + ", " + condition);
  return ok;
}
