// The colours of the program's push button, as data: each front end (the Qt window, the
// native one) makes its pens and brushes from them, so both paint the same button.
#pragma once
#include <cstdint>

struct ButtonRgb {
    uint8_t r, g, b;
};

// A frame line: its width in pixels and colour.
struct ButtonPen {
    int nWidth;
    ButtonRgb colour;
};

// The four lines framing the face.
struct ButtonFrame {
    ButtonPen left, right, top, bottom;
};

// A frame's four pens as one front end makes them.
template <class Pen>
struct ButtonFramePens {
    Pen left, right, top, bottom;
};

// make: ButtonPen -> Pen.
template <class Pen, class Make>
ButtonFramePens<Pen> MakeFramePens(const ButtonFrame& f, Make make) {
    return {make(f.left), make(f.right), make(f.top), make(f.bottom)};
}

// The rounded outline around the whole button.
constexpr ButtonPen kButtonBorder{1, {0, 0, 0}};
// Orange while the pointer rests on the button.
constexpr ButtonFrame kButtonHoverFrame{
    {3, {250, 196, 88}}, {3, {251, 202, 106}}, {2, {252, 210, 121}}, {2, {229, 151, 0}}};
// Blue while it has the focus (the pointer elsewhere).
constexpr ButtonFrame kButtonFocusFrame{
    {3, {153, 198, 252}}, {3, {162, 189, 252}}, {2, {162, 201, 255}}, {2, {162, 201, 255}}};

// The face's gradient has this many steps, from white at the top darkening downwards.
constexpr int kButtonFaceSteps = 64;

// Colour of face step i (0 .. kButtonFaceSteps - 1): more blue-grey once the button is
// active (focused, pressed or the default one), warmer under the pointer.
constexpr ButtonRgb ButtonFaceColour(int i, bool bHover, bool bActive) {
    const int rg = 255 - i / (bHover ? 4 : 3);
    const int b = 255 - i / (bActive ? (bHover ? 3 : 4) : 5);
    return {static_cast<uint8_t>(rg), static_cast<uint8_t>(rg), static_cast<uint8_t>(b)};
}
