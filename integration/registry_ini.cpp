#include "integration/registry_ini.h"

#include <stdlib.h>
#include <string.h>

#include "base/files.h"
#include "engine/destinations.h"
#include "integration/list_support.h"
#include "model/messages.h"
#include "base/run_state.h"

namespace {

// True when the value exists with non-empty data: a string with a first character, a number
// (`number`) other than 0. Data longer than the 4 bytes looked at counts as present.
bool ValuePresent(HKEY root, const char* path, const char* name, bool number) {
    HKEY key;
    if (RegOpenKeyExA(root, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    uint32_t data = 0;
    DWORD size = sizeof data;
    LONG status = RegQueryValueExA(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(&data), &size);
    RegCloseKey(key);
    if (status == ERROR_MORE_DATA) return true;
    return status == ERROR_SUCCESS && (number ? data != 0 : (data & 0xFF) != 0);
}

}  // namespace

void ApplyIniList() {
    ListCursor cursor;
    ListRecord r;
    StartCurrentList(ListIni, &cursor);
    while (NextListRecord(&cursor, ListIni, &r)) {
        ResolveFileReference(r.strings[0]);
        const char* file = Run.TargetPath;
        char present[20];
        if ((r.head[0] & IniOnlyIfAbsent) &&
            GetPrivateProfileStringA(r.strings[1], r.strings[2], "", present, sizeof present, file))
            continue;
        char* value = ExpandedText(r.strings[3]);
        if (!value) continue;
        WritePrivateProfileStringA(r.strings[1], r.strings[2], value, file);
        WritePrivateProfileStringA(nullptr, nullptr, nullptr, file);  // writes the system's cache out
        BufferFree(&value);
    }
}

void ApplyRegistryList() {
    ListCursor cursor;
    ListRecord r;
    StartCurrentList(ListRegistry, &cursor);
    while (NextListRecord(&cursor, ListRegistry, &r)) {
        const RegistryRecordHead& head = *reinterpret_cast<const RegistryRecordHead*>(r.head);
        HKEY root = RootKeyFromIndex(head.root);
        const char* path = r.strings[0];
        const char* name = r.strings[1];
        HKEY key;
        if (head.flags & RegistryDelete) {
            if (name[0]) {
                if (RegOpenKeyA(root, path, &key) == ERROR_SUCCESS) {
                    RegDeleteValueA(key, name);
                    RegCloseKey(key);
                }
            } else if (Run.isNT || !path[0]) {
                // NT's RegDeleteKeyA refuses a key with sub-keys. On 9x it removes them too, but an
                // empty path would name the root key itself there: DeleteKeyTree refuses that.
                DeleteKeyTree(root, path);
            } else {
                RegDeleteKeyA(root, path);
            }
            continue;
        }
        bool isNumber = head.flags & RegistryNumber;
        if ((head.flags & RegistryOnlyIfAbsent) && ValuePresent(root, path, name, isNumber)) continue;
        char* data = ExpandedText(r.strings[2]);
        if (!data) continue;
        // A number is the text read as a signed decimal: leading white space and one sign, then
        // digits up to the first other character; no digits give 0.
        DWORD number = atoi(data);
        if (RegCreateKeyA(root, path, &key) == ERROR_SUCCESS) {
            RegSetValueExA(key, name, 0, isNumber ? REG_DWORD : REG_SZ,
                           isNumber ? reinterpret_cast<BYTE*>(&number) : reinterpret_cast<BYTE*>(data),
                           isNumber ? sizeof number : lstrlenA(data) + 1);
            RegCloseKey(key);
        }
        BufferFree(&data);
    }
}

LONG DeleteKeyTree(HKEY root, const char* path) {
    if (!path || !path[0]) return ERROR_BADKEY;
    HKEY key;
    LONG status = RegOpenKeyExA(root, path, 0, DELETE | KEY_ENUMERATE_SUB_KEYS, &key);
    if (status != ERROR_SUCCESS) return status;
    char name[1024];
    for (;;) {
        DWORD length = sizeof name;
        status = RegEnumKeyExA(key, 0, name, &length, nullptr, nullptr, nullptr, nullptr);
        if (status == ERROR_NO_MORE_ITEMS) break;
        if (status == ERROR_SUCCESS) status = DeleteKeyTree(key, name);
        if (status != ERROR_SUCCESS) {
            RegCloseKey(key);
            return status;
        }
    }
    status = RegDeleteKeyA(root, path);
    RegCloseKey(key);
    return status;
}
