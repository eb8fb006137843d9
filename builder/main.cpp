// tovra-build: the builder's command-line entry.
#include "builder/cli.h"
#include "builder/image_paths.h"
#include "builder/utf8_paths.h"

#ifdef _WIN32
#include <windows.h>
#endif

#ifndef TOVRA_DEFAULT_ENGINE
#define TOVRA_DEFAULT_ENGINE ""
#endif
#ifndef TOVRA_DEFAULT_UNINSTALLER
#define TOVRA_DEFAULT_UNINSTALLER ""
#endif

int main(int argc, char** argv) {
    std::vector<std::string> args = ProgramArguments(argc, argv);
#ifdef _WIN32
    // Messages are UTF-8, as on other systems; a console shows them right in this code page. The
    // console keeps what it is given after the program, so its own comes back at the end.
    UINT consoleCodePage = GetConsoleOutputCP();
    SetConsoleOutputCP(CP_UTF8);
#endif
    CliStreams streams = {stdout, stderr, FindShippedImage("setup-engine.exe", TOVRA_DEFAULT_ENGINE),
                          FindShippedImage("uninstaller.exe", TOVRA_DEFAULT_UNINSTALLER)};
    int code = RunCommandLine(args, streams);
#ifdef _WIN32
    fflush(stdout);
    fflush(stderr);
    if (consoleCodePage) SetConsoleOutputCP(consoleCodePage);
#endif
    return code;
}
