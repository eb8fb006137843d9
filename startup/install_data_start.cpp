#include "startup/install_data_start.h"

#include "base/run_state.h"
#include "base/system_libraries.h"
#include "container/block_loader.h"
#include "engine/language_selection.h"
#include "model/messages.h"
#include "startup/previous_folder.h"

namespace {

// With the automatic language, the user's interface language when the setup offers it: the same
// language identifier first, else the same primary language, else the first language. A StartPreset
// or the language of a run before a restart has chosen already.
int StartLanguage() {
    if (Data.presetFlag || Run.restartLanguage || !(Data.setupOptions & SetupAutoLanguage))
        return Data.presetLanguage;
    // Systems before Windows 2000 have only the user's locale.
    LANGID user =
        System.getUserDefaultUILanguage ? System.getUserDefaultUILanguage() : GetUserDefaultLangID();
    int primary = -1;
    for (int k = 0; k < Data.languageCount; ++k) {
        LANGID id = reinterpret_cast<const LanguagePackHeader*>(Data.slots[k].packRecord)->languageId;
        if (!id) continue;
        if (id == user) return k;
        if (primary < 0 && PRIMARYLANGID(id) == PRIMARYLANGID(user)) primary = k;
    }
    return primary < 0 ? 0 : primary;
}

}  // namespace

int OpenInstallData() {
    int result = LoadInstallData();
    if (result == LoadFailed) return 0;
    // Each lookup starts from the folder the previous language ended with.
    for (int k = 0; k < Data.languageCount; ++k) {
        LookUpPreviousFolder(&Data.slots[k].pack);
        lstrcpynA(Data.slots[k].installFolder, Run.currentFolder, kPathSize);
    }
    SelectLanguage(StartLanguage());
    if (result == LoadUsable) return 1;
    if (GetText(TextsMessages, MsgInvalidData)[0])
        ShowMessage(MsgInvalidData, nullptr, MB_OK | MB_ICONINFORMATION);
    return 0;
}

void CloseInstallData() {
    ForgetLanguage();
    FreeInstallData();
}
