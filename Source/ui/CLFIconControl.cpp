/*
 * Builds the control with CLFIconControlImp's class ID as its implementation.
 */
#include "CLFIconControl.h"

#include "CLFIconControlImp.h"

LPane* CLFIconControl::Create(LStream* stream) { return new CLFIconControl(stream, CLFIconControlImp::class_ID); }
