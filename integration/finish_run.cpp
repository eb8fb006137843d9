#include "integration/finish_run.h"

#include "container/block_loader.h"
#include "container/data_stream.h"
#include "container/download.h"
#include "engine/install_run.h"
#include "engine/placement.h"
#include "engine/programs.h"
#include "engine/run_journal.h"
#include "integration/file_patches.h"
#include "integration/list_support.h"
#include "integration/registry_ini.h"
#include "integration/shortcuts.h"
#include "integration/uninstall_log.h"
#include "integration/upgrade.h"
#include "model/language_pack.h"
#include "model/macros.h"
#include "model/messages.h"
#include "base/run_log.h"
#include "base/run_failure.h"
#include "base/run_state.h"

namespace {

// Remembers the install folder (without its trailing backslash) where the next run's
// previous-folder lookup reads it back.
void RememberInstallFolder() {
    const LanguagePack* pack = CurrentPack;
    const char* folder = Run.currentFolder;
    if ((pack->PackFlags & SaveFolderToRegistry) && pack->FolderRegKey) {
        // With root index 4 the value holds "hklmName\hkcuName"; the stored text stays as it is.
        char names[kPathSize];
        lstrcpynA(names, pack->FolderRegValue ? pack->FolderRegValue : "", kPathSize);
        const char* userName = names;
        bool userFallback = pack->FolderRegRoot == RootLocalMachineThenUser;
        for (char* p = names; userFallback && *p; p = CharNextA(p)) {
            if (*p == '\\') {
                *p = 0;
                userName = p + 1;
                break;
            }
        }
        const BYTE* data = reinterpret_cast<const BYTE*>(folder);
        DWORD size = lstrlenA(folder) + 1;
        HKEY key;
        if (RegCreateKeyExA(RootKeyFromIndex(pack->FolderRegRoot), pack->FolderRegKey, 0, nullptr,
                            REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key,
                            nullptr) == ERROR_SUCCESS) {
            RegSetValueExA(key, names, 0, REG_SZ, data, size);
            RegCloseKey(key);
        } else if (userFallback &&
                   RegCreateKeyA(HKEY_CURRENT_USER, pack->FolderRegKey, &key) == ERROR_SUCCESS) {
            RegSetValueExA(key, userName, 0, REG_SZ, data, size);
            RegCloseKey(key);
        }
    }
    if ((pack->PackFlags & SaveFolderToIni) && pack->FolderIniFile && pack->FolderIniSection &&
        pack->FolderIniKey) {
        WritePrivateProfileStringA(pack->FolderIniSection, pack->FolderIniKey, folder, pack->FolderIniFile);
        // Flushes the system's cache of the file (9x writes INI files lazily).
        WritePrivateProfileStringA(nullptr, nullptr, nullptr, pack->FolderIniFile);
    }
}

}  // namespace

void FinishInstallRun() {
    if (Failure.RunError != 0 || !RunActive)
        DiscardPendingFiles();
    else
        CommitPendingFiles();
    CloseDataStream();
    CloseDownloadConnection();
    // Nothing after this point fails the run: with rollback its changes are made final here (the
    // lists, links and the log below are written only for a run that got this far), or undone.
    if (Failure.RunError == 0 && RunActive) CommitJournal(&Journal);
    if (Failure.RunError != 0 || !RunActive) RollBackInstallRun();
    // A run that was aborted (RunActive cleared) records nothing, like one that failed.
    if (Failure.RunError == 0 && RunActive) {
        CompleteUpgrade();
        if (Run.UninstallerPath[0]) {
            WriteUninstallLog(PendingUninstaller[0] ? PendingUninstaller : Run.UninstallerPath);
            PlacePendingUninstaller();
        } else {
            CreateShortcuts(INVALID_HANDLE_VALUE);
        }
        if (!Data.presetFlag) {
            RemoveBackslash(Run.currentFolder);
            RememberInstallFolder();
            ApplyIniList();
            ApplyRegistryList();
            ApplyFilePatches();
            ListCursor lists[3];
            for (int k = ListIni; k <= ListPatches; ++k) StartCurrentList(SystemList(k), &lists[k]);
            LogLine("lists applied: %u INI, %u registry, %u file patch records", lists[ListIni].left,
                    lists[ListRegistry].left, lists[ListPatches].left);
            AddBackslash(Run.currentFolder);
        }
        RunStagePrograms(1, StageAllEntries, false);
    }
    DiscardPendingUninstaller();  // the run failed: the earlier uninstaller stays as it was
    RunActive = false;
}
