// A [[language]] table: the folder lookups, the pages and flags, the texts laid over the default
// set, the uninstaller's texts and the uninstall records.
#include <stdlib.h>
#include <string.h>

#include "builder/codepage.h"
#include "builder/default_texts.h"
#include "builder/file_sources.h"
#include "builder/project_tables.h"
#include "format/uninstall_log.h"

namespace project_reading {

namespace {

// Counts the directives that make wsprintf take a string argument ("%s", "%-20s", ...).
int StringDirectives(const std::string& text) {
    // Scans each '%' and skips the flag, width, precision and 'l' characters after it: for "%-20s"
    // k passes '-', '2' and '0', stops on 's', and the count becomes 1.
    int count = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') continue;
        size_t k = i + 1;
        while (k < text.size() && strchr("-#0123456789.l", text[k])) ++k;
        if (k < text.size() && (text[k] == 's' || text[k] == 'S')) ++count;
        // Jumping i onto the second '%' keeps it from starting a directive of its own, so "100%%s"
        // counts 0.
        if (k < text.size() && text[k] == '%') i = k;  // "%%" is a percent sign
    }
    return count;
}

// The engine formats some texts with exactly one argument: a string for 's' texts, an integer
// for 'd' texts. A second string directive would read past the argument list.
bool FormatIsSafe(const std::string& text, char conversion) {
    int strings = StringDirectives(text);
    // An 's' text may carry zero or one string directive, a 'd' text none: "Copy %s to %s" fails
    // for 's', and "%d of %s" fails for 'd'.
    return conversion == 's' ? strings <= 1 : strings == 0;
}

// The directive a text may carry, or 0 when it is never formatted.
char FormatOf(int section, size_t index) {
    // Section and index together pick the few texts the engine formats; every other text,
    // including those past the known indices, gets 0 and is never checked.
    if (section == TextsFolder && index == 8) return 'd';
    if (section == TextsConfirmation && index == 3) return 's';
    if (section == TextsFinish && index == 5) return 's';
    // In the messages section every text is formatted with a string except index 28, which takes
    // an integer.
    if (section == TextsMessages) return index == 28 ? 'd' : 's';
    return 0;
}

void ReplaceAll(std::string* text, const std::string& from, const std::string& to) {
    // The search resumes after the inserted text, so a replacement that itself holds `from` (a
    // title containing "{title}") is not replaced again and the loop ends.
    for (size_t at = text->find(from); at != std::string::npos; at = text->find(from, at + to.size()))
        text->replace(at, from.size(), to);
}

// One text of the [language.texts] table: a string or { file = "path" }.
bool ReadTextValue(Context& ctx, const toml::node& node, std::string* utf8) {
    // A plain string is taken as it stands; only file texts are cleaned below.
    if (node.is_string()) {
        *utf8 = node.as_string()->get();
        return true;
    }
    if (const toml::table* table = node.as_table()) {
        CheckKeys(ctx, *table, {"file"}, "a text");
        std::string file;
        if (!GetString(ctx, *table, "file", &file)) {
            // An error is added here only when the key is absent, so a 'file' that is present but
            // fails GetString gets no second message.
            if (!Find(*table, "file")) Error(ctx, node.source(), "a text table needs a 'file'");
            return false;
        }
        std::vector<uint8_t> bytes;
        std::string why;
        if (!ReadWholeFile(Resolve(ctx, file), &bytes, &why)) {
            Error(ctx, Find(*table, "file")->source(), "text file '" + file + "' " + why);
            return false;
        }
        // The file's bytes are taken as UTF-8 without a check here; conversion problems surface
        // later when the text is turned into ANSI.
        utf8->assign(bytes.begin(), bytes.end());
        if (utf8->compare(0, 3, "\xEF\xBB\xBF") == 0) utf8->erase(0, 3);  // a UTF-8 byte-order mark
        ReplaceAll(utf8, "\r\n", "\n");                                   // one line feed per break
        while (!utf8->empty() && utf8->back() == '\n') utf8->pop_back();
        return true;
    }
    Error(ctx, node.source(), "a text must be a string or { file = \"...\" }");
    return false;
}

// A text waiting for conversion; a null node marks a text from the default set, which has no
// source location of its own.
struct PendingText {
    const toml::node* node;  // where it came from, for messages
    std::string utf8;
};

// Each key of [language.texts] names a section; an array replaces that whole section, while a
// table of index = text overrides single entries and keeps the rest.
void ReadTexts(Context& ctx, const toml::table& texts,
               std::vector<PendingText> (&sections)[kTextSectionCount]) {
    for (auto&& [key, node] : texts) {
        uint32_t section;
        if (!FindName(kTextSectionNames, key.str(), &section)) {
            std::vector<std::string_view> names;
            for (size_t i = 0; i < kTextSectionNames.count; ++i)
                names.push_back(kTextSectionNames.entries[i].name);
            Error(ctx, key.source(),
                  UnknownName("unknown text section '" + std::string(key.str()) + "'", key.str(), names));
            continue;
        }
        // A key that repeats a section name edits the same list, so later keys build on what
        // earlier ones left.
        std::vector<PendingText>& list = sections[section];
        if (const toml::array* all = node.as_array()) {
            if (all->size() > 1000) {
                Error(ctx, node.source(), "a text section holds at most 1001 texts");
                continue;
            }
            // The defaults are dropped, and items that fail to read are left out rather than kept
            // as placeholders.
            list.clear();  // a full list replaces the section
            for (const toml::node& item : *all) {
                PendingText text{&item, ""};
                if (ReadTextValue(ctx, item, &text.utf8)) list.push_back(text);
            }
        } else if (const toml::table* some = node.as_table()) {
            for (auto&& [indexKey, item] : *some) {
                std::string name(indexKey.str());
                char* end = nullptr;
                // An empty key gets -1 so it is rejected before *end is read, since end stays null
                // when strtol is not called; "3a" leaves end on 'a' and is rejected too.
                long index = name.empty() ? -1 : strtol(name.c_str(), &end, 10);
                if (index < 0 || index > 1000 || *end) {
                    Error(ctx, indexKey.source(),
                          "text index '" + name + "' must be a number from 0 to 1000");
                    continue;
                }
                PendingText text{&item, ""};
                if (!ReadTextValue(ctx, item, &text.utf8)) continue;
                // Growing the list fills any gap with empty texts: a section of 5 texts given
                // index 8 becomes 9 long, with 5 to 7 empty and located at this item for messages.
                if (list.size() <= size_t(index)) list.resize(size_t(index) + 1, PendingText{&item, ""});
                list[size_t(index)] = text;
            }
        } else {
            Error(ctx, node.source(),
                  "text section '" + std::string(key.str()) +
                      "' must be a list of texts or a table of index = text");
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Uninstall records (block 5189): what the uninstaller removes besides the logged files. The
// engine copies them unchanged after the language's log, so they must be whole records in the
// log's framing, uncompressed, and none of the records the engine writes itself.

bool ReservedLogId(uint32_t id) {
    // Ids the setup writes into the log on its own; a user record with one of them would stand
    // beside the setup's own.
    return id == LogFileSection || id == LogShortcutSection || id == LogFileStates || id == LogEnd ||
           id == LogUninstallerTexts;
}

// A removal record (4670 to 4673) that the builder's uninstaller could not read would make it
// refuse the whole log: "" when sound, else why not.
std::string RemovalRecordProblem(uint16_t id, const std::vector<uint8_t>& payload, size_t length) {
    // Records outside the removal range pass unchecked; a removal record passes only when
    // RemovalRecordIsSound accepts its payload.
    if (!IsRemovalRecord(id) || RemovalRecordIsSound(payload.data(), uint32_t(length), id)) return "";
    return "record " + std::to_string(id) +
           " does not hold the fields of a removal record (see docs/uninstall-log.md)";
}

void AppendRecord(std::vector<uint8_t>* out, uint16_t id, const std::vector<uint8_t>& payload) {
    // The header's bytes are copied from memory as they lie, so DataBlockHeader's layout is the
    // on-disk framing; flags 0 leaves the compressed bit clear, as CheckRecordsFile demands.
    DataBlockHeader header = {id, 0, uint32_t(payload.size())};
    const uint8_t* raw = reinterpret_cast<const uint8_t*>(&header);
    out->insert(out->end(), raw, raw + sizeof header);
    out->insert(out->end(), payload.begin(), payload.end());
}

// A file of records as the uninstaller reads them: every header whole, every payload inside.
bool CheckRecordsFile(const std::vector<uint8_t>& bytes, std::string* why) {
    // An empty file is refused outright rather than accepted as zero records.
    if (bytes.empty()) {
        *why = "holds no record";
        return false;
    }
    size_t at = 0;
    while (at < bytes.size()) {
        DataBlockHeader h;
        // The header must fit in what is left; memcpy then reads it without alignment concerns.
        if (bytes.size() - at < sizeof h) {
            *why = "ends inside a record header at byte " + std::to_string(at);
            return false;
        }
        memcpy(&h, bytes.data() + at, sizeof h);
        // Comparing the length with the bytes remaining, instead of adding it to at, keeps a huge
        // length from wrapping the sum past the check.
        if (h.length > bytes.size() - at - sizeof h) {
            *why = "record " + std::to_string(h.id) + " at byte " + std::to_string(at) +
                   " is longer than the file";
            return false;
        }
        if (h.flags & BlockCompressed) {
            *why = "record " + std::to_string(h.id) + " at byte " + std::to_string(at) +
                   " is marked compressed; log records are stored as they are";
            return false;
        }
        if (ReservedLogId(h.id)) {
            *why = "record " + std::to_string(h.id) + " at byte " + std::to_string(at) +
                   " is one the setup writes itself";
            return false;
        }
        // The payload is copied out only after the bounds check above has proved it lies inside
        // the file.
        std::vector<uint8_t> payload(bytes.begin() + at + sizeof h, bytes.begin() + at + sizeof h + h.length);
        std::string problem = RemovalRecordProblem(h.id, payload, payload.size());
        if (!problem.empty()) {
            *why = problem + " at byte " + std::to_string(at);
            return false;
        }
        // Because each step is bounded by the checks, the walk stops exactly at the file's end or
        // fails with a reason.
        at += sizeof h + h.length;
    }
    return true;
}

void ReadUninstallRecords(Context& ctx, const toml::table& table, const ProjectSetup& setup,
                          ProjectLanguage* language) {
    // Without the key the language keeps an empty record list.
    const toml::node* node = Find(table, "uninstall_records");
    if (!node) return;
    // The error does not stop the reading, so problems in the records themselves are reported too.
    if (setup.noUninstaller)
        Error(ctx, node->source(), "'uninstall_records' has no use with uninstaller = false");
    std::vector<uint8_t>& out = language->uninstallRecords;
    if (node->is_string()) {
        std::string file = node->as_string()->get();
        std::string why;
        // The file fills the language's record bytes directly and is then validated whole, since
        // those bytes are copied unchanged into the log.
        if (!ReadWholeFile(Resolve(ctx, file), &out))
            Error(ctx, node->source(), "cannot read uninstall records file '" + file + "'");
        else if (!CheckRecordsFile(out, &why))
            Error(ctx, node->source(), "uninstall records file '" + file + "' " + why);
        return;
    }
    const toml::array* list = node->as_array();
    // Only a non-empty list made entirely of tables is accepted, which makes the as_table
    // dereference below safe for every item.
    if (!list || list->empty() || !list->is_array_of_tables()) {
        Error(ctx, node->source(),
              "'uninstall_records' must be a records file or a list of { id, text } or { id, file } tables");
        return;
    }
    for (const toml::node& item : *list) {
        const toml::table& record = *item.as_table();
        CheckKeys(ctx, record, {"id", "text", "file"}, "an uninstall record");
        int64_t id = 0;
        // Ids run from 1 to 0xFFFF so they fit the header's 16-bit id; a missing id is reported
        // here, other failures by GetInteger.
        if (!GetInteger(ctx, record, "id", 1, 0xFFFF, &id)) {
            if (!Find(record, "id")) Error(ctx, record.source(), "an uninstall record needs an 'id'");
            continue;
        }
        // A reserved id is reported but the record is still built, so the rest of its table is
        // checked as well.
        if (ReservedLogId(uint32_t(id)))
            Error(ctx, Find(record, "id")->source(),
                  "record id " + std::to_string(id) +
                      " is one the setup writes itself (4660, 4661, 4662, 32639)");
        std::vector<uint8_t> payload;
        std::string text, file;
        bool hasText = Find(record, "text") != nullptr, hasFile = Find(record, "file") != nullptr;
        // Exactly one payload source is allowed: both or neither is an error, and the record then
        // gets an empty payload.
        if (hasText == hasFile) {
            Error(ctx, record.source(), "an uninstall record needs either 'text' or 'file'");
        } else if (hasText) {
            if (GetText(ctx, record, "text", &text)) payload.assign(text.begin(), text.end());
        } else if (GetString(ctx, record, "file", &file) && !ReadWholeFile(Resolve(ctx, file), &payload)) {
            Error(ctx, Find(record, "file")->source(), "cannot read '" + file + "'");
        }
        std::string problem = RemovalRecordProblem(uint16_t(id), payload, payload.size());
        if (!problem.empty()) Error(ctx, record.source(), problem);
        // The record is appended even after an error, keeping later records' checks going; each
        // one is framed with its own header.
        AppendRecord(&out, uint16_t(id), payload);
    }
}

// AppendToExistingLog suits only an add-on: installed where an earlier installation left its
// uninstaller, it adds its files to that uninstaller's log. A first installation with it finds no
// such log and leaves an uninstaller with nothing to remove, and no uninstall registration.
void WarnAppendToExistingLog(Context& ctx, const toml::array& flags) {
    // Flags may be given by name or as integers; the first item carrying the bit gets the warning
    // and the loop stops, so it is shown once.
    for (const toml::node& item : flags) {
        uint32_t value = 0;
        bool named = item.is_string() && FindName(kPackFlagNames, item.as_string()->get(), &value);
        // An integer flag is cut to 32 bits before its bit is tested.
        if (!named && item.is_integer()) value = uint32_t(item.as_integer()->get());
        if (!(value & AppendToExistingLog)) continue;
        Warning(ctx, item.source(),
                "AppendToExistingLog is for add-ons that join the uninstaller of an installation already "
                "in the folder: their files are added to its log. A first installation with it leaves an "
                "uninstaller whose log has nothing to remove, and registers none");
        return;
    }
}

// Where the language looks up a remembered install folder: a registry value, an INI entry.
void ReadFolderMemory(Context& ctx, const toml::table& table, ProjectLanguage* language) {
    if (const toml::table* reg = GetTable(ctx, table, "folder_registry")) {
        CheckKeys(ctx, *reg, {"root", "key", "value"}, "folder_registry");
        GetName(ctx, *reg, "root", kFolderRootNames, "registry root", true, &language->folderRegRoot);
        // 'key' is required, while 'value' below may be left out.
        if (!GetText(ctx, *reg, "key", &language->folderRegKey) && !Find(*reg, "key"))
            Error(ctx, reg->source(), "folder_registry needs a 'key'");
        GetText(ctx, *reg, "value", &language->folderRegValue);
    }
    if (const toml::table* ini = GetTable(ctx, table, "folder_ini")) {
        CheckKeys(ctx, *ini, {"file", "section", "key"}, "folder_ini");
        const char* keys[] = {"file", "section", "key"};
        std::string* fields[] = {&language->folderIniFile, &language->folderIniSection,
                                 &language->folderIniKey};
        // Each of the three INI fields is required; the loop reports each one that is missing.
        for (int i = 0; i < 3; ++i)
            if (!GetText(ctx, *ini, keys[i], fields[i]) && !Find(*ini, keys[i]))
                Error(ctx, ini->source(), std::string("folder_ini needs a '") + keys[i] + "'");
    }
}

// The wizard's pages in order; the default sequence when `pages` is absent.
void ReadPages(Context& ctx, const toml::table& table, ProjectLanguage* language) {
    // The default sequence is set first and survives when 'pages' is not a list or is too long.
    language->pages = {PageWelcome, PageFolder, PageConfirmation, PageProgress, PageFinish};
    if (const toml::node* node = Find(table, "pages")) {
        const toml::array* list = node->as_array();
        if (!list) {
            Error(ctx, node->source(), "'pages' must be a list of page names");
        } else if (list->size() > size_t(kPageSequenceSize - 1)) {
            Error(ctx, node->source(), "at most 14 pages");
        } else {
            language->pages.clear();
            for (const toml::node& item : *list) {
                uint32_t page;
                // A name that NameValue rejects is left out, so the sequence can end shorter than
                // the list written.
                if (NameValue(ctx, item, kPageNames, "page", false, &page))
                    language->pages.push_back(uint8_t(page));
            }
        }
    }
}

// The language's flags and the compression of its blocks.
void ReadLanguageFlags(Context& ctx, const toml::table& table, const ProjectSetup& setup,
                       ProjectLanguage* language) {
    uint32_t flags;
    if (GetFlags(ctx, table, "flags", kPackFlagNames, "language flag", &flags)) {
        // Flags wider than 16 bits are reported, yet the stored value is still cut to its low 16
        // bits.
        if (flags > 0xFFFF) Error(ctx, Find(table, "flags")->source(), "language flags are 16 bits");
        language->packFlags = uint16_t(flags);
        if (flags & AppendToExistingLog) WarnAppendToExistingLog(ctx, *Find(table, "flags")->as_array());
    }
    GetFlags(ctx, table, "flags2", kPackFlag2Names, "language flag", &language->packFlags2);
    // The project-wide look setting turns this flag on for every language, whatever 'flags2' says.
    if (setup.look.pageTitleInCaption) language->packFlags2 |= PageTitleInCaption;
    // The language inherits the setup's compression; its own compression key, when given,
    // overrides it below.
    language->compression = setup.compression;
    GetCompression(ctx, table, &language->compression);
}

// Texts: the default set, then the project's overrides; "{title}" becomes the title.
void ReadLanguageTexts(Context& ctx, const toml::table& table, const DefaultTextSet& defaults,
                       const std::string& title, ProjectLanguage* language) {
    // Every section starts as a copy of the default set, with null nodes, before the project's
    // overrides are laid over it.
    std::vector<PendingText> sections[kTextSectionCount];
    for (int s = 0; s < kTextSectionCount; ++s)
        for (size_t i = 0; i < defaults.sections[s].count; ++i)
            sections[s].push_back(PendingText{nullptr, defaults.sections[s].texts[i]});
    if (const toml::table* texts = GetTable(ctx, table, "texts")) ReadTexts(ctx, *texts, sections);
    for (int s = 0; s < kTextSectionCount; ++s) {
        for (size_t i = 0; i < sections[s].size(); ++i) {
            PendingText& text = sections[s][i];
            // Messages about a default text point at the language's title, or at the table when
            // there is no title key, since such a text has no source of its own.
            const toml::node* titleNode = Find(table, "title");
            const toml::node& titleAt = titleNode ? *titleNode : table;
            const toml::node& at = text.node ? *text.node : titleAt;
            // A character that only the title brings in is the title's mistake, not the text's.
            std::string ansi;
            // Conversion is tried before the title is put in; a text that converts on its own
            // blames any later conversion failure on the title. A NUL in the result counts as a
            // failure, as it would cut the text short.
            bool ownTextConverts =
                Utf8ToAnsi(text.utf8, &ansi, nullptr) && ansi.find('\0') == std::string::npos;
            // Substitution comes before the format check, so a title holding "%s" counts: "Install
            // {title}" with the title "A%s" becomes "Install A%s", still one directive in an 's'
            // text.
            ReplaceAll(&text.utf8, "{title}", title);
            char conversion = FormatOf(s, i);
            if (conversion && !FormatIsSafe(text.utf8, conversion)) {
                Error(ctx, at.source(),
                      "text " + std::to_string(s) + "/" + std::to_string(i) +
                          (conversion == 's' ? " may hold at most one '%s'" : " may not hold '%s'"));
            }
            ToAnsi(ctx, ownTextConverts ? titleAt : at, text.utf8, &ansi);
            // Converted texts keep their section and index, so the engine finds each at the index
            // the default set gave it.
            language->texts[s].push_back(ansi);
        }
    }
}

// The uninstaller's texts (record 4660): the default set's, then `uninstaller_texts` by index.
void ReadUninstallerTexts(Context& ctx, const toml::table& table, const DefaultTextSet& defaults,
                          const std::string& title, ProjectLanguage* language) {
    // The uninstaller's text count is fixed by the default set: unlike the wizard texts, overrides
    // cannot add entries past its end.
    std::vector<std::string> uninstaller(defaults.uninstaller.texts,
                                         defaults.uninstaller.texts + defaults.uninstaller.count);
    std::vector<const toml::node*> uninstallerAt(uninstaller.size(), nullptr);
    if (const toml::table* own = GetTable(ctx, table, "uninstaller_texts")) {
        for (auto&& [indexKey, item] : *own) {
            std::string name(indexKey.str());
            char* end = nullptr;
            long index = name.empty() ? -1 : strtol(name.c_str(), &end, 10);
            // The range depends on the default set: with 30 default texts, index 30 is rejected
            // and the message names 29 as the highest.
            if (index < 0 || index >= long(uninstaller.size()) || *end) {
                Error(ctx, indexKey.source(),
                      "uninstaller text index '" + name + "' must be a number from 0 to " +
                          std::to_string(uninstaller.size() - 1));
                continue;
            }
            std::string text;
            if (ReadTextValue(ctx, item, &text)) {
                uninstaller[index] = text;
                uninstallerAt[index] = &item;
            }
        }
    }
    for (size_t i = 0; i < uninstaller.size(); ++i) {
        // A message goes to the overriding item, else to the title, else to the table.
        const toml::node& at = uninstallerAt[i]       ? *uninstallerAt[i]
                               : Find(table, "title") ? *Find(table, "title")
                                                      : table;
        std::string ansi;
        ReplaceAll(&uninstaller[i], "{title}", title);
        ToAnsi(ctx, at, uninstaller[i], &ansi);
        // The limit applies to the converted text after the title is put in, so a long title alone
        // can push a default text over it.
        if (ansi.size() > 4096) Error(ctx, at.source(), "an uninstaller text holds at most 4096 characters");
        language->uninstallerTexts.push_back(ansi);
    }
}

}  // namespace

void ReadLanguage(Context& ctx, const toml::table& table, const ProjectSetup& setup,
                  ProjectLanguage* language) {
    // The steps below run in order: the name and title must be known before the default folder and
    // the texts, which use the title.
    const std::string& projectName = setup.name;
    CheckKeys(ctx, table,
              {"name", "title", "default_folder", "folder_registry", "folder_ini", "pages", "flags", "flags2",
               "compression", "texts", "default_texts", "uninstall_records", "uninstaller_texts"},
              "[[language]]");
    // The default texts: the set named by `default_texts`, else the one the language's name
    // names ("German", "Deutsch"), else English.
    std::string name;
    // A name that matches a default set selects it; 'default_texts' overrides that choice, and an
    // unknown 'default_texts' falls back to English even when the name matched.
    bool hasName = GetString(ctx, table, "name", &name);
    const DefaultTextSet* set = hasName ? FindDefaultTexts(name) : nullptr;
    std::string defaults;
    if (GetString(ctx, table, "default_texts", &defaults)) {
        set = FindDefaultTexts(defaults);
        if (!set)
            Error(ctx, Find(table, "default_texts")->source(),
                  "unknown default texts '" + defaults + "' (expected one of " + DefaultTextSetNames() + ")");
    }
    if (!set) set = &kEnglishTexts;
    // Without a name the language takes the chosen set's native name.
    if (!hasName) name = set->nativeName;
    // The language id follows the name, not the set: a language named "Deutsch" with default_texts
    // = "English" keeps the German id; a name matching no set leaves the id untouched.
    if (const DefaultTextSet* named = FindDefaultTexts(name)) language->languageId = named->languageId;
    // The title defaults to the project's name.
    std::string title = projectName;
    GetString(ctx, table, "title", &title);
    // Conversion messages for the name point at its key, or at the table when the name came from
    // the default set.
    ToAnsi(ctx, hasName ? *Find(table, "name") : table, name, &language->name);
    if (const toml::node* node = Find(table, "title"))
        ToAnsi(ctx, *node, title, &language->title);
    else
        ToAnsi(ctx, table, title, &language->title);
    // A per-user product goes where its user may write without elevation.
    if (!GetText(ctx, table, "default_folder", &language->defaultFolder) && !Find(table, "default_folder"))
        ToAnsi(ctx, Find(table, "title") ? *Find(table, "title") : table,
               (setup.perUser ? "#LocalAppData#\\Programs\\" : "#Program Files#\\") + title,
               &language->defaultFolder);
    // The per-user root is set before ReadFolderMemory, whose own 'root' may still replace it.
    if (setup.perUser) language->folderRegRoot = RootCurrentUser;
    ReadFolderMemory(ctx, table, language);
    ReadPages(ctx, table, language);
    ReadLanguageFlags(ctx, table, setup, language);
    ReadLanguageTexts(ctx, table, *set, title, language);
    ReadUninstallerTexts(ctx, table, *set, title, language);
    ReadUninstallRecords(ctx, table, setup, language);
    // The per-user check runs last, once every field it may inspect is filled.
    if (setup.perUser) CheckUserLanguage(ctx, table, *language);
}

}  // namespace project_reading
