// The parser: expat with namespace processing, so every element arrives as its namespace
// URI and local name, whatever prefix the device chose. A stack of the open elements says
// where we are; only the few elements of a ProbeMatches, ResolveMatches, Hello or Bye are
// read, and the text of each is kept within a bound. The in-scope namespace declarations
// are kept as well, because Types holds QNames whose prefixes only those declarations
// resolve.
#include "wsd/wsd_message.h"

#include <expat.h>

#include <string_view>

#include "wsd/wsd_text.h"

namespace zv::wsd {
namespace {

constexpr std::string_view kNsSoap = "http://www.w3.org/2003/05/soap-envelope";
constexpr std::string_view kNsAddressing = "http://schemas.xmlsoap.org/ws/2004/08/addressing";
constexpr std::string_view kNsDiscovery = "http://schemas.xmlsoap.org/ws/2005/04/discovery";
constexpr std::string_view kActionBase = "http://schemas.xmlsoap.org/ws/2005/04/discovery/";

constexpr char kSeparator = ' ';  // between URI and local name; no URI may hold it
constexpr size_t kMaxDepth = 32;
constexpr size_t kMaxBindings = 64;

enum class El {
    kUnknown,
    kEnvelope,
    kHeader,
    kBody,
    kAction,
    kMessageId,
    kRelatesTo,
    kProbeMatches,
    kProbeMatch,
    kResolveMatches,
    kResolveMatch,
    kHello,
    kBye,
    kEndpointRef,
    kAddress,
    kTypes,
    kScopes,
    kXAddrs,
    kMetadataVersion,
};

struct Name {
    std::string_view ns, local;
    El id;
};

constexpr Name kNames[] = {
    {kNsSoap, "Envelope", El::kEnvelope},
    {kNsSoap, "Header", El::kHeader},
    {kNsSoap, "Body", El::kBody},
    {kNsAddressing, "Action", El::kAction},
    {kNsAddressing, "MessageID", El::kMessageId},
    {kNsAddressing, "RelatesTo", El::kRelatesTo},
    {kNsAddressing, "EndpointReference", El::kEndpointRef},
    {kNsAddressing, "Address", El::kAddress},
    {kNsDiscovery, "ProbeMatches", El::kProbeMatches},
    {kNsDiscovery, "ProbeMatch", El::kProbeMatch},
    {kNsDiscovery, "ResolveMatches", El::kResolveMatches},
    {kNsDiscovery, "ResolveMatch", El::kResolveMatch},
    {kNsDiscovery, "Hello", El::kHello},
    {kNsDiscovery, "Bye", El::kBye},
    {kNsDiscovery, "Types", El::kTypes},
    {kNsDiscovery, "Scopes", El::kScopes},
    {kNsDiscovery, "XAddrs", El::kXAddrs},
    {kNsDiscovery, "MetadataVersion", El::kMetadataVersion},
};

// An element that describes one device: a ProbeMatch or ResolveMatch, or the Hello or Bye
// of the body.
bool IsContainer(El e, El parent) {
    return e == El::kProbeMatch || e == El::kResolveMatch ||
           ((e == El::kHello || e == El::kBye) && parent == El::kBody);
}

// The message a body element begins, or kOther.
MessageKind KindOf(El e) {
    switch (e) {
        case El::kProbeMatches:
            return MessageKind::kProbeMatches;
        case El::kResolveMatches:
            return MessageKind::kResolveMatches;
        case El::kHello:
            return MessageKind::kHello;
        case El::kBye:
            return MessageKind::kBye;
        default:
            return MessageKind::kOther;
    }
}

// The list a match element must sit in.
El ListOf(El match) { return match == El::kProbeMatch ? El::kProbeMatches : El::kResolveMatches; }

El Identify(std::string_view name) {
    size_t sep = name.rfind(kSeparator);
    if (sep == std::string_view::npos) return El::kUnknown;  // no namespace: none of ours
    std::string_view ns = name.substr(0, sep), local = name.substr(sep + 1);
    for (const Name& n : kNames)
        if (n.ns == ns && n.local == local) return n.id;
    return El::kUnknown;
}

struct Parser {
    XML_Parser xml = nullptr;
    WsdMessage& out;
    bool bFailed = false;
    bool bBody = false;
    std::string strAction;
    std::vector<El> stack;
    std::vector<std::pair<std::string, std::string>> bindings;  // prefix ("" default), URI
    bool bInEndpoint = false;
    WsdEndpoint cur;
    std::string text;  // text of the element being read
    size_t nTextCap = 0;
    bool bTextOver = false;

    explicit Parser(WsdMessage& m) : out(m) {}

    void Fail() {
        bFailed = true;
        XML_StopParser(xml, XML_FALSE);
    }
    El Parent(size_t up = 1) const {
        return stack.size() >= up ? stack[stack.size() - up] : El::kUnknown;
    }
    // Whether the container e belongs to the message the body began.
    bool Matches(El e) const {
        const El list = e == El::kProbeMatch || e == El::kResolveMatch ? ListOf(e) : e;
        return out.nKind != MessageKind::kOther && KindOf(list) == out.nKind;
    }
    void Start(El e);
    void End(El e);
    void EndValue(El e);
    void ReadTypes(std::string_view types);
    std::string Value() const { return bTextOver ? std::string() : std::string(TrimXml(text)); }
};

// The bound on the text of e, opened under parent, or 0 when its text is not read.
size_t TextCapFor(El e, El parent, bool bParentIsContainer) {
    switch (e) {
        case El::kAction:
        case El::kMessageId:
        case El::kRelatesTo:
            return parent == El::kHeader ? kMaxTextBytes : 0;
        case El::kAddress:
            return parent == El::kEndpointRef ? kMaxTextBytes : 0;
        case El::kTypes:
        case El::kScopes:
        case El::kXAddrs:
        case El::kMetadataVersion:
            return bParentIsContainer ? kMaxMessageBytes : 0;
        default:
            return 0;
    }
}

void Parser::Start(El e) {
    const El parent = Parent();
    if (stack.empty() && e != El::kEnvelope) return Fail();
    if (stack.size() >= kMaxDepth) return Fail();
    if ((e == El::kHeader || e == El::kBody) && parent != El::kEnvelope) e = El::kUnknown;
    if (e == El::kBody) bBody = true;
    if (parent == El::kBody && out.nKind == MessageKind::kOther) out.nKind = KindOf(e);
    if ((e == El::kProbeMatch || e == El::kResolveMatch) &&
        (parent != ListOf(e) || Parent(2) != El::kBody))
        e = El::kUnknown;
    const bool bParentIsContainer = bInEndpoint && IsContainer(parent, Parent(2));
    if (e == El::kEndpointRef && !bParentIsContainer) e = El::kUnknown;
    stack.push_back(e);
    if (IsContainer(e, parent) && !Matches(e)) stack.back() = e = El::kUnknown;
    if (IsContainer(e, parent)) {
        bInEndpoint = true;
        cur = WsdEndpoint{};
    }
    nTextCap = TextCapFor(e, parent, bParentIsContainer);
    text.clear();
    bTextOver = false;
}

void Parser::End(El) {
    if (stack.empty()) return;
    const El e = stack.back();
    if (nTextCap > 0) EndValue(e);
    nTextCap = 0;
    stack.pop_back();
    if (bInEndpoint && IsContainer(e, Parent())) {
        bInEndpoint = false;
        if (!cur.strAddress.empty() && out.vecEndpoints.size() < kMaxEndpoints)
            out.vecEndpoints.push_back(std::move(cur));
    }
}

void Parser::EndValue(El e) {
    switch (e) {
        case El::kAction:
            strAction = Value();
            break;
        case El::kMessageId:
            out.strMessageId = Value();
            break;
        case El::kRelatesTo:
            out.strRelatesTo = Value();
            break;
        case El::kAddress:
            cur.strAddress = Value();
            break;
        case El::kTypes:
            ReadTypes(text);
            break;
        case El::kScopes:
            ReadScopes(text, cur);
            break;
        case El::kXAddrs:
            ReadXAddrs(text, cur);
            break;
        case El::kMetadataVersion: {
            std::string v = Value();
            uint64_t n = 0;
            for (char c : v) {
                if (c < '0' || c > '9' || n > 0xFFFFFFFFull / 10) {
                    n = 0;
                    break;
                }
                n = n * 10 + static_cast<uint64_t>(c - '0');
            }
            cur.nMetadataVersion = n <= 0xFFFFFFFFull ? static_cast<uint32_t>(n) : 0;
            break;
        }
        default:
            break;
    }
}

// Types are QNames: each prefix means what the declarations in scope here bind it to,
// the unprefixed ones the default namespace.
void Parser::ReadTypes(std::string_view types) {
    for (std::string_view qname : SplitItems(types, kMaxScopes)) {
        size_t colon = qname.find(':');
        std::string_view prefix = colon == std::string_view::npos ? "" : qname.substr(0, colon);
        std::string_view local = colon == std::string_view::npos ? qname : qname.substr(colon + 1);
        const std::string* uri = nullptr;
        for (auto it = bindings.rbegin(); it != bindings.rend() && !uri; ++it)
            if (it->first == prefix) uri = &it->second;
        cur.nTypes |= uri ? TypeBit(*uri, local) : TYPE_OTHER;
    }
}

void XMLCALL OnStart(void* user, const XML_Char* name, const XML_Char**) {
    auto* p = static_cast<Parser*>(user);
    p->Start(Identify(name));
}

void XMLCALL OnEnd(void* user, const XML_Char* name) {
    static_cast<Parser*>(user)->End(Identify(name));
}

void XMLCALL OnText(void* user, const XML_Char* s, int len) {
    auto* p = static_cast<Parser*>(user);
    if (p->nTextCap == 0 || p->bTextOver) return;
    if (p->text.size() + static_cast<size_t>(len) > p->nTextCap) {
        p->bTextOver = true;
        p->text.clear();
        return;
    }
    p->text.append(s, static_cast<size_t>(len));
}

void XMLCALL OnNsStart(void* user, const XML_Char* prefix, const XML_Char* uri) {
    auto* p = static_cast<Parser*>(user);
    if (p->bindings.size() >= kMaxBindings) return p->Fail();
    p->bindings.emplace_back(prefix ? prefix : "", uri ? uri : "");
}

void XMLCALL OnNsEnd(void* user, const XML_Char*) {
    auto* p = static_cast<Parser*>(user);
    if (!p->bindings.empty()) p->bindings.pop_back();
}

// A message from the network never needs a document type: refusing it refuses every
// entity declaration, and with it every expansion bomb.
void XMLCALL OnDoctype(void* user, const XML_Char*, const XML_Char*, const XML_Char*, int) {
    static_cast<Parser*>(user)->Fail();
}

void XMLCALL OnEntity(void* user, const XML_Char*, int, const XML_Char*, int, const XML_Char*,
                      const XML_Char*, const XML_Char*, const XML_Char*) {
    static_cast<Parser*>(user)->Fail();
}

const char* ActionOf(MessageKind k) {
    switch (k) {
        case MessageKind::kProbeMatches:
            return "ProbeMatches";
        case MessageKind::kResolveMatches:
            return "ResolveMatches";
        case MessageKind::kHello:
            return "Hello";
        case MessageKind::kBye:
            return "Bye";
        default:
            return "";
    }
}

}  // namespace

bool ParseWsdMessage(const uint8_t* pData, size_t nLen, WsdMessage& out) {
    out = WsdMessage{};
    if (!pData || nLen == 0 || nLen > kMaxMessageBytes) return false;
    XML_Parser xml = XML_ParserCreateNS(nullptr, kSeparator);
    if (!xml) return false;
    Parser p(out);
    p.xml = xml;
    XML_SetUserData(xml, &p);
    XML_SetElementHandler(xml, OnStart, OnEnd);
    XML_SetCharacterDataHandler(xml, OnText);
    XML_SetNamespaceDeclHandler(xml, OnNsStart, OnNsEnd);
    XML_SetStartDoctypeDeclHandler(xml, OnDoctype);
    XML_SetEntityDeclHandler(xml, OnEntity);
    const bool ok = XML_Parse(xml, reinterpret_cast<const char*>(pData), static_cast<int>(nLen),
                              XML_TRUE) == XML_STATUS_OK;
    XML_ParserFree(xml);
    if (!ok || p.bFailed || !p.bBody) return false;
    // The body says what the message is; an Action header that says otherwise makes it
    // nothing we act on.
    if (out.nKind != MessageKind::kOther && !p.strAction.empty() &&
        p.strAction != std::string(kActionBase) + ActionOf(out.nKind)) {
        out.nKind = MessageKind::kOther;
    }
    if (out.nKind == MessageKind::kOther) out.vecEndpoints.clear();
    return true;
}

}  // namespace zv::wsd
