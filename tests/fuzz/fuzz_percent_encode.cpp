// The client's percent-encoder against the simulated camera's query decoder: any account
// and password must arrive unchanged in every credential parameter, and an encoded text
// may hold nothing that ends or changes a parameter or the request line.
#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "upgrade/url_text.h"
#include "web/http_conn.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    // The first byte says how many of the rest make the account; the others the password.
    size_t cut = std::min<size_t>(data[0], size - 1);
    std::string account(reinterpret_cast<const char*>(data + 1), cut);
    std::string password(reinterpret_cast<const char*>(data + 1 + cut), size - 1 - cut);

    std::string enc = upg::PercentEncode(account);
    for (size_t i = 0; i < enc.size(); ++i) {
        auto c = static_cast<unsigned char>(enc[i]);
        if (c <= 0x20 || c >= 0x7F || std::strchr("\"#&+=?", c)) std::abort();
        if (c == '%' &&
            (i + 2 >= enc.size() || !std::isxdigit(static_cast<unsigned char>(enc[i + 1])) ||
             !std::isxdigit(static_cast<unsigned char>(enc[i + 2]))))
            std::abort();
    }
    if (camsim::PercentDecode(enc) != account) std::abort();

    for (bool hasQuery : {false, true}) {
        std::string q = upg::CredentialQuery(account, password, hasQuery);
        if (q.empty() || q[0] != (hasQuery ? '&' : '?')) std::abort();
        auto map = camsim::ParseQuery(std::string_view(q).substr(1));
        if (map["user"] != account || map["loginuse"] != account || map["pwd"] != password ||
            map["loginpas"] != password || map.size() != 4)
            std::abort();
    }
    return 0;
}
