// The simulated camera's request readers on arbitrary bytes from a client, through a
// local socket pair as a connection delivers them: the request head, its query, and an
// upload's multipart body. Nothing may crash or hang, and an accepted upload must account
// for every byte its Content-Length announced.
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "web/http_conn.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 65536) return 0;  // stays within the socket's buffer
    int sv[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, sv) != 0) std::abort();
    size_t sent = 0;
    while (sent < size) {
        ssize_t n = write(sv[1], data + sent, size - sent);
        if (n <= 0) std::abort();
        sent += static_cast<size_t>(n);
    }
    shutdown(sv[1], SHUT_WR);

    camsim::HttpRequest req;
    if (camsim::ReadRequestHead(sv[0], req)) {
        if (req.path.find('?') != std::string::npos) std::abort();
        for (const auto& [name, value] : req.headers)
            for (char c : name)
                if (c >= 'A' && c <= 'Z') std::abort();
        for (const auto& [key, value] : camsim::ParseQuery(req.query))
            if (key.size() > req.query.size() || value.size() > req.query.size()) std::abort();
        camsim::UploadBody up;
        std::string length = req.headers["content-length"];
        if (camsim::ReadUploadBody(sv[0], req, 0, up)) {
            if (up.partHead.rfind("--", 0) != 0 || up.md5.size() != 32) std::abort();
            std::string ctype = req.headers["content-type"];
            std::string closing = "\r\n--" + ctype.substr(ctype.find("boundary=") + 9) + "--\r\n";
            if (std::to_string(up.partHead.size() + up.fileLen + closing.size()) != length)
                std::abort();
        }
    }
    close(sv[0]);
    close(sv[1]);
    return 0;
}
