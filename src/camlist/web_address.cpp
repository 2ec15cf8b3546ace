/*
 * Builds a camera's http address from its address and port texts, plus an OEM code page copy cut
 * short for the shell.
 */
#include "camlist/web_address.h"

#include "base/text_conv.h"
#include "camlist/text_util.h"

std::wstring WebAddress(std::wstring_view strIP, std::wstring_view strPort) {
    std::wstring_view ip = TrimBlanks(strIP);
    std::wstring_view port = TrimBlanks(strPort);
    std::wstring url = L"http://";
    url += ip;
    // A port text such as "080" reads as 80 and is left out.
    if (!port.empty() && ReadDecimal(port) != 80) {
        url += L':';
        url += port;
    }
    return url;
}

std::string WebAddressForShell(std::wstring_view strIP, std::wstring_view strPort) {
    std::string url = zv::WideToOem(WebAddress(strIP, strPort));
    if (url.size() > 127) url.resize(127);
    return url;
}
