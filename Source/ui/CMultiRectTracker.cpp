#include "CMultiRectTracker.h"

TArray<CMultiRectTracker*> CMultiRectTracker::sTrackers;

CMultiRectTracker::CMultiRectTracker(CImageView* view) : CRectTracker(view) { sTrackers.AddItem(this); }

CMultiRectTracker::~CMultiRectTracker() { sTrackers.Remove(this); }
