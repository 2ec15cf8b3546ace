// The control tables of the camera pages and the login prompt: the General page
// (template 129), the Others page (130) and the login dialog (131).
#pragma once
#include "app/dialog_schema.h"

extern const DlgTemplate kGeneralPageTemplate;
extern const DlgTemplate kOthersPageTemplate;
extern const DlgTemplate kLoginDlgTemplate;

// General page control ids the page's code names.
enum : int {
    kIdGenName = 1025,
    kIdGenWebAddr = 1026,
    kIdGenUid = 1027,
    kIdGenPortSpin = 1028,
    kIdGenPort = 1029,
    kIdGenNetwork = 1030,
    kIdGenIP = 1031,  // 1031-1035: IP, mask, gateway, primary and secondary DNS
    kIdGenOpen = 1036,
    kIdGenCustom = 1023,
};

// Others page.
enum : int {
    kIdOthVersion = 1046,
    kIdOthMac = 1047,
    kIdOthDdns = 1048,
    kIdOthManualUpgrade = 1054
};

// Login dialog.
enum : int { kIdLoginOk = 1, kIdLoginCancel = 2, kIdLoginAccount = 1055, kIdLoginPassword = 1056 };
