#include "startup/install_data_start.h"

#include "base/run_state.h"
#include "container/block_loader.h"
#include "engine/language_selection.h"
#include "model/messages.h"
#include "startup/previous_folder.h"

int OpenInstallData() {
    int result = LoadInstallData();
    if (result == LoadFailed) return 0;
    // Each lookup starts from the folder the previous language ended with.
    for (int k = 0; k < Data.languageCount; ++k) {
        LookUpPreviousFolder(&Data.slots[k].pack);
        lstrcpynA(Data.slots[k].installFolder, Run.currentFolder, kPathSize);
    }
    SelectLanguage(Data.presetLanguage);
    if (result == LoadUsable) return 1;
    if (GetText(TextsMessages, MsgInvalidData)[0])
        ShowMessage(MsgInvalidData, nullptr, MB_OK | MB_ICONINFORMATION);
    return 0;
}

void CloseInstallData() {
    ForgetLanguage();
    FreeInstallData();
}
