/*
 * Parses a WS-Discovery Probe with expat in namespace mode and decides whether a simulated device
 * answers it. ParseProbe feeds the whole datagram to one parser whose callbacks share a State.
 * OnStart and OnEnd keep the element path, OnText gathers the current element's text, and the
 * namespace callbacks keep a stack of URIs per prefix for resolving the QNames inside Types. Any
 * limit or structure breach calls Fail, which stops the parse. Answers then compares the collected
 * types and scopes with a device's own.
 */
#include "onvif_probe.h"

#include <expat.h>

#include <algorithm>
#include <map>
#include <sstream>

namespace camsim {
namespace {

constexpr char kSep = '\x01';  // between namespace URI and local name in expat's names
const std::string kSoap = "http://www.w3.org/2003/05/soap-envelope";
const std::string kWsa = "http://schemas.xmlsoap.org/ws/2004/08/addressing";
const std::string kWsd = "http://schemas.xmlsoap.org/ws/2005/04/discovery";
const std::string kProbeAction = kWsd + "/Probe";
// These cap one element's text, one Types or Scopes list, and the nesting depth; passing any of
// them fails the parse.
constexpr size_t kMaxText = 4096;
constexpr size_t kMaxItems = 32;
constexpr size_t kMaxDepth = 32;

struct Name {
    std::string ns, local;
    bool Is(const std::string& n, const char* l) const { return ns == n && local == l; }
};

Name Split(const XML_Char* raw) {
    std::string s(raw);
    size_t p = s.find(kSep);
    if (p == std::string::npos) return {"", s};
    return {s.substr(0, p), s.substr(p + 1)};
}

std::vector<std::string> Words(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

std::string Trim(const std::string& t) {
    auto w = Words(t);
    return w.size() == 1 ? w[0] : "";
}

struct State {
    XML_Parser parser = nullptr;
    std::vector<Name> path;
    std::map<std::string, std::vector<std::string>> prefixes;  // "" is the default namespace
    std::string text;
    bool bad = false;
    bool sawProbe = false;
    std::string action;
    ProbeRequest* out = nullptr;

    void Fail() {
        bad = true;
        XML_StopParser(parser, XML_FALSE);
    }
    // Where the current element stands: Envelope/Header/X or Envelope/Body/Probe/X.
    bool InHeader() const {
        return path.size() == 3 && path[0].Is(kSoap, "Envelope") && path[1].Is(kSoap, "Header");
    }
    bool InProbe() const {
        return path.size() == 4 && path[1].Is(kSoap, "Body") && path[2].Is(kWsd, "Probe");
    }
    bool Resolve(const std::string& qname, std::pair<std::string, std::string>& t) const {
        size_t c = qname.find(':');
        std::string prefix = c == std::string::npos ? "" : qname.substr(0, c);
        auto it = prefixes.find(prefix);
        if (it == prefixes.end() || it->second.empty()) return false;
        t = {it->second.back(), c == std::string::npos ? qname : qname.substr(c + 1)};
        return true;
    }
};

void XMLCALL OnStart(void* u, const XML_Char* raw, const XML_Char** attrs) {
    auto& s = *static_cast<State*>(u);
    Name n = Split(raw);
    // Refuses nesting beyond kMaxDepth and any root other than the SOAP 1.2 Envelope, so InProbe
    // need not check path[0].
    if (s.path.size() >= kMaxDepth || (s.path.empty() && !n.Is(kSoap, "Envelope"))) return s.Fail();
    s.path.push_back(n);
    // Text restarts at every start and end tag, so an element's text is only what follows its last
    // child; for the leaf elements read here, that is all of it.
    s.text.clear();
    if (s.path.size() == 3 && s.path[1].Is(kSoap, "Body") && n.Is(kWsd, "Probe")) s.sawProbe = true;
    if (s.InProbe() && n.Is(kWsd, "Scopes"))
        for (size_t i = 0; attrs[i]; i += 2)
            if (Split(attrs[i]).local == "MatchBy") s.out->matchBy = attrs[i + 1];
}

void XMLCALL OnEnd(void* u, const XML_Char*) {
    auto& s = *static_cast<State*>(u);
    const Name& n = s.path.back();
    if (s.InHeader() && n.Is(kWsa, "MessageID")) s.out->messageId = Trim(s.text);
    if (s.InHeader() && n.Is(kWsa, "Action")) s.action = s.text;
    if (s.InProbe() && n.Is(kWsd, "Types")) {
        for (const std::string& q : Words(s.text)) {
            std::pair<std::string, std::string> t;
            // An unresolvable type, or a 33rd one, fails the whole parse rather than dropping the
            // type.
            if (!s.Resolve(q, t) || s.out->types.size() >= kMaxItems) return s.Fail();
            s.out->types.push_back(t);
        }
    }
    if (s.InProbe() && n.Is(kWsd, "Scopes")) {
        s.out->scopes = Words(s.text);
        if (s.out->scopes.size() > kMaxItems) return s.Fail();
    }
    s.path.pop_back();
    s.text.clear();
}

void XMLCALL OnText(void* u, const XML_Char* t, int len) {
    auto& s = *static_cast<State*>(u);
    if (s.text.size() + static_cast<size_t>(len) > kMaxText) return s.Fail();
    s.text.append(t, static_cast<size_t>(len));
}

void XMLCALL OnNsStart(void* u, const XML_Char* prefix, const XML_Char* uri) {
    auto& s = *static_cast<State*>(u);
    // A null prefix is the default namespace. A null URI, from an undeclaration, is pushed as
    // empty so Resolve refuses unprefixed names while it is in scope.
    s.prefixes[prefix ? prefix : ""].push_back(uri ? uri : "");
}

void XMLCALL OnNsEnd(void* u, const XML_Char* prefix) {
    auto& s = *static_cast<State*>(u);
    auto& v = s.prefixes[prefix ? prefix : ""];
    if (!v.empty()) v.pop_back();
}

// A DOCTYPE has no place in SOAP; refusing it also refuses entity tricks.
void XMLCALL OnDoctype(void* u, const XML_Char*, const XML_Char*, const XML_Char*, int) {
    static_cast<State*>(u)->Fail();
}

bool ScopeMatches(const std::string& asked, const std::string& mine, const std::string& by) {
    // strcmp0 asks for an exact match. Any MatchBy other than strcmp0, rfc3986 or empty matches
    // nothing.
    if (by == "http://schemas.xmlsoap.org/ws/2005/04/discovery/strcmp0") return asked == mine;
    if (!by.empty() && by != "http://schemas.xmlsoap.org/ws/2005/04/discovery/rfc3986")
        return false;
    // Whole path segments: .../name/Gate matches .../name/Gate/x, not .../name/Gateway.
    if (mine.compare(0, asked.size(), asked) != 0) return false;
    // Words never yields an empty word, so asked.back() always has a character. For example,
    // .../location/building matches .../location/building/north, but .../name/Gate does not match
    // .../name/Gate%20Dome%206, since the next character there is %.
    return mine.size() == asked.size() || asked.back() == '/' || mine[asked.size()] == '/';
}

}  // namespace

bool ParseProbe(std::string_view xml, ProbeRequest& out) {
    // out is cleared first, but after a false result it may still hold what was read before the
    // failure.
    out = {};
    if (xml.size() > kMaxProbeBytes) return false;
    State s;
    s.out = &out;
    s.parser = XML_ParserCreateNS(nullptr, kSep);
    if (!s.parser) return false;
    XML_SetUserData(s.parser, &s);
    XML_SetElementHandler(s.parser, OnStart, OnEnd);
    XML_SetCharacterDataHandler(s.parser, OnText);
    XML_SetNamespaceDeclHandler(s.parser, OnNsStart, OnNsEnd);
    XML_SetStartDoctypeDeclHandler(s.parser, OnDoctype);
    bool ok = XML_Parse(s.parser, xml.data(), static_cast<int>(xml.size()), XML_TRUE) ==
              XML_STATUS_OK;
    XML_ParserFree(s.parser);
    // A Fail from a handler makes XML_Parse report an error, and bad is checked as well. A Probe
    // body without the Probe action, or the action without the body, is refused.
    return ok && !s.bad && s.sawProbe && Trim(s.action) == kProbeAction;
}

bool Answers(const ProbeRequest& p, const OnvifDevice& d) {
    static const std::pair<std::string, std::string> kMine[] = {
        {"http://www.onvif.org/ver10/network/wsdl", "NetworkVideoTransmitter"},
        {"http://www.onvif.org/ver10/device/wsdl", "Device"}};
    // An empty Types or Scopes list imposes nothing, so a Probe that asks for neither is answered
    // by every device.
    for (const auto& t : p.types)
        if (std::find(std::begin(kMine), std::end(kMine), t) == std::end(kMine)) return false;
    const std::vector<std::string> mine = d.Scopes();
    for (const std::string& asked : p.scopes) {
        bool any = false;
        for (const std::string& m : mine) any = any || ScopeMatches(asked, m, p.matchBy);
        if (!any) return false;
    }
    return true;
}

}  // namespace camsim
