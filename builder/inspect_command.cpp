// `tovra-build inspect`: reads the setup file, finds its data files, runs the checks when asked,
// and hands everything to the text or the JSON printer.
#include "builder/inspect_command.h"

#include <filesystem>

#include "builder/cli.h"
#include "builder/data_files.h"
#include "builder/inspect_printers.h"
#include "builder/setup_reader.h"
#include "builder/setup_verify.h"
#include "builder/utf8_paths.h"

using namespace inspect;

int RunInspect(const InspectOptions& options, FILE* out, FILE* err) {
    SetupContents contents;
    std::string why;
    if (!ReadSetupFile(options.setup, &contents, &why)) {
        fprintf(err, "tovra-build: error: '%s' %s\n", options.setup.c_str(), why.c_str());
        // An unreadable file writes nothing to `out`.
        return ExitIoError;
    }
    std::string partsFolder = options.parts;
    // A bare file name has an empty parent, so the parts folder falls back to "." below.
    if (partsFolder.empty()) partsFolder = PathUtf8(Utf8Path(options.setup).parent_path());
    if (partsFolder.empty()) partsFolder = ".";
    DataFiles files;
    FindDataFiles(options.setup, partsFolder, contents, &files);
    std::vector<std::string> failures, warnings;
    if (options.verify) {
        VerifySetup(contents, files, &failures);
        VerifyWarnings(contents, &warnings);
    }
    if (options.json) {
        PrintJson(out, options.setup, contents, files, options.verify, failures, warnings);
    } else {
        PrintText(out, options.setup, contents, files, options.texts);
        PrintDataFiles(out, contents, files);
        // Warnings do not hold back this message; only malformed problems or failures do.
        if (options.verify && contents.problems.empty() && failures.empty())
            fprintf(out, "\nverify: all blocks and streams are sound\n");
    }
    // Diagnostics go to `err` after the report, so `out` holds only the listing or the JSON
    // object.
    for (const std::string& problem : contents.problems)
        fprintf(err, "%s: malformed: %s\n", options.setup.c_str(), problem.c_str());
    for (const std::string& failure : failures)
        fprintf(err, "%s: verify: %s\n", options.setup.c_str(), failure.c_str());
    for (const std::string& warning : warnings)
        fprintf(err, "%s: verify: warning: %s\n", options.setup.c_str(), warning.c_str());
    // Warnings never change the exit code.
    return contents.problems.empty() && failures.empty() ? ExitOk : ExitBadSetup;
}
