/*
 * Runs external programs for the builder and collects their output and errors together, with one
 * implementation per platform: on Windows a quoted command line goes through the C library's pipe,
 * and elsewhere the program is started with fork and exec over a pipe. RunProgram takes a list of
 * arguments and reports through `missing` a program that could not be found. RunShell passes one
 * whole command to the shell, and ShellQuote turns a text into a single quoted word for that
 * shell. MakePrivateFolder, WritePrivateFile and RemovePrivateFolder create a temporary folder,
 * write files into it, and delete it with everything inside. An empty folder name means the folder
 * could not be made, and removal ignores it.
 */
#include "builder/run_program.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#ifdef _WIN32
#include <process.h>
#else
#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

#ifdef _WIN32

// The Windows builder has no fork: the programs run through the C library's pipe, which starts
// cmd.exe; every argument is quoted for it.
namespace {

std::string QuoteArgument(const std::string& text) {
    std::string quoted = "\"";
    // Only double quotes are escaped, so `say "hi"` becomes "say \"hi\"".
    for (char c : text) quoted += c == '"' ? std::string("\\\"") : std::string(1, c);
    return quoted + "\"";
}

int RunPiped(const std::string& command, std::string* output) {
    output->clear();
    // cmd.exe strips the outermost quotes of its command, hence the extra pair around the whole
    // line. 2>&1 merges errors into the output, and "rb" keeps the bytes unchanged.
    FILE* pipe = _popen(("\"" + command + " 2>&1\"").c_str(), "rb");
    if (!pipe) return -1;
    char buffer[4096];
    size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) output->append(buffer, got);
    // Returns the command's exit status; -1 means only that the pipe could not be opened.
    return _pclose(pipe);
}

}  // namespace

int RunProgram(const std::vector<std::string>& args, std::string* output, bool* missing) {
    std::string command;
    for (const std::string& arg : args) command += (command.empty() ? "" : " ") + QuoteArgument(arg);
    int code = RunPiped(command, output);
    *missing = code == 9009;  // cmd.exe: the program is not recognised
    return code;
}

int RunShell(const std::string& command, std::string* output) { return RunPiped(command, output); }

std::string ShellQuote(const std::string& text) { return QuoteArgument(text); }

std::string MakePrivateFolder() {
    std::error_code error;
    fs::path base = fs::temp_directory_path(error);
    // Tries up to 100 names built from the process id and a counter. create_directory returns
    // false for a folder that already exists, so the next number is tried; an error stops the
    // loop.
    for (unsigned i = 0; !error && i < 100; ++i) {
        fs::path folder = base / ("tovra-sign-" + std::to_string(_getpid()) + "-" + std::to_string(i));
        if (fs::create_directory(folder, error)) return folder.string();
    }
    return "";
}

bool WritePrivateFile(const std::string& path, const std::string& text) {
    FILE* file = fopen(path.c_str(), "wb");  // in a folder just made for it
    if (!file) return false;
    bool written = fwrite(text.data(), 1, text.size(), file) == text.size();
    return fclose(file) == 0 && written;
}

#else

namespace {

// Runs `argv` with its output and errors into `*output`; -1 when it could not be started.
int Spawn(const std::vector<std::string>& args, std::string* output, bool* missing) {
    output->clear();
    *missing = false;
    // `pipeEnds` carries the child's output, and `report` carries the errno of a failed exec.
    // O_CLOEXEC makes a successful exec close `report`, so the parent's read sees end of file.
    int pipeEnds[2], report[2];
    if (pipe(pipeEnds) != 0) return -1;
    if (pipe2(report, O_CLOEXEC) != 0) {
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        return -1;
    }
    std::vector<char*> argv;
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    pid_t child = fork();
    if (child == 0) {
        int nothing = open("/dev/null", O_RDONLY);  // a tool that would ask for input gets none
        if (nothing >= 0) dup2(nothing, 0);
        // stdout and stderr share one pipe, so their output interleaves in the order it was
        // written.
        dup2(pipeEnds[1], 1);
        dup2(pipeEnds[1], 2);
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        close(report[0]);
        // execvp searches PATH for a name without a slash.
        execvp(argv[0], argv.data());
        int why = errno;  // the parent learns why through `report`, closed on a successful exec
        (void)!write(report[1], &why, sizeof why);
        // 127 is the shell's code for a command that could not run; the parent returns -1 anyway
        // once the report arrives.
        _exit(127);
    }
    // The parent must close its write ends first; while they stay open, reading would never see
    // end of file.
    close(pipeEnds[1]);
    close(report[1]);
    // The fork failure is checked only after those closes, so all four descriptors are released on
    // this path too.
    if (child < 0) {
        close(pipeEnds[0]);
        close(report[0]);
        return -1;
    }
    char buffer[4096];
    ssize_t got;
    // All output is read until end of file before waiting, retrying on EINTR, so a child that
    // fills the pipe does not block forever.
    while ((got = read(pipeEnds[0], buffer, sizeof buffer)) > 0 || (got < 0 && errno == EINTR))
        if (got > 0) output->append(buffer, size_t(got));
    close(pipeEnds[0]);
    int why = 0;
    // Reading a full errno means the exec failed; reading 0 bytes means it succeeded.
    bool failed = read(report[0], &why, sizeof why) == sizeof why;
    close(report[0]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (failed) {
        *missing = why == ENOENT;
        return -1;
    }
    // Returns the exit code, or 128 plus the signal number for a killed child, the shell
    // convention: SIGKILL (9) gives 137.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

int RunProgram(const std::vector<std::string>& args, std::string* output, bool* missing) {
    return Spawn(args, output, missing);
}

int RunShell(const std::string& command, std::string* output) {
    bool missing;
    // `missing` is discarded, so a missing shell shows only as -1.
    return Spawn({"/bin/sh", "-c", command}, output, &missing);
}

std::string ShellQuote(const std::string& text) {
    std::string quoted = "'";
    // Each ' becomes '\'' (close the quote, add an escaped quote, reopen), so "it's" becomes
    // 'it'\''s'.
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

std::string MakePrivateFolder() {
    std::error_code error;
    // mkdtemp replaces the XXXXXX in place, so `pattern` holds the created folder's name on
    // success.
    std::string pattern = (fs::temp_directory_path(error) / "tovra-sign-XXXXXX").string();
    if (error) return "";
    return mkdtemp(pattern.data()) ? pattern : "";  // mode 0700
}

bool WritePrivateFile(const std::string& path, const std::string& text) {
    // O_EXCL makes the open fail if the file already exists, so no existing file is written
    // through; mode 0600 leaves it readable by its owner only.
    int file = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (file < 0) return false;
    // A short write counts as a failure, and the file is still closed.
    bool written = write(file, text.data(), text.size()) == ssize_t(text.size());
    return close(file) == 0 && written;
}

#endif

// An empty name is skipped, so the result of a failed MakePrivateFolder can be passed here.
// Removal errors are ignored.
void RemovePrivateFolder(const std::string& folder) {
    std::error_code error;
    if (!folder.empty()) fs::remove_all(folder, error);
}
