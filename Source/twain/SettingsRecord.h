// The settings record 'SCDT', version 11: the user's chosen capability values at fixed places
// in 1648 bytes, kept from one session to the next as the data fork of the settings file.
//
//   SettingsRecordSwapBigToHost, SettingsRecordSwapHostToBig   the whole record, in place
//   Fix32_SwapBigToHost, Fix32_SwapHostToBig                   one TW_FIX32 field
//   CmmSwapBigToHost, CmmSwapHostToBig                         one profile record's header
//   SettingsRecordIsValid                                      the whole record, before use
//   SettingsRecordApply, SettingsRecordFill                    record <-> capabilities
//
// In memory the record holds host-order values at the file's offsets; on disk every field is
// big-endian. A field holds its capability's 32-bit value as the registry holds it (a FIX32
// image, an enumeration's item), a TW_FIX32 goes as its two 16-bit halves, an FSSpec
// as volume and directory with the name unconverted, and a profile record's
// header by the layout its version names. One table lists the fields in record order, so the
// converters, the check, the fill and the apply all walk the same list. A record is applied
// only when the whole of it is valid: magic, version and every enumeration value in its
// capability's list (ranges are not checked: the driver itself may hold values outside them).
#pragma once
#include <cstddef>
#include <cstdint>

constexpr uint32_t kSettingsMagic = 0x53434454;  // 'SCDT'
constexpr uint32_t kSettingsVersion = 11;
constexpr size_t kSettingsRecordSize = 1648;

void SettingsRecordSwapBigToHost(unsigned char* record);
void SettingsRecordSwapHostToBig(unsigned char* record);

// A TW_FIX32 field: in memory its 32-bit image (Whole in the low 16 bits), on disk Whole then
// Frac, each big-endian.
void Fix32_SwapBigToHost(unsigned char* field);
void Fix32_SwapHostToBig(unsigned char* field);

// The 128-byte header of a 640-byte profile record (at byte 512): the layout is chosen by the
// version, read in host order (before swapping to disk, after swapping from it).
void CmmSwapBigToHost(unsigned char* profileRecord);
void CmmSwapHostToBig(unsigned char* profileRecord);

// A host-order record whose magic and version are right and whose enumeration values are all
// in their capabilities' lists in the current registry.
bool SettingsRecordIsValid(const unsigned char* record);
// Sets the capabilities from a valid host-order record, in the driver's order.
void SettingsRecordApply(const unsigned char* record);
// Fills a host-order record from the capabilities; the reserved fields are zero.
void SettingsRecordFill(unsigned char* record);
