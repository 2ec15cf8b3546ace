// The window's ports as the Win32 tests and the window's benchmark fill them: prompts that
// record what they were asked, and one adapter the caller sets. No test framework here.
#pragma once
#include "win/win_api.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "app/ports.h"
#include "netinfo/net_card_info.h"

// Prompts that record the boxes and answer from the test's settings.
class CRecordingPrompts : public IPrompts {
public:
    bool Box(BoxKind, const std::wstring& text) override {
        boxes.push_back(text);
        return bYes;
    }
    bool Login(std::wstring& u, std::wstring& p) override {
        ++nLogins;
        offeredUser = u;
        if (!bLoginOk) return false;
        u = L"admin";
        p = password;
        return true;
    }
    // Answers with savePath and saveType when the test set a path.
    bool SaveFile(const std::wstring&, const std::vector<FileType>& types, std::wstring& path,
                  int& nType) override {
        offeredTypes = types.size();
        path = savePath;
        nType = saveType;
        return !savePath.empty();
    }
    bool OpenFile(const std::vector<FileType>&, std::wstring&) override { return false; }
    bool OpenUrl(const std::wstring& url) override {
        urls.push_back(url);
        return true;
    }

    std::vector<std::wstring> boxes, urls;
    std::wstring offeredUser, password = L"123456", savePath;
    size_t offeredTypes = 0;
    int nLogins = 0, saveType = 0;
    bool bLoginOk = true, bYes = true;
};

// One Ethernet adapter: the namespace's own when the test command gave one, else loopback.
class CTestAdapters : public IAdapterSource {
public:
    std::string ip = Env("ZARVON_TEST_ADAPTER_IP", "127.0.0.1");
    std::string mask = "255.255.255.0";
    int QueryAdapters(std::vector<AdapterRecord>& out) override {
        AdapterRecord r;
        r.strAdapterName = "{test}";
        r.strDescription = "Test adapter";
        r.bHaveCurrent = true;
        r.strCurrentIP = ip;
        r.strCurrentMask = mask;
        r.nIndex = 1;
        r.nType = 6;
        r.vecIPMask = {{ip, mask}};
        r.vecGateway = {"0.0.0.0"};
        r.byAddress[5] = 1;
        r.nAddressLength = 6;
        out.push_back(r);
        return 0;
    }
    int QueryDns(uint32_t, std::vector<std::string>& out) override {
        out = {"10.77.0.53"};
        return 0;
    }
    static std::string Env(const char* name, const char* fallback) {
        const char* v = std::getenv(name);
        return v && *v ? v : fallback;
    }
};
