// The calls into a component and the font registration, apart from the rest of the registration
// so that the uninstaller links them without the install run.
#include <windows.h>

#include "base/files.h"
#include "engine/destinations.h"
#include "engine/font_name.h"
#include "engine/registration.h"
#include "base/run_state.h"

// A component's entry point runs behind an exception frame of its own, so that a fault inside a
// foreign library does not end the setup. GCC has no __try: the frame is linked into the
// thread's chain at fs:[0] by hand, and the handler resumes after the call with the caller's
// frame. CallGuarded saves ebx, esi and edi itself, as the call may have left them changed.
// Windows accepts the handler because the image has no SafeSEH table (no load configuration).
extern "C" {
void CallGuarded(FARPROC function);
extern char GuardResume[];
EXCEPTION_DISPOSITION __cdecl GuardHandler(EXCEPTION_RECORD* record, void* frame, CONTEXT* context, void*) {
    const DWORD kUnwinding = 2 | 4;  // EXCEPTION_UNWINDING, EXCEPTION_EXIT_UNWIND
    if (record->ExceptionFlags & kUnwinding) return ExceptionContinueSearch;
    // The frame record lies 20 bytes below CallGuarded's ebp (saved ebx, esi, edi, handler).
    context->Eip = DWORD(GuardResume);
    context->Esp = DWORD(frame);
    context->Ebp = DWORD(frame) + 20;
    return ExceptionContinueExecution;
}
}

asm(R"(
    .text
    .globl _CallGuarded
    .globl _GuardResume
_CallGuarded:
    pushl %ebp
    movl %esp, %ebp
    pushl %ebx
    pushl %esi
    pushl %edi
    pushl $_GuardHandler
    pushl %fs:0
    movl %esp, %fs:0
    call *8(%ebp)
_GuardResume:
    leal -20(%ebp), %esp
    popl %fs:0
    addl $4, %esp
    popl %edi
    popl %esi
    popl %ebx
    popl %ebp
    ret
)");

namespace {

// The Fonts key of the NT family has " NT" after "Windows".
const char kFontsKey[] = "Software\\Microsoft\\Windows%s\\CurrentVersion\\Fonts";
const char kTrueType[] = " (TrueType)";

// Only a full path reaches the loader: a bare name would go through the DLL search.
HMODULE LoadComponent(const char* path) {
    bool full = (path[0] && path[1] == ':' && path[2] == '\\') || (path[0] == '\\' && path[1] == '\\');
    // The library's own folder comes first for the libraries it imports in turn.
    return full ? LoadLibraryExA(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH) : nullptr;
}

void ChangeFont(const char* path, bool install) {
    char name[kFontValueNameSize];
    HKEY key = OpenFontValue(path, name, KEY_SET_VALUE);
    if (install)
        AddFontResourceA(path);
    else
        RemoveFontResourceA(path);
    if (key) {
        if (install) {
            const char* file = NamePart(path);
            RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(file), lstrlenA(file) + 1);
        } else {
            RegDeleteValueA(key, name);
        }
        RegCloseKey(key);
    }
    SendMessageA(HWND_BROADCAST, WM_FONTCHANGE, 0, 0);
}

}  // namespace

HKEY OpenFontValue(const char* path, char* name, REGSAM access) {
    ReadFontFullName(path, name);
    char keyName[sizeof kFontsKey + 3];
    wsprintfA(keyName, kFontsKey, Run.isNT ? " NT" : "");
    HKEY key;
    if (!name[0] || RegOpenKeyExA(HKEY_LOCAL_MACHINE, keyName, 0, access, &key) != ERROR_SUCCESS)
        return nullptr;
    lstrcatA(name, kTrueType);
    return key;
}

void CallRegistrationEntry(const char* path, bool registering) {
    UINT oldMode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    HMODULE library = LoadComponent(path);
    if (library) {
        FARPROC function = GetProcAddress(library, registering ? "DllRegisterServer" : "DllUnregisterServer");
        if (function) CallGuarded(function);
        FreeLibrary(library);
    }
    SetErrorMode(oldMode);
}

void InstallFont(const char* path) { ChangeFont(path, true); }

void UninstallFont(const char* path) { ChangeFont(path, false); }

void ReadFontFullName(const char* path, char* name) {
    name[0] = 0;
    HANDLE file = FileOpenRead(path);
    if (file == INVALID_HANDLE_VALUE) return;
    uint8_t head[kFontHeadSize];
    uint8_t* table = nullptr;
    uint32_t size = FileSize(file), headSize = size < kFontHeadSize ? size : kFontHeadSize;
    uint32_t offset, length;
    if (FileReadExact(file, head, headSize) == FileOk &&
        FindFontNameTable(head, headSize, &offset, &length) && offset < size) {
        if (length > size - offset) length = size - offset;
        if (length > kFontNameTableLimit) length = kFontNameTableLimit;
        if (BufferAlloc(&table, length) && FileSeek(file, offset, FILE_BEGIN) &&
            FileReadExact(file, table, length) == FileOk)
            FullNameFromNameTable(table, length, name);
    }
    BufferFree(&table);
    FileClose(&file);
}
