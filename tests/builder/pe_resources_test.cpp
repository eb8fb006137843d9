// The setup file's identity: the resource writer (rewritten images read back, damaged icons and
// images refused) and what a build with `version`, `publisher` and `icon` puts into the setup.
#include <string.h>

#include <algorithm>

#include "builder/pe_resources.h"
#include "builder/setup_reader.h"
#include "builder_fixture.h"
#include "pe_image.h"
#include "format/system_lists.h"

namespace {

// An .ico file of images of the given sizes and depths, each a valid bitmap.
struct IconSpec {
    // size is the side in pixels: the bitmap header's width, and the directory entry's width and
    // height bytes, where 256 wraps to 0. bits is the depth.
    int size, bits;
};
// Lays out the 6-byte header (type 1, then the image count), one 16-byte directory entry per
// image, then each bitmap after the last entry, in the order of the specs.
std::vector<uint8_t> MakeIco(const std::vector<IconSpec>& specs) {
    std::vector<uint8_t> file(6 + 16 * specs.size(), 0);
    Put16(&file, 2, 1);
    Put16(&file, 4, uint16_t(specs.size()));
    for (size_t k = 0; k < specs.size(); ++k) {
        int n = specs[k].size, bits = specs[k].bits;
        // Only depths of up to 8 bits carry a palette, of 2^bits four-byte colours, for example
        // 256 entries (1024 bytes) for 8 bits.
        size_t colours = bits <= 8 ? size_t(1) << bits : 0;
        // Header, palette, then the colour rows and the 1-bit mask rows, each padded to 32 bits.
        // For 16 pixels at 32 bits this is 40 + (64 + 4) * 16 = 1128 bytes; for 32 pixels at 8
        // bits, 40 + 1024 + (32 + 4) * 32 = 2216.
        size_t bytes = 40 + 4 * colours + ((n * bits + 31) / 32 * 4 + (n + 31) / 32 * 4) * n;
        // The pixel bytes are filled with 0x11, 0x22 and so on per image, so the images differ and
        // their first byte tells them apart.
        std::vector<uint8_t> dib(bytes, uint8_t(0x11 * (k + 1)));
        memset(dib.data(), 0, 40);
        Put32(&dib, 0, 40);
        Put32(&dib, 4, uint32_t(n));
        // The bitmap header's height counts the colour rows and the mask rows together, so it is
        // twice the width.
        Put32(&dib, 8, uint32_t(2 * n));
        Put16(&dib, 12, 1);
        Put16(&dib, 14, uint16_t(bits));
        size_t entry = 6 + 16 * k;
        file[entry] = uint8_t(n), file[entry + 1] = uint8_t(n);
        Put16(&file, entry + 4, 1);
        Put16(&file, entry + 6, uint16_t(bits));
        Put32(&file, entry + 8, uint32_t(bytes));
        // The offset is taken before this bitmap is appended, so each image starts where the
        // previous one ended.
        Put32(&file, entry + 12, uint32_t(file.size()));
        file.insert(file.end(), dib.begin(), dib.end());
    }
    return file;
}

// One line per resource: type number and text, name number and text, language, data size and first
// byte. Sorting makes the comparison ignore the order the writer or reader uses; for example, 30
// bytes of 'd' as dialog 112 give "5/112/0:30:100".
std::vector<std::string> Described(const std::vector<Resource>& resources) {
    std::vector<std::string> list;
    for (const Resource& r : resources)
        list.push_back(std::to_string(r.type.number) + std::string(r.type.text.begin(), r.type.text.end()) +
                       "/" + std::to_string(r.name.number) +
                       std::string(r.name.text.begin(), r.name.text.end()) + "/" +
                       std::to_string(r.language) + ":" + std::to_string(r.data.size()) + ":" +
                       std::to_string(r.data.empty() ? 0 : r.data[0]));
    std::sort(list.begin(), list.end());
    return list;
}

// The image's checksum as the library computes it, taking the offset of the stored checksum field
// from PeChecksumOffset. The tests compare it with that field, at 64 bytes into the PE32 optional
// header.
uint32_t Checksum(const std::vector<uint8_t>& image) {
    size_t at = PeChecksumOffset(image);
    return PeChecksumEnd(PeChecksumAdd(0, image.data(), image.size(), 0, at), image.size());
}

TEST(PeResourcesTest, RewrittenResourcesReadBackWithTheHeadersToMatch) {
    std::vector<uint8_t> image = SmallImage();
    std::vector<Resource> resources;
    std::string error;
    // The small image's .rsrc holds a directory with no entries, so reading gives an empty list
    // and no error.
    ASSERT_TRUE(ReadResources(image, &resources, &error)) << error;
    EXPECT_TRUE(resources.empty());

    // What the engine carries (an icon, a manifest, dialogs), with a named type and name too.
    std::vector<IconImage> icon;
    // Three bitmaps of different sizes and depths, so the group must list each with its own size
    // and depth.
    ASSERT_TRUE(ParseIconFile(MakeIco({{16, 32}, {32, 8}, {48, 4}}), &icon, &error)) << error;
    // Type 24 is a manifest and type 5 a dialog. The second dialog's language 0x409 checks that a
    // language other than 0 is kept.
    resources.push_back(Resource{{24, {}}, {1, {}}, 0, std::vector<uint8_t>(500, 'm')});
    resources.push_back(Resource{{5, {}}, {112, {}}, 0, std::vector<uint8_t>(30, 'd')});
    resources.push_back(Resource{{5, {}}, {113, {}}, 0x409, std::vector<uint8_t>(31, 'e')});
    // Number 0 with text makes both the type and the name string-named, which go into the
    // directory apart from the numbered ones.
    resources.push_back(Resource{{0, u"DATA"}, {0, u"BLOB"}, 0, std::vector<uint8_t>(5000, 'b')});
    // A group icon that already exists. After SetIcon the group still has the name 800, as checked
    // below.
    resources.push_back(Resource{{ResourceGroupIcon, {}}, {800, {}}, 0, std::vector<uint8_t>(20, 'g')});
    SetIcon(&resources, icon, 1);
    VersionInfo version;
    version.version[0] = 2, version.version[3] = 7;
    version.strings = {{"ProductName", "Caf\xC3\xA9 \xE2\x82\xAC"}, {"CompanyName", "Tovra"}};
    SetVersion(&resources, version);
    // The image is rewritten in place; the .text bytes and the header fields that do not describe
    // resources stay as they were.
    ASSERT_TRUE(WriteResources(&image, resources, &error)) << error;

    std::vector<Resource> back;
    ASSERT_TRUE(ReadResources(image, &back, &error)) << error;
    EXPECT_EQ(Described(back), Described(resources));

    // The group keeps the engine's name 800 and lists the three images, numbered 1 to 3.
    for (const Resource& r : back) {
        if (r.type.number == ResourceGroupIcon) {
            EXPECT_EQ(r.name.number, 800u);
            std::vector<std::string> sizes;
            ASSERT_TRUE(IconGroupSizes(r.data, &sizes));
            EXPECT_EQ(sizes, (std::vector<std::string>{"16x16 32-bit", "32x32 8-bit", "48x48 4-bit"}));
        }
        // The icon images are named 1 to 3 in the order ParseIconFile returned them, so name minus
        // one indexes the parsed list.
        if (r.type.number == ResourceIcon) {
            EXPECT_EQ(r.data, icon[r.name.number - 1].data);
        }
        if (r.type.number == ResourceVersion) {
            VersionInfo read;
            ASSERT_TRUE(ParseVersionResource(r.data, &read));
            EXPECT_EQ(std::vector<uint16_t>(read.version, read.version + 4),
                      (std::vector<uint16_t>{2, 0, 0, 7}));
            EXPECT_EQ(read.strings, version.strings);
        }
    }

    // The section, the directory and the image size follow the new resources; the file ends
    // where the section's raw data ends; the checksum is the image's.
    size_t rsrc = kSections + 40;
    // The second section header is .rsrc: its virtual size is at offset 8 and its raw size at
    // offset 16.
    uint32_t virtualSize = At32(image, rsrc + 8), rawSize = At32(image, rsrc + 16);
    // The section must hold at least the two largest payloads, 5000 and 500 bytes, besides the
    // directory tables.
    EXPECT_GT(virtualSize, 5000u + 500);
    EXPECT_EQ(rawSize % 0x200, 0u);
    EXPECT_GE(rawSize, virtualSize);
    // The headers take 0x200 bytes and .text takes 0x200, so .rsrc's raw data starts at 0x400 and
    // the file ends with it.
    EXPECT_EQ(image.size(), 0x400 + rawSize);
    // Entry 2 of the data directories (the resources) gives the size as the section's virtual
    // size.
    EXPECT_EQ(At32(image, kOptional + 96 + 20), virtualSize);
    // SizeOfImage is .rsrc's address plus its virtual size, rounded up to the 0x1000 section
    // alignment. For example, a virtual size of 0x1800 gives 0x3800, rounded to 0x4000.
    EXPECT_EQ(At32(image, kOptional + 56), (0x2000 + virtualSize + 0xFFF) / 0x1000 * 0x1000);
    // In the small image SizeOfInitializedData equals the .rsrc raw size; after the rewrite it
    // must follow the new raw size.
    EXPECT_EQ(At32(image, kOptional + 8), rawSize);
    EXPECT_EQ(At32(image, kOptional + 64), Checksum(image));
    EXPECT_EQ(image[0x200], 0xC3);  // the code is untouched

    // Rewriting again with fewer resources shrinks the section.
    back.erase(std::remove_if(back.begin(), back.end(), [](const Resource& r) { return r.type.number != 5; }),
               back.end());
    ASSERT_TRUE(WriteResources(&image, back, &error)) << error;
    EXPECT_EQ(image.size(), 0x600u);
    // The vector already holds the first list; the comparison below needs it to hold only what the
    // second rewrite put in.
    ASSERT_TRUE(ReadResources(image, &resources, &error));
    EXPECT_EQ(Described(resources), Described(back));
}

TEST(PeResourcesTest, AnEmptyResourceAtTheSectionsEndReadsBack) {
    // Whatever the size before it, an empty resource placed last (at the very end of the
    // section's raw data, when that is a multiple of the alignment) is read back.
    for (size_t size = 0; size < 600; ++size) {
        SCOPED_TRACE(size);
        std::vector<uint8_t> image = SmallImage();
        // Type 0x7FFF sorts after type 5, so the empty resource is written last.
        std::vector<Resource> resources = {Resource{{5, {}}, {1, {}}, 0, std::vector<uint8_t>(size, 'x')},
                                           Resource{{0x7FFF, {}}, {1, {}}, 0, {}}};
        std::string error;
        ASSERT_TRUE(WriteResources(&image, resources, &error)) << error;
        std::vector<Resource> back;
        ASSERT_TRUE(ReadResources(image, &back, &error)) << error;
        // Both come back, so the empty resource at the boundary is not refused as lying outside
        // the section.
        ASSERT_EQ(back.size(), 2u);
    }
}

TEST(PeResourcesTest, ImagesThatCannotBeRewrittenAreRefused) {
    struct Case {
        const char* what;
        // Changes the pristine small image in one way; WriteResources is then called with an empty
        // list.
        void (*damage)(std::vector<uint8_t>*);
        const char* error;
    };
    // The damages in turn: the MZ signature broken, the PE header offset past the end, a PE32+
    // magic, 90 sections that run past the headers, .rsrc raw data past the file, a trailing byte,
    // a resource directory in .text, a certificate table, and the cases below.
    const Case cases[] = {
        {"no MZ", [](std::vector<uint8_t>* b) { (*b)[0] = 'X'; }, "no 32-bit Windows program"},
        {"header past the end", [](std::vector<uint8_t>* b) { Put32(b, 0x3C, 0x7FFFFFF0); }, "no 32-bit"},
        {"64-bit optional header", [](std::vector<uint8_t>* b) { Put16(b, kOptional, 0x20B); }, "no 32-bit"},
        {"sections beyond the file", [](std::vector<uint8_t>* b) { Put16(b, 0x46, 90); }, "section table"},
        {"section outside the file", [](std::vector<uint8_t>* b) { Put32(b, kSections + 40 + 16, 0x10000); },
         "outside the file"},
        {"data after the image", [](std::vector<uint8_t>* b) { b->push_back(1); }, "data after it"},
        {"resources not last", [](std::vector<uint8_t>* b) { Put32(b, kOptional + 96 + 16, 0x1000); },
         "does not end with its resource section"},
        {"signed", [](std::vector<uint8_t>* b) { Put32(b, kOptional + 96 + 32, 0x600); }, "signed"},
        {"no resources and no room for them",
         [](std::vector<uint8_t>* b) {
             // With no resource directory a new section header is needed. The section table starts
             // at 0x138 and its two headers end at 0x188, so headers of 0x190 bytes leave 8 bytes,
             // fewer than a 40-byte header needs.
             Put32(b, kOptional + 96 + 16, 0);
             Put32(b, kOptional + 60, 0x190);  // SizeOfHeaders: the section table fills them
         },
         "no room"},
        {"no resources and data after the image",
         [](std::vector<uint8_t>* b) {
             // No resources, so a section must be appended, but a byte after the last section's
             // raw data stands in the way.
             Put32(b, kOptional + 96 + 16, 0);
             b->push_back(1);
         },
         "no room"},
        {"odd alignment", [](std::vector<uint8_t>* b) { Put32(b, kOptional + 36, 0x300); }, "alignments"},
        {"resource section over the headers",  // cutting it off would cut the headers
         [](std::vector<uint8_t>* b) {
             // .text keeps no raw data, and .rsrc starts at 0x100 inside the 0x200 bytes of
             // headers, so cutting it off would cut the headers as well.
             Put32(b, kSections + 16, 0);
             Put32(b, kSections + 40 + 16, 0x500);
             Put32(b, kSections + 40 + 20, 0x100);
         },
         "overlaps its headers"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> image = SmallImage();
        c.damage(&image);
        std::vector<uint8_t> before = image;
        std::string error;
        // Even an empty list must be refused, since each damage is in the image, not in the
        // resources.
        EXPECT_FALSE(WriteResources(&image, {}, &error));
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        // A refused image is left byte for byte as it was.
        EXPECT_EQ(image, before);
    }
}

TEST(PeResourcesTest, AnImageWithoutResourcesGetsANewLastSection) {
    std::vector<uint8_t> image = SmallImage();
    // Header count 1, no resource directory, the second header cleared and the file cut at 0x400:
    // an image whose .text is its last section.
    Put16(&image, 0x46, 1);  // only .text: the file ends where its raw data ends
    Put32(&image, kOptional + 96 + 16, 0);
    memset(&image[kSections + 40], 0, 40);
    image.resize(0x400);
    std::string error;
    std::vector<Resource> resources = {
        Resource{{ResourceVersion, {}}, {1, {}}, 0, std::vector<uint8_t>(100, 'v')}};
    ASSERT_TRUE(WriteResources(&image, resources, &error)) << error;
    EXPECT_EQ(image[0x46], 2);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&image[kSections + 40])), ".rsrc");
    // The new section comes at the next 0x1000 boundary after .text's 0x1000 and at file offset
    // 0x400; its 100 bytes fit one 0x200 block, so the file is 0x600 and SizeOfImage 0x3000.
    EXPECT_EQ(At32(image, kSections + 40 + 12), 0x2000u);  // after .text in memory
    EXPECT_EQ(At32(image, kSections + 40 + 20), 0x400u);   // and in the file
    EXPECT_EQ(image.size(), 0x600u);
    EXPECT_EQ(At32(image, kOptional + 96 + 16), 0x2000u);
    EXPECT_EQ(At32(image, kOptional + 56), 0x3000u);
    std::vector<Resource> back;
    ASSERT_TRUE(ReadResources(image, &back, &error)) << error;
    EXPECT_EQ(Described(back), Described(resources));
}

TEST(PeResourcesTest, DamagedResourceTreesAreRefused) {
    // A tree written properly, then damaged in the ways a foreign or broken image could be.
    std::vector<uint8_t> good = SmallImage();
    std::string error;
    // One string-named type, one numbered name and three data bytes, so the tree has one entry at
    // each of its three levels.
    ASSERT_TRUE(WriteResources(&good, {Resource{{0, u"NAME"}, {7, {}}, 0, {1, 2, 3}}}, &error)) << error;
    // The tree starts at .rsrc's raw data, 0x400 in the file.
    const size_t tree = 0x400;
    struct Case {
        const char* what;
        size_t at;
        // The 32-bit value written over the good tree at the offset given.
        uint32_t value;
    };
    // Root table of 16 bytes with its counts at 12 and 14, then 8-byte entries whose second word
    // is a table when its high bit is set. So 0xFFFF0000 at 12 leaves 0 named entries and 65535
    // numbered ones, 0x80000000 points the type's table at the root, and 0x00000018 points to a
    // data entry where a table is needed.
    const Case cases[] = {
        {"root count past the section", tree + 12, 0xFFFF0000},
        {"type table outside", tree + 20, 0x8000FFF0},
        {"a table that points to itself", tree + 20, 0x80000000},
        {"type name outside", tree + 16, 0x8000FFF0},
        {"data entry where a table belongs", tree + 20, 0x00000018},
        {"data outside every section", tree + 16 + 8 + 16 + 8 + 16 + 8, 0x40000},  // the data RVA
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> image = good;
        Put32(&image, c.at, c.value);
        std::vector<Resource> resources;
        EXPECT_FALSE(ReadResources(image, &resources, &error));
        // A refused tree leaves no partly read resources behind.
        EXPECT_TRUE(resources.empty());
    }
    std::vector<Resource> resources;
    ASSERT_TRUE(ReadResources(good, &resources, &error)) << error;
    ASSERT_EQ(resources.size(), 1u);
    EXPECT_EQ(resources[0].type.text, u"NAME");
    EXPECT_EQ(resources[0].data, (std::vector<uint8_t>{1, 2, 3}));
}

TEST(PeResourcesTest, DamagedOrUnsuitableIconsAreRefused) {
    struct Case {
        const char* what;
        std::vector<uint8_t> file;
        const char* error;  // nullptr: accepted
    };
    // The first image is 16 pixels at 32 bits and the second 48 pixels at 8 bits; only the second
    // is checked when the file is accepted.
    std::vector<uint8_t> good = MakeIco({{16, 32}, {48, 8}});
    // A copy of the good file with one field overwritten as 1, 2 or 4 bytes.
    auto changed = [&good](size_t at, uint32_t value, int width = 4) {
        std::vector<uint8_t> b = good;
        if (width == 1)
            b[at] = uint8_t(value);
        else if (width == 2)
            Put16(&b, at, uint16_t(value));
        else
            Put32(&b, at, value);
        return b;
    };
    // The first directory entry's offset field, so the bitmap header offsets below are those of
    // the first image.
    size_t dib = At32(good, 6 + 12);
    std::vector<uint8_t> onlyPng = MakeIco({{16, 32}});
    // The PNG signature over the first bitmap's header makes it the file's only image and a PNG
    // one.
    memcpy(&onlyPng[At32(onlyPng, 6 + 12)], "\x89PNG\r\n\x1a\n", 8);
    // Dropping the last byte leaves the second bitmap one byte short of its entry.
    std::vector<uint8_t> cut(good.begin(), good.end() - 1);
    // Each refusal is told by a part of its message. Type 2 in the header is a cursor, not an
    // icon; 8 bytes hold the header but not a whole 16-byte entry; a size of 0 makes a bitmap with
    // width and height 0; 12 is not the 40-byte header size.
    const Case cases[] = {
        {"both sizes", good, nullptr},
        {"empty file", {}, "no icon file"},
        {"a cursor", changed(2, 2, 2), "no icon file"},
        {"no image", changed(4, 0, 2), "holds no image"},
        {"directory cut short", {0, 0, 1, 0, 1, 0, 16, 16}, "cut short"},
        {"too many images", changed(4, 65, 2), "more than 64"},
        {"image past the end", cut, "lies outside the file"},
        {"offset past the end", changed(6 + 12, 0xFFFFFFF0), "lies outside the file"},
        {"only a PNG image", onlyPng, "no bitmap image of up to 48 pixels (image 1 is PNG"},
        {"only 64 pixels", MakeIco({{64, 32}}),
         "no bitmap image of up to 48 pixels (image 1 is 64x64 pixels"},
        {"256 pixels", MakeIco({{0, 32}}), "damaged bitmap header"},
        {"header size", changed(dib, 12), "damaged bitmap header"},
        {"width unlike the directory", changed(dib + 4, 17), "damaged bitmap header"},
        {"odd height", changed(dib + 8, 33), "damaged bitmap header"},
        {"two planes", changed(dib + 12, 2, 2), "damaged bitmap header"},
        {"compressed", changed(dib + 16, 1), "damaged bitmap header"},
        {"3 bits", changed(dib + 14, 3, 2), "damaged bitmap header"},
        {"bitmap longer than its entry", changed(6 + 8, 200), "shorter than its bitmap"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<IconImage> images;
        std::string error;
        // Each case begins with fresh vectors, so a refusal that writes nothing cannot pass on a
        // previous case's images.
        bool ok = ParseIconFile(c.file, &images, &error);
        if (!c.error) {
            EXPECT_TRUE(ok) << error;
            // Both images are kept; the second, at 48 pixels and 8 bits, is at the largest size
            // and a palette depth.
            ASSERT_EQ(images.size(), 2u);
            EXPECT_EQ(images[1].width, 48);
            EXPECT_EQ(images[1].bitCount, 8);
            continue;
        }
        EXPECT_FALSE(ok);
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

// Icon files made today carry a 256-pixel image (often PNG) beside the small bitmaps: those are
// left out with a note each, and the bitmaps of up to 48 pixels make the setup's icon.
TEST(PeResourcesTest, LargeAndPngImagesAreLeftOut) {
    // Images 2 and 4, at 256 and 64 pixels, are too large; the 16- and 32-pixel bitmaps are kept
    // in order.
    std::vector<uint8_t> file = MakeIco({{16, 32}, {256, 32}, {32, 8}, {64, 32}});
    std::vector<uint8_t> withPng = MakeIco({{48, 32}, {16, 4}});
    memcpy(&withPng[At32(withPng, 6 + 12)], "\x89PNG\r\n\x1a\n", 8);
    std::vector<IconImage> images;
    std::vector<std::string> skipped;
    std::string error;
    // The optional fourth argument collects one note per image left out, numbered from 1 as in the
    // file.
    ASSERT_TRUE(ParseIconFile(file, &images, &error, &skipped)) << error;
    ASSERT_EQ(images.size(), 2u);
    EXPECT_EQ(images[0].width, 16);
    EXPECT_EQ(images[1].width, 32);
    ASSERT_EQ(skipped.size(), 2u);
    EXPECT_EQ(skipped[0], "image 2 is 256x256 pixels; the setup's icon holds images of up to 48 pixels");
    EXPECT_EQ(skipped[1], "image 4 is 64x64 pixels; the setup's icon holds images of up to 48 pixels");
    // The same vectors are passed again; the sizes of 1 show that the second call's results
    // replace the first's.
    ASSERT_TRUE(ParseIconFile(withPng, &images, &error, &skipped)) << error;
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0].width, 16);
    ASSERT_EQ(skipped.size(), 1u);
    EXPECT_EQ(skipped[0], "image 1 is PNG-compressed, which Windows before Vista cannot show");
}

TEST(PeResourcesTest, VersionNumbersFromTheVersionText) {
    struct Case {
        const char* text;
        bool ok;
        uint16_t parts[4];
    };
    // Up to four parts of digits are read, and parts missing or left after an empty part or a
    // non-digit are 0. "v2" is accepted as all zeros, and a part above 65535 is refused.
    const Case cases[] = {
        {"1.2.3.4", true, {1, 2, 3, 4}},    {"2.1", true, {2, 1, 0, 0}},         {"3", true, {3, 0, 0, 0}},
        {"1.4.0-beta", true, {1, 4, 0, 0}}, {"1.2.3.4.5", true, {1, 2, 3, 4}},   {"1..2", true, {1, 0, 0, 0}},
        {"v2", true, {0, 0, 0, 0}},         {"65535.0", true, {65535, 0, 0, 0}}, {"1.65536", false, {}},
        {"99999999999", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Every part starts at 9, so an accepted text must write all four parts, the zeros
        // included.
        uint16_t parts[4] = {9, 9, 9, 9};
        EXPECT_EQ(ParseVersionNumbers(c.text, parts), c.ok);
        if (c.ok) {
            EXPECT_EQ(std::vector<uint16_t>(parts, parts + 4), std::vector<uint16_t>(c.parts, c.parts + 4));
        }
    }
}

TEST(PeResourcesTest, DamagedVersionResourcesAreRefused) {
    VersionInfo info;
    info.strings = {{"ProductName", "P"}};
    std::vector<uint8_t> good = BuildVersionResource(info);
    VersionInfo read;
    ASSERT_TRUE(ParseVersionResource(good, &read));
    EXPECT_EQ(read.strings, info.strings);
    // longer claims 2 bytes more than there are, shorter stops after 60 bytes, and the last case
    // is 4 zero bytes.
    std::vector<uint8_t> longer = good, shorter(good.begin(), good.begin() + 60), noSignature = good;
    Put16(&longer, 0, uint16_t(good.size() + 2));
    // The 6-byte header and the name with its terminator in UTF-16 (32 bytes) end at 38, padded to
    // 40, where the fixed part's signature starts.
    noSignature[40] ^= 1;  // the fixed part's signature
    for (const auto& damaged : {longer, shorter, noSignature, std::vector<uint8_t>(4, 0)})
        EXPECT_FALSE(ParseVersionResource(damaged, &read));
}

// Builds with the small image as the engine.
class SetupIdentityTest : public BuilderTest {
protected:
    // Both the engine and the default uninstaller are the small image, with no manifest and no
    // resources. The icon holds three 32-bit images of sizes the setup keeps.
    void SetUp() override {
        BuilderTest::SetUp();
        WriteBytes("engine.exe", SmallImage());
        WriteBytes("app.ico", MakeIco({{16, 32}, {32, 32}, {48, 32}}));
        Write("files/a.txt", std::string(3000, 'a'));
        defaultUninstaller_ = Path("uninstall.exe");
        WriteBytes("uninstall.exe", SmallImage());
    }
};

TEST_F(SetupIdentityTest, IconVersionAndUninstallKeyValues) {
    CommandResult result = Build(
        "[setup]\nversion = \"2.5.1-rc1\"\npublisher = \"Tovra Software\"\nicon = \"app.ico\"\n"
        "copyright = \"\xC2\xA9 2026\"\n"
        "[[language]]\ntitle = \"Demo\"\nflags = [\"RegisterUninstall\"]\n"
        "[[file]]\nsource = \"files/a.txt\"\n");
    ASSERT_EQ(result.code, 0) << result.err;

    // inspect shows the icon and the version information.
    CommandResult shown = Run({"inspect", Path("setup.exe")});
    ASSERT_EQ(shown.code, 0) << shown.err;
    EXPECT_NE(shown.out.find("icon: 16x16 32-bit, 32x32 32-bit, 48x48 32-bit"), std::string::npos)
        << shown.out;
    EXPECT_NE(shown.out.find("version information: 2.5.1.0\n"), std::string::npos) << shown.out;
    for (const char* line :
         {"  CompanyName: Tovra Software\n", "  FileDescription: Demo Setup\n", "  FileVersion: 2.5.1-rc1\n",
          "  LegalCopyright: \xC2\xA9 2026\n", "  ProductName: Demo\n", "  ProductVersion: 2.5.1-rc1\n"})
        EXPECT_NE(shown.out.find(line), std::string::npos) << line;
    CommandResult json = Run({"inspect", Path("setup.exe"), "--json"});
    ASSERT_EQ(json.code, 0) << json.err;
    EXPECT_NE(json.out.find("\"icon\":[\"16x16 32-bit\",\"32x32 32-bit\",\"48x48 32-bit\"]"),
              std::string::npos)
        << json.out.substr(0, 600);
    EXPECT_NE(json.out.find("\"numbers\":\"2.5.1.0\""), std::string::npos);
    EXPECT_NE(json.out.find("\"CompanyName\":\"Tovra Software\""), std::string::npos);

    // The checksum covers the whole setup file.
    std::vector<uint8_t> file = ReadBytes("setup.exe");
    // The checksum field holds the checksum of the whole setup file as written, not only of its
    // image part.
    EXPECT_EQ(At32(file, kOptional + 64), Checksum(file));

    // The Uninstall key's values, first in the registry list, kept when uninstalling.
    SetupContents setup;
    ASSERT_TRUE(ReadSetupFile(Path("setup.exe"), &setup));
    ASSERT_TRUE(setup.problems.empty()) << setup.problems[0];
    // The key is under the local machine root and named after the language's title.
    const ReadList& list = setup.languages[0].lists[ListRegistry];
    std::string key = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Demo";
    std::vector<std::string> values;
    for (const ReadListRecord& r : list.records) {
        EXPECT_EQ(r.root, uint32_t(RootLocalMachine));
        EXPECT_EQ(r.strings[0], key);
        // Each record's first string is the key, the second the value name and the third its data;
        // RegistryNumber marks the values stored as numbers.
        values.push_back(r.strings[1] + "=" + r.strings[2] + (r.flags & RegistryNumber ? " (number)" : ""));
    }
    // The file and the uninstaller, which carries the icon and version information too.
    std::vector<uint8_t> uninstaller;
    // The uninstaller image travels in its own block of the setup file and is read like any other
    // image.
    for (const ReadBlockInfo& block : setup.blocks)
        if (block.header.id == BlockUninstallerImage) uninstaller = block.value;
    std::vector<Resource> resources;
    std::string error;
    ASSERT_TRUE(ReadResources(uninstaller, &resources, &error)) << error;
    std::vector<std::string> kinds;
    for (const Resource& r : resources) {
        kinds.push_back(std::to_string(r.type.number) + "/" + std::to_string(r.name.number));
        VersionInfo read;
        if (r.type.number == ResourceVersion && ParseVersionResource(r.data, &read))
            EXPECT_EQ(read.strings[1],
                      (std::pair<std::string, std::string>{"FileDescription", "Demo Uninstall"}));
    }
    // Types 3, 14 and 16 in read order: the three icon images, the group named 800, and the
    // version information.
    EXPECT_EQ(kinds, (std::vector<std::string>{"3/1", "3/2", "3/3", "14/800", "16/1"}));
    // The estimated size is in KiB, rounded up, of the 3000-byte file plus the uninstaller image.
    // An uninstaller of 2000 bytes would give (3000 + 2000 + 1023) / 1024 = 5.
    uint64_t kib = (3000 + uninstaller.size() + 1023) / 1024;
    EXPECT_EQ(values,
              (std::vector<std::string>{"DisplayIcon=#InstallDir#\\uninstall.exe", "DisplayVersion=2.5.1-rc1",
                                        "Publisher=Tovra Software", "InstallLocation=#InstallDir#",
                                        "QuietUninstallString=\"#InstallDir#\\uninstall.exe\" /X",
                                        "EstimatedSize=" + std::to_string(kib) + " (number)",
                                        "NoModify=1 (number)", "NoRepair=1 (number)"}));
}

TEST_F(SetupIdentityTest, NoValuesUnlessTheLanguageRegistersAnUninstallerOfItsOwn) {
    struct Case {
        const char* setupKeys;
        const char* flags;
    } cases[] = {
        {"uninstaller = false\n", "\"RegisterUninstall\""},
        {"", ""},
        // An add-on: the product's own setup writes the key; a first installation registers nothing.
        {"", "\"RegisterUninstall\", \"AppendToExistingLog\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.setupKeys) + c.flags);
        CommandResult result = Build(std::string("[setup]\nversion = \"1\"\n") + c.setupKeys +
                                     "[[language]]\ntitle = \"Demo\"\nflags = [" + c.flags + "]\n" +
                                     "[[file]]\nsource = \"files/a.txt\"\n");
        ASSERT_EQ(result.code, 0) << result.err;
        SetupContents setup;
        ASSERT_TRUE(ReadSetupFile(Path("setup.exe"), &setup));
        EXPECT_FALSE(setup.languages[0].lists[ListRegistry].present);
    }
}

TEST_F(SetupIdentityTest, ProblemsNamedAtTheirKey) {
    WriteBytes("big.ico", MakeIco({{64, 32}}));
    // Thirty 48-pixel 32-bit images of 9640 bytes each make about 290 KB; together with the
    // version information the engine image grows too large, and the error is given at the icon
    // key.
    WriteBytes("many.ico", MakeIco(std::vector<IconSpec>(30, {48, 32})));  // some 290 KB
    Write("fake.exe", "MZ" + std::string(3000, 0));
    struct Case {
        std::string keys;
        std::string error;
    };
    // Each error names the line and the column where the value starts: "icon = " is 7 characters,
    // so column 8, "version = " gives 11 and "publisher = " gives 13.
    const Case cases[] = {
        {"icon = \"big.ico\"",
         "project.toml:2:8: error: icon 'big.ico' holds no bitmap image of up to 48 pixels (image 1 is 64x64 "
         "pixels"},
        {"icon = \"missing.ico\"", "project.toml:2:8: error: icon 'missing.ico' "},
        {"version = \"1.99999\"", "project.toml:2:11: error: a part of 'version' is larger than 65535"},
        {"version = \"\"", "project.toml:2:11: error: 'version' must hold 1 to 100 characters"},
        {"publisher = \"\xE4\xB8\xAD\"", "project.toml:2:13: error: character"},
        {"version = \"1\"\nicon = \"many.ico\"",
         "project.toml:3:8: error: with this icon and the version information, the engine image has "},
        {"engine = \"fake.exe\"\npublisher = \"P\"", "project.toml:3:13: error: the engine image '" +
                                                         Path("fake.exe") + "' is no 32-bit Windows program"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        // The keys start on the project's second line, after "[setup]".
        CommandResult result = Build("[setup]\n" + c.keys + "\n[[language]]\n");
        EXPECT_NE(result.code, 0);
        EXPECT_NE(result.err.find(c.error), std::string::npos) << result.err;
    }
}

// The level of the manifest's requestedExecutionLevel, read and replaced wherever the attribute
// stands and however it is quoted; a manifest without one is left alone.
TEST(PeResourcesTest, ExecutionLevelOfTheManifest) {
    struct Case {
        const char* manifest;
        const char* level;      // as read; "" = none
        // The "level=\"\"" case reads as no level but can still be set; the four cases after it
        // have no level attribute in the element, so the setter refuses them and leaves the text
        // unchanged.
        const char* asInvoker;  // after SetExecutionLevel(asInvoker); null = refused, unchanged
    } cases[] = {
        {"<requestedExecutionLevel level=\"requireAdministrator\" uiAccess=\"false\"/>",
         "requireAdministrator", "<requestedExecutionLevel level=\"asInvoker\" uiAccess=\"false\"/>"},
        {"<requestedExecutionLevel uiAccess='false'\n  level = 'highestAvailable'></requestedExecutionLevel>",
         "highestAvailable",
         "<requestedExecutionLevel uiAccess='false'\n  level = 'asInvoker'></requestedExecutionLevel>"},
        {"<requestedExecutionLevel level=\"\"/>", "", "<requestedExecutionLevel level=\"asInvoker\"/>"},
        // A level outside the element, or an attribute that only ends in "level", is none.
        {"<requestedExecutionLevel uiAccess=\"false\"/><x level=\"requireAdministrator\"/>", "", nullptr},
        {"<requestedExecutionLevel maxlevel=\"requireAdministrator\"/>", "", nullptr},
        {"<description>level=\"requireAdministrator\"</description>", "", nullptr},
        {"<requestedExecutionLevel level=\"requireAdministrator/>", "", nullptr},  // unclosed quote
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.manifest);
        std::string text = c.manifest;
        std::vector<Resource> resources = {
            Resource{{ResourceVersion, {}}, {1, {}}, 0, std::vector<uint8_t>(40, 'v')},
            Resource{{ResourceManifest, {}}, {1, {}}, 0, std::vector<uint8_t>(text.begin(), text.end())}};
        EXPECT_EQ(ExecutionLevel(resources), c.level);
        // The setter returns whether it found the attribute to replace.
        EXPECT_EQ(SetExecutionLevel(&resources, "asInvoker"), c.asInvoker != nullptr);
        const std::vector<uint8_t>& data = resources[1].data;
        EXPECT_EQ(std::string(data.begin(), data.end()), c.asInvoker ? c.asInvoker : c.manifest);
        // Only the manifest changes; the version resource before it keeps its 40 bytes.
        EXPECT_EQ(resources[0].data, std::vector<uint8_t>(40, 'v'));
    }
}

class PrivilegesTest : public SetupIdentityTest {
protected:
    void SetUp() override {
        SetupIdentityTest::SetUp();
        // Both images now carry the requireAdministrator manifest, so a per-user build must
        // rewrite it in each.
        WriteBytes("engine.exe", ImageWithManifest());
        WriteBytes("uninstall.exe", ImageWithManifest());
    }

    // The execution level of the setup file's image and of the uninstaller in it.
    std::pair<std::string, std::string> Levels(const SetupContents& setup) {
        std::vector<Resource> engine, uninstaller;
        std::string error;
        // setup.bytes is the setup file's own image, read as a PE image.
        EXPECT_TRUE(ReadResources(setup.bytes, &engine, &error)) << error;
        for (const ReadBlockInfo& block : setup.blocks) {
            if (block.header.id == BlockUninstallerImage) {
                EXPECT_TRUE(ReadResources(block.value, &uninstaller, &error)) << error;
            }
        }
        return {ExecutionLevel(engine), ExecutionLevel(uninstaller)};
    }
};

// A per-user setup and its uninstaller run as the user; an administrator's ask for elevation.
// Per-user places are the user's: the default folder, the remembered folder, the installed key
// and the Uninstall key's values.
TEST_F(PrivilegesTest, ManifestAndPlacesFollowThePrivileges) {
    struct Case {
        const char* keys;
        const char* level;
        const char* defaultFolder;
        // The same root is expected for every record of the registry list and for the saved
        // folder's key.
        uint32_t root;  // the remembered folder's and the Uninstall key values'
        // The handle values of HKEY_LOCAL_MACHINE and HKEY_CURRENT_USER, stored in the layout for
        // the installed key.
        uint32_t installedKeyRoot;
    } cases[] = {
        {"", "requireAdministrator", "#Program Files#\\Demo", RootLocalMachine, 0x80000002u},
        {"privileges = \"admin\"\nversion = \"1\"\n", "requireAdministrator", "#Program Files#\\Demo",
         RootLocalMachine, 0x80000002u},
        {"privileges = \"user\"\n", "asInvoker", "#LocalAppData#\\Programs\\Demo", RootCurrentUser,
         0x80000001u},
        {"privileges = \"user\"\nversion = \"1\"\n", "asInvoker", "#LocalAppData#\\Programs\\Demo",
         RootCurrentUser, 0x80000001u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        CommandResult result = Build(std::string("[setup]\n") + c.keys +
                                     "installed_key = { path = 'Software\\Demo' }\n"
                                     "[[language]]\ntitle = \"Demo\"\n"
                                     "flags = [\"RegisterUninstall\", \"SaveFolderToRegistry\"]\n"
                                     "folder_registry = { key = 'Software\\Demo' }\n"
                                     "[[file]]\nsource = \"files/a.txt\"\n");
        ASSERT_EQ(result.code, 0) << result.err;
        SetupContents setup;
        ASSERT_TRUE(ReadSetupFile(Path("setup.exe"), &setup));
        ASSERT_TRUE(setup.problems.empty()) << setup.problems[0];
        // The engine's and the uninstaller's levels must agree with the privileges, and the
        // default setup is the administrator's.
        EXPECT_EQ(Levels(setup), std::make_pair(std::string(c.level), std::string(c.level)));
        CommandResult shown = Run({"inspect", Path("setup.exe")});
        EXPECT_NE(shown.out.find(std::string("\nexecution level: ") + c.level + "\n"), std::string::npos)
            << shown.out;
        // A rewritten image gets the checksum of the whole setup file.
        std::vector<uint8_t> file = ReadBytes("setup.exe");
        // Only builds that change the image (a per-user level or the version information) are
        // checked for the setup file's checksum.
        if (strstr(c.keys, "privileges = \"user\"") || strstr(c.keys, "version")) {
            EXPECT_EQ(At32(file, kOptional + 64), Checksum(file));
        }
        const ReadLanguage& language = setup.languages[0];
        EXPECT_EQ(language.defaultFolder, c.defaultFolder);
        EXPECT_EQ(language.header.folderRegRoot, c.root);
        EXPECT_EQ(setup.layout.installedKeyRoot, c.installedKeyRoot);
        const ReadList& registry = language.lists[ListRegistry];
        ASSERT_FALSE(registry.records.empty());
        // Every registry record, the Uninstall values included, must use the root the privileges
        // choose.
        for (const ReadListRecord& r : registry.records) EXPECT_EQ(r.root, c.root) << r.strings[1];
    }
}

// What stays in the user's own places is accepted (the errors are tested with the other
// project errors).
TEST_F(PrivilegesTest, WhatTheUserMayWriteIsAccepted) {
    // Each place written here lies under the user's profile, the user's LocalAppData, the HKCU
    // root or the install folder.
    CommandResult result = Build(
        "[setup]\nprivileges = \"user\"\n[[language]]\ntitle = \"Demo\"\n"
        "folder_ini = { file = '#AppData#\\demo.ini', section = \"s\", key = \"k\" }\n"
        "[[file]]\nsource = \"files/a.txt\"\nflags = [\"CountShared\"]\n"
        "shortcut_name = \"Demo.lnk\"\ndesktop_name = \"Demo.lnk\"\n"
        "[[file]]\nsource = \"files/a.txt\"\ndestination = 'Demo\\b.txt'\nfolder = \"appdata\"\n"
        "[[file]]\nsource = \"files/a.txt\"\ndestination = 'c.txt'\nfolder = \"custom\"\n"
        "custom_folder = '#LocalAppData#\\Demo'\n"
        "[[registry]]\nroot = \"HKCU\"\nkey = 'Software\\Demo'\nvalue = \"v\"\ndata = \"d\"\n"
        "[[ini]]\nfile = '#InstallDir#\\demo.ini'\nsection = \"s\"\nkey = \"k\"\nvalue = \"v\"\n");
    EXPECT_EQ(result.code, 0) << result.err;
}

// An engine image that names no execution level cannot be made a per-user setup.
TEST_F(PrivilegesTest, AnImageWithoutALevelIsRefusedAtThePrivilegesKey) {
    // The plain small image has no manifest to name a level, so asking for a per-user setup must
    // fail.
    WriteBytes("engine.exe", SmallImage());
    CommandResult result = Build("[setup]\nname = \"x\"\nprivileges = \"user\"\n[[language]]\n");
    EXPECT_EQ(result.code, ExitProjectError);
    // Column 14 is where the privileges value starts on the third line, after "privileges = ".
    EXPECT_NE(result.err.find("project.toml:3:14: error: the engine image '" + Path("engine.exe") +
                              "' has no manifest that names an execution level"),
              std::string::npos)
        << result.err;
}

}  // namespace
