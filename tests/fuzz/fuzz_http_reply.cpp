// The reply framing on arbitrary bytes. The first byte chooses how the rest is cut into
// received pieces, as the network would cut it; the outcome must not depend on the cut.
#include <algorithm>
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
    if (ParseUrl(in, url) && (url.host.empty() || url.host.size() > kHostMax || url.path[0] != '/'))
        std::abort();
    return 0;
}
