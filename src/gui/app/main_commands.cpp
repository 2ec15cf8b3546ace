// The main window's commands on the cameras: Apply, One Key Set, Export and the web page
// on a double-click. Apply and One Key Set end in a settings request that the scheduler
// sends; the camera's answer comes back as a box (123, 124, 125, or 122 on a failed send),
// and an accepted change is then watched until the camera shows it (list_notices.cpp).
#include <QComboBox>
#include <QFileInfo>
#include <QTableView>
#include <iterator>
#include <optional>

#include "base/app_messages.h"
#include "base/message_queue.h"
#include "base/text_conv.h"
#include "camlist/address_check.h"
#include "camlist/export_formats.h"
#include "camlist/onekey_plan.h"
#include "camlist/web_address.h"
#include "diag/trace.h"
#include "gui/app/camera_list_model.h"
#include "gui/app/zarvon_dlg.h"
#include "gui/pages/general_page.h"
#include "gui/pages/login_dialog.h"
#include "gui/services/file_dialog.h"
#include "gui/services/message_box.h"
#include "gui/services/ui_string.h"
#include "gui/services/url_opener.h"
#include "i18n/string_table.h"

namespace {

bool SameCamera(const CameraEntry& a, const CameraEntry& b) {
    return std::memcmp(a.params.byMacAddr, b.params.byMacAddr, 6) == 0 &&
           std::memcmp(a.params.szIP, b.params.szIP, sizeof a.params.szIP) == 0;
}

// The export types the save dialog offers, in the order of ExportFormat.
const ExportFormat kExportTypes[] = {ExportFormat::kText, ExportFormat::kCsv, ExportFormat::kJson};
const int kExportTypeNames[] = {210, 211, 212};

// The typed extension when it names one of the types, else the chosen filter's type.
ExportFormat ExportFormatOf(const QString& path, int nFilter) {
    ExportFormat f = ExportFormat::kText;
    if (ParseExportFormat(QFileInfo(path).suffix().toLower().toStdString(), f)) return f;
    return nFilter >= 0 && nFilter < int(std::size(kExportTypes)) ? kExportTypes[nFilter]
                                                                  : ExportFormat::kText;
}

}  // namespace

void CZarvonDlg::PostSettings(const CameraEntry& entry, const std::wstring& strUser,
                              const std::wstring& strPwd) {
    CameraEntry* block = NewSettingsEntry(entry);
    const uint32_t nThread = m_updateThread.m_nThreadId;
    // From a successful post on the scheduler owns the block.
    if (nThread == 0 ||
        !zv::PostThreadMessage(nThread, WM_SEND_SETTINGS, reinterpret_cast<zv::WPARAM>(block), 0)) {
        FreeSettingsEntry(block);
        return;
    }
    m_sentParams = entry.params;
    m_strSentUser = strUser;
    m_strSentPwd = strPwd;
    m_bSentPending = true;
}

void CZarvonDlg::PrefillLogin(CDlgLogin& dlg, const CameraEntry& camera) {
    std::wstring strUser, strPwd;
    if (m_credentials.Recall(MacText(camera.params.byMacAddr), strUser, strPwd))
        dlg.Prefill(strUser, strPwd);
}

void CZarvonDlg::OnApply() {
    const int nSel = m_cameras.CurSel();
    if (nSel < 0 || nSel >= m_cameras.Count()) return;
    CameraEntry working = m_cameras.Cameras()[size_t(nSel)];
    CDlgLogin dlg;
    PrefillLogin(dlg, working);
    if (dlg.exec() != CDlgLogin::IDOK) return;
    // The camera fell silent and was pruned while the login was open: the page is
    // cleared now, and its zeros must not go out as the camera's new settings.
    const int nNow = m_cameras.CurSel();
    if (nNow < 0 || !SameCamera(m_cameras.Cameras()[size_t(nNow)], working)) return;
    if (m_pageGeneral) m_pageGeneral->GetCameraParams(working.params);
    SetCredentials(working.params, dlg.m_strUser, dlg.m_strPwd);
    PostSettings(working, dlg.m_strUser, dlg.m_strPwd);
}

bool CZarvonDlg::PlanOneKeyAddress(const CameraEntry& working, const NetCardEntry& card,
                                   OneKeyPlan& plan) {
    std::optional<AddressSpace> space = SpaceOf(card);
    FreeOneKeyPlan free;
    int rc = ONEKEY_PLANNED;
    if (space) {
        TakeCameraAddresses(*space, m_cameras.Cameras(), &working);
        rc = PlanFreeOneKeySet(working, card, *space, free);
    } else {
        // No usable subnet to count free addresses in: the rule's address as it is.
        rc = PlanOneKeySet(working, card, free.plan);
    }
    if (rc == ONEKEY_NO_FREE_ADDRESS) {
        WarningBox(LoadStrId(209));
        return false;
    }
    if (rc != ONEKEY_PLANNED) {
        // An address that does not read as four numbers would put "-1" into the camera.
        TraceOut("\n OneKeySet: address does not split into four numbers");
        return false;
    }
    plan = free.plan;
    if (m_pageGeneral)
        m_pageGeneral->SetAddressFields(plan.strIP, plan.strMask, plan.strGateway, plan.strDns1,
                                        plan.strDns2);
    if (!free.bProposed) return true;
    // The rule's address is taken (or no host address of the subnet): the next free one
    // instead, only when the user agrees; the page shows it while the question is open.
    const std::optional<uint32_t> rule = ParseIpv4(free.strRuleIP);
    const int nText = rule && space->setTaken.count(*rule) ? 207 : 208;
    const QString text = Str(nText).arg(QString::fromStdWString(free.strRuleIP),
                                        QString::fromStdWString(plan.strIP));
    if (QuestionBox(text.toStdWString())) return true;
    if (m_pageGeneral) m_pageGeneral->RestoreAddressFields();
    return false;
}

void CZarvonDlg::OnOneKeySet() {
    const int nSel = m_cameras.CurSel();
    if (nSel < 0 || nSel >= m_cameras.Count()) return;
    CameraEntry working = m_cameras.Cameras()[size_t(nSel)];
    if (working.params.bDhcp == 1) {
        WarningBox(LoadStrId(151));
        return;
    }
    if (!QuestionBox(LoadStrId(152))) return;
    const QVariant data = m_cboNetCard->currentData();
    const int nCard = data.isValid() ? data.toInt() : -1;
    if (nCard < 0 || size_t(nCard) >= m_vecNetCard.size()) return;
    OneKeyPlan plan;
    if (!PlanOneKeyAddress(working, m_vecNetCard[size_t(nCard)], plan)) return;
    CDlgLogin dlg;
    PrefillLogin(dlg, working);
    if (dlg.exec() != CDlgLogin::IDOK) {
        // Nothing was sent: the page shows the camera's addresses again, so that a later
        // Apply does not send the plan.
        if (m_pageGeneral) m_pageGeneral->RestoreAddressFields();
        return;
    }
    // Only the addresses and the credentials change; the page's edits are not read.
    ApplyOneKeyPlan(working.params, plan);
    SetCredentials(working.params, dlg.m_strUser, dlg.m_strPwd);
    PostSettings(working, dlg.m_strUser, dlg.m_strPwd);
}

void CZarvonDlg::OnExport() {
    QStringList filters;
    for (int nId : kExportTypeNames) filters << Str(nId);
    QString chosen;
    const QString path = FileDialogs().GetSaveFileName(this, QStringLiteral("ipcam.txt"),
                                                       filters.join(QStringLiteral(";;")), &chosen);
    if (path.isEmpty()) return;
    // Open failures and a busy list end the command without a message.
    ExportCameras(m_cameras, path.toLocal8Bit().toStdString(),
                  ExportFormatOf(path, int(filters.indexOf(chosen))), ShownNetCard());
}

void CZarvonDlg::OnDblclkListCamera(int nRow) {
    const QAbstractItemModel* model = m_listCamera->model();
    if (nRow < 0 || nRow >= model->rowCount()) return;
    const std::wstring strIP = model->index(nRow, 2).data().toString().toStdWString();
    const std::wstring strPort = model->index(nRow, 3).data().toString().toStdWString();
    const std::string strUrl = WebAddressForShell(strIP, strPort);
    OpenWebAddress(QString::fromStdWString(zv::AnsiToWide(strUrl)));
}
