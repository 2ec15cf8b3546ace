/*
 * Keeps the found cameras and WS-Discovery device rows in parallel vectors indexed by row: the
 * entry, its row texts, the bytes those texts were made from, the last reply time and, for device
 * rows only, a DeviceState pointer. AddCamera and AddDevice merge sightings under the busy flag.
 * They find the row through hash maps (MAC plus IP for cameras, endpoint for devices) or, with the
 * index off, by a linear walk, and they append when there is no match. Prune, RemoveDevice and
 * DevicesProbed all go through Sweep, which compacts the vectors in one pass, reports deletes and
 * refreshes in view order, and keeps the selection index aligned. Export builds fixed-width OEM
 * lines from the same row texts.
 */
#include "camlist/camera_list.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <thread>

#include "base/fixed_field.h"
#include "base/text_conv.h"
#include "camlist/text_util.h"
#include "discovery/mode_class.h"
#include "i18n/string_table.h"

namespace {

// Holds the busy flag for one walk; gives up at once when another walker has it.
class BusyGuard {
public:
    // The flag is tried in the initializer, so Owned is fixed for the guard's life, and the
    // destructor releases only a flag this guard took, never one another walker holds.
    explicit BusyGuard(CCameraList& list) : m_list(list), m_bOwned(list.TryLock()) {}
    ~BusyGuard() {
        if (m_bOwned) m_list.Unlock();
    }
    BusyGuard(const BusyGuard&) = delete;
    BusyGuard& operator=(const BusyGuard&) = delete;
    bool Owned() const { return m_bOwned; }

private:
    CCameraList& m_list;
    bool m_bOwned;
};

// Both the six MAC bytes and the IP text must match, so a camera that changed its address counts
// as a different camera.
bool SameCamera(const CameraEntry& a, const CameraEntry& b) {
    return std::memcmp(a.params.byMacAddr, b.params.byMacAddr, 6) == 0 &&
           zv::FieldText(a.params.szIP) == zv::FieldText(b.params.szIP);
}

// The row still shows what the entry holds (texts compared with blanks trimmed). The
// mode letter counts too, so a camera whose firmware changed class shows its new letter.
bool RowIsCurrent(const CameraRow& row, const CameraEntry& e) {
    // A row that differs only in blank padding counts as current, so Sweep keeps it without
    // reporting a refresh.
    CameraRow now = MakeCameraRow(e);
    return row.strMode == now.strMode && TrimBlanks(row.strName) == TrimBlanks(now.strName) &&
           TrimBlanks(row.strIP) == TrimBlanks(now.strIP) &&
           ReadDecimal(TrimBlanks(row.strPort)) == e.params.nHttpPort;
}

}  // namespace

// Device rows are told apart only by the two reserved nMode values; every other mode, unknown ones
// included, is a vendor camera.
RowKind KindOf(const CameraEntry& e) {
    if (e.nMode == MODE_ONVIF_DEVICE) return RowKind::kOnvif;
    if (e.nMode == MODE_OTHER_DEVICE) return RowKind::kDevice;
    return RowKind::kVendor;
}

const char* KindName(RowKind nKind) {
    switch (nKind) {
        case RowKind::kOnvif:
            return "onvif";
        case RowKind::kDevice:
            return "device";
        default:
            return "vendor";
    }
}

// Hex digits are collected and separators skipped in any mix or position, and any other character
// fails at once. Example: "00-1a-2B-3c-4D-5e" collects "001a2B3c4D5e", which is 12 digits and
// gives bytes 00 1A 2B 3C 4D 5E.
bool ReadMacText(std::string_view text, uint8_t (&byMac)[6]) {
    std::string hex;
    for (char c : text) {
        if (std::isxdigit(static_cast<unsigned char>(c)))
            hex += c;
        else if (c != ':' && c != '-' && c != '.')
            return false;
    }
    // byMac is written only after this check, so every false return leaves it untouched.
    if (hex.size() != 12) return false;
    for (size_t i = 0; i < 6; ++i)
        byMac[i] = static_cast<uint8_t>(std::stoul(hex.substr(2 * i, 2), nullptr, 16));
    return true;
}

CameraEntry DeviceEntry(const DeviceSighting& d) {
    CameraEntry e{};
    // Any kind other than kOnvif, kVendor included, becomes an other-device row, so a sighting
    // never yields a vendor row.
    e.nMode = d.nKind == RowKind::kOnvif ? MODE_ONVIF_DEVICE : MODE_OTHER_DEVICE;
    e.bSeen = 1;
    zv::CopyToField(e.params.szIP, d.strIP);
    zv::CopyUtf8ToField(e.params.szName, d.strName);
    e.params.nHttpPort = d.nPort;
    // An absent or unreadable MAC scope leaves all six bytes zero, which RowMacText then shows as
    // no MAC.
    if (!ReadMacText(d.strMac, e.params.byMacAddr)) std::memset(e.params.byMacAddr, 0, 6);
    return e;
}

std::wstring MacText(const uint8_t (&byMac)[6]) {
    // 24 wide characters hold the 17 characters of six two-digit bytes and five colons, plus the
    // terminator.
    wchar_t buf[24];
    std::swprintf(buf, 24, L"%02X:%02X:%02X:%02X:%02X:%02X", byMac[0], byMac[1], byMac[2], byMac[3],
                  byMac[4], byMac[5]);
    return buf;
}

std::wstring RowMacText(const CameraEntry& e) {
    static const uint8_t kNone[6] = {};
    // Only device rows treat all-zero bytes as "no MAC"; a vendor camera always shows MacText.
    if (IsDeviceRow(e) && std::memcmp(e.params.byMacAddr, kNone, 6) == 0) return L"";
    return MacText(e.params.byMacAddr);
}

CameraRow MakeCameraRow(const CameraEntry& e) {
    CameraRow row;
    // Device kinds take their texts from the string table, so they follow the language (see
    // RetextRows), while vendor cameras show the letter of their mode class.
    switch (KindOf(e)) {
        case RowKind::kOnvif:
            row.strMode = LoadStrId(460);
            break;
        case RowKind::kDevice:
            row.strMode = LoadStrId(461);
            break;
        default:
            row.strMode = zv::AnsiToWide(ModeLetter(e.nMode));
    }
    row.strName = zv::Utf8ToWide(zv::FieldText(e.params.szName));
    row.strIP = zv::AnsiToWide(zv::FieldText(e.params.szIP));
    // A device whose address named no port shows none (its web page is on the default).
    const bool bNoPort = IsDeviceRow(e) && e.params.nHttpPort == 0;
    row.strPort = bNoPort ? std::wstring() : std::to_wstring(e.params.nHttpPort);
    return row;
}

std::wstring CountText(int n) { return LoadStrId(115) + std::to_wstring(n); }

// Every MAC byte and then every IP character is mixed in, the same fields Key equality compares,
// so equal keys always hash alike.
size_t CCameraList::KeyHash::operator()(const Key& k) const {
    uint64_t h = 1469598103934665603ull;  // FNV-1a over MAC and address bytes
    auto mix = [&h](unsigned char c) { h = (h ^ c) * 1099511628211ull; };
    for (uint8_t b : k.byMac) mix(b);
    for (char c : k.strIP) mix(static_cast<unsigned char>(c));
    return static_cast<size_t>(h);
}

// The key is built from the same fields SameCamera compares, so the index and the linear walk find
// the same rows.
CCameraList::Key CCameraList::KeyOf(const CameraEntry& e) {
    Key k;
    std::memcpy(k.byMac, e.params.byMacAddr, 6);
    k.strIP = zv::FieldText(e.params.szIP);
    return k;
}

CCameraList::CCameraList(bool bUseIndex, uint64_t (*pfnClock)())
    : m_pfnClock(pfnClock), m_bUseIndex(bUseIndex) {}

CCameraList::RowSource::RowSource(const CameraEntry& e)
    : nPort(e.params.nHttpPort), nMode(e.nMode) {
    std::memcpy(szName, e.params.szName, sizeof szName);
    std::memcpy(szIP, e.params.szIP, sizeof szIP);
}

// The whole fixed arrays are compared, bytes after the text's end included, so such a difference
// reaches RowIsCurrent in Sweep, which keeps the row and stores only the new source.
bool CCameraList::RowSource::operator==(const RowSource& o) const {
    return nPort == o.nPort && nMode == o.nMode && std::memcmp(szIP, o.szIP, sizeof szIP) == 0 &&
           std::memcmp(szName, o.szName, sizeof szName) == 0;
}

// Text and source are updated together, so the next Sweep compares against the bytes these texts
// were made from.
void CCameraList::SetRow(size_t i, const CameraEntry& e) {
    m_vecRows[i] = MakeCameraRow(e);
    m_vecRowSource[i] = RowSource(e);
}

// Both paths look only at camera rows. The index keeps devices in m_mapDevice, and the walk skips
// IsDeviceRow entries.
int CCameraList::FindRow(const CameraEntry& entry) const {
    if (m_bUseIndex) {
        auto it = m_mapRow.find(KeyOf(entry));
        return it == m_mapRow.end() ? -1 : it->second;
    }
    for (size_t i = 0; i < m_vecCamera.size(); ++i)
        if (!IsDeviceRow(m_vecCamera[i]) && SameCamera(m_vecCamera[i], entry))
            return static_cast<int>(i);
    return -1;
}

int CCameraList::FindDeviceRow(const std::string& strEndpoint) const {
    if (m_bUseIndex) {
        auto it = m_mapDevice.find(strEndpoint);
        return it == m_mapDevice.end() ? -1 : it->second;
    }
    for (size_t i = 0; i < m_vecDevice.size(); ++i)
        if (IsDevice(i) && m_vecDevice[i]->strEndpoint == strEndpoint) return static_cast<int>(i);
    return -1;
}

int CCameraList::Merge(const CameraEntry& entry, bool& bInserted) {
    int nRow = FindRow(entry);
    bInserted = nRow < 0;
    if (nRow >= 0) {
        // The row keeps its texts; the next prune refreshes it if they changed.
        m_vecCamera[nRow] = entry;
        // A fresh reply time keeps Prune from dropping this row within CAMERA_SILENT_MS of the
        // reply.
        m_vecHeardMs[nRow] = m_pfnClock();
        return nRow;
    }
    return Append(entry, nullptr);
}

// Camera rows get a function-local static empty string, so the returned reference stays valid.
// nRow must be below Count(), because IsDevice indexes m_vecDevice unchecked.
const std::string& CCameraList::EndpointOf(int nRow) const {
    static const std::string kNone;
    return IsDevice(size_t(nRow)) ? m_vecDevice[size_t(nRow)]->strEndpoint : kNone;
}

const std::string& CCameraList::XAddrOf(int nRow) const {
    static const std::string kNone;
    return IsDevice(size_t(nRow)) ? m_vecDevice[size_t(nRow)]->strXAddr : kNone;
}

// One element is pushed onto each parallel vector, so all five stay Count() long, and the new
// row's index is the old Count().
int CCameraList::Append(const CameraEntry& entry, std::unique_ptr<DeviceState> device) {
    const int nRow = Count();
    m_vecCamera.push_back(entry);
    m_vecHeardMs.push_back(m_pfnClock());
    m_vecRows.push_back(MakeCameraRow(entry));
    m_vecRowSource.emplace_back(entry);
    if (m_bUseIndex) {
        if (device)
            m_mapDevice.emplace(device->strEndpoint, nRow);
        else
            m_mapRow.emplace(KeyOf(entry), nRow);
    }
    // This push comes last because the map insert above still reads device->strEndpoint before the
    // pointer is moved.
    m_vecDevice.push_back(std::move(device));
    return nRow;
}

// Runs after Sweep shortened the vectors, when every row after a dropped one has moved down.
// Clearing and re-adding keeps each map value equal to its row index.
void CCameraList::RebuildIndex() {
    if (!m_bUseIndex) return;
    m_mapRow.clear();
    m_mapDevice.clear();
    for (size_t i = 0; i < m_vecCamera.size(); ++i) {
        if (IsDevice(i))
            m_mapDevice.emplace(m_vecDevice[i]->strEndpoint, static_cast<int>(i));
        else
            m_mapRow.emplace(KeyOf(m_vecCamera[i]), static_cast<int>(i));
    }
}

AddResult CCameraList::AddCamera(const CameraEntry& entry) {
    AddResult r;
    BusyGuard guard(*this);
    // A busy list returns the default result, ADD_DROPPED with row -1.
    if (!guard.Owned()) return r;
    bool bInserted = false;
    r.nRow = Merge(entry, bInserted);
    r.nResult = bInserted ? ADD_INSERTED : ADD_UPDATED;
    return r;
}

// A device row is matched by endpoint. A camera is matched against the saved m_curEntry, and only
// when the selection is not a device row.
bool CCameraList::IsSelected(size_t i) const {
    if (m_nCurSel < 0) return false;
    if (IsDevice(i)) return m_vecDevice[i]->strEndpoint == m_strCurEndpoint;
    return m_strCurEndpoint.empty() && SameCamera(m_vecCamera[i], m_curEntry);
}

// One pass that compacts the list in place: entry r moves to w, the number of entries
// kept so far, which is exactly the index it has in a walk that deletes one entry at a
// time. So every reported index and the selection's index are those of that walk, at
// linear cost however many rows go.
template <class Drop>
void CCameraList::Sweep(Drop bDrop, PruneResult& r) {
    // The caller already holds the flag, so a sweep always reports done.
    r.bDone = true;
    size_t w = 0;
    for (size_t i = 0; i < m_vecCamera.size(); ++i) {
        // nRow is w, not i: the index this row has once the earlier deletes are applied. Example:
        // with rows 0 to 3, dropping 1 and 2 reports delete 1 twice, and old row 3 ends at 1.
        const int nRow = static_cast<int>(w);
        if (bDrop(i)) {
            if (IsSelected(i)) {
                ClearSelection();
                r.bSelectionCleared = true;
            }
            // A selection above the deleted row shifts down by one, so selection 3 with a delete
            // at 1 becomes 2. After ClearSelection it is -1 and never shifts.
            if (nRow < m_nCurSel) --m_nCurSel;
            r.vecChanges.push_back({RowChange::kDelete, nRow});
            continue;
        }
        if (w != i) {
            m_vecCamera[w] = m_vecCamera[i];
            m_vecRows[w] = std::move(m_vecRows[i]);
            m_vecRowSource[w] = m_vecRowSource[i];
            m_vecHeardMs[w] = m_vecHeardMs[i];
            m_vecDevice[w] = std::move(m_vecDevice[i]);
        }
        CameraEntry& kept = m_vecCamera[w];
        // Texts are rebuilt only when the bytes they came from changed, so an unchanged row costs
        // one comparison.
        RowSource src(kept);
        if (!(m_vecRowSource[w] == src)) {
            if (RowIsCurrent(m_vecRows[w], kept)) {
                m_vecRowSource[w] = src;  // other bytes, same texts: the row stays
            } else {
                SetRow(w, kept);
                // A refresh carries the row's new index, which is valid after the deletes already
                // reported.
                r.vecChanges.push_back({RowChange::kRefresh, nRow});
            }
        }
        ++w;
    }
    // Only a shortened list is resized and reindexed. RowSource has no default constructor, so its
    // vector is erased instead of resized.
    if (w != m_vecCamera.size()) {
        m_vecCamera.resize(w);
        m_vecRows.resize(w);
        m_vecHeardMs.resize(w);
        m_vecDevice.resize(w);
        m_vecRowSource.erase(m_vecRowSource.begin() + static_cast<ptrdiff_t>(w),
                             m_vecRowSource.end());
        RebuildIndex();
    }
    // Covers a selection index left pointing at no row, when no dropped row matched it through
    // IsSelected.
    if (m_vecCamera.empty() && m_nCurSel >= 0) {
        ClearSelection();
        r.bSelectionCleared = true;
    }
}

PruneResult CCameraList::Prune() {
    PruneResult r;
    BusyGuard guard(*this);
    if (!guard.Owned()) return r;
    // The clock is read once, so every row is judged against the same instant.
    const uint64_t now = m_pfnClock();
    // Device rows go by the probes (DevicesProbed), never by this prune.
    Sweep(
        [&](size_t i) {
            CameraEntry& e = m_vecCamera[i];
            if (IsDevice(i)) return false;
            // A row goes only when it was unseen since the last prune and its last reply is at
            // least CAMERA_SILENT_MS old. Example: heard at 1000 and pruned at 6000 gives 5000 >=
            // 4000, so it is dropped. Every kept row has bSeen cleared and must be seen again.
            if (!e.bSeen && now - m_vecHeardMs[i] >= CAMERA_SILENT_MS) return true;
            e.bSeen = 0;
            return false;
        },
        r);
    return r;
}

AddResult CCameraList::AddDevice(const DeviceSighting& d) {
    AddResult r;
    BusyGuard guard(*this);
    // The endpoint is the row's only key, so an empty one is turned away with ADD_DROPPED, as a
    // busy list would be.
    if (!guard.Owned() || d.strEndpoint.empty()) return r;
    CameraEntry entry = DeviceEntry(d);
    const int nRow = FindDeviceRow(d.strEndpoint);
    if (nRow < 0) {
        r.nResult = ADD_INSERTED;
        // A new device starts as heard with no misses, so the next counted probe does not charge
        // it a miss.
        r.nRow = Append(entry, std::make_unique<DeviceState>(
                                   DeviceState{d.strEndpoint, d.strXAddr, true, 0}));
        return r;
    }
    DeviceState& state = *m_vecDevice[size_t(nRow)];
    CameraEntry& now = m_vecCamera[size_t(nRow)];
    // A Hello often names no address (the device is to be resolved): what an earlier
    // answer told stays.
    if (d.strIP.empty()) {
        std::memcpy(entry.params.szIP, now.params.szIP, sizeof entry.params.szIP);
        entry.params.nHttpPort = now.params.nHttpPort;
    } else {
        // The XAddr is replaced only together with an address, so an address-less Hello keeps both
        // the old address and the old XAddr.
        state.strXAddr = d.strXAddr;
    }
    now = entry;
    state.bHeard = true;
    state.nMissed = 0;
    m_vecHeardMs[size_t(nRow)] = m_pfnClock();
    r.nResult = ADD_UPDATED;
    r.nRow = nRow;
    return r;
}

PruneResult CCameraList::RemoveDevice(const std::string& strEndpoint) {
    PruneResult r;
    BusyGuard guard(*this);
    if (!guard.Owned()) return r;
    r.bDone = true;
    // An unknown endpoint returns done with no changes and skips the sweep. When the sweep does
    // run, it may also report refreshes of other rows.
    if (strEndpoint.empty() || FindDeviceRow(strEndpoint) < 0) return r;
    Sweep([&](size_t i) { return IsDevice(i) && m_vecDevice[i]->strEndpoint == strEndpoint; }, r);
    return r;
}

PruneResult CCameraList::DevicesProbed() {
    PruneResult r;
    BusyGuard guard(*this);
    if (!guard.Owned()) return r;
    r.bDone = true;
    const uint64_t now = m_pfnClock();
    // A probe within DEVICE_ANSWER_WINDOW_MS of the last counted one changes nothing. Example:
    // counted at 10000, a probe at 11000 is ignored and one at 11500 counts.
    if (m_bProbed && now - m_nProbeMs < DEVICE_ANSWER_WINDOW_MS) return r;
    m_bProbed = true;
    m_nProbeMs = now;
    Sweep(
        [&](size_t i) {
            if (!IsDevice(i)) return false;
            DeviceState& d = *m_vecDevice[i];
            // A device heard since the last counted probe drops back to zero misses, otherwise it
            // gains one, so it goes after DEVICE_MISSED_PROBES silent counted probes in a row.
            d.nMissed = d.bHeard ? 0 : d.nMissed + 1;
            d.bHeard = false;
            return d.nMissed >= DEVICE_MISSED_PROBES;
        },
        r);
    return r;
}

int CCameraList::Clear() {
    // Another adapter was picked: this must happen, so wait out a walker on the timer
    // thread (it holds the flag only for one walk) instead of giving up.
    while (!TryLock()) std::this_thread::yield();
    // The count is read under the flag, so it matches the rows removed below.
    int n = Count();
    m_vecCamera.clear();
    m_vecRows.clear();
    m_vecRowSource.clear();
    m_vecHeardMs.clear();
    m_vecDevice.clear();
    m_mapRow.clear();
    m_mapDevice.clear();
    // With m_bProbed reset, the first probe on the new adapter counts without waiting out the
    // answer window.
    m_bProbed = false;
    m_nCurSel = -1;
    m_curEntry = CameraEntry{};
    m_strCurEndpoint.clear();
    Unlock();
    return n;
}

bool CCameraList::Select(int nRow) {
    if (nRow < 0 || nRow >= Count()) {
        m_nCurSel = -1;
        m_curEntry = CameraEntry{};
        m_strCurEndpoint.clear();
        return false;
    }
    m_nCurSel = nRow;
    // Storing the entry and endpoint beside the index lets IsSelected recognise the same row after
    // Sweep moves it.
    m_curEntry = m_vecCamera[nRow];
    m_strCurEndpoint = EndpointOf(nRow);
    return true;
}

// IsSelected checks m_nCurSel first, so after this call it matches no row until Select runs again.
void CCameraList::ClearSelection() { m_nCurSel = -1; }

// Only m_vecRows changes here, not m_vecRowSource, because the entries' bytes are unchanged and
// only the texts they map to differ.
std::vector<RowChange> CCameraList::RetextRows() {
    std::vector<RowChange> changes;
    for (size_t i = 0; i < m_vecCamera.size(); ++i) {
        CameraRow now = MakeCameraRow(m_vecCamera[i]);
        if (now == m_vecRows[i]) continue;
        m_vecRows[i] = std::move(now);
        changes.push_back({RowChange::kRefresh, static_cast<int>(i)});
    }
    return changes;
}

int CCameraList::FindCameraByMac(std::wstring_view strMac, std::wstring& strIP, int& nPort) {
    BusyGuard guard(*this);
    if (!guard.Owned()) return 0;
    for (const CameraEntry& e : m_vecCamera) {
        // MacText is uppercase hex with colons, so a strMac in lowercase or another separator
        // style never matches.
        if (IsDeviceRow(e) || MacText(e.params.byMacAddr) != strMac) continue;
        strIP = std::wstring(TrimBlanks(zv::AnsiToWide(zv::FieldText(e.params.szIP))));
        nPort = e.params.nHttpPort;
        return 1;
    }
    return 0;
}

std::string ExportLine(int n, const CameraEntry& e) {
    return ExportLineOf(n, MakeCameraRow(e), RowMacText(e));
}

std::string ExportLineOf(int n, const CameraRow& row, std::wstring_view strMac) {
    std::wstring line;
    // Six columns are padded by PadRight to widths 8, 8, 20, 20, 8 and 20.
    line += PadRight(std::to_wstring(n), 8);
    line += PadRight(row.strMode, 8);
    line += PadRight(row.strName, 20);
    line += PadRight(row.strIP, 20);
    line += PadRight(row.strPort, 8);
    line += PadRight(std::wstring(strMac), 20);
    line += L"\r\n";
    std::string bytes = zv::WideToOem(line);
    // The line goes through a 512-byte zero-filled buffer and is written up to its
    // first zero byte.
    constexpr size_t kLineBuffer = 512;
    // Example: a 600-byte line is cut to 511 bytes and loses its CR LF, and a zero byte from the
    // conversion ends the line even earlier.
    if (bytes.size() > kLineBuffer - 1) bytes.resize(kLineBuffer - 1);
    return bytes.substr(0, bytes.find('\0'));
}

bool CCameraList::BuildExport(std::string& strOut) {
    BusyGuard guard(*this);
    if (!guard.Owned()) return false;
    strOut.clear();
    for (size_t i = 0; i < m_vecCamera.size(); ++i)
        strOut += ExportLine(static_cast<int>(i) + 1, m_vecCamera[i]);
    return true;
}

int CCameraList::ExportToFile(const std::string& strPath) {
    // The file is opened before the lock is tried, so a busy list leaves it created and empty.
    // Every path after a successful open closes it.
    FILE* f = std::fopen(strPath.c_str(), "w+b");
    if (f == nullptr) return EXPORT_OPEN_FAILED;
    std::string text;
    bool bBuilt = BuildExport(text);
    bool bWritten = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    bWritten = std::fclose(f) == 0 && bWritten;
    // A busy list is reported ahead of any write or close failure.
    if (!bBuilt) return EXPORT_BUSY;
    return bWritten ? EXPORT_OK : EXPORT_WRITE_FAILED;
}
