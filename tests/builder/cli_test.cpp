// The command line: sub-commands, usage errors, exit codes.
#include <ctype.h>

#include <algorithm>

#include "builder/cli_help.h"
#include "builder/default_texts.h"
#include "builder_fixture.h"

namespace {

// Each line is a usage mistake: no command, an unknown one, a missing or extra project, an option
// without its value, an unknown option, or a job count of 0, x, 65, -1 or nothing. inspect --parts
// also needs a folder, and languages takes no argument.
TEST_F(BuilderTest, UsageErrorsExitWithTwo) {
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"compile", "x.toml"},
        {"build"},
        {"build", "a.toml", "b.toml"},
        {"build", "a.toml", "-o"},
        {"build", "a.toml", "--fast"},
        {"build", "a.toml", "-j"},
        {"build", "a.toml", "-j", "0"},
        {"build", "a.toml", "-jx"},
        {"build", "a.toml", "--jobs=65"},
        {"build", "a.toml", "--jobs", "-1"},
        {"build", "a.toml", "--jobs="},
        {"inspect"},
        {"inspect", "a.exe", "--deep"},
        {"inspect", "a.exe", "--parts"},
        {"languages", "Russian"},
    };
    for (const std::vector<std::string>& args : cases) {
        CommandResult result = Run(args);
        // Every usage error must point to --help on err; on failure only the first word of the
        // case is printed.
        EXPECT_EQ(result.code, 2) << (args.empty() ? "(nothing)" : args[0]);
        EXPECT_NE(result.err.find("--help"), std::string::npos);
    }
}

// Whether text names the option as a word of its own: "-o" is not found in "--output" or "-of".
bool NamesOption(const std::string& text, const std::string& option) {
    // Letters, digits and hyphens continue a name, so a hit counts only when neither neighbour is
    // one. "-o" counts at the start of "-o, --output" but not inside "--output", where '-'
    // precedes it. It also does not count in "-of", where 'f' follows.
    auto isNamePart = [](char c) { return isalnum(static_cast<unsigned char>(c)) || c == '-'; };
    // The next search starts one past the last hit, so a standalone occurrence after a rejected
    // one is still found.
    for (size_t at = text.find(option); at != std::string::npos; at = text.find(option, at + 1)) {
        size_t end = at + option.size();
        if ((at == 0 || !isNamePart(text[at - 1])) && (end == text.size() || !isNamePart(text[end])))
            return true;
    }
    return false;
}

// The manual page's option entries (the label and the text after each .TP) as a reader sees
// their words: hyphens unescaped, font changes dropped.
std::string ManPageOptionEntries() {
    // ReadStream rewinds the temporary stream, reads it whole and closes it.
    FILE* out = tmpfile();
    WriteManPage(out);
    std::string page = ReadStream(out), entries;
    // Each entry is the label line after ".TP\n" (at + 4) plus the one line of text after it;
    // later lines of the same entry are not collected.
    for (size_t at = page.find(".TP\n"); at != std::string::npos; at = page.find(".TP\n", at + 1)) {
        size_t label = at + 4, text = page.find('\n', label) + 1;
        entries += page.substr(label, page.find('\n', text) + 1 - label);
    }
    std::string words;
    for (size_t i = 0; i < entries.size(); ++i) {
        // "\-" becomes '-', and \fB, \fI and \fR are dropped: i += 2 plus the loop's step skips
        // three characters, so "\fB\-o\fR" reads "-o".
        if (entries.compare(i, 2, "\\-") == 0) {
            words += '-';
            ++i;
        } else if (entries.compare(i, 3, "\\fB") == 0 || entries.compare(i, 3, "\\fI") == 0 ||
                   entries.compare(i, 3, "\\fR") == 0) {
            i += 2;
        } else {
            words += entries[i];
        }
    }
    return words;
}

// A first build gives the inspect cases a setup.exe to read; the build cases write b.exe, so that
// file stays unchanged.
TEST_F(BuilderTest, EveryOptionIsAcceptedAndDocumented) {
    Write("a.txt", "a");
    ASSERT_EQ(Build("[[language]]\n[[file]]\nsource = \"a.txt\"\n").code, 0);
    const std::string project = Path("project.toml"), setup = Path("setup.exe");
    struct Case {
        std::vector<std::string> args;  // a command line using the option
        std::string written;            // how the help writes it
    };
    // written is how the help spells the option. -j2 is documented as "-jN", which NamesOption
    // tells apart from "-j" because N continues the name.
    const std::vector<Case> cases = {
        {{"build", project, "-q", "-o", Path("b.exe")}, "-o"},
        {{"build", project, "-q", "--output", Path("b.exe")}, "--output"},
        {{"build", project, "-q", "--engine", Path("engine.exe")}, "--engine"},
        {{"build", project, "-q", "-j", "2"}, "-j"},
        {{"build", project, "-q", "-j2"}, "-jN"},
        {{"build", project, "-q", "--jobs", "2"}, "--jobs"},
        {{"build", project, "-q", "--jobs=2"}, "--jobs=N"},
        {{"build", project, "-q"}, "-q"},
        {{"build", project, "--quiet"}, "--quiet"},
        {{"inspect", setup, "--verify"}, "--verify"},
        {{"inspect", setup, "--json"}, "--json"},
        {{"inspect", setup, "--texts"}, "--texts"},
        {{"inspect", setup, "--parts", dir_}, "--parts"},
        {{"build", "-h"}, "-h"},
        {{"build", "--help"}, "--help"},
        {{"inspect", "--help"}, "--help"},
        {{"languages", "--help"}, "--help"},
    };
    // Described where the options are, not only named in a usage line.
    const std::string manPage = ManPageOptionEntries();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.written);
        CommandResult result = Run(c.args);
        EXPECT_EQ(result.code, 0) << result.err;
        // Only the help after "\nOptions:" is searched, so an option named only in the usage line
        // fails.
        std::string help = Run({c.args[0], "--help"}).out;
        EXPECT_TRUE(NamesOption(help.substr(help.find("\nOptions:")), c.written)) << help;
        EXPECT_TRUE(NamesOption(manPage, c.written));
    }
    // The options of the tool itself.
    for (const char* option : {"--help", "-h", "--version"}) {
        EXPECT_EQ(Run({option}).code, 0) << option;
        EXPECT_TRUE(NamesOption(Run({"--help"}).out, option)) << option;
        EXPECT_TRUE(NamesOption(manPage, option)) << option;
    }
}

TEST_F(BuilderTest, EveryOptionTheHelpNamesIsAccepted) {
    // The other way round: an option the help of a command names but its parser refuses.
    for (const char* command : {"build", "inspect", "languages"}) {
        std::string help = Run({"help", command}).out;
        // A candidate starts with '-' at the beginning or after a space or '[' and runs over
        // letters, digits and hyphens. It must be at least two characters long and end in a
        // letter, which leaves out lone hyphens and numbers such as "-1"; "[--jobs=N]" yields
        // "--jobs".
        for (size_t at = help.find('-'); at != std::string::npos; at = help.find('-', at + 1)) {
            if (at > 0 && help[at - 1] != ' ' && help[at - 1] != '[') continue;
            size_t end = at;
            while (end < help.size() && (isalnum(static_cast<unsigned char>(help[end])) || help[end] == '-'))
                ++end;
            std::string option = help.substr(at, end - at);
            if (option.size() < 2 || !isalpha(static_cast<unsigned char>(option.back()))) continue;
            // The "1" gives an option that needs a value something to take. Only the absence of
            // "unknown option" is checked, since the run may fail for other reasons.
            CommandResult result = Run({command, option, "1"});
            EXPECT_EQ(result.err.find("unknown option"), std::string::npos) << command << " " << option;
        }
    }
}

TEST_F(BuilderTest, HelpOfEachCommandAndOfTheWholeTool) {
    // help, --help and -h with no command print the same whole help.
    const std::string whole = Run({"--help"}).out;
    EXPECT_EQ(Run({"help"}).out, whole);
    EXPECT_EQ(Run({"-h"}).out, whole);
    for (const char* command : {"build", "inspect", "languages"}) {
        SCOPED_TRACE(command);
        CommandResult help = Run({"help", command});
        EXPECT_EQ(help.code, 0);
        // rfind from position 0 tests that the help starts with the usage line.
        EXPECT_EQ(help.out.rfind(std::string("Usage: tovra-build ") + command, 0), 0u) << help.out;
        EXPECT_NE(help.out.find("Exit codes:"), std::string::npos);
        // The same help wherever --help stands on the command's line.
        EXPECT_EQ(Run({command, "--help"}).out, help.out);
        EXPECT_EQ(Run({command, "x", "-h"}).out, help.out);
        // The whole help holds every command.
        EXPECT_NE(whole.find(std::string("tovra-build ") + command), std::string::npos);
    }
    // Only the exit codes a command can end with; all of them in the whole help.
    auto lists = [](const std::string& help, int code) {
        // An exit code is listed on a line of its own as two spaces, the code and two more spaces.
        return help.find("\n  " + std::to_string(code) + "  ") != std::string::npos;
    };
    EXPECT_TRUE(lists(Run({"help", "build"}).out, 1));
    EXPECT_FALSE(lists(Run({"help", "build"}).out, 4));
    EXPECT_TRUE(lists(Run({"help", "inspect"}).out, 4));
    EXPECT_FALSE(lists(Run({"help", "languages"}).out, 3));
    // The whole help lists every code from 0 to 4. The check after this measures each line without
    // its newline, at most 80 characters.
    for (int code = 0; code <= 4; ++code) EXPECT_TRUE(lists(whole, code)) << code;
    // Lines fit a terminal.
    for (size_t at = 0, end; (end = whole.find('\n', at)) != std::string::npos; at = end + 1)
        EXPECT_LE(end - at, 80u) << whole.substr(at, end - at);

    // An unknown command, or a second command after help, is a usage error, with or without
    // --help.
    EXPECT_EQ(Run({"help", "compile"}).code, 2);
    EXPECT_EQ(Run({"help", "build", "inspect"}).code, 2);
    EXPECT_EQ(Run({"compile", "--help"}).code, 2);
    CommandResult version = Run({"--version"});
    EXPECT_EQ(version.code, 0);
    EXPECT_EQ(version.out.rfind("tovra-build ", 0), 0u);
}

TEST_F(BuilderTest, LanguagesListsEveryBuiltInSet) {
    CommandResult result = Run({"languages"});
    ASSERT_EQ(result.code, 0) << result.err;
    EXPECT_EQ(result.err, "");
    // One line a set, in the order of the sets; the columns line up for the longest name.
    std::vector<std::string> lines;
    // Columns: the set name padded to 19 characters (ChineseSimplified's 17 plus two), the
    // language id in hex, the code page padded to 6, then the language's own name in UTF-8.
    for (size_t at = 0, end; (end = result.out.find('\n', at)) != std::string::npos; at = end + 1)
        lines.push_back(result.out.substr(at, end - at));
    // One line per entry of DefaultTextSets, with English first.
    ASSERT_EQ(lines.size(), DefaultTextSets().size()) << result.out;
    EXPECT_EQ(lines[0], "English            0x0409  1252  English");
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Russian            0x0419  1251  Русский"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "ChineseSimplified  0x0804  936   简体中文"),
              lines.end());
    // The newline in the pattern shows the line ends right after the name, with no padding behind
    // it.
    EXPECT_NE(result.out.find("Turkish            0x041F  1254  Türkçe\n"), std::string::npos);
}

TEST_F(BuilderTest, IoErrorsExitWithThree) {
    // A missing project, a missing engine and an output folder that does not exist all exit with
    // 3.
    EXPECT_EQ(Run({"build", Path("missing.toml")}).code, 3);
    Write("project.toml", "[[language]]\n");
    EXPECT_EQ(Run({"build", Path("project.toml"), "--engine", Path("no-engine.exe")}).code, 3);
    EXPECT_EQ(Run({"build", Path("project.toml"), "-o", Path("no/such/folder/x.exe")}).code, 3);
}

TEST_F(BuilderTest, QuietOffPrintsASummaryAndNoBarWithoutATerminal) {
    Write("a.txt", "a");
    Write("project.toml", "[[language]]\n[[file]]\nsource = \"a.txt\"\n");
    // Without -q the out stream is a temporary file, not a terminal, so only the summary appears
    // and err stays empty.
    CommandResult result = Run({"build", Path("project.toml"), "-o", Path("setup.exe")});
    ASSERT_EQ(result.code, 0) << result.err;
    EXPECT_EQ(result.err, "");
    EXPECT_NE(result.out.find("1 language, 1 file entry"), std::string::npos) << result.out;
}

TEST_F(BuilderTest, AnEngineHoldingTheMagicIsRefused) {
    // A built setup used as the engine would be found by its old install data.
    Write("project.toml", "[[language]]\n");
    // first.exe holds the install data magic, so using it as the engine is refused with 1.
    ASSERT_EQ(Run({"build", Path("project.toml"), "-q", "-o", Path("first.exe")}).code, 0);
    CommandResult result = Run({"build", Path("project.toml"), "-q", "--engine", Path("first.exe")});
    EXPECT_EQ(result.code, 1);
    EXPECT_NE(result.err.find("already contains the install data magic"), std::string::npos);
    // An image too small for the search window needs magic_offset.
    Write("tiny.exe", "MZ");
    result = Run({"build", Path("project.toml"), "-q", "--engine", Path("tiny.exe")});
    EXPECT_EQ(result.code, 1);
    EXPECT_NE(result.err.find("set magic_offset"), std::string::npos);
}

}  // namespace
