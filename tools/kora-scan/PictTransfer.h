// Native and file transfers on the host's side: the picture the source made is written as a
// PICT file (512-byte header area, then the picture) and converted into an image for the output file.
#pragma once
#include <string>

#include "ReceivedImage.h"
#include "TWAIN/TWAIN.h"

// DAT_IMAGENATIVEXFER: the picture handle, written to pictPath with a header area in front.
// Both say in error what failed on the host's side, of the file ("cannot be written").
TW_UINT16 TransferNative(TW_IDENTITY* app, TW_IDENTITY* source, const std::string& pictPath, std::string& error);
// DAT_IMAGEFILEXFER with a TW_SETUPFILEXFER2 naming pictPath; the source writes the file.
TW_UINT16 TransferFile(TW_IDENTITY* app, TW_IDENTITY* source, const std::string& pictPath, std::string& error);
// The pixels of a PICT file as 8-bit RGB; false with the reason when it cannot be read.
bool PictToImage(const std::string& pictPath, SReceivedImage& image, std::string& error);
