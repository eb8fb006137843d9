// The [[ini]], [[registry]] and [[patch]] tables: the records of a language's INI, registry and
// file-patch lists.
#include <string>

#include "builder/project_tables.h"

namespace project_reading {

namespace {

// A text that the table must give and that must not be empty; false (reported) otherwise.
bool RequiredText(Context& ctx, const toml::table& table, const char* key, const char* where,
                  std::string* out) {
    // GetText reports a present but unusable key; this adds the message only when the key is
    // missing.
    if (!GetText(ctx, table, key, out)) {
        if (!Find(table, key)) Error(ctx, table.source(), std::string(where) + " needs a '" + key + "'");
        return false;
    }
    // An empty text is refused, so callers may read the first character of a returned text.
    if (out->empty()) {
        Error(ctx, Find(table, key)->source(), std::string("'") + key + "' must not be empty");
        return false;
    }
    return true;
}

// `uninstall`: "remove" (the default: the uninstaller removes what the record writes) or "keep".
void GetUninstallChoice(Context& ctx, const toml::table& table, ProjectListEntry* entry) {
    // An absent key leaves the entry's keep as it was, so records are removed on uninstall by
    // default.
    std::string choice;
    if (!GetString(ctx, table, "uninstall", &choice)) return;
    if (choice == "keep")
        entry->keep = true;
    else if (choice != "remove")
        Error(ctx, Find(table, "uninstall")->source(), "'uninstall' must be \"remove\" or \"keep\"");
}

// A boolean key that sets `bit` of the entry's flags when true.
void GetFlag(Context& ctx, const toml::table& table, const char* key, uint8_t bit, ProjectListEntry* entry) {
    bool on = false;
    // The bit is only ever set, never cleared; false or a wrong type leaves the flags as they
    // were.
    if (GetBool(ctx, table, key, &on) && on) entry->flags |= bit;
}

void ReadIniEntry(Context& ctx, const toml::table& table, ProjectListEntry* entry) {
    CheckKeys(ctx, table, {"file", "section", "key", "value", "only_if_absent", "languages", "uninstall"},
              "[[ini]]");
    GetUninstallChoice(ctx, table, entry);
    // The four strings hold file, section, key and value in that order.
    entry->strings.resize(4);
    const char* keys[] = {"file", "section", "key", "value"};
    // File, section and key must be present and non-empty, while value may be an empty string as
    // long as the key is given.
    for (int i = 0; i < 3; ++i) RequiredText(ctx, table, keys[i], "[[ini]]", &entry->strings[i]);
    if (!GetText(ctx, table, "value", &entry->strings[3]) && !Find(table, "value"))
        Error(ctx, table.source(), "[[ini]] needs a 'value'");
    // The system writes "key=value" as one line: a line break would make lines of its own.
    for (int i = 1; i < 4; ++i)
        if (entry->strings[i].find_first_of("\r\n") != std::string::npos)
            Error(ctx, Find(table, keys[i])->source(),
                  std::string("'") + keys[i] + "' must not hold a line break");
    GetFlag(ctx, table, "only_if_absent", IniOnlyIfAbsent, entry);
}

void ReadRegistryEntry(Context& ctx, const toml::table& table, ProjectListEntry* entry) {
    CheckKeys(
        ctx, table,
        {"root", "key", "value", "data", "only_if_absent", "number", "delete", "languages", "uninstall"},
        "[[registry]]");
    GetUninstallChoice(ctx, table, entry);
    // The three strings hold key, value and data; value may be left out.
    entry->strings.resize(3);
    if (!GetName(ctx, table, "root", kListRootNames, "registry root", false, &entry->root) &&
        !Find(table, "root"))
        Error(ctx, table.source(), "[[registry]] needs a 'root'");
    // RequiredText has made the key non-empty, so reading its first character is sound; && skips
    // it on failure.
    if (RequiredText(ctx, table, "key", "[[registry]]", &entry->strings[0]) && entry->strings[0][0] == '\\')
        Error(ctx, Find(table, "key")->source(), "'key' names a key below the root: no backslash in front");
    GetText(ctx, table, "value", &entry->strings[1]);
    GetFlag(ctx, table, "only_if_absent", RegistryOnlyIfAbsent, entry);
    GetFlag(ctx, table, "number", RegistryNumber, entry);
    GetFlag(ctx, table, "delete", RegistryDelete, entry);

    const toml::node* data = Find(table, "data");
    // The deletion check needs the flags set above, so the GetFlag calls must come first.
    if (entry->flags & RegistryDelete) {
        // A deletion does nothing else: whatever else the table asks for would be lost.
        for (const char* key : {"data", "number", "only_if_absent"})
            if (Find(table, key))
                Error(ctx, Find(table, key)->source(),
                      std::string("'") + key + "' has no use with delete = true");
        return;
    }
    if (!data) {
        Error(ctx, table.source(), "[[registry]] needs a 'data' (or delete = true)");
    } else if (data->is_integer()) {
        // The engine reads the text as a signed decimal; 0x80000000 and up are written negative.
        int64_t value = data->as_integer()->get();
        if (!(entry->flags & RegistryNumber))
            Error(ctx, data->source(), "a number as 'data' needs number = true");
        else if (value < -0x80000000LL || value > 0xFFFFFFFFLL)
            Error(ctx, data->source(), "'data' must be from -2147483648 to 4294967295");
        else
            entry->strings[2] = std::to_string(int32_t(uint32_t(value)));
    } else if (!data->is_string()) {
        Error(ctx, data->source(), "'data' must be a string (or, with number = true, an integer)");
    } else {
        GetText(ctx, table, "data", &entry->strings[2]);
    }
}

void ReadPatchEntry(Context& ctx, const toml::table& table, ProjectListEntry* entry) {
    CheckKeys(ctx, table, {"file", "text", "append", "ensure_line_break", "offset", "marker", "languages"},
              "[[patch]]");
    // The two strings hold the file and the text to write into it.
    entry->strings.resize(2);
    RequiredText(ctx, table, "file", "[[patch]]", &entry->strings[0]);
    RequiredText(ctx, table, "text", "[[patch]]", &entry->strings[1]);
    GetFlag(ctx, table, "append", PatchAppend, entry);
    GetFlag(ctx, table, "ensure_line_break", PatchEnsureLineBreak, entry);
    int64_t offset;
    // Offsets from kPatchAfterMarker up are refused, so an offset never equals or exceeds that
    // value.
    if (GetInteger(ctx, table, "offset", 0, kPatchAfterMarker - 1, &offset)) entry->offset = uint32_t(offset);
    // A marker is read only when present, and an empty marker is refused by RequiredText.
    bool hasMarker = Find(table, "marker") && RequiredText(ctx, table, "marker", "[[patch]]", &entry->marker);
    if (hasMarker && entry->marker.size() > kMaxMarkerLength)
        Error(ctx, Find(table, "marker")->source(),
              "'marker' has " + std::to_string(entry->marker.size()) +
                  " bytes; the engine searches for at most " + std::to_string(kMaxMarkerLength));
    bool append = entry->flags & PatchAppend;
    // Offset and marker count by presence, even when their values failed, while append counts only
    // when true: append = true with a marker gives 2 and is reported.
    int modes = int(append) + int(Find(table, "offset") != nullptr) + int(Find(table, "marker") != nullptr);
    if (modes != 1)
        Error(ctx, table.source(), "a [[patch]] needs exactly one of append = true, 'offset' and 'marker'");
    // Line-break insurance applies only when appending.
    if ((entry->flags & PatchEnsureLineBreak) && !append)
        Error(ctx, Find(table, "ensure_line_break")->source(), "'ensure_line_break' needs append = true");
}
}  // namespace

// Every [[ini]], [[registry]] and [[patch]] table, into the project's lists.
void ReadLists(Context& ctx, const toml::table& root, Project* project) {
    struct Kind {
        const char* name;
        void (*read)(Context&, const toml::table&, ProjectListEntry*);
    };
    // The position in this array is the index into project->lists and the kind passed to
    // CheckUserListEntry.
    const Kind kinds[] = {{"ini", ReadIniEntry}, {"registry", ReadRegistryEntry}, {"patch", ReadPatchEntry}};
    for (int kind = 0; kind < 3; ++kind) {
        const toml::node* node = Find(root, kinds[kind].name);
        if (!node) continue;
        if (!node->is_array_of_tables()) {
            Error(ctx, node->source(),
                  std::string("'") + kinds[kind].name + "' must be written as [[" + kinds[kind].name +
                      "]] tables");
            continue;
        }
        // Entry counts are kept per language and start again for each kind, so the limit applies
        // to each list on its own.
        std::vector<size_t> counts(project->languages.size());
        for (const toml::node& item : *node->as_array()) {
            const toml::table& table = *item.as_table();
            std::vector<int> languages;
            GetLanguages(ctx, table, *project, &languages);
            // Languages of different code pages get records of their own, each in its code page.
            std::vector<std::vector<int>> groups = CodePageGroups(*project, languages);
            // A table naming no language still yields one record, with an empty language list,
            // read in code page 1252.
            if (groups.empty()) groups.emplace_back();
            for (const std::vector<int>& group : groups) {
                // Texts of this group are converted in the first group language's code page; the
                // same table is read once per group, so its errors can be reported once for each
                // group.
                CodePageScope scope(ctx,
                                    group.empty() ? 1252 : project->languages[size_t(group[0])].codePage);
                ProjectListEntry entry;
                entry.at = Location(table.source());
                entry.languages = group;
                kinds[kind].read(ctx, table, &entry);
                if (project->setup.perUser) CheckUserListEntry(ctx, table, kind, entry);
                // Counting stops at the exact 65536th entry, so the error is reported once per
                // language, not for every entry after it.
                for (int k : entry.languages)
                    if (++counts[k] == 0x10000)
                        Error(ctx, table.source(), "a language's list holds at most 65535 entries");
                project->lists[kind].push_back(entry);
            }
        }
    }
}

}  // namespace project_reading
