// Building camera entries for the camera-list tests, and a view that mirrors a list.
#pragma once
#include <cstring>
#include <string>
#include <vector>

#include "base/fixed_field.h"
#include "camlist/camera_list.h"
#include "discovery/camera_types.h"

inline CameraEntry MakeCamera(uint8_t macLast, const std::string& ip,
                              const std::string& name = "cam", uint16_t port = 80, int mode = 1) {
    CameraEntry e{};
    const uint8_t mac[6] = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, macLast};
    std::memcpy(e.params.byMacAddr, mac, 6);
    zv::CopyToField(e.params.szIP, ip);
    zv::CopyUtf8ToField(e.params.szName, name);
    e.params.nHttpPort = port;
    e.bSeen = 1;
    e.nMode = mode;
    return e;
}

// A device of WS-Discovery numbered n (its endpoint "urn:uuid:dev-n") at ip, port 80.
inline DeviceSighting MakeDevice(int n, const std::string& ip, RowKind kind = RowKind::kOnvif,
                                 const std::string& name = "dev", const std::string& mac = "") {
    DeviceSighting d;
    d.strEndpoint = "urn:uuid:dev-" + std::to_string(n);
    d.nKind = kind;
    d.strName = name;
    d.strIP = ip;
    d.nPort = 80;
    d.strMac = mac;
    d.strXAddr = ip.empty() ? "" : "http://" + ip + "/onvif/device_service";
    return d;
}

// A list view that applies the reported row changes in order, as the window does.
struct ShadowView {
    std::vector<CameraRow> rows;
    void Apply(const CCameraList& list, const std::vector<RowChange>& changes) {
        for (const RowChange& c : changes) {
            switch (c.nKind) {
                case RowChange::kInsert:
                    rows.insert(rows.begin() + c.nRow, list.Rows()[c.nRow]);
                    break;
                case RowChange::kDelete:
                    rows.erase(rows.begin() + c.nRow);
                    break;
                case RowChange::kRefresh:
                    rows[c.nRow] = list.Rows()[c.nRow];
                    break;
            }
        }
    }
    void Apply(const CCameraList& list, const AddResult& r) {
        if (r.nResult == ADD_INSERTED) Apply(list, {{RowChange::kInsert, r.nRow}});
    }
};
