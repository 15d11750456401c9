// What the in-process benchmarks of the framework share: a mirrored system root (BenchRoot.h)
// made the process's, the framework's bundle loaded from it, and a driver controller alive
// with the framework's resources current, for the length of the run.
#pragma once
#include <cstdlib>
#include <filesystem>
#include <string>

#include "BenchRoot.h"
#include "CIop.h"
#include "CoreFoundation/CoreFoundation.h"
#include "StBundleRes.h"

// run(root, controller) inside that scope; its answer, or 1 without a root.
template <class Run>
int KoraBenchWithController(const char* buildRoot, const char* prefix, const char* framework, const Run& run) {
  const std::string root = KoraBenchMirrorRoot(buildRoot, prefix);
  if (root.empty()) return 1;
  setenv("KORA_ROOT", root.c_str(), 1);
  CFBundleRef bundle = KoraBenchFrameworkBundle(root, framework);
  int result = 1;
  {
    StBundleRes resources(CFSTR("com.orvin.telvane"));
    CIop controller(nullptr);
    result = run(root, controller);
  }
  if (bundle) CFRelease(bundle);
  std::filesystem::remove_all(root);
  return result;
}
