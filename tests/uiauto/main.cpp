// uiauto: drives a setup program for the end-to-end tests. Starts programs, finds their windows
// and controls, reads texts and states, clicks, answers message boxes and reports exit codes.
//
//   uiauto SCRIPT RESULTS
//
// The results go to a file, not to stdout: reading a Wine program's stdout through a pipe can
// hang, because Wine's service processes inherit it. Exit code: 0 when every command succeeded,
// 1 when one failed (the script stops there), 2 for a bad command line or unreadable script.
#include <stdio.h>
#include <windows.h>

#include "commands.h"
#include "script.h"
#include "targets.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        fputs(CommandHelp(), stderr);
        return 2;
    }
    std::vector<ScriptLine> lines;
    if (!ReadScript(argv[1], &lines)) {
        fprintf(stderr, "uiauto: cannot read %s\n", argv[1]);
        return 2;
    }
    FILE* out = fopen(argv[2], "wb");
    if (!out) {
        fprintf(stderr, "uiauto: cannot write %s\n", argv[2]);
        return 2;
    }

    int failed = 0;
    for (const ScriptLine& line : lines) {
        CommandResult result = RunCommand(line.words);
        if (!result.ok && result.detail.empty()) {
            for (const Target& target : AllTargets())
                result.detail += "[" + target.name + "]\n" + DescribeWindows(target);
        }
        WriteResult(out, line.number, line.words[0], result);
        if (!result.ok) {
            failed = 1;
            break;
        }
    }

    // Nothing started here outlives the script.
    CommandResult cleanup;
    for (Target& target : AllTargets()) {
        if (KillTarget(target)) cleanup.value += (cleanup.value.empty() ? "" : ",") + target.name;
        if (target.process.hProcess) CloseHandle(target.process.hProcess);
    }
    WriteResult(out, 0, "cleanup", cleanup);
    fprintf(out, "end\t%d\n", failed);
    fclose(out);
    return failed;
}
