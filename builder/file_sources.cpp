#include "builder/file_sources.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

bool HasWildcard(std::string_view text) { return text.find_first_of("*?") != std::string_view::npos; }

// "a folder", "a device", ... for what `mode` describes other than a regular file.
const char* KindName(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a regular file";
}

std::string CannotRead(int error) {
    return std::string("cannot be read (") +
           (error == ENOENT || error == ENOTDIR ? "no such file" : strerror(error)) + ")";
}

std::string NotAFile(mode_t mode) { return std::string("is ") + KindName(mode) + ", not a file"; }

// Every regular file below `folder`, with its path relative to it.
void CollectFiles(const fs::path& folder, std::vector<SourceMatch>* matches) {
    std::error_code ec;
    for (fs::recursive_directory_iterator it(folder, fs::directory_options::follow_directory_symlink, ec),
         end;
         !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        if (!it->is_regular_file(typeError)) continue;
        SourceMatch match;
        match.path = it->path().string();
        match.relative = it->path().lexically_relative(folder).generic_string();
        matches->push_back(match);
    }
}

bool ByRelativePath(const SourceMatch& a, const SourceMatch& b) { return a.relative < b.relative; }

}  // namespace

bool GlobMatch(std::string_view pattern, std::string_view path) {
    size_t p = 0, s = 0;
    // Backtracking points for the last "*" (within a component) and "**" (across components).
    size_t starP = std::string_view::npos, starS = 0;
    while (s < path.size()) {
        if (p + 1 < pattern.size() && pattern[p] == '*' && pattern[p + 1] == '*') {
            // "**/" also matches no folder at all.
            size_t after = p + 2;
            if (after < pattern.size() && pattern[after] == '/') {
                if (GlobMatch(pattern.substr(after + 1), path.substr(s))) return true;
            }
            for (size_t k = s; k <= path.size(); ++k)
                if (GlobMatch(pattern.substr(after), path.substr(k))) return true;
            return false;
        }
        if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starS = s;
            continue;
        }
        if (p < pattern.size() && path[s] != '/' && (pattern[p] == '?' || pattern[p] == path[s])) {
            ++p;
            ++s;
            continue;
        }
        if (p < pattern.size() && pattern[p] == '/' && path[s] == '/') {
            ++p;
            ++s;
            starP = std::string_view::npos;  // a "*" never reaches into the next component
            continue;
        }
        if (starP != std::string_view::npos && path[starS] != '/') {
            p = starP + 1;
            s = ++starS;
            continue;
        }
        return false;
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

bool ExpandSource(const std::string& source, SourceKind* kind, std::vector<SourceMatch>* matches,
                  std::string* error) {
    matches->clear();
    std::error_code ec;
    if (!HasWildcard(source)) {
        struct stat info;
        if (stat(source.c_str(), &info) != 0) {
            *error = errno == ENOENT || errno == ENOTDIR ? "no such file or folder" : CannotRead(errno);
            return false;
        }
        if (S_ISDIR(info.st_mode)) {
            *kind = SourceKind::Folder;
            CollectFiles(source, matches);
            if (matches->empty()) {
                *error = "the folder holds no files";
                return false;
            }
        } else if (S_ISREG(info.st_mode)) {
            *kind = SourceKind::File;
            matches->push_back({source, fs::path(source).filename().string()});
        } else {
            *error = NotAFile(info.st_mode);
            return false;
        }
        std::sort(matches->begin(), matches->end(), ByRelativePath);
        return true;
    }

    // The fixed folder in front of the first component with a wildcard.
    *kind = SourceKind::Pattern;
    std::string generic = fs::path(source).generic_string();
    size_t wild = generic.find_first_of("*?");
    size_t cut = generic.rfind('/', wild);
    std::string folder = cut == std::string::npos ? "." : generic.substr(0, cut == 0 ? 1 : cut);
    std::string pattern = cut == std::string::npos ? generic : generic.substr(cut + 1);
    if (!fs::is_directory(folder, ec)) {
        *error = "no such folder '" + folder + "'";
        return false;
    }
    std::vector<SourceMatch> all;
    CollectFiles(folder, &all);
    for (const SourceMatch& match : all)
        if (GlobMatch(pattern, match.relative)) matches->push_back(match);
    if (matches->empty()) {
        *error = "no file matches the pattern";
        return false;
    }
    std::sort(matches->begin(), matches->end(), ByRelativePath);
    return true;
}

std::string NotARegularFile(const std::string& path) {
    struct stat info;
    if (stat(path.c_str(), &info) != 0) return CannotRead(errno);
    return S_ISREG(info.st_mode) ? "" : NotAFile(info.st_mode);
}

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>* contents, std::string* why) {
    std::string unused;
    if (!why) why = &unused;
    *why = NotARegularFile(path);
    if (!why->empty()) return false;
    // Checked again on the open file, which may have been replaced meanwhile; O_NONBLOCK keeps
    // such a replacement FIFO from waiting for a writer.
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        *why = CannotRead(errno);
        return false;
    }
    struct stat info;
    bool ok = fstat(fd, &info) == 0;
    if (ok && !S_ISREG(info.st_mode)) {
        *why = NotAFile(info.st_mode);
        ok = false;
    } else if (ok && uint64_t(info.st_size) > 0xFFFFFFFFull) {
        *why = "is larger than 4 GiB";
        ok = false;
    }
    if (ok) {
        // Read to the end rather than trusting the size: files of /proc report none.
        contents->clear();
        contents->reserve(size_t(info.st_size));
        uint8_t buffer[65536];
        for (;;) {
            ssize_t got = read(fd, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) {
                *why = CannotRead(errno);
                ok = false;
                break;
            }
            if (got == 0) break;
            if (contents->size() + size_t(got) > 0xFFFFFFFFull) {
                *why = "is larger than 4 GiB";
                ok = false;
                break;
            }
            contents->insert(contents->end(), buffer, buffer + got);
        }
    }
    close(fd);
    return ok;
}

bool FileModificationTime(const std::string& path, uint64_t* fileTime) {
    struct stat info;
    if (stat(path.c_str(), &info) != 0) return false;
    // FILETIME counts 100 ns intervals from 1601-01-01; Unix time starts 11,644,473,600 s later.
    int64_t seconds = int64_t(info.st_mtim.tv_sec) + 11644473600LL;
    if (seconds < 0) seconds = 0;
    *fileTime = uint64_t(seconds) * 10000000u + uint64_t(info.st_mtim.tv_nsec) / 100u;
    return true;
}

bool ReadVersionResource(const std::vector<uint8_t>& image, VersionBlock* version) {
    // VS_FIXEDFILEINFO starts with the signature 0xFEEF04BD, then the structure version, then the
    // file version (most significant half first). It is DWORD-aligned inside the resource.
    static const uint8_t kSignature[4] = {0xBD, 0x04, 0xEF, 0xFE};
    const uint8_t* data = image.data();
    size_t size = image.size();
    size_t at = std::string::npos;
    for (size_t i = 0; i + 16 <= size; i += 4) {
        if (memcmp(data + i, kSignature, 4) == 0) {
            at = i;
            break;
        }
    }
    if (at == std::string::npos) return false;
    memset(version, 0, sizeof *version);
    memcpy(&version->versionHigh, data + at + 8, 4);
    memcpy(&version->versionLow, data + at + 12, 4);

    // The language: the first word of the "Translation" value (UTF-16 key, then padding to a
    // DWORD boundary, then pairs of language and code page).
    static const char kKey[] = "Translation";
    std::vector<uint8_t> wide;
    for (const char* c = kKey; *c; ++c) {
        wide.push_back(uint8_t(*c));
        wide.push_back(0);
    }
    wide.push_back(0);
    wide.push_back(0);
    auto found = std::search(image.begin() + at, image.end(), wide.begin(), wide.end());
    if (found != image.end()) {
        size_t value = size_t(found - image.begin()) + wide.size();
        value = (value + 3) & ~size_t(3);
        if (value + 2 <= size) {
            uint16_t language;
            memcpy(&language, data + value, 2);
            version->languageId = language;
        }
    }
    return true;
}
