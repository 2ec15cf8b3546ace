#include "http/cgi_sock.h"

#ifndef _WIN32
#include <netdb.h>
#include <poll.h>
#endif

#include <algorithm>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include "base/clock.h"
#include "base/number_text.h"
#include "diag/trace.h"
#include "http/trace_texts.h"

using namespace zv::http;

namespace {

#ifdef MSG_NOSIGNAL
constexpr int kSendFlags = MSG_NOSIGNAL;  // a peer that went away must not raise SIGPIPE
#else
constexpr int kSendFlags = 0;
#endif
#ifdef MSG_MORE
// The upload's small pieces are marked as "more follows", so that the kernel fills whole
// segments instead of sending one per 2048-byte chunk; the closing line pushes them out.
constexpr int kMoreFlag = MSG_MORE;
#else
constexpr int kMoreFlag = 0;
#endif

// No event tells that the peer acknowledged sent bytes: the wait for that looks every
// step.
constexpr uint64_t kAckCheckMs = 50;
#ifdef _WIN32
// A local shutdown is not known to end a WSAPoll there: a wait looks at the stop flag at
// least this often.
constexpr uint64_t kStopCheckMs = 50;
constexpr short kIn = POLLRDNORM;
constexpr short kOut = POLLWRNORM;
#else
// An abort shuts the socket down, which ends the poll at once: a wait blocks until its
// event or its deadline.
constexpr uint64_t kStopCheckMs = UINT64_MAX;
constexpr short kIn = POLLIN;
constexpr short kOut = POLLOUT;
#endif
constexpr size_t kRecvChunk = 4096;

// Program-time milliseconds as real microseconds (tests run time faster, see clock.h).
long long ScaledMicros(uint64_t ms) {
    if (ms == 0) return 0;
    long long us = static_cast<long long>(static_cast<double>(ms) * 1000 / zv::TimeScale());
    return us < 1 ? 1 : us;
}

// poll() instead of select(): a descriptor above FD_SETSIZE must not overrun an fd_set.
// Waits at most ms program milliseconds for one of events (kIn, kOut).
int PollOne(zv::socket_t s, short events, uint64_t ms, short& revents) {
    const long long timeoutUs = ScaledMicros(std::min(ms, kStopCheckMs));
#ifdef _WIN32
    WSAPOLLFD p{};
    p.fd = s;
    p.events = events;
    int r =
        WSAPoll(&p, 1, static_cast<INT>(std::min<long long>((timeoutUs + 999) / 1000, INT_MAX)));
#else
    pollfd p{};
    p.fd = s;
    p.events = events;
    timespec ts{static_cast<time_t>(timeoutUs / 1000000),
                static_cast<long>(timeoutUs % 1000000) * 1000};
    int r = ppoll(&p, 1, &ts, nullptr);
#endif
    revents = p.revents;
    if (r > 0 && (p.revents & POLLNVAL)) return -1;
    return r;
}

// A connect that failed also reads as writable: only a socket with a peer is connected.
bool HasPeer(zv::socket_t s) {
    sockaddr_in peer{};
    socklen_t len = sizeof peer;
    return getpeername(s, reinterpret_cast<sockaddr*>(&peer), &len) == 0;
}

bool SetNonBlocking(zv::socket_t s, bool on) {
#ifdef _WIN32
    u_long v = on ? 1 : 0;
    return ioctlsocket(s, FIONBIO, &v) == 0;
#else
    int v = on ? 1 : 0;
    return ioctl(s, FIONBIO, &v) == 0;
#endif
}

void ShutdownBoth(zv::socket_t s) {
#ifdef _WIN32
    shutdown(s, SD_BOTH);
#else
    shutdown(s, SHUT_RDWR);
#endif
}

// What a reply that ended in this state leaves as code.
int CodeOf(ReplyReader::State st) {
    switch (st) {
        case ReplyReader::kDone:
            return RET_OK;
        case ReplyReader::kHead:
        case ReplyReader::kNoHead:
            return RET_REPLY_TIMEOUT;  // no complete status line and header
        case ReplyReader::kBadHead:
            return RET_BAD_HEADER;
        case ReplyReader::kTooLong:
            return RET_FAILED;
        default:
            return RET_RECV_FAILED;  // the body broke off or its framing is broken
    }
}

// The status line decides first: once a header is complete, a status that says the
// request failed is the outcome however the body went, and the trace names it. A server
// that closed the connection before sending a byte gave no reply at all.
int OutcomeOf(const ReplyReader& reader, int framingCode) {
    if (reader.Status() != 0) {
        int code = StatusLineCode(reader.Status());
        if (code != RET_OK) {
            TraceOut("\r\n---HTTP status %d---code=%d---", reader.Status(), code);
            return code;
        }
    }
    if (reader.Current() == ReplyReader::kNoHead && reader.Head().empty()) return RET_EMPTY_REPLY;
    return framingCode;
}

// True when the reply's status line says its body is the answer (an error page is not).
bool BodyIsAnswer(const ReplyReader& reader) {
    return reader.Status() != 0 && StatusLineCode(reader.Status()) == RET_OK;
}

// Where a text reply's bytes go: header and body into the 10240-byte buffer, whose last
// byte stays 0; what does not fit is read and dropped.
struct TextSink {
    char* buf;
    const ReplyReader* reader;
    size_t pos = 0;
    bool headDone = false;
};

void ToTextBuffer(TextSink* t, const char* data, size_t n) {
    if (!t->headDone) {
        t->headDone = true;
        ToTextBuffer(t, t->reader->Head().data(), t->reader->Head().size());
    }
    size_t room = kRecvBufSize - 1 - t->pos;
    size_t copy = std::min(n, room);
    if (copy) std::memcpy(t->buf + t->pos, data, copy);
    t->pos += copy;
}

void TextBody(void* user, const char* data, size_t n) {
    ToTextBuffer(static_cast<TextSink*>(user), data, n);
}

// The caller's download buffer; one byte stays for the terminating zero.
struct DownloadSink {
    char* buf;
    size_t size;
    size_t pos;
    bool cut;
};

void ToDownloadBuffer(void* user, const char* data, size_t n) {
    auto* d = static_cast<DownloadSink*>(user);
    size_t room = d->size > d->pos + 1 ? d->size - 1 - d->pos : 0;
    size_t copy = std::min(n, room);
    if (copy) std::memcpy(d->buf + d->pos, data, copy);
    d->pos += copy;
    if (d->size) d->buf[d->pos] = 0;
    if (d->size && copy < n) d->cut = true;  // no buffer: nothing wanted
}

}  // namespace

CCgiSock::~CCgiSock() { CloseSocket(); }

void CCgiSock::BeginRequest(int timeout) {
    m_nRetVal = RET_NONE;
    m_nContentLen = 0;
    m_nTimeout = timeout;
    m_strReply.clear();
    m_nDeadline =
        zv::TickCount64() + 2ULL * static_cast<uint64_t>(timeout > 0 ? timeout : 0) * 1000;
}

zv::socket_t CCgiSock::Socket() {
    std::lock_guard<std::mutex> lk(m_sockMu);
    return m_hSocket;
}

void CCgiSock::CloseSocket() {
    std::lock_guard<std::mutex> lk(m_sockMu);
    if (m_hSocket != zv::kNoSocket) {
        zv::CloseSocket(m_hSocket);
        m_hSocket = zv::kNoSocket;
    }
}

void CCgiSock::Abort() {
    m_bStop = 1;
    m_lookup.Stop();
    std::lock_guard<std::mutex> lk(m_sockMu);
    if (m_hSocket != zv::kNoSocket) ShutdownBoth(m_hSocket);
    m_stopCv.notify_all();
}

void CCgiSock::SleepUnlessStopped(uint64_t untilMs) {
    std::unique_lock<std::mutex> lk(m_sockMu);
    for (uint64_t now = zv::TickCount64(); !m_bStop && now < untilMs; now = zv::TickCount64())
        m_stopCv.wait_for(lk, std::chrono::microseconds(ScaledMicros(untilMs - now)));
}

CCgiSock::Wait CCgiSock::WaitReady(bool forWrite, uint64_t sinceMs) {
    zv::socket_t s = Socket();
    const uint64_t silenceMs = static_cast<uint64_t>(m_nTimeout > 0 ? m_nTimeout : 0) * 1000;
    // A full send buffer turns writable only once much of it has drained; the peer taking
    // any of it already counts as progress.
    long pending = forWrite ? zv::PendingSendBytes(s) : -1;
    // A write wait also wakes when the peer answers, until an answer is seen that does not
    // refuse the request (it stays readable from then on).
    short events = forWrite ? static_cast<short>(kOut | kIn) : kIn;
    while (!m_bStop) {
        uint64_t now = zv::TickCount64();
        if (now >= m_nDeadline) return kPastDeadline;
        if (now - sinceMs >= silenceMs) return kSilent;
        short revents = 0;
        int r = PollOne(s, events, std::min(m_nDeadline, sinceMs + silenceMs) - now, revents);
        if (r < 0) {
            TraceOut("\n WaitReady error");
            return kWaitError;
        }
        if (r > 0 && (!forWrite || (revents & ~kIn) != 0)) return kReady;
        if (r > 0) {
            bool bPartial = false;
            if (RefusedEarly(&bPartial)) return kRefused;
            // The rest of a status line comes soon; an answer that does not refuse is no
            // event for this wait.
            if (bPartial)
                SleepUnlessStopped(zv::TickCount64() + kAckCheckMs);
            else
                events = kOut;
            continue;
        }
        if (long now2 = forWrite ? zv::PendingSendBytes(s) : -1; now2 >= 0 && now2 < pending) {
            pending = now2;
            sinceMs = zv::TickCount64();
        }
    }
    return kStopped;
}

bool CCgiSock::SendAll(const char* data, size_t len, bool more) {
    zv::socket_t s = Socket();
    uint64_t lastProgress = zv::TickCount64();
    while (len > 0) {
        if (m_bStop) return false;
        long n = send(s, data, static_cast<int>(len), kSendFlags | (more ? kMoreFlag : 0));
        if (n > 0) {
            data += n;
            len -= static_cast<size_t>(n);
            lastProgress = zv::TickCount64();
            continue;
        }
        if (n == 0 || !zv::WouldBlock()) return false;
        if (WaitReady(true, lastProgress) != kReady) return false;
    }
    return true;
}

bool CCgiSock::DrainSendQueue() {
    zv::socket_t s = Socket();
    const uint64_t silenceMs = static_cast<uint64_t>(m_nTimeout > 0 ? m_nTimeout : 0) * 1000;
    long last = zv::PendingSendBytes(s);
    uint64_t lastProgress = zv::TickCount64();
    while (last > 0) {
        uint64_t now = zv::TickCount64();
        if (m_bStop || now >= m_nDeadline || now - lastProgress >= silenceMs) return false;
        short revents = 0;
        int r = PollOne(s, kIn, kAckCheckMs, revents);
        if (r < 0) return false;
        if (r > 0) return true;  // the reply begins (or the peer closed): read it next
        long pending = zv::PendingSendBytes(s);
        if (pending < 0) return true;
        if (pending < last) {
            last = pending;
            lastProgress = zv::TickCount64();
        }
    }
    return true;
}

int CCgiSock::ParseUrl(const std::string& url, std::string& host, int& port, std::string& path) {
    UrlParts parts;
    if (!zv::http::ParseUrl(url, parts)) return 0;
    host = parts.host;
    port = parts.port;
    path = parts.path;
    return 1;
}

// A refused connection reports its error at once and nothing after it: it waits the
// time-out out asleep, so that a camera that is restarting is asked again no sooner.
bool CCgiSock::WaitConnected(zv::socket_t s) {
    const uint64_t end =
        std::min(m_nDeadline,
                 zv::TickCount64() + static_cast<uint64_t>(m_nTimeout > 0 ? m_nTimeout : 0) * 1000);
    for (uint64_t now = zv::TickCount64(); !m_bStop && now < end; now = zv::TickCount64()) {
        short revents = 0;
        int r = PollOne(s, kOut, end - now, revents);
        if (r < 0) {
            TraceOut("\n WaitConnected error");
            return false;
        }
        if (r == 0) continue;
        if (HasPeer(s)) return true;
        SleepUnlessStopped(end);
    }
    return false;
}

int CCgiSock::ConnectServer(const std::string& host, int port) {
    m_nRetVal = RET_CONNECTING;
    if (m_bStop) return 0;
    zv::socket_t s = ::socket(AF_INET, SOCK_STREAM, 0);
    if (s == zv::kNoSocket) {
        m_nRetVal = RET_SOCKET_FAILED;
        return 0;
    }
    {
        std::lock_guard<std::mutex> lk(m_sockMu);
        m_hSocket = s;
    }
    // The socket stays non-blocking: every send and receive waits by polling, so that
    // silence, the request's overall bound and an abort all end it in time.
    if (!SetNonBlocking(s, true)) {
        CloseSocket();
        m_nRetVal = RET_MODE_FAILED;
        return 0;
    }
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    if (!m_lookup.Resolve(host, addr.sin_addr, m_bStop, m_nDeadline))
        return 0;  // stays 9; closed at the request's end
    ::connect(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    if (!WaitConnected(s)) {
        CloseSocket();
        m_nRetVal = RET_CONNECT_TIMEOUT;
        return 0;
    }
    m_nRetVal = RET_CONNECTED;
    return 1;
}

int CCgiSock::ReceiveReply(ReplyReader& reader, BodySink sink, void* user) {
    zv::socket_t s = Socket();
    char chunk[kRecvChunk];
    std::string body;
    uint64_t lastByte = zv::TickCount64();
    while (!reader.Ended()) {
        if (m_bStop) return RET_NONE;
        long n = recv(s, chunk, static_cast<int>(sizeof chunk), 0);
        if (n > 0) {
            lastByte = zv::TickCount64();
            body.clear();
            reader.Feed(chunk, static_cast<size_t>(n), body);
            if (!body.empty() && BodyIsAnswer(reader)) sink(user, body.data(), body.size());
            continue;
        }
        if (m_bStop) return RET_NONE;  // the owner's shutdown reads as a close
        if (n == 0) {
            reader.Close();
            break;
        }
        if (!zv::WouldBlock()) return OutcomeOf(reader, RET_RECV_FAILED);  // reset: at once
        Wait w = WaitReady(false, lastByte);
        if (w == kStopped) return RET_NONE;
        if (w != kReady)
            return OutcomeOf(reader, reader.Current() == ReplyReader::kHead ? RET_REPLY_TIMEOUT
                                                                            : RET_RECV_FAILED);
    }
    return OutcomeOf(reader, CodeOf(reader.Current()));
}

bool CCgiSock::ReplyBegun() {
    short revents = 0;
    return PollOne(Socket(), kIn, 0, revents) > 0;
}

bool CCgiSock::RefusedEarly(bool* pPartial) {
    if (!ReplyBegun()) return false;
    char line[16];
    long n = recv(Socket(), line, static_cast<int>(sizeof line), MSG_PEEK);
    if (n == 0) return true;  // closed: nobody takes the rest
    if (n < static_cast<long>(sizeof line)) {
        if (pPartial) *pPartial = n > 0;
        return false;  // not yet readable; look again
    }
    int status = StatusOf(std::string_view(line, sizeof line));
    return status != 0 && StatusLineCode(status) != RET_OK;
}

void CCgiSock::ReadTextReply() {
    std::memset(m_szRecvBuf, 0, sizeof m_szRecvBuf);
    ReplyReader reader;
    TextSink sink{m_szRecvBuf, &reader};
    int code = ReceiveReply(reader, &TextBody, &sink);
    if (code != RET_OK) {
        // Only a complete reply is an answer; an aborted one counts as none at all.
        m_nRetVal = code == RET_NONE ? RET_REPLY_TIMEOUT : code;
        return;
    }
    static const char kNothing = 0;
    ToTextBuffer(&sink, &kNothing, 0);  // a reply without body still leaves its header
    int64_t len = reader.ContentLength() >= 0 ? reader.ContentLength()
                                              : static_cast<int64_t>(reader.BodyBytes());
    m_nContentLen = static_cast<int>(std::min<int64_t>(len, INT32_MAX));
    const char* body = m_szRecvBuf + std::min(reader.Head().size(), kRecvBufSize - 1);
    m_strReply.assign(body);
    m_nRetVal = RET_OK;
}

void CCgiSock::RecvReply() { ReadTextReply(); }

int CCgiSock::SendCgiCmd(const std::string& url, int timeout) {
    BeginRequest(timeout);
    std::string host, path;
    int port = 80;
    // HTTP/1.1 requires the Host line; a server that holds to it refuses a request
    // without one (400).
    static const char kFormat[] = "GET %s HTTP/1.1\r\nHost: %s\r\nConnection:Close\r\n\r\n";
    bool urlOk = !url.empty() && ParseUrl(url, host, port, path);
    const std::string hostLine = port == 80 ? host : host + ":" + std::to_string(port);
    // A request that would not fit the buffer is refused whole, never cut.
    if (!urlOk || path.size() + hostLine.size() + sizeof kFormat - 5 > kSendBufSize - 1) {
        TraceOut(kTraceBadUrl, zv::http::UrlForTrace(url).c_str());
        m_nRetVal = RET_BAD_URL;
        return 0;
    }
    if (!ConnectServer(host, port)) {
        TraceOut(kTraceCmdConnect, host.c_str(), port, m_nRetVal.load());
        CloseSocket();
        return 0;
    }
    std::memset(m_szSendBuf, 0, sizeof m_szSendBuf);
    int len =
        std::snprintf(m_szSendBuf, sizeof m_szSendBuf, kFormat, path.c_str(), hostLine.c_str());
    if (!SendAll(m_szSendBuf, static_cast<size_t>(len))) {
        m_nRetVal = RET_SEND_FAILED;
        CloseSocket();
        return 0;
    }
    m_nRetVal = RET_SENT;
    ReadTextReply();
    CloseSocket();
    if (m_nRetVal == RET_OK) return 1;
    if (m_nRetVal == RET_NONE) m_nRetVal = RET_FAILED;
    return 0;
}

int CCgiSock::SendCgiCmd_DownloadFile(const std::string& url, int timeout, char* buffer,
                                      size_t bufferSize) {
    BeginRequest(timeout);
    int bRet = 0;
    std::string host, path;
    int port = 80;
    char req[kFileReqBufSize] = {};
    int reqLen = -1;
    if (!url.empty() && ParseUrl(url, host, port, path))
        reqLen = std::snprintf(req, sizeof req,
                               "GET %s HTTP/1.1\r\nHost: %s:%d\r\nAccept: text/html, */*\r\n"
                               "User-Agent: Mozilla/3.0 (compatible; Indy Library)\r\n\r\n",
                               path.c_str(), host.c_str(), port);
    if (buffer == nullptr) bufferSize = 0;
    if (reqLen < 0 || static_cast<size_t>(reqLen) >= sizeof req) {
        TraceOut(kTraceBadUrl, zv::http::UrlForTrace(url).c_str());
        m_nRetVal = RET_BAD_URL;
    } else if (!ConnectServer(host, port)) {
        TraceOut("\r\n---Connect: %s Port: %d Fail---", host.c_str(), port);
    } else if (m_nRetVal = RET_SENT; !SendAll(req, static_cast<size_t>(reqLen))) {
        m_nRetVal = m_bStop ? RET_SENT : RET_SEND_FAILED;
    } else {
        ReplyReader reader;
        DownloadSink sink{buffer, bufferSize, 0, false};
        if (bufferSize) buffer[0] = 0;
        int code = ReceiveReply(reader, &ToDownloadBuffer, &sink);
        m_strReply = reader.Head();
        int64_t len = reader.ContentLength() >= 0 ? reader.ContentLength()
                                                  : static_cast<int64_t>(reader.BodyBytes());
        m_nContentLen = static_cast<int>(std::min<int64_t>(len, INT32_MAX));
        TraceOut("\r\n---nHeadLen=%d---nJpgAllLen=%d---", static_cast<int>(reader.Head().size()),
                 m_nContentLen);
        if (code == RET_NONE) {
            // aborted: stays 12
        } else if (code == RET_OK && sink.cut) {
            m_nRetVal = RET_FAILED;  // complete, but the caller got only a part
        } else {
            m_nRetVal = code;
            bRet = code == RET_OK ? 1 : 0;
        }
    }
    CloseSocket();
    TraceOut("\r\n---SendCgiCmd_DownloadFile---end---bRet=%d---m_nRetVal=%d---", bRet,
             m_nRetVal.load());
    return bRet;
}
