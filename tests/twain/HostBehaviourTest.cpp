/*
 * Checks how tpm::IsPermitted changes its answers with the application that is calling. A test
 * puts a made-up identity in the global tpm::sAppIdentity, asks its questions, and compares the
 * answers with fixed expectations. Most questions go without an argument and come back as one
 * string of 0s and 1s; pixel inversion and late capability sets depend on an argument and are
 * asked singly. The identity, like the simulated system version, is shared state, so a test has to
 * put it back before the next one asks.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Gestalt.h"
#include "tpm.h"

namespace {

// A TW_STR32 field: length-prefixed, or zero-terminated from its first byte when asked.
void SetField(char* field, const std::string& text, bool zeroTerminated = false) {
  // Clearing the whole field also supplies the terminator in the zero-terminated form. The text
  // must be at least one byte shorter than the field, since its length is not checked here.
  std::memset(field, 0, sizeof(TW_STR32));
  if (zeroTerminated) {
    std::memcpy(field, text.data(), text.size());
    return;
  }
  // "Adobe" is stored as the byte 5 followed by its five letters.
  field[0] = char(text.size());
  std::memcpy(field + 1, text.data(), text.size());
}

// Installs an identity for the length of a scope. The destructor leaves a blank identity, not the
// previous one, so two of these must not overlap. Answers() is static because it reads whatever
// identity is installed, including none.
class Host {
 public:
  Host(const std::string& manufacturer, const std::string& family, const std::string& product,
       bool zeroTerminated = false) {
    TW_IDENTITY id{};
    SetField(id.Manufacturer, manufacturer, zeroTerminated);
    SetField(id.ProductFamily, family, zeroTerminated);
    SetField(id.ProductName, product, zeroTerminated);
    tpm::sAppIdentity = id;
  }
  ~Host() { tpm::sAppIdentity = TW_IDENTITY{}; }
  // The answers to questions 0 to 18, without arguments, as a row of 0s and 1s.
  static std::string Answers() {
    std::string s;
    // The character at index q answers question q: "1000100000000000000" means yes to 0 and 4
    // only.
    for (int q = 0; q <= 18; ++q) s += tpm::IsPermitted(ETwainAskMode(q), nullptr) ? '1' : '0';
    return s;
  }
};

// The argument is two adjacent 16-bit values, pixel type first, then flavor.
bool Invert(TW_UINT16 pixelType, TW_UINT16 flavor) {
  TW_UINT16 arg[2] = {pixelType, flavor};
  return tpm::IsPermitted(kAskInvertPixels, arg);
}

TEST(HostBehaviour, EveryKnownHostAnswersItsQuestions) {
  struct Row {
    const char* row;
    const char* manufacturer;
    const char* family;
    const char* product;
    bool zeroTerminated;
    const char* answers;  // questions 0 to 18
  };
  // A repeated letter means another spelling or string form that must give the same answers: the
  // second J row is zero-terminated, the first length-prefixed.
  const Row rows[] = {
      {"A", "Apple Computer", "Direct-Connect", "TWAINBridge", false, "0000101000000000000"},
      {"B", "Apple Computer, Inc.", "Direct-Connect", "Image Capture", false, "1000000000000000000"},
      {"C", "Apple", "Image Capture", "Image Capture TWAIN", false, "1000001000000000000"},
      {"D", "Anyone", "Caere ScanLib", "Anything", false, "1100100000000000010"},
      {"E", "Working Group", "Direct-Connect", "Sample Application", false, "1100101000000000010"},
      {"F", "Orvin", "Console", "Vistrana Console", false, "1010100000000000000"},
      {"G", "Adobe", "Photoshop", "Adobe Photoshop", false, "1001000100000000000"},
      {"G", "Adobe Systems, Inc.", "Photoshop", "Adobe Photoshop", false, "1001000100000000000"},
      {"H", "Microsoft Corporation", "Office", "Word", false, "1000110000000000000"},
      {"J", "Adobe Systems", "Acrobat", "Adobe Acrobat 7.0", false, "1000101000000000000"},
      {"J", "Adobe Systems", "Acrobat", "Acrobat Professional", true, "1000101000000000000"},
      {"K", "Adobe", "Acrobat", "Adobe", true, "1000101000000001000"},
      {"L", "Paradigm Development Corporation", "Adobe PageMaker", "PageMaker 7.0", false, "1000101000000000000"},
      {"M", "Working Group", "Imaging", "PhotoStudio", false, "1000100000000100000"},
      {"N", "Macromedia", "Fireworks", "Macromedia Fireworks MX 2004", false, "1000100000000010000"},
      {"P", "Adobe Systems, Inc.", "Adobe", "ImageReady", false, "1001000100000000100"},
      {"Q", "Panasonic", "Direct-Connect", "YomiTwainProxy", false, "1000100000000000000"},
      {"R", "A.I.SOFT,INC.", "OCR", "\x93\xC7\x82\xF1\x64\x65\x21\x21\x83\x52\x83\x52", false, "1000100000000000001"},
      // Near misses: only the first five letters of "Microsoft"; a case difference.
      {"-", "Micro", "Office", "Word", false, "1000100000000000000"},
      {"-", "adobe", "Photoshop", "Photoshop", false, "1000100000000000000"},
  };
  for (const Row& r : rows) {
    // Made anew for each row, so the identity is blank again once the loop ends, which the check
    // after it needs.
    Host host(r.manufacturer, r.family, r.product, r.zeroTerminated);
    EXPECT_EQ(Host::Answers(), r.answers) << "row " << r.row << " " << r.manufacturer;
  }
  // Before a host is known, and after it has gone: only questions 0 and 4 hold.
  EXPECT_EQ(Host::Answers(), "1000100000000000000");
  // 19 is the first number past the last question.
  EXPECT_FALSE(tpm::IsPermitted(ETwainAskMode(19), nullptr));
}

TEST(HostBehaviour, PixelInversionAndLateSetsFollowTheirArguments) {
  {
    Host ordinary("Someone", "Something", "Scan App");
    EXPECT_TRUE(Invert(TWPT_BW, TWPF_CHOCOLATE));
    EXPECT_FALSE(Invert(TWPT_BW, TWPF_VANILLA));
    EXPECT_TRUE(Invert(TWPT_GRAY, TWPF_VANILLA));
    EXPECT_FALSE(Invert(TWPT_GRAY, TWPF_CHOCOLATE));
    EXPECT_FALSE(Invert(TWPT_RGB, TWPF_VANILLA));
    EXPECT_FALSE(tpm::IsPermitted(kAskInvertPixels, nullptr));
    TW_UINT16 cap = ICAP_PIXELFLAVOR;
    EXPECT_FALSE(tpm::IsPermitted(kAskSetOutsideState4, &cap));
  }
  {
    // Line art is swapped for this host compared with the ordinary one.
    Host proxy("Panasonic", "Direct-Connect", "YomiTwainProxy");
    EXPECT_FALSE(Invert(TWPT_BW, TWPF_CHOCOLATE));
    EXPECT_TRUE(Invert(TWPT_BW, TWPF_VANILLA));
  }
  {
    Host microsoft("Microsoft", "Office", "Word");
    // Here grey is swapped instead.
    EXPECT_FALSE(Invert(TWPT_GRAY, TWPF_VANILLA));
    EXPECT_TRUE(Invert(TWPT_GRAY, TWPF_CHOCOLATE));
    TW_UINT16 cap = ICAP_PIXELFLAVOR;
    EXPECT_TRUE(tpm::IsPermitted(kAskSetOutsideState4, &cap));
    // The permission depends on which capability is named, not on the host alone.
    cap = ICAP_XRESOLUTION;
    EXPECT_FALSE(tpm::IsPermitted(kAskSetOutsideState4, &cap));
    EXPECT_FALSE(tpm::IsPermitted(kAskSetOutsideState4, nullptr));
  }
  {
    // The system's own hosts take vanilla line art the other way on systems before 10.3.
    Host bridge("Apple Computer", "Direct-Connect", "TWAINBridge");
    EXPECT_TRUE(Invert(TWPT_BW, TWPF_CHOCOLATE));
    // 0x102F is the value just below 0x1030, which stands for 10.3.0, so the two settings test
    // both sides of the limit. The same host object serves for both.
    KoraGestaltSet(gestaltSystemVersion, 0x102F);
    EXPECT_TRUE(Invert(TWPT_BW, TWPF_VANILLA));
    EXPECT_FALSE(Invert(TWPT_BW, TWPF_CHOCOLATE));
    KoraGestaltSet(gestaltSystemVersion, 0x1030);
    EXPECT_FALSE(Invert(TWPT_BW, TWPF_VANILLA));
    // Host's destructor does not touch the system version, so it is set here by hand.
    KoraGestaltSet(gestaltSystemVersion, 0x1049);
  }
}

TEST(HostBehaviour, FieldsAreReadNoFurtherThanTheirOwnBytes) {
  // A length byte larger than the field, and no zero anywhere in it.
  TW_IDENTITY id{};
  // Written directly because SetField would leave zeros after the text and a true length byte.
  std::memset(id.Manufacturer, 'A', sizeof id.Manufacturer);
  id.Manufacturer[0] = char(200);
  // The first byte, 'x', also reads as a length of 120, again more than the field holds.
  std::memset(id.ProductName, 'x', sizeof id.ProductName);
  tpm::sAppIdentity = id;
  // The same answers as with no known host.
  EXPECT_EQ(Host::Answers(), "1000100000000000000");
  tpm::sAppIdentity = TW_IDENTITY{};
}

}  // namespace
