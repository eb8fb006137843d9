// tovra-build: the builder's command-line entry.
#include "builder/cli.h"
#include "builder/image_paths.h"

#ifndef TOVRA_DEFAULT_ENGINE
#define TOVRA_DEFAULT_ENGINE ""
#endif
#ifndef TOVRA_DEFAULT_UNINSTALLER
#define TOVRA_DEFAULT_UNINSTALLER ""
#endif

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    CliStreams streams = {stdout, stderr, FindShippedImage("setup-engine.exe", TOVRA_DEFAULT_ENGINE),
                          FindShippedImage("uninstaller.exe", TOVRA_DEFAULT_UNINSTALLER)};
    return RunCommandLine(args, streams);
}
