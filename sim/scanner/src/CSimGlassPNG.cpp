#include "CSimGlassPNG.h"

#include <lcms2.h>
#include <png.h>

#include <cerrno>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include "KoraSim.h"

namespace {

constexpr size_t kChunkMemory = 16u << 20;  // the largest ancillary chunk (an ICC profile) taken
constexpr UInt64 kDeflateRatio = 1032;      // deflate's largest expansion of its input

std::string Dimensions(UInt32 w, UInt32 h) { return std::to_string(w) + " x " + std::to_string(h) + " pixels"; }

UInt32 BigEndian32(const UInt8* p) { return UInt32(p[0]) << 24 | UInt32(p[1]) << 16 | UInt32(p[2]) << 8 | p[3]; }

// The size the header states, checked against the glass and against what the file's bytes can
// hold, before libpng or anything else takes memory for it.
bool CheckHeader(std::FILE* f, std::string* why) {
  UInt8 head[33];
  static const UInt8 kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (std::fread(head, 1, sizeof head, f) != sizeof head || std::memcmp(head, kSignature, 8) != 0 ||
      std::memcmp(head + 12, "IHDR", 4) != 0)
    return *why = "not a PNG file", false;
  const UInt32 w = BigEndian32(head + 16), h = BigEndian32(head + 20);
  if (w == 0 || h == 0) return *why = "the image is empty", false;
  if (w > CSimGlassPNG::kMaxWidth || h > CSimGlassPNG::kMaxHeight)
    return *why = "the image is " + Dimensions(w, h) + ", larger than the glass at 1200 dpi (" +
                  Dimensions(CSimGlassPNG::kMaxWidth, CSimGlassPNG::kMaxHeight) + ")",
           false;
  // Samples per pixel by colour type; a type the format lacks is left to libpng to refuse.
  const UInt8 depth = head[24], type = head[25];
  const UInt32 samples = type == 2 ? 3 : type == 4 ? 2 : type == 6 ? 4 : 1;
  const UInt64 raw = UInt64(h) * (1 + (UInt64(w) * samples * depth + 7) / 8);
  if (std::fseek(f, 0, SEEK_END) != 0) return *why = "the file cannot be read", false;
  const long size = std::ftell(f);
  if (size < 0 || std::fseek(f, 0, SEEK_SET) != 0) return *why = "the file cannot be read", false;
  if (raw / kDeflateRatio > UInt64(size))
    return *why = "the file is too short for an image of " + Dimensions(w, h), false;
  return true;
}

// libpng reports its errors here; the reader returns to its set-up point with the text kept.
struct Reader {
  std::jmp_buf jump;
  char message[200] = {};
};

[[noreturn]] void OnError(png_structp png, png_const_charp text) {
  auto* r = static_cast<Reader*>(png_get_error_ptr(png));
  std::snprintf(r->message, sizeof r->message, "%s", text ? text : "damaged PNG data");
  std::longjmp(r->jump, 1);
}
void OnWarning(png_structp, png_const_charp) {}

double SRGBToLinear(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }

// How the file's samples become reflectance: a table by sample value, or a colour transform.
struct Decoding {
  std::vector<UInt16> table;  // 256 or 65536 entries
  cmsHTRANSFORM transform = nullptr;
  ~Decoding() {
    if (transform) cmsDeleteTransform(transform);
  }
};

void FillTable(Decoding& d, UInt32 levels, double (*curve)(double, double), double parameter) {
  d.table.resize(levels);
  for (UInt32 v = 0; v < levels; ++v)
    d.table[v] = UInt16(std::lround(65535.0 * curve(double(v) / (levels - 1), parameter)));
}

// A transform from the file's profile to linear reflectance with the sRGB primaries (grey: a
// linear grey); null when the profile cannot be used for samples of this kind.
cmsHTRANSFORM ProfileTransform(const png_bytep profile, png_uint_32 length, bool grey, bool wide) {
  cmsHPROFILE in = cmsOpenProfileFromMem(profile, length);
  if (!in) return nullptr;
  cmsToneCurve* linear = cmsBuildGamma(nullptr, 1.0);
  cmsHPROFILE out = nullptr;
  if (grey) {
    out = cmsCreateGrayProfile(cmsD50_xyY(), linear);
  } else {
    cmsCIExyY white;
    cmsWhitePointFromTemp(&white, 6504);
    const cmsCIExyYTRIPLE primaries = {{0.64, 0.33, 1.0}, {0.30, 0.60, 1.0}, {0.15, 0.06, 1.0}};
    cmsToneCurve* curves[3] = {linear, linear, linear};
    out = cmsCreateRGBProfile(&white, &primaries, curves);
  }
  cmsFreeToneCurve(linear);
  cmsHTRANSFORM t = nullptr;
  const bool fits = cmsGetColorSpace(in) == (grey ? cmsSigGrayData : cmsSigRgbData);
  if (out && fits) {
    const cmsUInt32Number from = grey ? (wide ? TYPE_GRAY_16_SE : TYPE_GRAY_8) : (wide ? TYPE_RGB_16_SE : TYPE_RGB_8);
    t = cmsCreateTransform(in, from, out, grey ? TYPE_GRAY_16 : TYPE_RGB_16, INTENT_RELATIVE_COLORIMETRIC, 0);
  }
  if (out) cmsCloseProfile(out);
  cmsCloseProfile(in);
  return t;
}

// Chooses the decoding by the file's colour chunks; false (and why) for a profile it cannot use.
bool ChooseDecoding(png_structp png, png_infop info, bool grey, bool wide, Decoding& d, std::string* why) {
  const UInt32 levels = wide ? 65536 : 256;
  png_charp name = nullptr;
  int compression = 0;
  png_bytep profile = nullptr;
  png_uint_32 length = 0;
  if (png_get_iCCP(png, info, &name, &compression, &profile, &length) && profile) {
    d.transform = ProfileTransform(profile, length, grey, wide);
    return d.transform || (*why = "its colour profile cannot be used for its samples", false);
  }
  int intent = 0;
  png_fixed_point gamma = 0;
  if (!png_get_sRGB(png, info, &intent) && png_get_gAMA_fixed(png, info, &gamma) && gamma > 0) {
    FillTable(d, levels, [](double c, double g) { return std::pow(c, g); }, 100000.0 / gamma);
    return true;
  }
  FillTable(d, levels, [](double c, double) { return SRGBToLinear(c); }, 0);
  return true;
}

// One decoded row of the file into the image's linear RGB row.
void DecodeRow(const UInt8* in, UInt32 width, bool grey, bool wide, const Decoding& d, UInt16* out,
               std::vector<UInt16>& scratch) {
  const UInt32 channels = grey ? 1 : 3;
  scratch.resize(size_t(width) * channels);
  if (d.transform) {
    cmsDoTransform(d.transform, in, scratch.data(), width);
  } else {
    for (size_t i = 0; i < scratch.size(); ++i)
      scratch[i] = d.table[wide ? UInt32(in[2 * i]) << 8 | in[2 * i + 1] : in[i]];
  }
  for (UInt32 x = 0; x < width; ++x)
    for (UInt32 c = 0; c < 3; ++c) out[3 * x + c] = scratch[size_t(x) * channels + (grey ? 0 : c)];
}

// The memory of one read, owned outside the libpng calls so that a jump back from libpng
// leaves nothing behind.
struct Buffers {
  std::vector<UInt8> rows;
  std::vector<png_bytep> pointers;
  std::vector<UInt16> scratch;
  Decoding decoding;
};

// libpng's part: reads and decodes the image into `image`.
bool ReadImage(std::FILE* f, CSimImage& image, Buffers& b, std::string* why) {
  Reader reader;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &reader, OnError, OnWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return *why = "out of memory", false;
  }
  if (setjmp(reader.jump)) {
    png_destroy_read_struct(&png, &info, nullptr);
    *why = reader.message;
    return false;
  }
  png_set_user_limits(png, CSimGlassPNG::kMaxWidth, CSimGlassPNG::kMaxHeight);
  png_set_chunk_malloc_max(png, kChunkMemory);
  png_init_io(png, f);
  png_read_info(png, info);
  png_set_expand(png);
  png_set_strip_alpha(png);
  const int passes = png_set_interlace_handling(png);
  png_read_update_info(png, info);
  const UInt32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
  const bool grey = png_get_channels(png, info) == 1, wide = png_get_bit_depth(png, info) == 16;
  if (!ChooseDecoding(png, info, grey, wide, b.decoding, why)) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_uint_32 xppm = 0, yppm = 0;
  int unit = 0;
  if (png_get_pHYs(png, info, &xppm, &yppm, &unit) && unit == PNG_RESOLUTION_METER)
    image.dpi = UInt32(double(xppm) * 0.0254 + 0.5);
  const size_t rowBytes = png_get_rowbytes(png, info);
  image.width = w;
  image.height = h;
  image.rgb.resize(size_t(w) * h * 3);
  // An interlaced file is put together over its passes, so it is read whole; any other row by
  // row through one buffer.
  b.rows.resize(passes > 1 ? rowBytes * h : rowBytes);
  if (passes > 1) {
    b.pointers.resize(h);
    for (UInt32 y = 0; y < h; ++y) b.pointers[y] = b.rows.data() + rowBytes * y;
    png_read_image(png, b.pointers.data());
  }
  for (UInt32 y = 0; y < h; ++y) {
    UInt8* row = passes > 1 ? b.pointers[y] : b.rows.data();
    if (passes == 1) png_read_row(png, row, nullptr);
    DecodeRow(row, w, grey, wide, b.decoding, image.rgb.data() + size_t(y) * w * 3, b.scratch);
  }
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

}  // namespace

namespace CSimGlassPNG {

std::shared_ptr<const CSimImage> Read(const std::string& path, std::string* why) {
  std::string reason;
  if (!why) why = &reason;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) {
    *why = std::string("the file cannot be opened: ") + std::strerror(errno);
    return nullptr;
  }
  auto image = std::make_shared<CSimImage>();
  Buffers buffers;
  const bool ok = CheckHeader(f, why) && ReadImage(f, *image, buffers, why);
  std::fclose(f);
  if (!ok) return nullptr;
  if (!image->dpi) image->dpi = KoraSim::kDefaultGlassDPI;
  return image;
}

}  // namespace CSimGlassPNG
