// Decoding speed of the engine's own DecompressToFile, as the install run uses it: one zlib and
// one bzip2 stream from files into a file, timed with QueryPerformanceCounter.
//   decode_bench.exe DIR [one]     (DIR holds zlib.stream and bzip2.stream; see decode_bench_native)
// Large streams are decoded with helper threads, as on the machine's processors in a setup; with
// "one" the process runs on one processor, and they are decoded on one thread.
// Prints one line per stream: RESULT <method> <bytes> <seconds> <MB/s> <rotsum>.
#include <stdio.h>
#include <windows.h>

#include <initializer_list>

#include "base/files.h"
#include "base/run_failure.h"
#include "base/run_state.h"
#include "container/stream_parts.h"
#include "container/streams.h"

// User and kernel time of the whole process so far, in seconds.
double ProcessSeconds() {
    FILETIME created, ended, kernel, user;
    GetProcessTimes(GetCurrentProcess(), &created, &ended, &kernel, &user);
    auto seconds = [](const FILETIME& t) {
        return (double(t.dwHighDateTime) * 4294967296.0 + t.dwLowDateTime) / 1e7;
    };
    return seconds(kernel) + seconds(user);
}

int main(int argc, char** argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: decode_bench.exe DIR\n");
        return 2;
    }
    Run.isNT = (GetVersion() & 0x80000000u) == 0;
    if (argc > 2 && lstrcmpA(argv[2], "one") == 0) SetProcessAffinityMask(GetCurrentProcess(), 1);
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
        double cpuStart = ProcessSeconds();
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
        // Processor time: with helpers, what the work costs beside how long it takes.
        fprintf(stderr, "%s: %.3f s of processor time, %lu blocks decoded by helper threads\n", method,
                ProcessSeconds() - cpuStart, static_cast<unsigned long>(HelpedBlocks));
        printf("RESULT %s %lu %.3f %.1f %08lx\n", method, static_cast<unsigned long>(count), seconds,
               count / 1e6 / seconds, static_cast<unsigned long>(checksum));
    }
    DeleteFileA(output);
    return status;
}
