// A self-registering component for the registration tests. DllRegisterServer adds one to the
// number under HKCU\Software\Tovra Tests\Components named by the DLL's own full path;
// DllUnregisterServer deletes that value. A test thus sees which file was registered, how often,
// and that an old file was unregistered.
//
// Its file name chooses a fault: a name containing "fails" makes DllRegisterServer report E_FAIL
// without registering, one containing "faults" makes it write to address 0 after registering.
#include <windows.h>

namespace {

HINSTANCE self;
const char kKey[] = "Software\\Tovra Tests\\Components";

bool NameHas(const char* path, const char* word) {
    char lower[MAX_PATH];
    lstrcpynA(lower, path, MAX_PATH);
    CharLowerA(lower);
    const char* name = lower;
    for (const char* p = lower; *p; ++p)
        if (*p == '\\') name = p + 1;
    int length = lstrlenA(word);
    for (const char* p = name; *p; ++p)
        if (CompareStringA(LOCALE_SYSTEM_DEFAULT, 0, p, length, word, length) == CSTR_EQUAL) return true;
    return false;
}

}  // namespace

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) self = instance;
    return TRUE;
}

extern "C" __declspec(dllexport) HRESULT WINAPI DllRegisterServer() {
    char path[MAX_PATH];
    if (!GetModuleFileNameA(self, path, MAX_PATH)) return E_FAIL;
    if (NameHas(path, "fails")) return E_FAIL;
    HKEY key;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
        return E_FAIL;
    DWORD count = 0, size = sizeof count;
    RegQueryValueExA(key, path, nullptr, nullptr, reinterpret_cast<BYTE*>(&count), &size);
    ++count;
    RegSetValueExA(key, path, 0, REG_DWORD, reinterpret_cast<BYTE*>(&count), sizeof count);
    RegCloseKey(key);
    if (NameHas(path, "faults")) *static_cast<volatile int*>(nullptr) = 1;
    return S_OK;
}

extern "C" __declspec(dllexport) HRESULT WINAPI DllUnregisterServer() {
    char path[MAX_PATH];
    if (!GetModuleFileNameA(self, path, MAX_PATH)) return E_FAIL;
    HKEY key;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kKey, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return S_OK;
    RegDeleteValueA(key, path);
    RegCloseKey(key);
    return S_OK;
}
