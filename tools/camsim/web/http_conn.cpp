/*
 * HTTP/1.x helpers for the simulated servers. They read and parse a request head, read bodies (a
 * multipart upload is hashed with MD5 and may be throttled), parse queries, and send replies that
 * a FaultPlan can make broken or slow. Bytes read past the head are kept in req.pending, and
 * ReadBody uses them before reading the socket, so ReadRequestHead must run before any body read
 * on the same request. Each wait that a stopping server should end takes a stopping callback.
 */
#include "http_conn.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <ctime>
#include <vector>

#include "base/clock.h"
#include "md5.h"

namespace camsim {
namespace {

// Loops over partial sends. MSG_NOSIGNAL makes a closed peer return an error instead of raising
// SIGPIPE. An error or a zero-byte send returns false, possibly after part of the data went out.
bool SendAll(int fd, const char* p, size_t n) {
    while (n > 0) {
        ssize_t k = send(fd, p, n, MSG_NOSIGNAL);
        if (k < 1) return false;
        p += k;
        n -= static_cast<size_t>(k);
    }
    return true;
}

}  // namespace

// A status not listed gets the generic phrase "Status".
const char* ReasonPhrase(int status) {
    switch (status) {
        case 200: return "OK";
        case 301: return "Moved Permanently";
        case 302: return "Found";
        case 400: return "Bad Request";
        case 401: return "Unauthorized";
        case 403: return "Forbidden";
        case 404: return "Not Found";
        case 500: return "Internal Server Error";
        case 503: return "Service Unavailable";
        default: return "Status";
    }
}

namespace {

// The Date header format, in UTC taken from gmtime_r.
std::string HttpDate() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[64];
    std::strftime(buf, sizeof buf, "%a, %d %b %Y %H:%M:%S GMT", &tm);
    return buf;
}

}  // namespace

// The request line needs a non-empty method and a non-empty target; the version is everything
// after the second space.
bool ParseRequestHead(std::string_view head, HttpRequest& req) {
    size_t eol = head.find("\r\n");
    std::string_view line = head.substr(0, eol);
    size_t sp1 = line.find(' ');
    if (sp1 == std::string_view::npos || sp1 == 0) return false;
    size_t sp2 = line.find(' ', sp1 + 1);
    if (sp2 == std::string_view::npos || sp2 == sp1 + 1) return false;
    req.method = line.substr(0, sp1);
    req.version = line.substr(sp2 + 1);
    std::string_view target = line.substr(sp1 + 1, sp2 - sp1 - 1);
    size_t q = target.find('?');
    req.path = target.substr(0, q);
    req.query = q == std::string_view::npos ? "" : target.substr(q + 1);
    // Each pass parses the line after the next CRLF, and the last line runs to the end of head.
    // Lines without a colon are skipped, names are lower-cased, a repeated name keeps its last
    // value, and only leading spaces are cut from a value: "Host:  a " keeps "a ".
    while (eol != std::string_view::npos) {
        size_t start = eol + 2;
        eol = head.find("\r\n", start);
        std::string_view h =
            start > head.size()
                ? std::string_view()
                : head.substr(start, eol == std::string_view::npos ? head.npos : eol - start);
        size_t colon = h.find(':');
        if (colon == std::string_view::npos) continue;
        std::string name(h.substr(0, colon));
        std::transform(name.begin(), name.end(), name.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        std::string_view value = h.substr(colon + 1);
        while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
        req.headers[name] = std::string(value);
    }
    return true;
}

bool ReadRequestHead(int fd, HttpRequest& req) {
    // The timeout stays set on the socket, so it also bounds each recv of later body reads.
    timeval tv{10, 0};  // a stuck client must not hold the thread for ever
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    std::string data;
    size_t end;
    char buf[4096];
    while ((end = data.find("\r\n\r\n")) == std::string::npos) {
        // Gives up once more than 16384 bytes have arrived without a blank line; at most 4096
        // bytes past that limit are read first.
        if (data.size() > 16384) return false;
        ssize_t n = recv(fd, buf, sizeof buf, 0);
        if (n < 1) return false;
        data.append(buf, static_cast<size_t>(n));
    }
    // Whatever arrived after the blank line is the start of the body, kept for ReadBody.
    req.pending = data.substr(end + 4);
    return ParseRequestHead(std::string_view(data.data(), end), req);
}

bool ParseContentLength(std::string_view text, uint64_t& value) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    // At most 18 digits keeps the value at or below 999999999999999999, so value * 10 never
    // overflows uint64_t; signs, inner spaces and empty text are refused.
    if (text.empty() || text.size() > 18) return false;
    value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + static_cast<uint64_t>(c - '0');
    }
    return true;
}

// The boundary is everything after "boundary=" in Content-Type, with no unquoting and no cut at a
// later parameter.
bool ReadUploadBody(int fd, HttpRequest& req, int bytesPerSecond, UploadBody& out) {
    std::string ctype = req.headers["content-type"];
    size_t b = ctype.find("boundary=");
    uint64_t total = 0;
    // A length that is no number, or an absurd one, is refused; it must never end the
    // server.
    bool ok = b != std::string::npos && ParseContentLength(req.headers["content-length"], total);
    std::string boundary = ok ? ctype.substr(b + 9) : "";
    // Part header: the opening delimiter line, header lines, an empty line.
    uint64_t consumed = 0;
    // The part head is read one byte at a time, so no file byte is taken past its blank line; it
    // may not go past 8192 bytes or the declared length.
    while (ok && out.partHead.find("\r\n\r\n") == std::string::npos) {
        if (consumed >= total || consumed > 8192 ||
            !ReadBody(fd, req, 1, [&](const char* p, size_t n) { out.partHead.append(p, n); }))
            ok = false;
        ++consumed;
    }
    std::string closing = "\r\n--" + boundary + "--\r\n";
    ok = ok && out.partHead.starts_with("--" + boundary + "\r\n") &&
         total >= consumed + closing.size();
    // The file length is the total minus the part head and the closing delimiter: with total 1000,
    // a part head of 120 and boundary "B", the closing "\r\n--B--\r\n" is 9 bytes, so the file is
    // 871 bytes.
    out.fileLen = ok ? total - consumed - closing.size() : 0;
    Md5 md5;
    std::string tail;
    // The file is only hashed, never stored. The upload then needs the exact closing delimiter,
    // nothing left in pending, and no further byte arriving within 20 ms.
    ok = ok &&
         ReadBody(
             fd, req, out.fileLen, [&](const char* p, size_t n) { md5.Update(p, n); },
             bytesPerSecond) &&
         ReadBody(fd, req, closing.size(), [&](const char* p, size_t n) { tail.append(p, n); }) &&
         tail == closing && req.pending.empty() && !HasExtraBytes(fd);
    // The digest is set even when the upload failed.
    out.md5 = md5.HexDigest();
    return ok;
}

bool ReadBody(int fd, HttpRequest& req, uint64_t n,
              const std::function<void(const char*, size_t)>& sink, int bytesPerSecond) {
    // Buffered bytes from the head read are handed over first; only the rest comes from the
    // socket.
    size_t take = static_cast<size_t>(std::min<uint64_t>(n, req.pending.size()));
    if (take) sink(req.pending.data(), take);
    req.pending.erase(0, take);
    n -= take;
    char buf[65536];
    // A slow reader takes a tenth of a second's worth at a time, then pauses.
    size_t piece = bytesPerSecond > 0
                       ? std::clamp<size_t>(static_cast<size_t>(bytesPerSecond) / 10, 1, sizeof buf)
                       : sizeof buf;
    while (n > 0) {
        ssize_t k = recv(fd, buf, static_cast<size_t>(std::min<uint64_t>(n, piece)), 0);
        // An error, a timeout or the peer closing before n bytes fails the read, after the sink
        // may already have seen part of them.
        if (k < 1) return false;
        sink(buf, static_cast<size_t>(k));
        n -= static_cast<uint64_t>(k);
        if (bytesPerSecond > 0)
            zv::Sleep(static_cast<uint32_t>(static_cast<uint64_t>(k) * 1000 /
                                            static_cast<uint64_t>(bytesPerSecond)));
    }
    return true;
}

std::string PercentDecode(std::string_view text) {
    auto hex = [](char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // Only "%" with two hex digits after it is decoded; a "%" too near the end or with bad
        // digits is copied as it is, and "+" stays "+".
        if (text[i] == '%' && i + 2 < text.size() && hex(text[i + 1]) >= 0 &&
            hex(text[i + 2]) >= 0) {
            out += static_cast<char>(hex(text[i + 1]) * 16 + hex(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::map<std::string, std::string> ParseQuery(std::string_view query, bool decode) {
    auto text = [decode](std::string_view t) { return decode ? PercentDecode(t) : std::string(t); };
    std::map<std::string, std::string> out;
    while (!query.empty()) {
        size_t amp = query.find('&');
        std::string_view kv = query.substr(0, amp);
        size_t eq = kv.find('=');
        // Pieces without "=" are skipped, and emplace keeps the first value of a repeated key.
        if (eq != std::string_view::npos)
            out.emplace(text(kv.substr(0, eq)), text(kv.substr(eq + 1)));
        if (amp == std::string_view::npos) break;
        query.remove_prefix(amp + 1);
    }
    return out;
}

int RefusalStatus(const HttpRequest& req, bool strictHost, int forcedStatus) {
    // Only an HTTP/1.1 request is held to Host; an HTTP/1.0 request passes a strict check.
    // Otherwise the forced status is returned, where 0 means no refusal.
    if (strictHost && req.version == "HTTP/1.1" && !req.headers.count("host")) return 400;
    return forcedStatus;
}

std::string ErrorPage(int status) {
    std::string line = std::to_string(status) + " " + ReasonPhrase(status);
    // Lines with "=" in them, as real error pages have: never CGI statements.
    return "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n<!DOCTYPE html>\n"
           "<html lang=\"en\">\n<head><title>" +
           line + "</title></head>\n<body><h1>" + line + "</h1></body>\n</html>\n";
}

void WaitPeerHangUp(int fd, const std::function<bool()>& stopping) {
    while (!stopping()) {
        // POLLRDHUP reports that the peer shut down its sending side. Data arriving alone does not
        // end the wait; the 20 ms slices let stopping be checked.
        pollfd p{fd, POLLRDHUP, 0};
        if (poll(&p, 1, 20) < 0) return;
        if (p.revents & (POLLRDHUP | POLLERR | POLLHUP | POLLNVAL)) return;
    }
}

bool SleepUnlessStopping(int ms, const std::function<bool()>& stopping) {
    // A negative ms counts as 0, so the result then depends only on stopping.
    uint64_t until = zv::TickCount64() + static_cast<uint64_t>(ms > 0 ? ms : 0);
    while (zv::TickCount64() < until) {
        if (stopping()) return false;
        zv::Sleep(5);
    }
    // Returns false when stopping was seen at any point, even after the full sleep.
    return !stopping();
}

void ResetConnection(int fd) {
    // Disconnecting a connected TCP socket sends a reset; the later close finds nothing.
    sockaddr unspec{};
    unspec.sa_family = AF_UNSPEC;
    // The result is ignored.
    connect(fd, &unspec, sizeof unspec);
}

bool HasExtraBytes(int fd) {
    pollfd p{fd, POLLIN, 0};
    // Waits up to 20 ms for more data, then peeks so no byte is taken.
    if (poll(&p, 1, 20) <= 0) return false;
    char c;
    return recv(fd, &c, 1, MSG_PEEK | MSG_DONTWAIT) == 1;
}

namespace {

std::string LowerNames(const std::string& head) {
    std::string out;
    size_t at = 0;
    bool first = true;
    // The status line is kept as it is and the final empty line stays, so the head still ends with
    // a blank line; this relies on head ending with CRLF.
    while (at < head.size()) {
        size_t eol = head.find("\r\n", at);
        std::string line = head.substr(at, eol - at);
        size_t colon = line.find(':');
        if (!first && colon != std::string::npos)
            for (size_t i = 0; i < colon; ++i)
                line[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(line[i])));
        first = false;
        out += line + "\r\n";
        at = eol + 2;
    }
    return out;
}

// Sends the pieces with a pause before each but the first. Segments of their own:
// Nagle's algorithm must not glue them together.
void SendPaused(int fd, const std::vector<std::string>& pieces, int delayMs,
                const std::function<bool()>& stopping) {
    int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    for (size_t i = 0; i < pieces.size(); ++i) {
        // A pause comes before each piece after the first, even an empty one; stopping or a failed
        // send ends the rest.
        if (i > 0 && !SleepUnlessStopping(delayMs, stopping)) return;
        if (!pieces[i].empty() && !SendAll(fd, pieces[i].data(), pieces[i].size())) return;
    }
}

std::string ChunkedBody(const std::string& body, int chunks) {
    size_t n = static_cast<size_t>(std::max(1, chunks));
    // Chunks are ceil(size / chunks) bytes long: 10 bytes in 3 chunks gives 4, 4 and 2. A chunks
    // value below 1 counts as 1, and an empty body gives only the final zero chunk.
    size_t step = std::max<size_t>(1, (body.size() + n - 1) / n);
    std::string out;
    for (size_t at = 0; at < body.size(); at += step) {
        size_t len = std::min(step, body.size() - at);
        char size[32];
        // Upper-case hex and a chunk extension on the first, as some servers write them.
        std::snprintf(size, sizeof size, at == 0 ? "%zX;name=value\r\n" : "%zx\r\n", len);
        out += size + body.substr(at, len) + "\r\n";
    }
    return out + "0\r\n\r\n";
}

}  // namespace

void SendReply(int fd, int status, const std::string& contentType, const std::string& bodyIn,
               const FaultPlan& f, const std::function<bool()>& stopping) {
    // Silent and empty-reply faults send nothing, leaving it to the caller to close the connection
    // or hold it open.
    if (f.fault == kFaultSilent || f.fault == kFaultEmptyReply) return;
    if (f.fault == kFaultReset) {
        ResetConnection(fd);
        return;
    }
    std::string body = bodyIn;
    if (f.fault == kFaultLargeBody) body += "var pad=\"" + std::string(11000, 'x') + "\";\r\n";
    // Headers as a camera's small web server sends them.
    std::string head = "HTTP/1.1 " + std::to_string(status) + " " + ReasonPhrase(status) + "\r\n";
    // Any 3xx status gets a fixed Location.
    if (status >= 300 && status < 400) head += "Location: /index.html\r\n";
    head += "Server: camsim-web/1.0\r\nDate: " + HttpDate() + "\r\nContent-Type: " + contentType +
            "\r\nCache-Control: no-cache, no-store, must-revalidate\r\nPragma: no-cache\r\n"
            "Expires: 0\r\n";
    // Content-Length is left out for a chunked body and for the no-length and endless faults;
    // otherwise it gives the length after any padding.
    if (f.fault == kFaultChunkedBody)
        head += "Transfer-Encoding: chunked\r\n";
    else if (f.fault != kFaultNoLength && f.fault != kFaultEndless)
        head += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    head += "Connection: close\r\n\r\n";
    // Names are lower-cased only after the whole head is built, so every header is covered.
    if (f.fault == kFaultLowerCase) head = LowerNames(head);
    switch (f.fault) {
        case kFaultShortReply: {
            // The reply is cut after shortBytes bytes of head and body together.
            std::string all = (head + body).substr(0, static_cast<size_t>(f.shortBytes));
            SendAll(fd, all.data(), all.size());
            return;
        }
        case kFaultCloseMidReply: {
            // The head still states the full length but only half the body is sent.
            std::string all = head + body.substr(0, body.size() / 2);
            SendAll(fd, all.data(), all.size());
            return;
        }
        case kFaultChunked: {
            int pieces = std::max(2, f.chunks);
            // The first piece carries the head and body / pieces bytes, and the rest is split into
            // pieces - 1 parts of rounded-up size: 100 bytes in 3 pieces gives 33, 34 and 33.
            size_t first = body.size() / static_cast<size_t>(pieces);
            std::vector<std::string> v = {head + body.substr(0, first)};
            size_t rest = body.size() - first;
            size_t step =
                (rest + static_cast<size_t>(pieces) - 2) / static_cast<size_t>(pieces - 1);
            for (size_t at = first; at < body.size(); at += step)
                v.push_back(body.substr(at, step));
            SendPaused(fd, v, f.delayMs, stopping);
            return;
        }
        case kFaultSplitHead: {
            // The status line goes alone, the rest of the head in two halves, and the body with
            // the second half.
            size_t line = head.find("\r\n") + 2;
            size_t mid = line + (head.size() - line) / 2;
            SendPaused(
                fd, {head.substr(0, line), head.substr(line, mid - line), head.substr(mid) + body},
                f.delayMs, stopping);
            return;
        }
        case kFaultChunkedBody: {
            std::string chunked = ChunkedBody(body, f.chunks);
            // The cut can fall inside a chunk-size line or chunk data.
            size_t half = chunked.size() / 2;  // cut inside the chunk framing too
            SendPaused(fd, {head + chunked.substr(0, half), chunked.substr(half)}, f.delayMs,
                       stopping);
            return;
        }
        case kFaultDrip: {
            std::string all = head + body;
            std::vector<std::string> v;
            // One byte per piece with delayMs between them, so a 300-byte reply at 100 ms takes
            // about 30 seconds.
            for (char c : all) v.emplace_back(1, c);
            SendPaused(fd, v, f.delayMs, stopping);
            return;
        }
        case kFaultEndless: {
            std::string block = "var pad=\"" + std::string(1000, 'x') + "\";\r\n";
            if (!SendAll(fd, head.data(), head.size())) return;
            // After the head, padding blocks keep coming every delayMs until the server stops or a
            // send fails.
            while (SleepUnlessStopping(f.delayMs, stopping))
                if (!SendAll(fd, block.data(), block.size())) return;
            return;
        }
        default: {
            // The remaining fault values, and no fault, send head and body in one piece.
            std::string all = head + body;
            SendAll(fd, all.data(), all.size());
        }
    }
}

}  // namespace camsim
