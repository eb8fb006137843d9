// Where files are read from: only regular files are taken as contents, folder links are never
// followed, and folders, devices and FIFOs given where a file is expected are refused cleanly.
#include <sys/stat.h>
#include <unistd.h>

#include "builder_fixture.h"

namespace {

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

}  // namespace
