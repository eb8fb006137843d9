// Loads the install data of one file and exits with LoadInstallData's result, so that a test can
// watch for a loader that never finishes without stopping its own process.
//   load_child.exe PATH [after-restart]
#include <windows.h>

#include "container/block_loader.h"
#include "startup/install_data_start.h"
#include "base/run_state.h"
#include "startup/startup.h"

int main(int argc, char** argv) {
    if (argc < 2 || StartUp() != StartUpGoOn) return 2;
    lstrcpynA(Run.sourcePath, argv[1], kPathSize);
    Run.restartLanguage = argc > 2 ? 1 : 0;
    int result = OpenInstallData();
    CloseInstallData();
    ShutDown();
    return result;
}
