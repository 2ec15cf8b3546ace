// URL pieces of the camera maintenance commands and the catalogue query.
#pragma once
#include <string>
#include <string_view>

namespace upg {

// The catalogue server's host name, fixed at build time (ZARVON_CATALOGUE_HOST).
const char* CatalogueHost();
constexpr int kCataloguePort = 808;

// Percent-encodes only what cannot travel raw in a query value: control bytes (CR and
// LF among them), space, '#' (would end the URL) and '&' (would end the value). Every
// other byte goes out as it is, because cameras split their query without decoding it.
std::string PercentEncode(std::string_view text);

// True for a plain version text: 1 to 31 digits, letters, '.', '-' or '_'. Only such a
// text may become part of the catalogue path.
bool IsPlainVersion(std::string_view text);
// "firmware/<version>/cn", or empty when the version is not a plain version text.
std::string CataloguePath(std::string_view version);

// "http://host/" on port 80, else "http://host:port/".
std::string CameraBaseUrl(std::string_view host, int port);
// "http://<catalogue host>:808/".
std::string CatalogueBaseUrl(std::string_view host);

// "?user=A&pwd=P&loginuse=A&loginpas=P", or with "&user=" when the path already holds
// a query. A and P are percent-encoded (see PercentEncode).
std::string CredentialQuery(std::string_view account, std::string_view password, bool hasQuery);

}  // namespace upg
