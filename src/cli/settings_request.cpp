/*
 * Prepares and sends one settings request from the command line. The account and password are
 * checked against the fixed byte fields of the camera params before they are stored, and a yes/no
 * prompt can guard the one-key path. The request is then sent, and the search session is pumped
 * until that camera's result code arrives or the wait runs out. A non-success code is turned into
 * text for the user.
 */
#include "cli/settings_request.h"

#include <cstdio>

#include "base/text_conv.h"
#include "camlist/camera_list.h"
#include "camlist/onekey_plan.h"
#include "cli/cli_common.h"
#include "cli/credentials.h"
#include "cli/stop_signals.h"
#include "i18n/string_table.h"

int ReadCredentials(const SetOptions& opt, CameraParams& p) {
    std::string pwd, error;
    if (!ReadPassword(opt.bPasswordStdin, pwd, error)) {
        PrintError(error);
        return EXIT_USAGE;
    }
    // A cut account or password would only be refused by the camera; say so instead.
    std::wstring user = zv::AnsiToWide(opt.strUser), wpwd = zv::AnsiToWide(pwd);
    // Lengths are counted in OEM bytes, and >= keeps one byte of each field free, so a 32-byte
    // field takes at most 31.
    if (zv::WideToOem(user).size() >= sizeof p.szUser ||
        zv::WideToOem(wpwd).size() >= sizeof p.szPwd) {
        PrintError("the account and the password may have at most " +
                   std::to_string(sizeof p.szUser - 1) + " bytes each");
        return EXIT_USAGE;
    }
    SetCredentials(p, user, wpwd);
    return EXIT_DONE;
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
    // Pumping stops as soon as any result is recorded; if none arrives, SettingsResult is still 0
    // after the timeout.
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
            return L"no answer from camera " + MacText(entry.params.byMacAddr) + L" within " +
                   SecondsText(dTimeout) + L" s";
    }
}
