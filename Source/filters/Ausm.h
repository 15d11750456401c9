// The advanced unsharp mask: sharpening by an amount that follows the local contrast, after an
// optional edge-preserving smoothing, with both stages and their curves from a parameter set of
// the image-processing parameter file. See Ausm.cpp for the method.
#pragma once
#include <cstdint>

// An image or a band.
struct tagAUSM_IMAGE_INFO {
  uint32_t width;
  uint32_t rowBytes;
  uint32_t lines;
  uint32_t xResolution;  // dpi; x and y are equal
  uint32_t yResolution;
  uint8_t samplesPerPixel;  // 1 grey, 3 RGB interleaved
  uint8_t bitsPerSample;    // 8 or 16 (16-bit samples in the machine's byte order)
};

// What the caller asks for; it chooses the parameter set.
struct tagAUSM_PARAM {
  uint8_t filmFlag;       // 0 or 1
  uint8_t filmKind;       // 0 to 2
  uint8_t filmOption;     // 0 or 1
  uint16_t documentType;  // the tone engine's code; only the upper four bits count
  uint16_t usmOption;     // 0 or 1
  uint16_t selector;
};

struct tagSEEP_POINT {
  double x;  // normalised grey-level difference 0..1
  double y;  // weight fraction 0..1
};

// The smoothing stage.
struct tagSEEP_DATA {
  uint32_t on;
  double radius;
  uint32_t pointSet;
  tagSEEP_POINT point[5];
  uint8_t weight[766];  // by a sum of three 8-bit differences: percent
};

// One channel's curve from local contrast to a signed amount in percent.
struct tagDOSAGE_DATA {
  uint32_t p0;  // smoothing amount 0..100
  double t0;    // levels in 8-bit grey-level units
  uint32_t p1;  // always 0
  double t1;
  uint32_t p2;  // sharpening amount 0..400
  double t2;
  int32_t dosage[6121];
};

// The sharpening stage.
struct tagAUSM_DATA {
  uint32_t on;
  double radius;
  uint32_t mode;              // 0 the disc and the ring, else the two four-point filters
  tagDOSAGE_DATA dosage[3];   // red, green (also grey), blue
};

struct SeepAusmData {
  tagSEEP_DATA seep;
  tagAUSM_DATA ausm;
  uint32_t stamp;  // the product entry's time stamp
};

// One image: AusmInit with the whole image, then AusmExec with bands (0 lines to flush) until
// the output has as many lines as the image, then AusmEnd.
uint16_t AusmInit(void* paramBuffer, uint32_t paramSize, const char* productId, const tagAUSM_PARAM* param,
                  const tagAUSM_IMAGE_INFO* srcInfo, const tagAUSM_IMAGE_INFO* dstInfo);
// srcInfo and dstInfo may be one record. In function type 3 the source rows are overwritten.
uint16_t AusmExec(void* srcBuffer, uint32_t srcSize, const tagAUSM_IMAGE_INFO* srcInfo, void* dstBuffer,
                  uint32_t dstSize, tagAUSM_IMAGE_INFO* dstInfo);
uint16_t AusmEnd();
// Mode 1 reads the parameter set into data, 0 writes data back into the buffer, 2 reads only
// the point set at data's point-set index.
uint16_t AusmParamAccess(SeepAusmData* data, const tagAUSM_IMAGE_INFO* imageInfo, const tagAUSM_PARAM* param,
                         const char* productId, void* paramBuffer, uint32_t paramSize, uint16_t mode);

enum : uint16_t {
  kAusmBadBuffer = 16,
  kAusmNoWidth = 32,
  kAusmShortRows = 33,
  kAusmBadLines = 34,
  kAusmNoXResolution = 35,
  kAusmNoYResolution = 36,
  kAusmResolutionsDiffer = 37,
  kAusmBadSamples = 38,
  kAusmBadBits = 39,
  kAusmBadFilmFlag = 48,
  kAusmBadFilmKind = 49,
  kAusmBadFilmOption = 50,
  kAusmBadOption = 51,
  kAusmBadDocumentType = 52,
  kAusmNoMemory = 224,
  kAusmBadState = 240,
  kAusmForeignRecord = 241,
};
