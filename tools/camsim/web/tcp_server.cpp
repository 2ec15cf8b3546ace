/*
 * Accepts TCP connections on any number of IPv4 listeners, each tagged with a caller-chosen id,
 * and runs the handler for each connection on its own thread. One acceptor thread polls a
 * self-pipe plus every listener; Listen, Unlisten and Stop write a byte to the pipe so the poll
 * wakes and rebuilds its set. m_mu guards the listener list and the connection list. Unlisten only
 * marks and shuts down a listener, and the acceptor closes and drops it on its next pass. Finished
 * connection threads are joined by Reap after each pass, and all remaining ones on Stop.
 */
#include "tcp_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace camsim {

TcpServer::TcpServer(Handler handler) : m_handler(std::move(handler)) {}

TcpServer::~TcpServer() { Stop(); }

bool TcpServer::Start() {
    // A second Start while the acceptor runs does nothing and returns true; the wake pipe must
    // exist before the thread polls its read end.
    if (m_acceptor.joinable()) return true;
    if (pipe(m_wake) != 0) return false;
    m_bStop = false;
    m_acceptor = std::thread(&TcpServer::AcceptLoop, this);
    return true;
}

void TcpServer::Wake() {
    char c = 1;
    // The result of the write is ignored: the acceptor drains up to 64 bytes per pass, so one
    // pending byte is enough to wake it.
    if (m_wake[1] >= 0) (void)!write(m_wake[1], &c, 1);
}

void TcpServer::Stop() {
    if (!m_acceptor.joinable()) return;
    m_bStop = true;
    Wake();
    // The acceptor is joined before listeners are closed, so no poll uses a closed fd; running
    // connections get both directions shut down so their blocked reads return, and Reap(true)
    // joins every thread before the pipe is closed.
    m_acceptor.join();
    {
        std::lock_guard<std::mutex> lk(m_mu);
        for (Listener& l : m_listeners) close(l.fd);
        m_listeners.clear();
        for (auto& c : m_conns)
            if (!c->done) shutdown(c->fd, SHUT_RDWR);
    }
    Reap(true);
    close(m_wake[0]);
    close(m_wake[1]);
    m_wake[0] = m_wake[1] = -1;
}

bool TcpServer::Listen(int id, const std::string& ip, uint16_t port) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    int one = 1;
    // SO_REUSEADDR lets the same ip:port be bound again while earlier connections on it are still
    // in TIME_WAIT.
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    // A bad dotted address, a busy port or an address no local interface has gives false and adds
    // no listener.
    if (inet_pton(AF_INET, ip.c_str(), &a.sin_addr) != 1 ||
        bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(fd, 64) != 0) {
        close(fd);
        return false;
    }
    // Non-blocking, so an accept4 after a poll hit whose peer has already gone returns an error
    // instead of stalling the acceptor.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    {
        std::lock_guard<std::mutex> lk(m_mu);
        m_listeners.push_back({id, fd, false});
    }
    // The new fd joins the very next poll instead of waiting out the 100 ms timeout.
    Wake();
    return true;
}

void TcpServer::Unlisten(int id) {
    std::lock_guard<std::mutex> lk(m_mu);
    // Marks every open listener with this id; an id with no listener changes nothing.
    for (Listener& l : m_listeners)
        if (l.id == id && !l.closing) {
            // A shut-down listener refuses new connections at once; the acceptor closes it.
            shutdown(l.fd, SHUT_RDWR);
            l.closing = true;
        }
    Wake();
}

void TcpServer::Linger(int fd) {
    // Unread input at close would turn the FIN into a reset and could destroy the reply
    // before the peer read it: end the sending side, then take what is still coming.
    shutdown(fd, SHUT_WR);
    char buf[4096];
    // At most 10 polls of 20 ms, about 200 ms, and none once Stop has begun; a recv of 0 (peer
    // closed) or an error ends it early.
    for (int i = 0; i < 10 && !m_bStop; ++i) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 20) <= 0) continue;
        if (recv(fd, buf, sizeof buf, MSG_DONTWAIT) <= 0) return;
    }
}

void TcpServer::Reap(bool all) {
    std::list<std::shared_ptr<Conn>> finished;
    {
        std::lock_guard<std::mutex> lk(m_mu);
        for (auto it = m_conns.begin(); it != m_conns.end();) {
            // With all, threads not yet done are joined too; Stop shuts their sockets down first
            // so they can finish.
            if (all || (*it)->done) {
                finished.push_back(*it);
                it = m_conns.erase(it);
            } else {
                ++it;
            }
        }
    }
    // Joins outside the lock: a finishing thread takes m_mu to set done, so joining while holding
    // it could deadlock.
    for (auto& c : finished) c->thread.join();
}

void TcpServer::AcceptLoop() {
    std::vector<pollfd> fds;
    std::vector<int> ids;
    while (!m_bStop) {
        fds.clear();
        ids.clear();
        // Slot 0 is the wake pipe, and ids stays parallel to fds, so fds[i] belongs to listener
        // ids[i].
        fds.push_back({m_wake[0], POLLIN, 0});
        ids.push_back(-1);
        {
            std::lock_guard<std::mutex> lk(m_mu);
            for (auto it = m_listeners.begin(); it != m_listeners.end();) {
                // Listeners marked by Unlisten are closed here, on the acceptor's own thread, so
                // no poll of this loop waits on an fd closed under it.
                if (it->closing) {
                    close(it->fd);
                    it = m_listeners.erase(it);
                    continue;
                }
                fds.push_back({it->fd, POLLIN, 0});
                ids.push_back(it->id);
                ++it;
            }
        }
        // The 100 ms timeout rechecks m_bStop even without a wake byte; a failed poll, such as one
        // cut by a signal, just starts the next pass.
        if (poll(fds.data(), fds.size(), 100) < 0) continue;
        if (fds[0].revents) {
            char buf[64];
            (void)!read(m_wake[0], buf, sizeof buf);
        }
        for (size_t i = 1; i < fds.size() && !m_bStop; ++i) {
            if (!(fds[i].revents & POLLIN)) continue;
            int cfd = accept4(fds[i].fd, nullptr, nullptr, SOCK_CLOEXEC);
            if (cfd < 0) continue;
            auto conn = std::make_shared<Conn>();
            conn->fd = cfd;
            int id = ids[i];
            // m_conns changes only under m_mu; holding it from before the thread exists means the
            // thread's closing step, which also takes m_mu, cannot run before the conn is listed.
            std::lock_guard<std::mutex> lk(m_mu);
            try {
                conn->thread = std::thread([this, conn, id] {
                    // Whatever one request does wrong ends that connection, never the server.
                    try {
                        m_handler(id, conn->fd);
                    } catch (...) {
                    }
                    // Linger comes before close so the reply is not lost to a reset; close and
                    // done happen under m_mu, so Stop never shuts down an fd number that was
                    // already closed and reused.
                    Linger(conn->fd);
                    std::lock_guard<std::mutex> lk2(m_mu);
                    close(conn->fd);
                    conn->done = true;
                });
            } catch (...) {
                close(cfd);  // no thread to serve it: refuse this one, keep accepting
                continue;
            }
            m_conns.push_back(conn);
        }
        // Joins only threads that are done; the others wait for a later pass.
        Reap(false);
    }
}

}  // namespace camsim
