/*
 * Keeps at most one Qt base translator installed. Each call first removes and deletes the previous
 * one, then loads qtbase_ plus the locale from Qt's translations directory.
 */
#include "gui/services/toolkit_translation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <memory>

namespace {

std::unique_ptr<QTranslator> g_pTranslator;

// Index 0 and any unknown index map to null: English, with no catalogue.
const char* CatalogueLocale(int nIndex) {
    switch (nIndex) {
        case 1:
            return "zh_CN";
        case 2:
            return "ja";
        case 3:
            return "pl";
        default:
            return nullptr;
    }
}

}  // namespace

bool UseToolkitLanguage(int nIndex) {
    if (g_pTranslator) {
        QCoreApplication::removeTranslator(g_pTranslator.get());
        g_pTranslator.reset();
    }
    const char* locale = CatalogueLocale(nIndex);
    if (!locale) return true;
    auto translator = std::make_unique<QTranslator>();
    const QString dir = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // On a failed load the previous translator is already removed, so the toolkit falls back to
    // English; the unused translator is freed when the unique_ptr goes out of scope.
    if (!translator->load(QStringLiteral("qtbase_") + QLatin1String(locale), dir)) return false;
    QCoreApplication::installTranslator(translator.get());
    g_pTranslator = std::move(translator);
    return true;
}
