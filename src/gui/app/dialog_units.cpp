#include "gui/app/dialog_units.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>

namespace {

// Rounds like the original platform's MulDiv.
int MulDiv(int a, int b, int c) {
    const long long p = static_cast<long long>(a) * b;
    return static_cast<int>(p >= 0 ? (p + c / 2) / c : (p - c / 2) / c);
}

}  // namespace

CDialogUnits::CDialogUnits(const QFont& font) {
    const QFontMetrics fm(font);
    // The average width of the 52 Latin letters, rounded, as dialog templates measure it.
    const int width = fm.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    m_nBaseX = (width / 26 + 1) / 2;
    m_nBaseY = fm.height();
    if (m_nBaseX < 1) m_nBaseX = 1;
    if (m_nBaseY < 1) m_nBaseY = 1;
}

int CDialogUnits::X(int du) const { return MulDiv(du, m_nBaseX, 4); }
int CDialogUnits::Y(int du) const { return MulDiv(du, m_nBaseY, 8); }

QRect CDialogUnits::Rect(int x, int y, int cx, int cy) const {
    return QRect(X(x), Y(y), X(cx), Y(cy));
}

QSize CDialogUnits::Size(int cx, int cy) const { return QSize(X(cx), Y(cy)); }

QFont DialogFont() {
    // A family named outright: the application font's family resolves through the start-up
    // locale (a Chinese locale picks a CJK font whose Latin letters are wider), and the
    // dialog units, so the window's size, would follow it. Glyphs the family lacks still
    // come from the system's fallback fonts.
    static const QString family = [] {
        const QStringList families = QFontDatabase::families();
        for (const char* name :
             {"Tahoma", "Segoe UI", "DejaVu Sans", "Noto Sans", "Liberation Sans", "Arial"})
            if (families.contains(QLatin1String(name))) return QString::fromLatin1(name);
        return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    }();
    QFont font(family);
    font.setPointSize(9);
    return font;
}

