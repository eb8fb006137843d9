// Where files are read from: only regular files are taken as contents, folder links are never
// followed, and folders, devices and FIFOs given where a file is expected are refused cleanly.
#include <sys/stat.h>
#include <unistd.h>

#include "builder_fixture.h"

namespace {

std::vector<std::string> Relatives(const std::vector<SourceMatch>& matches) {
    std::vector<std::string> names;
    for (const SourceMatch& match : matches) names.push_back(match.relative);
    return names;
}

std::string Skips(const std::vector<SourceSkip>& skipped) {
    std::string text;
    for (const SourceSkip& skip : skipped) text += skip.relative + ": " + skip.why + "\n";
    return text;
}

TEST_F(BuilderTest, AFolderOrDeviceGivenOnTheCommandLineIsRefused) {
    Write("folder/a.txt", "a");
    Write("project.toml", "[[language]]\n");
    struct Case {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"build", Path("folder"), "-q"}, "project file '" + Path("folder") + "' is a folder, not a file"},
        {{"build", Path("project.toml"), "-q", "--engine", Path("folder")},
         "engine image '" + Path("folder") + "' is a folder, not a file"},
        {{"build", Path("project.toml"), "-q", "--engine", "/dev/zero"},
         "engine image '/dev/zero' is a device, not a file"},
        {{"inspect", Path("folder")}, "'" + Path("folder") + "' is a folder, not a file"},
        {{"inspect", "/dev/null"}, "'/dev/null' is a device, not a file"},
    };
    for (const Case& c : cases) {
        CommandResult result = Run(c.args);
        EXPECT_EQ(result.code, 3) << c.args[1] << "\n" << result.err;
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    }
}

// A tree with every kind of link: to a file, to its own folder, to its parent, to a folder
// outside, and to nothing.
class LinkedTreeTest : public BuilderTest {
protected:
    void SetUp() override {
        BuilderTest::SetUp();
        Write("tree/a.txt", "a");
        Write("tree/sub/b.txt", "b");
        Write("elsewhere/c.txt", "c");
        Link("a.txt", "tree/file-link.txt");
        Link(".", "tree/self");
        Link("..", "tree/sub/up");
        Link("../elsewhere", "tree/outside");
        Link("nowhere", "tree/broken");
    }

    void Link(const char* target, const char* name) { ASSERT_EQ(symlink(target, Path(name).c_str()), 0); }

    bool Expand(const std::string& source) {
        return ExpandSource(Path(source), &kind_, &matches_, &skipped_, &error_);
    }

    SourceKind kind_;
    std::vector<SourceMatch> matches_;
    std::vector<SourceSkip> skipped_;
    std::string error_;
};

TEST_F(LinkedTreeTest, FileLinksAreFollowedFolderLinksAreNot) {
    const std::vector<std::string> files = {"a.txt", "file-link.txt", "sub/b.txt"};
    ASSERT_TRUE(Expand("tree")) << error_;
    EXPECT_EQ(Relatives(matches_), files);
    EXPECT_EQ(Skips(skipped_),
              "broken: a link to nothing\n"
              "outside: a link to a folder, not followed\n"
              "self: a link to a folder, not followed\n"
              "sub/up: a link to a folder, not followed\n");

    ASSERT_TRUE(Expand("tree/**/*.txt")) << error_;
    EXPECT_EQ(Relatives(matches_), files);
    EXPECT_EQ(skipped_.size(), 3u) << Skips(skipped_);  // the folder links, which "**" would enter

    // Only what the pattern could match is worth a warning.
    ASSERT_TRUE(Expand("tree/*.txt")) << error_;
    EXPECT_EQ(Relatives(matches_), (std::vector<std::string>{"a.txt", "file-link.txt"}));
    EXPECT_EQ(Skips(skipped_), "");

    // A link named as the source itself is what the project asks for.
    ASSERT_TRUE(Expand("tree/outside")) << error_;
    EXPECT_EQ(kind_, SourceKind::Folder);
    EXPECT_EQ(Relatives(matches_), std::vector<std::string>{"c.txt"});
}

TEST_F(LinkedTreeTest, SkippedEntriesAreWarnedAboutAtTheSource) {
    CommandResult result = Build("[[language]]\n[[file]]\nsource = \"tree\"\ndestination = \"data\"\n");
    ASSERT_EQ(result.code, 0) << result.err;
    std::string where = Path("project.toml") + ":3:10: warning: source 'tree': skipped ";
    EXPECT_NE(result.err.find(where + "'self', a link to a folder, not followed"), std::string::npos)
        << result.err;
    EXPECT_NE(result.err.find(where + "'broken', a link to nothing"), std::string::npos) << result.err;
    CommandResult listing = Run({"inspect", Path("setup.exe")});
    EXPECT_NE(listing.out.find("data\\file-link.txt"), std::string::npos) << listing.out;
    EXPECT_EQ(listing.out.find("self"), std::string::npos) << listing.out;
}

TEST_F(BuilderTest, FifosAreNeverReadAsFiles) {
    Write("tree/a.txt", "a");
    ASSERT_EQ(mkfifo(Path("tree/pipe").c_str(), 0600), 0);
    // Named directly it is an error; met in a folder it is skipped.
    CommandResult named = Build("[[language]]\n[[file]]\nsource = \"tree/pipe\"\n");
    EXPECT_EQ(named.code, 1);
    EXPECT_NE(named.err.find(":3:10: error: source 'tree/pipe': is a FIFO, not a file"), std::string::npos)
        << named.err;
    CommandResult inFolder = Build("[[language]]\n[[file]]\nsource = \"tree\"\n");
    EXPECT_EQ(inFolder.code, 0) << inFolder.err;
    EXPECT_NE(inFolder.err.find("warning: source 'tree': skipped 'pipe', a FIFO, not a file"),
              std::string::npos)
        << inFolder.err;
}

TEST_F(BuilderTest, TheProcessOwnDescriptorFolderEnds) {
    // Links to pipes, terminals and the folder being listed: none may hang the walk.
    CommandResult result = Build("[[language]]\n[[file]]\nsource = \"/proc/self/fd\"\n");
    EXPECT_LE(result.code, 3) << result.err;
}

}  // namespace
