/*
 * An incremental HTTP reply reader. ReplyReader::Feed takes bytes as they arrive and collects the
 * header in m_head until the first empty line. It then parses the status, Content-Length and
 * Transfer-Encoding, and routes body bytes through unframed, length-bound or chunked handling into
 * the caller's body string. Close reports the end of the connection: a body with neither length
 * nor chunking ends as done, and any other unfinished reply ends as truncated or headless. The
 * chunked framing keeps its progress in m_chunk, m_chunkLeft, m_line and m_trailerBytes between
 * calls. StatusOf, StatusLineCode and ParseLengthValue are free helpers.
 */
#include "http/http_reply.h"

#include <algorithm>
#include <cstring>

#include "base/number_text.h"
#include "http/result_codes.h"

namespace zv::http {
namespace {

// A size line that grows past this length without a line feed is rejected as kBadBody.
constexpr size_t kChunkLineMax = 1024;  // a chunk size line with its extensions
constexpr size_t kTrailerMax = 8192;    // trailer lines after the last chunk

std::string_view TrimBlanks(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    // A trailing '\r' is stripped too, so lines split at '\n' lose their CR.
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// True when the last coding of a Transfer-Encoding value is "chunked".
bool EndsChunked(std::string_view value) {
    // Only the last coding counts: "gzip, chunked" is chunked, but "chunked, gzip" is not.
    size_t comma = value.rfind(',');
    std::string_view last = comma == std::string_view::npos ? value : value.substr(comma + 1);
    return EqualsNoCase(TrimBlanks(last), "chunked");
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

int StatusOf(std::string_view line) {
    if (!line.starts_with("HTTP/")) return 0;
    size_t sp = line.find(' ');
    // The three status digits must follow the first space directly. "HTTP/1.1 404 Not Found" gives
    // 404, while "HTTP/1.1 20" gives 0, which means unreadable.
    if (sp == std::string_view::npos || line.size() < sp + 4) return 0;
    int code = 0;
    for (size_t i = sp + 1; i < sp + 4; ++i) {
        if (line[i] < '0' || line[i] > '9') return 0;
        code = code * 10 + (line[i] - '0');
    }
    return code;
}

int StatusLineCode(int status) {
    if (status >= 200 && status <= 299) return RET_OK;
    if (status == 401 || status == 403) return RET_AUTH_FAILED;
    // Other codes pass through when IsHttpStatusCode accepts them; otherwise the header counts as
    // bad.
    if (IsHttpStatusCode(status)) return status;
    return RET_BAD_HEADER;
}

bool ParseLengthValue(std::string_view text, uint64_t& value) {
    text = TrimBlanks(text);
    auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    // Only plain digits are accepted after trimming, so "", "+5" and "5 5" all fail.
    if (text.empty() || !std::all_of(text.begin(), text.end(), isDigit)) return false;
    // Digits beyond 64 bits read as the largest length, which every limit refuses.
    value = zv::ReadDecimal<uint64_t>(text).value_or(UINT64_MAX);
    return true;
}

ReplyReader::State ReplyReader::Feed(const char* data, size_t n, std::string& body) {
    size_t used = 0;
    while (used < n && !Ended())
        used += m_state == kHead ? FeedHead(data + used, n - used)
                                 : FeedBody(data + used, n - used, body);
    return m_state;
}

ReplyReader::State ReplyReader::Close() {
    if (m_state == kHead) {
        m_state = kNoHead;
    } else if (m_state == kBody) {
        // A reply in any other state keeps that state.
        m_state = !m_chunked && m_contentLength < 0 ? kDone : kTruncated;
    }
    return m_state;
}

size_t ReplyReader::FeedHead(const char* data, size_t n) {
    size_t old = m_head.size();
    m_head.append(data, n);
    // The header ends at the first empty line, written "\r\n" or "\n".
    size_t from = old > 3 ? old - 3 : 0;
    size_t end = std::string::npos;
    for (size_t i = from; i < m_head.size(); ++i) {
        if (m_head[i] != '\n' || i == 0) continue;
        if (m_head[i - 1] == '\n') {
            end = i + 1;
            break;
        }
        // Both "\n\n" and "\n\r\n" end the header.
        if (i >= 2 && m_head[i - 1] == '\r' && m_head[i - 2] == '\n') {
            end = i + 1;
            break;
        }
    }
    if (end == std::string::npos) {
        if (m_head.size() > kHeadMax) m_state = kBadHead;
        return n;
    }
    if (end > kHeadMax) {
        m_state = kBadHead;
        return n;
    }
    m_head.resize(end);
    // Only the header bytes of this read are counted as used; the rest go to the body.
    size_t used = end - old;
    ParseHead();
    return used;
}

void ReplyReader::ParseHead() {
    std::string_view head(m_head);
    size_t eol = head.find('\n');
    m_status = StatusOf(TrimBlanks(head.substr(0, eol)));
    if (m_status == 0) {
        m_state = kBadHead;
        return;
    }
    // An interim reply (100 Continue and the like) is followed by the real one.
    if (m_status >= 100 && m_status < 200 && m_status != 101) {
        // m_state stays kHead, so the bytes after the interim reply start a new header in the same
        // Feed. Status 101 is treated as the final reply.
        m_head.clear();
        m_status = 0;
        return;
    }
    bool haveLength = false;
    uint64_t length = 0;
    while (eol != std::string_view::npos && eol + 1 < head.size()) {
        size_t start = eol + 1;
        eol = head.find('\n', start);
        std::string_view line =
            head.substr(start, eol == std::string_view::npos ? eol : eol - start);
        size_t colon = line.find(':');
        // Lines without a colon, including the closing blank line, are skipped.
        if (colon == std::string_view::npos) continue;
        std::string_view name = TrimBlanks(line.substr(0, colon));
        std::string_view value = line.substr(colon + 1);
        if (EqualsNoCase(name, "content-length")) {
            uint64_t v = 0;
            // A repeated Content-Length with the same value is accepted; differing values make the
            // header bad.
            if (!ParseLengthValue(value, v) || (haveLength && v != length)) {
                m_state = kBadHead;
                return;
            }
            haveLength = true;
            length = v;
        } else if (EqualsNoCase(name, "transfer-encoding") && EndsChunked(value)) {
            m_chunked = true;
        }
    }
    // Statuses 204 and 304 never carry a body, whatever the headers say.
    if (m_status == 204 || m_status == 304) {
        m_contentLength = 0;
        m_state = kDone;
    } else if (m_chunked) {
        m_state = kBody;  // the chunks say where the body ends, whatever a length says
    } else if (haveLength) {
        // An oversized length is stored as kBodyMax + 1 and ends the reply as kTooLong; a zero
        // length ends it as kDone at once.
        m_contentLength =
            length > kBodyMax ? static_cast<int64_t>(kBodyMax) + 1 : static_cast<int64_t>(length);
        m_state = length > kBodyMax ? kTooLong : length == 0 ? kDone : kBody;
    } else {
        // With neither chunking nor a length, the body runs until Close.
        m_state = kBody;
    }
}

void ReplyReader::AddBody(const char* data, size_t n, std::string& body) {
    // The bytes that cross the limit are still appended before kTooLong is set.
    body.append(data, n);
    m_bodyBytes += n;
    if (m_bodyBytes > kBodyMax) m_state = kTooLong;
}

size_t ReplyReader::FeedBody(const char* data, size_t n, std::string& body) {
    if (m_chunked) return FeedChunked(data, n, body);
    if (m_contentLength < 0) {
        AddBody(data, n, body);
        return n;
    }
    uint64_t left = static_cast<uint64_t>(m_contentLength) - m_bodyBytes;
    // Bytes beyond the length are not taken; kDone then stops Feed's loop.
    size_t take = static_cast<size_t>(std::min<uint64_t>(left, n));
    AddBody(data, take, body);
    if (m_bodyBytes == static_cast<uint64_t>(m_contentLength)) m_state = kDone;
    return take;
}

bool ReplyReader::TakeLine(const char* data, size_t n, size_t& used, std::string& line) {
    const void* nl = std::memchr(data, '\n', n);
    size_t take = nl ? static_cast<size_t>(static_cast<const char*>(nl) - data) + 1 : n;
    // A line may arrive over several calls and is collected in m_line until its line feed.
    m_line.append(data, take);
    used = take;
    if (!nl) return false;
    line.swap(m_line);
    m_line.clear();
    line.pop_back();
    // The returned line has lost its LF and any CR.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
}

size_t ReplyReader::FeedChunked(const char* data, size_t n, std::string& body) {
    size_t used = 0;
    std::string line;
    // Each call does one step; Feed's loop hands the remaining bytes to the next step.
    switch (m_chunk) {
        case kSizeLine: {
            if (!TakeLine(data, n, used, line)) {
                if (m_line.size() > kChunkLineMax) m_state = kBadBody;
                return used;
            }
            uint64_t size = 0;
            size_t i = 0;
            for (; i < line.size() && HexDigit(line[i]) >= 0; ++i) {
                size = size * 16 + static_cast<unsigned>(HexDigit(line[i]));
                // The limit is checked after each digit, so the size cannot overflow.
                if (size > kBodyMax) {
                    m_state = kTooLong;
                    return used;
                }
            }
            std::string_view rest = TrimBlanks(std::string_view(line).substr(i));
            // For example, "1a;name=x" gives a chunk of 26 bytes, while "zz" or "1a x" is rejected
            // as kBadBody.
            if (i == 0 || (!rest.empty() && rest.front() != ';')) {
                m_state = kBadBody;
                return used;
            }
            m_chunkLeft = size;
            // A zero-size chunk ends the data, and the trailer lines follow.
            m_chunk = size == 0 ? kTrailer : kData;
            return used;
        }
        case kData: {
            size_t take = static_cast<size_t>(std::min<uint64_t>(m_chunkLeft, n));
            AddBody(data, take, body);
            m_chunkLeft -= take;
            if (m_chunkLeft == 0) m_chunk = kDataEnd;
            return take;
        }
        case kDataEnd:
            // After each chunk's data only an empty line may follow. More than two pending bytes
            // without a line feed cannot be that line.
            if (TakeLine(data, n, used, line)) {
                if (line.empty())
                    m_chunk = kSizeLine;
                else
                    m_state = kBadBody;
            } else if (m_line.size() > 2) {
                m_state = kBadBody;
            }
            return used;
        case kTrailer:
            if (TakeLine(data, n, used, line)) {
                // Trailer lines are read and discarded until the empty line; their total size is
                // capped by kTrailerMax.
                if (line.empty()) m_state = kDone;
            }
            m_trailerBytes += used;
            if (m_state != kDone && m_trailerBytes > kTrailerMax) m_state = kBadBody;
            return used;
    }
    return n;
}

}  // namespace zv::http
