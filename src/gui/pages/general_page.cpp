/*
 * Builds the General page from its control table and serves as the view of CGeneralModel: the
 * model pushes values, enabling, read-only state and edited tints through the IGeneralView methods
 * and reads the fields back through Values. Each user edit (name, port, network mode, the five
 * address fields, the port arrows) calls m_model.OnEdited so the model can compare the page with
 * the camera. ShowCamera and CameraRefreshed keep a copy of the camera in m_entry, the latter only
 * when its MAC matches. An event filter on the direct children and on every address octet box
 * swallows Enter and Escape.
 */
#include "gui/pages/general_page.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <cstring>

#include "app/dlg_page_tables.h"
#include "app/web_page.h"
#include "gui/app/qt_prompts.h"
#include "gui/controls/ipv4_edit.h"
#include "gui/controls/limit_edit.h"
#include "gui/controls/field_look.h"
#include "gui/controls/xp_button.h"
#include "gui/pages/page_font.h"
#include "gui/services/ui_string.h"

namespace {

QString Q(const std::wstring& s) { return QString::fromStdWString(s); }

// Marks a field whose value differs from the camera's: the same tint as the address
// fields carry. A read-only field keeps its look.
void Tint(QWidget* w, bool bEdited) {
    // qobject_cast gives null for a widget that is not a QLineEdit, such as the network combo box,
    // so such a widget is tinted as not read-only.
    const auto* edt = qobject_cast<QLineEdit*>(w);
    ShowFieldLook(w, LookOf(edt && edt->isReadOnly(), bEdited));
}

}  // namespace

CDlgBasicInfo::CDlgBasicInfo(QWidget* parent) : CCameraPage(parent), m_units(TabPageFont()) {
    setFont(TabPageFont());
    resize(m_units.Size(kGeneralPageTemplate.cx, kGeneralPageTemplate.cy));
    // CreateControls must come first: OnInitDialog reaches the port, name, UID and address fields
    // through the pointers it fills.
    CreateControls();
    OnInitDialog();
}

QWidget* CDlgBasicInfo::Control(int nId) const {
    return TableControl(this, kGeneralPageTemplate, nId);
}

CIPv4Edit* CDlgBasicInfo::AddressField(int i) const {
    // i must lie in 0..4; the order address, mask, gateway, DNS 1, DNS 2 matches the ids kIdGenIP
    // + i and the strAddr slots of GeneralValues.
    CIPv4Edit* const fields[5] = {m_ipAddr, m_ipMask, m_ipGateway, m_ipDns1, m_ipDns2};
    return fields[i];
}

void CDlgBasicInfo::CreateControls() {
    CreateTableControls(this, m_units, kGeneralPageTemplate);
    // Each cast relies on the table having created a control of that class under the id; a
    // mismatch is not detected here.
    m_edtName = static_cast<QLineEdit*>(Control(kIdGenName));
    m_edtWebAddr = static_cast<QLineEdit*>(Control(kIdGenWebAddr));
    m_edtUid = static_cast<QLineEdit*>(Control(kIdGenUid));
    m_editPort = static_cast<CLimitEdit*>(Control(kIdGenPort));
    m_spinPort = static_cast<CUpDownArrows*>(Control(kIdGenPortSpin));
    m_cmbNetwork = static_cast<QComboBox*>(Control(kIdGenNetwork));
    CIPv4Edit** pSlot[5] = {&m_ipAddr, &m_ipMask, &m_ipGateway, &m_ipDns1, &m_ipDns2};
    for (int i = 0; i < 5; ++i) *pSlot[i] = static_cast<CIPv4Edit*>(Control(kIdGenIP + i));
    m_btnOpen = static_cast<CXPButton*>(Control(kIdGenOpen));
    // Only direct children get the filter; the address fields' octet boxes sit one level lower and
    // get it in the loop below.
    for (QWidget* w : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        w->installEventFilter(this);
    // The arrows sit on the port field's right end, above it.
    m_spinPort->raise();
    m_spinPort->m_onDelta = [this](int nDelta) { OnDeltaposSpinPort(nDelta); };
    // activated is emitted only for the user's own pick, so the setCurrentIndex calls in SetValues
    // and SetCaptions never count as edits.
    connect(m_cmbNetwork, &QComboBox::activated, this, [this] { m_model.OnEdited(); });
    connect(m_btnOpen, &QPushButton::clicked, this, [this] { OnOpen(); });
    // textEdited, unlike textChanged, fires only for the user's typing, so setText from the model
    // or the arrows does not mark an edit by itself.
    for (QLineEdit* e : {m_edtName, static_cast<QLineEdit*>(m_editPort)})
        connect(e, &QLineEdit::textEdited, this, [this] { m_model.OnEdited(); });
    for (int i = 0; i < 5; ++i) {
        connect(AddressField(i), &CIPv4Edit::Edited, this, [this] { m_model.OnEdited(); });
        // Enter and Escape are taken from the address fields' boxes too.
        for (int k = 0; k < 4; ++k) AddressField(i)->Octet(k)->installEventFilter(this);
    }
}

void CDlgBasicInfo::OnInitDialog() {
    // Digits only (Backspace always passes), at most five of them.
    m_editPort->m_chMin = '0';
    m_editPort->m_chMax = '9';
    // The length limit also bounds CLimitEdit's paste, which refuses a paste that would exceed
    // five characters.
    m_editPort->setMaxLength(5);
    static_cast<QRadioButton*>(Control(kIdGenCustom))->setChecked(true);
    for (int i = 0; i < 5; ++i) AddressField(i)->SetText(QStringLiteral("0.0.0.0"));
    MakeBoldFont();
    SetCaptions();
}

void CDlgBasicInfo::MakeBoldFont() {
    // A cell height of 18 pixels and weight 600, from the name field's font.
    QFont f = m_edtName->font();
    f.setWeight(QFont::DemiBold);
    // Tries 18, 17, ... pixels and keeps the first size whose line height is at most 18; if 18 px
    // gives height 21 and 15 px gives 18, the font ends at 15 px. The loop stops at 2 px whatever
    // the height.
    int nPixels = 18;
    do {
        f.setPixelSize(nPixels--);
    } while (nPixels > 1 && QFontMetrics(f).height() > 18);
    m_fontBold = f;
    for (int i = 0; i < 5; ++i) AddressField(i)->setFont(m_fontBold);
    m_edtUid->setFont(m_fontBold);
}

void CDlgBasicInfo::SetCaptions() {
    SetTableCaptions(this, kGeneralPageTemplate);
    // clear() drops the selection, so it is saved and put back; on the first call the box is empty
    // and nSel is -1, which leaves nothing chosen. The item data 0 and 1 are what Values reads
    // back as nMode.
    const int nSel = m_cmbNetwork->currentIndex();
    m_cmbNetwork->clear();
    m_cmbNetwork->addItem(Str(149), 0);
    m_cmbNetwork->addItem(Str(150), 1);
    m_cmbNetwork->setCurrentIndex(nSel);
}

void CDlgBasicInfo::ShowCamera(const CameraEntry* pEntry) {
    // A copy is kept, so pEntry need not outlive the call; ShownCamera and the MAC check in
    // CameraRefreshed read it.
    if (pEntry)
        m_entry = *pEntry;
    else
        m_entry.reset();
    m_model.ShowRow(pEntry);
}

void CDlgBasicInfo::CameraRefreshed(const CameraEntry& entry) {
    // A refresh is ignored while the page is cleared or when its first 6 MAC bytes differ from the
    // shown camera's.
    if (!m_entry || std::memcmp(entry.params.byMacAddr, m_entry->params.byMacAddr, 6) != 0) return;
    m_entry = entry;
    m_model.CameraRefreshed(entry.params);
}

void CDlgBasicInfo::SetAddressFields(const std::wstring& strIP, const std::wstring& strMask,
                                     const std::wstring& strGateway, const std::wstring& strDns1,
                                     const std::wstring& strDns2) {
    m_model.ShowPlannedAddresses({strIP, strMask, strGateway, strDns1, strDns2});
}

void CDlgBasicInfo::EnableAddressFields(int nMode) {
    if (nMode == 0 || nMode == 1) EnableAddressFields(nMode == 0);
}

void CDlgBasicInfo::OnDeltaposSpinPort(int nDelta) {
    m_spinPort->setFocus();
    // setText emits no textEdited, so the model is told of the change explicitly on the next line.
    m_editPort->setText(Q(CGeneralModel::StepPort(m_editPort->text().toStdWString(), nDelta)));
    m_model.OnEdited();
}

void CDlgBasicInfo::OnOpen() {
    CQtPrompts prompts(this);
    OpenWebPage(prompts, WebAddressOfField(m_edtWebAddr->text().toStdWString()));
}

void CDlgBasicInfo::SetValues(const GeneralValues& v) {
    m_edtName->setText(Q(v.strName));
    m_editPort->setText(Q(v.strPort));
    // Any mode other than 0 or 1 leaves no selection; Values then finds no current data and reads
    // -1 back, so the value survives a round trip.
    m_cmbNetwork->setCurrentIndex(v.nMode == 0 || v.nMode == 1 ? v.nMode : -1);
    for (int i = 0; i < 5; ++i) AddressField(i)->SetText(Q(v.strAddr[i]));
}

GeneralValues CDlgBasicInfo::Values() const {
    GeneralValues v;
    v.strName = m_edtName->text().toStdWString();
    v.strPort = m_editPort->text().toStdWString();
    const QVariant mode = m_cmbNetwork->currentData();
    v.nMode = mode.isValid() ? mode.toInt() : -1;
    for (int i = 0; i < 5; ++i) v.strAddr[i] = AddressField(i)->Text().toStdWString();
    return v;
}

void CDlgBasicInfo::SetInfo(const std::wstring& strUid, const std::wstring& strWeb) {
    m_edtUid->setText(Q(strUid));
    m_edtWebAddr->setText(Q(strWeb));
}

void CDlgBasicInfo::EnablePage(bool bEnable) {
    // Every control in the table is switched, labels and the Open button included.
    for (const DlgControl& c : kGeneralPageTemplate.controls) Control(c.nId)->setEnabled(bEnable);
}

void CDlgBasicInfo::EnableAddressFields(bool bEnable) {
    for (int i = 0; i < 5; ++i) AddressField(i)->setEnabled(bEnable);
}

void CDlgBasicInfo::SetReadOnly(bool bReadOnly) {
    // The look is built with edited false, so switching read-only also drops the edited tint of
    // name and port.
    const FieldLook look = LookOf(bReadOnly, false);
    m_edtName->setReadOnly(bReadOnly);
    ShowFieldLook(m_edtName, look);
    m_editPort->setReadOnly(bReadOnly);
    ShowFieldLook(m_editPort, look);
    for (int i = 0; i < 5; ++i) AddressField(i)->SetReadOnly(bReadOnly);
    m_spinPort->setEnabled(!bReadOnly);
    m_cmbNetwork->setEnabled(!bReadOnly);
}

void CDlgBasicInfo::MarkEdited(GeneralField field, bool bEdited) {
    switch (field) {
        case kGenName:
            return Tint(m_edtName, bEdited);
        case kGenPort:
            return Tint(m_editPort, bEdited);
        case kGenMode:
            return Tint(m_cmbNetwork, bEdited);
        // kGenFieldCount counts the fields and names none; the address fields are taken to follow
        // kGenIP in order, so kGenIP + 2 selects the gateway.
        case kGenFieldCount:
            return;
        default:
            AddressField(field - kGenIP)->MarkEdited(bEdited);
    }
}

bool CDlgBasicInfo::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        // Returning true consumes the key, so Enter and Escape never reach the window that holds
        // the page.
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) return true;
    }
    return CCameraPage::eventFilter(watched, e);
}
