/*
 * Lists the PC's network adapters for the adapters command, either as one JSON array or as a text
 * block per adapter. CmdAdapters asks CNetCardInfo for the list once. Each adapter's position in
 * that list is the index shown in both forms.
 */
#include "cli/cmd_adapters.h"

#include <json/json.h>

#include <CLI/CLI.hpp>
#include <cwchar>
#include <iostream>

#include "base/text_conv.h"
#include "camlist/export_formats.h"
#include "camlist/text_util.h"
#include "cli/cli_output.h"
#include "cli/exit_codes.h"
#include "i18n/string_table.h"
#include "netinfo/net_card_info.h"

namespace {

// The "index" member is the adapter's position in the vector, the same number the text form
// prints. Every wide field is converted to UTF-8 for the JSON.
Json::Value AdaptersJson(const std::vector<NetCardEntry>& cards) {
    Json::Value arr(Json::arrayValue);
    for (size_t i = 0; i < cards.size(); ++i) {
        const NetCardEntry& c = cards[i];
        Json::Value v(Json::objectValue);
        v["index"] = static_cast<int>(i);
        v["description"] = zv::WideToUtf8(c.strDesc);
        v["mac"] = zv::WideToUtf8(c.strMac);
        v["ip"] = zv::WideToUtf8(c.strIP);
        v["mask"] = zv::WideToUtf8(c.strMask);
        v["gateway"] = zv::WideToUtf8(c.strGateway);
        v["dns1"] = zv::WideToUtf8(c.strDns1);
        v["dns2"] = zv::WideToUtf8(c.strDns2);
        arr.append(v);
    }
    return arr;
}

void PrintAdapter(size_t i, const NetCardEntry& c) {
    wchar_t head[16];
    // The index is left-aligned in four columns so that short indexes line up the descriptions
    // after them. The 16-wchar buffer bounds what swprintf may write.
    std::swprintf(head, 16, L"%-4zu", i);
    PrintLine(head + c.strDesc);
    const std::pair<int, const std::wstring*> rows[] = {{145, &c.strMac},  {104, &c.strIP},
                                                        {105, &c.strMask}, {106, &c.strGateway},
                                                        {107, &c.strDns1}, {108, &c.strDns2}};
    // Each row is a string-table label padded to 16 columns, followed by the field's value and
    // indented four spaces under the heading line.
    for (const auto& [id, value] : rows) PrintLine(L"    " + PadToColumns(LoadStrId(id), 16) + *value);
}

}  // namespace

CLI::App* AddAdaptersCommand(CLI::App& app, AdaptersOptions& opt) {
    CLI::App* cmd = app.add_subcommand("adapters", "list the network adapters");
    cmd->add_flag("--json", opt.bJson, "print a JSON array");
    return cmd;
}

int CmdAdapters(const AdaptersOptions& opt) {
    std::vector<NetCardEntry> cards;
    // A failed listing exits with EXIT_NO_ADAPTER before anything reaches stdout.
    if (!CNetCardInfo().GetNetCardList(cards)) {
        PrintError("no network adapter");
        return EXIT_NO_ADAPTER;
    }
    if (opt.bJson) {
        std::cout << JsonText(AdaptersJson(cards)) << "\n";
        return EXIT_DONE;
    }
    for (size_t i = 0; i < cards.size(); ++i) PrintAdapter(i, cards[i]);
    return EXIT_DONE;
}
