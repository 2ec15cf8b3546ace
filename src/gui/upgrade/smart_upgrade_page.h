// CDlgSmartUpgd, the "Smart Upgrade" tab page: upgrades the selected camera's system
// firmware online in one click and writes each step as a time-stamped line into its
// operation log.
//
// The job itself is the application layer's CUpgradeJob; the page renders its ticks.
// Threads: the job's worker asks the reinstall question and its timer thread writes
// the log; both go through m_uiCall, which runs the work on the UI thread in order and
// waits for it. StopUpgrade cancels those waits before it stops the job, so closing
// the page while a question, or a log update, is pending neither hangs nor crashes; a
// pending question then counts as "stop".
#pragma once
#include <QEvent>
#include <QString>
#include <memory>
#include <string>

#include "app/camera_directory.h"
#include "app/smart_model.h"
#include "app/upgrade_job.h"
#include "gui/pages/camera_page.h"
#include "gui/services/ui_call.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class CXPButton;

class CDlgSmartUpgd : public CCameraPage, private IUpgradeJobListener {
    Q_OBJECT
public:
    // catalogueHost: the firmware catalogue's host (empty: the program's constant).
    explicit CDlgSmartUpgd(QWidget* parent = nullptr, std::string catalogueHost = {});
    ~CDlgSmartUpgd() override;

    void SetCaptions() override;
    void ShowCamera(const CameraEntry* pEntry) override;
    // The camera the page was last handed, or null when cleared.
    const CameraEntry* ShownCamera() const;

    // Handlers, public so that tests drive them as the toolkit would.
    void OnUpgradeFirmware();
    void OnHandleCloseSmartUpgd();

    // Stops a running job at the user's request (the window closes, or another adapter
    // is picked): the log says the upgrade was cancelled and the page is ready again.
    void CancelJob();

    bool IsBusy() const { return m_bBusy != 0; }
    // The camera took the download order: stopping now leaves it installing.
    bool OrderAccepted() const { return m_job.OrderAccepted(); }
    CUpgradeHandle& Upgrade() { return m_job.Handle(); }
    QListWidget* LogList() const { return m_lstLog; }
    CXPButton* UpgradeButton() const { return m_btnUpgrade; }
    // A timer's log update waits for the UI thread now.
    bool UpdateWaiting() const { return m_uiCall.Waiting() > 0; }

    // Where the job finds its camera again after a restart and remembers accounts.
    UpgradeContext m_context;

    static const QEvent::Type kCloseEvent;  // WM_SMART_UPGD_CLOSE

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void CreateControls();
    void StopUpgrade();
    void AddLogLine(const std::wstring& line, int32_t s, LogLineAction action);
    void ShowRememberedAccount();

    void OnUpgradeTick(const UpgradeTick& tick) override;
    bool OnSameVersion() override;

    CameraEntry m_entry{};
    bool m_bHaveEntry = false;
    CSmartAccountModel m_account;
    int32_t m_bBusy = 0;
    CUpgradeJob m_job;
    CUiCall m_uiCall;

    QLabel* m_lblIntro = nullptr;
    QLabel* m_lblHint = nullptr;
    QLabel* m_lblAccount = nullptr;
    QLabel* m_lblPassword = nullptr;
    QLineEdit* m_edtAccount = nullptr;
    QLineEdit* m_edtPassword = nullptr;
    QGroupBox* m_grpLog = nullptr;
    CXPButton* m_btnUpgrade = nullptr;
    QListWidget* m_lstLog = nullptr;
};
