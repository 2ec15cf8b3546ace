// IDispatcher over the Qt event loop: work posted from any thread runs on the thread of
// the context object, in the order of the posts, and is dropped once Shut was called or
// the context object is gone.
#pragma once
#include <QObject>
#include <atomic>
#include <memory>

#include "app/ports.h"

class CQtDispatcher : public IDispatcher {
public:
    explicit CQtDispatcher(QObject* pContext) : m_pContext(pContext) {}
    void Post(std::function<void()> fn) override;
    // From now on posted work is dropped, also work already queued.
    void Shut() { *m_pOpen = false; }

private:
    QObject* m_pContext;
    std::shared_ptr<std::atomic<bool>> m_pOpen = std::make_shared<std::atomic<bool>>(true);
};
