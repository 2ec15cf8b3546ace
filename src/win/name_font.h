// The font of the controls that show camera names. A name mixes scripts (Polish letters
// beside Chinese or Japanese ones); the dialog font of a Chinese or Japanese system is
// the locale's own (SimSun, MS UI Gothic), which lacks letters such as "ś" and has no
// fallback for them, while Tahoma has them and links to the CJK fonts for the rest.
#pragma once
#include "win/win_api.h"

class CNameFont {
public:
    CNameFont() = default;
    ~CNameFont();
    CNameFont(const CNameFont&) = delete;
    CNameFont& operator=(const CNameFont&) = delete;

    // hTarget shows names in Tahoma at the height of hLike's font.
    void Apply(HWND hLike, HWND hTarget);
    HFONT Font() const { return m_hFont; }

    static constexpr const wchar_t* kFace = L"Tahoma";

private:
    HFONT m_hFont = nullptr;
};
