// The upload request of CCgiSock: a multipart/form-data POST of one local file.
#include <fcntl.h>
#include <sys/stat.h>

#include <chrono>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <vector>

#include "base/clock.h"
#include "base/text_conv.h"
#include "diag/trace.h"
#include "http/cgi_sock.h"
#include "http/trace_texts.h"

using namespace zv::http;

namespace {

#ifdef MSG_MORE
constexpr bool kBatched = true;
#else
constexpr bool kBatched = false;
#endif

std::tm LocalTm(std::time_t t) {
    std::tm tm{};
#ifdef _WIN32
    localtime_s(&tm, &t);
#else
    localtime_r(&t, &tm);
#endif
    return tm;
}

// The local time with its milliseconds (the base clock has no sub-second field).
std::wstring BoundaryNow() {
    auto now = std::chrono::system_clock::now();
    std::time_t t = std::chrono::system_clock::to_time_t(now);
    int ms = static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() %
        1000);
    std::tm tm = LocalTm(t);
    return FormatBoundary(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min,
                          tm.tm_sec, ms);
}

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// Opens a firmware image for reading. Only a regular file will do: a FIFO or device
// would block the worker or never end, a folder has no bytes. Opened without blocking
// (a FIFO must not hang the open itself); the size comes from the file system in 64
// bits. RET_OK, RET_FILE_OPEN_FAILED or RET_FILE_READ_FAILED (nothing to send).
int OpenFirmwareFile(const std::wstring& path, FilePtr& file, long long& size) {
#ifdef _WIN32
    file.reset(_wfopen(path.c_str(), L"rb"));
    struct _stat64 st {};
    if (!file || _fstat64(_fileno(file.get()), &st) != 0 || (st.st_mode & _S_IFMT) != _S_IFREG) {
        file.reset();
        return RET_FILE_OPEN_FAILED;
    }
#else
    int fd = ::open(std::filesystem::path(path).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat st {};
    if (fd < 0) return RET_FILE_OPEN_FAILED;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return RET_FILE_OPEN_FAILED;
    }
    file.reset(fdopen(fd, "rb"));
    if (!file) {
        ::close(fd);
        return RET_FILE_OPEN_FAILED;
    }
#endif
    size = static_cast<long long>(st.st_size);
    if (size <= 0) return RET_FILE_READ_FAILED;          // an empty file is no image
    std::setvbuf(file.get(), nullptr, _IOFBF, 1 << 16);  // fewer, larger reads of the image
    return RET_OK;
}

int TraceInt(long long v) { return v > INT_MAX ? INT_MAX : static_cast<int>(v); }

}  // namespace

std::wstring CCgiSock::MakeBoundary() { return BoundaryNow(); }

int CCgiSock::SendFileBody(std::FILE* f, long long size) {
    // The file is read in 2048-byte chunks (the stop flag is looked at before each), and
    // up to 16 of them leave in one send: the same bytes, far fewer system calls.
    std::vector<char> batch(kChunkSize * kChunksPerSend);
    long long sent = 0;
    while (!m_bStop) {
        // A server that refuses the request (a wrong password, a page it does not have)
        // may answer as soon as it has read the header: the rest of the file is not sent.
        if (RefusedEarly()) return kAnsweredEarly;
        size_t fill = 0;
        bool readFailed = false;
        while (fill < batch.size() && sent + static_cast<long long>(fill) < size && !m_bStop) {
            long long left = size - sent - static_cast<long long>(fill);
            size_t want =
                left < static_cast<long long>(kChunkSize) ? static_cast<size_t>(left) : kChunkSize;
            size_t got = std::fread(batch.data() + fill, 1, want, f);
            if (got < 1) {
                readFailed = true;
                break;
            }
            fill += got;
        }
        if (fill > 0 && !SendAll(batch.data(), fill, kBatched))
            return m_bStop ? RET_NONE : RET_SEND_FAILED;
        sent += static_cast<long long>(fill);
        m_nUploadSent = sent;
        if (readFailed) return RET_FILE_READ_FAILED;
        if (sent == size) return RET_OK;
    }
    return RET_NONE;
}

void CCgiSock::ReadEarlyReply() {
    RecvReply();
    // A refusal says why; any other answer to half a request is a failed send.
    if (m_nRetVal != RET_AUTH_FAILED && !IsHttpStatusCode(m_nRetVal)) m_nRetVal = RET_SEND_FAILED;
    m_strReply.clear();
}

int CCgiSock::SendCgiCmd_UpgradeFile(const std::string& url, int timeout,
                                     const std::wstring& filePath, const std::wstring& md5Text) {
    BeginRequest(timeout);
    m_nUploadSent = 0;
    m_nUploadTotal = 0;
    int bRet = 0;
    std::string boundary = zv::WideToOem(MakeBoundary());
    std::string path8 = zv::WideToOem(filePath);
    std::string md5 = zv::WideToOem(md5Text);
    char closing[64] = {};
    int closingLen =
        std::snprintf(closing, sizeof closing, "\r\n----------%s--\r\n", boundary.c_str());
    char part[kFileReqBufSize] = {};
    char head[kFileReqBufSize] = {};
    std::string host, urlPath;
    int port = 80;
    FilePtr file;
    long long size = 0;

    bool urlOk = !url.empty() && ParseUrl(url, host, port, urlPath);
    int partLen = std::snprintf(part, sizeof part,
                                "----------%s\r\nContent-Disposition: form-data; name=\"file\"; "
                                "filename=\"%s\"\r\nContent-Type: application/x-zip-compressed\r\n"
                                "Content-Transfer-Encoding: binary\r\n\r\n",
                                boundary.c_str(), path8.c_str());
    auto formatHead = [&](long long contAllLen) {
        return std::snprintf(
            head, sizeof head,
            "POST %s HTTP/1.0\r\nConnection: keep-alive\r\nContent-Type: multipart/form-data; "
            "boundary=--------%s\r\nContent-Length: %lld\r\nHost: %s:%d\r\nContent-Md5: "
            "%s\r\nAccept: image/gif, image/jpeg, image/pjpeg, image/pjpeg, "
            "application/x-shockwave-flash, */*\r\nAccept-Encoding: gzip,deflate\r\n"
            "User-Agent: Mozilla/3.0 (compatible; Indy Library)\r\n\r\n",
            urlPath.c_str(), boundary.c_str(), contAllLen, host.c_str(), port, md5.c_str());
    };
    // Caller texts that would add a header line or overflow a buffer are refused before
    // anything is sent; the widest Content-Length stands in for the one not yet known.
    bool fits = static_cast<size_t>(partLen) < sizeof part &&
                static_cast<size_t>(formatHead(999999999999999999LL)) < sizeof head;
    int fileCode = RET_OK;
    if (!urlOk || !fits || zv::http::HasControlChar(path8) || zv::http::HasControlChar(md5)) {
        TraceOut(kTraceBadUrl, zv::http::UrlForTrace(url).c_str());
        m_nRetVal = RET_BAD_URL;
    } else if (fileCode = OpenFirmwareFile(filePath, file, size); fileCode != RET_OK) {
        m_nRetVal = fileCode;  // before any connection
    } else if (m_nDeadline += static_cast<uint64_t>(size) * 1000 / kUploadBytesPerSecond;
               !ConnectServer(host, port)) {
        TraceOut(kTraceUploadConnect, host.c_str(), port);
    } else {
        TraceOut("\r\n---nFileAllLen=%d---", TraceInt(size));
        m_nUploadTotal = size;
        long long contAllLen = partLen + closingLen + size;
        TraceOut("\r\n---nContAllLen=%d---", TraceInt(contAllLen));
        int headLen = formatHead(contAllLen);
        m_nRetVal = RET_SENT;
        int body = RET_OK;
        if (!SendAll(head, static_cast<size_t>(headLen), kBatched) ||
            !SendAll(part, static_cast<size_t>(partLen), kBatched))
            body = RET_SEND_FAILED;
        if (body == RET_OK) body = SendFileBody(file.get(), size);
        // The body counts as sent once the camera has taken its last byte: only then does
        // the wait for its reply begin.
        if (body == RET_OK &&
            (!SendAll(closing, static_cast<size_t>(closingLen)) || !DrainSendQueue()))
            body = m_bStop ? RET_NONE : RET_SEND_FAILED;
        if (body == RET_OK) {
            m_nRetVal = RET_OK;
            bRet = 1;
        } else if (body == kAnsweredEarly || (body == RET_SEND_FAILED && ReplyBegun())) {
            ReadEarlyReply();
        } else if (body != RET_NONE) {
            m_nRetVal = body;
        }
        // Aborted (RET_NONE): the reply wait fails at once with 8.
        if (body == RET_OK || body == RET_NONE) RecvReply();
    }
    file.reset();
    CloseSocket();
    TraceOut("\r\n---SendCgiCmd_UpgradeFile---end---bRet=%d---m_nRetVal=%d---", bRet,
             m_nRetVal.load());
    return bRet;
}
