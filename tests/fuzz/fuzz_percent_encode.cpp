// The client's percent-encoder against the simulated camera's query readers: an encoded
// text holds nothing that ends the request line or a query value, the credential query
// always carries exactly its four parameters, a camera that splits the query without
// decoding gets the encoded texts, and one that decodes gets the originals back (when they
// hold no "%XX" of their own, which such a camera would decode too).
#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "upgrade/url_text.h"
#include "web/http_conn.h"

namespace {

bool HasPercentEscape(const std::string& s) {
    for (size_t i = 0; i + 2 < s.size(); ++i)
        if (s[i] == '%' && std::isxdigit(static_cast<unsigned char>(s[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(s[i + 2])))
            return true;
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    // The first byte says how many of the rest make the account; the others the password.
    size_t cut = std::min<size_t>(data[0], size - 1);
    std::string account(reinterpret_cast<const char*>(data + 1), cut);
    std::string password(reinterpret_cast<const char*>(data + 1 + cut), size - 1 - cut);

    std::string enc = upg::PercentEncode(account);
    for (unsigned char c : enc)
        if (c <= 0x20 || c == 0x7F || c == '#' || c == '&') std::abort();
    if (!HasPercentEscape(account) && camsim::PercentDecode(enc) != account) std::abort();

    for (bool hasQuery : {false, true}) {
        std::string q = upg::CredentialQuery(account, password, hasQuery);
        if (q.empty() || q[0] != (hasQuery ? '&' : '?')) std::abort();
        std::string_view query = std::string_view(q).substr(1);
        auto raw = camsim::ParseQuery(query, false);
        if (raw.size() != 4 || raw["user"] != enc || raw["loginuse"] != enc ||
            raw["pwd"] != upg::PercentEncode(password) || raw["loginpas"] != raw["pwd"])
            std::abort();
        auto decoded = camsim::ParseQuery(query, true);
        if (!HasPercentEscape(account) && decoded["user"] != account) std::abort();
        if (!HasPercentEscape(password) && decoded["pwd"] != password) std::abort();
    }
    return 0;
}
