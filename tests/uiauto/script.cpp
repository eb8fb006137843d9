/*
 * Reads a tab-separated script into numbered lines and writes each command's result as one
 * escaped, tab-separated line. Line numbers count every line of the file, including blank and '#'
 * lines, so each result points at the script's own line.
 */
#include "script.h"

namespace {

// Each character is handled in one pass, so a literal backslash followed by t becomes \\t and
// stays distinct from an escaped tab, \t.
std::string Escape(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\n':
                out += "\\n";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// Keeps empty fields and always returns at least one word, so words[0] exists: "a\t\tb" gives a,
// an empty word and b, and a line without tabs gives itself.
std::vector<std::string> SplitTabs(const std::string& line) {
    std::vector<std::string> words;
    size_t start = 0;
    for (;;) {
        size_t tab = line.find('\t', start);
        words.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos) break;
        start = tab + 1;
    }
    return words;
}

}  // namespace

bool ReadScript(const char* path, std::vector<ScriptLine>* lines) {
    FILE* in = fopen(path, "rb");
    if (!in) return false;
    std::string text;
    char buffer[4096];
    size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, in)) > 0) text.append(buffer, got);
    fclose(in);

    int number = 0;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        ++number;
        // The CR of a CRLF file is stripped before the empty and '#' tests, so "\r" alone counts
        // as a blank line.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        lines->push_back(ScriptLine{number, SplitTabs(line)});
    }
    return true;
}

void WriteResult(FILE* out, int number, const std::string& command, const CommandResult& result) {
    fprintf(out, "%d\t%s\t%s\t%s\t%s\n", number, result.ok ? "ok" : "fail", command.c_str(),
            Escape(result.value).c_str(), Escape(result.detail).c_str());
    fflush(out);
}
