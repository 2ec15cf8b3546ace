#include "gui/controls/xp_button.h"

#include <QEnterEvent>
#include <QPainter>
#include <array>

namespace {

QColor ColourOf(ButtonRgb c) { return QColor(c.r, c.g, c.b); }

QPen FramePen(const ButtonPen& p) {
    return QPen(ColourOf(p.colour), p.nWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
}

// Windows halves toward zero; so does C++ integer division.
int Half(int v) { return v / 2; }

}  // namespace

CXPButton::CXPButton(QWidget* parent)
    : QPushButton(parent),
      m_penBorder(FramePen(kButtonBorder)),
      m_hoverPens(MakeFramePens<QPen>(kButtonHoverFrame, FramePen)),
      m_focusPens(MakeFramePens<QPen>(kButtonFocusFrame, FramePen)) {
    // The button paints every pixel itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

CXPButton::~CXPButton() = default;

unsigned CXPButton::CurrentItemState() const {
    unsigned state = 0;
    if (isDown()) state |= ODS_SELECTED;
    if (!isEnabled()) state |= ODS_DISABLED;
    if (hasFocus()) state |= ODS_FOCUS;
    if (isDefault()) state |= ODS_DEFAULT;
    return state;
}

void CXPButton::paintEvent(QPaintEvent*) {
    QPainter dc(this);
    // Whatever lies outside the rounded outline shows the dialog's background.
    dc.fillRect(rect(), palette().window());
    DrawItem(dc, rect(), CurrentItemState());
}

void CXPButton::DrawItem(QPainter& dc, const QRect& rcItem, unsigned nState) {
    dc.save();
    dc.setRenderHint(QPainter::Antialiasing, false);

    // Outline over the whole item, filled with the surface's default white brush.
    dc.setPen(m_penBorder);
    dc.setBrush(Qt::white);
    dc.drawRoundedRect(QRectF(rcItem.left(), rcItem.top(), rcItem.width() - 1, rcItem.height() - 1),
                       2.5, 2.5);

    m_bFocus = (nState & ODS_FOCUS) ? 1 : 0;
    m_bActive = (nState & (ODS_FOCUS | ODS_SELECTED | ODS_DEFAULT)) ? 1 : 0;

    const QRect rcFace = rcItem.adjusted(kEdgeX, kEdgeY, -kEdgeX, -kEdgeY);
    DrawFace(dc, rcFace);
    if (m_bHover || m_bFocus) DrawFrame(dc, rcFace);
    dc.setFont(font());
    DrawCaption(dc, rcFace, nState);
    dc.restore();
}

QColor CXPButton::FaceBrushColor(int i) const {
    return ColourOf(ButtonFaceColour(i, m_bHover != 0, m_bActive != 0));
}

void CXPButton::DrawFace(QPainter& dc, const QRect& rcFace) {
    const int h = rcFace.height();
    if (h <= 0) return;
    // Made anew for every paint, one brush per gradient step.
    std::array<QBrush, kButtonFaceSteps> brushes;
    for (int i = 0; i < kButtonFaceSteps; ++i) brushes[i] = QBrush(FaceBrushColor(i));
    for (int k = 0; k < h; ++k)
        dc.fillRect(QRect(rcFace.left(), rcFace.top() + k, rcFace.width(), 1),
                    brushes[(kButtonFaceSteps - 1) * k / h]);
}

void CXPButton::DrawFrame(QPainter& dc, const QRect& rcFace) {
    const bool focusPens = m_bFocus && !m_bHover;
    const ButtonFramePens<QPen>& pens = focusPens ? m_focusPens : m_hoverPens;

    // Exclusive right and bottom, as the original rectangles count them.
    const int left = rcFace.left(), top = rcFace.top();
    const int right = rcFace.left() + rcFace.width();
    const int bottom = rcFace.top() + rcFace.height();

    dc.save();
    // Each line leaves out its end point.
    dc.setPen(pens.left);
    dc.drawLine(QPoint(left, bottom - 1), QPoint(left, top + 2));
    dc.setPen(pens.right);
    dc.drawLine(QPoint(right - 1, bottom - 1), QPoint(right - 1, top + 1));
    dc.setPen(pens.top);
    dc.drawLine(QPoint(left - 1, top), QPoint(right - 2, top));
    dc.setPen(pens.bottom);
    dc.drawLine(QPoint(left, bottom), QPoint(right - 2, bottom));
    dc.restore();

    if (focusPens) {
        // The dotted focus rectangle: every other pixel of the face's border.
        QPen dotted(QColor(0, 0, 0), 1);
        dotted.setDashPattern({1.0, 1.0});
        dc.save();
        dc.setPen(dotted);
        dc.setBrush(Qt::NoBrush);
        dc.drawRect(QRect(left, top, rcFace.width() - 1, rcFace.height() - 1));
        dc.restore();
    }
}

void CXPButton::DrawCaption(QPainter& dc, const QRect& rcFace, unsigned nState) {
    const QString caption = text().left(259);
    const QFontMetrics fm(dc.font());
    const int width = fm.horizontalAdvance(caption);
    const int height = fm.height();
    const int right = rcFace.left() + rcFace.width();
    const int bottom = rcFace.top() + rcFace.height();
    int x = Half(rcFace.left() + right) - Half(width);
    int y = Half(rcFace.top() + bottom) - Half(height);
    if (nState & ODS_SELECTED) {
        x += 1;
        y += 1;
    }
    const int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine;
    if (nState & ODS_DISABLED) {
        // Embossed: a highlight one pixel down-right under the shadow-coloured text.
        dc.setPen(QColor(255, 255, 255));
        dc.drawText(QRect(x + 1, y + 1, width + 1, height), flags, caption);
        dc.setPen(QColor(128, 128, 128));
        dc.drawText(QRect(x, y, width + 1, height), flags, caption);
    } else {
        dc.setPen(QColor(0, 0, 0));
        dc.drawText(QRect(x, y, width + 1, height), flags, caption);
    }
}

void CXPButton::enterEvent(QEnterEvent* e) {
    // The toolkit reports the pointer's arrival itself; that stands for the hover request
    // being granted and the 1 ms hover time passing.
    m_bTracking = 1;
    m_bLeaveTracked = 1;
    m_bHover = 1;
    update();
    QPushButton::enterEvent(e);
}

void CXPButton::leaveEvent(QEvent* e) {
    m_bHover = 0;
    m_bTracking = 0;
    update();
    QPushButton::leaveEvent(e);
}

void CXPButton::changeEvent(QEvent* e) {
    // A disabled button gets no leave notification: its hover frame ends here.
    if (e->type() == QEvent::EnabledChange && !isEnabled() && m_bHover) {
        m_bHover = 0;
        m_bTracking = 0;
        update();
    }
    QPushButton::changeEvent(e);
}
