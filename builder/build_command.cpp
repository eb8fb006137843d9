#include "builder/build_command.h"

#include <string.h>

#include <algorithm>
#include <filesystem>
#include <thread>

#include "builder/authenticode.h"
#include "builder/cli.h"
#include "builder/codepage.h"
#include "builder/container_writer.h"
#include "builder/file_data.h"
#include "builder/file_sources.h"
#include "builder/pe_resources.h"
#include "builder/project.h"
#include "builder/signing.h"
#include "builder/split_data.h"
#include "builder/uninstall_records.h"
#include "builder/utf8_paths.h"

namespace fs = std::filesystem;

namespace {

// The version information of the setup file, or of the builder's uninstaller in it.
VersionInfo SetupVersionInfo(const Project& project, bool uninstaller) {
    const ProjectSetup& setup = project.setup;
    std::string product = setup.productName;
    if (product.empty() && !project.languages.empty())
        product = CodePageToUtf8(project.languages[0].title, project.languages[0].codePage);
    if (product.empty()) product = setup.name;
    VersionInfo info;
    std::copy(setup.versionNumbers, setup.versionNumbers + 4, info.version);
    auto add = [&info](const char* key, const std::string& value) {
        if (!value.empty()) info.strings.push_back({key, value});
    };
    add("CompanyName", setup.publisher);
    add("FileDescription", uninstaller                 ? product + " Uninstall"
                           : setup.description.empty() ? product + " Setup"
                                                       : setup.description);
    add("FileVersion", setup.version);
    add("LegalCopyright", setup.copyright);
    add("ProductName", product);
    add("ProductVersion", setup.version);
    return info;
}

// True when the builder rewrites the resources of the engine image and of its own uninstaller.
bool RewritesImages(const ProjectSetup& setup) { return setup.hasIdentity || setup.perUser; }

// Gives an image (the engine's or the uninstaller's) the project's icon and version information,
// and for a per-user setup a manifest that asks for no elevation: an elevated run would install
// into the administrator's profile, not the user's.
bool ApplyIdentity(const Project& project, bool uninstaller, std::vector<uint8_t>* image,
                   std::string* error) {
    std::vector<Resource> resources;
    if (!ReadResources(*image, &resources, error)) return false;
    if (project.setup.hasIdentity) {
        if (!project.setup.icon.empty()) SetIcon(&resources, project.setup.icon, 800);
        SetVersion(&resources, SetupVersionInfo(project, uninstaller));
    }
    if (project.setup.perUser && !SetExecutionLevel(&resources, "asInvoker")) {
        *error =
            "has no manifest that names an execution level, so it cannot be made to run without "
            "administrator rights";
        return false;
    }
    return WriteResources(image, resources, error);
}

// What language `lang` installs, in bytes: its files with content and the uninstaller.
uint64_t InstalledBytes(const Project& project, size_t lang) {
    uint64_t total = project.setup.uninstallerImage.size();
    for (const ProjectFile& file : project.files) {
        if (!FileHasContent(file) ||
            !std::binary_search(file.languages.begin(), file.languages.end(), int(lang)))
            continue;
        std::error_code failed;
        uintmax_t size = std::filesystem::file_size(Utf8Path(file.source), failed);
        if (!failed) total += size;
    }
    return total;
}

// Reads and checks the project file; its warnings and errors go to `err`.
int LoadBuildProject(const std::string& path, Project* project, FILE* err) {
    std::string why = NotARegularFile(path);
    if (!why.empty()) {
        fprintf(err, "tovra-build: error: project file '%s' %s\n", path.c_str(), why.c_str());
        return ExitIoError;
    }
    std::vector<std::string> errors;
    bool loaded = LoadProject(path, project, &errors);
    for (const std::string& warning : project->warnings) fprintf(err, "%s\n", warning.c_str());
    if (!loaded) {
        for (const std::string& error : errors) fprintf(err, "%s\n", error.c_str());
        return ExitProjectError;
    }
    return ExitOk;
}

// The builder's own uninstaller, for a project that names none and does not refuse one.
int AddDefaultUninstaller(const std::string& path, Project* project, FILE* err) {
    ProjectSetup& setup = project->setup;
    if (setup.hasUninstaller || setup.noUninstaller || path.empty()) return ExitOk;
    std::string why;
    if (!ReadWholeFile(path, &setup.uninstallerImage, &why)) {
        fprintf(err,
                "tovra-build: error: the default uninstaller '%s' %s (uninstaller = false builds without "
                "one)\n",
                path.c_str(), why.c_str());
        return ExitIoError;
    }
    setup.hasUninstaller = true;
    // The builder's own uninstaller shows the product's icon and version too (a program the
    // project brings is left as it is).
    if (RewritesImages(setup) && !ApplyIdentity(*project, true, &setup.uninstallerImage, &why)) {
        fprintf(err, "tovra-build: error: the default uninstaller '%s' %s\n", path.c_str(), why.c_str());
        return ExitIoError;
    }
    // Signed before it goes into the install data: its records and logs go inside its
    // certificate table, so the file on the target keeps a valid signature.
    const SigningSettings& sign = setup.sign;
    if (sign.enabled) {
        if (!SignImage(sign, "uninstall.exe", &setup.uninstallerImage, &why) ||
            !FitSignedUninstaller(&setup.uninstallerImage, &why)) {
            fprintf(err, "%s:%d:%d: error: signing the uninstaller: %s\n", project->path.c_str(),
                    sign.at.line, sign.at.column, why.c_str());
            return ExitProjectError;
        }
    }
    return ExitOk;
}

// Signs the setup file in place, after everything else is written. The data volumes are no
// programs and stay as they are; the setup's signature covers its own install data.
int SignSetupFile(const Project& project, const std::string& output, FILE* err) {
    const SigningSettings& sign = project.setup.sign;
    if (!sign.enabled) return ExitOk;
    std::string signedPath = output + ".signing", why;
    std::error_code error;
    if (!SignFile(sign, output, signedPath, &why)) {
        fs::remove(signedPath, error);
        fs::remove(output, error);  // an unsigned setup must not pass for the signed one
        fprintf(err, "%s:%d:%d: error: signing the setup: %s\n", project.path.c_str(), sign.at.line,
                sign.at.column, why.c_str());
        return ExitProjectError;
    }
    fs::rename(signedPath, output, error);
    if (error) {
        fprintf(err, "tovra-build: error: cannot replace '%s' by its signed copy: %s\n", output.c_str(),
                error.message().c_str());
        return ExitIoError;
    }
    return ExitOk;
}

// The Uninstall key's other values, first in the registry list so that the project's own
// [[registry]] entries can still change them.
int AddUninstallKeyValues(Project* project, FILE* err) {
    std::vector<ProjectListEntry>& registry = project->lists[ListRegistry];
    for (size_t lang = project->languages.size(); lang-- > 0;) {
        std::vector<ProjectListEntry> values =
            UninstallKeyValues(*project, lang, InstalledBytes(*project, lang));
        registry.insert(registry.begin(), values.begin(), values.end());
        size_t count = 0;
        for (const ProjectListEntry& entry : registry)
            count += std::binary_search(entry.languages.begin(), entry.languages.end(), int(lang));
        if (count > 0xFFFF) {
            fprintf(err,
                    "%s: error: with the Uninstall key's values, a language's registry list holds more than "
                    "65535 entries\n",
                    project->path.c_str());
            return ExitProjectError;
        }
    }
    return ExitOk;
}

// What the uninstaller removes besides the logged files, after the project's own records.
void AddRemovalRecords(Project* project, FILE* err) {
    std::vector<std::string> warnings;
    for (size_t lang = 0; project->setup.hasUninstaller && lang < project->languages.size(); ++lang) {
        std::vector<uint8_t> records = RemovalRecords(*project, lang, &warnings);
        std::vector<uint8_t>& all = project->languages[lang].uninstallRecords;
        all.insert(all.end(), records.begin(), records.end());
    }
    for (size_t i = 0; i < warnings.size(); ++i)  // once, though an entry may be in every language
        if (std::find(warnings.begin(), warnings.begin() + i, warnings[i]) == warnings.begin() + i)
            fprintf(err, "%s\n", warnings[i].c_str());
}

// The engine image with the project's icon and version information, and where the magic goes.
int PrepareEngineImage(const Project& project, const std::string& enginePath, std::vector<uint8_t>* image,
                       uint32_t* magicAt, FILE* err) {
    std::string why;
    if (enginePath.empty() || !ReadWholeFile(enginePath, image, &why)) {
        fprintf(err, "tovra-build: error: engine image '%s' %s\n", enginePath.c_str(),
                enginePath.empty() ? "not given" : why.c_str());
        return ExitIoError;
    }
    const SourceLocation& identityAt =
        project.setup.hasIdentity ? project.setup.identityAt : project.setup.privilegesAt;
    if (RewritesImages(project.setup) && !ApplyIdentity(project, false, image, &why)) {
        fprintf(err, "%s:%d:%d: error: the engine image '%s' %s\n", project.path.c_str(), identityAt.line,
                identityAt.column, enginePath.c_str(), why.c_str());
        return ExitProjectError;
    }
    if (!PlaceMagic(project.setup, image->size(), magicAt, &why)) {
        if (project.setup.hasMagicOffset)
            fprintf(err, "%s:%d:%d: error: %s\n", project.path.c_str(), project.setup.magicOffsetAt.line,
                    project.setup.magicOffsetAt.column, why.c_str());
        else if (!project.setup.icon.empty())
            fprintf(err, "%s:%d:%d: error: with this icon and the version information, %s\n",
                    project.path.c_str(), project.setup.iconAt.line, project.setup.iconAt.column,
                    why.c_str());
        else if (RewritesImages(project.setup))
            fprintf(err, "%s:%d:%d: error: with the %s, %s\n", project.path.c_str(), identityAt.line,
                    identityAt.column,
                    project.setup.hasIdentity ? "version information" : "manifest for privileges = \"user\"",
                    why.c_str());
        else
            fprintf(err, "%s: error: %s\n", enginePath.c_str(), why.c_str());
        return ExitProjectError;
    }
    return ExitOk;
}

// What the setup file and its data files hold: the head (the engine image and the install
// data up to the FileDataArea), the file data and the sizes of its parts (setup file, volumes).
struct BuiltSetup {
    FileData files;
    std::vector<uint8_t> head;
    std::vector<uint32_t> parts;
};

// Builds the file data and the head and splits the data into volumes. With data volumes the
// install reads forward only: an entry that would share a stream lying in a volume already left
// gets a copy of its own, and the data is laid out again.
int LayOutSetup(const Project& project, const std::vector<uint8_t>& image, uint32_t magicAt,
                const std::string& enginePath, const BuildOptions& options, FILE* err, BuiltSetup* built) {
    unsigned jobs = options.jobs ? options.jobs : std::max(1u, std::thread::hardware_concurrency());
    EntriesStoredApart storedApart;
    std::string why;
    for (;;) {
        Progress progress;
        ProgressStart(&progress, err, options.quiet, 0);
        built->files = FileData();
        bool ok = BuildFileData(project, storedApart, jobs, &progress, &built->files, &why);
        ProgressEnd(&progress);
        if (!ok) {
            fprintf(err, "tovra-build: error: %s\n", why.c_str());
            return ExitIoError;
        }
        built->head.clear();
        if (!WriteSetupFile(project, image, magicAt, built->files, &built->head, &why)) {
            fprintf(err, "%s: error: %s\n", enginePath.c_str(), why.c_str());
            return ExitProjectError;
        }
        built->parts.clear();
        std::string key;
        if (!SplitArea(built->files.area.size(), built->head.size(), project.setup, &built->parts, &why,
                       &key)) {
            const SourceLocation& at =
                key == "volume_size" ? project.setup.volumeSizeAt : project.setup.firstVolumeSizeAt;
            fprintf(err, "%s:%d:%d: error: %s\n", project.path.c_str(), at.line, at.column, why.c_str());
            return ExitProjectError;
        }
        EntriesStoredApart backwards = EntriesReadingBackwards(built->files, built->parts);
        size_t before = storedApart.size();
        storedApart.insert(backwards.begin(), backwards.end());
        if (storedApart.size() == before) return ExitOk;  // every entry reads forward
    }
}

// The head's last fields: the size of the file data in the setup file and, for a rewritten
// image, the PE checksum over the whole setup file, as Windows computes it.
void FinishHead(const Project& project, const std::vector<uint8_t>& image, BuiltSetup* built) {
    std::vector<uint8_t>& head = built->head;
    uint32_t inSetup = built->parts[0];
    SetAreaSize(&head, inSetup);
    if (!RewritesImages(project.setup)) return;
    size_t at = PeChecksumOffset(image);
    uint32_t sum = PeChecksumAdd(0, head.data(), head.size(), 0, at);
    sum = PeChecksumAdd(sum, built->files.area.data(), inSetup, head.size(), at);
    sum = PeChecksumEnd(sum, head.size() + inSetup);
    memcpy(head.data() + at, &sum, 4);
}

// The size of the setup file as written (a signature adds to what was laid out).
size_t SetupFileSize(const std::string& output, size_t laidOut) {
    std::error_code error;
    uintmax_t size = fs::file_size(output, error);
    return error ? laidOut : size_t(size);
}

// One line: the setup's size, languages, entries, file data, volumes, deltas and parts.
void PrintSummary(FILE* out, const Project& project, const std::string& output, size_t imageSize,
                  const BuiltSetup& built, const std::string& partsFolder) {
    const FileData& files = built.files;
    const std::vector<uint32_t>& parts = built.parts;
    size_t entries = 0;
    for (const auto& table : files.tables) entries += table.size();
    fprintf(out, "%s: %zu bytes (engine image %zu), %zu language%s, %zu file entr%s, %zu bytes of file data",
            output.c_str(), SetupFileSize(output, built.head.size() + parts[0]), imageSize,
            project.languages.size(), project.languages.size() == 1 ? "" : "s", entries,
            entries == 1 ? "y" : "ies", files.area.size());
    if (parts.size() > 1)
        fprintf(out, " (%u in the setup file, the rest in %zu data volume%s)", parts[0], parts.size() - 1,
                parts.size() == 2 ? "" : "s");
    if (files.deltas)
        fprintf(out, ", %zu delta%s saving %llu bytes", files.deltas, files.deltas == 1 ? "" : "s",
                (unsigned long long)files.deltaSaving);
    if (!files.parts.empty())
        fprintf(out, ", %zu download part%s in %s", files.parts.size(), files.parts.size() == 1 ? "" : "s",
                partsFolder.c_str());
    fprintf(out, "\n");
}

}  // namespace

int RunBuild(const BuildOptions& options, FILE* out, FILE* err) {
    Project project;
    int code = LoadBuildProject(options.project, &project, err);
    if (code == ExitOk) code = AddDefaultUninstaller(options.defaultUninstaller, &project, err);
    if (code == ExitOk) code = AddUninstallKeyValues(&project, err);
    if (code != ExitOk) return code;
    AddRemovalRecords(&project, err);

    std::string enginePath = !options.engine.empty()         ? options.engine
                             : !project.setup.engine.empty() ? project.setup.engine
                                                             : options.defaultEngine;
    std::vector<uint8_t> image;
    uint32_t magicAt;
    code = PrepareEngineImage(project, enginePath, &image, &magicAt, err);
    if (code != ExitOk) return code;

    BuiltSetup built;
    code = LayOutSetup(project, image, magicAt, enginePath, options, err, &built);
    if (code != ExitOk) return code;
    FinishHead(project, image, &built);

    std::string output = options.output.empty() ? project.setup.output : options.output;
    std::string partsFolder = project.setup.downloadFolder;
    if (partsFolder.empty()) partsFolder = PathUtf8(Utf8Path(output).parent_path());
    if (partsFolder.empty()) partsFolder = ".";
    std::string why;
    if (!WriteSetupAndVolumes(output, built.head, built.files.area, built.parts, &why) ||
        !WritePartFiles(partsFolder, built.files.parts, &why)) {
        fprintf(err, "tovra-build: error: %s\n", why.c_str());
        return ExitIoError;
    }
    code = SignSetupFile(project, output, err);
    if (code != ExitOk) return code;
    if (!options.quiet) PrintSummary(out, project, output, image.size(), built, partsFolder);
    return ExitOk;
}
