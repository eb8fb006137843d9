#include "builder/utf8_paths.h"

#include <vector>
#ifdef _WIN32
#include <windows.h>
#include <shellapi.h>
#endif

std::filesystem::path Utf8Path(const std::string& utf8) {
#ifdef _WIN32
    return std::filesystem::u8path(utf8);
#else
    return std::filesystem::path(utf8);
#endif
}

std::string PathUtf8(const std::filesystem::path& path) {
#ifdef _WIN32
    // With '/' between the parts, as on other systems: Windows takes both, and messages that
    // name a path the builder put together look alike everywhere.
    return path.generic_u8string();
#else
    return path.string();
#endif
}

std::vector<std::string> ProgramArguments(int argc, char** argv) {
#ifdef _WIN32
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide) {
        std::vector<std::string> args;
        for (int i = 1; i < count; ++i) args.push_back(std::filesystem::path(wide[i]).u8string());
        LocalFree(wide);
        return args;
    }
#endif
    return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}
