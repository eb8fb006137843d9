// codepage_tables_maker OUTPUT.cpp: writes the builder's code page tables, taken from the host's
// iconv, and its upper-case table, taken from the host's C.UTF-8 locale, so that every build of the builder
// (the Windows one has no iconv) converts the same way.
//
// Each character is converted on its own, the converter reset before it and flushed after it,
// which is how the builder converts texts (so that it can name the character at fault). Stateful
// code pages (1255, 1258) give their closing bytes at the flush; the tables hold the whole result.
#include <errno.h>
#include <iconv.h>
#include <locale.h>
#include <stdint.h>
#include <stdio.h>
#include <wctype.h>

#include <string>
#include <vector>

#include "builder/iconv_reference.h"

namespace {

struct CodePageName {
    uint32_t codePage;
    const char* iconvName;
};

// Every code page but Windows-1252, which the builder converts without a table.
const CodePageName kCodePages[] = {
    {874, "CP874"},   {932, "CP932"},   {936, "CP936"},   {949, "CP949"},   {950, "CP950"},
    {1250, "CP1250"}, {1251, "CP1251"}, {1253, "CP1253"}, {1254, "CP1254"}, {1255, "CP1255"},
    {1256, "CP1256"}, {1257, "CP1257"}, {1258, "CP1258"},
};

bool IsDoubleByte(uint32_t codePage) {
    return codePage == 932 || codePage == 936 || codePage == 949 || codePage == 950;
}

// A C string literal of any bytes.
std::string Literal(const std::string& bytes) {
    std::string out = "\"";
    char hex[8];
    for (unsigned char c : bytes) {
        snprintf(hex, sizeof hex, "\\x%02X", c);
        out += hex;
    }
    return out + "\"";
}

bool WriteTable(FILE* out, const CodePageName& page, std::string* error) {
    iconv_t encoder = iconv_open(page.iconvName, "UTF-8");
    iconv_t decoder = iconv_open("UTF-8", page.iconvName);
    if (encoder == iconv_t(-1) || decoder == iconv_t(-1)) {
        *error = std::string("the host's iconv has no ") + page.iconvName;
        return false;
    }
    std::string bytes;
    fprintf(out, "const CodePageEncoding kEncode%u[] = {\n", page.codePage);
    for (uint32_t cp = 0x80; cp <= 0x10FFFF; ++cp) {
        if (cp >= 0xD800 && cp <= 0xDFFF) continue;
        if (!IconvConvert(encoder, Utf8Of(cp), &bytes) || bytes.empty()) continue;
        if (bytes.size() > 4) {
            *error = page.iconvName + std::string(": more than 4 bytes for one character");
            return false;
        }
        fprintf(out, "    {0x%X, %zu, %s},\n", cp, bytes.size(), Literal(bytes).c_str());
    }
    fprintf(out, "};\n");

    // Keys: a byte of its own (0x80..0xFF), or a lead byte that is none followed by a trail byte.
    std::string utf8;
    fprintf(out, "const CodePageDecoding kDecode%u[] = {\n", page.codePage);
    std::vector<bool> single(256, false);
    for (uint32_t b = 0x80; b <= 0xFF; ++b) {
        if (!IconvConvert(decoder, std::string(1, char(b)), &utf8) || utf8.empty()) continue;
        single[b] = true;
        if (utf8.size() > 8) {
            *error = page.iconvName + std::string(": more than 8 UTF-8 bytes for one byte");
            return false;
        }
        fprintf(out, "    {0x%X, %s},\n", b, Literal(utf8).c_str());
    }
    for (uint32_t lead = 0x80; IsDoubleByte(page.codePage) && lead <= 0xFF; ++lead) {
        if (single[lead]) continue;
        for (uint32_t trail = 0; trail <= 0xFF; ++trail) {
            std::string pair{char(lead), char(trail)};
            if (!IconvConvert(decoder, pair, &utf8) || utf8.empty()) continue;
            if (utf8.size() > 8) {
                *error = page.iconvName + std::string(": more than 8 UTF-8 bytes for two bytes");
                return false;
            }
            fprintf(out, "    {0x%X, %s},\n", (lead << 8) | trail, Literal(utf8).c_str());
        }
    }
    fprintf(out, "};\n");
    iconv_close(encoder);
    iconv_close(decoder);
    return true;
}

// The letters whose upper case differs, in the host's C.UTF-8 locale: file names of code pages
// other than 1252 are compared in that case.
bool WriteUpperCase(FILE* out, std::string* error) {
    locale_t unicode = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(0));
    if (!unicode) {
        *error = "the host has no C.UTF-8 locale";
        return false;
    }
    fprintf(out, "const CaseMapping kUpperCaseList[] = {\n");
    for (uint32_t cp = 0x80; cp <= 0x10FFFF; ++cp) {
        uint32_t upper = uint32_t(towupper_l(wint_t(cp), unicode));
        if (upper != cp) fprintf(out, "    {0x%X, 0x%X},\n", cp, upper);
    }
    fprintf(out, "};\n");
    freelocale(unicode);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: codepage_tables_maker OUTPUT.cpp\n");
        return 2;
    }
    std::string temporary = std::string(argv[1]) + ".part";
    FILE* out = fopen(temporary.c_str(), "w");
    if (!out) {
        fprintf(stderr, "codepage_tables_maker: cannot write %s\n", temporary.c_str());
        return 1;
    }
    fprintf(out,
            "// Generated by codepage_tables_maker from the host's iconv; not edited by hand.\n"
            "#include \"builder/codepage_tables.h\"\n\nnamespace {\n\n");
    std::string error;
    for (const CodePageName& page : kCodePages) {
        if (!WriteTable(out, page, &error)) {
            fprintf(stderr, "codepage_tables_maker: %s\n", error.c_str());
            fclose(out);
            remove(temporary.c_str());
            return 1;
        }
    }
    if (!WriteUpperCase(out, &error)) {
        fprintf(stderr, "codepage_tables_maker: %s\n", error.c_str());
        fclose(out);
        remove(temporary.c_str());
        return 1;
    }
    fprintf(out, "\n}  // namespace\n\nconst CodePageTable kCodePageTables[] = {\n");
    for (const CodePageName& page : kCodePages)
        fprintf(out,
                "    {%u, kEncode%u, sizeof kEncode%u / sizeof kEncode%u[0], kDecode%u, sizeof kDecode%u / "
                "sizeof kDecode%u[0]},\n",
                page.codePage, page.codePage, page.codePage, page.codePage, page.codePage, page.codePage,
                page.codePage);
    fprintf(out, "};\nconst size_t kCodePageTableCount = %zu;\n", sizeof kCodePages / sizeof kCodePages[0]);
    fprintf(out,
            "const CaseMapping* const kUpperCase = kUpperCaseList;\n"
            "const size_t kUpperCaseCount = sizeof kUpperCaseList / sizeof kUpperCaseList[0];\n");
    if (fclose(out) != 0 || rename(temporary.c_str(), argv[1]) != 0) {
        fprintf(stderr, "codepage_tables_maker: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
