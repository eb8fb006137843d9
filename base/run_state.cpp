#include "base/run_state.h"

RunState Run;

namespace {
const char kRunOnceKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce";
}

HKEY OpenRunOnceKey(bool userOnly) {
    HKEY key;
    if ((!userOnly && RegCreateKeyExA(HKEY_LOCAL_MACHINE, kRunOnceKey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                                      KEY_ALL_ACCESS, nullptr, &key, nullptr) == ERROR_SUCCESS) ||
        RegCreateKeyA(HKEY_CURRENT_USER, kRunOnceKey, &key) == ERROR_SUCCESS)
        return key;
    return nullptr;
}

bool NextRunOnceName(HKEY key, char* name) {
    while (Run.RunOnceCounter < 100) {
        wsprintfA(name, "QZLaunch%03u", Run.RunOnceCounter++);
        // Asked without a buffer, so that a long value of that name counts as taken too.
        if (RegQueryValueExA(key, name, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) return true;
    }
    return false;
}
