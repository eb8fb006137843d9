// The command line: any text parses, and the /S, /D= and /L= paths stay inside their buffers.
#include <stdlib.h>
#include <string.h>

#include "fuzz/fuzz_input.h"
#include "startup/command_line.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<char> text = AsText(data, size);
    CommandLineOptions options;
    ParseCommandLine(text.data(), &options);
    for (const char* path : {options.sourcePath, options.installFolder, options.logPath})
        if (strnlen(path, kCommandLinePathSize) >= size_t(kCommandLinePathSize)) abort();
    return 0;
}
