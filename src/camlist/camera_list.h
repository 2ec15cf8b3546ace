// The camera list: the cameras that answer on the chosen adapter's network, in row order
// (entry i is row i), with the texts each row shows, the selection, and the busy flag
// that keeps the list's walkers out of each other. Beside our cameras it lists the
// devices found by WS-Discovery (ONVIF cameras of other makers, PCs, printers): one row
// each, keyed by endpoint address, so that every address in use on the segment is seen.
//
// A list view mirrors it: every call that changes rows reports the row changes in the
// order they happened (insert, delete, refresh at an index valid at that moment), so a
// view that applies them in order always shows exactly Rows().
//
// Threads: everything runs on the UI thread except FindCameraByMac, which an upgrade
// page's timer thread may call at any time. m_bBusy is a try-lock: a walker that finds
// it taken gives up at once (a found camera is dropped, a prune skipped).
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/clock.h"
#include "discovery/camera_types.h"

// What a row is. Device rows carry their kind in nMode, past every mode class, so that
// every walker of Cameras() can tell them from our cameras.
enum class RowKind { kVendor, kOnvif, kDevice };
constexpr int32_t MODE_ONVIF_DEVICE = 100;
constexpr int32_t MODE_OTHER_DEVICE = 101;
RowKind KindOf(const CameraEntry& e);
inline bool IsDeviceRow(const CameraEntry& e) { return KindOf(e) != RowKind::kVendor; }
// "vendor", "onvif" or "device": the kind as scripts read it.
const char* KindName(RowKind nKind);

// A device as a ProbeMatch or a Hello describes it.
struct DeviceSighting {
    std::string strEndpoint;  // its endpoint address ("urn:uuid:..."): the row's key
    RowKind nKind = RowKind::kDevice;
    std::string strName;   // UTF-8, from the name scope
    std::string strIP;     // from the first IPv4 http:// XAddr; "" when there is none
    uint16_t nPort = 0;    // that XAddr's port
    std::string strMac;    // the MAC scope's text; "" when the device gives none
    std::string strXAddr;  // that XAddr
};
// The entry a device row holds: name, address, port, MAC (when the scope reads as one).
CameraEntry DeviceEntry(const DeviceSighting& d);
// The 12 hex digits of a MAC text, separated by ':', '-', '.' or nothing; false otherwise.
bool ReadMacText(std::string_view text, uint8_t (&byMac)[6]);

// A device that answered none of the last two probes is dropped when the next goes out.
constexpr int DEVICE_MISSED_PROBES = 2;
// A probe sent this soon after the last one counts as the same probe: answers to the
// last may still be on their way (a device waits up to 500 ms before it answers).
constexpr uint64_t DEVICE_ANSWER_WINDOW_MS = 1500;

// The texts one row shows: mode letter (a device's kind text), name, address, port.
struct CameraRow {
    std::wstring strMode;
    std::wstring strName;
    std::wstring strIP;
    std::wstring strPort;
    bool operator==(const CameraRow&) const = default;
};

struct RowChange {
    enum Kind { kInsert, kDelete, kRefresh };
    Kind nKind;
    int nRow;
    bool operator==(const RowChange&) const = default;
};

// Results of AddCamera.
constexpr int ADD_DROPPED = 0;   // the list was busy; the camera's next reply adds it
constexpr int ADD_UPDATED = 1;   // an existing entry was overwritten; no row changed
constexpr int ADD_INSERTED = 2;  // a new row at the end

struct AddResult {
    int nResult = ADD_DROPPED;
    int nRow = -1;  // the entry's row; -1 when dropped
    // Clear the selection when the list has no rows after the add; a merge always leaves
    // one, so this stays false, but the window checks it as it checks a prune's.
    bool bSelectionCleared = false;
};

// A camera that answered this recently is never pruned, however close the prunes come
// (Find pressed again and again while replies are still arriving).
constexpr uint64_t CAMERA_SILENT_MS = 4000;

struct PruneResult {
    bool bDone = false;  // false: the list was busy and nothing changed
    std::vector<RowChange> vecChanges;
    // The selected camera was dropped (or the list became empty): the pages get no
    // camera and One Key Set and Apply are disabled.
    bool bSelectionCleared = false;
};

// Export results.
constexpr int EXPORT_OK = 1;
constexpr int EXPORT_OPEN_FAILED = 0;
constexpr int EXPORT_BUSY = 2;          // the file was created and left empty
constexpr int EXPORT_WRITE_FAILED = 3;  // the file is incomplete

class CCameraList {
public:
    // bUseIndex false merges by walking the whole list (the reference the index must
    // match; benchmarks compare both). pfnClock: milliseconds, for the reply times.
    explicit CCameraList(bool bUseIndex = true, uint64_t (*pfnClock)() = zv::TickCount64);

    // Merges a found camera unless the list is busy.
    AddResult AddCamera(const CameraEntry& entry);
    // Drops the cameras not seen since the last prune, unless they answered within the
    // last CAMERA_SILENT_MS, and refreshes rows whose texts changed; keeps m_nCurSel
    // naming the same camera.
    PruneResult Prune();
    // Merges a device's ProbeMatch or Hello unless the list is busy (like AddCamera; the
    // row's texts follow at the next prune or probe).
    AddResult AddDevice(const DeviceSighting& d);
    // A Bye: the device's row goes at once. bDone false: the list was busy.
    PruneResult RemoveDevice(const std::string& strEndpoint);
    // The language changed: every row whose texts read otherwise now (a device's kind) is
    // made again; the refreshes in row order. UI thread (rows are read there only).
    std::vector<RowChange> RetextRows();
    // A probe went out: a device row silent since the probe before counts one miss, and
    // goes at DEVICE_MISSED_PROBES misses. Our cameras are untouched.
    PruneResult DevicesProbed();
    // The endpoint address and XAddr of row nRow ("" for our cameras).
    const std::string& EndpointOf(int nRow) const;
    const std::string& XAddrOf(int nRow) const;

    // Empties the list and the selection (another adapter was picked). Waits for a
    // walker on another thread to finish instead of giving up. Returns the row count
    // that was deleted (the view deletes all its rows).
    int Clear();

    // A click on row nRow (-1: none): selects it, or clears the selection. Returns
    // whether a row is now selected (for a device row the caller keeps the camera
    // commands disabled).
    bool Select(int nRow);
    // m_nCurSel -1; m_curEntry is kept (the prune compares against it).
    void ClearSelection();

    // 1 with the address (ANSI-decoded, trimmed) and port of the first camera whose MAC
    // text ("%02X:..:%02X") equals strMac exactly; 0 when none matches or the list is busy.
    // Device rows are never found: no request of ours goes to them.
    int FindCameraByMac(std::wstring_view strMac, std::wstring& strIP, int& nPort);

    // The export lines of every entry, in row order; false (and nothing) when busy.
    bool BuildExport(std::string& strOut);
    // Creates or truncates strPath and writes the export lines to it.
    int ExportToFile(const std::string& strPath);

    int Count() const { return static_cast<int>(m_vecCamera.size()); }
    const std::vector<CameraEntry>& Cameras() const { return m_vecCamera; }
    const std::vector<CameraRow>& Rows() const { return m_vecRows; }
    int CurSel() const { return m_nCurSel; }
    const CameraEntry& CurEntry() const { return m_curEntry; }

    // The try-lock every walker takes (also for callers such as Find and Export).
    bool TryLock() { return !m_bBusy.test_and_set(std::memory_order_acquire); }
    void Unlock() { m_bBusy.clear(std::memory_order_release); }

    std::vector<CameraEntry> m_vecCamera;
    CameraEntry m_curEntry{};
    int32_t m_nCurSel = -1;

private:
    struct Key {
        uint8_t byMac[6];
        std::string strIP;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key& k) const;
    };
    static Key KeyOf(const CameraEntry& e);

    // What a device row knows beyond its entry; our cameras have none (a null pointer
    // keeps their rows as cheap to move as before).
    struct DeviceState {
        std::string strEndpoint;
        std::string strXAddr;
        bool bHeard = true;  // answered since the last counted probe
        int nMissed = 0;     // counted probes in a row it did not answer
    };

    // Merge without the lock: returns the row and whether it was inserted.
    int Merge(const CameraEntry& entry, bool& bInserted);
    int Append(const CameraEntry& entry, std::unique_ptr<DeviceState> device);
    bool IsDevice(size_t i) const { return m_vecDevice[i] != nullptr; }
    int FindRow(const CameraEntry& entry) const;
    int FindDeviceRow(const std::string& strEndpoint) const;
    void RebuildIndex();
    bool IsSelected(size_t i) const;
    // Compacts the list in one pass, dropping the rows bDrop(i) picks and refreshing the
    // texts of the rows kept; the caller holds the busy flag.
    template <class Drop>
    void Sweep(Drop bDrop, PruneResult& r);

    // The bytes each row's texts were made from: equal bytes make equal texts, so the
    // prune compares texts only for rows whose entry bytes changed.
    struct RowSource {
        char szName[sizeof(CameraParams::szName)];
        char szIP[sizeof(CameraParams::szIP)];
        uint16_t nPort;
        int32_t nMode;
        explicit RowSource(const CameraEntry& e);
        bool operator==(const RowSource&) const;
    };
    void SetRow(size_t i, const CameraEntry& e);

    std::vector<CameraRow> m_vecRows;
    std::vector<RowSource> m_vecRowSource;
    std::vector<uint64_t> m_vecHeardMs;  // when each entry's camera last answered
    std::vector<std::unique_ptr<DeviceState>> m_vecDevice;
    std::string m_strCurEndpoint;  // the selected device row's key; "" for a camera
    uint64_t m_nProbeMs = 0;       // when the last counted probe went out
    bool m_bProbed = false;
    uint64_t (*m_pfnClock)();
    std::unordered_map<Key, int, KeyHash> m_mapRow;  // our cameras only
    std::unordered_map<std::string, int> m_mapDevice;  // device rows by endpoint
    bool m_bUseIndex;
    std::atomic_flag m_bBusy = ATOMIC_FLAG_INIT;
};

// The row texts of an entry (a device row shows its kind text as its mode).
CameraRow MakeCameraRow(const CameraEntry& e);
// "%02X:%02X:%02X:%02X:%02X:%02X" of the MAC bytes.
std::wstring MacText(const uint8_t (&byMac)[6]);
// The MAC a row shows: MacText, or "" for a device that gave none.
std::wstring RowMacText(const CameraEntry& e);
// The export line of entry e numbered n, in the OEM code page, ended by CR LF.
std::string ExportLine(int n, const CameraEntry& e);
// The same line from row texts a caller may have changed (the CLI makes them terminal-safe).
std::string ExportLineOf(int n, const CameraRow& row, std::wstring_view strMac);
// String 115 followed by n (in English "Count:3").
std::wstring CountText(int n);
