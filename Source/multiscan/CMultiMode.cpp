#include "CMultiMode.h"

CMultiMode::~CMultiMode() = default;

short CMultiMode::Initialize() { return 0; }

void CMultiMode::DoMultipleMode(long, void*) {}
