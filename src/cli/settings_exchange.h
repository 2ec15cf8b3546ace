// One settings request from the command line: the account it carries, sending it and
// waiting for the camera's answer (only the answer naming that camera's MAC counts), the
// texts of the answers, and the watch for the new settings after a success.
#pragma once
#include <cstdint>
#include <string>

#include "app/search_session.h"
#include "cli/cli_options.h"
#include "discovery/camera_types.h"

// Reads the password (see credentials.h); the account is opt.strUser. EXIT_DONE, or
// EXIT_USAGE after printing why (no password, or one that does not fit the camera's
// fields: CheckCredentials).
int ReadCredentials(const SetOptions& opt, std::wstring& strUser, std::wstring& strPwd);
// Asks the One Key Set question (string 152) on standard error and reads the answer;
// true for yes. A stop request while it waits ends the command: nothing was sent.
bool ConfirmOneKey();
// Sends entry's params and waits up to dTimeout seconds for that camera's answer.
// Returns SET_RESULT_OK / _BAD_AUTH / _NO_RIGHT, 2 when the send failed, 0 when no
// answer came.
int32_t SendSettingsAndWait(CSearchSession& session, const CameraEntry& entry, double dTimeout);
// The text of a non-success answer (strings 122, 124, 125, or "no answer ... within N s").
std::wstring RefusalText(int32_t nResult, const CameraEntry& entry, double dTimeout);
// Sends the request, prints the answer, and after a success watches for the camera with
// its new settings unless opt says not to. The exit code.
int SendAndReport(CSearchSession& session, const CameraEntry& entry, const SetOptions& opt);
