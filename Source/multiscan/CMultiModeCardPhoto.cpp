// The card-or-photo test of the multiple-document mode; until the mode comes, no document is
// taken for a card or photograph.
#include "CMultiMode.h"

unsigned char CMultiMode::CardPhotoDistinction(EColorMode, unsigned long, unsigned long, unsigned long,
                                               unsigned long, unsigned char*, unsigned char, const Rect*) {
  return 0;
}
