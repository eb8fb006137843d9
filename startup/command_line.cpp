#include "startup/command_line.h"

namespace {

bool IsOptionStart(char c) { return c == '-' || c == '/'; }

char Upper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }

// A path value, at most 259 characters of it kept: in double quotes it runs to the closing quote
// (consumed) or the end; otherwise to the next space, or with `toEnd` to the end of the text
// (spaces included, trailing ones dropped).
const char* ParsePath(const char* p, char* out, bool toEnd) {
    bool quoted = (*p == '"');
    if (quoted) ++p;
    int kept = 0;
    while (*p && (quoted ? *p != '"' : (toEnd || *p != ' '))) {
        if (kept < kCommandLinePathSize - 1) out[kept++] = *p;
        ++p;
    }
    while (!quoted && kept > 0 && out[kept - 1] == ' ') --kept;
    out[kept] = 0;
    if (quoted && *p == '"') ++p;
    return p;
}

}  // namespace

void ParseCommandLine(const char* text, CommandLineOptions* options) {
    *options = CommandLineOptions();
    options->launchChecked = true;
    if (!text) return;

    const char* p = text;
    for (;;) {
        while (*p == ' ') ++p;
        if (!IsOptionStart(*p)) return;  // parsing stops at the first word that is no option
        ++p;
        char letter = Upper(*p);
        if (*p) ++p;
        switch (letter) {
            case 'A':
                options->autoRunCheck = true;
                break;
            case 'B':
                options->restartLanguage = 0;
                for (int digits = 0; digits < 2 && *p >= '0' && *p <= '9'; ++digits, ++p)
                    options->restartLanguage = options->restartLanguage * 10 + uint32_t(*p - '0');
                break;
            case 'D':
                if (Upper(p[0]) == 'E' && Upper(p[1]) == 'L') {
                    options->tempCopy = true;
                    p += 2;
                } else if (*p == '=') {  // the install folder: the rest of the text, spaces and all
                    p = ParsePath(p + 1, options->installFolder, true);
                }
                break;
            case 'F':
                options->registerUnchanged = true;
                break;
            case 'N':
                options->launchChecked = false;
                break;
            case 'R':
                if (*p == ' ' || *p == 0) options->acceptChecksumErrors = true;
                break;
            case 'L':
                if (*p == '=') p = ParsePath(p + 1, options->logPath, false);
                break;
            case 'Q':
                options->quiet = true;
                break;
            case 'S':
                // The path follows directly or after spaces, and may be empty.
                while (*p == ' ') ++p;
                p = ParsePath(p, options->sourcePath, false);
                options->sourceGiven = true;
                break;
            default:
                break;
        }
        // The rest of the word is skipped, so options may be written together (/A/N).
        while (*p && *p != ' ' && !IsOptionStart(*p)) ++p;
    }
}
