// The General page without a toolkit: what its fields show for a camera, which of them the
// user edited, what Apply reads back and which values it refuses (with a message, never
// clamped or cut). A front end implements IGeneralView over its own controls.
#pragma once
#include <optional>
#include <string>

#include "camlist/camera_list.h"
#include "camlist/onekey_plan.h"
#include "discovery/camera_types.h"

// The values the user can change, in the order of their controls.
enum GeneralField {
    kGenName,
    kGenPort,
    kGenMode,
    kGenIP,
    kGenMask,
    kGenGateway,
    kGenDns1,
    kGenDns2,
    kGenFieldCount
};

// What the page's editable controls hold. nMode: 0 fixed, 1 DHCP, -1 no selection.
struct GeneralValues {
    std::wstring strName;
    std::wstring strPort;
    int nMode = -1;
    std::wstring strAddr[5];  // IP, mask, gateway, primary DNS, secondary DNS

    bool operator==(const GeneralValues&) const = default;
};

class IGeneralView {
public:
    virtual ~IGeneralView() = default;
    virtual void SetValues(const GeneralValues& v) = 0;
    virtual GeneralValues Values() const = 0;
    // The read-only fields: UID and the camera's web address.
    virtual void SetInfo(const std::wstring& strUid, const std::wstring& strWeb) = 0;
    // Every control of the page (a camera is shown, or none).
    virtual void EnablePage(bool bEnable) = 0;
    virtual void EnableAddressFields(bool bEnable) = 0;
    // A device of another maker is shown: name, port and addresses can be read and copied
    // but take no typing, the mode list and the port arrows are off (the web address and
    // Open stay). False again for a camera of ours or none.
    virtual void SetReadOnly(bool bReadOnly) = 0;
    // A field that differs from what the camera reported is marked as edited.
    virtual void MarkEdited(GeneralField field, bool bEdited) = 0;
};

class CGeneralModel {
public:
    explicit CGeneralModel(IGeneralView& view) : m_view(view) {}

    // Fills the page from a camera, or clears and disables it (null).
    void ShowCamera(const CameraParams* pParams);
    // The selected row: a camera of ours as ShowCamera; a device found by WS-Discovery
    // shows what is known of it, read only (nothing of ours is ever sent to it).
    void ShowRow(const CameraEntry* pEntry);
    bool ReadOnly() const { return m_bReadOnly; }
    // The shown camera reported again: the page follows it unless the user edited it.
    void CameraRefreshed(const CameraParams& params);
    // One Key Set: its planned addresses shown (they count as edits), or the camera's own
    // again when it was cancelled.
    void ShowPlannedAddresses(const OneKeyPlan& plan);
    void RestoreAddresses();
    // The view's controls changed (typing, the mode list): address fields follow the mode,
    // edited marks follow the values.
    void OnEdited();

    // Apply: the edited values checked and written into params (fields not edited keep
    // what params holds: the camera's own bytes). False with strWhy when a value is
    // refused; params is then unchanged. bStale: edited while the camera's values
    // changed since they were shown.
    bool Read(CameraParams& params, std::wstring& strWhy, bool& bStale) const;
    // The edited values written as they are, without the checks (a port that is not a
    // number 1-65535 keeps the camera's own).
    void WriteEdits(CameraParams& params) const;

    bool Edited() const;
    bool IsEdited(GeneralField field) const;
    const CameraParams* Shown() const { return m_shown ? &*m_shown : nullptr; }

    // The port text one arrow press gives: stepped by nDelta (+1/-1; others keep it),
    // always within 1-65535.
    static std::wstring StepPort(std::wstring_view strPort, int nDelta);
    // What the page shows for a camera. A port of 0 (a device that named none) shows as
    // no port: the web address is then the address alone.
    static GeneralValues ValuesOf(const CameraParams& params);
    static std::wstring WebAddressOf(const CameraParams& params);

private:
    bool CheckEdits(const GeneralValues& v, const CameraParams& base, std::wstring& strWhy) const;
    void Fill(const CameraParams& params);
    void Clear();
    GeneralValues ShownValuesOf(const CameraParams& params) const;
    void UpdateMarks();

    IGeneralView& m_view;
    std::optional<CameraParams> m_shown;   // the values the fields were filled from
    std::optional<CameraParams> m_latest;  // the camera's newest values
    GeneralValues m_shownValues;
    bool m_bReadOnly = false;
};
