// The control of the planted-DLL tests: a plain LoadLibraryA of each name given, as a program
// without any library-search precautions does it. Exit code: the number of names that did not
// load. It proves that a planted DLL beside a program really is picked up by Wine, so the
// engine's test with the same files can fail.
#include <stdio.h>
#include <windows.h>

int main(int argc, char** argv) {
    int missing = 0;
    for (int i = 1; i < argc; ++i) {
        if (!LoadLibraryA(argv[i])) {
            fprintf(stderr, "load_library_probe: %s did not load (error %lu)\n", argv[i], GetLastError());
            ++missing;
        }
    }
    return missing;
}
