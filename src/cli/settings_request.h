// One settings request from the command line: the account it carries, sending it and
// waiting for the camera's answer, and the texts of the answers.
#pragma once
#include <cstdint>
#include <string>

#include "cli/commands.h"
#include "app/search_session.h"
#include "discovery/camera_types.h"

// Reads the password (see credentials.h) and writes the account and password into p.
// EXIT_DONE, or EXIT_USAGE after printing why.
int ReadCredentials(const SetOptions& opt, CameraParams& p);
// Asks the One Key Set question (string 152) on standard error and reads the answer;
// true for yes. A stop request while it waits ends the command: nothing was sent.
bool ConfirmOneKey();
// Sends entry's params and waits up to dTimeout seconds for that camera's answer.
// Returns SET_RESULT_OK / _BAD_AUTH / _NO_RIGHT, 2 when the send failed, 0 when no
// answer came.
int32_t SendSettingsAndWait(CSearchSession& session, const CameraEntry& entry, double dTimeout);
// The text of a non-success answer (strings 122, 124, 125, or "no answer ... within N s").
std::wstring RefusalText(int32_t nResult, const CameraEntry& entry, double dTimeout);
