// The window's check that nothing on the link answers for a camera's new address, off the
// UI thread: it takes up to a few seconds, and the window must stay responsive meanwhile.
// One check at a time; its result comes back through the dispatcher unless the check was
// cancelled first (a newer check, the window going). A cancelled worker finishes on its
// own and touches nothing of its owner's, so nobody waits for it.
#pragma once
#include <functional>
#include <memory>

#include "app/address_guard.h"
#include "app/ports.h"

class CNeighbourCheckRunner {
public:
    // Runs on the worker with the checker; returns what is to be done on the UI thread.
    using Work = std::function<std::function<void()>(const NeighbourChecker&)>;

    explicit CNeighbourCheckRunner(IDispatcher& dispatcher) : m_dispatcher(dispatcher) {}
    ~CNeighbourCheckRunner() { Cancel(); }
    CNeighbourCheckRunner(const CNeighbourCheckRunner&) = delete;
    CNeighbourCheckRunner& operator=(const CNeighbourCheckRunner&) = delete;

    // The checker of the next checks (tests put a fake here).
    void SetChecker(NeighbourChecker check) { m_check = std::move(check); }
    // Cancels the running check and starts work; what it returns runs on the UI thread.
    void Start(Work work);
    // The running check's result will be dropped.
    void Cancel();
    // A check started and its result has not been handed over yet.
    bool Running() const { return m_pFlight != nullptr; }

private:
    struct Flight;
    IDispatcher& m_dispatcher;
    NeighbourChecker m_check = SystemNeighbourChecker();
    std::shared_ptr<Flight> m_pFlight;
};
