// CDlgBasicInfo, the "General" tab page: a Qt view over CGeneralModel. It renders table
// 129 and shows what the model gives it (name, HTTP port, network mode, five IPv4
// settings, UID and web address); what Apply reads back, the checks and following a
// refreshed camera are the model's.
#pragma once
#include <QFont>
#include <QWidget>
#include <optional>
#include <string>

#include "app/general_model.h"
#include "gui/app/dialog_units.h"
#include "gui/pages/camera_page.h"
#include "gui/pages/page_controls.h"

class QComboBox;
class QLineEdit;
class CIPv4Edit;
class CLimitEdit;
class CXPButton;

class CDlgBasicInfo : public CCameraPage, private IGeneralView {
    Q_OBJECT
public:
    explicit CDlgBasicInfo(QWidget* parent = nullptr);

    void SetCaptions() override;
    void ShowCamera(const CameraEntry* pEntry) override;
    // The shown camera reported again: followed unless the user edited the page.
    void CameraRefreshed(const CameraEntry& entry);
    CGeneralModel& Model() { return m_model; }
    const CGeneralModel& Model() const { return m_model; }

    // The edited values written without the checks, for the window's Apply until it reads
    // through the model (CGeneralModel::Read).
    void GetCameraParams(CameraParams& params) const { m_model.WriteEdits(params); }
    void SetAddressFields(const std::wstring& strIP, const std::wstring& strMask,
                          const std::wstring& strGateway, const std::wstring& strDns1,
                          const std::wstring& strDns2);
    // Shows the shown camera's own five addresses again (a cancelled One Key Set).
    void RestoreAddressFields() { m_model.RestoreAddresses(); }
    // 0 enables the five address fields, 1 disables them, anything else changes nothing.
    void EnableAddressFields(int nMode);

    // The camera last handed over or followed, or null when the page is cleared.
    const CameraEntry* ShownCamera() const { return m_entry ? &*m_entry : nullptr; }
    const CDialogUnits& Units() const { return m_units; }

    // The port arrows' notification: the port text stepped by nDelta.
    void OnDeltaposSpinPort(int nDelta);

    CUpDownArrows* m_spinPort = nullptr;
    CLimitEdit* m_editPort = nullptr;
    QComboBox* m_cmbNetwork = nullptr;
    CIPv4Edit* m_ipAddr = nullptr;
    CIPv4Edit* m_ipMask = nullptr;
    CIPv4Edit* m_ipGateway = nullptr;
    CIPv4Edit* m_ipDns1 = nullptr;
    CIPv4Edit* m_ipDns2 = nullptr;
    CXPButton* m_btnOpen = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    // IGeneralView
    void SetValues(const GeneralValues& v) override;
    GeneralValues Values() const override;
    void SetInfo(const std::wstring& strUid, const std::wstring& strWeb) override;
    void EnablePage(bool bEnable) override;
    void EnableAddressFields(bool bEnable) override;
    void SetReadOnly(bool bReadOnly) override;
    void MarkEdited(GeneralField field, bool bEdited) override;

    void CreateControls();
    void OnInitDialog();
    void MakeBoldFont();
    void OnOpen();
    QWidget* Control(int nId) const;
    CIPv4Edit* AddressField(int i) const;

    CDialogUnits m_units;
    QFont m_fontBold;
    QLineEdit* m_edtName = nullptr;     // 1025
    QLineEdit* m_edtWebAddr = nullptr;  // 1026
    QLineEdit* m_edtUid = nullptr;      // 1027
    std::optional<CameraEntry> m_entry;
    CGeneralModel m_model{*this};
};
