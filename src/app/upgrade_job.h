// CUpgradeJob: one firmware job of any front end (the Smart Upgrade page, the manual
// upgrade dialog, the command line). It drives the engine (CUpgradeHandle) and the
// once-a-second timer (CDelayFunc): one Start, one Stop order, and on each tick the
// job's status turned into a text, a log-line action and the upload's progress. On the
// tick it also follows a DHCP camera by its MAC and remembers the account once the
// camera accepted it.
//
// Threads: OnUpgradeTick runs on the timer thread, OnSameVersion on the worker; a front
// end with a UI thread carries them there itself. Start and Stop belong to one thread.
#pragma once
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "app/camera_directory.h"
#include "camlist/credential_memory.h"
#include "discovery/camera_types.h"
#include "upgrade/delay_func.h"
#include "upgrade/upgrade_handle.h"
#include "upgrade/upgrade_status.h"

// Which status table the job's texts come from.
enum class UpgradeJobKind {
    Log,         // a log of one line per status (the Smart Upgrade page, the command line)
    StatusLine,  // one status line, empty while the camera is asked (the manual dialog)
};

// What a log of one line per status does with a tick's text.
enum class LogLineAction {
    Add,      // a new status: a new line
    Replace,  // the same counting status: its line again, with the new seconds
    Keep,     // the same status otherwise: nothing
};

struct UpgradeTick {
    int32_t nStatus = UPG_STATUS_START;
    int32_t nTicks = 0;
    std::wstring strText;   // the status text, without time stamp
    std::wstring strStamp;  // the time stamp a log line starts with
    LogLineAction line = LogLineAction::Add;
    bool bFinal = false;  // the job has ended: the last tick
    // File bytes sent of the file's size in the running or last upload; 0 of 0 before.
    long long nSent = 0, nTotal = 0;
    bool bUploading = false;  // a file goes up now
};

class IUpgradeJobListener {
public:
    virtual ~IUpgradeJobListener() = default;
    // Timer thread, about once a second; the tick with bFinal is the last one.
    virtual void OnUpgradeTick(const UpgradeTick& tick) = 0;
    // Worker thread, blocking it until answered: the camera already runs the catalogue's
    // newest version. True installs it again; false cancels the job (status 28).
    virtual bool OnSameVersion() = 0;
};

enum class JobStart {
    Started,
    Busy,            // a job of this driver still runs
    BadAccount,      // the account or the password does not fit the camera's fields
    FileUnreadable,  // the firmware file is missing, not a regular file, or empty
    NoThread,        // the worker or the timer thread could not be started
};

class CUpgradeJob {
public:
    // catalogueHost: the firmware catalogue's host (empty: the program's constant).
    explicit CUpgradeJob(UpgradeJobKind kind, std::string catalogueHost = {});
    ~CUpgradeJob();
    CUpgradeJob(const CUpgradeJob&) = delete;
    CUpgradeJob& operator=(const CUpgradeJob&) = delete;

    // Set while no job runs; null: none.
    void SetListener(IUpgradeJobListener* p) { m_pListener = p; }
    void SetDirectory(ICameraDirectory* p) { m_pDirectory = p; }
    void SetCredentialMemory(CCredentialMemory* p) { m_pCredentials = p; }

    // The Smart Upgrade page's job: the newest system firmware of the catalogue, which
    // the camera downloads itself.
    static UpgradeTask OnlineTask(const CameraEntry& entry);
    // A local file uploaded as web UI firmware, or as system firmware (bSystem).
    static UpgradeTask FileTask(bool bSystem, const std::string& strPath);

    // Checks what can be checked without the camera (the account's size, the file), then
    // starts the worker and the timer. Nothing is sent when it returns other than Started.
    JobStart Start(const CameraEntry& entry, const UpgradeTask& task, const std::wstring& strUser,
                   const std::wstring& strPwd);
    // Timer first (no tick after this), then the worker: its running request is aborted.
    // A front end whose tick waits for its own thread releases that wait before.
    void Stop();

    // From Start until Stop.
    bool Running() const { return m_bStarted; }
    // The timer saw a final status.
    bool Finished() const { return m_bFinished; }
    // After the end, or after a Stop: the job's last status and its text. A job stopped
    // before its end reads UPG_STATUS_ABORTED (unless it reached an end just then).
    int32_t FinalStatus() const { return m_nFinal; }
    std::wstring FinalText();
    // The camera's address as the job last knew it.
    std::wstring Address();
    // The camera took the download order or the upload and the job has not ended: closing
    // now leaves it installing on its own.
    bool OrderAccepted() const { return m_bAccepted && !m_bFinished; }

    // The message for a start that was refused (not Started).
    std::wstring StartFailureText(JobStart r) const;

    CUpgradeHandle& Handle() { return m_upgrade; }

private:
    static int ProcessTimer(void* pUser);
    static int ConfirmReinstall(void* pUser);
    static void StatusSeen(int32_t nStatus, void* pUser);
    int OnTimer();
    void RefreshTarget();
    void RememberAccount(int32_t s);
    LogLineAction LineFor(int32_t s);
    JobStart StartThreads();
    void RecordStop();
    upg::StatusTextRule RuleFor(int32_t s) const;
    std::wstring StatusText(const upg::StatusTextRule& rule, int32_t s, int32_t ticks);

    const UpgradeJobKind m_kind;
    CUpgradeHandle m_upgrade;
    CDelayFunc m_timer;
    IUpgradeJobListener* m_pListener = nullptr;
    ICameraDirectory* m_pDirectory = nullptr;
    CCredentialMemory* m_pCredentials = nullptr;

    std::mutex m_mu;  // m_jobTarget, m_strFinal
    UpgradeTarget m_jobTarget{};
    std::wstring m_strFinal;
    std::wstring m_strUser, m_strPwd, m_strMac;  // written only while no job runs
    std::string m_strFile;                       // the file of a refused start
    bool m_bRemembered = false;                  // timer thread
    bool m_bHaveLine = false;                    // timer thread
    int32_t m_nLastStatus = UPG_STATUS_START;    // timer thread
    bool m_bStarted = false;
    std::atomic<bool> m_bFinished{false};
    std::atomic<bool> m_bAccepted{false};
    std::atomic<int32_t> m_nFinal{UPG_STATUS_START};
};

// True when the file can be opened for reading and has bytes (a regular file).
bool FirmwareFileReadable(const std::string& strPath);
