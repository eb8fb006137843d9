/*
 * Builds the head of a setup file: the engine image, zero padding up to the install-data magic,
 * the magic itself, then a run of data blocks, closed by an area record. PlaceMagic picks the
 * magic offset first and WriteSetupFile needs that offset, which is never below the image size.
 * WriteSetupFile emits each block through AppendBlock in a fixed order: setup-wide blocks first,
 * then one group per language. SetAreaSize must run on its output later, to patch the area
 * record's two size fields.
 */
#include "builder/container_writer.h"

#include <string.h>

#include <algorithm>

#include "builder/compression.h"
#include "builder/language_writer.h"
#include "builder/layout_writer.h"
#include "builder/list_writer.h"

// The header's length is the stored size. Raw blocks store the value as it is, so length equals
// value.size(). Compressed blocks store a 4-byte unpacked size and then the stream, so for example
// a 100-byte value packed to a 30-byte stream gets length 34. False only when the encoder fails.
bool AppendBlock(ByteWriter* out, uint16_t id, const std::vector<uint8_t>& value, Compression compression) {
    DataBlockHeader header = {id, 0, uint32_t(value.size())};
    // Empty values stay raw even under compression, so the header alone carries them with length
    // 0.
    if (compression == Compression::None || value.empty()) {
        out->Put(header);
        out->Raw(value.data(), value.size());
        return true;
    }
    std::vector<uint8_t> stream;
    if (!EncodeStream(compression, value.data(), value.size(), &stream)) return false;
    header.flags = BlockCompressed;
    header.length = uint32_t(4 + stream.size());
    out->Put(header);
    out->U32(uint32_t(value.size()));
    out->Raw(stream.data(), stream.size());
    return true;
}

// An explicit magic_offset may equal the image size, in which case no padding is needed; a larger
// one leaves a gap of zeros.
bool PlaceMagic(const ProjectSetup& setup, size_t imageSize, uint32_t* magicAt, std::string* error) {
    if (setup.hasMagicOffset) {
        if (imageSize > setup.magicOffset) {
            *error = "magic_offset " + std::to_string(setup.magicOffset) + " is inside the engine image (" +
                     std::to_string(imageSize) + " bytes)";
            return false;
        }
        *magicAt = setup.magicOffset;
        return true;
    }
    // Without magic_offset the magic sits right after the image, so the image size must lie within
    // [kMagicSearchStart, kMagicLastStart].
    if (imageSize < kMagicSearchStart) {
        *error = "the engine image has " + std::to_string(imageSize) +
                 " bytes; the install data must start at byte " + std::to_string(kMagicSearchStart) +
                 " or later (set magic_offset to pad it)";
        return false;
    }
    if (imageSize > kMagicLastStart) {
        *error = "the engine image has " + std::to_string(imageSize) +
                 " bytes; the engine finds its install data only when it starts by byte " +
                 std::to_string(kMagicLastStart);
        return false;
    }
    *magicAt = uint32_t(imageSize);
    return true;
}

bool WriteSetupFile(const Project& project, const std::vector<uint8_t>& image, uint32_t magicAt,
                    const FileData& files, std::vector<uint8_t>* out, std::string* error) {
    uint8_t magic[kInstallDataMagicSize];
    GetInstallDataMagic(magic);
    // The engine takes the first magic it sees from byte 1012 on, so the image must not hold one.
    if (image.size() > kMagicSearchStart) {
        auto first = image.begin() + kMagicSearchStart;
        if (std::search(first, image.end(), magic, magic + kInstallDataMagicSize) != image.end()) {
            *error = "the engine image already contains the install data magic (is it a built setup?)";
            return false;
        }
    }

    ByteWriter file;
    file.Raw(image.data(), image.size());
    // magicAt comes from PlaceMagic and is never below image.size(), so this writes the padding
    // between the two.
    file.Zeros(magicAt - image.size());
    file.Raw(magic, kInstallDataMagicSize);

    const ProjectSetup& setup = project.setup;
    SetupPictures pictures = ChoosePictures(setup);
    // Each later step is chained with ok &&, so after the first failure no further block, and no
    // argument for it, is built or appended.
    bool ok = AppendBlock(&file, BlockSetupLayout, WriteSetupLayout(project, pictures), setup.compression);
    std::vector<uint8_t> pictureTable = WritePictureTable(pictures);
    if (!pictureTable.empty())
        ok = ok && AppendBlock(&file, BlockPictureTable, pictureTable, setup.compression);
    const ProjectBackground& background = setup.background;
    if (!background.variants.empty()) {
        // The table comes first: the engine chooses from it which picture block to read.
        ok = ok && AppendBlock(&file, BlockScreenVariantTable, WriteScreenVariantTable(background),
                               setup.compression);
        for (const ProjectBackgroundVariant& variant : background.variants)
            ok = ok && AppendBlock(&file, BlockBackgroundPicture, WriteBackgroundPicture(variant),
                                   setup.compression);
    }
    if (!background.title.empty()) {
        std::vector<uint8_t> title(background.title.begin(), background.title.end());
        title.push_back(0);
        ok = ok && AppendBlock(&file, BlockBackgroundTitle, title, setup.compression);
        ok = ok && AppendBlock(&file, BlockBackgroundTitleStyle, WriteBackgroundTitleStyle(background),
                               setup.compression);
    }
    // The options block is written only when some option bit is set.
    if (uint32_t options = SetupOptionsOf(project)) {
        // Read raw like the preset, so never compressed.
        std::vector<uint8_t> bits(sizeof options);
        // The value is copied in host byte order.
        memcpy(bits.data(), &options, sizeof options);
        ok = ok && AppendBlock(&file, BlockSetupOptions, bits, Compression::None);
    }
    std::vector<uint8_t> names = WriteLanguageNames(project.languages);
    if (!names.empty()) ok = ok && AppendBlock(&file, BlockLanguageNames, names, Compression::None);
    if (setup.hasPreset) {
        // The loader reads the preset's first four bytes raw, so it is never compressed.
        std::vector<uint8_t> preset(sizeof(StartPresetRecord));
        memcpy(preset.data(), &setup.preset, sizeof setup.preset);
        ok = ok && AppendBlock(&file, BlockStartPreset, preset, Compression::None);
    }
    if (setup.hasUninstaller)
        ok = ok && AppendBlock(&file, BlockUninstallerImage, setup.uninstallerImage, setup.compression);
    // files.tables is indexed in step with project.languages. Each language gets its pack and file
    // table, then its optional uninstall records and system lists, all compressed with that
    // language's own setting.
    for (size_t k = 0; k < project.languages.size(); ++k) {
        const ProjectLanguage& language = project.languages[k];
        ok = ok && AppendBlock(&file, BlockLanguagePack, WriteLanguagePack(language), language.compression);
        ok = ok && AppendBlock(&file, BlockFileTable, WriteFileTable(files.tables[k]), language.compression);
        if (!language.uninstallRecords.empty())
            ok = ok &&
                 AppendBlock(&file, BlockUninstallRecords, language.uninstallRecords, language.compression);
        for (SystemList kind : {ListIni, ListRegistry, ListPatches}) {
            std::vector<uint8_t> list = WriteSystemList(project, int(k), kind);
            if (!list.empty())
                ok = ok && AppendBlock(&file, uint16_t(BlockIniEntryList + kind), list, language.compression);
        }
    }
    if (!ok) {
        *error = "compression failed";
        return false;
    }

    // The area record repeats the area size as its length; SetAreaSize fills in both.
    file.Put(DataBlockHeader{BlockAreaRecord, 0, 0});
    file.U32(0);
    *out = std::move(file.bytes);
    return true;
}

// The head must still end with the area record that WriteSetupFile writes, since this overwrites
// its last 8 bytes: the header's length field, then the size after it. Both are copied in host
// byte order.
void SetAreaSize(std::vector<uint8_t>* head, uint32_t areaSize) {
    size_t end = head->size();
    memcpy(head->data() + end - 8, &areaSize, 4);  // the area record's length
    memcpy(head->data() + end - 4, &areaSize, 4);  // the area size
}
