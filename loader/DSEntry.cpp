/*
 * Answers TWAIN triplets for the data source: identity requests and some status requests are
 * handled here, the rest go to a framework loaded on demand. DS_Entry wraps Entry, which on the
 * first forwarded triplet prepares sIdentity, claims the one-process guard if that triplet is
 * MSG_OPENDS, runs LoadTPM and calls the table's open. File-level statics carry this state from
 * call to call. MSG_CLOSEDS, or a failed MSG_OPENDS with no session open, calls close, unloads the
 * framework and lets go of the guard, so a later triplet starts over.
 */
#include "DSEntry.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "CoreFoundation/CoreFoundation.h"
#include "DSIdentifiers.h"
#include "Dialogs.h"
#include "Folders.h"
#include "MacMemory.h"
#include "OneProcessGuard.h"
#include "StBundleRes.h"
#include "UResourceMgr.h"

namespace {

// The framework's entry table: open, close, dispatch.
struct STPMInterface {
  // The framework's "sTPM" data symbol is cast to this struct, so member order and signatures have
  // to match what the framework exports.
  long (*open)(TW_IDENTITY const&);
  long (*close)();
  TW_UINT16 (*dispatch)(TW_IDENTITY*, unsigned long, unsigned short, unsigned short, char*);
};

enum : short {
  kFrameworkNameList = 16300,
  kProductNameList = 16301,
  kAlertTextList = 16302,
  kAlertButtonList = 16303,
};

// True once the framework is loaded and opened, which a triplet other than MSG_OPENDS can also
// cause; hence the separate sSessionOpen.
bool sOpend = false;
bool sIdentityMade = false;
bool sSessionOpen = false;  // a MSG_OPENDS of this session succeeded
TW_IDENTITY sIdentity;
TW_UINT16 sLoaderCondition = TWCC_SUCCESS;  // of a refusal the loader answered itself
CFBundleRef sCoreModule = nullptr;
STPMInterface* sTPMIntf = nullptr;

// The data source bundle's resources, current for the scope.
class StDSResources {
 public:
  StDSResources() : mBundle(CFSTR(kDSBundleID)) {
    // -1 means there is no bundle resource file to select, and the current one stays.
    if (StBundleRes::GetBundleRes() != -1) UseResFile(StBundleRes::GetBundleRes());
  }

 private:
  // Declared before mBundle, so it is constructed first and destroyed last.
  StCurResFile mSaver;
  StBundleRes mBundle;
};

// A length-prefixed string into a 34-byte TWAIN field, cut to 32 characters.
void PutTwainString(char* field, const unsigned char* text) {
  size_t n = text ? text[0] : 0;
  // At most 1 + 32 bytes of the 34 are written, so the cleared field always keeps a zero after the
  // text.
  if (n > 32) n = 32;
  std::memset(field, 0, sizeof(TW_STR32));
  field[0] = char(n);
  if (n) std::memcpy(field + 1, text + 1, n);
}

// Reads the two hex digits as decimal: 0x12 prints as "12" and gives 12, not 18.
TW_UINT16 BcdByte(UInt8 b) {
  char hex[3];
  std::snprintf(hex, sizeof hex, "%02x", b);
  return TW_UINT16(std::strtol(hex, nullptr, 10));
}

bool IsTriplet(TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg) {
  return DG == dg && DAT == dat && MSG == msg;
}

bool SameField(const char* field, const char* text) {
  // The length byte is compared first, so memcmp runs only over text the field claims to hold.
  size_t n = std::strlen(text);
  return UInt8(field[0]) == n && std::memcmp(field + 1, text, n) == 0;
}

}  // namespace

void MakeIdentity(TW_IDENTITY& identity) {
  StDSResources res;
  // 'vers': u8 major (BCD), u8 minor and fix (BCD), u8 stage, u8 revision, u16 region,
  // then the short and long version strings.
  UInt8 vers[2 + 2 + 2 + 256] = {};
  // Without the resource vers stays zero: version 0.0, the default language and country, and an
  // empty Info.
  Handle h = GetResource(FOUR_CHAR("vers"), 1);
  if (h) std::memcpy(vers, *h, size_t(GetHandleSize(h)) < sizeof vers ? size_t(GetHandleSize(h)) : sizeof vers);
  UInt16 region = UInt16(vers[4] << 8 | vers[5]);
  const unsigned char* shortVersion = h && GetHandleSize(h) > 6 ? vers + 6 : nullptr;
  // The length byte sits at offset 6, so a string of 5 needs a resource of at least 12 bytes; a
  // shorter one is treated as having no string.
  if (shortVersion && 6 + 1 + size_t(shortVersion[0]) > size_t(GetHandleSize(h))) shortVersion = nullptr;

  identity.Version.MajorNum = BcdByte(vers[0]);
  identity.Version.MinorNum = BcdByte(vers[1]);
  switch (region) {
    case 1:
      identity.Version.Language = TWLG_FRN;
      identity.Version.Country = TWCY_FRANCE;
      break;
    case 3:
      identity.Version.Language = TWLG_GER;
      identity.Version.Country = TWCY_GERMANY;
      break;
    case 14:
      identity.Version.Language = TWLG_JAPANESE;
      identity.Version.Country = TWCY_JAPAN;
      break;
    default:
      identity.Version.Language = TWLG_ENG;
      identity.Version.Country = TWCY_USA;
      break;
  }
  PutTwainString(identity.Version.Info, shortVersion);
  identity.ProtocolMajor = 1;
  identity.ProtocolMinor = 9;
  identity.SupportedGroups = DG_CONTROL | DG_IMAGE;
  PutTwainString(identity.Manufacturer, reinterpret_cast<const unsigned char*>("\005ORVIN"));
  PutTwainString(identity.ProductFamily, reinterpret_cast<const unsigned char*>("\010Lumiform"));
  Str255 product;
  GetIndString(product, kProductNameList, 1);
  PutTwainString(identity.ProductName, product);
}

// Builds the framework's path from a resource name and the local Frameworks folder, then looks up
// its table. A failure can leave sCoreModule set, so the caller runs UnloadTPM after an error too.
OSErr LoadTPM() {
  StDSResources res;
  SInt16 v;
  SInt32 d;
  OSErr err = FindFolder(kLocalDomain, kFrameworksFolderType, kDontCreateFolder, &v, &d);
  if (err != noErr) return err;

  Str255 base;
  GetIndString(base, kFrameworkNameList, 1);
  static const char kExt[] = ".framework";
  // Str63 holds 63 characters and the extension takes 10, so a base name of up to 53 passes.
  if (base[0] == 0 || base[0] + sizeof kExt - 1 > 63) return fnfErr;
  Str63 name;
  name[0] = UInt8(base[0] + sizeof kExt - 1);
  std::memcpy(name + 1, base + 1, base[0]);
  std::memcpy(name + 1 + base[0], kExt, sizeof kExt - 1);

  FSSpec spec;
  FSRef ref;
  UInt8 path[512];
  if (FSMakeFSSpec(v, d, name, &spec) != noErr || FSpMakeFSRef(&spec, &ref) != noErr ||
      FSRefMakePath(&ref, path, sizeof path) != noErr)
    return fnfErr;

  CFStringRef str = CFStringCreateWithCString(nullptr, reinterpret_cast<char*>(path), CFStringGetSystemEncoding());
  CFURLRef url = str ? CFURLCreateWithFileSystemPath(nullptr, str, kCFURLPOSIXPathStyle, false) : nullptr;
  sCoreModule = url ? CFBundleCreate(nullptr, url) : nullptr;
  if (sCoreModule && CFBundleLoadExecutable(sCoreModule))
    sTPMIntf = static_cast<STPMInterface*>(CFBundleGetDataPointerForName(sCoreModule, CFSTR("sTPM")));
  else
    sTPMIntf = nullptr;
  if (url) CFRelease(url);
  if (str) CFRelease(str);
  return sTPMIntf ? noErr : fnfErr;
}

// The table lives inside the loaded module, so sTPMIntf is cleared with it and must not be kept
// elsewhere. Harmless to repeat, as both pointers end up null.
void UnloadTPM() {
  if (sCoreModule) {
    CFBundleUnloadExecutable(sCoreModule);
    CFRelease(sCoreModule);
  }
  sCoreModule = nullptr;
  sTPMIntf = nullptr;
}

// The button text comes from the current resource file, so the caller keeps a StDSResources in
// scope, as Entry does.
void ShowAlertDialogMessage(const unsigned char* message, const unsigned char* explanation, short alertType,
                            unsigned short) {
  Str255 button;
  GetIndString(button, kAlertButtonList, 1);
  AlertStdAlertParamRec param = {};
  param.movable = false;
  param.helpButton = false;
  param.filterProc = NewModalFilterUPP(StdFilterProc);
  param.defaultText = button;
  param.cancelText = button[0] == 0 ? button : nullptr;
  param.otherText = nullptr;
  param.defaultButton = kAlertStdAlertOKButton;
  param.cancelButton = button[0] == 0 ? kAlertStdAlertCancelButton : 0;
  param.position = kWindowAlertPositionParentWindowScreen;
  DialogItemIndex hit;
  // An empty explanation is passed as null.
  StandardAlert(alertType, message, explanation && explanation[0] ? explanation : nullptr, &param, &hit);
  DisposeModalFilterUPP(param.filterProc);
}

// False only when all three fields match exactly, length and case included.
bool CheckIndentity(TW_IDENTITY& identity) {
  return !(SameField(identity.Manufacturer, "Apple Computer") && SameField(identity.ProductFamily, "Direct-Connect") &&
           SameField(identity.ProductName, "TWAINBridge"));
}

static TW_UINT16 Entry(TW_IDENTITY* pOrigin, TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG, TW_MEMREF pData) {
  const bool status = IsTriplet(DG, DAT, MSG, DG_CONTROL, DAT_STATUS, MSG_GET);
  // A refusal the loader made itself is the next status, once, before the framework's.
  if (status && sLoaderCondition != TWCC_SUCCESS) {
    if (!pData) return TWRC_FAILURE;
    reinterpret_cast<TW_STATUS*>(pData)->ConditionCode = sLoaderCondition;
    sLoaderCondition = TWCC_SUCCESS;
    return TWRC_SUCCESS;
  }
  // Any other triplet discards the pending condition, so a status request only reports on the call
  // just before it.
  sLoaderCondition = TWCC_SUCCESS;
  // After a refused MSG_OPENDS the tail below has cleared sOpend, so the host's status request
  // ends here and reads TWCC_MAXCONNECTIONS without loading the framework.
  if (!sOpend && status) {
    if (pData) reinterpret_cast<TW_STATUS*>(pData)->ConditionCode = TWCC_MAXCONNECTIONS;
    return TWRC_SUCCESS;
  }
  if (IsTriplet(DG, DAT, MSG, DG_CONTROL, DAT_IDENTITY, MSG_GET)) {
    if (!pData) {
      sLoaderCondition = TWCC_BADVALUE;
      return TWRC_FAILURE;
    }
    auto* id = reinterpret_cast<TW_IDENTITY*>(pData);
    MakeIdentity(*id);
    // Kept for the later open call, which then need not build it again.
    sIdentity = *id;
    sIdentityMade = true;
    return TWRC_SUCCESS;
  }

  bool openDS = IsTriplet(DG, DAT, MSG, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS);
  bool closeDS = IsTriplet(DG, DAT, MSG, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS);
  TW_UINT16 result = TWRC_SUCCESS;
  OSErr error = noErr;
  if (!sOpend) {
    if (!sIdentityMade) {
      std::memset(&sIdentity, 0, sizeof sIdentity);
      MakeIdentity(sIdentity);
      // Only MSG_OPENDS carries an identity: the Id the manager gave the source.
      if (openDS && pData) std::memcpy(&sIdentity.Id, pData, sizeof sIdentity.Id);
    }
    // Only MSG_OPENDS claims the guard. A live holder in another process gives -1, which skips
    // LoadTPM and matches neither alert case below, so the refusal is silent.
    if (openDS && CreateSharedMemory() && !IsUnusedLumiform()) error = -1;
    if (error == noErr) error = LoadTPM();
    if (error == memFullErr || error == fnfErr) {
      StDSResources res;
      Str255 message, explanation;
      // Entry 1 is the memory message with entry 2 as its explanation; entry 3 is the message for
      // a framework that was not found and has none.
      GetIndString(message, kAlertTextList, error == memFullErr ? 1 : 3);
      explanation[0] = 0;
      if (error == memFullErr) GetIndString(explanation, kAlertTextList, 2);
      ShowAlertDialogMessage(message, explanation, kAlertStopAlert, 0);
    }
    if (error != noErr) {
      result = TWRC_FAILURE;
      if (!openDS) {
        // Not started: the next call, normally MSG_OPENDS, tries again.
        UnloadTPM();
        return result;
      }
    } else {
      sTPMIntf->open(sIdentity);
    }
    // Set even after a failed MSG_OPENDS, so that the closing tail below does the unloading.
    sOpend = true;
  }
  // After an error nothing is dispatched and result stays TWRC_FAILURE.
  if (sTPMIntf && error == noErr) result = sTPMIntf->dispatch(pOrigin, DG, DAT, MSG, pData);
  if (openDS && result == TWRC_SUCCESS) sSessionOpen = true;

  // A refused MSG_OPENDS inside a session that is still open must not end that session.
  bool closingTail = closeDS || (openDS && result != TWRC_SUCCESS && !sSessionOpen);
  if (closingTail) {
    if (sOpend) {
      sOpend = false;
      sSessionOpen = false;
      // close is code inside the module, so it must run before UnloadTPM.
      if (sTPMIntf) sTPMIntf->close();
      UnloadTPM();
    }
    // Outside the sOpend test, so the guard is let go in either case.
    DeleteSharedMemory();
  }
  return result;
}

// Called from the host through a C interface, so no exception may leave it; each becomes
// TWRC_FAILURE.
TW_UINT16 DS_Entry(TW_IDENTITY* pOrigin, TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG, TW_MEMREF pData) {
  try {
    return Entry(pOrigin, DG, DAT, MSG, pData);
  } catch (...) {
    return TWRC_FAILURE;
  }
}
