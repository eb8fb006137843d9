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

// A UTF-8 text of the project in the install data's code page; false (reported at `node`) when
// it holds a NUL or a character the code page lacks.
bool ToAnsi(Context& ctx, const toml::node& node, const std::string& utf8, std::string* ansi);
// A path of the install data as the project wrote it, with control characters made visible.
std::string ShowPath(const std::string& ansi);
// Why Windows cannot create the destination `ansi` (a folder with `folder`), as a message that
// starts with `label`; "" when it can.
std::string DestinationProblem(const std::string& label, const std::string& ansi, bool folder);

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
