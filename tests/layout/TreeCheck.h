// The section tree's own consistency after forming, for every stage that changes it: each
// list agrees with its first and last, each count with the length of what it counts, and each
// section's rectangle covers its components. Empty when all holds, else the first fault.
#pragma once
#include <string>

#include "LayoutRecords.h"

std::string CheckSectionTree(const sectionblock* root);
