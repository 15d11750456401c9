// iccmake: writes a matrix-and-curve RGB colour profile, or a CMYK one, with Little CMS.
//
//   iccmake CLASS "DESCRIPTION" OUT srgb | cmyk | PRIMARIES WHITE GAMMA  [v4]
//     CLASS       mntr (display), scnr (scanner) or prtr (printer)
//     srgb        the sRGB primaries, white point and curve
//     cmyk        a CMYK device space (a small table to Lab), for profiles a search leaves out
//     PRIMARIES   rx ry gx gy bx by (chromaticities), WHITE wx wy, GAMMA one exponent
//     v4          a version 4 header; else version 2
//
// The header's creation date is fixed so that the same description gives the same file.
#include <lcms2.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

[[noreturn]] void Fail(const char* why) {
  std::fprintf(stderr, "iccmake: %s\n", why);
  std::exit(1);
}

double Arg(char** argv, int i) {
  char* end = nullptr;
  const double v = std::strtod(argv[i], &end);
  if (*end) Fail("not a number");
  return v;
}

}  // namespace

int main(int argc, char** argv) {
  const bool v4 = argc > 1 && std::strcmp(argv[argc - 1], "v4") == 0;
  if (v4) --argc;
  if (argc != 5 && argc != 13) {
    std::fprintf(stderr, "usage: iccmake CLASS DESCRIPTION OUT srgb | cmyk | rx ry gx gy bx by wx wy gamma [v4]\n");
    return 2;
  }
  const std::string kind = argv[1];
  if (kind != "mntr" && kind != "scnr" && kind != "prtr") Fail("the class is mntr, scnr or prtr");

  cmsHPROFILE h = nullptr;
  if (argc == 5 && std::strcmp(argv[4], "cmyk") == 0) {
    h = cmsCreateProfilePlaceholder(nullptr);
    if (!h) Fail("Little CMS made no profile");
    cmsSetColorSpace(h, cmsSigCmykData);
    cmsSetPCS(h, cmsSigLabData);
    // Two grid points an ink, every corner mid grey: enough for a profile that is read, not used.
    cmsPipeline* lut = cmsPipelineAlloc(nullptr, 4, 3);
    cmsStage* table = cmsStageAllocCLut16bit(nullptr, 2, 4, 3, nullptr);
    if (!lut || !table || !cmsPipelineInsertStage(lut, cmsAT_BEGIN, table) || !cmsWriteTag(h, cmsSigAToB0Tag, lut))
      Fail("cannot make the CMYK table");
    cmsPipelineFree(lut);
    cmsWriteTag(h, cmsSigMediaWhitePointTag, cmsD50_XYZ());
  } else if (argc == 5) {
    if (std::strcmp(argv[4], "srgb") != 0) Fail("srgb, cmyk or the primaries, white point and gamma");
    h = cmsCreate_sRGBProfile();
  } else {
    const cmsCIExyYTRIPLE primaries = {{Arg(argv, 4), Arg(argv, 5), 1.0},
                                       {Arg(argv, 6), Arg(argv, 7), 1.0},
                                       {Arg(argv, 8), Arg(argv, 9), 1.0}};
    const cmsCIExyY white = {Arg(argv, 10), Arg(argv, 11), 1.0};
    cmsToneCurve* curve = cmsBuildGamma(nullptr, Arg(argv, 12));
    cmsToneCurve* curves[3] = {curve, curve, curve};
    h = cmsCreateRGBProfile(&white, &primaries, curves);
    cmsFreeToneCurve(curve);
  }
  if (!h) Fail("Little CMS made no profile");
  cmsSetDeviceClass(h, kind == "scnr" ? cmsSigInputClass : kind == "prtr" ? cmsSigOutputClass : cmsSigDisplayClass);
  cmsSetProfileVersion(h, v4 ? 4.3 : 2.1);
  cmsSetHeaderRenderingIntent(h, INTENT_PERCEPTUAL);
  cmsMLU* text = cmsMLUalloc(nullptr, 1);
  cmsMLUsetASCII(text, "en", "US", argv[2]);
  cmsWriteTag(h, cmsSigProfileDescriptionTag, text);
  cmsMLU* copyright = cmsMLUalloc(nullptr, 1);
  cmsMLUsetASCII(copyright, "en", "US", "No copyright, use freely");
  cmsWriteTag(h, cmsSigCopyrightTag, copyright);
  cmsMLUfree(text);
  cmsMLUfree(copyright);

  cmsUInt32Number size = 0;
  if (!cmsSaveProfileToMem(h, nullptr, &size)) Fail("cannot size the profile");
  std::vector<unsigned char> bytes(size);
  if (!cmsSaveProfileToMem(h, bytes.data(), &size)) Fail("cannot write the profile");
  cmsCloseProfile(h);
  // Creation date 2025-06-01 00:00:00: six big-endian words at byte 24.
  const unsigned short date[6] = {2025, 6, 1, 0, 0, 0};
  for (int i = 0; i < 6; ++i) {
    bytes[24 + 2 * i] = static_cast<unsigned char>(date[i] >> 8);
    bytes[25 + 2 * i] = static_cast<unsigned char>(date[i]);
  }
  FILE* f = std::fopen(argv[3], "wb");
  if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || std::fclose(f) != 0)
    Fail("cannot write the output file");
  return 0;
}
