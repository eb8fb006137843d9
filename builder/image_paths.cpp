/*
 * Looks for a shipped image beside the running program, then in the installed share folder, then
 * at the build-tree path. The program's folder comes from the module file name on Windows and from
 * /proc/self/exe elsewhere.
 */
#include "builder/image_paths.h"

#include "builder/utf8_paths.h"

#include <filesystem>
#include <system_error>
#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

fs::path ProgramFolder() {
#ifdef _WIN32
    wchar_t path[32768];
    DWORD length = GetModuleFileNameW(nullptr, path, sizeof path / sizeof path[0]);
    // A length equal to the buffer size means the name was cut short, so no folder is returned.
    // With no folder, only the build-tree path is tried.
    if (length == 0 || length >= sizeof path / sizeof path[0]) return {};
    return fs::path(std::wstring(path, length)).parent_path();
#else
    std::error_code error;
    fs::path self = fs::read_symlink("/proc/self/exe", error);
    return error ? fs::path() : self.parent_path();
#endif
}

bool IsFile(const fs::path& path) {
    std::error_code error;
    return fs::is_regular_file(path, error);
}

}  // namespace

std::string FindShippedImage(const std::string& fileName, const std::string& buildTreePath) {
    fs::path folder = ProgramFolder();
    if (!folder.empty()) {
        // lexically_normal turns 'bin/../share' into 'share' in the returned path.
        for (const fs::path& candidate : {folder / fileName, folder / ".." / "share" / "tovra" / fileName}) {
            if (IsFile(candidate)) return PathUtf8(candidate.lexically_normal());
        }
    }
    if (!buildTreePath.empty() && IsFile(buildTreePath)) return buildTreePath;
    return "";
}
