// A system root for a benchmark: the build's root mirrored into a temporary folder, with real
// folders and linked files, so a run writes nothing into the build.
#pragma once
#include <stdlib.h>

#include <filesystem>
#include <string>

inline std::string KoraBenchMirrorRoot(const char* buildRoot, const char* prefix) {
  namespace fs = std::filesystem;
  std::string path = (fs::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
  if (!mkdtemp(path.data())) return "";
  const fs::path from = buildRoot;
  for (const auto& entry : fs::recursive_directory_iterator(from)) {
    const fs::path to = fs::path(path) / entry.path().lexically_relative(from);
    if (entry.is_symlink())
      fs::create_symlink(fs::canonical(entry.path()), to);
    else if (entry.is_directory())
      fs::create_directories(to);
    else
      fs::create_symlink(entry.path(), to);
  }
  return path;
}
