// What the common services need of a session in tests: a fresh root, the framework's own
// resource map open as the session layer opens it, and, when asked, a controller.
#pragma once
#include <string>

#include "CCommonRoutine.h"
#include "CIop.h"
#include "CoreFoundation/CoreFoundation.h"
#include "Dialogs.h"
#include "Resources.h"
#include "StBundleRes.h"
#include "TestRoot.h"

// Tests take the controller away to see what the services do without one.
struct CIopTestAccess {
  static void Set(CIop* iop) { CIop::sIop = iop; }
  // The layout classes of every driver window, as a session registers them.
  static void RegisterClasses(CIop* iop) {
    iop->SetRegisterClass();
    iop->SetRegisterUIClass();
  }
  // The controller's scanner, which it deletes when it goes.
  static void SetScanner(CIop* iop, CScanner* scanner) { iop->mScanner = scanner; }
};

class FrameworkSession {
 public:
  explicit FrameworkSession(bool withController = false) {
    mBundle = static_cast<CFBundleRef>(KoraBuildFrameworkBundle());
    mResources = new StBundleRes(CFSTR("com.orvin.telvane"));
    if (withController) mController = new CIop(nullptr);
    KoraAlertClearLog();
    KoraAlertSetResponder(nullptr, nullptr);
  }
  ~FrameworkSession() {
    if (mController) {
      CIopTestAccess::Set(mController);
      delete mController;
    }
    KoraAlertSetResponder(nullptr, nullptr);
    KoraDialogSetResponder(nullptr, nullptr);
    delete mResources;
    if (mBundle) CFRelease(mBundle);
  }
  FrameworkSession(const FrameworkSession&) = delete;
  FrameworkSession& operator=(const FrameworkSession&) = delete;

  const KoraTestRoot& Root() const { return mRoot; }
  bool Open() const { return StBundleRes::GetBundleRes() != -1; }

 private:
  KoraTestRoot mRoot;
  CFBundleRef mBundle = nullptr;
  StBundleRes* mResources = nullptr;
  CIop* mController = nullptr;
};

// The driver folder of the Preferences folder as a path (the local one first when asked).
inline std::string DriverFolderPath(bool localFirst) {
  short v;
  SInt32 d;
  kFindPrefDriverFolder(&v, &d, localFirst);
  char path[1024];
  KoraPathOfDir(v, d, path, sizeof path);
  return path;
}

inline std::string Text(ConstStr255Param p) { return std::string(reinterpret_cast<const char*>(p + 1), p[0]); }

// Item of a string list of the framework's resources.
inline std::string Item(short list, short index) {
  Str255 s;
  GetIndString(s, list, index);
  return Text(s);
}

// The last alert shown.
inline KoraAlertRecord LastAlert() {
  KoraAlertRecord r{};
  KoraAlertGet(KoraAlertCount() - 1, &r);
  return r;
}
