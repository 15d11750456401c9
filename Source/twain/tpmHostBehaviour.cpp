// The host behaviour questions, answered afresh at every call from the identity the host gave
// at MSG_OPENDS. The known hosts are rows A to R below; each names the identity fields it
// compares, and how. Fields are length-prefixed TW_STR32 texts, read no further than the
// field itself, whatever their length byte says.
#include <algorithm>
#include <cstring>
#include <string>

#include "Gestalt.h"
#include "TextUtils.h"
#include "tpm.h"

namespace tpm {

namespace {

enum EHostRow { kRowA, kRowB, kRowC, kRowD, kRowE, kRowF, kRowG, kRowH, kRowJ, kRowK, kRowL, kRowM, kRowN, kRowP, kRowQ, kRowR };

enum ECompare {
  kAny,           // not looked at
  kEquals,        // the whole text, localized comparison
  kBeginsWith,    // the first characters, byte for byte
  kZeroEquals,    // read as a zero-terminated text from the first byte, localized comparison
  kZeroContains,  // the same reading contains the text at some position
};

struct SField {
  ECompare how;
  const char* text;
  const char* alternative;  // a second text that also matches, or null
};

struct SHostRow {
  SField manufacturer;
  SField family;
  SField product;
};

constexpr SField kNone = {kAny, nullptr, nullptr};
constexpr SField Is(const char* t, const char* alt = nullptr) { return {kEquals, t, alt}; }

// Row R's product name is a Shift-JIS text.
const SHostRow kHosts[] = {
    /* A */ {Is("Apple Computer"), Is("Direct-Connect"), Is("TWAINBridge")},
    /* B */ {Is("Apple Computer, Inc."), Is("Direct-Connect"), Is("Image Capture")},
    /* C */ {Is("Apple"), Is("Image Capture"), Is("Image Capture TWAIN")},
    /* D */ {kNone, Is("Caere ScanLib"), kNone},
    /* E */ {Is("Working Group"), Is("Direct-Connect"), Is("Sample Application")},
    /* F */ {Is("Orvin"), kNone, Is("Vistrana Console")},
    /* G */ {Is("Adobe", "Adobe Systems, Inc."), kNone, kNone},
    /* H */ {{kBeginsWith, "Microsoft", nullptr}, kNone, kNone},
    /* J */ {{kZeroContains, "Adobe", nullptr}, kNone, {kZeroContains, "Acrobat", nullptr}},
    /* K */ {{kZeroEquals, "Adobe", nullptr}, kNone, {kZeroEquals, "Adobe", nullptr}},
    /* L */ {Is("Paradigm Development Corporation"), Is("Adobe PageMaker"), kNone},
    /* M */ {Is("Working Group"), kNone, Is("PhotoStudio")},
    /* N */ {kNone, kNone, {kBeginsWith, "Macromedia Fireworks MX", nullptr}},
    /* P */ {Is("Adobe Systems, Inc."), kNone, Is("ImageReady")},
    /* Q */ {Is("Panasonic"), Is("Direct-Connect"), Is("YomiTwainProxy")},
    /* R */ {Is("A.I.SOFT,INC."), Is("OCR"), Is("\x93\xC7\x82\xF1\x64\x65\x21\x21\x83\x52\x83\x52")},
};
static_assert(sizeof kHosts / sizeof kHosts[0] == kRowR + 1, "one row a known host");

constexpr size_t kFieldSize = sizeof(TW_STR32);

bool Localized(const char* a, size_t na, const char* b, size_t nb) {
  return CompareText(a, b, SInt16(na), SInt16(nb), nullptr) == 0;
}

bool FieldMatches(const char* field, const SField& f, const char* text) {
  size_t n = std::strlen(text);
  // The length-prefixed reading: never past the field.
  size_t len = std::min<size_t>(static_cast<unsigned char>(field[0]), kFieldSize - 1);
  // The zero-terminated reading, from the length byte on, up to the first zero in the field.
  size_t zlen = strnlen(field, kFieldSize);
  switch (f.how) {
    case kAny:
      return true;
    case kEquals:
      return Localized(field + 1, len, text, n);
    case kBeginsWith:
      return len >= n && std::memcmp(field + 1, text, n) == 0;
    case kZeroEquals:
      return Localized(field, zlen, text, n);
    case kZeroContains:
      for (size_t i = 0; i + n <= zlen; ++i)
        if (Localized(field + i, n, text, n)) return true;
      return false;
  }
  return false;
}

bool Matches(const char* field, const SField& f) {
  if (f.how == kAny) return true;
  return FieldMatches(field, f, f.text) || (f.alternative && FieldMatches(field, f, f.alternative));
}

bool IsHost(const TW_IDENTITY& id, const SHostRow& r) {
  return Matches(id.Manufacturer, r.manufacturer) && Matches(id.ProductFamily, r.family) &&
         Matches(id.ProductName, r.product);
}
bool IsHost(const TW_IDENTITY& id, EHostRow row) { return IsHost(id, kHosts[row]); }

// No known host inverts the threshold; a test names one by its product to reach that road.
std::string sInvertThresholdHost;

bool OlderThan103() {
  SInt32 version = 0;
  return Gestalt(gestaltSystemVersion, &version) == noErr && version <= 0x102F;
}

// Question 9: whether the pixels of the image are handed over inverted.
bool InvertPixels(const TW_IDENTITY& id, const void* argument) {
  if (!argument) return false;
  TW_UINT16 pair[2];
  std::memcpy(pair, argument, sizeof pair);
  TW_UINT16 pixelType = pair[0], flavor = pair[1];
  if (pixelType == TWPT_GRAY) return flavor == (IsHost(id, kRowH) ? TWPF_CHOCOLATE : TWPF_VANILLA);
  if (pixelType != TWPT_BW) return false;
  bool vanillaMeansInvert =
      IsHost(id, kRowQ) || ((IsHost(id, kRowA) || IsHost(id, kRowB) || IsHost(id, kRowC)) && OlderThan103());
  return flavor == (vanillaMeansInvert ? TWPF_VANILLA : TWPF_CHOCOLATE);
}

}  // namespace

bool IsPermitted(ETwainAskMode question, void* argument) {
  TW_IDENTITY id;
  GetAppIdentity(id);
  switch (question) {
    case kAskNotTwainBridge:
      return !IsHost(id, kRowA);
    case kAskOmniPage:
    case kAskShowFloatingWindows:
      return IsHost(id, kRowD) || IsHost(id, kRowE);
    case kAskCompanionConsole:
      return IsHost(id, kRowF);
    case kAskAdobe:
    case kAskAdobeWindows:
      return IsHost(id, kRowG);
    case kAskNotAdobeNorImageCapture:
      return !IsHost(id, kRowG) && !IsHost(id, kRowB) && !IsHost(id, kRowC);
    case kAskEvenRowBytes:
      return IsHost(id, kRowH);
    case kAskRepeatEmptyMemXfer:
      return IsHost(id, kRowE) || IsHost(id, kRowK) || IsHost(id, kRowJ) || IsHost(id, kRowL) ||
             IsHost(id, kRowC) || IsHost(id, kRowA);
    case kAskInvertPixels:
      return InvertPixels(id, argument);
    case kAskSetOutsideState4: {
      if (!argument || !IsHost(id, kRowH)) return false;
      TW_UINT16 cap;
      std::memcpy(&cap, argument, sizeof cap);
      return cap == ICAP_PIXELFLAVOR;
    }
    case kAskGrey16RowByRow:
      return IsHost(id, kRowM);
    case kAskHostResFileFirst:
      return IsHost(id, kRowN);
    case kAskAcrobatPro:
      return IsHost(id, kRowK);
    case kAskImageReady:
      return IsHost(id, kRowP);
    case kAskInsertResMapBelowApp:
      return IsHost(id, kRowR);
    case kAskInvertThreshold:
      return !sInvertThresholdHost.empty() && IsHost(id, {kNone, kNone, Is(sInvertThresholdHost.c_str())});
    case kAskForceEventLoop:
    case kAskUnused12:
      return false;
  }
  return false;
}

void SetInvertThresholdHost(const char* productName) { sInvertThresholdHost = productName ? productName : ""; }

}  // namespace tpm
