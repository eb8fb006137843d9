// What the readers of the project file's tables share: the reading context that gathers errors
// and warnings, and readers of typed values that report a value of the wrong type or range at
// its line and column and go on.
#pragma once

#include <stdint.h>
#include <toml++/toml.h>

#include <initializer_list>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "builder/compression.h"
#include "builder/names.h"
#include "builder/project.h"

namespace project_reading {

struct Context {
    std::string path;    // as the user named it
    std::string folder;  // base of relative paths
    std::vector<std::string>* errors;
    std::vector<std::string>* warnings;
    std::set<std::string> reported;  // a text used in many places is at fault only once
    // The code page texts are converted to: the language's while its table (or a list entry of its
    // languages) is read. A text shared by languages of several code pages (the [setup] table's)
    // must come out the same in each of `sharedCodePages`.
    uint32_t codePage = 1252;
    std::vector<uint32_t> sharedCodePages;
};

// Sets ctx.codePage for the life of the object.
class CodePageScope {
public:
    CodePageScope(Context& ctx, uint32_t codePage) : ctx_(ctx), saved_(ctx.codePage) {
        ctx.codePage = codePage;
    }
    ~CodePageScope() { ctx_.codePage = saved_; }
    CodePageScope(const CodePageScope&) = delete;
    CodePageScope& operator=(const CodePageScope&) = delete;

private:
    Context& ctx_;
    uint32_t saved_;
};

// "path:line:column: error: message" into ctx.errors (once per text).
void Error(Context& ctx, const toml::source_region& at, const std::string& message);
// "path:line:column: warning: message" into ctx.warnings (once per text).
void Warning(Context& ctx, const toml::source_region& at, const std::string& message);
// Appends `text` to `list` unless the same text was reported before.
void Report(Context& ctx, std::vector<std::string>* list, const std::string& text);
SourceLocation Location(const toml::source_region& at);
// A path of the project taken from the project file's folder; absolute paths stay as they are.
std::string Resolve(const Context& ctx, const std::string& path);

// "HEAD; did you mean `name`?" when a known name is near `name`, else HEAD and the whole list.
std::string UnknownName(const std::string& head, std::string_view name,
                        const std::vector<std::string_view>& known);
// Reports every key of `table` that is not in `known`; `where` names the table.
void CheckKeys(Context& ctx, const toml::table& table, std::initializer_list<const char*> known,
               const char* where);

inline const toml::node* Find(const toml::table& table, const char* key) { return table.get(key); }

// A UTF-8 text of the project in ctx.codePage; false (reported at `node`) when it holds a NUL or
// a character the code page lacks.
bool ToAnsi(Context& ctx, const toml::node& node, const std::string& utf8, std::string* ansi);
// A path of the install data (in ctx.codePage) as the project wrote it, with control characters
// made visible.
std::string ShowPath(const std::string& ansi, uint32_t codePage = 1252);
// Why Windows cannot create the destination `ansi` (a folder with `folder`), as a message that
// starts with `label`; "" when it can.
std::string DestinationProblem(const std::string& label, const std::string& ansi, bool folder,
                               uint32_t codePage = 1252);
// The groups of `languages` that share a code page, in the order of their first language.
std::vector<std::vector<int>> CodePageGroups(const Project& project, const std::vector<int>& languages);

// The readers of one key: false when the key is absent or its value is wrong (reported), and
// `out` is then left as it was.
bool GetString(Context& ctx, const toml::table& table, const char* key, std::string* out);
bool GetText(Context& ctx, const toml::table& table, const char* key, std::string* out);  // in ANSI
bool GetInteger(Context& ctx, const toml::table& table, const char* key, int64_t low, int64_t high,
                int64_t* out);
bool GetBool(Context& ctx, const toml::table& table, const char* key, bool* out);
const toml::table* GetTable(Context& ctx, const toml::table& table, const char* key);  // null: none
// A name of `names` (or, where `numbers` allows, a plain number).
bool NameValue(Context& ctx, const toml::node& node, const NameTable& names, const char* what, bool numbers,
               uint32_t* out);
bool GetName(Context& ctx, const toml::table& table, const char* key, const NameTable& names,
             const char* what, bool numbers, uint32_t* out);
// A list of flag names (or numbers), OR-ed together.
bool GetFlags(Context& ctx, const toml::table& table, const char* key, const NameTable& names,
              const char* what, uint32_t* out);
bool GetCompression(Context& ctx, const toml::table& table, Compression* out);
// `languages` of a [[file]], [[ini]], [[registry]] or [[patch]] table: language indexes (named or
// by number), ascending and each once; every language when the key is absent.
void GetLanguages(Context& ctx, const toml::table& table, const Project& project,
                  std::vector<int>* languages);

}  // namespace project_reading
