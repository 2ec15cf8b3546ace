// CManualUpgd, the modal dialog that uploads a local firmware file (web UI or system) to
// one camera, shows the progress in one status line and reports the outcome in a box.
//
// The job is the application layer's CUpgradeJob; the dialog renders its ticks.
// Threads: the job's timer thread sets the status line and shows the result box through
// m_uiCall (carried out on the UI thread, in order, waited for). Closing the dialog
// cancels those waits before the threads are joined, so an Exit while the timer waits
// for the status line or while the result box is open neither hangs nor crashes, and a
// running upload is aborted.
#pragma once
#include <QDialog>
#include <QEvent>
#include <memory>
#include <string>

#include "app/upgrade_job.h"
#include "discovery/camera_types.h"
#include "gui/services/ui_call.h"

class QLabel;
class QLineEdit;
class QProgressBar;
class QRadioButton;
class CXPButton;

// The file-open box's filter, as pairs "description|pattern|".
extern const char kFirmwareFilter[];

class CManualUpgd : public QDialog, private IUpgradeJobListener {
    Q_OBJECT
public:
    explicit CManualUpgd(QWidget* parent = nullptr);
    ~CManualUpgd() override;

    // Handlers, public so that tests drive them as the toolkit would.
    void OnBrowse();
    void OnUpgrade();

    void done(int r) override;
    // Exit and the close box: while a job runs, only after the user agreed to stop it.
    void reject() override;

    bool IsRunning() const { return m_job.Running(); }
    CUpgradeHandle& Upgrade() { return m_job.Handle(); }
    QLabel* StatusLine() const { return m_lblStatus; }
    // Bytes of the file sent of its size, in per mille, with the two numbers as its text.
    QProgressBar* UploadBar() const { return m_barUpload; }
    // A timer's status update waits for the UI thread now.
    bool UpdateWaiting() const { return m_uiCall.Waiting() > 0; }

    int32_t m_nFirmwareKind = 0;  // 0 web UI (1059), 1 system (1060)
    std::wstring m_strUser, m_strPwd;
    CameraEntry m_entry{};
    UpgradeContext m_context;

    static const QEvent::Type kCloseEvent;  // WM_MANUAL_UPGD_CLOSE

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void CreateControls();
    void SetStatusLine(const std::wstring& text);
    void ShowUploadProgress(long long nSent, long long nTotal);
    void Shutdown();

    void OnUpgradeTick(const UpgradeTick& tick) override;
    bool OnSameVersion() override { return false; }  // a file job has no catalogue step

    CUpgradeJob m_job{UpgradeJobKind::StatusLine};
    bool m_bShutDown = false;
    CUiCall m_uiCall;

    QRadioButton* m_radWeb = nullptr;
    QRadioButton* m_radSys = nullptr;
    QLineEdit* m_edtFile = nullptr;
    CXPButton* m_btnBrowse = nullptr;
    CXPButton* m_btnOK = nullptr;
    CXPButton* m_btnCancel = nullptr;
    QLabel* m_lblStatus = nullptr;
    QProgressBar* m_barUpload = nullptr;
};
