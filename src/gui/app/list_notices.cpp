// What the main window tells about its cameras beyond the rows: the misplaced-camera
// flags of the list, and the status line, which follows the last accepted settings
// change until the camera shows the sent settings (or the wait is over) and says why a
// selected camera is flagged (the tooltip's text, for whoever moves with the keyboard).
#include <QLabel>
#include <QTableView>
#include <QTimer>
#include <cstring>

#include "base/clock.h"
#include "camlist/address_check.h"
#include "gui/app/camera_list_model.h"
#include "gui/app/zarvon_dlg.h"
#include "gui/services/ui_string.h"
#include "i18n/string_table.h"

namespace {

// During a flood of replies the drains rarely find the inbox empty; the flags are then
// brought up to date at this pace instead of after every slice.
constexpr uint64_t kFlagsEveryMs = 500;
// How often the watch looks whether its wait is over.
constexpr int kWatchTickMs = 100;

}  // namespace

void CZarvonDlg::CreateStatusLine() {
    m_lblStatus = new QLabel(this);
    m_lblStatus->setObjectName("lbl_status");
    m_lblStatus->setWordWrap(true);
    m_lblStatus->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_lblStatus->setTextFormat(Qt::PlainText);
    m_lblStatus->setGeometry(m_units.Rect(8, kMainDlgHeightDu + m_growth.height() - 1,
                                          kMainDlgWidthDu + m_growth.width() - 16,
                                          kStatusRowDu - 2));
    m_watchTimer = new QTimer(this);
    m_watchTimer->setInterval(kWatchTickMs);
    connect(m_watchTimer, &QTimer::timeout, this, [this] { OnWatchTick(); });
}

void CZarvonDlg::SetStatusLine(std::function<QString()> text, Notice kind, bool bWarning) {
    m_nNotice = text ? kind : Notice::None;
    m_noticeText = std::move(text);
    QPalette pal = palette();
    if (bWarning) pal.setColor(QPalette::WindowText, QColor(176, 0, 0));
    m_lblStatus->setPalette(pal);
    ShowStatusLine();
}

void CZarvonDlg::ShowStatusLine() {
    m_lblStatus->setText(m_noticeText ? m_noticeText() : QString());
}

void CZarvonDlg::ShowFlagNotice() {
    // A settings change being watched, or its outcome, stays until the next one; the
    // user's own pick of a flagged camera replaces it.
    const CameraFlags flags = m_pListModel->FlagsOf(m_cameras.CurSel());
    if (!FlagText(flags).isEmpty())
        SetStatusLine([flags] { return FlagText(flags).replace('\n', ' '); }, Notice::Flag, true);
    else if (m_nNotice == Notice::Flag)
        SetStatusLine({}, Notice::None, false);
}

void CZarvonDlg::RefreshFlagsIfDue() {
    if (!m_bFlagsDirty) return;
    if (m_inbox.Size() > 0 && zv::TickCount64() - m_nFlagsMs < kFlagsEveryMs) return;
    RefreshFlags();
}

void CZarvonDlg::RefreshFlags() {
    m_bFlagsDirty = false;
    m_nFlagsMs = zv::TickCount64();
    m_pListModel->SetFlags(FlagCameras(m_cameras.Cameras(), ShownNetCard()));
    if (m_nNotice == Notice::Flag || m_nNotice == Notice::None) ShowFlagNotice();
}

void CZarvonDlg::OnSettingsAccepted() {
    if (!m_bSentPending) return;
    m_bSentPending = false;
    m_credentials.Remember(MacText(m_sentParams.byMacAddr), m_strSentUser, m_strSentPwd);
    m_verify.Start(m_sentParams, zv::TickCount64());
    m_watchTimer->start();
    const QString mac = QString::fromStdWString(m_verify.MacTextOf());
    SetStatusLine([mac] { return Str(201).arg(mac); }, Notice::Watch, false);
}

void CZarvonDlg::ObserveFound(const AddResult& r, const CameraEntry& entry) {
    if (r.nResult == ADD_DROPPED || !m_verify.Active() || !m_verify.Observe(entry)) return;
    StopWatch();
    // The camera stays the selected one at the row it answers from now, unless the user
    // picked another camera meanwhile.
    const int nSel = m_cameras.CurSel();
    const bool bOurs =
        nSel < 0 || std::memcmp(m_cameras.CurEntry().params.byMacAddr, entry.params.byMacAddr,
                                sizeof entry.params.byMacAddr) == 0;
    if (bOurs && r.nRow >= 0 && r.nRow < m_cameras.Count() && m_cameras.Select(r.nRow)) {
        ShowCameraOnPages(&m_cameras.CurEntry());
        EnableCameraButtons(true);
        ChangeView([] {});
        m_listCamera->scrollTo(m_pListModel->index(r.nRow, 0));
    }
    const QString where =
        QString::fromStdWString(m_verify.SeenIP()) + ':' + QString::number(m_verify.SeenPort());
    const QString mac = QString::fromStdWString(m_verify.MacTextOf());
    SetStatusLine([mac, where] { return Str(202).arg(mac, where); }, Notice::Watch, false);
}

void CZarvonDlg::OnWatchTick() {
    if (!m_verify.Expired(zv::TickCount64())) return;
    StopWatch();
    const QString mac = QString::fromStdWString(m_verify.MacTextOf());
    SetStatusLine([mac] { return Str(203).arg(mac, QString::number(kVerifyMs / 1000)); },
                  Notice::Watch, true);
}

void CZarvonDlg::CancelWatch() {
    if (m_verify.Active()) SetStatusLine({}, Notice::None, false);
    StopWatch();
    m_bSentPending = false;
}

void CZarvonDlg::StopWatch() {
    m_verify.Stop();
    if (m_watchTimer) m_watchTimer->stop();
}
