/*
 * Shows the program's message boxes through a replaceable service. InfoBox, WarningBox and
 * QuestionBox all go through ShowBox, which loads the caption and passes the box to whatever
 * MessageBoxes returns; that is the file-scope QMessageBox implementation unless a service was
 * installed.
 */
#include "gui/services/message_box.h"

#include <QMessageBox>
#include <QPushButton>

#include "i18n/string_table.h"

namespace {

class CQtMessageBoxes : public IMessageBoxService {
public:
    // Information with an OK button is the default; Warning changes only the icon, and Question
    // also adds Cancel.
    bool Show(BoxKind kind, const QString& caption, const QString& text) override {
        QMessageBox::Icon icon = QMessageBox::Information;
        QMessageBox::StandardButtons buttons = QMessageBox::Ok;
        if (kind == BoxKind::Warning) icon = QMessageBox::Warning;
        if (kind == BoxKind::Question) {
            icon = QMessageBox::Question;
            buttons = QMessageBox::Ok | QMessageBox::Cancel;
        }
        QMessageBox box(icon, caption, text, buttons, nullptr);  // no owner window
        // Plain text, so a message containing markup characters shows exactly as written.
        box.setTextFormat(Qt::PlainText);
        // An address or an error shown in a box can be copied from it.
        box.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        // The buttons speak the program's language, not the toolkit's.
        box.button(QMessageBox::Ok)->setText(QString::fromStdWString(LoadStrId(156)));
        if (kind == BoxKind::Question)
            box.button(QMessageBox::Cancel)->setText(QString::fromStdWString(LoadStrId(157)));
        // For a question, only OK returns true, so Cancel or the close box gives false; for the
        // other kinds the result of exec is ignored.
        return box.exec() == QMessageBox::Ok || kind != BoxKind::Question;
    }
};

CQtMessageBoxes g_qtBoxes;
IMessageBoxService* g_pBoxes = nullptr;

bool ShowBox(BoxKind kind, const std::wstring& text) {
    return MessageBoxes().Show(kind, QString::fromStdWString(LoadStrId(117)),
                               QString::fromStdWString(text));
}

}  // namespace

IMessageBoxService& MessageBoxes() { return g_pBoxes ? *g_pBoxes : g_qtBoxes; }

void SetMessageBoxService(IMessageBoxService* p) { g_pBoxes = p; }

void InfoBox(const std::wstring& text) { ShowBox(BoxKind::Information, text); }
void WarningBox(const std::wstring& text) { ShowBox(BoxKind::Warning, text); }
bool QuestionBox(const std::wstring& text) { return ShowBox(BoxKind::Question, text); }
