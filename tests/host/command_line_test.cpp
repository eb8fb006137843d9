/*
 * Checks ParseCommandLine, which turns a setup program's command line into CommandLineOptions,
 * against a table of lines. Expected mirrors each option field with its default, and the helper
 * functions build the combinations the table needs, so a case names only what its line changes.
 * The table test fills the options with junk first and compares every field, so each one must be
 * set by the parser itself. A null line is checked for its defaults as well.
 */
#include "startup/command_line.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Expected options of one command line; fields not named keep the defaults.
struct Expected {
    bool autoRunCheck = false;
    uint32_t restartLanguage = 0;
    bool tempCopy = false;
    bool registerUnchanged = false;
    // The only option that defaults to true; /N clears it.
    bool launchChecked = true;
    bool acceptChecksumErrors = false;
    bool sourceGiven = false;
    std::string sourcePath;
    bool quiet = false;
    bool installFolderGiven = false;
    std::string installFolder;
    std::string logPath;
};

struct Case {
    const char* name;
    std::string text;
    Expected expected;
};

// What /A together with /N gives.
Expected AutoRunNoLaunch() {
    Expected e;
    e.autoRunCheck = true;
    e.launchChecked = false;
    return e;
}

// /S was given with this path; pass false for lines that also carry /N.
Expected Source(const std::string& path, bool launchChecked = true) {
    Expected e;
    e.sourceGiven = true;
    e.sourcePath = path;
    e.launchChecked = launchChecked;
    return e;
}

Expected Restart(uint32_t language) {
    Expected e;
    e.restartLanguage = language;
    return e;
}

// /DEL sets tempCopy, /F registerUnchanged and /R acceptChecksumErrors, as the table's cases show.
Expected Flags(bool tempCopy, bool registerUnchanged, bool acceptChecksumErrors, bool launchChecked = true) {
    Expected e;
    e.tempCopy = tempCopy;
    e.registerUnchanged = registerUnchanged;
    e.acceptChecksumErrors = acceptChecksumErrors;
    e.launchChecked = launchChecked;
    return e;
}

// A non-empty `folder` is a /D= that was given.
Expected Unattended(bool quiet, const std::string& folder, const std::string& log,
                    bool launchChecked = true) {
    Expected e;
    e.quiet = quiet;
    // A given /D= with an empty folder needs FolderGivenEmpty instead.
    e.installFolderGiven = !folder.empty();
    e.installFolder = folder;
    e.logPath = log;
    e.launchChecked = launchChecked;
    return e;
}

// /D= given but with no folder kept: either written empty or longer than 259 characters.
Expected FolderGivenEmpty(bool quiet) {
    Expected e;
    e.quiet = quiet;
    e.installFolderGiven = true;
    return e;
}

// Values follow their own rules: /B keeps at most two digits, /S takes the next word whatever it
// looks like, quoted or not, /L= ends at a space or at the closing quote of a quoted value, and
// /D= takes the rest of the line, dropping trailing spaces, unless its value is quoted. /R counts
// only before a space or the end: in /R/N the /R is dropped but /N still applies.
std::vector<Case> Cases() {
    // 300 characters, past the 259 that paths keep: /S cuts to 259, /D= gives up the folder and
    // /L= gives up the log.
    const std::string longPath(300, 'x');
    Expected autoRun;
    autoRun.autoRunCheck = true;
    Expected noLaunch;
    noLaunch.launchChecked = false;
    Expected restart7NoLaunch = Restart(7);
    restart7NoLaunch.launchChecked = false;
    Expected sourceAutoRun = Source("C:\\x\\setup.exe");
    sourceAutoRun.autoRunCheck = true;

    // Options start with / or -, in either case, and may be glued together; the first word that is
    // no option ends parsing, keeping what came before. An unknown letter, or a known one followed
    // by more than its option as in /Qfoo or /Q=1, is skipped with the rest of its word, and
    // /Kxyz/N shows that a slash also ends that word. A word in quotes is read as if unquoted.
    return {
        {"empty", "", Expected()},
        {"spaces only", "    ", Expected()},
        {"lower case", "/a /n", AutoRunNoLaunch()},
        {"dashes written together", "-A-N", AutoRunNoLaunch()},
        {"slashes written together", "/A/N", AutoRunNoLaunch()},
        {"leading spaces", "   /A", autoRun},
        {"parsing stops at a word that is no option", "foo /A", Expected()},
        {"options before the stray word count", "/N foo /A", noLaunch},
        {"unknown letter skipped with its word", "/Kxyz /A", autoRun},
        {"unknown letter glued to the next option", "/Kxyz/N", noLaunch},

        {"/B0 is no restart", "/B0", Restart(0)},
        {"/B2", "/B2", Restart(2)},
        {"/B12", "/B12", Restart(12)},
        {"/B123 keeps two digits", "/B123", Restart(12)},
        {"/B alone", "/B", Restart(0)},
        {"/b lower case", "/b3", Restart(3)},
        {"/B7 then /N glued", "/B7/N", restart7NoLaunch},

        {"/DEL", "/DEL", Flags(true, false, false)},
        {"/del lower case", "/del", Flags(true, false, false)},
        {"/DELx rest of word skipped", "/DELx /F", Flags(true, true, false)},
        {"/DEL then /D=", "/DEL /D=C:\\x",
         [] {
             Expected e = Unattended(false, "C:\\x", "");
             e.tempCopy = true;
             return e;
         }()},
        {"/Dx ignored", "/Dx", Flags(false, false, false)},
        {"/DE ignored", "/DE", Flags(false, false, false)},
        {"/F", "/F", Flags(false, true, false)},
        {"/R", "/R", Flags(false, false, true)},
        {"/R before a space", "/R /N", Flags(false, false, true, false)},
        {"/Rx ignored", "/Rx", Flags(false, false, false)},
        {"/R glued to /N is ignored", "/R/N", Flags(false, false, false, false)},

        {"/S quoted path with a space, then /N", "/S \"C:\\my dir\\x.exe\" /N",
         Source("C:\\my dir\\x.exe", false)},
        {"/S quoted path glued to /N", "/S\"C:\\a b\\x.exe\"/N", Source("C:\\a b\\x.exe", false)},
        {"/S alone gives an empty path", "/S", Source("")},
        {"/S with empty quotes", "/S \"\"", Source("")},
        {"/S unquoted path ends at a space", "/SC:\\x\\setup.exe /A", sourceAutoRun},
        {"/S path after spaces", "/S    C:\\x\\setup.exe /A", sourceAutoRun},
        {"/S takes the next word even when it looks like an option", "/S /N", Source("/N")},
        {"/S unterminated quote runs to the end", "/S \"C:\\my dir /N", Source("C:\\my dir /N")},
        {"/S path cut to 259 characters", "/S" + longPath + " /N", Source(longPath.substr(0, 259), false)},
        {"/S quoted long path cut to 259 characters", "/S \"" + longPath + "\" /N",
         Source(longPath.substr(0, 259), false)},

        {"/Q", "/Q", Unattended(true, "", "")},
        {"/q glued to /N", "/q/N", Unattended(true, "", "", false)},
        {"/D= takes the rest of the text, spaces included", "/Q /D=C:\\Program Files\\Tool",
         Unattended(true, "C:\\Program Files\\Tool", "")},
        {"/D= swallows what looks like an option", "/D=C:\\x /N", Unattended(false, "C:\\x /N", "")},
        {"/D= drops trailing spaces", "/N /D=C:\\x   ", Unattended(false, "C:\\x", "", false)},
        {"/D= in quotes ends at the closing quote", "/D=\"C:\\a b\" /N",
         Unattended(false, "C:\\a b", "", false)},
        {"/D= empty", "/D=", FolderGivenEmpty(false)},
        {"/D= of 259 characters is kept", "/D=" + longPath.substr(0, 259),
         Unattended(false, longPath.substr(0, 259), "")},
        {"/D= too long is given but empty, never cut to another folder", "/Q /D=" + longPath,
         FolderGivenEmpty(true)},
        {"/D= too long only by trailing spaces is kept", "/D=" + longPath.substr(0, 259) + "    ",
         Unattended(false, longPath.substr(0, 259), "")},
        {"/L= path ends at a space", "/L=C:\\x.log /Q", Unattended(true, "", "C:\\x.log")},
        {"/L= quoted path glued to /Q", "/L=\"C:\\my logs\\x.log\"/Q",
         Unattended(true, "", "C:\\my logs\\x.log")},
        {"/L without = is ignored with its word", "/Lx=C:\\x.log /Q", Unattended(true, "", "")},
        {"/L then a path word stops parsing", "/L C:\\x.log /Q", Unattended(false, "", "")},
        {"/L= too long gives no log", "/L=" + longPath + " /Q", Unattended(true, "", "")},

        // Whole words: a letter followed by more than its option is an unknown word.
        {"/Qfoo is an unknown word", "/Qfoo", Unattended(false, "", "")},
        {"/Qfoo skipped, /N after it counts", "/Qfoo /N", Unattended(false, "", "", false)},
        {"/Q= is an unknown word", "/Q=1 /A", autoRun},
        {"/Q before a dash option", "/Q-N", Unattended(true, "", "", false)},
        {"/Lx is an unknown word", "/Lx /Q", Unattended(true, "", "")},
        {"/D alone is ignored", "/D /Q", Unattended(true, "", "")},

        // Quoted words, as launchers pass arguments that hold a space.
        {"whole words quoted", "/Q \"/D=C:\\Acme Dir\" \"/L=C:\\my log.txt\"",
         Unattended(true, "C:\\Acme Dir", "C:\\my log.txt")},
        {"quoted /L= before quoted /D=, then /N", "\"/L=C:\\my log.txt\" \"/D=C:\\Acme Dir\" /N",
         Unattended(false, "C:\\Acme Dir", "C:\\my log.txt", false)},
        {"values quoted", "/Q /L=\"C:\\my log.txt\" /D=\"C:\\Acme Dir\" /N",
         Unattended(true, "C:\\Acme Dir", "C:\\my log.txt", false)},
        {"unquoted /D= still takes a quoted word after it", "/D=C:\\Acme Dir \"/L=C:\\x.log\"",
         Unattended(false, "C:\\Acme Dir \"/L=C:\\x.log\"", "")},
        {"quoted value inside a quoted word", "\"/D=\"C:\\Acme Dir\"\" /Q",
         Unattended(true, "C:\\Acme Dir", "")},
        {"escaped quotes inside a quoted word", "\"/D=\\\"C:\\Acme Dir\\\"\" /Q",
         Unattended(true, "C:\\Acme Dir", "")},
        {"quoted folder ending in a backslash", "\"/D=C:\\Acme Dir\\\" /N",
         Unattended(false, "C:\\Acme Dir\\", "", false)},
        {"quoted word without its closing quote", "/N \"/D=C:\\Acme Dir",
         Unattended(false, "C:\\Acme Dir", "", false)},
        {"quoted /Q", "\"/Q\"", Unattended(true, "", "")},
        {"quoted letters written together", "\"-a-n\"", AutoRunNoLaunch()},
        {"quoted /Qx is an unknown word", "\"/Qx\" /A", autoRun},
        {"quoted /R", "\"/R\"", Flags(false, false, true)},
        {"quoted /S path with a space", "\"/SC:\\my dir\\x.exe\" /N", Source("C:\\my dir\\x.exe", false)},
        {"a quoted word that is no option stops parsing", "\"foo\" /A", Expected()},
        {"a quote, then a space, is no option", "\" /A\" /N", Expected()},
        {"parsing stops after a quoted option", "\"/N\" foo /A", noLaunch},
    };
}

// Paths are compared as C strings, so each path field must end with its terminator inside its
// array.
TEST(ParseCommandLine, TableOfCommandLines) {
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        CommandLineOptions o;
        // 0x5A in every byte makes any field the parser leaves alone differ from an expected
        // false, 0 or empty string.
        memset(&o, 0x5A, sizeof o);  // stale values must not survive
        ParseCommandLine(c.text.c_str(), &o);
        EXPECT_EQ(o.autoRunCheck, c.expected.autoRunCheck);
        EXPECT_EQ(o.restartLanguage, c.expected.restartLanguage);
        EXPECT_EQ(o.tempCopy, c.expected.tempCopy);
        EXPECT_EQ(o.registerUnchanged, c.expected.registerUnchanged);
        EXPECT_EQ(o.launchChecked, c.expected.launchChecked);
        EXPECT_EQ(o.acceptChecksumErrors, c.expected.acceptChecksumErrors);
        EXPECT_EQ(o.sourceGiven, c.expected.sourceGiven);
        EXPECT_EQ(std::string(o.sourcePath), c.expected.sourcePath);
        EXPECT_EQ(o.quiet, c.expected.quiet);
        EXPECT_EQ(o.installFolderGiven, c.expected.installFolderGiven);
        EXPECT_EQ(std::string(o.installFolder), c.expected.installFolder);
        EXPECT_EQ(std::string(o.logPath), c.expected.logPath);
    }
}

// A null pointer is read as an empty line, leaving these defaults.
TEST(ParseCommandLine, NullTextGivesTheDefaults) {
    CommandLineOptions o;
    ParseCommandLine(nullptr, &o);
    EXPECT_FALSE(o.autoRunCheck);
    EXPECT_TRUE(o.launchChecked);
    EXPECT_FALSE(o.sourceGiven);
    EXPECT_EQ(o.restartLanguage, 0u);
}

}  // namespace
