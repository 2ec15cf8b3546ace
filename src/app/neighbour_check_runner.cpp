#include "app/neighbour_check_runner.h"

#include <mutex>
#include <system_error>
#include <thread>

// What a worker shares with the runner: the worker posts only while the check is not
// cancelled, under the lock, so no post reaches a dispatcher whose owner went.
struct CNeighbourCheckRunner::Flight {
    std::mutex mu;
    bool bCancelled = false;
    bool Cancelled() {
        std::lock_guard<std::mutex> lk(mu);
        return bCancelled;
    }
};

void CNeighbourCheckRunner::Start(Work work) {
    Cancel();
    auto flight = std::make_shared<Flight>();
    m_pFlight = flight;
    auto body = [this, flight, check = m_check, work = std::move(work)] {
        std::function<void()> land = work(check);
        std::lock_guard<std::mutex> lk(flight->mu);
        if (flight->bCancelled) return;
        // Not cancelled: the runner (and its dispatcher) is still there.
        m_dispatcher.Post([this, flight, land = std::move(land)] {
            if (flight->Cancelled()) return;
            m_pFlight.reset();
            land();
        });
    };
    try {
        std::thread(body).detach();
    } catch (const std::system_error&) {
        body();  // no thread to be had: the window waits, but the check still happens
    }
}

void CNeighbourCheckRunner::Cancel() {
    const std::shared_ptr<Flight> flight = std::move(m_pFlight);
    if (!flight) return;
    std::lock_guard<std::mutex> lk(flight->mu);
    flight->bCancelled = true;
}
