/*
 * Checks and reads an uninstaller's log, the records that follow its PE image, and works out where
 * those records begin, past the image and any signature. A bounded Reader underlies every parse:
 * it fails instead of reading past its end. ReadUninstallLog walks the whole log once, checking
 * every section and removal record, and fills an UninstallLogView. The other readers
 * (ReadLogGroup, then ReadFileRecord, ReadShortcutRecord, ReadLogRecord and ReadRemovalRecord at
 * the offsets it yields) do no checking of their own, so they must only be given a view that
 * ReadUninstallLog returned as LogOk. FormatUninstallString and UninstallStringPath write and
 * parse the quoted form of the path.
 */
#include "format/uninstall_log.h"

#include <string.h>

#include "format/code_page.h"

namespace {

// A bounded reader over [at, end) of the log; any read past `end` marks it failed.
struct Reader {
    const uint8_t* data;
    uint32_t at, end;
    // Once set, `failed` stays set and every later Take fails, so a run of reads needs only one
    // check at the end.
    bool failed;

    bool Take(void* out, uint32_t n) {
        // `end - at < n` is used rather than `at + n > end` because the sum could wrap; it assumes
        // at <= end. A failed Take neither copies nor advances `at`.
        if (failed || end - at < n) return !(failed = true);
        if (out) memcpy(out, data + at, n);
        at += n;
        return true;
    }
    uint8_t U8() {
        // Zeroed first, so a failed read yields 0.
        uint8_t v = 0;
        Take(&v, 1);
        return v;
    }
    uint16_t U16() {
        uint16_t v = 0;
        Take(&v, 2);
        return v;
    }
    uint32_t U32() {
        uint32_t v = 0;
        Take(&v, 4);
        return v;
    }
    LogText Text() {
        // A counted text: u16 length, then that many bytes. `text` points at the bytes before they
        // are checked; callers rely on it only when the Reader has not failed.
        LogText t = {nullptr, U16()};
        t.text = reinterpret_cast<const char*>(data + at);
        if (t.length > kLogStringMax) failed = true;
        Take(nullptr, t.length);
        for (uint32_t i = 0; !failed && i < t.length; ++i)
            if (t.text[i] == 0) failed = true;  // a path with a NUL would name another place
        return t;
    }
};

// Exact comparison of a counted text with a C string. No terminator is needed in the log.
bool Is(const LogText& t, const char* s) { return t.length == strlen(s) && memcmp(t.text, s, t.length) == 0; }

// A file name: no folder separators, not "." or "..". A folder: ".", ".\sub\path" without "." or
// ".." parts below, or an absolute path ("X:\..." or "\\server\...").
bool SafeName(const LogText& t) {
    // Steps by CharBytes rather than by one byte, as SafeFolder does, so only the first byte of
    // each character is compared with the separators.
    for (uint32_t i = 0; i < t.length; i += CharBytes(t.text + i))
        if (t.text[i] == '\\' || t.text[i] == '/' || t.text[i] == ':') return false;
    return !Is(t, ".") && !Is(t, "..");
}

bool SafeFolder(const LogText& t) {
    const char* s = t.text;
    uint32_t n = t.length;
    // A drive ("C:" or "C:\..."), a UNC path, "." itself, or ".\" followed by parts are accepted;
    // anything else is refused.
    if (n >= 2 && s[1] == ':' && (n == 2 || s[2] == '\\')) return true;  // "C:" for a file in a root
    if (n >= 3 && s[0] == '\\' && s[1] == '\\') return true;
    if (Is(t, ".")) return true;
    if (n < 3 || s[0] != '.' || s[1] != '\\') return false;
    // Every part below ".\" must be a plain name.
    for (uint32_t start = 2; start <= n;) {
        uint32_t stop = start;
        while (stop < n && s[stop] != '\\') stop += CharBytes(s + stop);
        if (stop > n) return false;  // a first byte without its second
        LogText part = {s + start, uint16_t(stop - start)};
        if (part.length == 0 || !SafeName(part)) return false;
        start = stop + 1;
    }
    return true;
}

bool ReadHeader(Reader* r, DataBlockHeader* h) {
    if (!r->Take(h, sizeof *h)) return false;
    // The payload must fit in what is left. This also keeps `r.at + h.length` from passing `end`
    // for callers.
    if (h->length > r->end - r->at) return !(r->failed = true);
    return true;
}

// A section: u32 count, then `count` records of the given reader, filling the payload exactly.
bool CheckFileSection(const uint8_t* data, uint32_t at, uint32_t end) {
    Reader r = {data, at, end, false};
    uint32_t count = r.U32();
    // A count larger than the bytes can hold is stopped by the first Text that fails. `r.at ==
    // end` also refuses bytes left over after the last record.
    for (uint32_t i = 0; i < count && !r.failed; ++i) {
        LogText folder = r.Text(), name = r.Text();
        r.U8();
        // A folder record has an empty name.
        if (!r.failed && (!SafeFolder(folder) || (name.length && !SafeName(name)))) r.failed = true;
    }
    return !r.failed && r.at == end;
}

bool CheckShortcutSection(const uint8_t* data, uint32_t at, uint32_t end) {
    Reader r = {data, at, end, false};
    uint32_t count = r.U32();
    for (uint32_t i = 0; i < count && !r.failed; ++i) {
        r.U8();
        LogText folder = r.Text(), actual = r.Text(), name = r.Text();
        // The shortcut's folder must be absolute (a drive or UNC path), and so must `actual` when
        // present. The name must be a non-empty plain name.
        if (!r.failed && (!SafeFolder(folder) || Is(folder, ".") || folder.text[0] == '.' ||
                          (actual.length && (!SafeFolder(actual) || actual.text[0] == '.')) ||
                          !SafeName(name) || !name.length))
            r.failed = true;
    }
    return !r.failed && r.at == end;
}

// A removal record's payload holds exactly its fields.
bool CheckRemovalRecord(const uint8_t* data, uint32_t at, uint32_t end, uint16_t id) {
    Reader r = {data, at, end, false};
    // INI: file, section, then a key that may be empty. Uninstall entry: a non-empty title.
    // Registry: u32 root and key, plus a value name for RemoveRegistryValue.
    if (id == RemoveIniEntry) {
        LogText file = r.Text(), section = r.Text();
        r.Text();
        return !r.failed && r.at == end && file.length && section.length;
    }
    if (id == RemoveUninstallEntry) {
        LogText title = r.Text();
        return !r.failed && r.at == end && title.length;
    }
    r.U32();
    LogText key = r.Text();
    if (id == RemoveRegistryValue) r.Text();
    return !r.failed && r.at == end && key.length;
}

bool CheckTexts(const uint8_t* data, uint32_t at, uint32_t end) {
    Reader r = {data, at, end, false};
    // The first byte is the install folder depth read by InstallFolderDepth. Unlike Text, these
    // lengths have no kLogStringMax cap and no NUL check.
    r.U8();
    uint32_t count = r.U16();
    for (uint32_t i = 0; i < count && !r.failed; ++i) {
        uint16_t length = r.U16();  // texts may be longer than a path
        r.Take(nullptr, length);
    }
    return !r.failed && r.at == end;
}

}  // namespace

bool IsRemovalRecord(uint16_t id) {
    return id == RemoveRegistryValue || id == RemoveRegistryKey || id == RemoveIniEntry ||
           id == RemoveUninstallEntry;
}

bool RemovalRecordIsSound(const uint8_t* payload, uint32_t length, uint16_t id) {
    return IsRemovalRecord(id) && CheckRemovalRecord(payload, 0, length, id);
}

LogStatus ReadUninstallLog(const uint8_t* data, uint32_t size, UninstallLogView* view) {
    memset(view, 0, sizeof *view);
    view->data = data;
    view->size = size;
    Reader r = {data, 0, size, false};
    DataBlockHeader h;
    // The records built with the install data.
    for (;;) {
        // The log ended before any file section or LogEnd.
        if (r.at == size) return LogDamaged;
        uint32_t start = r.at;
        if (!ReadHeader(&r, &h)) return LogDamaged;
        if (h.id == LogFileSection) {
            // Rewinds so the group loop reads this file section's header itself.
            r.at = start;
            break;
        }
        if (h.id == LogEnd) {
            if (h.flags != 0 || h.length != 0) return LogDamaged;
            // The first file section is written over it: anything after it is damage.
            return r.at == size ? LogIncomplete : LogDamaged;
        }
        if (h.id == LogUninstallerTexts) {
            if (!CheckTexts(data, r.at, r.at + h.length)) return LogDamaged;
            // A payload always follows its header, so this offset is never 0, and 0 can mean "no
            // texts".
            view->texts = r.at;
            view->textsLength = h.length;
        }
        // Other records before the first file section are skipped without checks.
        r.at += h.length;
    }
    view->firstGroup = r.at;
    // The groups: each ends at the next file section or at a LogEnd with flags 2.
    bool inGroup = false, shortcuts = false, others = false;
    while (r.at < size) {
        if (!ReadHeader(&r, &h)) return LogDamaged;
        uint32_t end = r.at + h.length;
        if (h.id == LogFileSection) {
            // A later installation's file section is written over the closing record before it.
            if (!CheckFileSection(data, r.at, end)) return LogDamaged;
            // A new file section while a group is open completes that group, whose closing LogEnd
            // it overwrote.
            if (inGroup) ++view->groupCount;
            inGroup = true;
            shortcuts = others = false;
        } else if (!inGroup) {
            return LogDamaged;
        } else if (h.id == LogShortcutSection) {
            if (shortcuts || others || !CheckShortcutSection(data, r.at, end)) return LogDamaged;
            shortcuts = true;
        } else if (h.id == LogEnd) {
            if (h.flags != BlockLogEnd || h.length != 0) return LogDamaged;
            inGroup = false;
            ++view->groupCount;
        } else {
            if ((h.flags & BlockCompressed) || h.id == LogUninstallerTexts) return LogDamaged;
            if (IsRemovalRecord(h.id) && !CheckRemovalRecord(data, r.at, end, h.id)) return LogDamaged;
            others = true;
        }
        r.at = end;
    }
    // The last group must be closed by a LogEnd with flags 2.
    return inGroup ? LogDamaged : LogOk;
}

void ReadLogGroup(const UninstallLogView* view, uint32_t offset, LogGroup* group, uint32_t* next) {
    memset(group, 0, sizeof *group);
    Reader r = {view->data, offset, view->size, false};
    DataBlockHeader h;
    while (ReadHeader(&r, &h)) {
        uint32_t end = r.at + h.length;
        // The group's own file section lies at `offset`; any other file section starts the next
        // group.
        if (h.id == LogFileSection && r.at - sizeof h != offset) {
            // The next installation's file section, written over this group's closing record.
            group->recordsEnd = *next = r.at - sizeof h;
            return;
        }
        if (h.id == LogFileSection) {
            group->fileCount = r.U32();
            group->files = r.at;
            group->records = end;
        } else if (h.id == LogShortcutSection) {
            group->shortcutCount = r.U32();
            group->shortcuts = r.at;
            group->records = end;
        } else if (h.id == LogFileStates && !group->states) {
            uint32_t count = r.U32();
            // States are taken only when they match the group's file count exactly. For example, 3
            // files need a length of 4 + 3 * sizeof(LoggedFileState). Otherwise `states` stays 0.
            if (count == group->fileCount && h.length == 4 + uint64_t(count) * sizeof(LoggedFileState))
                group->states = r.at;
        } else if (h.id == LogEnd) {
            group->recordsEnd = r.at - sizeof h;
            *next = r.at;
            return;
        }
        r.at = end;
    }
    *next = view->size;
}

void ReadFileRecord(const UninstallLogView* view, uint32_t* at, LogText* folder, LogText* name,
                    uint8_t* attributes) {
    // No checks here beyond the Reader's bounds: ReadUninstallLog has already checked these
    // records.
    Reader r = {view->data, *at, view->size, false};
    *folder = r.Text();
    *name = r.Text();
    *attributes = r.U8();
    *at = r.at;
}

void ReadShortcutRecord(const UninstallLogView* view, uint32_t* at, uint8_t* depth, LogText* folder,
                        LogText* actual, LogText* name) {
    Reader r = {view->data, *at, view->size, false};
    *depth = r.U8();
    *folder = r.Text();
    *actual = r.Text();
    *name = r.Text();
    *at = r.at;
}

void ReadLogRecord(const UninstallLogView* view, uint32_t* at, uint16_t* id, uint32_t* payload,
                   uint32_t* length) {
    Reader r = {view->data, *at, view->size, false};
    DataBlockHeader h = {};
    // `h` is zeroed so a header that does not fit whole yields id 0 and length 0, and leaves `*at`
    // where it was.
    ReadHeader(&r, &h);
    *id = h.id;
    *payload = r.at;
    *length = h.length;
    *at = r.at + h.length;
}

bool UninstallerTextAt(const UninstallLogView* view, int index, LogText* text) {
    if (!view->texts) return false;
    Reader r = {view->data, view->texts, view->texts + view->textsLength, false};
    r.U8();
    uint32_t count = r.U16();
    for (uint32_t i = 0; i < count && !r.failed; ++i) {
        uint16_t length = r.U16();
        // A negative index never matches, so it returns false.
        if (int(i) == index) {
            text->text = reinterpret_cast<const char*>(view->data + r.at);
            text->length = length;
            return r.end - r.at >= length;
        }
        r.Take(nullptr, length);
    }
    return false;
}

uint8_t InstallFolderDepth(const UninstallLogView* view) {
    // The first byte of the texts payload, or 0 when the log has no texts record.
    return view->texts && view->textsLength ? view->data[view->texts] : 0;
}

void ReadRemovalRecord(const UninstallLogView* view, uint32_t payload, uint16_t id, uint32_t* root,
                       LogText* texts) {
    Reader r = {view->data, payload, view->size, false};
    bool registry = id == RemoveRegistryValue || id == RemoveRegistryKey;
    *root = registry ? r.U32() : 0;
    // Same counts as CheckRemovalRecord: RemoveRegistryValue has key and value name,
    // RemoveIniEntry has three texts, and the others have one. `root` is 0 for records that are
    // not registry records.
    int count = id == RemoveRegistryValue ? 2 : id == RemoveIniEntry ? 3 : 1;
    for (int i = 0; i < count; ++i) texts[i] = r.Text();
}

bool FormatUninstallString(const char* path, char* out, uint32_t size) {
    size_t length = strlen(path);
    bool quoted = strchr(path, ' ') != nullptr;
    if (length + (quoted ? 2 : 0) >= size) return false;
    char* at = out;
    if (quoted) *at++ = '"';
    memcpy(at, path, length);
    at += length;
    if (quoted) *at++ = '"';
    *at = 0;
    return true;
}

bool UninstallStringPath(const char* value, char* path, uint32_t size) {
    const char* start = value;
    size_t length = strlen(value);
    if (*value == '"') {
        const char* close = strchr(value + 1, '"');
        if (!close) return false;
        for (const char* rest = close + 1; *rest; ++rest)
            if (*rest != ' ' && *rest != '\t') return false;
        start = value + 1;
        length = size_t(close - start);
    }
    if (length >= size) return false;
    memcpy(path, start, length);
    path[length] = 0;
    return true;
}

namespace {

uint32_t U32At(const uint8_t* at) {
    uint32_t value;
    memcpy(&value, at, 4);
    return value;
}

// Little-endian, independent of the host. U32At copies the bytes in host order.
uint32_t U16At(const uint8_t* at) { return uint32_t(at[0] | at[1] << 8); }

}  // namespace

uint32_t PeImageEnd(const uint8_t* head, uint32_t size) {
    // The image header's u32 at 0x3C gives the offset of the PE signature.
    if (size < 0x40 || U16At(head) != 0x5A4D) return 0;  // "MZ"
    uint32_t pe = U32At(head + 0x3C);
    // `pe > size` is tested first so that `size - pe` cannot wrap.
    if (pe > size || size - pe < 24 || U32At(head + pe) != 0x00004550) return 0;  // "PE\0\0"
    uint32_t sections = U16At(head + pe + 6);
    // The COFF header holds the section count at +6 and the optional header's size at +20. The
    // 40-byte section headers follow the optional header.
    uint32_t table = pe + 24 + U16At(head + pe + 20);  // after the optional header
    // Dividing instead of multiplying keeps the bound from overflowing.
    if (table > size || sections == 0 || sections > 96 || (size - table) / 40 < sections) return 0;
    uint32_t end = 0;
    for (const uint8_t* section = head + table; sections--; section += 40) {
        // Each section header holds SizeOfRawData at +16 and PointerToRawData at +20. The end is
        // the largest start + size among sections that have raw data.
        uint32_t rawSize = U32At(section + 16), rawStart = U32At(section + 20);
        if (rawStart + rawSize < rawStart) return 0;
        if (rawSize && rawStart + rawSize > end) end = rawStart + rawSize;
    }
    return end;
}

bool FindCertificateTable(const uint8_t* head, uint32_t size, PeCertificateTable* table) {
    // The security entry is the fifth data directory, after the PE32 optional header's fixed
    // 96 bytes.
    uint32_t pe = size < 0x40 ? size : U32At(head + 0x3C);
    // 0x10B is the PE32 optional header magic; PE32+ images are refused.
    if (pe > size || size - pe < 24 + 96 + 5 * 8 || U16At(head + pe + 24) != 0x10B) return false;
    table->entryAt = pe + 24 + 96 + 4 * 8;
    table->offset = U32At(head + table->entryAt);
    table->size = U32At(head + table->entryAt + 4);
    // The table needs a non-zero offset, at least the 8-byte WIN_CERTIFICATE header, and both
    // values multiples of 8.
    return table->offset && table->size >= 8 && ((table->offset | table->size) & 7) == 0;
}

uint32_t UninstallerRecordsStart(const uint8_t* file, uint32_t size) {
    uint32_t end = PeImageEnd(file, size);
    PeCertificateTable table;
    // With no certificate table after the image, the records start at the image's end. The 16
    // bytes cover the 8-byte header and up to 5 DER header bytes read below.
    if (end == 0 || !FindCertificateTable(file, size, &table) || table.offset < end ||
        table.offset > size - 16)
        return end;
    // The signature is a DER SEQUENCE right after the 8-byte WIN_CERTIFICATE header.
    const uint8_t* der = file + table.offset + 8;
    uint32_t header = 2, length = der[1];
    // Long form length: 0x8N is followed by N length bytes, and N above 3 is refused. For example,
    // 30 82 05 10 gives header 4 and length 1296.
    if (length & 0x80) {
        header += length & 0x7F;
        if (header > 5) return end;
        length = 0;
        for (uint32_t i = 2; i < header; ++i) length = length << 8 | der[i];
    }
    if (der[0] != 0x30 || length > size - table.offset - 8 - header) return end;
    // Rounds up to the next multiple of 8. With the example above, 8 + 4 + 1296 = 1308 becomes
    // 1312 past the table's offset.
    return table.offset + ((8 + header + length + 7) & ~7u);
}
