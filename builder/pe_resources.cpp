/*
 * Reads and rewrites the resources of a 32-bit Windows program image held in memory, and builds
 * some of those resources. ParsePe checks the headers and collects the section table.
 * ReadResources walks the resource tree with TreeReader into a flat list of Resource records, each
 * carrying its type, name, language and data. Callers edit that list with SetIcon, SetVersion and
 * SetExecutionLevel. WriteResources then turns the list back into a tree with BuildTree and puts
 * it in place of the image's last section, adding such a section with AddResourceSection when
 * there is none. Last it fixes the header sizes and the checksum.
 */
#include "builder/pe_resources.h"

#include <ctype.h>
#include <string.h>

#include <algorithm>

#include "builder/byte_writer.h"

namespace {

// Little-endian reads; the caller must already know that at+1 (or at+3) lies inside b.
uint16_t Get16(const std::vector<uint8_t>& b, size_t at) { return uint16_t(b[at] | b[at + 1] << 8); }
uint32_t Get32(const std::vector<uint8_t>& b, size_t at) {
    return Get16(b, at) | uint32_t(Get16(b, at + 2)) << 16;
}
// The caller must make sure that four bytes at `at` exist.
void Set32(std::vector<uint8_t>* b, size_t at, uint32_t value) { memcpy(b->data() + at, &value, 4); }
// Rounds up to a multiple: AlignUp(1000, 512) is 1024. The alignment must not be zero.
uint32_t AlignUp(uint32_t value, uint32_t alignment) {
    return (value + alignment - 1) / alignment * alignment;
}

// Offsets in the PE32 optional header.
enum : size_t {
    OptSizeOfInitializedData = 8,
    OptSectionAlignment = 32,
    OptFileAlignment = 36,
    OptSizeOfImage = 56,
    OptSizeOfHeaders = 60,
    OptCheckSum = 64,
    OptNumberOfRvaAndSizes = 92,
    // Directory k has its RVA at optional + 96 + 8k and its size four bytes further on.
    OptDataDirectory = 96,
};
// The first two are indexes into the data directories; 0x40 is the section flag for initialized
// data.
enum : uint32_t { DirectoryResource = 2, DirectorySecurity = 4, SectionInitializedData = 0x40 };

struct Section {
    size_t header;  // file offset of its entry in the section table
    // These follow the section table entry's layout at offsets 8, 12, 16 and 20.
    uint32_t virtualSize, virtualAddress, rawSize, rawPointer;
};

struct PeImage {
    size_t optional = 0;  // file offset of the optional header
    // The count of data directory entries that the header declares and the optional header also
    // has room for.
    uint32_t directories = 0;
    std::vector<Section> sections;
};

// The generic message is set first, so every early false return carries it; only the section
// checks replace it, and success clears it.
bool ParsePe(const std::vector<uint8_t>& image, PeImage* pe, std::string* error) {
    *error = "is no 32-bit Windows program (PE file)";
    // 64 bytes cover the DOS header, including the pointer to the PE header at 0x3C.
    if (image.size() < 64 || image[0] != 'M' || image[1] != 'Z') return false;
    uint32_t header = Get32(image, 0x3C);
    // The subtraction keeps the bound check from overflowing; 24 bytes are the signature and the
    // file header.
    if (header > image.size() || image.size() - header < 24 || memcmp(&image[header], "PE\0\0", 4) != 0)
        return false;
    uint16_t sectionCount = Get16(image, header + 6);
    uint16_t optionalSize = Get16(image, header + 20);
    pe->optional = header + 24;
    // The optional header must reach the data directories; 0x10B is the PE32 magic, so 64-bit
    // PE32+ images are refused here.
    if (optionalSize < OptDataDirectory || image.size() - pe->optional < optionalSize ||
        Get16(image, pe->optional) != 0x10B)
        return false;
    // For example, a 224-byte optional header has room for (224 - 96) / 8 = 16 directories,
    // whatever count it declares.
    pe->directories = std::min<uint32_t>(Get32(image, pe->optional + OptNumberOfRvaAndSizes),
                                         (optionalSize - OptDataDirectory) / 8);
    size_t table = pe->optional + optionalSize;
    // Section entries follow the optional header, 40 bytes each; the division keeps the size check
    // from overflowing.
    if (sectionCount == 0 || sectionCount > 96 || (image.size() - table) / 40 < sectionCount) {
        *error = "has a damaged section table";
        return false;
    }
    for (size_t k = 0; k < sectionCount; ++k) {
        size_t at = table + 40 * k;
        Section s = {at, Get32(image, at + 8), Get32(image, at + 12), Get32(image, at + 16),
                     Get32(image, at + 20)};
        // Sections without raw data have nothing in the file, so only sections with a raw size are
        // bounded.
        if (s.rawSize && (s.rawPointer > image.size() || image.size() - s.rawPointer < s.rawSize)) {
            *error = "has a section that lies outside the file";
            return false;
        }
        pe->sections.push_back(s);
    }
    error->clear();
    return true;
}

// The file offset of `size` bytes at `rva`, when a section's raw data holds them all.
bool RvaToOffset(const PeImage& pe, uint32_t rva, uint32_t size, size_t* offset) {
    // Only raw file data counts: the part of virtualSize beyond rawSize is not in the file. For
    // example, a section at VA 0x2000 with 0x400 raw bytes at offset 0x600 maps rva 0x2100 with
    // size 0x80 to offset 0x700.
    for (const Section& s : pe.sections)
        if (rva >= s.virtualAddress && rva - s.virtualAddress <= s.rawSize &&
            s.rawSize - (rva - s.virtualAddress) >= size) {
            *offset = s.rawPointer + (rva - s.virtualAddress);
            return true;
        }
    return false;
}

// False when the header has no such entry or its RVA is zero; rva and size are read whenever the
// index exists.
bool Directory(const std::vector<uint8_t>& image, const PeImage& pe, uint32_t index, uint32_t* rva,
               uint32_t* size) {
    if (index >= pe.directories) return false;
    *rva = Get32(image, pe.optional + OptDataDirectory + 8 * index);
    *size = Get32(image, pe.optional + OptDataDirectory + 8 * index + 4);
    return *rva != 0;
}

// The resource tree, read within the section that holds it.
struct TreeReader {
    const std::vector<uint8_t>& image;
    const PeImage& pe;
    // Offsets stored in the tree count from base, the root table, and nothing at or past end is
    // read.
    size_t base, end;  // file offsets of the section's raw data
    uint32_t baseRva;
    std::vector<Resource>* out;
    size_t total = 0;    // bytes of data read, bounded so that a tree of shared nodes stays small
    size_t visited = 0;  // entries walked, bounded likewise

    // With the high bit clear, the field is a number. With it set, the low 31 bits give the offset
    // from base of a UTF-16 string with a 16-bit length in front. Empty strings are refused.
    bool Id(uint32_t field, ResourceId* id) {
        if (!(field & 0x80000000u)) {
            *id = ResourceId{field, {}};
            return true;
        }
        size_t at = base + (field & 0x7FFFFFFFu);
        if (at >= end || end - at < 2) return false;
        size_t length = Get16(image, at);
        // The length counts UTF-16 units; dividing the room that is left avoids overflow.
        if (length == 0 || (end - at - 2) / 2 < length) return false;
        id->number = 0;
        id->text.clear();
        for (size_t i = 0; i < length; ++i) id->text += char16_t(Get16(image, at + 2 + 2 * i));
        return true;
    }

    // Level 0 holds types, level 1 names and level 2 languages. path carries the ids found on the
    // way down, and each data leaf is pushed with its full path.
    bool Table(size_t offset, int level, Resource* path) {
        size_t at = base + offset;
        if (offset >= end - base || end - at < 16) return false;
        // A table's header is 16 bytes; its named and numbered entry counts sit at +12 and +14,
        // and its 8-byte entries follow.
        size_t count = size_t(Get16(image, at + 12)) + Get16(image, at + 14);
        if ((end - at - 16) / 8 < count) return false;
        for (size_t k = 0; k < count; ++k) {
            size_t entry = at + 16 + 8 * k;
            // Each step down raises the level and leaves must sit at level 2, so the recursion is
            // at most three deep. This counter bounds trees whose tables are reached many times
            // over.
            if (++visited > 100000) return false;
            uint32_t name = Get32(image, entry), target = Get32(image, entry + 4);
            bool subTable = target & 0x80000000u;
            if (subTable != (level < 2)) return false;  // type, name, language, then the data
            if (level == 0 && !Id(name, &path->type)) return false;
            if (level == 1 && !Id(name, &path->name)) return false;
            // At the language level the name field is taken as a plain number.
            if (level == 2) path->language = name;
            if (subTable) {
                if (!Table(target & 0x7FFFFFFFu, level + 1, path)) return false;
                continue;
            }
            size_t data = base + target;
            // A data entry is 16 bytes; its first two fields are the data's RVA and its size.
            if (target >= end - base || end - data < 16) return false;
            uint32_t rva = Get32(image, data), size = Get32(image, data + 4);
            size_t from;
            // Each resource and the running total are limited to 64 MiB, and there may be at most
            // 10000 resources. The data may lie in any section whose raw bytes hold it.
            if (size > (64u << 20) || total + size > (64u << 20) || out->size() >= 10000 ||
                !RvaToOffset(pe, rva, size, &from))
                return false;
            total += size;
            // path is reused for later entries, so each push copies its ids and data.
            path->data.assign(image.begin() + from, image.begin() + from + size);
            out->push_back(*path);
        }
        return true;
    }
};

// Named entries come first, by name without regard to (ASCII) case, as Windows searches them;
// then numbered ones, ascending.
bool IdLess(const ResourceId& a, const ResourceId& b) {
    // Exactly one of the two is named: for example, a named type ranks before type 3.
    if (a.text.empty() != b.text.empty()) return !a.text.empty();
    if (a.text.empty()) return a.number < b.number;
    // Only ASCII a to z are folded; other characters compare by code unit.
    auto upper = [](char16_t c) { return c >= u'a' && c <= u'z' ? char16_t(c - 32) : c; };
    return std::lexicographical_compare(a.text.begin(), a.text.end(), b.text.begin(), b.text.end(),
                                        [&](char16_t x, char16_t y) { return upper(x) < upper(y); });
}
// Exact and case-sensitive, unlike IdLess. Names that differ only in case rank alike under IdLess,
// so stable_sort keeps them in input order, yet here they form separate groups.
bool IdEqual(const ResourceId& a, const ResourceId& b) { return a.number == b.number && a.text == b.text; }

// Builds the section's bytes for resources placed at `rva`.
std::vector<uint8_t> BuildTree(std::vector<Resource> all, uint32_t rva) {
    // The sort is stable, so records with the same type, name and language keep their input order.
    // The section is laid out as the tables, then 16-byte data entries, then the names, then the
    // data, each piece aligned to 8.
    std::stable_sort(all.begin(), all.end(), [](const Resource& a, const Resource& b) {
        if (!IdEqual(a.type, b.type)) return IdLess(a.type, b.type);
        if (!IdEqual(a.name, b.name)) return IdLess(a.name, b.name);
        return a.language < b.language;
    });
    // Sizes first: the tables (root, one per type, one per type and name), the data entries,
    // the names, the data.
    struct Group {
        // A half-open range [first, last) of sorted records.
        size_t first, last;  // range of `all`
    };
    std::vector<Group> types, names;
    // After sorting, equal ids are neighbours, so a new group starts wherever the id changes; last
    // is moved to i + 1 at each step.
    for (size_t i = 0; i < all.size(); ++i) {
        if (i == 0 || !IdEqual(all[i].type, all[i - 1].type)) types.push_back({i, i});
        if (i == 0 || !IdEqual(all[i].type, all[i - 1].type) || !IdEqual(all[i].name, all[i - 1].name))
            names.push_back({i, i});
        types.back().last = names.back().last = i + 1;
    }
    // Worked sizes: two types, one with two names of one language each and one with a single name
    // in two languages. Root 16 + 16, type tables 32 and 24, name tables 24, 24 and 32 give 168.
    // The strings then start at 168 + 16 * 4 = 232.
    size_t tables = 16 + 8 * types.size();
    for (const Group& t : types) {
        size_t n = 0;
        for (const Group& g : names) n += g.first >= t.first && g.first < t.last;
        tables += 16 + 8 * n;
    }
    for (const Group& g : names) tables += 16 + 8 * (g.last - g.first);
    size_t entries = tables, strings = entries + 16 * all.size();

    ByteWriter out;
    // Zeros reserve the tables and data entries, which are filled in by offset later; names and
    // data are appended after them.
    out.Zeros(strings);
    std::vector<uint32_t> typeName(all.size()), nameName(all.size());
    // A number is kept to 31 bits. Text is written at the current end as a 16-bit length and
    // UTF-16 units, and its offset is returned with the high bit set. The root sits at offset 0,
    // so offsets from the section start are offsets from the root.
    auto addName = [&](const ResourceId& id) -> uint32_t {
        if (id.text.empty()) return id.number & 0x7FFFFFFFu;
        uint32_t at = out.Size();
        out.U16(uint16_t(id.text.size()));
        for (char16_t c : id.text) out.U16(uint16_t(c));
        return at | 0x80000000u;
    };
    // A type's name is written once, at the first name group of that type; each name group writes
    // its name once. The same text under two types is written twice.
    for (const Group& g : names) {
        if (g.first == 0 || !IdEqual(all[g.first].type, all[g.first - 1].type))
            typeName[g.first] = addName(all[g.first].type);
        nameName[g.first] = addName(all[g.first].name);
    }
    std::vector<uint32_t> dataAt(all.size());
    for (size_t i = 0; i < all.size(); ++i) {
        // Each data block starts on an 8-byte boundary of the section.
        out.Zeros(AlignUp(out.Size(), 8) - out.Size());
        dataAt[i] = out.Size();
        out.Raw(all[i].data.data(), all[i].data.size());
    }

    // Then the tables, breadth first.
    size_t next = 0;
    // The tables are placed at `next` in call order, so the calls below must follow the same
    // breadth-first order that the sizes above assumed. Only the counts are set; the other header
    // fields stay zero.
    auto table = [&](size_t named, size_t numbered) {
        size_t at = next;
        // The counts are cut to 16 bits; WriteResources allows at most 20000 resources, so they
        // fit.
        uint16_t counts[2] = {uint16_t(named), uint16_t(numbered)};
        memcpy(&out.bytes[at + 12], counts, 4);
        next += 16 + 8 * (named + numbered);
        return at;
    };
    // The k-th 8-byte entry after a table's 16-byte header.
    auto entry = [&](size_t tableAt, size_t k, uint32_t name, uint32_t target) {
        Set32(&out.bytes, tableAt + 16 + 8 * k, name);
        Set32(&out.bytes, tableAt + 20 + 8 * k, target);
    };
    auto namedIn = [&](size_t first, size_t last) {  // names of a type's range that are texts
        size_t n = 0;
        for (size_t i = first; i < last; ++i)
            n += !all[i].name.text.empty() && (i == first || !IdEqual(all[i].name, all[i - 1].name));
        return n;
    };
    size_t namedTypes = 0;
    for (const Group& t : types) namedTypes += !all[t.first].type.text.empty();
    // Types are sorted with the named ones first, so root entry k belongs to types[k].
    size_t root = table(namedTypes, types.size() - namedTypes);
    std::vector<size_t> typeTables;
    for (size_t k = 0; k < types.size(); ++k) {
        size_t n = 0;
        for (const Group& g : names) n += g.first >= types[k].first && g.first < types[k].last;
        size_t named = namedIn(types[k].first, types[k].last);
        size_t at = table(named, n - named);
        typeTables.push_back(at);
        // The high bit marks a subtable rather than a data entry.
        entry(root, k, typeName[types[k].first], uint32_t(at) | 0x80000000u);
    }
    // Data entries are handed out in the order of `all`, 16 bytes each, starting right after the
    // tables.
    size_t dataEntry = entries;
    // Name groups follow type order, so g only moves forward across all types; n counts entries
    // within the current type's table.
    for (size_t k = 0, g = 0; k < types.size(); ++k)
        for (size_t n = 0; g < names.size() && names[g].first < types[k].last; ++g, ++n) {
            size_t at = table(0, names[g].last - names[g].first);
            entry(typeTables[k], n, nameName[names[g].first], uint32_t(at) | 0x80000000u);
            for (size_t i = names[g].first; i < names[g].last; ++i, dataEntry += 16) {
                // Without the high bit, the language entry points to a data entry, which is a
                // leaf.
                entry(at, i - names[g].first, all[i].language, uint32_t(dataEntry));
                // The data entry holds an absolute RVA, so `rva` must be the address at which this
                // section will load.
                Set32(&out.bytes, dataEntry, rva + dataAt[i]);
                Set32(&out.bytes, dataEntry + 4, uint32_t(all[i].data.size()));
            }
        }
    return out.bytes;
}

// The lead byte decides the sequence length. Code points at or above 0x10000 become surrogate
// pairs, and a NUL ends the output. U+1F600 minus 0x10000 is 0xF600, which gives 0xD800 + 0x3D =
// 0xD83D and 0xDC00 + 0x200 = 0xDE00.
void AppendUtf16(ByteWriter* out, const std::string& utf8) {
    for (size_t i = 0; i < utf8.size();) {
        uint8_t c = uint8_t(utf8[i]);
        int extra = c < 0x80 ? 0 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
        // The mask keeps the lead byte's payload bits: 0x1F, 0x0F or 0x07 for one, two or three
        // continuation bytes.
        uint32_t code = extra == 0 ? c : c & (0x3F >> extra);
        for (int k = 1; k <= extra && i + k < utf8.size(); ++k)
            code = code << 6 | (uint8_t(utf8[i + k]) & 0x3F);
        i += extra + 1;
        if (code >= 0x10000) {
            code -= 0x10000;
            out->U16(uint16_t(0xD800 + (code >> 10)));
            out->U16(uint16_t(0xDC00 + (code & 0x3FF)));
        } else {
            out->U16(uint16_t(code));
        }
    }
    out->U16(0);
}

// A high surrogate followed by a low one is joined into one code point; any other unit is encoded
// by its own value.
std::string Utf8Of(const std::u16string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        uint32_t c = text[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000)
            c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | c >> 6);
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | c >> 12);
            out += char(0x80 | (c >> 6 & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | c >> 18);
            out += char(0x80 | (c >> 12 & 0x3F));
            out += char(0x80 | (c >> 6 & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// One node of a version resource: length, value length, type, key, value, children; each part
// starts on a 4-byte boundary.
std::vector<uint8_t> VersionNode(const std::string& key, const std::vector<uint8_t>& value,
                                 uint16_t valueLength, uint16_t type,
                                 const std::vector<std::vector<uint8_t>>& children) {
    // The length is written as 0 here and filled in at the end, once the key, the value and the
    // children are in. The caller gives valueLength in its own units: UTF-16 units for text, as
    // BuildVersionResource passes for strings, and bytes for binary values.
    ByteWriter node;
    node.U16(0);
    node.U16(valueLength);
    node.U16(type);
    AppendUtf16(&node, key);
    // Padding counts from the node's start; the nodes are placed on 4-byte boundaries of their
    // parents, so the resource stays aligned as a whole.
    node.Zeros(AlignUp(node.Size(), 4) - node.Size());
    node.Raw(value.data(), value.size());
    for (const std::vector<uint8_t>& child : children) {
        node.Zeros(AlignUp(node.Size(), 4) - node.Size());
        node.Raw(child.data(), child.size());
    }
    uint16_t length = uint16_t(node.Size());
    memcpy(node.bytes.data(), &length, 2);
    return node.bytes;
}

// Walks a version node at `at` within [.., end): its key, value and children.
struct VersionWalk {
    const std::vector<uint8_t>& data;
    VersionInfo* info;

    // Depth 0 is VS_VERSION_INFO with its fixed part, depth 1 StringFileInfo or another block,
    // depth 2 a string table and depth 3 a single string. Each node must fit within its parent's
    // end.
    bool Node(size_t at, size_t end, int depth) {
        if (depth > 4 || at > end || end - at < 6) return false;
        size_t length = Get16(data, at), valueLength = Get16(data, at + 2);
        if (length < 6 || length > end - at) return false;
        size_t nodeEnd = at + length, p = at + 6;
        std::u16string key;
        // The key runs to its NUL, which must lie inside the node.
        for (; p + 1 < nodeEnd && Get16(data, p); p += 2) key += char16_t(Get16(data, p));
        if (p + 1 >= nodeEnd) return false;
        // Steps over the NUL and aligns to 4 from the node's start.
        p = AlignUp(uint32_t(p + 2 - at), 4) + at;
        std::string name = Utf8Of(key);
        if (depth == 0) {
            // 52 bytes is the size of the fixed file information, which must begin with its
            // signature.
            if (name != "VS_VERSION_INFO" || valueLength < 52 || p > nodeEnd || nodeEnd - p < 52 ||
                Get32(data, p) != 0xFEEF04BDu)
                return false;
            // The file version's high and low words: ms 0x00010002 and ls 0x00030004 give 1.2.3.4.
            uint32_t ms = Get32(data, p + 8), ls = Get32(data, p + 12);
            info->version[0] = uint16_t(ms >> 16), info->version[1] = uint16_t(ms);
            info->version[2] = uint16_t(ls >> 16), info->version[3] = uint16_t(ls);
            // The fixed value is skipped by its byte length, then aligned for the children.
            p = AlignUp(uint32_t(p + valueLength - at), 4) + at;
        } else if (depth == 3) {
            std::u16string value;  // up to its NUL or the node's end
            // The value is read up to its NUL and its valueLength is not used.
            for (; p + 1 < nodeEnd && Get16(data, p); p += 2) value += char16_t(Get16(data, p));
            info->strings.push_back({name, Utf8Of(value)});
            return true;
        } else if (depth == 1 && name != "StringFileInfo") {
            return true;  // VarFileInfo and others: nothing read from them
        }
        while (p < nodeEnd) {
            if (nodeEnd - p < 6) break;  // trailing padding
            if (!Node(p, nodeEnd, depth + 1)) return false;
            // Moves to the next child by that child's own length, aligned to 4 from this node's
            // start.
            p = AlignUp(uint32_t(p + Get16(data, p) - at), 4) + at;
        }
        return true;
    }
};

// Gives an image without resources an empty resource section at its end, when its headers have
// room for one more section entry and nothing follows the last section's raw data.
bool AddResourceSection(std::vector<uint8_t>* image, const PeImage& pe, std::string* error) {
    // `entry` is the free slot right after the last section table entry.
    size_t opt = pe.optional, table = pe.sections.front().header, entry = table + 40 * pe.sections.size();
    uint32_t fileAlignment = Get32(*image, opt + OptFileAlignment);
    uint32_t sectionAlignment = Get32(*image, opt + OptSectionAlignment);
    uint64_t virtualEnd = 0;
    // firstRaw starts at SizeOfHeaders and falls to the earliest raw data; the new 40-byte entry
    // must end before it.
    size_t rawEnd = 0, firstRaw = Get32(*image, opt + OptSizeOfHeaders);
    for (const Section& s : pe.sections) {
        virtualEnd =
            std::max<uint64_t>(virtualEnd, uint64_t(s.virtualAddress) + std::max(s.virtualSize, s.rawSize));
        if (s.rawSize) {
            rawEnd = std::max<size_t>(rawEnd, size_t(s.rawPointer) + s.rawSize);
            firstRaw = std::min<size_t>(firstRaw, s.rawPointer);
        }
    }
    // The image needs a resource directory slot and room for the entry. No data may follow the
    // sections, the file size must be a multiple of the file alignment so the new raw data starts
    // aligned, and the section count must stay within ParsePe's limit.
    if (pe.directories <= DirectoryResource || entry + 40 > firstRaw || rawEnd != image->size() ||
        fileAlignment == 0 || image->size() % fileAlignment || sectionAlignment == 0 ||
        pe.sections.size() >= 96 || virtualEnd > 0x40000000u) {
        *error = "has no resource section and no room for one";
        return false;
    }
    uint32_t rva = AlignUp(uint32_t(virtualEnd), sectionAlignment);
    memset(image->data() + entry, 0, 40);
    memcpy(image->data() + entry, ".rsrc", 5);
    Set32(image, entry + 8, 16);  // VirtualSize: the root table
    Set32(image, entry + 12, rva);
    // One file-alignment unit of raw data, placed at the current end of the file.
    Set32(image, entry + 16, fileAlignment);
    Set32(image, entry + 20, uint32_t(image->size()));
    Set32(image, entry + 36, SectionInitializedData | 0x40000000u);  // readable
    uint16_t count = uint16_t(pe.sections.size() + 1);
    // NumberOfSections is two bytes into the 20-byte file header that ends where the optional
    // header begins: opt - 20 + 2.
    memcpy(image->data() + opt - 18, &count, 2);  // NumberOfSections in the file header
    Set32(image, opt + OptDataDirectory + 8 * DirectoryResource, rva);
    Set32(image, opt + OptDataDirectory + 8 * DirectoryResource + 4, 16);
    // The added bytes are zeros, so the root table's counts are 0 and the tree is empty.
    image->resize(image->size() + fileAlignment, 0);  // an empty root table
    return true;
}

}  // namespace

// An image without a resource directory succeeds with an empty list. Tree offsets count from the
// root's file offset inside the first section that holds it, and a damaged tree clears any partial
// list.
bool ReadResources(const std::vector<uint8_t>& image, std::vector<Resource>* resources, std::string* error) {
    resources->clear();
    PeImage pe;
    if (!ParsePe(image, &pe, error)) return false;
    uint32_t rva, size;
    if (!Directory(image, pe, DirectoryResource, &rva, &size)) return true;
    for (const Section& s : pe.sections) {
        if (rva < s.virtualAddress || rva - s.virtualAddress >= s.rawSize) continue;
        size_t base = s.rawPointer + (rva - s.virtualAddress);
        TreeReader reader{image, pe, base, size_t(s.rawPointer) + s.rawSize, rva, resources};
        Resource path;
        if (reader.Table(0, 0, &path)) return true;
        resources->clear();
        break;
    }
    *error = "has a damaged resource section";
    return false;
}

// Signed images are refused. An image without resources gets its section in a copy, and the
// writing is retried on that copy; *image changes only when both steps succeed.
bool WriteResources(std::vector<uint8_t>* image, const std::vector<Resource>& resources, std::string* error) {
    PeImage pe;
    if (!ParsePe(*image, &pe, error)) return false;
    uint32_t rva = 0, size = 0, signature = 0;
    Directory(*image, pe, DirectorySecurity, &signature, &size);
    if (signature) {
        *error = "is signed; a changed image would lose its signature";
        return false;
    }
    if (!Directory(*image, pe, DirectoryResource, &rva, &size)) {
        std::vector<uint8_t> extended = *image;
        if (!AddResourceSection(&extended, pe, error) || !WriteResources(&extended, resources, error))
            return false;
        *image = std::move(extended);
        return true;
    }
    // The resource section is rebuilt in place, so it must be last both by address and in the
    // file.
    const Section& last = pe.sections.back();
    for (const Section& s : pe.sections)
        if (&s != &last && (s.virtualAddress >= last.virtualAddress ||
                            (s.rawSize && s.rawPointer + s.rawSize > last.rawPointer))) {
            *error = "has sections after its last one";
            return false;
        }
    if (rva != last.virtualAddress || last.rawSize == 0 ||
        size_t(last.rawPointer) + last.rawSize != image->size()) {
        *error = "does not end with its resource section (or has data after it)";
        return false;
    }
    // The section is cut off and written again: the headers must lie before it.
    if (last.rawPointer < last.header + 40) {
        *error = "has a resource section that overlaps its headers";
        return false;
    }
    uint32_t fileAlignment = Get32(*image, pe.optional + OptFileAlignment);
    uint32_t sectionAlignment = Get32(*image, pe.optional + OptSectionAlignment);
    // The file alignment must be a power of two from 512 to 65536, and the section alignment a
    // power of two no smaller than it.
    if (fileAlignment < 512 || fileAlignment > 65536 || (fileAlignment & (fileAlignment - 1)) ||
        sectionAlignment < fileAlignment || (sectionAlignment & (sectionAlignment - 1))) {
        *error = "has odd alignments";
        return false;
    }
    if (resources.size() > 20000) {  // a table counts its entries in 16 bits
        *error = "would get more than 20000 resources";
        return false;
    }
    // The tree is built for the section's current RVA, so the section keeps its address and only
    // its size changes.
    std::vector<uint8_t> section = BuildTree(resources, rva);
    if (section.size() > (64u << 20)) {
        *error = "would get resources larger than 64 MB";
        return false;
    }
    // For example, 5000 bytes with a file alignment of 512 take 5120 raw bytes.
    uint32_t length = uint32_t(section.size()), raw = AlignUp(length, fileAlignment);
    section.resize(raw);
    // Cuts the file at the section's start and appends the new bytes; the headers and earlier
    // sections stay byte for byte.
    image->resize(last.rawPointer);
    image->insert(image->end(), section.begin(), section.end());

    size_t opt = pe.optional;
    // VirtualSize gets the unpadded length; SizeOfRawData gets the padded one.
    Set32(image, last.header + 8, length);
    Set32(image, last.header + 16, raw);
    // Only a section flagged as initialized data counts toward SizeOfInitializedData, which
    // changes by the raw size difference.
    if (Get32(*image, last.header + 36) & SectionInitializedData)
        Set32(image, opt + OptSizeOfInitializedData,
              Get32(*image, opt + OptSizeOfInitializedData) - last.rawSize + raw);
    // VA 0x5000 plus 0x1234 bytes, with a section alignment of 0x1000, gives a SizeOfImage of
    // 0x7000.
    Set32(image, opt + OptSizeOfImage, AlignUp(last.virtualAddress + length, sectionAlignment));
    Set32(image, opt + OptDataDirectory + 8 * DirectoryResource + 4, length);
    // The checksum field is cleared, then the sum over the whole file skips those four bytes.
    Set32(image, opt + OptCheckSum, 0);
    size_t at = opt + OptCheckSum;
    Set32(image, at, PeChecksumEnd(PeChecksumAdd(0, image->data(), image->size(), 0, at), image->size()));
    return true;
}

// 0 when the image does not parse as PE32.
size_t PeChecksumOffset(const std::vector<uint8_t>& image) {
    PeImage pe;
    std::string error;
    return ParsePe(image, &pe, &error) ? pe.optional + OptCheckSum : 0;
}

// Sums 16-bit little-endian words by adding each byte shifted by 8 at odd file offsets. `base` is
// the offset of `bytes` within the file, so the file may be fed in pieces split anywhere. The four
// checksum bytes are skipped, and folding the carries keeps the sum within 64 bits.
uint32_t PeChecksumAdd(uint32_t partial, const uint8_t* bytes, size_t size, size_t base,
                       size_t checksumOffset) {
    uint64_t sum = partial;
    for (size_t i = 0; i < size; ++i) {
        size_t at = base + i;
        if (at - checksumOffset < 4) continue;
        sum += uint64_t(bytes[i]) << (8 * (at & 1));
        if (sum >> 40) sum = (sum & 0xFFFF) + (sum >> 16);
    }
    while (sum >> 16) sum = (sum & 0xFFFF) + (sum >> 16);
    return uint32_t(sum);
}

// The final step adds the file size to the folded sum.
uint32_t PeChecksumEnd(uint32_t partial, uint64_t fileSize) { return uint32_t(partial + fileSize); }

// The header must hold reserved 0, type 1 and a count, followed by 16-byte entries. PNG images and
// oversized ones are left out, with a reason in `skipped`; a damaged image fails the whole file.
bool ParseIconFile(const std::vector<uint8_t>& bytes, std::vector<IconImage>* images, std::string* error,
                   std::vector<std::string>* skipped) {
    images->clear();
    std::vector<std::string> left;
    if (bytes.size() < 6 || Get16(bytes, 0) != 0 || Get16(bytes, 2) != 1) {
        *error = "is no icon file (.ico)";
        return false;
    }
    size_t count = Get16(bytes, 4);
    if (count == 0 || count > 64 || (bytes.size() - 6) / 16 < count) {
        *error = count == 0 ? "holds no image" : count > 64 ? "holds more than 64 images" : "is cut short";
        return false;
    }
    for (size_t k = 0; k < count; ++k) {
        size_t entry = 6 + 16 * k;
        std::string which = "image " + std::to_string(k + 1) + " ";
        uint32_t size = Get32(bytes, entry + 8), offset = Get32(bytes, entry + 12);
        // Each image needs at least a 40-byte bitmap header inside the file.
        if (offset > bytes.size() || bytes.size() - offset < size || size < 40) {
            *error = which + "lies outside the file";
            return false;
        }
        // Icon files usually carry a large PNG image for newer systems beside the bitmaps; the
        // setup's icon keeps the bitmaps that every Windows can show.
        if (size >= 8 && memcmp(&bytes[offset], "\x89PNG", 4) == 0) {
            left.push_back(which + "is PNG-compressed, which Windows before Vista cannot show");
            continue;
        }
        IconImage image;
        uint32_t header = Get32(bytes, offset);
        // An icon bitmap's height counts the colour and mask bitmaps together, so it must be even
        // and its half must match the directory entry; 0 in the entry means 256.
        int32_t width = int32_t(Get32(bytes, offset + 4)), height = int32_t(Get32(bytes, offset + 8));
        image.planes = Get16(bytes, offset + 12);
        image.bitCount = Get16(bytes, offset + 14);
        uint32_t compression = Get32(bytes, offset + 16), used = Get32(bytes, offset + 32);
        int entryWidth = bytes[entry] ? bytes[entry] : 256,
            entryHeight = bytes[entry + 1] ? bytes[entry + 1] : 256;
        if (header < 40 || header > size || width <= 0 || height <= 0 || height % 2 || image.planes != 1 ||
            compression != 0 || width != entryWidth || height / 2 != entryHeight ||
            (image.bitCount != 1 && image.bitCount != 4 && image.bitCount != 8 && image.bitCount != 16 &&
             image.bitCount != 24 && image.bitCount != 32)) {
            *error = which + "has a damaged bitmap header";
            return false;
        }
        image.width = width;
        image.height = height / 2;
        if (image.width > kMaxIconPixels || image.height > kMaxIconPixels) {
            left.push_back(which + "is " + std::to_string(image.width) + "x" + std::to_string(image.height) +
                           " pixels; the setup's icon holds images of up to " +
                           std::to_string(kMaxIconPixels) + " pixels");
            continue;
        }
        // Palette entries: for 8 bits or fewer, biClrUsed when it is non-zero and below the
        // maximum, else 2^bitCount. A 4-bit image with 0 used has 16 colours, or 64 bytes.
        uint64_t colours =
            image.bitCount <= 8 ? (used && used < (1u << image.bitCount) ? used : 1u << image.bitCount) : 0;
        // Rows are padded to 32 bits. For 32x32 at 4 bits, xorRow is 16 and andRow is 4, so 40 +
        // 64 + 20 * 32 = 744 bytes are needed.
        uint64_t xorRow = (uint64_t(image.width) * image.bitCount + 31) / 32 * 4;
        uint64_t andRow = (uint64_t(image.width) + 31) / 32 * 4;
        if (header + colours * 4 + (xorRow + andRow) * image.height > size) {
            *error = which + "is shorter than its bitmap";
            return false;
        }
        // As in an icon directory, images of 8 bits or more store 0 colours.
        image.colourCount = image.bitCount < 8 ? uint8_t(1u << image.bitCount) : 0;
        image.data.assign(bytes.begin() + offset, bytes.begin() + offset + size);
        images->push_back(std::move(image));
    }
    // count is at least 1 and each image not kept either failed already or was added to `left`, so
    // left[0] exists.
    if (images->empty()) {
        *error =
            "holds no bitmap image of up to " + std::to_string(kMaxIconPixels) + " pixels (" + left[0] + ")";
        return false;
    }
    if (skipped) *skipped = std::move(left);
    return true;
}

// Keeps the name and language of the first group icon, or else groupName with language 0. It
// removes all numbered icon and group-icon resources, then adds the images as icons 1 to n and one
// new group directory that refers to them.
void SetIcon(std::vector<Resource>* resources, const std::vector<IconImage>& images, uint32_t groupName) {
    ResourceId group{groupName, {}};
    uint32_t language = 0;
    for (const Resource& r : *resources)
        if (r.type.text.empty() && r.type.number == ResourceGroupIcon) {
            group = r.name;
            language = r.language;
            break;
        }
    resources->erase(std::remove_if(resources->begin(), resources->end(),
                                    [](const Resource& r) {
                                        return r.type.text.empty() && (r.type.number == ResourceIcon ||
                                                                       r.type.number == ResourceGroupIcon);
                                    }),
                     resources->end());
    ByteWriter directory;
    directory.U16(0);
    directory.U16(1);
    directory.U16(uint16_t(images.size()));
    // Each directory entry is 14 bytes; its last field is the icon's resource number.
    for (size_t k = 0; k < images.size(); ++k) {
        const IconImage& image = images[k];
        directory.U8(uint8_t(image.width));
        directory.U8(uint8_t(image.height));
        directory.U8(image.colourCount);
        directory.U8(0);
        directory.U16(image.planes);
        directory.U16(image.bitCount);
        directory.U32(uint32_t(image.data.size()));
        directory.U16(uint16_t(k + 1));
        resources->push_back(Resource{{ResourceIcon, {}}, {uint32_t(k + 1), {}}, language, image.data});
    }
    resources->push_back(Resource{{ResourceGroupIcon, {}}, group, language, directory.bytes});
}

// Reads a group directory's 14-byte entries into text such as "32x32 8-bit"; false when the header
// or length does not fit.
bool IconGroupSizes(const std::vector<uint8_t>& group, std::vector<std::string>* sizes) {
    sizes->clear();
    if (group.size() < 6 || Get16(group, 0) != 0 || Get16(group, 2) != 1) return false;
    size_t count = Get16(group, 4);
    if ((group.size() - 6) / 14 < count) return false;
    for (size_t k = 0; k < count; ++k) {
        size_t at = 6 + 14 * k;
        int width = group[at] ? group[at] : 256, height = group[at + 1] ? group[at + 1] : 256;
        sizes->push_back(std::to_string(width) + "x" + std::to_string(height) + " " +
                         std::to_string(Get16(group, at + 6)) + "-bit");
    }
    return true;
}

// The fixed part is 13 words, 52 bytes: signature, structure version, file and product versions,
// flag mask, flags, OS, type, subtype and two zero date words. The single string table uses
// language 0 and code page 1200, the same as the translation.
std::vector<uint8_t> BuildVersionResource(const VersionInfo& info) {
    ByteWriter fixed;
    uint32_t ms = uint32_t(info.version[0]) << 16 | info.version[1];
    uint32_t ls = uint32_t(info.version[2]) << 16 | info.version[3];
    for (uint32_t value : {0xFEEF04BDu, 0x00010000u, ms, ls, ms, ls, 0x3Fu, 0u, 4u /* VOS__WINDOWS32 */,
                           1u /* VFT_APP */, 0u, 0u, 0u})
        fixed.U32(value);
    std::vector<std::vector<uint8_t>> strings;
    for (const auto& [key, value] : info.strings) {
        ByteWriter text;
        AppendUtf16(&text, value);
        // The value length counts UTF-16 units, the NUL included.
        strings.push_back(VersionNode(key, text.bytes, uint16_t(text.Size() / 2), 1, {}));
    }
    std::vector<uint8_t> table = VersionNode("000004B0", {}, 0, 1, strings);
    std::vector<uint8_t> translation = {0x00, 0x00, 0xB0, 0x04};  // language 0, code page 1200
    std::vector<uint8_t> var = VersionNode("Translation", translation, 4, 0, {});
    return VersionNode(
        "VS_VERSION_INFO", fixed.bytes, uint16_t(fixed.Size()), 0,
        {VersionNode("StringFileInfo", {}, 0, 1, {table}), VersionNode("VarFileInfo", {}, 0, 1, {var})});
}

// info is reset first; after a false return it may hold what was read before the failure.
bool ParseVersionResource(const std::vector<uint8_t>& data, VersionInfo* info) {
    *info = VersionInfo();
    VersionWalk walk{data, info};
    return walk.Node(0, data.size(), 0);
}

// Every numbered version resource is replaced by one, named 1, with language 0.
void SetVersion(std::vector<Resource>* resources, const VersionInfo& info) {
    resources->erase(std::remove_if(resources->begin(), resources->end(),
                                    [](const Resource& r) {
                                        return r.type.text.empty() && r.type.number == ResourceVersion;
                                    }),
                     resources->end());
    resources->push_back(Resource{{ResourceVersion, {}}, {1, {}}, 0, BuildVersionResource(info)});
}

namespace {

// Where the value of the `level` attribute of the manifest's requestedExecutionLevel lies in
// `text`: its first character and its length. False when the manifest names no level.
bool FindLevel(const std::string& text, size_t* at, size_t* length) {
    // Only the first requestedExecutionLevel is looked at. The search is bounded by its closing
    // '>', or by the text's end when there is none.
    size_t element = text.find("requestedExecutionLevel");
    if (element == std::string::npos) return false;
    size_t end = text.find('>', element);
    // 23 is the length of "requestedExecutionLevel".
    size_t name = text.find("level", element + 23);
    // The attribute itself, not the end of another one's name ("uiAccess" has none, but be exact).
    while (name != std::string::npos && name < end && !isspace(uint8_t(text[name - 1])))
        name = text.find("level", name + 5);
    if (name == std::string::npos || name >= end) return false;
    // Skips "level", then spaces and '='; the value must be quoted with either quote character,
    // and its closing quote must come before the element's end.
    size_t quote = name + 5;
    while (quote < end && (isspace(uint8_t(text[quote])) || text[quote] == '=')) ++quote;
    if (quote >= end || (text[quote] != '"' && text[quote] != '\'')) return false;
    size_t close = text.find(text[quote], quote + 1);
    if (close == std::string::npos || close > end) return false;
    *at = quote + 1;
    *length = close - quote - 1;
    return true;
}

bool IsManifest(const Resource& r) { return r.type.text.empty() && r.type.number == ResourceManifest; }

}  // namespace

// The level of the first manifest that names one, or "" when none does.
std::string ExecutionLevel(const std::vector<Resource>& resources) {
    for (const Resource& r : resources) {
        if (!IsManifest(r)) continue;
        std::string text(r.data.begin(), r.data.end());
        size_t at, length;
        if (FindLevel(text, &at, &length)) return text.substr(at, length);
    }
    return "";
}

// Every manifest that names a level gets the new one; false when none did, and no manifest is
// added.
bool SetExecutionLevel(std::vector<Resource>* resources, const std::string& level) {
    bool set = false;
    for (Resource& r : *resources) {
        if (!IsManifest(r)) continue;
        std::string text(r.data.begin(), r.data.end());
        size_t at, length;
        if (!FindLevel(text, &at, &length)) continue;
        text.replace(at, length, level);
        r.data.assign(text.begin(), text.end());
        set = true;
    }
    return set;
}

// "1.2" gives 1, 2, 0, 0, and "1.2.x" does the same, since parsing stops at anything that does not
// fit and the rest is ignored. Empty text gives all zeros. False only when a part exceeds 65535,
// as "70000" does.
bool ParseVersionNumbers(const std::string& text, uint16_t (&parts)[4]) {
    memset(parts, 0, sizeof parts);
    size_t at = 0;
    for (int k = 0; k < 4; ++k) {
        if (k > 0) {
            if (at + 1 >= text.size() || text[at] != '.' || !isdigit(uint8_t(text[at + 1]))) break;
            ++at;
        }
        if (at >= text.size() || !isdigit(uint8_t(text[at]))) break;
        uint32_t value = 0;
        for (; at < text.size() && isdigit(uint8_t(text[at])); ++at) {
            value = value * 10 + uint32_t(text[at] - '0');
            if (value > 65535) return false;
        }
        parts[k] = uint16_t(value);
    }
    return true;
}
