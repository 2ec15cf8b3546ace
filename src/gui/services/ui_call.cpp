/*
 * Runs work on the UI thread while the calling thread blocks until it finishes or is abandoned.
 * Call posts a lambda that owns a Token, then waits on Shared's condition variable until its Slot
 * is done or Cancel sets bCancelled. The Token's destructor runs whenever the lambda is destroyed,
 * whether it ran or not, so a post that Qt drops still ends the wait with nCancelled.
 */
#include "gui/services/ui_call.h"

#include <QMetaObject>
#include <QThread>

namespace {

struct Slot {
    bool bDone = false;
    int nResult = 0;
};

}  // namespace

CUiCall::CUiCall(QObject* pContext) : m_pContext(pContext), m_shared(std::make_shared<Shared>()) {}

CUiCall::~CUiCall() { Cancel(); }

int CUiCall::Call(std::function<int()> fn, int nCancelled) {
    QObject* ctx = m_pContext.data();
    if (!ctx) return nCancelled;
    // Waiting here would block the very thread that must run the queued work, so fn runs at once,
    // even after a Cancel.
    if (QThread::currentThread() == ctx->thread()) return fn();
    std::shared_ptr<Shared> shared = m_shared;
    {
        std::lock_guard<std::mutex> lk(shared->mu);
        if (shared->bCancelled) return nCancelled;
    }
    auto slot = std::make_shared<Slot>();
    // Ends the wait when the posted work is destroyed without having run (its context
    // went away first).
    struct Token {
        std::shared_ptr<Shared> shared;
        std::shared_ptr<Slot> slot;
        int nCancelled;
        ~Token() {
            std::lock_guard<std::mutex> lk(shared->mu);
            if (!slot->bDone) {
                slot->bDone = true;
                slot->nResult = nCancelled;
            }
            shared->cv.notify_all();
        }
    };
    // One shared Token, so its destructor resolves the slot exactly once, when the last copy of
    // the lambda is gone.
    auto token = std::make_shared<Token>(shared, slot, nCancelled);  // one Token, no copies
    const bool bPosted = QMetaObject::invokeMethod(
        ctx,
        [token, fn = std::move(fn)] {
            {
                std::lock_guard<std::mutex> lk(token->shared->mu);
                // Nobody waits for it any more: cancelled now, or cancelled before a Reset.
                if (token->shared->bCancelled || token->slot->bDone) return;
            }
            const int r = fn();
            std::lock_guard<std::mutex> lk(token->shared->mu);
            token->slot->nResult = r;
            token->slot->bDone = true;
            token->shared->cv.notify_all();
        },
        Qt::QueuedConnection);
    // This leaves the posted lambda as the Token's only owner. Otherwise the destructor would fire
    // at the end of Call instead of when a never-run lambda is discarded.
    token.reset();
    if (!bPosted) return nCancelled;
    std::unique_lock<std::mutex> lk(shared->mu);
    ++shared->nWaiting;
    shared->cv.wait(lk, [&] { return slot->bDone || shared->bCancelled; });
    --shared->nWaiting;
    // Marking the slot done makes the queued lambda return without calling fn, even if Reset
    // clears bCancelled before it runs.
    if (!slot->bDone) {  // abandoned: the queued work must not run after a Reset
        slot->bDone = true;
        slot->nResult = nCancelled;
    }
    return slot->nResult;
}

void CUiCall::Cancel() {
    std::lock_guard<std::mutex> lk(m_shared->mu);
    m_shared->bCancelled = true;
    m_shared->cv.notify_all();
}

int CUiCall::Waiting() const {
    std::lock_guard<std::mutex> lk(m_shared->mu);
    return m_shared->nWaiting;
}

// Only the flag is cleared; slots abandoned earlier stay marked done, which keeps their work
// dropped.
void CUiCall::Reset() {
    std::lock_guard<std::mutex> lk(m_shared->mu);
    m_shared->bCancelled = false;
}
