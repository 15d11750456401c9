/*
 * Reads a settings text key by key from an open stream. A key getter starts on the line after the
 * last one read, passes over comments and demands that its own key comes next, so the calls have
 * to follow the order of the entries. FindKey locates the value, EntryBase picks the number base,
 * and ReadList converts the values into the record sttNxxxUINI, the tuning variables or a row of a
 * timing table. Failures come back as codes, 0 being success. The gamma and slope word readers at
 * the end take files of bare hexadecimal words instead.
 */
#include "SettingsText.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "CalibrationProcedure.h"
#include "DriverEntries.h"
#include "GammaTables.h"
#include "IT_Settings.h"
#include "PlugInUtilities.h"
#include "ScanCtrl.h"
#include "ShadingComputation.h"
#include "TimingTables.h"
#include "UsbCmd.h"
#include "sttNxxxUINI.h"

// Defaults in force until the matching key is read. The count tells how many words are in use; the
// rest of the array is zero.
SWordList<19> Available_Resolution_struct = {6, {2400, 1200, 600, 300, 150, 75}};
SWordList<4> Available_Speeds_struct = {4, {1, 2, 3, 4}};
SWordList<8> Available_Resolutions_Accelated_Speed_struct = {8, {1, 1, 2, 2, 2, 2, 2, 2}};

// These and the following variables are defaults too: a tuning key that is missing or malformed
// leaves its variable unchanged.
UInt32 WriteLogString = 0, WriteTimeStamp = 0, WriteCalibData = 0, WriteASICLog = 0, WriteAFELog = 0, WriteUsbLog = 0;
UInt32 WhiteShadingR = 1000, WhiteShadingG = 1000, WhiteShadingB = 1000;
UInt32 BlackShadingR = 0, BlackShadingG = 0, BlackShadingB = 0;
UInt32 ScanFeedSteps_1FH = 10, ScanFeedOffset = 20, DefScanBufSize = 0;
UInt16 ScanErea_1 = 5000, ScanErea_2 = 7100, DefScanErea = 2, ScanErea_1_CPU19GHz = 6200, ScanErea1200_1 = 6200,
       ScanErea1200_1_CPU19GHz = 6200, CPU19GHz_Threshold = 1900, ScanErea1200_2_CPU19GHz = 8700;

namespace {

// Key numbers are multiplied by 256 to form failure codes. The tuning keys share one number, so a
// wrong key among them gives 36 x 256 + 2 = 9218, whichever was expected.
constexpr SInt32 kTuningKey = 36;
constexpr SInt32 kTableKey = 1;
constexpr SInt32 kSlopeKey = 5;
constexpr size_t kListText = 200;
constexpr size_t kSlopeName = 20;

enum class EBase { Hex, Decimal };                  // Decimal: base 10 unless opened with "hex:"
enum class ESkip { Comments, CommentsAndEmpty };    // what a reader passes over before its key

// The 0 counts as a line end because the last line of a text may lack its newline; the carriage
// return covers texts with two-character line ends.
bool LineEnd(char c) { return c == '\r' || c == '\n' || c == '\0'; }

// Takes hexadecimal digits whatever the base in use; CODE_to_DWORD turns away those the base does
// not allow.
SInt32 Digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Finds the key and stands on the entry's first value. A comment line is one whose first
// character past the blanks is a backslash.
SInt32 FindKey(SSettingsLine& line, const char* key, SInt32 number, ESkip skip) {
  // The line read here is used up even on failure, so the next getter goes on with the following
  // one. For key number 6 the codes are 1537 at the end of the text, 1538 for another key and 1539
  // for a missing equals sign.
  for (;;) {
    if (!line.Next()) return number * 256 + 1;
    if (line.tooLong) return kTextIncomplete;
    while (line.Here() == ' ') ++line.at;
    if (line.Here() == '\\') continue;
    if (LineEnd(line.Here())) {
      // Record keys take an empty line for an error, while tuning and timing keys read past it.
      if (skip == ESkip::Comments) return kTextIncomplete;
      continue;
    }
    break;
  }
  size_t n = std::strlen(key);
  // Only the length of the key is compared; a longer name is caught by the test for '=' below.
  // Looking for SCAN_AREA_1200_1 on a line with SCAN_AREA_1200_1_CPU19GHz thus gives the code for
  // a missing '=', not a match.
  if (std::strncmp(line.text + line.at, key, n) != 0) return number * 256 + 2;
  line.at += n;
  if (!SkipComment(line)) return kTextIncomplete;
  if (line.Here() != '=') return number * 256 + 3;
  ++line.at;
  return SkipComment(line) ? 0 : kTextIncomplete;
}

// The base of an entry, past its "hex:" when it has one.
UInt32 EntryBase(SSettingsLine& line, EBase base) {
  // A key that is hexadecimal by nature must not carry "hex:", since the h would be met where a
  // digit is due. After the prefix the first digit follows at once, without a blank.
  if (base == EBase::Hex) return 16;
  if (std::strncmp(line.text + line.at, "hex:", 4) != 0) return 10;
  line.at += 4;
  return 16;
}

// Stores values until capacity is reached or the line ends, and ignores what follows the last one
// wanted. A comment does not end the list: SkipComment moves on to the next line, which has to
// carry it on. On failure the values converted so far stay in the array.
template <typename T>
SInt32 ReadList(SSettingsLine& line, UInt32 base, T* values, UInt32 capacity, bool fixed, UInt32* read,
                SInt32 noComma) {
  UInt32 n = 0;
  SInt32 code = 0;
  for (; n < capacity; ++n) {
    if (n > 0) {
      if (!SkipComment(line)) break;
      if (line.Here() != ',') {
        code = noComma;
        break;
      }
      ++line.at;
      // A comma at the end of the line ends the list without an error of its own.
      if (!SkipComment(line)) break;
    }
    UInt32 v = 0;
    // The largest value of T is the limit, so 256 in a byte list is refused rather than cut down
    // to 0.
    code = CODE_to_DWORD(line, base, std::numeric_limits<T>::max(), &v);
    if (code) break;
    values[n] = T(v);
  }
  if (read) *read = n;
  if (code) return code;
  return fixed && n < capacity ? kTextIncomplete : 0;
}

SInt32 ReadDwords(SSettingsLine& line, UInt32 base, UInt32* values, UInt32 capacity, bool fixed) {
  return ReadList(line, base, values, capacity, fixed, nullptr, kTextNoComma32);
}

// ---- Kinds of entry ------------------------------------------------------------------------

SInt32 Scalar(std::FILE* f, const char* key, SInt32 number, ESkip skip, EBase base, UInt32* out) {
  SSettingsLine line;
  line.stream = f;
  SInt32 code = FindKey(line, key, number, skip);
  if (code) return code;
  return ReadDwords(line, EntryBase(line, base), out, 1, true);
}

template <typename T>
SInt32 Small(std::FILE* f, const char* key, SInt32 number, ESkip skip, EBase base, T* out, UInt32 count = 1) {
  SSettingsLine line;
  line.stream = f;
  SInt32 code = FindKey(line, key, number, skip);
  if (code) return code;
  const UInt32 b = EntryBase(line, base);
  // Both calls are compiled for either type, hence the casts; the one that runs is the one
  // matching the size of T, which must be one or two bytes.
  return sizeof(T) == 1 ? CODE_to_BYTE(line, b, reinterpret_cast<UInt8*>(out), count, true, nullptr)
                        : CODE_to_WORD(line, b, reinterpret_cast<UInt16*>(out), count, true, nullptr);
}

// A value in tenths or hundredths, kept as a double.
SInt32 Fraction(std::FILE* f, const char* key, double divisor, double* out) {
  UInt32 v = 0;
  SInt32 code = Scalar(f, key, kTuningKey, ESkip::CommentsAndEmpty, EBase::Decimal, &v);
  // The text holds a whole number: 125 for RED_RATIO is stored as 1.25.
  if (!code) *out = double(v) / divisor;
  return code;
}

template <size_t N>
SInt32 Bytes(std::FILE* f, const char* key, SInt32 number, SByteList<N>& list) {
  SSettingsLine line;
  line.stream = f;
  SInt32 code = FindKey(line, key, number, ESkip::Comments);
  if (code) return code;
  UInt32 read = 0;
  code = CODE_to_BYTE(line, EntryBase(line, EBase::Decimal), list.bytes, UInt32(N), false, &read);
  // The count changes only when the whole list was accepted, although some bytes may have been
  // replaced by then.
  if (!code) list.count = UInt16(read);
  return code;
}

// The value line as the record keeps it: a blank after each comma, one of the line's own dropped.
bool ListText(const SSettingsLine& line, char* out) {
  char text[kListText];
  size_t n = 0;
  for (size_t i = line.at; !LineEnd(line.text[i]) && line.text[i] != '\\'; ++i) {
    // Leaves room for the character, the blank that may follow it and the closing 0.
    if (n + 2 >= kListText) return false;
    text[n++] = line.text[i];
    if (line.text[i] != ',') continue;
    text[n++] = ' ';
    if (line.text[i + 1] == ' ') ++i;
  }
  text[n] = 0;
  std::memcpy(out, text, n + 1);
  return true;
}

// A list of exactly count values; the list may hold more.
template <size_t N>
SInt32 ListOfWords(std::FILE* f, const char* key, SInt32 number, UInt32 count, SWordList<N>& list, char* recordText) {
  static_assert(N <= 0xFFFF, "a counted list");
  SSettingsLine line;
  line.stream = f;
  SInt32 code = FindKey(line, key, number, ESkip::Comments);
  if (code) return code;
  char text[kListText];
  // The text is taken first because the conversion moves the line on, perhaps to another one.
  if (!ListText(line, text)) return kTextIncomplete;
  if (count > N) return kTextIncomplete;
  code = CODE_to_WORD(line, EntryBase(line, EBase::Decimal), list.words, count, true, nullptr);
  if (code) return code;
  list.count = UInt16(count);
  // Replaced only once every number was accepted. With its 0 the text takes up to 200 bytes, which
  // the record's field must be able to hold.
  std::memcpy(recordText, text, std::strlen(text) + 1);
  return 0;
}

// The values of one row of a timing table.
template <typename T>
SInt32 TableRow(std::FILE* f, const char* key, T* table, UInt32 row, UInt32 from, UInt32 count, UInt32 rows) {
  // Tables have eight columns to a row. Row 6 with from = 6 writes element 6 x 8 + 6 = 54. A bad
  // row is refused before a line is read, so the stream stays where it was.
  if (!key || row >= rows) return kTableKey * 256 + 2;
  return Small(f, key, kTableKey, ESkip::CommentsAndEmpty, EBase::Decimal, table + row * 8 + from, count);
}

// Four values of b to each u: (1, 2) is row 6. Anything out of range becomes 8, which TableRow
// refuses for a table of eight rows.
UInt32 Row(UInt32 u, UInt32 b) { return u < 2 && b < 4 ? u * 4 + b : 8; }

SInt32 Tuning32(std::FILE* f, const char* key, EBase base, UInt32* out) {
  return Scalar(f, key, kTuningKey, ESkip::CommentsAndEmpty, base, out);
}

template <typename T>
SInt32 Tuning(std::FILE* f, const char* key, T* out, UInt32 count = 1) {
  return Small(f, key, kTuningKey, ESkip::CommentsAndEmpty, EBase::Decimal, out, count);
}

// No prefix is needed or accepted: Max_Width = 2800 is stored as 0x2800, which is 10240.
SInt32 Record32(std::FILE* f, const char* key, SInt32 number, UInt32* out) {
  return Scalar(f, key, number, ESkip::Comments, EBase::Hex, out);
}

}  // namespace

// ---- Lines and numbers -------------------------------------------------------------------

bool SSettingsLine::Next() {
  // Cleared before reading, so that at the end of the text no part of the former line can be
  // parsed again.
  at = 0;
  tooLong = false;
  text[0] = 0;
  if (!stream || !std::fgets(text, int(sizeof text), stream)) return false;
  size_t n = std::strlen(text);
  if (n > 0 && text[n - 1] == '\n') return true;
  if (n <= size_t(kSettingsLineChars)) return true;  // the text's last line
  // The rest of a line over the limit is dropped, not read as the next line.
  tooLong = true;
  for (int c = std::fgetc(stream); c != EOF && c != '\n'; c = std::fgetc(stream)) {
  }
  return true;
}

// True when the line stands on something to read. A plain line end is never crossed; only a
// backslash leads to the next line, and several comment lines in a row are passed the same way.
bool SkipComment(SSettingsLine& line) {
  for (;;) {
    while (line.Here() == ' ') ++line.at;
    if (line.Here() == '\\') {
      if (!line.Next() || line.tooLong) return false;
      continue;
    }
    return !LineEnd(line.Here());
  }
}

// Leaves the line on the first character after the number; *value is written only on success.
SInt32 CODE_to_DWORD(SSettingsLine& line, UInt32 base, UInt32 limit, UInt32* value) {
  // Sixty-four bits leave room for the step that goes over the limit: v is at most 0xFFFFFFFF
  // before it is multiplied. With a limit of 255, "256" grows through 2 and 25 and is refused at
  // the 6.
  UInt64 v = 0;
  if (Digit(line.Here()) < 0) return kTextNotANumber;
  for (SInt32 d = Digit(line.Here()); d >= 0; d = Digit(line.Here())) {
    // A letter in a decimal number, or a value too large for where it goes, is not read as one.
    if (UInt32(d) >= base) return kTextNotANumber;
    v = v * base + UInt32(d);
    if (v > limit) return kTextNotANumber;
    ++line.at;
  }
  *value = UInt32(v);
  return 0;
}

SInt32 CODE_to_WORD(SSettingsLine& line, UInt32 base, UInt16* values, UInt32 capacity, bool fixed, UInt32* read) {
  return ReadList(line, base, values, capacity, fixed, read, kTextNoComma16);
}

SInt32 CODE_to_BYTE(SSettingsLine& line, UInt32 base, UInt8* values, UInt32 capacity, bool fixed, UInt32* read) {
  return ReadList(line, base, values, capacity, fixed, read, kTextNoComma8);
}

// ---- Record keys -------------------------------------------------------------------------

SInt32 Get_Available_Resolution(std::FILE* f) {
  // Six values are demanded, though the list has room for 19. Get_Slope_Table builds its keys from
  // them, so this has to be read before it.
  return ListOfWords(f, "Available_Resolutions", 1, 6, Available_Resolution_struct, sttNxxxUINI.Available_Resolutions);
}

SInt32 Get_Available_Speeds(std::FILE* f) {
  return ListOfWords(f, "Available_Speeds", 19, 4, Available_Speeds_struct, sttNxxxUINI.Available_Speeds);
}

SInt32 Get_Available_Resolutions_Accelated_Speed(std::FILE* f) {
  return ListOfWords(f, "Available_Resolutions_Accelated_Speed", 20, 8, Available_Resolutions_Accelated_Speed_struct,
                     sttNxxxUINI.Available_Resolutions_Accelated_Speed);
}

SInt32 Get_Slope_Table(std::FILE* f) {
  // The last name slot is kept for Slope_0, so the resolutions may use one slot fewer than there
  // are.
  const UInt32 count = std::min<UInt32>(Available_Resolution_struct.count, UInt32(kSlopeFileNames - 1));
  // Runs one step past the resolutions: with 600 and 300 in the list the keys are Slope_600,
  // Slope_300 and Slope_0, in that order.
  for (UInt32 k = 0; k <= count; ++k) {
    char key[32];
    std::snprintf(key, sizeof key, "Slope_%u", k < count ? unsigned(Available_Resolution_struct.words[k]) : 0u);
    SSettingsLine line;
    line.stream = f;
    SInt32 code = FindKey(line, key, kSlopeKey, ESkip::Comments);
    if (code) return code;
    char name[kSlopeName];
    size_t n = 0;
    // The name ends at a blank, a comment or the line end. Nineteen characters fit; a longer name
    // is an error, not cut short.
    for (char c = line.Here(); c != ' ' && c != '\\' && !LineEnd(c); c = line.text[++line.at]) {
      if (n + 1 >= kSlopeName) return kTextIncomplete;
      name[n++] = c;
    }
    name[n] = 0;
    std::memcpy(sttNxxxUINI.SlopeFileName[k < count ? k : kSlopeFileNames - 1], name, n + 1);
  }
  return 0;
}

// The number given with each key appears only in the failure codes and plays no part in finding
// the entry.
SInt32 Get_Max_Width(std::FILE* f) { return Record32(f, "Max_Width", 6, &sttNxxxUINI.Max_Width); }
SInt32 Get_Max_Length(std::FILE* f) { return Record32(f, "Max_Length", 7, &sttNxxxUINI.Max_Length); }
SInt32 Get_Line_Difference(std::FILE* f) { return Record32(f, "Line_Difference", 8, &sttNxxxUINI.Line_Difference); }
SInt32 Get_AFE_Initialize_Setting(std::FILE* f) {
  return Bytes(f, "AFE_Initialize_Setting", 9, sttNxxxUINI.AFE_Initialize_Setting);
}
SInt32 Get_AFE_Color_Setting(std::FILE* f) { return Bytes(f, "AFE_Color_Setting", 10, sttNxxxUINI.AFE_Color_Setting); }
SInt32 Get_AFE_Calibration_Setting(std::FILE* f) {
  return Bytes(f, "AFE_Calibration_Setting", 11, sttNxxxUINI.AFE_Calibration_Setting);
}
SInt32 Get_AFE_Line_Art_Setting(std::FILE* f) {
  return Bytes(f, "AFE_Line_Art_Setting", 12, sttNxxxUINI.AFE_Line_Art_Setting);
}
SInt32 Get_FastGray_Register_Setting(std::FILE* f) {
  return Bytes(f, "FastGray_Register_Setting", 13, sttNxxxUINI.FastGray_Register_Setting);
}
SInt32 Get_API_SearchScanner(std::FILE* f) {
  return Record32(f, "API_SearchScanner", 14, &sttNxxxUINI.API_SearchScanner);
}
SInt32 Get_BGR_Line_Sequence(std::FILE* f) {
  return Record32(f, "BGR_Line_Sequence", 15, &sttNxxxUINI.BGR_Line_Sequence);
}
SInt32 Get_Normal_Register_Setting(std::FILE* f) {
  return Bytes(f, "Normal_Register_Setting", 16, sttNxxxUINI.Normal_Register_Setting);
}
SInt32 Get_Stagger_CCD(std::FILE* f) { return Record32(f, "Stagger_CCD", 17, &sttNxxxUINI.Stagger_CCD); }
SInt32 Get_Stagger_Difference(std::FILE* f) {
  return Record32(f, "Stagger_Difference", 18, &sttNxxxUINI.Stagger_Difference);
}
SInt32 Get_Begin_Pixel_Offset(std::FILE* f) {
  return Record32(f, "Begin_Pixel_Offset", 21, &sttNxxxUINI.Begin_Pixel_Offset);
}
SInt32 Get_Begin_ScanLine_Offset(std::FILE* f) {
  return Record32(f, "Begin_ScanLine_Offset", 22, &sttNxxxUINI.Begin_ScanLine_Offset);
}
SInt32 Get_AFE_Offset_Start_Pixel(std::FILE* f) {
  return Record32(f, "AFE_Offset_Start_Pixel", 23, &sttNxxxUINI.AFE_Offset_Start_Pixel);
}
SInt32 Get_AFE_Offset_Pixel_Width(std::FILE* f) {
  return Record32(f, "AFE_Offset_Pixel_Width", 24, &sttNxxxUINI.AFE_Offset_Pixel_Width);
}
SInt32 Get_AFE_Gain_Start_Pixel(std::FILE* f) {
  return Record32(f, "AFE_Gain_Start_Pixel", 25, &sttNxxxUINI.AFE_Gain_Start_Pixel);
}
SInt32 Get_AFE_Gain_Pixel_Width(std::FILE* f) {
  return Record32(f, "AFE_Gain_Pixel_Width", 26, &sttNxxxUINI.AFE_Gain_Pixel_Width);
}
SInt32 Get_AFE_Led_Start_Pixel(std::FILE* f) {
  return Record32(f, "AFE_Led_Start_Pixel", 25, &sttNxxxUINI.AFE_Led_Start_Pixel);
}
SInt32 Get_AFE_Led_Pixel_Width(std::FILE* f) {
  return Record32(f, "AFE_Led_Pixel_Width", 26, &sttNxxxUINI.AFE_Led_Pixel_Width);
}
SInt32 Get_AFE_Led_Target(std::FILE* f) { return Record32(f, "AFE_Led_Target", 27, &sttNxxxUINI.AFE_Led_Target); }
SInt32 Get_AFE_Gain_Target(std::FILE* f) { return Record32(f, "AFE_Gain_Target", 27, &sttNxxxUINI.AFE_Gain_Target); }
SInt32 Get_AFE_Offset_Target(std::FILE* f) {
  return Record32(f, "AFE_Offset_Target", 28, &sttNxxxUINI.AFE_Offset_Target);
}
SInt32 Get_Dark_Shadding_Target(std::FILE* f) {
  return Record32(f, "Dark_Shadding_Target", 29, &sttNxxxUINI.Dark_Shadding_Target);
}
SInt32 Get_White_Shadding_Target(std::FILE* f) {
  return Record32(f, "White_Shadding_Target", 30, &sttNxxxUINI.White_Shadding_Target);
}
SInt32 Get_Shading_Pixel_Offset(std::FILE* f) {
  return Record32(f, "Shading_Pixel_Offset", 31, &sttNxxxUINI.Shading_Pixel_Offset);
}
SInt32 Get_Shading_Enable(std::FILE* f) { return Record32(f, "Shading_Enable", 32, &sttNxxxUINI.Shading_Enable); }
SInt32 Get_AFE_Enable(std::FILE* f) { return Record32(f, "AFE_Enable", 33, &sttNxxxUINI.AFE_Enable); }
SInt32 Get_External_Crystal(std::FILE* f) {
  return Record32(f, "External_Crystal", 34, &sttNxxxUINI.External_Crystal);
}
SInt32 Get_System_Clock_Speed(std::FILE* f) {
  return Record32(f, "System_Clock_Speed", 35, &sttNxxxUINI.System_Clock_Speed);
}
SInt32 Get_Mechanistic_Resolution(std::FILE* f) {
  // Read as decimal, unlike the other single numbers of the record: 1200 means 1200 here, while
  // Record32 would store 4608.
  return Scalar(f, "Mechanistic_Resolution", 36, ESkip::Comments, EBase::Decimal, &sttNxxxUINI.Mechanistic_Resolution);
}

// ---- Speed sections ----------------------------------------------------------------------

SInt32 Get_OneSpeedParameter(SSettingsLine& line, UInt32 speed) {
  // Speeds count from 1 and the tables from 0; the test keeps speed - 1 from wrapping or running
  // past the last table.
  if (speed < 1 || speed > kSpeedTables) return kSpeedHeader;
  sttSpdTable_frm& table = sttNxxxUINI.SpeedTable[speed - 1];
  struct Entry {
    const char* name;
    UInt16* count;
    UInt8* bytes;
    UInt32 capacity;
  };
  // Gathers the differently sized lists of this speed under their names, so that one loop can fill
  // any of them. The capacities have to match the record's arrays.
  const Entry entries[] = {
      {"AFE_Line_Art_Setting", &table.AFE_Line_Art_Setting.count, table.AFE_Line_Art_Setting.bytes, 40},
      {"CCD_Color_Setting", &table.CCD_Color_Setting.count, table.CCD_Color_Setting.bytes, 100},
      {"CCD_Line_Art_Setting", &table.CCD_Line_Art_Setting.count, table.CCD_Line_Art_Setting.bytes, 100},
      {"AFE_Color_Setting", &table.AFE_Color_Setting.count, table.AFE_Color_Setting.bytes, 40},
  };
  // The entries may come in any order, as a line is tried against the names in turn until one
  // matches.
  for (const Entry& e : entries) {
    size_t n = std::strlen(e.name);
    if (std::strncmp(line.text + line.at, e.name, n) != 0) continue;
    line.at += n;
    if (!SkipComment(line)) return kTextIncomplete;
    if (line.Here() != '=') return kSpeedNoEquals;
    ++line.at;
    if (!SkipComment(line)) return kTextIncomplete;
    UInt32 read = 0;
    SInt32 code = CODE_to_BYTE(line, EntryBase(line, EBase::Decimal), e.bytes, e.capacity, false, &read);
    if (!code) *e.count = UInt16(read);
    return code;
  }
  return kSpeedUnknownEntry;
}

SInt32 Get_OneSpeedTable(std::FILE* f, UInt32 speed) {
  SSettingsLine line;
  line.stream = f;
  for (;;) {
    if (!line.Next()) return kSpeedEnd;
    if (line.tooLong) return kTextIncomplete;
    size_t blanks = 0;
    while (line.text[blanks] == ' ') ++blanks;
    if (line.text[blanks] != '\\' && !LineEnd(line.text[blanks])) break;
  }
  char header[16];
  // The closing bracket belongs to the comparison and keeps [Speed_1] from matching [Speed_10].
  std::snprintf(header, sizeof header, "[Speed_%u]", unsigned(speed));
  if (std::strncmp(line.text, header, std::strlen(header)) != 0) return kSpeedHeader;
  // Four entry lines; a comment line takes the place of one.
  for (int k = 0; k < 4; ++k) {
    if (!line.Next()) return kSpeedEnd;
    if (line.tooLong) return kTextIncomplete;
    while (line.Here() == ' ') ++line.at;
    if (line.Here() == '\\') continue;
    // An empty line between the entries is an error, unlike one before the header.
    if (LineEnd(line.Here())) return kTextIncomplete;
    SInt32 code = Get_OneSpeedParameter(line, speed);
    if (code) return code;
  }
  return 0;
}

// Sections must stand in the order of their speeds, starting at 1. The first failure ends the
// reading, with the earlier sections already stored.
SInt32 Get_SpeedTable(std::FILE* f) {
  for (UInt32 speed = 1; speed <= kSpeedTables; ++speed) {
    SInt32 code = Get_OneSpeedTable(f, speed);
    if (code) return code;
  }
  return 0;
}

// ---- Tuning keys -------------------------------------------------------------------------

SInt32 Get_WriteLogFile(std::FILE* f) { return Tuning32(f, "Write_Log_File", EBase::Hex, &WriteLogFile); }
SInt32 Get_WriteLogString(std::FILE* f) { return Tuning32(f, "Write_Log_String", EBase::Hex, &WriteLogString); }
SInt32 Get_WriteTimeStamp(std::FILE* f) { return Tuning32(f, "Write_TimeStamp", EBase::Hex, &WriteTimeStamp); }
SInt32 Get_WriteCalibData(std::FILE* f) { return Tuning32(f, "Write_CalibData", EBase::Hex, &WriteCalibData); }
// Hexadecimal, so 1000 in the text means 4096, not the 1000 the variable starts with.
SInt32 Get_WShadR(std::FILE* f) { return Tuning32(f, "White_Shading_R", EBase::Hex, &WhiteShadingR); }
SInt32 Get_WShadG(std::FILE* f) { return Tuning32(f, "White_Shading_G", EBase::Hex, &WhiteShadingG); }
SInt32 Get_WShadB(std::FILE* f) { return Tuning32(f, "White_Shading_B", EBase::Hex, &WhiteShadingB); }
SInt32 Get_BShadR(std::FILE* f) { return Tuning32(f, "Black_Shading_R", EBase::Hex, &BlackShadingR); }
SInt32 Get_BShadG(std::FILE* f) { return Tuning32(f, "Black_Shading_G", EBase::Hex, &BlackShadingG); }
SInt32 Get_BShadB(std::FILE* f) { return Tuning32(f, "Black_Shading_B", EBase::Hex, &BlackShadingB); }
SInt32 Get_GammaEnable(std::FILE* f) { return Tuning32(f, "Gamma_Enable", EBase::Hex, &Gamma_Enable); }
// Tuning takes byte or word width from the variable, so changing the variable's type changes the
// range the text may use.
SInt32 Get_FarSensor_Res(std::FILE* f) { return Tuning(f, "FAR_SENSOR_RES", &FarSenRes); }
SInt32 Get_FarMoveMotor_Res(std::FILE* f) { return Tuning(f, "FAR_MOVMOT_RES", &FarMotorRes); }
SInt32 Get_FastFeedAtScan_Res(std::FILE* f) { return Tuning(f, "FFEDATSCAN_RES", &FFeedAtScanRes); }
SInt32 Get_SeSttPos_Res(std::FILE* f) { return Tuning(f, "SRCHSTTPOS_RES", &SeSttPosRes); }
SInt32 Get_UsbMode(std::FILE* f) { return Tuning32(f, "USB_MODE", EBase::Hex, &DefUSBMode); }
SInt32 Get_DarkOffsetData(std::FILE* f) { return Fraction(f, "DARK_OFFSET", 10.0, &DarkOffsetData); }
SInt32 Get_LightOffsetData(std::FILE* f) { return Fraction(f, "LIGHT_OFFSET", 10.0, &LightOffsetData); }
SInt32 Get_RedRatioData(std::FILE* f) { return Fraction(f, "RED_RATIO", 100.0, &RedRatioData); }
SInt32 Get_GreenRatioData(std::FILE* f) { return Fraction(f, "GREEN_RATIO", 100.0, &GreenRatioData); }
SInt32 Get_BlueRatioData(std::FILE* f) { return Fraction(f, "BLUE_RATIO", 100.0, &BlueRatioData); }
SInt32 Get_TwoTableEnable(std::FILE* f) {
  return Tuning32(f, "TwoTable_Enable", EBase::Decimal, &TwoTable_Enable);
}
SInt32 Get_ScanFedSteps(std::FILE* f) { return Tuning32(f, "ScanFedSteps", EBase::Decimal, &ScanFeedSteps_1FH); }
SInt32 Get_ScanStopTimes(std::FILE* f) { return Tuning(f, "ScanStepTimes", &ScanStopTim_5E); }
SInt32 Get_ScanFeedOffset(std::FILE* f) { return Tuning32(f, "ScanFeedOffset", EBase::Decimal, &ScanFeedOffset); }
SInt32 Get_InitActFlag(std::FILE* f) { return Tuning32(f, "InitAct_Enable", EBase::Hex, &gInitAct_Flag); }
SInt32 Get_WriteASICLog(std::FILE* f) { return Tuning32(f, "Write_ASIC_Log", EBase::Hex, &WriteASICLog); }
SInt32 Get_WriteAFELog(std::FILE* f) { return Tuning32(f, "Write_AFE_Log", EBase::Hex, &WriteAFELog); }
SInt32 Get_WriteUsbLog(std::FILE* f) { return Tuning32(f, "Write_USB_Log", EBase::Hex, &WriteUsbLog); }
SInt32 Get_ScanFedOffset2(std::FILE* f) { return Tuning(f, "ScanFedOffset2", &ScanFedOffset2); }
// All six steps must be given. If the list breaks off, those before the break have already been
// replaced.
SInt32 Get_StepNumToSPos(std::FILE* f) { return Tuning(f, "STEPNUMTOPOS", wStepNumToStartPosition, 6); }
SInt32 Get_MotorScanStepMode(std::FILE* f) { return Tuning(f, "ScanMStepMode", &gScanStepMode); }
SInt32 Get_MotorFastStepMode(std::FILE* f) { return Tuning(f, "FastMStepMode", &gFastStepMode); }
SInt32 Get_WriteCmdRetryDef(std::FILE* f) {
  return Tuning32(f, "WriteCmdRetry_Def", EBase::Decimal, &WriteCmdRetry_Def);
}
SInt32 Get_WriteCmdRetrySetBulkRead(std::FILE* f) {
  return Tuning32(f, "WriteCmdRetry_SBR", EBase::Decimal, &WriteCmdRetry_SetBulkRead);
}
SInt32 Get_WriteCmdRetryReadPushBtn(std::FILE* f) {
  return Tuning32(f, "WriteCmdRetry_RPB", EBase::Decimal, &WriteCmdRetry_ReadPushBtn);
}
SInt32 Get_WriteCmdRetryScanning(std::FILE* f) {
  return Tuning32(f, "WriteCmdRetry_SCN", EBase::Decimal, &WriteCmdRetry_Scanning);
}
SInt32 Get_SiSChipMode(std::FILE* f) { return Tuning32(f, "SiS_MODE", EBase::Hex, &DefSiSMode); }
SInt32 Get_CPUMode(std::FILE* f) { return Tuning32(f, "CPU_MODE", EBase::Hex, &DefCPUMode); }
SInt32 Get_ScanBufferSize(std::FILE* f) { return Tuning32(f, "SCAN_BUFF_SIZE", EBase::Decimal, &DefScanBufSize); }
SInt32 Get_ScanErea_1(std::FILE* f) { return Tuning(f, "SCAN_EREA_1", &ScanErea_1); }
SInt32 Get_ScanErea_2(std::FILE* f) { return Tuning(f, "SCAN_EREA_2", &ScanErea_2); }
SInt32 Get_DefScanErea(std::FILE* f) { return Tuning(f, "DEF_SCAN_EREA", &DefScanErea); }
// Keys are compared letter by letter, so EREA in some and AREA in others both have to stay as they
// are.
SInt32 Get_ScanErea_1_CPU19GHz(std::FILE* f) { return Tuning(f, "SCAN_AREA_1_CPU19GHz", &ScanErea_1_CPU19GHz); }
SInt32 Get_ScanErea1200_1(std::FILE* f) { return Tuning(f, "SCAN_AREA_1200_1", &ScanErea1200_1); }
SInt32 Get_ScanErea1200_1_CPU19GHz(std::FILE* f) {
  return Tuning(f, "SCAN_AREA_1200_1_CPU19GHz", &ScanErea1200_1_CPU19GHz);
}
SInt32 Get_CPU19GHz_Threshold(std::FILE* f) { return Tuning(f, "CPU19GHz_THRESHOLD", &CPU19GHz_Threshold); }
SInt32 Get_ScanErea1200_2_CPU19GHz(std::FILE* f) {
  return Tuning(f, "SCAN_AREA_1200_2_CPU19GHz", &ScanErea1200_2_CPU19GHz);
}

// ---- Timing table keys -------------------------------------------------------------------

SInt32 Get_LinePeriod_38H39H(std::FILE* f, const char* key, UInt32 u, UInt32 b) {
  // Columns 0 to 5 of a row come from this key, column 6 from Get_LinePeriod_Return and column 7
  // from Get_LinePeriod_SPECIAL. For u = 1 and b = 2 these are elements 48 to 53, 54 and 55.
  return TableRow(f, key, LinePeriod38H39H, Row(u, b), 0, 6, 8);
}
SInt32 Get_LinePeriod_Return(std::FILE* f, const char* key, UInt32 u, UInt32 b) {
  return TableRow(f, key, LinePeriod38H39H, Row(u, b), 6, 1, 8);
}
SInt32 Get_LinePeriod_SPECIAL(std::FILE* f, const char* key, UInt32 u, UInt32 b) {
  return TableRow(f, key, LinePeriod38H39H, Row(u, b), 7, 1, 8);
}
SInt32 Get_PHFREQ_66H(std::FILE* f, const char* key, UInt32 u, UInt32 b) {
  // For this table, MTRPWM67H and FASTPWM68H the getters fill columns 0 to 5 and 7, and leave
  // column 6 as it is.
  return TableRow(f, key, PHFREQ66H, Row(u, b), 0, 6, 8);
}
SInt32 Get_PHFREQ_SPECIAL(std::FILE* f, const char* key, UInt32 u, UInt32 b) {
  return TableRow(f, key, PHFREQ66H, Row(u, b), 7, 1, 8);
}
SInt32 Get_MTRPWM_67H(std::FILE* f, const char* key, UInt32 u, UInt32 b) {
  return TableRow(f, key, MTRPWM67H, Row(u, b), 0, 6, 8);
}
SInt32 Get_MTRPWM_SPECIAL(std::FILE* f, const char* key, UInt32 u, UInt32 b) {
  return TableRow(f, key, MTRPWM67H, Row(u, b), 7, 1, 8);
}
SInt32 Get_FASTPWM_68H(std::FILE* f, const char* key, UInt32 u, UInt32 b) {
  return TableRow(f, key, FASTPWM68H, Row(u, b), 0, 6, 8);
}
SInt32 Get_FASTPWM_SPECIAL(std::FILE* f, const char* key, UInt32 u, UInt32 b) {
  return TableRow(f, key, FASTPWM68H, Row(u, b), 7, 1, 8);
}
SInt32 Get_FASTPWM_MovMotor(std::FILE* f, const char* key, UInt32 u, UInt32 b) {
  return TableRow(f, key, FASTPWMMOT, Row(u, b), 0, 6, 8);
}
SInt32 Get_FASTPWM_Return(std::FILE* f, const char* key, UInt32 u, UInt32 b) {
  return TableRow(f, key, FASTPWMMOT, Row(u, b), 6, 1, 8);
}
SInt32 Get_ForewardSteps(std::FILE* f, const char* key, UInt32 u, UInt32 b) {
  return TableRow(f, key, ForewardSteps_22H, Row(u, b), 0, 8, 8);
}
SInt32 Get_BackwardSteps(std::FILE* f, const char* key, UInt32 u, UInt32 b) {
  return TableRow(f, key, BackwardSteps_23H, Row(u, b), 0, 8, 8);
}
SInt32 Get_GPIOControler(std::FILE* f, const char* key, UInt32 u, UInt32 b) {
  return TableRow(f, key, GPIOControlerData, Row(u, b), 0, 8, 8);
}
// This table has two rows chosen by u alone, so a u of 2 or more is refused.
SInt32 Get_OneReadSize(std::FILE* f, const char* key, UInt32 u) { return TableRow(f, key, OneReadSize, u, 0, 8, 2); }
SInt32 Get_MTRPWM_67H_forSiS(std::FILE* f, const char* key) {
  if (!key) return kTableKey * 256 + 2;
  return Small(f, key, kTableKey, ESkip::CommentsAndEmpty, EBase::Decimal, MTRPWM67H_forSiS, 7);
}
SInt32 Get_LinePeriod_38H39H_forSiS(std::FILE* f, const char* key) {
  if (!key) return kTableKey * 256 + 2;
  return Small(f, key, kTableKey, ESkip::CommentsAndEmpty, EBase::Decimal, LinePeriod38H39H_forSiS, 7);
}
SInt32 Get_WriteMotorLog(std::FILE* f, const char* key, UInt32* destination) {
  // The caller names both key and variable; a missing one answers like a wrong key, with no line
  // read.
  if (!key || !destination) return kTuningKey * 256 + 2;
  return Tuning32(f, key, EBase::Hex, destination);
}

// ---- Gamma and slope word texts ----------------------------------------------------------

SInt32 Get_OneGammaTable(std::FILE* f, UInt16* table) {
  if (!f || !table) return kGammaTableFailed;
  SSettingsLine line;
  line.stream = f;
  UInt32 n = 0;
  bool fresh = true;  // at the start of a line: comment lines are passed over there
  // Stops as soon as the table is full, without looking at the rest of the file. A failure before
  // that leaves the entries already read in the table.
  while (n < kGammaEntries) {
    if (fresh) {
      if (!line.Next() || line.tooLong) return kGammaTableFailed;
      while (line.Here() == ' ') ++line.at;
      if (line.Here() == '\\') continue;
      // An empty line fails, and so does a comment behind a value further down; comments need a
      // line of their own.
      if (LineEnd(line.Here())) return kGammaTableFailed;
      fresh = false;
    }
    UInt32 v = 0;
    if (CODE_to_DWORD(line, 16, 0xFFFF, &v)) return kGammaTableFailed;
    table[n++] = UInt16(v);
    while (line.Here() == ' ') ++line.at;
    if (line.Here() == '\\') return kGammaTableFailed;
    // The comma is optional: "10 20" and "10,20," both give 0x10 and 0x20.
    if (line.Here() == ',') {
      ++line.at;
      while (line.Here() == ' ') ++line.at;
    }
    if (LineEnd(line.Here())) fresh = true;
  }
  return 0;
}

SInt32 Get_GammaRGBTable() {
  static const char* const kNames[3] = {"GmaTbl_R.txt", "GmaTbl_G.txt", "GmaTbl_B.txt"};
  UInt16* tables[3] = {GammaRTable, GammaGTable, GammaBTable};
  for (int c = 0; c < 3; ++c) {
    char path[512] = {};
    if (Get_OSDirectory(path)) std::strncat(path, "/", sizeof path - std::strlen(path) - 1);
    std::strncat(path, kNames[c], sizeof path - std::strlen(path) - 1);
    std::FILE* f = std::fopen(path, "rb");
    if (!f) {
      MessageBox("Can not open GammaTable file");
      // A missing file is reported but not fatal: that colour keeps the table it has, and the
      // result can still be 0.
      continue;
    }
    SInt32 code = Get_OneGammaTable(f, tables[c]);
    // Closed before the code is examined, so a malformed table does not leave the file open.
    std::fclose(f);
    if (code) return kGammaTableFailed;
  }
  return 0;
}

UInt32 ReadSlopeWordCurvFile(const char* path, UInt16* words, UInt32 size) {
  constexpr size_t kLine = 128;
  auto* line = static_cast<char*>(HeapAllocate(kLine, 0));
  if (!line) {
    MessageBox("ReadSlopeFile alloc memory error.");
    return 0;
  }
  std::FILE* f = path ? std::fopen(path, "r") : nullptr;
  UInt32 n = 0;
  // size is in bytes and a word takes two. The count is tested before fgets, so no line is
  // consumed once the array is full. A null path or array skips the loop and gives 0.
  while (f && words && n < size / 2 && std::fgets(line, int(kLine - 1), f)) {
    size_t length = std::strlen(line);
    // The rest of a line over the limit is dropped, not taken for a line of its own.
    if (length == kLine - 2 && line[length - 1] != '\n')
      for (int c = std::fgetc(f); c != EOF && c != '\n'; c = std::fgetc(f)) {
      }
    const char c = line[0];
    // Lines opening with another character are passed over. One that opens with a letter from A to
    // F is taken for a number, so a remark must not begin that way.
    if (!(c == '\r' || Digit(c) >= 0 || c == ',' || c == ' ')) continue;
    size_t at = std::strspn(line, "\r ,");
    UInt32 v = 0;
    bool digits = false;
    // Only the first number of a line is used: " ,1F4, 20" gives 0x1F4 = 500. Of more than four
    // digits the low 16 bits remain, so 12345 becomes 0x2345.
    for (; Digit(line[at]) >= 0; ++at, digits = true) v = v * 16 + UInt32(Digit(line[at]));
    // A line without a number in it is no word.
    if (digits) words[n++] = UInt16(v);
  }
  if (f) std::fclose(f);
  HeapFreeMemory(reinterpret_cast<void**>(&line), 0);
  return n;
}
