// The command line: any text parses, and the /S path stays inside its buffer.
#include <stdlib.h>
#include <string.h>

#include "fuzz/fuzz_input.h"
#include "startup/command_line.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<char> text = AsText(data, size);
    CommandLineOptions options;
    ParseCommandLine(text.data(), &options);
    if (strnlen(options.sourcePath, kCommandLinePathSize) >= size_t(kCommandLinePathSize)) abort();
    return 0;
}
