// The builder keeps every path as UTF-8 text (project files, the command line, messages). These
// turn such a path into the library's path type and back. On Windows a narrow path means the ANSI
// code page to the C and C++ libraries, so there files are reached through the wide form.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

std::filesystem::path Utf8Path(const std::string& utf8);
// On Windows with '/' as the separator.
std::string PathUtf8(const std::filesystem::path& path);

// Arguments of the program as UTF-8: on Windows from the wide command line (argv is ANSI there),
// elsewhere argv itself.
std::vector<std::string> ProgramArguments(int argc, char** argv);
