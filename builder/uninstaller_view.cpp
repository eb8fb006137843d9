/*
 * Reads what the builder stored for the uninstaller back through the uninstaller's own log
 * readers. ReadUninstallerStream pulls the uninstaller entry's stream from the data area, decodes
 * it, and checks that its records are the texts followed by an open end, as they are before any
 * installation. ReadRemovalRecords walks a payload of framed removal records, decoding the ones
 * the uninstaller acts on and marking those it would refuse. RemovalRecordsProblem runs per-record
 * checks first, then wraps the payload in a minimal one-installation log to confirm the full
 * reader accepts it.
 */
#include "builder/uninstaller_view.h"

#include <string.h>

#include "builder/compression.h"
#include "format/uninstall_log.h"

UninstallerStreamView ReadUninstallerStream(const SetupContents& contents, const DataFiles& files,
                                            const FileEntryHeader& h) {
    UninstallerStreamView view;
    // Refused before anything is read, since the engine does not look for this stream in a part
    // file.
    if (h.flags & FileInPartFile) {
        view.error = "its stream is in a part file, where the engine does not read it";
        return view;
    }
    std::vector<uint8_t> stream, records;
    // Length is the whole file (image and records): the records can be no longer.
    if (!ReadAreaBytes(contents, files, h.dataOffset, h.packedLength, &stream, &view.error) ||
        !DecodeStream(stream.data(), stream.size(), size_t(h.length) + 1, &records, &view.error))
        return view;
    view.read = true;
    UninstallLogView log;
    LogStatus status = ReadUninstallLog(records.data(), uint32_t(records.size()), &log);
    // Before any installation the records end with the closing record that the first log's file
    // section replaces.
    view.sound = status == LogIncomplete;
    // Any status other than LogIncomplete is reported. A LogOk log still gets its texts listed
    // below.
    if (!view.sound)
        view.error = status == LogDamaged ? "the uninstaller would find its records damaged"
                                          : "the records already hold an installation's log";
    // A damaged log or one without texts stops here; `read` stays true while `hasTexts` stays
    // false.
    if (status == LogDamaged || !log.texts) return view;
    view.hasTexts = true;
    view.installFolderDepth = InstallFolderDepth(&log);
    LogText text;
    for (int i = 0; UninstallerTextAt(&log, i, &text); ++i) view.texts.emplace_back(text.text, text.length);
    return view;
}

std::vector<RemovalView> ReadRemovalRecords(const std::vector<uint8_t>& payload, bool* whole) {
    std::vector<RemovalView> found;
    *whole = true;
    // A view over the bare payload lets ReadRemovalRecord decode a record from its offset, without
    // a surrounding log.
    UninstallLogView log = {payload.data(), uint32_t(payload.size()), 0, 0, 0, 0};
    for (size_t at = 0; at < payload.size();) {
        RemovalView r;
        // A header cut short ends the walk with `whole` false, returning the records found so far.
        if (payload.size() - at < sizeof r.header) return *whole = false, found;
        memcpy(&r.header, payload.data() + at, sizeof r.header);
        at += sizeof r.header;
        if (r.header.length > payload.size() - at) return *whole = false, found;
        r.removal = IsRemovalRecord(r.header.id);
        if (r.removal && RemovalRecordIsSound(payload.data() + at, r.header.length, r.header.id)) {
            LogText texts[3];
            ReadRemovalRecord(&log, uint32_t(at), r.header.id, &r.root, texts);
            // Registry records hold a key and a value, INI records a file, section and key, and
            // the program-list record only a title.
            int count = r.header.id == RemoveRegistryValue ? 2 : r.header.id == RemoveIniEntry ? 3 : 1;
            for (int i = 0; i < count; ++i) r.texts.emplace_back(texts[i].text, texts[i].length);
        } else {
            // Ids the uninstaller does not act on are listed undamaged and without texts; only a
            // malformed removal record is marked damaged.
            r.damaged = r.removal;
        }
        found.push_back(r);
        at += r.header.length;
    }
    return found;
}

std::string RemovalRecordsProblem(const std::vector<uint8_t>& payload) {
    bool whole;
    std::vector<RemovalView> records = ReadRemovalRecords(payload, &whole);
    if (!whole) return "the uninstall records end inside a record";
    for (size_t i = 0; i < records.size(); ++i) {
        const DataBlockHeader& h = records[i].header;
        // For example, "uninstall record 2 (id 5)", where the index counts from 0 within the
        // payload.
        std::string which = "uninstall record " + std::to_string(i) + " (id " + std::to_string(h.id) + ")";
        if (records[i].damaged) return which + " does not hold the fields of its id";
        if (h.flags & BlockCompressed) return which + " is marked compressed";
        if (h.id == LogUninstallerTexts || h.id == LogFileSection || h.id == LogShortcutSection ||
            h.id == LogFileStates || h.id == LogEnd)
            return which + " is one of the log's own records";
    }
    // As the uninstaller reads them: a log of one installation without files, then these records.
    std::vector<uint8_t> log(sizeof(DataBlockHeader) + 4);
    // The four payload bytes are the zeros the vector was created with, making a file section with
    // no files.
    DataBlockHeader h = {LogFileSection, 0, 4};
    memcpy(log.data(), &h, sizeof h);
    log.insert(log.end(), payload.begin(), payload.end());
    h = {LogEnd, BlockLogEnd, 0};
    log.insert(log.end(), reinterpret_cast<uint8_t*>(&h), reinterpret_cast<uint8_t*>(&h) + sizeof h);
    UninstallLogView view;
    // Anything but LogOk, including a result that is merely incomplete, counts as a refusal.
    if (ReadUninstallLog(log.data(), uint32_t(log.size()), &view) != LogOk)
        return "the uninstaller would find the uninstall records damaged";
    return "";
}
