// A fresh system root for one test: a temporary folder into which the built bundles and the
// local domain's data are mirrored (real folders, files linked), with an empty user domain and
// temporary folder of its own, and KORA_ROOT pointing at it for the test's life.
#pragma once
#include <string>

#include "TWAIN/TWAIN.h"

class KoraTestRoot {
 public:
  explicit KoraTestRoot(bool withFramework = true);
  ~KoraTestRoot();
  KoraTestRoot(const KoraTestRoot&) = delete;
  KoraTestRoot& operator=(const KoraTestRoot&) = delete;

  const std::string& Path() const { return mPath; }
  std::string DataSourcePath() const;
  void InstallFramework();
  void RemoveFramework();

  static std::string BuildRoot();  // where the build laid the system root out
  static std::string SourceDir();  // the repository, for test data

 private:
  std::string mPath;
};

// The data source bundle of a root, loaded through the bundle stand-in, with its entry.
class KoraDataSourceBundle {
 public:
  explicit KoraDataSourceBundle(const std::string& bundlePath);
  ~KoraDataSourceBundle();
  bool Loaded() const { return mEntry != nullptr; }
  TW_UINT16 Call(TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG, void* data, TW_IDENTITY* origin = nullptr);
  TW_UINT16 Status();  // DAT_STATUS: the condition code the source hands out once

 private:
  void* mBundle = nullptr;
  DSENTRYPROC mEntry = nullptr;
  TW_IDENTITY mApp{};
};

// The build's own framework bundle, made known by its identifier so that the framework's
// resources are found without loading it; bundles stay known for the life of the process.
// The caller releases it.
void* KoraBuildFrameworkBundle();
// Whether the framework's executable is loaded in this process.
bool KoraFrameworkLoaded();
// A length-prefixed TWAIN string as text.
std::string KoraTwainText(const char* field);
// A length-prefixed copy of a text, valid until eight more are made.
const unsigned char* KoraPString(const char* text);
// The POSIX path of the desktop folder of the system disk, made when missing; empty when it
// cannot be.
std::string KoraDesktopFolder();
// Writes a silent 8 kHz, 8-bit mono WAVE file of the given length.
void KoraWriteSilentSound(const std::string& path, double seconds);
