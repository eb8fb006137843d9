// The command line: sub-commands, usage errors, exit codes.
#include <algorithm>

#include "builder/default_texts.h"
#include "builder_fixture.h"

namespace {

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
        EXPECT_EQ(result.code, 2) << (args.empty() ? "(nothing)" : args[0]);
        EXPECT_NE(result.err.find("--help"), std::string::npos);
    }
}

TEST_F(BuilderTest, HelpAndVersion) {
    CommandResult help = Run({"--help"});
    EXPECT_EQ(help.code, 0);
    EXPECT_NE(help.out.find("tovra-build build PROJECT.toml"), std::string::npos);
    EXPECT_EQ(Run({"build", "--help"}).code, 0);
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
    for (size_t at = 0, end; (end = result.out.find('\n', at)) != std::string::npos; at = end + 1)
        lines.push_back(result.out.substr(at, end - at));
    ASSERT_EQ(lines.size(), DefaultTextSets().size()) << result.out;
    EXPECT_EQ(lines[0], "English            0x0409  1252  English");
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Russian            0x0419  1251  Русский"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "ChineseSimplified  0x0804  936   简体中文"),
              lines.end());
    EXPECT_NE(result.out.find("Turkish            0x041F  1254  Türkçe\n"), std::string::npos);
}

TEST_F(BuilderTest, IoErrorsExitWithThree) {
    EXPECT_EQ(Run({"build", Path("missing.toml")}).code, 3);
    Write("project.toml", "[[language]]\n");
    EXPECT_EQ(Run({"build", Path("project.toml"), "--engine", Path("no-engine.exe")}).code, 3);
    EXPECT_EQ(Run({"build", Path("project.toml"), "-o", Path("no/such/folder/x.exe")}).code, 3);
}

TEST_F(BuilderTest, QuietOffPrintsASummaryAndNoBarWithoutATerminal) {
    Write("a.txt", "a");
    Write("project.toml", "[[language]]\n[[file]]\nsource = \"a.txt\"\n");
    CommandResult result = Run({"build", Path("project.toml"), "-o", Path("setup.exe")});
    ASSERT_EQ(result.code, 0) << result.err;
    EXPECT_EQ(result.err, "");
    EXPECT_NE(result.out.find("1 language, 1 file entry"), std::string::npos) << result.out;
}

TEST_F(BuilderTest, AnEngineHoldingTheMagicIsRefused) {
    // A built setup used as the engine would be found by its old install data.
    Write("project.toml", "[[language]]\n");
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
