// Server side of one HTTP/1.x exchange: reading a request head and its body, and
// writing a reply, optionally in one of the faulty ways a camera may answer.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace camsim {

// Ways a simulated server can misbehave (SimCamera::webFault, CatalogueServer::SetFault).
enum WebFault {
    kFaultNone = 0,
    kFaultShortReply,     // the reply is cut to its first shortBytes (164) bytes
    kFaultNoLength,       // no Content-Length header; the connection end marks the body end
    kFaultChunked,        // reply in several pieces with a pause before each further one
    kFaultLargeBody,      // body padded past 10 KiB
    kFaultRefuse,         // no listener: connections refused
    kFaultSilent,         // request read, then no answer at all
    kFaultCloseMidReply,  // header and half of the body, then the connection closes
    kFaultSplitHead,      // the header in three pieces (status line, half, rest), paused
    kFaultLowerCase,      // every header name in lower case
    kFaultChunkedBody,    // Transfer-Encoding: chunked, `chunks` chunks, paused
    kFaultDrip,           // the whole reply one byte at a time, delayMs apart
    kFaultEndless,        // a header without length, then body bytes until the peer goes
    kFaultReset,          // the request is taken, then the connection is reset
    kFaultEmptyReply,     // the request is taken, then the connection closes without a byte
};

struct FaultPlan {
    int fault = kFaultNone;
    int chunks = 3;
    int delayMs = 100;
    int shortBytes = 164;  // length a kFaultShortReply reply is cut to
};

struct HttpRequest {
    std::string method;
    std::string version;                         // "HTTP/1.1" as sent
    std::string path;                            // without the query
    std::string query;                           // after "?", as sent
    std::map<std::string, std::string> headers;  // names in lower case
    std::string pending;                         // body bytes that arrived with the head
};

// Parses a request head (request line and header lines, without the empty line).
// False when the request line has no method and target.
bool ParseRequestHead(std::string_view head, HttpRequest& req);
// Reads the request head (up to 16 KiB). False when the peer closed or sent garbage.
bool ReadRequestHead(int fd, HttpRequest& req);
// A Content-Length value: digits only, at most 18 of them. False for anything else.
bool ParseContentLength(std::string_view text, uint64_t& value);
// One uploaded file of a multipart/form-data body with exactly one part, as a camera's
// upload page takes it: the part header, the file's length and MD5.
struct UploadBody {
    std::string partHead;  // opening delimiter line, header lines, empty line
    uint64_t fileLen = 0;
    std::string md5;  // lower-case hex
};
// Reads the body that req's Content-Type boundary and Content-Length announce, the file's
// bytes at most bytesPerSecond fast (0: at once). False when it is malformed, ends early,
// or more bytes follow it.
bool ReadUploadBody(int fd, HttpRequest& req, int bytesPerSecond, UploadBody& out);
// Hands exactly n body bytes to sink in pieces; false when the peer ended early. With
// bytesPerSecond > 0 it reads no faster than that (program time), as a slow camera does.
bool ReadBody(int fd, HttpRequest& req, uint64_t n,
              const std::function<void(const char*, size_t)>& sink, int bytesPerSecond = 0);
// "a=1&b=2" into a map. With decode, %XX is decoded as many cameras' web servers do (a
// "%" that does not start two hex digits stays as it is); without, the texts are taken
// exactly as sent, as the cameras that split their query without decoding do.
std::map<std::string, std::string> ParseQuery(std::string_view query, bool decode = true);
std::string PercentDecode(std::string_view text);

// The status a strict or refusing server answers req with instead of serving it: 400 for
// an HTTP/1.1 request without Host when strictHost, else forcedStatus (0: serve it).
int RefusalStatus(const HttpRequest& req, bool strictHost, int forcedStatus);
// A small HTML error page for status, as web servers send one.
std::string ErrorPage(int status);
// Waits until the peer has closed its side, reading nothing of what it still sends
// (POLLRDHUP), or stopping() turns true.
void WaitPeerHangUp(int fd, const std::function<bool()>& stopping);

// Writes a complete reply with any status (a 3xx one with a Location line). Waits (in steps, ending on stop) where the
// fault asks for pauses. A silent fault returns at once without writing.
void SendReply(int fd, int status, const std::string& contentType, const std::string& body,
               const FaultPlan& fault, const std::function<bool()>& stopping);

// "OK", "Not Found", ... for status.
const char* ReasonPhrase(int status);

// Sleeps ms of program time in short steps; false when stopping() became true.
bool SleepUnlessStopping(int ms, const std::function<bool()>& stopping);

// True when the peer has bytes beyond what was read (waits briefly for them).
bool HasExtraBytes(int fd);

// Ends the connection with a reset instead of an orderly close.
void ResetConnection(int fd);

}  // namespace camsim
