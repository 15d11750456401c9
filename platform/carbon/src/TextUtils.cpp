/*
 * Compares text with only a to z folded to capitals: CompareText orders two byte runs, EqualString
 * matches two Pascal strings.
 */
#include "TextUtils.h"

namespace {

int Primary(UInt8 c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; }

int Sign(int v) { return v < 0 ? -1 : v > 0 ? 1 : 0; }

}  // namespace

extern "C" SInt16 CompareText(const void* aPtr, const void* bPtr, SInt16 aLen, SInt16 bLen, Handle) {
  const UInt8* a = static_cast<const UInt8*>(aPtr);
  const UInt8* b = static_cast<const UInt8*>(bPtr);
  int na = a && aLen > 0 ? aLen : 0, nb = b && bLen > 0 ? bLen : 0;
  int n = na < nb ? na : nb;
  for (int i = 0; i < n; ++i)
    if (int d = Primary(a[i]) - Primary(b[i])) return SInt16(Sign(d));
  if (na != nb) return na < nb ? -1 : 1;
  // Raw bytes decide only when the folded text and the lengths agree, so "A" sorts before "a"
  // instead of equal to it.
  for (int i = 0; i < n; ++i)
    if (int d = int(a[i]) - int(b[i])) return SInt16(Sign(d));
  return 0;
}

extern "C" Boolean EqualString(ConstStr255Param a, ConstStr255Param b, Boolean caseSensitive, Boolean) {
  if (!a || !b) return a == b;
  if (a[0] != b[0]) return false;
  for (int i = 1; i <= a[0]; ++i) {
    const int ca = caseSensitive ? a[i] : Primary(a[i]), cb = caseSensitive ? b[i] : Primary(b[i]);
    if (ca != cb) return false;
  }
  return true;
}
