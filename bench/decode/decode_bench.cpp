// Decoding speed of the engine's own DecompressToFile, as the install run uses it: one zlib and
// one bzip2 stream from files into a file, timed with QueryPerformanceCounter.
//   decode_bench.exe DIR     (DIR holds zlib.stream and bzip2.stream; see decode_bench_native)
// Prints one line per stream: RESULT <method> <bytes> <seconds> <MB/s> <rotsum>.
#include <stdio.h>
#include <windows.h>

#include <initializer_list>

#include "base/files.h"
#include "base/run_failure.h"
#include "container/streams.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: decode_bench.exe DIR\n");
        return 2;
    }
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    char output[MAX_PATH];
    wsprintfA(output, "%s\\engine.out", argv[1]);
    int status = 0;
    for (const char* method : {"zlib", "bzip2"}) {
        char input[MAX_PATH];
        wsprintfA(input, "%s\\%s.stream", argv[1], method);
        HANDLE in = FileOpenRead(input);
        HANDLE out = FileCreate(output);
        if (in == INVALID_HANDLE_VALUE || out == INVALID_HANDLE_VALUE) {
            fprintf(stderr, "cannot open %s or %s\n", input, output);
            return 1;
        }
        uint32_t storedLength = FileSize(in);
        uint32_t count = 0, checksum = 0;
        LARGE_INTEGER start, end;
        QueryPerformanceCounter(&start);
        int result = DecompressToFile(out, &in, storedLength, 0xFFFFFFFFu, &count, &checksum);
        FileClose(&out);
        QueryPerformanceCounter(&end);
        FileClose(&in);
        double seconds = double(end.QuadPart - start.QuadPart) / double(frequency.QuadPart);
        if (result != 0) {
            fprintf(stderr, "%s: DecompressToFile returned %d (last stream error 0x%lx)\n", method, result,
                    static_cast<unsigned long>(Failure.lastStreamError));
            status = 1;
        }
        printf("RESULT %s %lu %.3f %.1f %08lx\n", method, static_cast<unsigned long>(count), seconds,
               count / 1e6 / seconds, static_cast<unsigned long>(checksum));
    }
    DeleteFileA(output);
    return status;
}
