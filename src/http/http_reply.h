// Framing of one HTTP/1.x reply as a pure state machine over the bytes as they arrive,
// however the network cuts them: the header across any number of pieces, header names
// in any case, a body sized by Content-Length, chunked, or running until the server
// closes. The transport feeds it from its socket; tests and fuzzers feed it directly.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace zv::http {

// A header must fit the text reply buffer with its terminating zero.
constexpr size_t kHeadMax = 10239;
// Body bytes a reply may have at most; a longer one is refused instead of being read on.
constexpr uint64_t kBodyMax = 1u << 20;

class ReplyReader {
public:
    enum State {
        kHead,       // the header is not complete yet
        kBody,       // the header is complete; more body to come
        kDone,       // the reply is complete
        kNoHead,     // the peer closed before the status line and header were complete
        kBadHead,    // no status line, a header longer than kHeadMax, or unusable lengths
        kBadBody,    // broken chunk framing
        kTruncated,  // the peer closed before the announced body was complete
        kTooLong,    // the body is, or is announced, longer than kBodyMax
    };

    // Consumes n bytes; decoded body bytes are appended to body. Bytes after a complete
    // reply are ignored. Returns the state afterwards.
    State Feed(const char* data, size_t n, std::string& body);
    // The peer closed the connection: ends a body that runs until the close.
    State Close();

    State Current() const { return m_state; }
    bool Ended() const { return m_state != kHead && m_state != kBody; }
    // The final reply's header, status line to the empty line, as received.
    const std::string& Head() const { return m_head; }
    int Status() const { return m_status; }
    // The announced Content-Length, or -1 when the body is chunked or runs to the close.
    int64_t ContentLength() const { return m_contentLength; }
    bool Chunked() const { return m_chunked; }
    // Decoded body bytes so far.
    uint64_t BodyBytes() const { return m_bodyBytes; }

private:
    enum Chunk { kSizeLine, kData, kDataEnd, kTrailer };

    size_t FeedHead(const char* data, size_t n);
    void ParseHead();
    size_t FeedBody(const char* data, size_t n, std::string& body);
    size_t FeedChunked(const char* data, size_t n, std::string& body);
    bool TakeLine(const char* data, size_t n, size_t& used, std::string& line);
    void AddBody(const char* data, size_t n, std::string& body);

    State m_state = kHead;
    std::string m_head;
    int m_status = 0;
    int64_t m_contentLength = -1;
    bool m_chunked = false;
    uint64_t m_bodyBytes = 0;
    Chunk m_chunk = kSizeLine;
    uint64_t m_chunkLeft = 0;
    std::string m_line;  // a chunk size line or trailer line in progress
    size_t m_trailerBytes = 0;
};

// The code a reply's status line gives, before anything of its body is looked at: RET_OK
// for 2xx, RET_AUTH_FAILED for 401 and 403, the status itself for any other 3xx, 4xx or
// 5xx (a redirect is not followed), RET_BAD_HEADER for a status no server should send.
int StatusLineCode(int status);
// "HTTP/x.y NNN ..." gives NNN; anything else 0.
int StatusOf(std::string_view line);

// Reads a decimal Content-Length value: digits only, surrounding white space allowed.
// False for anything else; a value beyond 18 digits reads as UINT64_MAX.
bool ParseLengthValue(std::string_view text, uint64_t& value);

}  // namespace zv::http
