// The resources of a 32-bit PE image (the engine's or the uninstaller's): reading them, and
// rewriting the image with a new resource section, for the setup file's icon and version
// information.
//
// The image is parsed bounded: every header, table and offset is checked against the bytes
// given. Rewriting needs the resource section to be the last section of the image, both in the
// file and in memory, with nothing after its raw data (the link of the engine puts it there).
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

// Resource types used here.
enum : uint32_t { ResourceIcon = 3, ResourceGroupIcon = 14, ResourceVersion = 16, ResourceManifest = 24 };

// A resource type or name: a number, or (when `text` is not empty) a name in UTF-16.
struct ResourceId {
    uint32_t number = 0;
    std::u16string text;
};

struct Resource {
    ResourceId type, name;
    uint32_t language = 0;
    std::vector<uint8_t> data;
};

// Reads every resource of the image. False with `error` when the image is no 32-bit PE file or
// its resource tree is damaged (an image without resources gives an empty list).
bool ReadResources(const std::vector<uint8_t>& image, std::vector<Resource>* resources, std::string* error);

// Replaces the image's resource section with one holding `resources`, and sets the section's
// sizes, the resource directory entry, SizeOfImage, SizeOfInitializedData and the checksum
// (over the image alone). An image without resources gets a new last section for them when its
// headers have room for it. False with `error` when the image cannot be rewritten.
bool WriteResources(std::vector<uint8_t>* image, const std::vector<Resource>& resources, std::string* error);

// The offset of the checksum field in the PE header, or 0 when the image is no PE file.
size_t PeChecksumOffset(const std::vector<uint8_t>& image);

// The PE checksum of `size` bytes (the checksum field at `checksumOffset` counts as 0), continuing
// `partial` (0 to start); PeChecksumEnd adds the file size.
uint32_t PeChecksumAdd(uint32_t partial, const uint8_t* bytes, size_t size, size_t base,
                       size_t checksumOffset);
uint32_t PeChecksumEnd(uint32_t partial, uint64_t fileSize);

// One image of an .ico file, its bitmap data as the file holds it (a DIB: header, colours, XOR
// and AND masks).
struct IconImage {
    int width = 0, height = 0;
    uint16_t planes = 1, bitCount = 0;
    uint8_t colourCount = 0;
    std::vector<uint8_t> data;
};

// The largest image an icon of the setup may hold, in pixels.
constexpr int kMaxIconPixels = 48;

// Reads an .ico file. Images larger than kMaxIconPixels and PNG-compressed ones (which Windows
// before Vista cannot show) are left out, each named in `skipped`. False with `error` when the
// file is damaged or no image is left.
bool ParseIconFile(const std::vector<uint8_t>& bytes, std::vector<IconImage>* images, std::string* error,
                   std::vector<std::string>* skipped = nullptr);

// Replaces the icons of `resources` with `images`: the icon group keeps the name of the first
// group present (else `groupName`), the images get the numbers 1 to n.
void SetIcon(std::vector<Resource>* resources, const std::vector<IconImage>& images, uint32_t groupName);

// The sizes of an icon group's images, as "WxH" with the colour depth ("48x48 32-bit"). False
// when the group's data is damaged.
bool IconGroupSizes(const std::vector<uint8_t>& group, std::vector<std::string>* sizes);

// Version information: the fixed part's file and product version (four 16-bit parts, most
// significant first) and the strings of one string table, in order. Texts are UTF-8.
struct VersionInfo {
    uint16_t version[4] = {};
    std::vector<std::pair<std::string, std::string>> strings;
};

// The VS_VERSIONINFO resource: the fixed information, one string table "000004B0"
// (language-neutral, UTF-16) and the translation 0x0000, 1200.
std::vector<uint8_t> BuildVersionResource(const VersionInfo& info);

// Reads a VS_VERSIONINFO resource back (the fixed version and the strings of every table).
// False when it is damaged.
bool ParseVersionResource(const std::vector<uint8_t>& data, VersionInfo* info);

// Replaces the version resource of `resources` (language 0).
void SetVersion(std::vector<Resource>* resources, const VersionInfo& info);

// The numeric parts of a version text such as "2.1" or "1.4.0-beta": up to four numbers parted by
// dots, fewer padded with 0; reading stops at the first character that is no digit or dot of
// that form. False when no part is a number or a part exceeds 65535.
bool ParseVersionNumbers(const std::string& text, uint16_t (&parts)[4]);

// The execution level the image's manifest asks for (the `level` of its requestedExecutionLevel:
// "asInvoker", "requireAdministrator", ...); "" when no manifest names one.
std::string ExecutionLevel(const std::vector<Resource>& resources);

// Sets the `level` of the requestedExecutionLevel in every manifest that names one. False when
// none does (the image would then be left to the system's guess whether it installs software).
bool SetExecutionLevel(std::vector<Resource>* resources, const std::string& level);
