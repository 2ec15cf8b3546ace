// Several upgrade jobs at once over one search session: a pool of at most nParallel
// running jobs, started in list order as earlier ones end.
#pragma once
#include <string>
#include <vector>

#include "app/search_session.h"
#include "cli/upgrade_run.h"
#include "upgrade/upgrade_types.h"

struct BatchJob {
    std::wstring strMac;
    CameraEntry entry{};
    UpgradeTask task{};
    bool bFound = false;  // false: the search never listed the camera
};

// Runs the jobs and prints "MAC IP result" per camera, in the given order, at the end.
// EXIT_DONE when every job finished with status 38; EXIT_FAILED when a found camera's job
// did not; else EXIT_NOT_FOUND when a camera was never listed.
int RunBatch(CSearchSession& session, std::vector<BatchJob>& jobs, int nParallel,
             CConfirmOnce& confirm, const std::wstring& strUser, const std::wstring& strPwd);
