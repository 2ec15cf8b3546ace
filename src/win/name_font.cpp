/*
 * Builds one font with the face kFace and the height and other metrics of a reference control's
 * font, the first time it is needed, and sets it on any target control; the object owns the font
 * and deletes it.
 */
#include "win/name_font.h"

#include <cwchar>

CNameFont::~CNameFont() {
    if (m_hFont) ::DeleteObject(m_hFont);
}

void CNameFont::Apply(HWND hLike, HWND hTarget) {
    // Later calls reuse the font made from the first hLike, whatever hLike they pass.
    if (!m_hFont) {
        LOGFONTW lf{};
        HFONT hLikeFont = HFONT(::SendMessageW(hLike, WM_GETFONT, 0, 0));
        if (!hLikeFont || !::GetObjectW(hLikeFont, sizeof(lf), &lf)) return;
        std::wcsncpy(lf.lfFaceName, kFace, LF_FACESIZE - 1);
        lf.lfCharSet = DEFAULT_CHARSET;
        m_hFont = ::CreateFontIndirectW(&lf);
        if (!m_hFont) return;
    }
    ::SendMessageW(hTarget, WM_SETFONT, WPARAM(m_hFont), TRUE);
}
