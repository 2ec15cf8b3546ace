// CCgiSock: the camera HTTP client. Every request opens one TCP connection, sends one
// request, reads one reply and closes the connection. Requests run on the caller's
// (worker) thread and block it; another thread may abort a running request with
// Abort(). Every operation returns 1/0 and leaves its code (result_codes.h) in
// m_nRetVal.
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>

#include "base/socket_compat.h"
#include "http/http_parse.h"
#include "http/http_reply.h"
#include "http/name_lookup.h"
#include "http/result_codes.h"

class CCgiSock {
public:
    CCgiSock() = default;
    virtual ~CCgiSock();
    CCgiSock(const CCgiSock&) = delete;
    CCgiSock& operator=(const CCgiSock&) = delete;

    // GET with a short text reply. On 1 m_strReply holds the body, m_szRecvBuf the raw
    // header and the (decoded) body, as much of it as fits. Every request's status line
    // decides first (see StatusLineCode): an error page's body reaches no buffer.
    int SendCgiCmd(const std::string& url, int timeout);
    // GET whose body is copied into buffer (bufferSize bytes, may be 0 with no buffer).
    // 1 when the whole body was received. The copy always stays below bufferSize and is
    // terminated; a body that does not fit is cut at bufferSize - 1, the reply is still
    // read to its end, and the result is 0 with code 1.
    int SendCgiCmd_DownloadFile(const std::string& url, int timeout, char* buffer,
                                size_t bufferSize);
    // multipart/form-data POST of one local file, streamed in 2048-byte chunks, then
    // the text reply. 1 when the whole body was sent and taken by the peer; m_nRetVal
    // tells whether the reply was read (0). The file must be a regular, non-empty file
    // (else 26 or 27, before any connection).
    int SendCgiCmd_UpgradeFile(const std::string& url, int timeout, const std::wstring& filePath,
                               const std::wstring& md5Text);
    // Boundary text from the local time: year, month, day, hour, minute, second, ms.
    std::wstring MakeBoundary();

    // Owner side, any thread: sets m_bStop and shuts the running request's socket down,
    // so that its pending wait, receive or send ends at once. The request itself closes
    // the socket (exactly once). m_bStop stays set until the owner clears it.
    void Abort();

    // Internal steps, public for tests.
    int ParseUrl(const std::string& url, std::string& host, int& port, std::string& path);
    int ConnectServer(const std::string& host, int port);
    void RecvReply();

    // Time-outs measure silence: a request fails when its peer accepts or sends no byte
    // for m_nTimeout seconds. On top of that a whole request ends after twice its
    // time-out (one to connect, one for the reply), an upload after that plus one second
    // per kUploadBytesPerSecond of its body, so that no drip-feeding or endless server
    // holds a job longer.
    static constexpr long long kUploadBytesPerSecond = 32 * 1024;

    // Upload progress of the running or last SendCgiCmd_UpgradeFile: file bytes handed to
    // the socket, of the file's size. Written by the request, read by any thread.
    std::atomic<long long> m_nUploadSent{0};
    std::atomic<long long> m_nUploadTotal{0};

    std::string m_strReply;
    zv::socket_t m_hSocket = zv::kNoSocket;  // guarded by m_sockMu
    std::atomic<uint8_t> m_bStop{0};
    int m_nTimeout = 5;
    std::atomic<int> m_nRetVal{RET_NONE};
    int m_nContentLen = 0;
    // Zero from the start, so that a query before any reply arrived reads an empty text.
    char m_szRecvBuf[zv::http::kRecvBufSize] = {};
    char m_szSendBuf[zv::http::kSendBufSize] = {};

private:
    enum Wait { kReady, kSilent, kPastDeadline, kWaitError, kStopped, kRefused };
    using BodySink = void (*)(void* user, const char* data, size_t n);

    void BeginRequest(int timeout);
    void CloseSocket();
    zv::socket_t Socket();
    // Waits until the connection is made (true), for at most m_nTimeout seconds.
    bool WaitConnected(zv::socket_t s);
    // Sleeps until untilMs (program milliseconds) or an abort.
    void SleepUnlessStopped(uint64_t untilMs);
    // Waits until the socket can be read (or written), or an abort. Silence
    // counts from sinceMs (program milliseconds). A write wait ends (kRefused) once the
    // peer has answered with a refusal: it will not take the rest.
    Wait WaitReady(bool forWrite, uint64_t sinceMs);
    bool SendAll(const char* data, size_t len, bool more = false);
    // Waits until the peer has acknowledged every byte sent, or its reply begins.
    bool DrainSendQueue();
    // True when the peer has begun to answer (or has closed) while the request is still
    // going out.
    bool ReplyBegun();
    // True when the peer has closed, or has already answered with a status line that
    // refuses the request. An early 2xx answer does not stop the request. *pPartial: less
    // than a status line has come yet.
    bool RefusedEarly(bool* pPartial = nullptr);
    // Reads one reply into reader, handing decoded body bytes to sink. RET_OK when it is
    // complete, RET_NONE when aborted, else the failure code.
    int ReceiveReply(zv::http::ReplyReader& reader, BodySink sink, void* user);
    void ReadTextReply();
    // The reply to an upload the peer answered before its body was through: its refusal
    // code (RET_AUTH_FAILED, an HTTP status), else RET_SEND_FAILED.
    void ReadEarlyReply();
    static constexpr int kAnsweredEarly = -2;
    // Sends size bytes of f; RET_OK, RET_FILE_READ_FAILED, RET_SEND_FAILED,
    // kAnsweredEarly when the peer answered before the body was through, or RET_NONE when
    // the stop flag ended it.
    int SendFileBody(std::FILE* f, long long size);

    uint64_t m_nDeadline = 0;          // program milliseconds at which the request gives up
    std::mutex m_sockMu;               // makes Abort's shutdown and the request's close exclusive
    std::condition_variable m_stopCv;  // with m_sockMu: Abort ends SleepUnlessStopped
    zv::http::CNameLookup m_lookup;
};
