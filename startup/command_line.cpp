#include "startup/command_line.h"

#include "format/code_page.h"

namespace {

// A quoted option word is read from a copy of its text; longer words are cut (their values
// would be too long anyway).
const int kQuotedWordSize = 1024;

bool IsOptionStart(char c) { return c == '-' || c == '/'; }

char Upper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }

bool EndsWord(char c) { return c == ' ' || c == 0; }

// A path value: in double quotes it runs to the closing quote (consumed) or the end; otherwise
// to the next space, or with `toEnd` to the end of the text (spaces included, trailing ones
// dropped). At most 259 characters are kept; `cut` (when not null) tells whether any were lost.
const char* ParsePath(const char* p, char* out, bool toEnd, bool* cut = nullptr) {
    bool quoted = (*p == '"');
    if (quoted) ++p;
    int kept = 0;
    bool lost = false;
    while (*p && (quoted ? *p != '"' : (toEnd || *p != ' '))) {
        if (kept < kCommandLinePathSize - 1)
            out[kept++] = *p;
        else if (*p != ' ')  // spaces past the end would be dropped as trailing ones
            lost = true;
        ++p;
    }
    while (!quoted && kept > 0 && out[kept - 1] == ' ') --kept;
    out[kept] = 0;
    if (quoted && *p == '"') ++p;
    if (cut) *cut = lost;
    return p;
}

// A folder or log path must be used as given or not at all: a cut one would name another file.
const char* ParseWholePath(const char* p, char* out, bool toEnd) {
    bool cut;
    p = ParsePath(p, out, toEnd, &cut);
    if (cut) out[0] = 0;
    return p;
}

// Copies the text of a quoted word (from just after its opening quote) into `word` and returns
// where the text goes on. The word ends at a quote followed by a space or the end of the text, so
// quotes inside it stay (/D="C:\My Dir" written inside quotes); \" stands for a quote, as
// programs that quote their arguments write it.
const char* CopyQuotedWord(const char* p, char* word) {
    int kept = 0;
    for (;;) {
        char c = *p;
        if (c == 0) break;
        if (c == '"' && EndsWord(p[1])) {
            ++p;
            break;
        }
        if (CharBytes(p) == 2) {  // its second byte is never a quote or an escape
            if (kept < kQuotedWordSize - 1) word[kept++] = c;
            c = *++p;
        } else if (c == '\\' && p[1] == '"' && !EndsWord(p[2])) {
            c = '"';
            ++p;
        }
        if (kept < kQuotedWordSize - 1) word[kept++] = c;
        ++p;
    }
    word[kept] = 0;
    return p;
}

// Parses option words from `p`; false when parsing stopped at a word that is no option. Within
// a quoted word (`wholeWord`) the values of /L= and /S run to the end of the word.
bool ParseWords(const char* p, CommandLineOptions* options, bool wholeWord) {
    for (;;) {
        while (*p == ' ') ++p;
        if (*p == 0) return true;
        if (!wholeWord && p[0] == '"' && IsOptionStart(p[1])) {
            char word[kQuotedWordSize];
            p = CopyQuotedWord(p + 1, word);
            if (!ParseWords(word, options, true)) return false;
            continue;
        }
        if (!IsOptionStart(*p)) return false;  // parsing stops at the first word that is no option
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
                    p = ParseWholePath(p + 1, options->installFolder, true);
                    options->installFolderGiven = true;
                }
                break;
            case 'F':
                options->registerUnchanged = true;
                break;
            case 'N':
                options->launchChecked = false;
                break;
            case 'R':
                if (EndsWord(*p)) options->acceptChecksumErrors = true;
                break;
            case 'L':
                if (*p == '=') p = ParseWholePath(p + 1, options->logPath, wholeWord);
                break;
            case 'Q':
                if (EndsWord(*p) || IsOptionStart(*p)) options->quiet = true;
                break;
            case 'S':
                // The path follows directly or after spaces, and may be empty.
                while (*p == ' ') ++p;
                p = ParsePath(p, options->sourcePath, wholeWord);
                options->sourceGiven = true;
                break;
            default:
                break;
        }
        // The rest of the word is skipped, so options may be written together (/A/N).
        while (*p && *p != ' ' && !IsOptionStart(*p)) ++p;
    }
}

}  // namespace

void ParseCommandLine(const char* text, CommandLineOptions* options) {
    *options = CommandLineOptions();
    options->launchChecked = true;
    if (text) ParseWords(text, options, false);
}
