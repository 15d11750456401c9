// The section tree's own consistency after forming, for every stage that changes it: each
// list agrees with its first and last, each count with the length of what it counts (a
// section's components are its chain's, or its lines' when the chain is empty), and each
// section's rectangle covers its components. Empty when all holds, else the first fault.
#pragma once
#include <string>

#include "LayoutRecords.h"

std::string CheckSectionTree(const sectionblock* root);
