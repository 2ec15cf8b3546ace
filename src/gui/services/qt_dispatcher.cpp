/*
 * The queued lambda holds its own reference to the open flag, so Shut can still drop it, even
 * after the dispatcher is gone.
 */
#include "gui/services/qt_dispatcher.h"

void CQtDispatcher::Post(std::function<void()> fn) {
    if (!*m_pOpen) return;
    QMetaObject::invokeMethod(
        m_pContext,
        [open = m_pOpen, fn = std::move(fn)] {
            if (*open) fn();
        },
        Qt::QueuedConnection);
}
