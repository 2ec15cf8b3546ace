/*
 * Builds the text pieces of camera and catalogue URLs: base URLs, a credential query with
 * percent-encoded values, and a catalogue path that admits only plain version texts.
 */
#include "upgrade/url_text.h"

#ifndef ZARVON_CATALOGUE_HOST
#error "ZARVON_CATALOGUE_HOST is set by the build (CMake cache variable)"
#endif

namespace upg {

const char* CatalogueHost() { return ZARVON_CATALOGUE_HOST; }

namespace {
// The bound of 0x20 and below covers space and every control byte, CR and LF included; bytes 0x80
// and up pass raw.
bool NeedsPercent(unsigned char c) { return c <= 0x20 || c == 0x7F || c == '#' || c == '&'; }

bool IsVersionChar(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '.' ||
           c == '-' || c == '_';
}
}  // namespace

std::string PercentEncode(std::string_view text) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        auto c = static_cast<unsigned char>(ch);
        if (!NeedsPercent(c)) {
            out += ch;
            continue;
        }
        out += '%';
        out += kHex[c >> 4];
        // The high nibble is written first, then the low one; for example, space (0x20) gives
        // "%20" and '&' (0x26) gives "%26".
        out += kHex[c & 0x0F];
    }
    return out;
}

bool IsPlainVersion(std::string_view text) {
    // 31 is also the most that szVersionKey[32] holds with its terminating zero.
    if (text.empty() || text.size() > 31) return false;
    for (char c : text)
        if (!IsVersionChar(c)) return false;
    return true;
}

std::string CataloguePath(std::string_view version) {
    if (!IsPlainVersion(version)) return std::string();
    return "firmware/" + std::string(version) + "/cn";
}

std::string CameraBaseUrl(std::string_view host, int port) {
    std::string url = "http://";
    url += host;
    if (port != 80) {
        url += ':';
        url += std::to_string(port);
    }
    url += "/";
    return url;
}

std::string CatalogueBaseUrl(std::string_view host) {
    return "http://" + std::string(host) + ":" + std::to_string(kCataloguePort) + "/";
}

std::string CredentialQuery(std::string_view account, std::string_view password, bool hasQuery) {
    std::string a = PercentEncode(account);
    std::string p = PercentEncode(password);
    // The encoded account and password each appear twice, once under each pair of parameter names.
    std::string q = hasQuery ? "&user=" : "?user=";
    q += a + "&pwd=" + p + "&loginuse=" + a + "&loginpas=" + p;
    return q;
}

}  // namespace upg
