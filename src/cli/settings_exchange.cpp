/*
 * Carries one settings request from the command line. ReadCredentials gets and checks the account
 * before any search. SendAndReport sends through a running session, waits for that camera's
 * answer, prints it, and then watches the search for the new settings. Usage errors, refusals,
 * stops and an unverified change each end with their own exit code.
 */
#include "cli/settings_exchange.h"

#include <cstdio>

#include "app/settings_checks.h"
#include "base/text_conv.h"
#include "camlist/camera_list.h"
#include "cli/cli_common.h"
#include "cli/cli_output.h"
#include "cli/credentials.h"
#include "cli/stop_signals.h"
#include "cli/verify_change.h"
#include "i18n/string_table.h"

int ReadCredentials(const SetOptions& opt, std::wstring& strUser, std::wstring& strPwd) {
    std::string pwd, error;
    if (!ReadPassword(opt.bPasswordStdin, pwd, error)) {
        PrintError(error);
        return EXIT_USAGE;
    }
    strUser = zv::AnsiToWide(opt.strUser);
    strPwd = zv::AnsiToWide(pwd);
    // Refused before any search, never cut to fit.
    std::wstring strWhy;
    if (CheckCredentials(strUser, strPwd, strWhy)) return EXIT_DONE;
    PrintError(strWhy);
    return EXIT_USAGE;
}

bool ConfirmOneKey() {
    std::fprintf(stderr, "%s [y/N] ", zv::WideToOem(LoadStrId(152)).c_str());
    std::fflush(stderr);
    std::string answer;
    CStdinWait wait("cancelled; nothing was sent");
    return ReadStdinLine(answer) && IsYesAnswer(answer);
}

int32_t SendSettingsAndWait(CSearchSession& session, const CameraEntry& entry, double dTimeout) {
    if (!session.SendSettings(entry)) return 2;
    // Pump returns as soon as an answer or a failed send sets the result, otherwise after
    // dTimeout, in which case 0 means silence.
    session.Pump(Millis(dTimeout), [&] { return session.SettingsResult() != 0; });
    return session.SettingsResult();
}

std::wstring RefusalText(int32_t nResult, const CameraEntry& entry, double dTimeout) {
    switch (nResult) {
        case SET_RESULT_BAD_AUTH:
            return LoadStrId(124);
        case SET_RESULT_NO_RIGHT:
            return LoadStrId(125);
        case 2:
            return LoadStrId(122);
        default:
            // Reached for 0, meaning no answer came, and for any other code not named above.
            return L"no answer from camera " + MacText(entry.params.byMacAddr) + L" within " +
                   SecondsText(dTimeout) + L" s";
    }
}

int SendAndReport(CSearchSession& session, const CameraEntry& entry, const SetOptions& opt) {
    int32_t result = SendSettingsAndWait(session, entry, opt.dTimeout);
    // A stop before any answer is reported as a request that went out unanswered; an answer that
    // did arrive is still reported normally.
    if (StopSignal() != 0 && result == 0)
        return ReportStop("the settings request went out; its answer was not awaited");
    if (result != SET_RESULT_OK) {
        PrintError(RefusalText(result, entry, opt.dTimeout));
        return EXIT_FAILED;
    }
    PrintLine(LoadStrId(123));
    if (opt.bNoVerify) return EXIT_DONE;
    // Flushed so the success line shows before the watch, which may last up to dVerifySeconds.
    std::fflush(stdout);
    CChangeWatch watch(session);
    size_t i = watch.Add(entry.params, opt.dVerifySeconds);
    watch.Run();
    if (StopSignal() != 0 && !watch.At(i).Verified())
        return ReportStop("the settings were accepted; the camera was not looked for again");
    PrintLine(VerifyLine(watch.At(i), opt.dVerifySeconds));
    return watch.At(i).Verified() ? EXIT_DONE : EXIT_NOT_VERIFIED;
}
