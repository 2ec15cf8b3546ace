// CDlgOtherInfo, the "Others" tab page: a Qt view over COthersModel (firmware version,
// MAC address, DDNS password of the selected camera, following it as it reports again)
// and the way into the manual firmware upgrade dialog for it.
#pragma once
#include "app/camera_directory.h"
#include "app/others_model.h"
#include "gui/pages/camera_page.h"

class QLabel;
class QLineEdit;
class CXPButton;

class CDlgOtherInfo : public CCameraPage, private IOthersView {
    Q_OBJECT
public:
    explicit CDlgOtherInfo(QWidget* parent = nullptr);

    void SetCaptions() override;
    void ShowCamera(const CameraEntry* pEntry) override { m_model.ShowCamera(pEntry); }
    // The shown camera reported again: the page shows its new values.
    void CameraRefreshed(const CameraEntry& entry) { m_model.CameraRefreshed(entry); }
    // The camera the page shows, or null when cleared.
    const CameraEntry* ShownCamera() const { return m_model.Shown(); }

    // Manual Upgrade (1054): login, then the manual upgrade dialog for the shown camera.
    void OnManualUpgrade();

    // Handed on to the manual upgrade dialog.
    UpgradeContext m_context;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void SetValues(const OthersValues& v) override;
    void CreateControls();

    QLabel* m_lbl[3] = {};
    QLineEdit* m_edt[3] = {};  // 1046 version, 1047 MAC, 1048 DDNS password
    CXPButton* m_btnUpgrade = nullptr;
    COthersModel m_model{*this};
};
