// The image-processing parameter file as its readers take it: the file's image handed to the
// tone engine's parameter and second-base-gamma readers and to the filters' set-up, as the
// pipeline hands them the file it read, for the model the session's window named, on a small
// image of each kind the pipeline passes.
#include <cstdint>
#include <vector>

#include "Ausm.h"
#include "CImage.h"
#include "FuzzSession.h"
#include "STADParam.h"
#include "STADTypes.h"
#include "VexaG.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzSession& session = FuzzSession::Get();
  if (!session.Shown()) return 0;
  std::vector<uint8_t> file(data, data + size);  // the readers take a writable image
  const char* product = CImage::GetDeviceName();
  const uint32_t bytes = uint32_t(file.size());
  for (uint16_t samples : {uint16_t(1), uint16_t(3)}) {
    tagSTAD_IMAGE_INFO info{};
    info.SamplesPerPixel = samples;
    info.BitsPerSample = 8;
    info.SampleByteOrder = 1;
    info.ColorOrder = 1;
    info.ImageWidth = info.ImageLength = 64;
    info.BytesPerLine = 64 * samples;
    info.XResolution = info.YResolution = 300;
    tagIPPforSTAD record{};
    uint32_t stamp = 0;
    LoadParameterOfSTAD(product, &info, &record, &stamp, bytes, file.data());
    LoadSecondBaseGammaForSTAD(product, &info, bytes, file.data());

    for (uint16_t film : {uint16_t(0), uint16_t(1)}) {
      const tagAUSM_PARAM ausm{uint8_t(film), 0, 0, 0x1000, 1, 1};
      tagAUSM_IMAGE_INFO image{64, 64u * samples, 64, 300, 300, uint8_t(samples), 8};
      if (AusmInit(file.data(), bytes, product, &ausm, &image, &image) == 0) AusmEnd();
      const uint16_t selector[3] = {film, 0, 0x1000};
      const tagVEXAG_IMAGE_INFO vexa{64, 64, 300, 300, samples, 8};
      tagVEXAG_LINE_INFO line{};
      if (VexaGInit(file.data(), bytes, product, selector, &vexa, 0, &line) == 0) VexaGEnd();
    }
  }
  return 0;
}
