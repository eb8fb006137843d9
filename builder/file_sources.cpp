#include "builder/file_sources.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "builder/utf8_paths.h"

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#endif

namespace fs = std::filesystem;

namespace {

#ifdef _WIN32
// Windows has neither sockets nor links in the C library's file modes; a link (a symbolic link or
// a junction, both reparse points) is marked with the Unix mode bits so that the walk treats it
// as elsewhere.
#define S_IFLNK 0xA000
#define S_ISLNK(m) (((m)&S_IFMT) == S_IFLNK)
#define S_ISSOCK(m) false
typedef struct _stat64 FileStatus;
typedef unsigned short mode_t;

// The C library refuses a folder's path that ends in a separator (other than a root's).
std::wstring WidePath(const std::string& path) {
    std::wstring wide = Utf8Path(path).wstring();
    while (wide.size() > 1 && (wide.back() == L'\\' || wide.back() == L'/') && wide[wide.size() - 2] != L':')
        wide.pop_back();
    return wide;
}

int StatusOf(const std::string& path, FileStatus* info) { return _wstat64(WidePath(path).c_str(), info); }

int LinkStatusOf(const std::string& path, FileStatus* info) {
    DWORD attributes = GetFileAttributesW(WidePath(path).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        memset(info, 0, sizeof *info);
        info->st_mode = S_IFLNK;
        return 0;
    }
    return StatusOf(path, info);
}

int OpenForReading(const std::string& path) { return _wopen(WidePath(path).c_str(), _O_RDONLY | _O_BINARY); }
int StatusOfOpen(int fd, FileStatus* info) { return _fstat64(fd, info); }
#else
typedef struct stat FileStatus;

int StatusOf(const std::string& path, FileStatus* info) { return stat(path.c_str(), info); }
int LinkStatusOf(const std::string& path, FileStatus* info) { return lstat(path.c_str(), info); }
// O_NONBLOCK keeps a FIFO put in a file's place from waiting for a writer.
int OpenForReading(const std::string& path) {
    return open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
}
int StatusOfOpen(int fd, FileStatus* info) { return fstat(fd, info); }
#endif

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

// The pattern compiled for a walk over the path from left to right. Every "**" would cost a
// recursion (and several of them an exponential search) in a backtracking matcher; here the
// set of pattern positions still alive is carried along instead, so a match takes at most the
// pattern's length times the path's.
struct GlobToken {
    enum Kind : uint8_t { Literal, AnyOne, Star, GlobStar, Skip } kind;
    char literal;  // for Literal
    size_t to;     // for Skip: the token after the optional "**/"
};

// "?" is one character but "/", "*" any run without "/", "**" any run at all, and "**/" also
// nothing (no folder); everything else stands for itself.
std::vector<GlobToken> CompileGlob(std::string_view pattern) {
    std::vector<GlobToken> tokens;
    for (size_t p = 0; p < pattern.size();) {
        if (pattern[p] == '*' && p + 1 < pattern.size() && pattern[p + 1] == '*') {
            if (p + 2 < pattern.size() && pattern[p + 2] == '/') {
                size_t after = tokens.size() + 3;
                tokens.push_back({GlobToken::Skip, 0, after});
                tokens.push_back({GlobToken::GlobStar, 0, 0});
                tokens.push_back({GlobToken::Literal, '/', 0});
                p += 3;
            } else {
                tokens.push_back({GlobToken::GlobStar, 0, 0});
                p += 2;
            }
        } else if (pattern[p] == '*') {
            tokens.push_back({GlobToken::Star, 0, 0});
            ++p;
        } else {
            tokens.push_back({pattern[p] == '?' ? GlobToken::AnyOne : GlobToken::Literal, pattern[p], 0});
            ++p;
        }
    }
    return tokens;
}

// Adds the positions reached without reading a character. Those moves only go forward, so
// one pass in order is enough. "**/" may stand for no folder only where a character follows.
void Close(const std::vector<GlobToken>& tokens, bool more, std::vector<char>* alive) {
    for (size_t i = 0; i < tokens.size(); ++i) {
        if (!(*alive)[i]) continue;
        const GlobToken& t = tokens[i];
        if (t.kind == GlobToken::Star || t.kind == GlobToken::GlobStar) (*alive)[i + 1] = 1;
        if (t.kind == GlobToken::Skip && more) (*alive)[i + 1] = (*alive)[t.to] = 1;
    }
}

// The positions alive after reading `path`, with `more` telling whether characters follow;
// all dead when no continuation can match.
std::vector<char> RunGlob(const std::vector<GlobToken>& tokens, std::string_view path, bool more) {
    std::vector<char> alive(tokens.size() + 1, 0), next(tokens.size() + 1);
    alive[0] = 1;
    Close(tokens, more || !path.empty(), &alive);
    for (size_t at = 0; at < path.size(); ++at) {
        char c = path[at];
        std::fill(next.begin(), next.end(), 0);
        bool any = false;
        for (size_t i = 0; i < tokens.size(); ++i) {
            if (!alive[i]) continue;
            const GlobToken& t = tokens[i];
            switch (t.kind) {
                case GlobToken::Literal:
                    if (c == t.literal) next[i + 1] = any = true;
                    break;
                case GlobToken::AnyOne:
                    if (c != '/') next[i + 1] = any = true;
                    break;
                case GlobToken::Star:
                    if (c != '/') next[i] = any = true;
                    break;
                case GlobToken::GlobStar:
                    next[i] = any = true;
                    break;
                case GlobToken::Skip:
                    break;
            }
        }
        alive.swap(next);
        if (!any) break;
        Close(tokens, more || at + 1 < path.size(), &alive);
    }
    return alive;
}

bool GlobMatches(const std::vector<GlobToken>& tokens, std::string_view path) {
    return RunGlob(tokens, path, false).back() != 0;
}

// True when some path below the folder `relative` could match the pattern.
bool GlobCouldMatchBelow(const std::vector<GlobToken>& tokens, const std::string& relative) {
    std::vector<char> alive = RunGlob(tokens, relative + "/", true);
    return std::find(alive.begin(), alive.end(), 1) != alive.end();
}

// Walks a folder for ExpandSource. With a pattern, only folders where it could match are
// entered and only skips where it could match are reported.
struct Walk {
    const std::vector<GlobToken>* pattern;  // nullptr: every file
    std::vector<SourceMatch>* matches;
    std::vector<SourceSkip>* skipped;
    std::vector<std::pair<dev_t, ino_t>> ancestors;  // the folders being walked, outermost first
    std::string error;
};

bool Wanted(const Walk& walk, const std::string& relative, bool folder) {
    if (!walk.pattern) return true;
    return folder ? GlobCouldMatchBelow(*walk.pattern, relative) : GlobMatches(*walk.pattern, relative);
}

// True when the folder `id` is one being walked already (mounted inside itself). Windows gives no
// folder numbers; there a loop needs a link or junction, which the walk does not follow.
bool ContainsItself(const Walk& walk, std::pair<dev_t, ino_t> id) {
#ifdef _WIN32
    (void)walk;
    (void)id;
    return false;
#else
    return std::find(walk.ancestors.begin(), walk.ancestors.end(), id) != walk.ancestors.end();
#endif
}

bool WalkFolder(Walk* walk, const std::string& path, const std::string& relative) {
    std::error_code ec;
    std::vector<std::string> names;
    for (fs::directory_iterator it(Utf8Path(path), ec), end; !ec && it != end; it.increment(ec))
        names.push_back(PathUtf8(it->path().filename()));
    if (ec) {
        walk->error = "cannot read the folder '" + path + "' (" + ec.message() + ")";
        return false;
    }
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        std::string childPath = path.back() == '/' ? path + name : path + "/" + name;
        std::string childRelative = relative.empty() ? name : relative + "/" + name;
        FileStatus link, info;
        if (LinkStatusOf(childPath, &link) != 0) continue;  // gone since the listing
        bool isLink = S_ISLNK(link.st_mode);
        if (isLink && StatusOf(childPath, &info) != 0) {
            if (Wanted(*walk, childRelative, false))
                walk->skipped->push_back({childRelative, "a link to nothing"});
            continue;
        }
        if (!isLink) info = link;
        if (S_ISREG(info.st_mode)) {
            if (Wanted(*walk, childRelative, false)) walk->matches->push_back({childPath, childRelative});
        } else if (S_ISDIR(info.st_mode)) {
            if (!Wanted(*walk, childRelative, true)) continue;
            // A folder link may lead back up the tree or out of it; a folder mounted inside
            // itself would loop as well.
            auto id = std::make_pair(info.st_dev, info.st_ino);
            if (isLink) {
                walk->skipped->push_back({childRelative, "a link to a folder, not followed"});
            } else if (ContainsItself(*walk, id)) {
                walk->skipped->push_back({childRelative, "a folder that contains itself, not followed"});
            } else {
                walk->ancestors.push_back(id);
                if (!WalkFolder(walk, childPath, childRelative)) return false;
                walk->ancestors.pop_back();
            }
        } else if (Wanted(*walk, childRelative, false)) {
            walk->skipped->push_back({childRelative, std::string(KindName(info.st_mode)) + ", not a file"});
        }
    }
    return true;
}

// Every regular file below `folder` (that matches `pattern` when given).
bool CollectFiles(const std::string& folder, const std::vector<GlobToken>* pattern,
                  std::vector<SourceMatch>* matches, std::vector<SourceSkip>* skipped, std::string* error) {
    FileStatus info;
    if (StatusOf(folder, &info) != 0) {
        *error = "no such folder '" + folder + "'";
        return false;
    }
    Walk walk{pattern, matches, skipped, {{info.st_dev, info.st_ino}}, ""};
    if (!WalkFolder(&walk, folder, "")) {
        *error = walk.error;
        return false;
    }
    std::sort(matches->begin(), matches->end(),
              [](const SourceMatch& a, const SourceMatch& b) { return a.relative < b.relative; });
    std::sort(skipped->begin(), skipped->end(),
              [](const SourceSkip& a, const SourceSkip& b) { return a.relative < b.relative; });
    return true;
}

}  // namespace

bool GlobMatch(std::string_view pattern, std::string_view path) {
    return GlobMatches(CompileGlob(pattern), path);
}

bool ExpandSource(const std::string& source, SourceKind* kind, std::vector<SourceMatch>* matches,
                  std::vector<SourceSkip>* skipped, std::string* error) {
    matches->clear();
    skipped->clear();
    if (!HasWildcard(source)) {
        // The source itself is what the project names, so a link here is followed.
        FileStatus info;
        if (StatusOf(source, &info) != 0) {
            *error = errno == ENOENT || errno == ENOTDIR ? "no such file or folder" : CannotRead(errno);
            return false;
        }
        if (S_ISDIR(info.st_mode)) {
            *kind = SourceKind::Folder;
            if (!CollectFiles(source, nullptr, matches, skipped, error)) return false;
            if (matches->empty()) {
                *error = "the folder holds no files";
                return false;
            }
        } else if (S_ISREG(info.st_mode)) {
            *kind = SourceKind::File;
            matches->push_back({source, PathUtf8(Utf8Path(source).filename())});
        } else {
            *error = NotAFile(info.st_mode);
            return false;
        }
        return true;
    }

    // The fixed folder in front of the first component with a wildcard.
    *kind = SourceKind::Pattern;
    std::string generic = Utf8Path(source).generic_u8string();
    size_t wild = generic.find_first_of("*?");
    size_t cut = generic.rfind('/', wild);
    // A root keeps its slash: "/" and, on Windows, "C:/" (a bare "C:" is the drive's current folder).
    bool root = cut == 0 || (cut == 2 && generic[1] == ':');
    std::string folder = cut == std::string::npos ? "." : generic.substr(0, root ? cut + 1 : cut);
    std::string pattern = cut == std::string::npos ? generic : generic.substr(cut + 1);
    std::error_code ec;
    if (!fs::is_directory(Utf8Path(folder), ec)) {
        *error = "no such folder '" + folder + "'";
        return false;
    }
    std::vector<GlobToken> tokens = CompileGlob(pattern);
    if (!CollectFiles(folder, &tokens, matches, skipped, error)) return false;
    if (matches->empty()) {
        *error = "no file matches the pattern";
        return false;
    }
    return true;
}

std::string NotARegularFile(const std::string& path) {
    FileStatus info;
    if (StatusOf(path, &info) != 0) return CannotRead(errno);
    return S_ISREG(info.st_mode) ? "" : NotAFile(info.st_mode);
}

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>* contents, std::string* why) {
    std::string unused;
    if (!why) why = &unused;
    *why = NotARegularFile(path);
    if (!why->empty()) return false;
    // Checked again on the open file, which may have been replaced meanwhile.
    int fd = OpenForReading(path);
    if (fd < 0) {
        *why = CannotRead(errno);
        return false;
    }
    FileStatus info;
    bool ok = StatusOfOpen(fd, &info) == 0;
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
#ifdef _WIN32
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(WidePath(path).c_str(), GetFileExInfoStandard, &data)) return false;
    *fileTime = uint64_t(data.ftLastWriteTime.dwHighDateTime) << 32 | data.ftLastWriteTime.dwLowDateTime;
    return true;
#else
    FileStatus info;
    if (stat(path.c_str(), &info) != 0) return false;
    // FILETIME counts 100 ns intervals from 1601-01-01; Unix time starts 11,644,473,600 s later.
    int64_t seconds = int64_t(info.st_mtim.tv_sec) + 11644473600LL;
    if (seconds < 0) seconds = 0;
    *fileTime = uint64_t(seconds) * 10000000u + uint64_t(info.st_mtim.tv_nsec) / 100u;
    return true;
#endif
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
