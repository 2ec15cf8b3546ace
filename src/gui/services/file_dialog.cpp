/*
 * Sends file dialogs through a replaceable service. FileDialogs returns the installed service, or
 * a file-scope object that wraps QFileDialog's static functions.
 */
#include "gui/services/file_dialog.h"

#include <QFileDialog>

namespace {

class CQtFileDialogs : public IFileDialogService {
public:
    QString GetSaveFileName(QWidget* owner, const QString& proposedName, const QString& filter,
                            QString* selectedFilter) override {
        // Qt's save dialog asks before overwriting by default.
        return QFileDialog::getSaveFileName(owner, QString(), proposedName, filter, selectedFilter);
    }
    // No caption, starting directory or proposed name is passed; Qt picks the defaults.
    QString GetOpenFileName(QWidget* owner, const QString& filter) override {
        return QFileDialog::getOpenFileName(owner, QString(), QString(), filter);
    }
};

CQtFileDialogs g_qtDialogs;
IFileDialogService* g_pDialogs = nullptr;

}  // namespace

IFileDialogService& FileDialogs() { return g_pDialogs ? *g_pDialogs : g_qtDialogs; }

void SetFileDialogService(IFileDialogService* p) { g_pDialogs = p; }
