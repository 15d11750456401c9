#include "CRuler.h"

TArray<CRuler*> CRuler::sSiblings;

CRuler::CRuler(LStream* stream) : LPane(stream) { sSiblings.AddItem(this); }

CRuler::~CRuler() { sSiblings.Remove(this); }
