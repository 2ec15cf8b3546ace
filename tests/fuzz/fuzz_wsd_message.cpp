// The WS-Discovery parser on any datagram, and the scope and XAddr readers on any text:
// whatever comes in, what comes out stays within the bounds a device list relies on.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "wsd/wsd_message.h"
#include "wsd/wsd_text.h"

namespace {

void CheckEndpoint(const zv::wsd::WsdEndpoint& ep) {
    using namespace zv::wsd;
    for (const std::string* s :
         {&ep.strAddress, &ep.strName, &ep.strHardware, &ep.strLocation, &ep.strMac, &ep.strXAddr})
        if (s->size() > kMaxTextBytes) std::abort();
    for (const std::string* s : {&ep.strName, &ep.strHardware, &ep.strLocation, &ep.strMac})
        for (char c : *s)
            if (static_cast<unsigned char>(c) < 0x20) std::abort();
    if (!ep.strIP.empty() && (!IsDottedIPv4(ep.strIP) || ep.nPort == 0)) std::abort();
    if (ep.strIP.empty() && (ep.nPort != 0 || !ep.strXAddr.empty())) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace zv::wsd;
    WsdMessage m;
    if (ParseWsdMessage(data, size, m)) {
        if (size > kMaxMessageBytes || m.vecEndpoints.size() > kMaxEndpoints) std::abort();
        if (m.nKind == MessageKind::kOther && !m.vecEndpoints.empty()) std::abort();
        for (const WsdEndpoint& ep : m.vecEndpoints) {
            if (ep.strAddress.empty()) std::abort();
            CheckEndpoint(ep);
        }
    }
    std::string_view text(reinterpret_cast<const char*>(data), size);
    WsdEndpoint ep;
    ReadScopes(text, ep);
    ReadXAddrs(text, ep);
    CheckEndpoint(ep);
    return 0;
}
