// Compares the windows a scripted session shot with their reviewed pictures:
//
//   ui_shot_compare GOLDEN_DIR SHOTS_DIR NAME...
//
// For each NAME, SHOTS_DIR/NAME.png against GOLDEN_DIR/NAME.png; a picture that differs gets
// SHOTS_DIR/NAME-diff.png beside it, the changed pixels in red over the faded shot, and the
// run fails. NAME@TOP,LEFT,BOTTOM,RIGHT leaves that rectangle out of the comparison and of
// the golden (a text that shows where the run's files lie). With KORA_UPDATE_GOLDEN=1 the shots become the
// goldens instead.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "PngFile.h"

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: ui_shot_compare GOLDEN_DIR SHOTS_DIR NAME...\n");
    return 2;
  }
  const std::string golden = argv[1], shots = argv[2];
  const bool update = std::getenv("KORA_UPDATE_GOLDEN") != nullptr;
  int failed = 0;
  for (int i = 3; i < argc; ++i) {
    std::string name = argv[i];
    int skip[4] = {0, 0, 0, 0};
    if (const size_t at = name.find('@'); at != std::string::npos) {
      std::sscanf(name.c_str() + at + 1, "%d,%d,%d,%d", &skip[0], &skip[1], &skip[2], &skip[3]);
      name.resize(at);
    }
    const std::string shot = shots + "/" + name + ".png", reviewed = golden + "/" + name + ".png";
    KoraPngPixels picture, expected;
    if (!KoraReadPng(shot, 3, &picture)) {
      std::printf("%s: no shot %s\n", name.c_str(), shot.c_str());
      ++failed;
      continue;
    }
    if (update) {
      // What is left out is kept out of the golden too: the pixel left of it fills it.
      for (int y = std::max(skip[0], 0); y < skip[2] && uint32_t(y) < picture.height; ++y)
        for (int x = std::max(skip[1], 0); x < skip[3] && uint32_t(x) < picture.width; ++x)
          for (int c = 0; c < 3; ++c)
            picture.samples[(size_t(y) * picture.width + size_t(x)) * 3 + size_t(c)] =
                uint8_t(picture.At(uint32_t(std::max(skip[1] - 1, 0)), uint32_t(y), c));
      const bool written = KoraWritePng(reviewed, picture);
      std::printf("%s: %s\n", name.c_str(), written ? "updated" : "cannot be written");
      failed += !written;
      continue;
    }
    if (!KoraReadPng(reviewed, 3, &expected)) {
      std::printf("%s: no golden %s\n", name.c_str(), reviewed.c_str());
      ++failed;
      continue;
    }
    if (expected.width == picture.width && expected.height == picture.height)
      for (int y = std::max(skip[0], 0); y < skip[2] && uint32_t(y) < picture.height; ++y)
        for (int x = std::max(skip[1], 0); x < skip[3] && uint32_t(x) < picture.width; ++x)
          for (int c = 0; c < 3; ++c)
            picture.samples[(size_t(y) * picture.width + size_t(x)) * 3 + size_t(c)] = uint8_t(expected.At(uint32_t(x), uint32_t(y), c));
    KoraPngPixels difference;
    const size_t differing = KoraPictureDifference(expected, picture, &difference);
    if (differing == 0) {
      std::printf("%s: same\n", name.c_str());
      continue;
    }
    const std::string diff = shots + "/" + name + "-diff.png";
    KoraWritePng(diff, difference);
    std::printf("%s: %zu pixels differ (%ux%u against %ux%u); see %s\n", name.c_str(), differing, picture.width,
                picture.height, expected.width, expected.height, diff.c_str());
    ++failed;
  }
  return failed ? 1 : 0;
}
