// The catalogue query's path on arbitrary replies: the reply framing, fed as the network
// would cut the reply (the first byte chooses the receive size); the body as the download
// buffer of the upgrade job keeps it; the catalogue reader on that text; and the texts it
// yields as they go into the camera's download command. The texts must be valid Unicode
// of at most 255 characters, a failed read must leave them alone, and nothing from the
// catalogue may end the request line or a query value.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "base/fixed_field.h"
#include "base/text_conv.h"
#include "http/http_reply.h"
#include "http/json_handle.h"
#include "upgrade/upgrade_types.h"
#include "upgrade/url_text.h"

using namespace zv::http;

namespace {

bool IsScalars(const std::wstring& w) {
    for (wchar_t c : w) {
        auto u = static_cast<unsigned long>(c);
        if ((u >= 0xD800 && u <= 0xDFFF) || u > 0x10FFFF) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    size_t piece = 1 + data[0] * 16u;  // 1 ... 4081 bytes per receive
    std::string_view in(reinterpret_cast<const char*>(data + 1), size - 1);
    ReplyReader r;
    std::string body;
    for (size_t at = 0; at < in.size() && !r.Ended(); at += piece)
        r.Feed(in.data() + at, std::min(piece, in.size() - at), body);
    if (r.Close() != ReplyReader::kDone) return 0;
    if (r.BodyBytes() != body.size() || body.size() > in.size()) std::abort();

    // The job's buffer keeps at most its size less the terminating zero.
    char reply[CATALOGUE_REPLY_SIZE] = {};
    body.copy(reply, sizeof reply - 1);
    std::wstring name = L"n", server = L"s", file = L"f";
    CJsonHandle json;
    if (!json.ParseFirmwareInfo(zv::AnsiToWide(zv::FieldText(reply)), name, server, file)) {
        if (name != L"n" || server != L"s" || file != L"f") std::abort();
        return 0;
    }
    for (const std::wstring* t : {&name, &server, &file}) {
        if (!IsScalars(*t) || t->size() > 255) std::abort();
        std::string enc = upg::PercentEncode(zv::WideToOem(*t));
        for (unsigned char c : enc)
            if (c <= 0x20 || c == 0x7F || c == '&' || c == '#') std::abort();
    }
    return 0;
}
