#include "integration/finish_run.h"

#include "container/block_loader.h"
#include "container/data_stream.h"
#include "container/download.h"
#include "engine/install_run.h"
#include "engine/placement.h"
#include "engine/programs.h"
#include "integration/file_patches.h"
#include "integration/registry_ini.h"
#include "model/macros.h"
#include "startup/run_state.h"
#include "wizard/sequencer/sequencer.h"

void FinishInstallRun() {
    if (Run.RunError != 0 || !RunActive)
        DiscardPendingFiles();
    else
        CommitPendingFiles();
    CloseDataStream();
    CloseDownloadConnection();
    if (Run.RunError == 0) {
        // The uninstall log, shortcuts, uninstall registration and the remembered folder come
        // with the system-integration work.
        if (!Data.presetFlag) {
            RemoveBackslash(Run.currentFolder);
            ApplyIniList();
            ApplyRegistryList();
            ApplyFilePatches();
            AddBackslash(Run.currentFolder);
        }
        RunStagePrograms(1, StageAllEntries, false);
    }
    if (Data.presetPage == kNoPresetPage) SeekPage(PageFinish);
    RunActive = false;
}
