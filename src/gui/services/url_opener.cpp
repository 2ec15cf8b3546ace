#include "gui/services/url_opener.h"

#include <QDesktopServices>
#include <QUrl>

#include "gui/services/message_box.h"
#include "i18n/string_table.h"

namespace {

class CDesktopUrlOpener : public IUrlOpener {
public:
    bool OpenUrl(const QString& url) override {
        return QDesktopServices::openUrl(QUrl(url, QUrl::TolerantMode));
    }
};

CDesktopUrlOpener g_desktop;
IUrlOpener* g_pOpener = nullptr;

}  // namespace

IUrlOpener& UrlOpener() { return g_pOpener ? *g_pOpener : g_desktop; }

void SetUrlOpener(IUrlOpener* p) { g_pOpener = p; }

void OpenWebAddress(const QString& url) {
    if (UrlOpener().OpenUrl(url)) return;
    InfoBox(LoadStrId(199) + L"\n" + url.toStdWString());
}
