// The multi-crop parameter file.
//
//   MC_Initialize, FSp_fopen
//
// The file is plain text read line by line into a 1024-byte buffer, so a longer line comes in
// pieces of at most 1023 characters, each parsed as a line of its own. A line starting with
// '#' is a comment; any other is cut into tokens at runs of blanks, '=', tabs and line ends.
// The first token is matched exactly against the keys, the second is the value: a decimal
// integer (sign, digits up to the first other character, 0 without digits, clamped to 32 bits)
// or the C library's floating conversion. Further tokens are ignored; a key without a value,
// an unknown key and an empty line change nothing; a key given twice keeps its last value.
#include "MC_Param.h"

#include <climits>
#include <cstddef>
#include <cstdlib>
#include <cstring>

MC_PARAM param;

namespace {

constexpr size_t kLineBuffer = 1024;
constexpr UInt32 kFolderPathMax = 512;
constexpr char kDelimiters[] = " =\t\n\r";

struct Key {
  const char* name;
  int32_t MC_PARAM::*integer;
  double MC_PARAM::*real;
};

#define MC_INT(k) {#k, &MC_PARAM::k, nullptr}
#define MC_REAL(k) {#k, nullptr, &MC_PARAM::k}
const Key kKeys[] = {
    MC_INT(Debug_flag),           MC_INT(BasisResolution),         MC_REAL(MinAngle),
    MC_REAL(MaxAngle),            MC_INT(NgPaper),                 MC_INT(ImagePreprocessing_bkth),
    MC_INT(ImagePreprocessing_defth), MC_INT(ImagePreprocessing_len), MC_INT(ImagePreprocessing_edge),
    MC_INT(WhiteBlack_eth),       MC_INT(WhiteBlack_sth),          MC_INT(WhiteBlack_vth),
    MC_INT(WhiteBlack_start_edge), MC_INT(WhiteBlack_end_edge),    MC_INT(NoiseS),
    MC_INT(MinLength),            MC_REAL(MaxDiff),                MC_REAL(WhiteTh),
    MC_INT(Trimming_adjust),      MC_INT(Trimming_range),          MC_INT(Trimming_white_range),
    MC_INT(Trimming_outer_th),    MC_INT(Trimming_inner_th),       MC_INT(Trimming_inner_range),
    MC_INT(Trimming_wf_adjust),   MC_INT(Trimming_wf_range),       MC_INT(Trimming_wf_start),
};
#undef MC_INT
#undef MC_REAL
static_assert(sizeof kKeys / sizeof kKeys[0] == 27, "one key a field");

// The next token of text at *pos, or null; like strtok, without its hidden state.
const char* NextToken(char* text, size_t* pos) {
  size_t i = *pos + std::strspn(text + *pos, kDelimiters);
  if (!text[i]) return nullptr;
  const size_t end = i + std::strcspn(text + i, kDelimiters);
  if (text[end]) text[end] = '\0', *pos = end + 1;
  else *pos = end;
  return text + i;
}

int32_t ToInteger(const char* token) {
  const long long v = std::strtoll(token, nullptr, 10);
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return int32_t(v);
}

void ParseLine(char* line) {
  if (line[0] == '#') return;
  size_t pos = 0;
  const char* key = NextToken(line, &pos);
  if (!key) return;
  const char* value = NextToken(line, &pos);
  if (!value) return;
  for (const Key& k : kKeys) {
    if (std::strcmp(key, k.name) != 0) continue;
    if (k.integer) param.*k.integer = ToInteger(value);
    else param.*k.real = std::strtod(value, nullptr);
    return;
  }
}

}  // namespace

FILE* FSp_fopen(FSSpec const* file, char const* mode) {
  if (!file || !mode || file->name[0] > 63) return nullptr;
  FSSpec folder = *file;
  folder.name[0] = 0;
  FSRef ref;
  if (FSpMakeFSRef(&folder, &ref) != noErr) return nullptr;
  UInt8 dir[kFolderPathMax];
  if (FSRefMakePath(&ref, dir, kFolderPathMax) != noErr) return nullptr;
  char path[kFolderPathMax + 1 + 63 + 1];
  const size_t n = std::strlen(reinterpret_cast<const char*>(dir));
  std::memcpy(path, dir, n);
  path[n] = '/';
  std::memcpy(path + n + 1, file->name + 1, file->name[0]);
  path[n + 1 + file->name[0]] = '\0';
  return std::fopen(path, mode);
}

int MC_Initialize(FSSpec* file) {
  FILE* f = FSp_fopen(file, "r");
  if (!f) return 1;
  char line[kLineBuffer];
  while (std::fgets(line, int(sizeof line), f)) ParseLine(line);
  std::fclose(f);
  return 0;
}
