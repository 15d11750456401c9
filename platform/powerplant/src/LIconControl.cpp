/*
 * Reads an icon ID from the stream after the base class has read its part.
 */
#include "LIconControl.h"

#include "LStream.h"

LIconControl::LIconControl(LStream* stream, ClassIDT impID) : LControlPane(stream, impID, kControlKindIcon) {
  *stream >> mIconID;
}
