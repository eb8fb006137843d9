#include "startup/command_line.h"

namespace {

bool IsOptionStart(char c) { return c == '-' || c == '/'; }

char Upper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }

// /S: the path follows directly or after spaces; in quotes it runs to the closing quote,
// otherwise to the next space. At most 259 characters are kept.
const char* ParseSourcePath(const char* p, CommandLineOptions* options) {
    while (*p == ' ') ++p;
    bool quoted = (*p == '"');
    if (quoted) ++p;
    int kept = 0;
    while (*p && (quoted ? *p != '"' : *p != ' ')) {
        if (kept < kCommandLinePathSize - 1) options->sourcePath[kept++] = *p;
        ++p;
    }
    options->sourcePath[kept] = 0;
    if (quoted && *p == '"') ++p;
    options->sourceGiven = true;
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
            case 'S':
                p = ParseSourcePath(p, options);
                break;
            default:
                break;
        }
        // The rest of the word is skipped, so options may be written together (/A/N).
        while (*p && *p != ' ' && !IsOptionStart(*p)) ++p;
    }
}
