// Yes-or-no questions that the user may silence.
//
//   DialogAlert                 ask through a dialog layout with a "do not ask again" box
//   IsAlertCheck, SetAlertCheck the silence flag of an alert id, in the preferences file
//   ResourceMessage             the text of the message pane of dialog 304
//
// The flag is a one-byte 'AlCk' resource per alert id in the preferences file's resource
// fork: 1 the question is asked, 0 it is silenced, and a silenced question answers yes.
#pragma once
#include "MacTypes.h"

constexpr OSType kAlertCheckType = FOUR_CHAR("AlCk");
constexpr short kAlertYes = 1;
constexpr short kAlertNo = 2;

short DialogAlert(short alertId, short dialogId, unsigned char* text);
unsigned char IsAlertCheck(short alertId);
void SetAlertCheck(unsigned char show, short alertId);
void ResourceMessage(unsigned char* text);
