/*
 * Runs one firmware job for any front end. Start checks the account and the file without
 * contacting the camera, stores the job's target and credentials, clears the per-job flags, hooks
 * the engine's callbacks to this object, and then starts the worker and the timer. Each timer tick
 * reads the worker's status, follows a DHCP camera, remembers the account once, and builds the
 * text, the log-line action and the upload progress for the listener. A final status stops the
 * ticks and becomes the job's end. Stop tears down the timer before the worker, and records an end
 * itself when no final tick was seen. m_mu guards the target and the final text, which callers
 * read from other threads.
 */
#include "app/upgrade_job.h"

#include <filesystem>
#include <fstream>

#include "base/fixed_field.h"
#include "base/text_conv.h"
#include "diag/trace.h"
#include "i18n/string_table.h"
#include "upgrade/upgrade_status.h"
#include "upgrade/upgrade_target.h"

namespace {

constexpr int kStrAccountTooLong = 331;  // "%1" bytes at most
constexpr int kStrFileUnreadable = 352;
constexpr int kStrNoThread = 353;

// Statuses the job reaches only after the camera answered the status query, that is,
// after it accepted the account.
bool PastStatusQuery(int32_t s) {
    // Every status numerically from UPG_STATUS_CANCELLED to UPG_STATUS_DONE counts, so this test
    // depends on the order of those constants.
    return s == UPG_STATUS_CONNECTED || (s >= UPG_STATUS_CANCELLED && s <= UPG_STATUS_DONE) ||
           s == UPG_STATUS_VERSION_UNCHANGED || s == UPG_STATUS_NO_DOWNLOAD;
}

// Writes into out (m_strFile) the file the job uploads. The system file counts only for an upload
// of system firmware, otherwise the web file counts when web firmware is set. An OnlineTask uses
// the download method and has no web flag, so out comes back empty and Start checks no file.
const std::string& TaskFile(const UpgradeTask& task, std::string& out) {
    out = task.nSysMethod == UPG_SYS_UPLOAD && task.bSysFirmware ? zv::FieldText(task.szSysFile)
                                                                 : std::string();
    if (out.empty() && task.bWebFirmware) out = zv::FieldText(task.szWebFile);
    return out;
}

}  // namespace

// ec collects errors from both calls: a missing path fails is_regular_file, and a failed file_size
// sets ec. Reading one byte then proves the file really opens.
bool FirmwareFileReadable(const std::string& strPath) {
    std::error_code ec;
    const std::filesystem::path path(zv::AnsiToWide(strPath));
    if (!std::filesystem::is_regular_file(path, ec) || std::filesystem::file_size(path, ec) == 0 ||
        ec)
        return false;
    std::ifstream in(path, std::ios::binary);
    char c = 0;
    return in.read(&c, 1).gcount() == 1;
}

CUpgradeJob::CUpgradeJob(UpgradeJobKind kind, std::string catalogueHost)
    : m_kind(kind), m_upgrade(std::move(catalogueHost)) {}

// Stopping here ends both threads before the members they call back into are destroyed.
CUpgradeJob::~CUpgradeJob() { Stop(); }

UpgradeTask CUpgradeJob::OnlineTask(const CameraEntry& entry) {
    UpgradeTask task{};
    task.bSysFirmware = 1;
    task.nCheckMode = UPG_CHECK_ONLINE;
    task.nSysMethod = UPG_SYS_DOWNLOAD;
    upg::FillVersionKey(task, zv::FieldText(entry.params.szVersion));
    return task;
}

// Exactly one of the two firmware flags is set. The path goes into the matching field and is cut
// at that field's width; the file itself is not checked here.
UpgradeTask CUpgradeJob::FileTask(bool bSystem, const std::string& strPath) {
    UpgradeTask task{};
    task.bSysFirmware = bSystem ? 1 : 0;
    task.bWebFirmware = bSystem ? 0 : 1;
    zv::CopyToField(bSystem ? task.szSysFile : task.szWebFile, strPath);
    task.nCheckMode = UPG_CHECK_NONE;
    task.nSysMethod = UPG_SYS_UPLOAD;
    return task;
}

JobStart CUpgradeJob::Start(const CameraEntry& entry, const UpgradeTask& task,
                            const std::wstring& strUser, const std::wstring& strPwd) {
    if (m_bStarted) return JobStart::Busy;
    UpgradeTarget target{};
    // A refusal returns before any member changes, so a refused start leaves the previous job's
    // results readable.
    if (!upg::FillUpgradeTarget(target, entry, strUser, strPwd)) return JobStart::BadAccount;
    // Told before any connection: the camera would otherwise be blamed for the refusal.
    if (!TaskFile(task, m_strFile).empty() && !FirmwareFileReadable(m_strFile))
        return JobStart::FileUnreadable;
    {
        // Address may be called from another thread at any time, so the target is replaced under
        // the lock.
        std::lock_guard<std::mutex> lk(m_mu);
        m_jobTarget = target;
        m_strFinal.clear();
    }
    m_strUser = strUser;
    m_strPwd = strPwd;
    m_strMac = zv::AnsiToWide(zv::FieldText(target.szMac));
    // The per-job flags are reset so that an object reused for a second job starts fresh: the
    // first tick again adds a line, and the account is remembered again.
    m_bRemembered = m_bHaveLine = false;
    m_bFinished = m_bAccepted = false;
    m_nFinal = UPG_STATUS_START;
    m_upgrade.m_nStatus = UPG_STATUS_START;
    m_upgrade.SetTarget(target);
    m_upgrade.m_task = task;
    return StartThreads();
}

JobStart CUpgradeJob::StartThreads() {
    // The callbacks are in place before either thread starts, since the worker may report a status
    // at once.
    m_upgrade.m_pfnConfirm = &CUpgradeJob::ConfirmReinstall;
    m_upgrade.m_pConfirmUser = this;
    m_upgrade.m_pfnStatus = &CUpgradeJob::StatusSeen;
    m_upgrade.m_pStatusUser = this;
    m_upgrade.ClearStop();
    m_timer.m_pfnTimer = &CUpgradeJob::ProcessTimer;
    m_timer.m_pTimerUser = this;
    // This is set before the threads start, so that Stop on the failure path below does its
    // teardown instead of returning early.
    m_bStarted = true;
    if (!m_upgrade.InitUpgradeThread() || !m_timer.InitTimer(this)) {
        Stop();
        return JobStart::NoThread;
    }
    m_timer.m_bRestart = 1;
    m_timer.SwitchOn();
    return JobStart::Started;
}

void CUpgradeJob::Stop() {
    if (!m_bStarted) return;
    // The timer goes first, so that no OnTimer runs while the worker is released or while
    // RecordStop writes the end.
    m_timer.m_bRestart = 0;
    m_timer.SwitchOff();
    m_timer.ReleaseTimer();
    m_timer.m_pfnTimer = nullptr;
    m_timer.m_pTimerUser = nullptr;
    m_upgrade.m_pfnConfirm = nullptr;
    m_upgrade.m_pConfirmUser = nullptr;
    m_upgrade.AbortRequest();
    m_upgrade.ReleaseUpgradeThread();
    // The status callback is cleared only after the worker is released, because the worker can
    // still report a status until then.
    m_upgrade.m_pfnStatus = nullptr;
    m_upgrade.m_pStatusUser = nullptr;
    m_bStarted = false;
    // When a final tick was seen, m_strFinal and m_nFinal already hold the job's end.
    if (!m_bFinished) RecordStop();
}

// Stopped before the timer saw an end: the worker's last status is the job's end (an
// abort, or the end it reached just then), never the "running" it was last shown in.
void CUpgradeJob::RecordStop() {
    int32_t s = m_upgrade.m_nStatus;
    upg::StatusTextRule rule = RuleFor(s);
    // A status whose rule still goes on (a running upload, say) is replaced by UPG_STATUS_ABORTED.
    // A status whose rule ends the job is kept as it is.
    if (rule.bGoOn) {
        s = UPG_STATUS_ABORTED;
        rule = RuleFor(s);
    }
    std::wstring text = StatusText(rule, s, m_upgrade.Ticks());
    std::lock_guard<std::mutex> lk(m_mu);
    m_strFinal = std::move(text);
    m_nFinal = s;
}

// Log jobs use the Smart Upgrade table and StatusLine jobs use the manual table.
upg::StatusTextRule CUpgradeJob::RuleFor(int32_t s) const {
    return m_kind == UpgradeJobKind::Log ? upg::SmartStatusText(s) : upg::ManualStatusText(s);
}

std::wstring CUpgradeJob::StatusText(const upg::StatusTextRule& rule, int32_t s, int32_t ticks) {
    // nStringId 0 means the rule has no string, and FormatStatusText gets an empty text.
    const std::wstring text = rule.nStringId ? LoadStrId(rule.nStringId) : std::wstring();
    return upg::FormatStatusText(rule, text, s, ticks, m_upgrade.SysVersion(),
                                 m_upgrade.LatestName());
}

std::wstring CUpgradeJob::FinalText() {
    std::lock_guard<std::mutex> lk(m_mu);
    return m_strFinal;
}

std::wstring CUpgradeJob::Address() {
    std::lock_guard<std::mutex> lk(m_mu);
    return zv::AnsiToWide(zv::FieldText(m_jobTarget.szHost));
}

std::wstring CUpgradeJob::StartFailureText(JobStart r) const {
    switch (r) {
        case JobStart::BadAccount: {
            std::wstring text = LoadStrId(kStrAccountTooLong);
            // For example, a 32-byte szAccount would make "%1" read 31, since one byte holds the
            // terminating zero.
            if (size_t at = text.find(L"%1"); at != std::wstring::npos)
                text.replace(at, 2, std::to_wstring(sizeof(UpgradeTarget::szAccount) - 1));
            return text;
        }
        case JobStart::FileUnreadable:
            return LoadStrId(kStrFileUnreadable) + L" " + zv::AnsiToWide(m_strFile);
        case JobStart::NoThread:
            return LoadStrId(kStrNoThread);
        case JobStart::Busy:
        case JobStart::Started:
            break;
    }
    return {};
}

int CUpgradeJob::ProcessTimer(void* pUser) { return static_cast<CUpgradeJob*>(pUser)->OnTimer(); }

int CUpgradeJob::ConfirmReinstall(void* pUser) {
    auto* self = static_cast<CUpgradeJob*>(pUser);
    // Nobody to ask: the version the camera runs is not installed again.
    return self->m_pListener && self->m_pListener->OnSameVersion() ? 0 : 1;
}

// Worker thread, every status: the restart wait follows the camera's acceptance at once,
// so a sample once a second could miss neither, but this sees it the moment it happens.
void CUpgradeJob::StatusSeen(int32_t nStatus, void* pUser) {
    // m_bAccepted is atomic because the worker writes it while OrderAccepted reads it from another
    // thread.
    if (nStatus == UPG_STATUS_SYS_REBOOTING || nStatus == UPG_STATUS_WEB_REBOOTING)
        static_cast<CUpgradeJob*>(pUser)->m_bAccepted = true;
}

int CUpgradeJob::OnTimer() {
    UpgradeTick tick;
    tick.nTicks = m_upgrade.AddTick();
    tick.nStatus = m_upgrade.m_nStatus;
    const int32_t s = tick.nStatus;
    // The DHCP refresh and the account memory run before the text is built, so the status shown
    // and the account saved come from the same reading of s.
    RefreshTarget();
    RememberAccount(s);
    const upg::StatusTextRule rule = RuleFor(s);
    tick.strText = StatusText(rule, s, tick.nTicks);
    tick.strStamp = upg::LogTimeStamp();
    tick.line = LineFor(s);
    tick.bFinal = !rule.bGoOn;
    m_upgrade.UploadProgress(tick.nSent, tick.nTotal);
    // The upload counts as running only while the size is known and the status is one of the two
    // upload statuses.
    tick.bUploading =
        tick.nTotal > 0 && (s == UPG_STATUS_WEB_UPLOADING || s == UPG_STATUS_SYS_UPGRADING);
    TraceOut("\r\n---ProcessTimer nStatus=%d---", s);
    if (tick.bFinal) {
        // m_strFinal is written under the lock because FinalText reads it from other threads;
        // m_nFinal is atomic and needs no lock.
        std::lock_guard<std::mutex> lk(m_mu);
        m_strFinal = tick.strText;
    }
    if (tick.bFinal) m_nFinal = s;
    // Finished before the last tick is told: a listener that ends the job on it finds
    // the job ended.
    if (tick.bFinal) m_bFinished = true;
    if (m_pListener) m_pListener->OnUpgradeTick(tick);
    return tick.bFinal ? 1 : 0;
}

LogLineAction CUpgradeJob::LineFor(int32_t s) {
    LogLineAction a = LogLineAction::Add;
    // For example: status A arrives → Add; the same counting A → Replace; the same non-counting A
    // → Keep; then B → Add.
    if (m_bHaveLine && s == m_nLastStatus)
        a = upg::IsCountingStatus(s) ? LogLineAction::Replace : LogLineAction::Keep;
    m_bHaveLine = true;
    m_nLastStatus = s;
    return a;
}

// A DHCP camera may come back from its restart at another address: follow its MAC.
void CUpgradeJob::RefreshTarget() {
    if (!m_pDirectory) return;
    std::wstring ip;
    int port = 0;
    {
        std::lock_guard<std::mutex> lk(m_mu);
        // Only the read of bDhcp is locked. The directory lookup below runs without m_mu held, and
        // the lock is taken again only to update the address.
        if (!m_jobTarget.bDhcp) return;
    }
    if (!m_pDirectory->FindCameraByMac(m_strMac, ip, port)) return;
    std::lock_guard<std::mutex> lk(m_mu);
    // The engine is told only when UpdateTargetAddress reports a change.
    if (upg::UpdateTargetAddress(m_jobTarget, ip, port)) m_upgrade.SetTarget(m_jobTarget);
}

void CUpgradeJob::RememberAccount(int32_t s) {
    // The account is remembered once per job, on the first tick past the status query, and only
    // when a credential memory is set.
    if (m_bRemembered || !m_pCredentials || !PastStatusQuery(s)) return;
    m_bRemembered = true;
    m_pCredentials->Remember(m_strMac, m_strUser, m_strPwd);
}
