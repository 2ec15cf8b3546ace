// The DNS servers of one link, from the first source that names any: what systemd-resolved
// keeps for the link, what systemd-networkd configured or leased on it, NetworkManager's
// DHCP lease for it; else the system-wide upstream lists (resolved's, NetworkManager's),
// else resolv.conf. A loopback server is a local stub or cache, not the network's: it is
// never an adapter's DNS server.
#include <arpa/inet.h>
#include <dirent.h>
#include <net/if.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "base/number_text.h"
#include "netinfo/linux_adapter_source.h"

namespace {

bool IsIpv4(const std::string& s) { return zv::ParseIpv4(s).has_value(); }

bool IsLoopback(const std::string& s) { return s.rfind("127.", 0) == 0; }

std::string ReadFile(const std::string& path, bool& bOk) {
    std::ifstream in(path, std::ios::binary);
    bOk = static_cast<bool>(in);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The servers of every "KEY=" line of a systemd state or lease file.
std::vector<std::string> KeyServers(const std::string& text, const std::string& key) {
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(key + "=", 0) == 0)
            for (const std::string& s : ParseResolvedServers(line.substr(key.size() + 1)))
                out.push_back(s);
    return out;
}

// NetworkManager's internal DHCP client keeps "internal-<connection>-<interface>.lease".
std::vector<std::string> NmLeaseServers(const std::string& dir, uint32_t nIndex, bool& bRead) {
    char name[IF_NAMESIZE] = {};
    if (if_indextoname(nIndex, name) == nullptr) return {};
    const std::string tail = std::string("-") + name + ".lease";
    std::vector<std::string> out;
    DIR* d = opendir(dir.c_str());
    if (d == nullptr) return out;
    while (dirent* e = readdir(d)) {
        std::string f = e->d_name;
        if (f.rfind("internal-", 0) != 0 || f.size() <= tail.size() ||
            f.compare(f.size() - tail.size(), tail.size(), tail) != 0)
            continue;
        bool bOk = false;
        std::string text = ReadFile(dir + "/" + f, bOk);
        bRead = bRead || bOk;
        out = KeyServers(text, "DNS");
        if (!out.empty()) break;
    }
    closedir(d);
    return out;
}

std::vector<std::string> WithoutLoopback(std::vector<std::string> v) {
    v.erase(std::remove_if(v.begin(), v.end(), IsLoopback), v.end());
    return v;
}

}  // namespace

std::vector<std::string> ParseResolvedServers(const std::string& strLine) {
    std::vector<std::string> out;
    std::istringstream in(strLine);
    std::string tok;
    while (in >> tok) {
        tok = tok.substr(0, tok.find_first_of("#%"));
        if (std::count(tok.begin(), tok.end(), ':') == 1) tok = tok.substr(0, tok.find(':'));
        if (IsIpv4(tok)) out.push_back(tok);
    }
    return out;
}

std::vector<std::string> ParseResolvConf(const std::string& strText) {
    std::vector<std::string> out;
    std::istringstream in(strText);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string key, value;
        if (!(words >> key >> value) || key != "nameserver") continue;
        if (IsIpv4(value)) out.push_back(value);
    }
    return out;
}

int CLinuxAdapterSource::QueryDns(uint32_t nIndex, std::vector<std::string>& out) {
    const std::string idx = "/" + std::to_string(nIndex);
    bool bAnyRead = false;
    // Each source in turn; the first with a server that is not loopback wins.
    auto take = [&](std::vector<std::string> servers, bool bRead) {
        bAnyRead = bAnyRead || bRead;
        out = WithoutLoopback(std::move(servers));
        return !out.empty();
    };
    auto stateFile = [&](const std::string& path, const char* key) {
        bool bOk = false;
        std::string text = ReadFile(path, bOk);
        return take(KeyServers(text, key), bOk);
    };
    auto resolvConf = [&](const std::string& path) {
        bool bOk = false;
        std::string text = ReadFile(path, bOk);
        return take(ParseResolvConf(text), bOk);
    };
    bool bNmRead = false;
    if (stateFile(m_paths.strResolvedLinks + idx, "SERVERS") ||
        stateFile(m_paths.strNetworkdLinks + idx, "DNS") ||
        stateFile(m_paths.strNetworkdLeases + idx, "DNS") ||
        take(NmLeaseServers(m_paths.strNmLeases, nIndex, bNmRead), bNmRead) ||
        resolvConf(m_paths.strResolvedUpstream) || resolvConf(m_paths.strNmUpstream) ||
        resolvConf(m_paths.strResolvConf))
        return 0;
    return bAnyRead ? 0 : -1;
}
