/*
 * Maps a job status to a display rule and builds the shown line. Both tables first ask
 * CommonStatusText, so a status listed there reads the same in the smart and manual front ends.
 * Each table falls back to kOther, which shows the raw number. FormatStatusText then joins the
 * looked-up string with the extra value the rule names.
 */
#include "upgrade/upgrade_status.h"

#include <cwchar>

#include "base/clock.h"
#include "http/result_codes.h"
#include "upgrade/upgrade_types.h"

namespace upg {

namespace {
// Codes shared by both tables: failures and the upload steps.
bool CommonStatusText(int32_t status, StatusTextRule& out) {
    // The named cases are matched before the default. Only statuses absent from this list reach
    // the HTTP-status check.
    switch (status) {
        case 3:
            out = {124, StatusExtra::None, false};
            return true;
        // Two distinct codes share one final string.
        case 7:
        case 9:
            out = {169, StatusExtra::None, false};
            return true;
        case UPG_STATUS_WEB_UPLOADING:
            out = {170, StatusExtra::Ticks, true};
            return true;
        case UPG_STATUS_WEB_REBOOTING:
            out = {171, StatusExtra::Ticks, true};
            return true;
        case UPG_STATUS_WEB_FAILED:
            out = {172, StatusExtra::None, false};
            return true;
        case UPG_STATUS_SYS_UPGRADING:
            out = {173, StatusExtra::Ticks, true};
            return true;
        case UPG_STATUS_SYS_REBOOTING:
            out = {174, StatusExtra::Ticks, true};
            return true;
        case UPG_STATUS_SYS_FAILED:
            out = {175, StatusExtra::None, false};
            return true;
        case UPG_STATUS_DONE:
            out = {176, StatusExtra::None, false};
            return true;
        case UPG_STATUS_ABORTED:
            out = {480, StatusExtra::None, false};
            return true;
        case RET_EMPTY_REPLY:
            out = {214, StatusExtra::None, false};
            return true;
        case RET_NOT_FOUND:
            out = {215, StatusExtra::None, false};
            return true;
        default:
            // Any other HTTP status the camera refused a request with, named by number.
            if (!IsHttpStatusCode(status)) return false;
            out = {216, StatusExtra::Code, false};
            return true;
    }
}

// The fallback for any status neither table names. It is final, and it appends the code so an
// unknown status is still identifiable.
constexpr StatusTextRule kOther = {177, StatusExtra::Code, false};
}  // namespace

StatusTextRule SmartStatusText(int32_t status) {
    StatusTextRule s{};
    // s is overwritten only when the shared table knows the status. Otherwise the smart page's own
    // cases decide.
    if (CommonStatusText(status, s)) return s;
    switch (status) {
        case UPG_STATUS_START:
            return {188, StatusExtra::None, true};
        case UPG_STATUS_CONNECTED:
            return {184, StatusExtra::None, true};
        case UPG_STATUS_CANCELLED:
            return {189, StatusExtra::None, false};
        case UPG_STATUS_CUR_VERSION:
            return {185, StatusExtra::SysVersion, true};
        case UPG_STATUS_QUERY_FAILED:
            return {187, StatusExtra::None, false};
        case UPG_STATUS_NEW_VERSION:
            return {186, StatusExtra::LatestName, true};
        case UPG_STATUS_VERSION_UNCHANGED:
            // A final status that still shows the camera's current version alongside its string.
            return {350, StatusExtra::SysVersion, false};
        case UPG_STATUS_NO_DOWNLOAD:
            return {351, StatusExtra::None, false};
        default:
            return kOther;
    }
}

StatusTextRule ManualStatusText(int32_t status) {
    StatusTextRule s{};
    if (CommonStatusText(status, s)) return s;
    // String id 0 gives an empty line, but the job is still marked as going on.
    if (status == UPG_STATUS_START) return {0, StatusExtra::None, true};
    return kOther;
}

// These are exactly the four statuses that carry StatusExtra::Ticks in the shared table.
bool IsCountingStatus(int32_t status) {
    return status == UPG_STATUS_WEB_UPLOADING || status == UPG_STATUS_WEB_REBOOTING ||
           status == UPG_STATUS_SYS_UPGRADING || status == UPG_STATUS_SYS_REBOOTING;
}

std::wstring FormatStatusText(const StatusTextRule& rule, const std::wstring& text, int32_t status,
                              int32_t ticks, const std::wstring& sysVer,
                              const std::wstring& latestName) {
    switch (rule.extra) {
        case StatusExtra::Ticks:
            // No separator is added: text "Uploading " with ticks 12 gives "Uploading 12".
            return text + std::to_wstring(ticks);
        case StatusExtra::SysVersion:
            return text + L" " + sysVer;
        case StatusExtra::LatestName:
            return text + L" " + latestName;
        case StatusExtra::Code:
            // For example, text "Failed" with status 77 gives "Failed = 77".
            return text + L" = " + std::to_wstring(status);
        case StatusExtra::None:
            break;
    }
    return text;
}

std::wstring LogTimeStamp() {
    zv::LocalTime t = zv::GetLocalTime();
    wchar_t buf[64];
    // The buffer size is passed in wide characters, not bytes. %02d only pads to two digits, so
    // the year prints at its full width.
    std::swprintf(buf, sizeof buf / sizeof buf[0], L"%02d-%02d-%02d %02d:%02d:%02d: ", t.year,
                  t.month, t.day, t.hour, t.minute, t.second);
    return buf;
}

}  // namespace upg
