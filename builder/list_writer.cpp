/*
 * Builds one language's system list of the given kind. It includes only entries whose languages
 * contain that language, each with a kind-specific head, its strings and its marker bytes. A u16
 * count leads the list and is filled in after the loop. A list with no entries comes back empty;
 * otherwise ScrambleList transforms the bytes in place before they are returned.
 */
#include "builder/list_writer.h"

#include <string.h>

#include <algorithm>

#include "builder/byte_writer.h"
#include "format/system_lists.h"

std::vector<uint8_t> WriteSystemList(const Project& project, int language, SystemList kind) {
    ByteWriter list;
    list.U16(0);  // the count, set below
    uint16_t count = 0;
    for (const ProjectListEntry& entry : project.lists[kind]) {
        // binary_search needs each entry's languages sorted in ascending order.
        if (!std::binary_search(entry.languages.begin(), entry.languages.end(), language)) continue;
        if (kind == ListIni)
            list.U8(entry.flags);
        else if (kind == ListRegistry)
            list.Put(RegistryRecordHead{entry.root, entry.flags});
        else
            list.Put(FilePatchRecordHead{entry.offset, uint32_t(entry.marker.size()), 0, entry.flags});
        for (const std::string& text : entry.strings) list.String(text);
        list.Raw(entry.marker.data(), entry.marker.size());
        ++count;  // the project allows no more than 65535 per language
    }
    if (count == 0) return {};
    // Writes the count in the host's byte order over the placeholder.
    memcpy(list.bytes.data(), &count, 2);
    ScrambleList(list.bytes.data(), list.Size(), kind);
    return list.bytes;
}
