// tovra-build-man: writes tovra-build's manual page (roff) to the file it is given, from the same
// description as its --help.
#include <stdio.h>

#include "builder/cli_help.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        fputs("usage: tovra-build-man OUTPUT.1\n", stderr);
        return 2;
    }
    FILE* out = fopen(argv[1], "wb");
    if (!out) {
        perror(argv[1]);
        return 3;
    }
    WriteManPage(out);
    return fclose(out) == 0 ? 0 : 3;
}
