// The reply framing on arbitrary bytes. The first byte chooses how the rest is cut into
// received pieces, as the network would cut it; the outcome must not depend on the cut.
#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "http/http_parse.h"
#include "http/http_reply.h"

using namespace zv::http;

namespace {
ReplyReader::State Run(std::string_view in, size_t piece, std::string& body) {
    ReplyReader r;
    for (size_t at = 0; at < in.size() && !r.Ended(); at += piece)
        r.Feed(in.data() + at, std::min(piece, in.size() - at), body);
    ReplyReader::State st = r.Close();
    if (r.Head().size() > kHeadMax || r.BodyBytes() != body.size() || body.size() > in.size())
        std::abort();
    return st;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    size_t piece = 1 + data[0] * 41;  // 1 ... 10456 bytes per receive
    std::string_view in(reinterpret_cast<const char*>(data + 1), size - 1);
    std::string a, b;
    ReplyReader::State st = Run(in, piece, a);
    if (st != Run(in, in.size() + 1, b) || (st == ReplyReader::kDone && a != b)) std::abort();
    UrlParts url;
    if (ParseUrl(in, url) && (!in.starts_with("http://") || url.host.empty() ||
                               url.host.size() > kHostMax || url.path[0] != '/'))
        std::abort();
    // A traced URL keeps no password value: every "pwd=" or "loginpas=" that starts a
    // parameter is followed by the mask and then the parameter's end ('&').
    const std::string traced = UrlForTrace(in);
    for (size_t i = traced.find_first_of("?&"); i != std::string::npos;
         i = traced.find_first_of("?&", i + 1)) {
        std::string_view param = std::string_view(traced).substr(i + 1);
        param = param.substr(0, param.find('&'));
        for (std::string_view key : {"pwd=", "loginpas="}) {
            bool same = param.size() >= key.size();
            for (size_t k = 0; same && k < key.size(); ++k)
                same = std::tolower(static_cast<unsigned char>(param[k])) == key[k];
            if (same && param.substr(key.size()) != "***") std::abort();
        }
    }
    return 0;
}
