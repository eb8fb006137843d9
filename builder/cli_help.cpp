/*
 * Keeps the tool's help as data, with one CommandHelp per sub-command plus global options, exit
 * codes and the Files and See-also texts, and renders it in two ways. PrintHelp prints plain text,
 * either one command (usage, paragraphs, options and only the exit codes that command can give) or
 * the whole tool. WriteManPage turns the same entries into a roff section 1 page, passing all text
 * through Roff. PrintFilled does the word wrapping of the text form and PrintOptions lays labels
 * and their texts out in two columns.
 */
#include "builder/cli_help.h"

#include <vector>

#include "resources/version.h"

namespace {

// Spellings are separated by ", ", which WriteManOption relies on to bold each spelling.
struct OptionHelp {
    const char* spellings;  // "-o, --output"
    const char* value;      // the option's argument, "" when it takes none
    const char* text;
};

// The name is matched exactly by FindCommand; arguments appear in the usage line and the man page
// synopsis.
struct CommandHelp {
    const char* name;
    const char* arguments;  // what follows the command's name in its usage line
    const char* summary;
    std::vector<const char*> paragraphs;
    std::vector<OptionHelp> options;
};

// Appended to each command's option list, so every command's help ends with -h, --help.
const OptionHelp kHelpOption = {"-h, --help", "", "print this command's help"};

// A function-local static, constructed on first call and then shared; its order is the order in
// which commands are listed, searched and written to the man page.
const std::vector<CommandHelp>& Commands() {
    static const std::vector<CommandHelp> commands = {
        {"build",
         "PROJECT.toml [-o OUTPUT.exe] [--engine IMAGE] [-j N] [-q]",
         "write a setup program from a project file",
         {"Reads the project file and writes the setup program: the engine image followed by its install "
          "data. Relative paths in the project are taken from the project file's folder, paths on the "
          "command line from the current folder. The same project and input files give the same bytes.",
          "Every mistake found in the project is reported, each as FILE:LINE:COLUMN: error: ...; "
          "warnings go to standard error and do not stop the build. The project file's keys are "
          "described in docs/project-file.md."},
         {{"-o, --output", "FILE",
           "where to write the setup program (default: the project's [setup] output, else <name>.exe "
           "beside the project file)"},
          {"--engine", "IMAGE",
           "the engine image to put the install data behind; wins over the project's engine key "
           "(default: the image shipped with the builder, see Files)"},
          {"-j, --jobs", "N",
           "compress on N threads, 1 to 64 (default: one per processor); also written -jN and "
           "--jobs=N. The setup is the same byte for byte whatever N is"},
          {"-q, --quiet", "", "no progress bar and no summary"},
          kHelpOption}},
        {"inspect",
         "SETUP.exe [--verify] [--json] [--texts] [--parts DIR]",
         "list and verify the install data of a setup program",
         {"Lists the install data of a setup program: blocks, languages, texts, file entries, the data "
          "volumes beside it (SETUP.D01, ...) and the download parts it names."},
         {{"--verify", "",
           "decode every block and file stream, across data volumes and from part files, and check "
           "sizes and checksums; a missing volume or part fails"},
          {"--json", "", "print one JSON object instead of text (described in docs/project-file.md)"},
          {"--texts", "", "list every text of every language (the JSON always holds them)"},
          {"--parts", "DIR", "look for the download part files in DIR instead of beside the setup"},
          kHelpOption}},
        {"languages",
         "",
         "list the built-in languages",
         {"Prints one line for each language whose default texts are built in: the name that "
          "default_texts takes, the language identifier, the Windows code page and the language's own "
          "name."},
         {kHelpOption}},
    };
    return commands;
}

// Printed only in the whole-tool help and the man page, not in one command's help.
const std::vector<OptionHelp> kGlobalOptions = {
    {"-h, --help", "", "print this help; COMMAND --help and help COMMAND print one command's"},
    {"--version", "", "print the builder's version"},
};

struct ExitCodeHelp {
    int code;
    const char* commands;  // the commands that exit with it, separated by ", "; "" for all
    const char* text;
};

// Printed in this order; the commands fields feed ExitsWith and ExitCodeText.
const ExitCodeHelp kExitCodes[] = {
    {0, "", "success"},
    {1, "build", "a mistake in the project file or in what it names"},
    {2, "", "a wrong command line"},
    {3, "build, inspect", "a file cannot be read or written"},
    {4, "inspect",
     "the setup is malformed, or --verify found a block or file stream that fails to decode or whose "
     "size or checksum is wrong"},
};

const char kSummary[] = "build self-extracting setup programs for 32-bit Windows";

const char kFiles[] =
    "The engine image (setup-engine.exe) and the uninstaller image (uninstaller.exe) that every setup "
    "carries are taken from the folder of tovra-build itself, else from share/tovra beside that folder "
    "(/usr/share/tovra for /usr/bin/tovra-build), else from the build tree the builder was made in. "
    "--engine and the project's engine and uninstaller keys name others.";

const char kSeeAlso[] =
    "docs/project-file.md (the project file), docs/command-line.md (the setup's own command line) and "
    "docs/uninstall-log.md (the uninstaller), installed under share/doc/tovra.";

// A linear search; null for any name that is not exactly a command's, including "".
const CommandHelp* FindCommand(const std::string& name) {
    for (const CommandHelp& command : Commands())
        if (name == command.name) return &command;
    return nullptr;
}

// The arguments are skipped when empty, so "languages" gets no trailing space.
std::string UsageLine(const CommandHelp& command) {
    std::string line = std::string("tovra-build ") + command.name;
    if (*command.arguments) line += std::string(" ") + command.arguments;
    return line;
}

// Prints text filled to 80 columns; the first line starts after `first` characters already printed
// on it (up to `indent`), the following ones are indented by `indent`.
void PrintFilled(FILE* out, const std::string& text, size_t indent, size_t first) {
    // Words are split on single spaces, and empty words from doubled spaces are dropped, so runs
    // of spaces collapse into one.
    const size_t width = 80;
    size_t column = first;
    // When first exceeds indent, no padding is added and the text continues from first.
    if (column < indent) {
        fprintf(out, "%*s", int(indent - column), "");
        column = indent;
    }
    size_t at = 0;
    bool lineEmpty = true;
    while (at < text.size()) {
        size_t end = text.find(' ', at);
        if (end == std::string::npos) end = text.size();
        std::string word = text.substr(at, end - at);
        at = end + 1;
        if (word.empty()) continue;
        // Wraps when the space and word would pass column 80: at column 78 a three-letter word
        // needs 78 + 1 + 3 = 82, so it starts a new indented line. A word is never moved off an
        // empty line, so one wider than the line is printed whole and overflows.
        if (!lineEmpty && column + 1 + word.size() > width) {
            fprintf(out, "\n%*s", int(indent), "");
            column = indent;
            lineEmpty = true;
        }
        if (!lineEmpty) {
            fputc(' ', out);
            ++column;
        }
        fputs(word.c_str(), out);
        column += word.size();
        lineEmpty = false;
    }
    // Always ends with a newline, even for empty text.
    fputc('\n', out);
}

std::string OptionLabel(const OptionHelp& option) {
    std::string label = option.spellings;
    if (*option.value) label += std::string(" ") + option.value;
    return label;
}

void PrintOptions(FILE* out, const std::vector<OptionHelp>& options, size_t indent) {
    // With indent 2 the text starts at column 22; "  -o, --output FILE" is 19 characters, and 19 +
    // 2 = 21 fits, so its text follows on the same line, padded to column 22.
    const size_t textColumn = indent + 20;
    for (const OptionHelp& option : options) {
        std::string label = std::string(indent, ' ') + OptionLabel(option);
        fputs(label.c_str(), out);
        // A longer label keeps its own line and the text starts on the next one at the text
        // column.
        if (label.size() + 2 > textColumn) {
            fputc('\n', out);
            PrintFilled(out, option.text, textColumn, 0);
        } else {
            PrintFilled(out, option.text, textColumn, label.size());
        }
    }
}

// With commands, e.g. "build, inspect: a file cannot be read or written"; entries for all commands
// stay unprefixed.
std::string ExitCodeText(const ExitCodeHelp& exit, bool withCommands) {
    return withCommands && *exit.commands ? std::string(exit.commands) + ": " + exit.text : exit.text;
}

bool ExitsWith(const ExitCodeHelp& exit, const CommandHelp& command) {
    std::string list = std::string(", ") + exit.commands + ", ";
    // Wrapping both lists in ", " delimiters makes only whole names match: ", build, inspect, "
    // contains ", inspect, ". An empty list means every command, so languages gets codes 0 and 2.
    return !*exit.commands || list.find(std::string(", ") + command.name + ", ") != std::string::npos;
}

// The exit codes of one command, or of all with the commands that use each (command = nullptr).
void PrintExitCodes(FILE* out, const CommandHelp* command) {
    fputs("Exit codes:\n", out);
    for (const ExitCodeHelp& exit : kExitCodes) {
        if (command && !ExitsWith(exit, *command)) continue;
        fprintf(out, "  %d  ", exit.code);
        // "  %d  " takes five columns for the one-digit codes, so first = 5 and wrapped lines also
        // start at column 5.
        PrintFilled(out, ExitCodeText(exit, !command), 5, 5);
    }
}

void PrintCommand(FILE* out, const CommandHelp& command) {
    fprintf(out, "Usage: %s\n\n", UsageLine(command).c_str());
    for (const char* paragraph : command.paragraphs) {
        PrintFilled(out, paragraph, 0, 0);
        fputc('\n', out);
    }
    fputs("Options:\n", out);
    PrintOptions(out, command.options, 2);
    fputc('\n', out);
    PrintExitCodes(out, &command);
}

void PrintWhole(FILE* out) {
    // The whole help repeats every command's paragraphs and options, indented by four instead of
    // two.
    fprintf(out, "tovra-build %s: %s.\n\nUsage:\n", TOVRA_VERSION_TEXT, kSummary);
    for (const CommandHelp& command : Commands()) fprintf(out, "  %s\n", UsageLine(command).c_str());
    fputs("  tovra-build help [COMMAND]\n  tovra-build --help | --version\n\nOptions:\n", out);
    PrintOptions(out, kGlobalOptions, 2);
    for (const CommandHelp& command : Commands()) {
        fprintf(out, "\nCommand %s: %s\n", command.name, command.summary);
        for (const char* paragraph : command.paragraphs) {
            PrintFilled(out, paragraph, 4, 0);
            fputc('\n', out);
        }
        PrintOptions(out, command.options, 4);
    }
    fputs("\nFiles:\n", out);
    PrintFilled(out, kFiles, 2, 0);
    fputc('\n', out);
    PrintExitCodes(out, nullptr);
    fputs("\nSee also:\n", out);
    PrintFilled(out, kSeeAlso, 2, 0);
}

// Text for roff: backslashes and hyphens escaped (so options keep their ASCII hyphens), and a
// leading dot or quote kept from being read as a request.
std::string Roff(const std::string& text) {
    // Called only with non-empty text. "\&" is a zero-width character that keeps a leading dot or
    // quote from starting a request; "\e" prints a backslash and "\-" a plain minus.
    std::string escaped = text[0] == '.' || text[0] == '\'' ? "\\&" : "";
    for (char c : text) {
        if (c == '\\')
            escaped += "\\e";
        else if (c == '-')
            escaped += "\\-";
        else
            escaped += c;
    }
    return escaped;
}

// ".TP" with the option's spellings in bold and its argument in italics.
void WriteManOption(FILE* out, const OptionHelp& option) {
    std::string label;
    std::string spellings = option.spellings;
    // "-o, --output" becomes "\fB\-o\fR, \fB\-\-output\fR"; at skips the two separator characters.
    for (size_t at = 0; at < spellings.size();) {
        size_t end = spellings.find(", ", at);
        if (end == std::string::npos) end = spellings.size();
        if (!label.empty()) label += ", ";
        label += "\\fB" + Roff(spellings.substr(at, end - at)) + "\\fR";
        at = end + 2;
    }
    if (*option.value) label += " \\fI" + Roff(option.value) + "\\fR";
    // A tagged paragraph: the label line is the tag and the option's text is indented under it.
    fprintf(out, ".TP\n%s\n%s\n", label.c_str(), Roff(option.text).c_str());
}

}  // namespace

// An empty name means the whole tool, so "" never reaches FindCommand here.
bool PrintHelp(FILE* out, const std::string& command) {
    if (command.empty()) {
        PrintWhole(out);
        return true;
    }
    const CommandHelp* found = FindCommand(command);
    if (!found) return false;
    PrintCommand(out, *found);
    return true;
}

void WriteManPage(FILE* out) {
    // The date field is left empty; the hyphen in the title is escaped like all other text.
    fprintf(out, ".TH TOVRA\\-BUILD 1 \"\" \"tovra\\-build %s\" \"User Commands\"\n", TOVRA_VERSION_TEXT);
    // Neither hyphenated nor stretched: option names and paths stay whole and readable.
    fputs(".nh\n.ad l\n", out);
    fprintf(out, ".SH NAME\ntovra\\-build \\- %s\n.SH SYNOPSIS\n.nf\n", Roff(kSummary).c_str());
    for (const CommandHelp& command : Commands())
        fprintf(out, "\\fBtovra\\-build %s\\fR %s\n", command.name, Roff(command.arguments).c_str());
    fputs(
        "\\fBtovra\\-build help\\fR [COMMAND]\n\\fBtovra\\-build \\-\\-help\\fR | "
        "\\fB\\-\\-version\\fR\n.fi\n",
        out);
    fputs(".SH OPTIONS\n", out);
    for (const OptionHelp& option : kGlobalOptions) WriteManOption(out, option);
    fputs(".SH COMMANDS\n", out);
    for (const CommandHelp& command : Commands()) {
        fprintf(out, ".SS %s\n", Roff(UsageLine(command)).c_str());
        // The summary gets a period, as in the plain-text form.
        fprintf(out, "%s.\n", Roff(command.summary).c_str());
        for (const char* paragraph : command.paragraphs) fprintf(out, ".PP\n%s\n", Roff(paragraph).c_str());
        for (const OptionHelp& option : command.options) WriteManOption(out, option);
    }
    // The two-word section name is quoted so that .SH reads it as one argument.
    fprintf(out, ".SH FILES\n%s\n.SH \"EXIT STATUS\"\n", Roff(kFiles).c_str());
    for (const ExitCodeHelp& exit : kExitCodes)
        fprintf(out, ".TP\n.B %d\n%s\n", exit.code, Roff(ExitCodeText(exit, true)).c_str());
    fprintf(out, ".SH \"SEE ALSO\"\n%s\n", Roff(kSeeAlso).c_str());
}
