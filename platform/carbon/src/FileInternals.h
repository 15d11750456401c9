// Shared by the File, Folder and Resource Manager stand-ins.
#pragma once
#include <string>
#include <vector>

#include "Files.h"

namespace kora_files {

constexpr size_t kCompanionHeader = 32;  // 'KAD1', Finder info, reserved; the resource fork follows

std::string DirPath(SInt32 dirID);  // "" when the id is unknown
SInt32 DirIDOf(const std::string& path);
std::string SpecPath(const FSSpec& spec);
std::string CompanionPath(const std::string& path);
std::string DiskName(ConstStr255Param macName);
bool IsDirectory(const std::string& path);
bool Exists(const std::string& path);
bool MakeDirs(const std::string& path);

bool ReadWhole(const std::string& path, size_t offset, std::vector<uint8_t>& out);
// Writes the resource fork of a file, keeping its Finder info (creating the companion when missing).
bool WriteResourceFork(const std::string& path, const std::vector<uint8_t>& fork);
bool ReadResourceFork(const std::string& path, std::vector<uint8_t>& fork);  // false: no fork
bool WriteWhole(const std::string& path, const std::vector<uint8_t>& bytes);

SInt16 AllocRefNum();
void FreeRefNum(SInt16 refNum);

}  // namespace kora_files
