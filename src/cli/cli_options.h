// What the options of the commands fill in: plain values, no behaviour.
#pragma once
#include <optional>
#include <string>

// The adapter every command binds to.
struct AdapterChoice {
    int nAdapter = 0;
    std::string strBind;  // an IPv4 address; overrides nAdapter when set
};

struct SearchOptions {
    AdapterChoice adapter;
    double dSeconds = 5;
    bool bJson = false;
    std::string strProtocol = "all";  // search: vendor, wsd or all
    std::string strFormat = "txt";  // export: txt, csv or json
    std::string strFile;            // export: the file to write
};

// Fields of a settings request; an empty optional keeps the camera's own value. The
// values are kept as typed: the checks that refuse them are the window's too.
struct SetOptions {
    AdapterChoice adapter;
    std::string strMac;
    std::optional<std::string> name, port, ip, mask, gateway, dns1, dns2;
    std::optional<int> dhcp;
    std::string strUser = "admin";
    bool bPasswordStdin = false;
    bool bYes = false;           // onekey: no confirmation
    double dSeconds = 5;         // how long to look for the camera
    double dTimeout = 5;         // how long to wait for its answer
    bool bNoVerify = false;      // do not watch for the new settings after success
    double dVerifySeconds = 10;  // how long to watch for them
    bool bAll = false;           // onekey: every misplaced camera
    bool bDryRun = false;        // onekey --all: print the plan, send nothing
};
