/*
 * Parses the tool's command line and runs the sub-command it names. RunCommandLine handles the
 * global --help, help, and --version first, then a --help anywhere on the line, and only then
 * dispatches args[0] to Build, Inspect or Languages. Build and Inspect walk the remaining
 * arguments into an options struct and return the exit code of RunBuild or RunInspect. Every
 * command-line mistake goes through Usage, which prints one message to the error stream and yields
 * ExitUsage.
 */
#include "builder/cli.h"

#include <stdlib.h>

#include "builder/build_command.h"
#include "builder/cli_help.h"
#include "builder/default_texts.h"
#include "builder/inspect_command.h"
#include "resources/version.h"

#ifndef TOVRA_BUILD_VERSION
#define TOVRA_BUILD_VERSION TOVRA_VERSION_TEXT
#endif

namespace {

// The upper bound of -j, also named in the error message and the help text.
const unsigned long kMaxJobs = 64;

int Usage(const CliStreams& streams, const std::string& message) {
    fprintf(streams.err, "tovra-build: %s\nTry 'tovra-build --help'.\n", message.c_str());
    return ExitUsage;
}

int Build(const std::vector<std::string>& args, const CliStreams& streams) {
    BuildOptions options;
    // Copied from the caller so that RunBuild can fall back to them when neither --engine nor the
    // project names an engine or uninstaller.
    options.defaultEngine = streams.defaultEngine;
    options.defaultUninstaller = streams.defaultUninstaller;
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // A repeated option takes the value of its last occurrence.
        if (arg == "-o" || arg == "--output" || arg == "--engine") {
            if (i + 1 >= args.size()) return Usage(streams, "option '" + arg + "' needs a value");
            (arg == "--engine" ? options.engine : options.output) = args[++i];
        } else if (arg == "-q" || arg == "--quiet") {
            options.quiet = true;
        } else if (arg == "-j" || arg == "--jobs" || arg.compare(0, 2, "-j") == 0 ||
                   arg.compare(0, 7, "--jobs=") == 0) {
            // Separate forms take the next argument; joined forms strip their prefix: "-j4" loses
            // two characters, "--jobs=4" (arg[1] is '-') loses seven, both leaving "4".
            bool joined = arg != "-j" && arg != "--jobs";  // -j4, --jobs=4
            std::string value = joined                ? arg.substr(arg[1] == 'j' ? 2 : 7)
                                : i + 1 < args.size() ? args[++i]
                                                      : "";
            char* end = nullptr;
            unsigned long jobs = value.empty() ? 0 : strtoul(value.c_str(), &end, 10);
            // An empty value leaves end null; trailing text like "8x" leaves *end nonzero; strtoul
            // would accept a sign, so a leading '-' or '+' is rejected here. "-j0" and "-j65" fail
            // the range check.
            if (!end || *end || jobs < 1 || jobs > kMaxJobs || value[0] == '-' || value[0] == '+')
                return Usage(streams,
                             "option '-j' needs a number of threads from 1 to " + std::to_string(kMaxJobs));
            options.jobs = unsigned(jobs);
        } else if (!arg.empty() && arg[0] == '-') {
            return Usage(streams, "unknown option '" + arg + "' for build");
        } else if (options.project.empty()) {
            options.project = arg;
        } else {
            return Usage(streams, "build takes one project file");
        }
    }
    if (options.project.empty()) return Usage(streams, "build needs a project file");
    return RunBuild(options, streams.out, streams.err);
}

int Inspect(const std::vector<std::string>& args, const CliStreams& streams) {
    InspectOptions options;
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Flags may be repeated without error; --parts keeps its last folder.
        if (arg == "--verify") {
            options.verify = true;
        } else if (arg == "--json") {
            options.json = true;
        } else if (arg == "--texts") {
            options.texts = true;
        } else if (arg == "--parts") {
            if (i + 1 >= args.size()) return Usage(streams, "option '--parts' needs a folder");
            options.parts = args[++i];
        } else if (!arg.empty() && arg[0] == '-') {
            return Usage(streams, "unknown option '" + arg + "' for inspect");
        } else if (options.setup.empty()) {
            options.setup = arg;
        } else {
            return Usage(streams, "inspect takes one setup file");
        }
    }
    if (options.setup.empty()) return Usage(streams, "inspect needs a setup file");
    return RunInspect(options, streams.out, streams.err);
}

int Languages(const std::vector<std::string>& args, const CliStreams& streams) {
    if (args.size() > 1) return Usage(streams, "languages takes no arguments");
    // One line per built-in language: the name padded to 18 columns, the identifier as four hex
    // digits, the code page and the native name.
    for (const DefaultTextSet* set : DefaultTextSets())
        fprintf(streams.out, "%-18s 0x%04X  %-4u  %s\n", set->language, unsigned(set->languageId),
                unsigned(set->codePage), set->nativeName);
    return ExitOk;
}

}  // namespace

int RunCommandLine(const std::vector<std::string>& args, const CliStreams& streams) {
    if (args.empty()) return Usage(streams, "no command given");
    const std::string& command = args[0];
    if (command == "--help" || command == "-h") {
        PrintHelp(streams.out, "");
        return ExitOk;
    }
    if (command == "help") {
        if (args.size() > 2) return Usage(streams, "help takes at most one command");
        // PrintHelp returns false only for a non-empty unknown name, so args[1] exists whenever
        // the error branch is taken.
        if (!PrintHelp(streams.out, args.size() == 2 ? args[1] : ""))
            return Usage(streams, "unknown command '" + args[1] + "'");
        return ExitOk;
    }
    if (command == "--version") {
        fprintf(streams.out, "tovra-build %s\n", TOVRA_BUILD_VERSION);
        return ExitOk;
    }
    // COMMAND --help anywhere on its line prints that command's help.
    for (const std::string& arg : args) {
        // Runs before option parsing, so "build x.toml --bad -h" still prints build's help; for an
        // unknown command PrintHelp fails and the unknown-command error below is reported.
        if ((arg == "--help" || arg == "-h") && PrintHelp(streams.out, command)) return ExitOk;
    }
    if (command == "build") return Build(args, streams);
    if (command == "inspect") return Inspect(args, streams);
    if (command == "languages") return Languages(args, streams);
    return Usage(streams, "unknown command '" + command + "'");
}
