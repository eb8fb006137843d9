#include "builder/file_data.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <system_error>
#include <thread>
#include <tuple>

#include "builder/byte_writer.h"
#include "builder/codepage.h"
#include "builder/compression.h"
#include "builder/delta_encoder.h"
#include "builder/file_sources.h"

namespace {

// One distinct content (per compression method and place) and where its stream lies.
struct StoredContent {
    const std::vector<uint8_t>* bytes;
    Compression method;
    bool download;  // in a part file of its own instead of the FileDataArea
    int language;   // first entry that uses it
    uint32_t entry;
    uint32_t offset = 0;  // in the FileDataArea, or the part number
    uint32_t packedLength = 0;
    const ProjectFile* file = nullptr;  // of the first entry; null for the uninstaller's records
    int deltaBase = -1;                 // stored as a delta against this content
};

// Where an entry installs to: its folder kind, destination (without regard to case) and folder,
// in UTF-8, so that languages of different code pages find the same file.
std::string DestinationKey(const ProjectFile& file) {
    std::string key = std::to_string(file.folderKind) + "|";
    for (char c : CodePageToUtf8(file.strings[FileStringPath], file.codePage))
        key += char(c >= 'A' && c <= 'Z' ? c + 32 : c);
    return key + "|" + CodePageToUtf8(file.strings[FileStringFolder], file.codePage);
}

// The uninstaller entry's content: the records the uninstaller reads before the logs, its texts
// (record 4660) and the closing record that the first installation's file section overwrites.
std::vector<uint8_t> UninstallerRecords(const ProjectSetup& setup, const ProjectLanguage& language) {
    ByteWriter texts;
    uint8_t depth = 0;  // the folders of the destination: the install folder lies that far up
    for (char c : setup.uninstallerDestination) depth += c == '\\';
    texts.Put(UninstallerTextsHead{depth, uint16_t(language.uninstallerTexts.size())});
    for (const std::string& text : language.uninstallerTexts) {
        texts.U16(uint16_t(text.size()));
        texts.Raw(text.data(), text.size());
    }
    ByteWriter records;
    records.Put(DataBlockHeader{LogUninstallerTexts, 0, texts.Size()});
    records.Raw(texts.bytes.data(), texts.bytes.size());
    records.Put(DataBlockHeader{LogEnd, 0, 0});
    return records.bytes;
}

// The first entry of every language's table when the setup carries an uninstaller. Its file is
// the image followed by its records, and Length and Checksum describe that whole file.
FileTableEntry UninstallerEntry(const ProjectSetup& setup, const std::vector<uint8_t>& records) {
    FileTableEntry entry;
    FileEntryHeader& h = entry.header;
    h.kind = FileKindUninstaller;
    h.flags = FileOsMaskBits;  // every system, or the run would pass it by
    h.folderKind = FolderInstallRelative;
    h.length = uint32_t(setup.uninstallerImage.size() + records.size());
    h.checksum = RotSumUpdate(RotSumUpdate(0, setup.uninstallerImage.data(), setup.uninstallerImage.size()),
                              records.data(), records.size());
    entry.strings.assign(kFileStringsAlwaysStored, "");
    entry.strings[FileStringPath] = setup.uninstallerDestination;
    return entry;
}

// Codes the streams of the contents added, piece by piece, on `jobs` threads (the calling thread
// included): workers take the pieces in order, and the caller takes the finished streams in order,
// helping with the pieces left while it waits.
class PieceCoder {
public:
    explicit PieceCoder(unsigned jobs) : jobs_(jobs ? jobs : 1) {}
    ~PieceCoder() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        for (std::thread& worker : workers_) worker.join();
    }

    // Starts the other threads; they wait for pieces. Threads the system refuses are done without.
    void Start() {
        for (unsigned i = 1; i < jobs_; ++i) {
            try {
                workers_.emplace_back([this] { Work(false); });
            } catch (const std::system_error&) {
                break;
            }
        }
    }

    void Add(Compression method, const std::vector<uint8_t>& bytes) {
        Content content;
        content.method = method;
        content.bytes = &bytes;
        content.starts = StreamPieceStarts(method, bytes.data(), bytes.size());
        content.pieces.resize(content.starts.size());
        content.left = content.starts.size();
        {
            std::lock_guard<std::mutex> lock(mutex_);
            for (size_t k = 0; k < content.starts.size(); ++k) queue_.push_back({contents_.size(), k});
            contents_.push_back(std::move(content));
        }
        wake_.notify_all();
    }

    // The stream of content `i`, once all its pieces are coded; shows progress meanwhile.
    bool Take(size_t i, Progress* progress, const std::string& name, std::vector<uint8_t>* stream) {
        Content& content = contents_[i];
        std::unique_lock<std::mutex> lock(mutex_);
        while (content.left && !failed_) {
            lock.unlock();
            progress->done = done_;
            ProgressAdvance(progress, 0, name);
            bool helped = Work(true);
            lock.lock();
            if (!helped && content.left && !failed_) finished_.wait_for(lock, std::chrono::milliseconds(100));
        }
        if (failed_) return false;
        lock.unlock();
        bool ok =
            JoinPieces(content.method, content.bytes->data(), content.bytes->size(), &content.pieces, stream);
        progress->done = done_;
        ProgressAdvance(progress, 0, name);
        return ok;
    }

private:
    struct Content {
        Compression method;
        const std::vector<uint8_t>* bytes;
        std::vector<size_t> starts;
        std::vector<StreamPiece> pieces;
        size_t left = 0;  // pieces not yet coded
    };
    struct Job {
        size_t content, piece;
    };

    // Codes queued pieces until none is left (or, with `once`, one piece); false when there was
    // nothing to code.
    bool Work(bool once) {
        bool worked = false;
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            if (!once) wake_.wait(lock, [this] { return stopping_ || failed_ || next_ < queue_.size(); });
            if (stopping_ || failed_ || next_ >= queue_.size()) return worked;
            Job job = queue_[next_++];
            Content& content = contents_[job.content];
            lock.unlock();
            StreamPiece piece;
            bool ok = EncodePiece(content.method, content.bytes->data(), content.bytes->size(),
                                  content.starts, job.piece, &piece);
            size_t end =
                job.piece + 1 < content.starts.size() ? content.starts[job.piece + 1] : content.bytes->size();
            done_ += end - content.starts[job.piece];
            lock.lock();
            content.pieces[job.piece] = std::move(piece);
            --content.left;
            failed_ = failed_ || !ok;
            worked = true;
            finished_.notify_all();
            if (once) return worked;
        }
    }

    unsigned jobs_;
    std::deque<Content> contents_;  // stays in place while it grows
    std::vector<Job> queue_;
    size_t next_ = 0;  // first job not yet taken
    std::mutex mutex_;
    std::condition_variable wake_, finished_;
    bool stopping_ = false, failed_ = false;
    std::atomic<uint64_t> done_{0};  // input bytes coded
    std::vector<std::thread> workers_;
};

void SplitFileTime(uint64_t time, uint32_t (&out)[2]) {
    out[0] = uint32_t(time);
    out[1] = uint32_t(time >> 32);
}

// What is stored and where each entry's data comes from, as the phases of BuildFileData work it
// out. StoredContent points into `contents` and `uninstallerRecords`, which stay in place.
struct FilePlan {
    std::map<std::string, std::vector<uint8_t>> contents;  // by source path
    std::vector<std::vector<uint8_t>> uninstallerRecords;  // by language
    std::vector<int> uninstallerStream;                    // by language: index into `stored`
    std::vector<StoredContent> stored;
    // method, download, RotSum, size
    std::map<std::tuple<int, bool, uint32_t, size_t>, std::vector<size_t>> byKey;
    // Where each entry's data comes from: index into `stored`, or -1 for entries without content.
    std::vector<std::vector<int>> storedOf;  // by language and entry
};

// Read: each source once, however many entries use it.
bool ReadSources(const Project& project, FilePlan* plan, std::string* error) {
    std::map<std::string, std::vector<uint8_t>>& contents = plan->contents;
    for (const ProjectFile& file : project.files) {
        if (file.source.empty() || contents.count(file.source)) continue;
        std::string why;
        if (!ReadWholeFile(file.source, &contents[file.source], &why)) {
            *error = "'" + file.source + "' " + why;
            return false;
        }
        if (contents[file.source].size() > 0xFFFFFFFFull) {
            *error = "'" + file.source + "' is larger than 4 GiB";
            return false;
        }
    }
    return true;
}

// Plan: the uninstallers' records (one per language, with its texts) come first in the data, so
// that no install reads back to them; languages with the same records share one stream.
void PlanUninstallerStreams(const Project& project, FilePlan* plan) {
    size_t languages = project.languages.size();
    plan->uninstallerRecords.assign(languages, {});
    plan->uninstallerStream.assign(languages, -1);
    std::vector<std::vector<uint8_t>>& records = plan->uninstallerRecords;
    std::vector<int>& streamOf = plan->uninstallerStream;
    for (size_t lang = 0; project.setup.hasUninstaller && lang < languages; ++lang) {
        records[lang] = UninstallerRecords(project.setup, project.languages[lang]);
        for (size_t other = 0; other < lang && streamOf[lang] < 0; ++other)
            if (records[other] == records[lang]) streamOf[lang] = streamOf[other];
        if (streamOf[lang] < 0) {
            streamOf[lang] = int(plan->stored.size());
            plan->stored.push_back(
                StoredContent{&records[lang], project.setup.compression, false, int(lang), 0});
        }
    }
}

// Plan: entry `index` of language `lang` for `file`, sharing the latest stream stored for an
// identical content unless the entry must be stored apart. `*storedIndex` is its content in
// `plan->stored`, or -1 when it stores none.
bool PlanEntry(const ProjectFile& file, size_t lang, uint32_t index, const EntriesStoredApart& storedApart,
               FilePlan* plan, FileTableEntry* entry, int* storedIndex, std::string* error) {
    std::vector<StoredContent>& stored = plan->stored;
    FileEntryHeader& h = entry->header;
    h.kind = file.kind;
    h.iconIndex = file.iconIndex;
    h.flags = file.flags;
    h.options = file.options;
    h.folderKind = file.folderKind;
    h.dataEntry = index;
    h.dataLanguage = uint16_t(lang);
    *storedIndex = -1;

    const std::vector<uint8_t>* bytes = file.source.empty() ? nullptr : &plan->contents[file.source];
    if (bytes) {
        h.length = uint32_t(bytes->size());
        h.checksum = RotSumUpdate(0, bytes->data(), bytes->size());
        if (file.times && FileHasContent(file)) {
            uint64_t time;
            if (!FileModificationTime(file.source, &time)) {
                *error = "cannot read the time of '" + file.source + "'";
                return false;
            }
            entry->hasTimes = true;
            SplitFileTime(time, entry->times.creation);
            SplitFileTime(time, entry->times.lastAccess);
            SplitFileTime(time, entry->times.lastWrite);
            h.flags |= FileHasFileTimes;
        }
    }
    if (file.flags & (FileCompareVersion | FileCompareLanguage)) {
        entry->hasVersion = true;
        entry->version = file.version;
        VersionBlock found;
        if (!file.hasVersion && bytes && ReadVersionResource(*bytes, &found)) entry->version = found;
    }
    if (bytes && FileHasContent(file)) {
        Compression method = file.compression;
        if (file.download) h.flags |= FileInPartFile;
        auto key = std::make_tuple(int(method), file.download, h.checksum, bytes->size());
        // The latest copy is the one nearest to where the install will be reading.
        const std::vector<size_t>& candidates = plan->byKey[key];
        bool apart = storedApart.count({lang, index}) != 0;
        for (auto c = candidates.rbegin(); !apart && c != candidates.rend(); ++c)
            if (*stored[*c].bytes == *bytes) {
                *storedIndex = int(*c);
                break;
            }
        if (*storedIndex < 0) {
            *storedIndex = int(stored.size());
            plan->byKey[key].push_back(stored.size());
            stored.push_back(StoredContent{bytes, method, file.download, int(lang), index, 0, 0, &file});
        } else {
            h.dataEntry = stored[*storedIndex].entry;
            h.dataLanguage = uint16_t(stored[*storedIndex].language);
        }
    }
    for (int s = 0; s < kFileStringsAlwaysStored; ++s) entry->strings.push_back(file.strings[s]);
    if (file.folderKind == FolderFromString9) entry->strings.push_back(file.strings[FileStringFolder]);
    return true;
}

// Plan: every language's table, the uninstaller first, then the files the language lists.
bool PlanTables(const Project& project, const EntriesStoredApart& storedApart, FilePlan* plan, FileData* data,
                std::string* error) {
    plan->storedOf.assign(project.languages.size(), {});
    for (size_t lang = 0; lang < project.languages.size(); ++lang) {
        std::vector<FileTableEntry>& table = data->tables[lang];
        if (project.setup.hasUninstaller) {
            FileTableEntry entry = UninstallerEntry(project.setup, plan->uninstallerRecords[lang]);
            const StoredContent& shared = plan->stored[plan->uninstallerStream[lang]];
            entry.header.dataEntry = shared.entry;
            entry.header.dataLanguage = uint16_t(shared.language);
            table.push_back(entry);
            plan->storedOf[lang].push_back(plan->uninstallerStream[lang]);
        }
        for (const ProjectFile& file : project.files) {
            bool listed = false;
            for (int k : file.languages) listed = listed || size_t(k) == lang;
            if (!listed) continue;
            FileTableEntry entry;
            int storedIndex;
            if (!PlanEntry(file, lang, uint32_t(table.size()), storedApart, plan, &entry, &storedIndex,
                           error))
                return false;
            plan->storedOf[lang].push_back(storedIndex);
            table.push_back(entry);
        }
    }
    return true;
}

// Deltas: a variant of the same file in an earlier language is stored as the smallest delta
// against one of them (the nearest few) when that is smaller than `stream`, or always when the
// project asks. Data volumes are read forward only, so a base in an earlier volume could not be
// read: no deltas with volumes.
void ChooseDelta(const Project& project, std::vector<StoredContent>& stored, size_t i,
                 std::vector<uint8_t>* stream, FileData* data) {
    StoredContent& content = stored[i];
    bool volumes = project.setup.volumeSize || project.setup.hasFirstVolumeSize;
    if (!content.file || content.file->delta == DeltaMode::Never || volumes) return;
    std::string key = DestinationKey(*content.file);
    std::vector<uint8_t> best;
    int tried = 0;
    for (size_t b = i; b-- > 0 && tried < 4;) {
        const StoredContent& base = stored[b];
        if (!base.file || base.deltaBase >= 0 || base.language >= content.language ||
            DestinationKey(*base.file) != key)
            continue;
        ++tried;
        std::vector<uint8_t> delta = EncodeDelta(*base.bytes, *content.bytes, content.method);
        if (content.deltaBase < 0 || delta.size() < best.size()) {
            best.swap(delta);
            content.deltaBase = int(b);
        }
    }
    if (content.deltaBase >= 0 &&
        (content.file->delta == DeltaMode::Always || best.size() < stream->size())) {
        data->deltas++;
        if (best.size() < stream->size()) data->deltaSaving += stream->size() - best.size();
        stream->swap(best);
    } else
        content.deltaBase = -1;
}

// Lay out: a download's stream becomes the next part file, any other one follows the streams
// before it in the FileDataArea.
bool LayOutStream(const std::vector<uint8_t>& stream, const std::string& name, StoredContent* content,
                  FileData* data, std::string* error) {
    content->packedLength = uint32_t(stream.size());
    if (content->download) {
        if (stream.size() > 0xFFFFFFFFull) {
            *error = "the stream of '" + name + "' is larger than 4 GiB";
            return false;
        }
        data->parts.push_back(stream);
        content->offset = uint32_t(data->parts.size());  // part files count from 1
        return true;
    }
    if (data->area.size() + stream.size() > 0xFFFFFFFFull) {
        *error = "the file data is larger than 4 GiB";
        return false;
    }
    content->offset = uint32_t(data->area.size());
    data->area.insert(data->area.end(), stream.begin(), stream.end());
    return true;
}

// Compress every distinct content once, the pieces on `jobs` threads, and lay the streams out
// in order of first use.
bool CompressAndLayOut(const Project& project, unsigned jobs, Progress* progress, FilePlan* plan,
                       FileData* data, std::string* error) {
    std::vector<StoredContent>& stored = plan->stored;
    uint64_t total = 0;
    for (const StoredContent& content : stored) total += content.bytes->size();
    progress->total = total;
    PieceCoder coder(jobs);
    coder.Start();
    for (const StoredContent& content : stored) coder.Add(content.method, *content.bytes);
    std::vector<uint8_t> stream;
    for (size_t i = 0; i < stored.size(); ++i) {
        StoredContent& content = stored[i];
        const std::string& name = data->tables[content.language][content.entry].strings[0];
        if (!coder.Take(i, progress, name, &stream)) {
            *error = "compression failed";
            return false;
        }
        ChooseDelta(project, stored, i, &stream, data);
        if (!LayOutStream(stream, name, &content, data, error)) return false;
    }
    return true;
}

// Every entry with content takes its stream's place, length and delta base.
void FillDataReferences(const FilePlan& plan, FileData* data) {
    const std::vector<StoredContent>& stored = plan.stored;
    for (size_t lang = 0; lang < data->tables.size(); ++lang) {
        for (size_t i = 0; i < data->tables[lang].size(); ++i) {
            int s = plan.storedOf[lang][i];
            if (s < 0) continue;
            FileEntryHeader& h = data->tables[lang][i].header;
            h.dataOffset = stored[s].offset;
            h.packedLength = stored[s].packedLength;
            int base = stored[s].deltaBase;
            if (base >= 0) {
                h.kind |= FileKindDelta;
                h.dataEntry = stored[base].entry;
                h.dataLanguage = uint16_t(stored[base].language);
            }
        }
    }
}

}  // namespace

bool BuildFileData(const Project& project, const EntriesStoredApart& storedApart, unsigned jobs,
                   Progress* progress, FileData* data, std::string* error) {
    data->tables.assign(project.languages.size(), {});
    data->area.clear();
    data->parts.clear();
    FilePlan plan;
    if (!ReadSources(project, &plan, error)) return false;
    PlanUninstallerStreams(project, &plan);
    if (!PlanTables(project, storedApart, &plan, data, error)) return false;
    if (!CompressAndLayOut(project, jobs, progress, &plan, data, error)) return false;
    FillDataReferences(plan, data);
    return true;
}

std::vector<uint8_t> WriteFileTable(const std::vector<FileTableEntry>& entries) {
    ByteWriter table;
    table.U32(uint32_t(entries.size()));
    for (const FileTableEntry& entry : entries) {
        uint32_t start = table.Size();
        FileEntryHeader header = entry.header;
        table.Put(header);
        if (header.flags & (FileCompareVersion | FileCompareLanguage)) table.Put(entry.version);
        if (header.flags & FileHasFileTimes) table.Put(entry.times);
        for (const std::string& text : entry.strings) table.String(text);
        table.PatchU32(start, table.Size() - start);  // RecordSize
    }
    return table.bytes;
}

EntriesStoredApart EntriesReadingBackwards(const FileData& data, const std::vector<uint32_t>& parts) {
    // Volume n holds the area offsets [ends[n - 1], ends[n]).
    std::vector<uint64_t> ends;
    uint64_t end = 0;
    for (uint32_t size : parts) ends.push_back(end += size);
    auto volumeOf = [&](uint64_t offset) {
        size_t v = 0;
        while (v + 1 < ends.size() && offset >= ends[v]) ++v;
        return v;
    };
    EntriesStoredApart backwards;
    for (size_t lang = 0; lang < data.tables.size(); ++lang) {
        size_t current = 0;  // the volume the install reads in
        for (uint32_t i = 0; i < data.tables[lang].size(); ++i) {
            const FileEntryHeader& h = data.tables[lang][i].header;
            if (h.packedLength == 0 || (h.flags & FileInPartFile)) continue;  // nothing read from the area
            if (volumeOf(h.dataOffset) < current) {
                backwards.insert({lang, i});
                continue;
            }
            current = volumeOf(uint64_t(h.dataOffset) + h.packedLength - 1);
        }
    }
    return backwards;
}
