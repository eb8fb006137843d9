/*
 * Reads a PE file's Authenticode signature with a small DER reader: the certificate table is
 * found, ReadSignedData takes the digest algorithm, the signed digest and the signer's CN out of
 * the PKCS#7 SignedData, and the file is hashed again over every byte except the checksum, the
 * security directory entry and the table. SignatureProblem then compares the two digests.
 * FitSignedUninstaller trims a freshly signed image so that its table ends at the signature's end
 * rounded to eight bytes, and rewrites both size fields to match. Each Der is a view over the same
 * unowned bytes; taking an element yields a sub-reader over its contents.
 */
#include "builder/authenticode.h"

#include <string.h>

#include <algorithm>

#include "builder/setup_reader.h"
#include "builder/sha_digest.h"
#include "format/uninstall_log.h"

namespace {

// One DER element inside [at, end) of `bytes`.
struct Der {
    // bytes is not owned. at is the next unread byte and end bounds this reader. failed is sticky:
    // once set, every later Next returns false.
    const uint8_t* bytes = nullptr;
    size_t at = 0, end = 0;
    bool failed = false;

    // The next element: its tag and its contents as a reader of its own.
    bool Next(uint8_t* tag, Der* content) {
        // Needs at least a tag and a length byte. Short lengths are below 0x80. Long form 0x8N
        // takes N big-endian bytes, N from 1 to 4: 0x82 0x01 0x2C gives 300. 0x80 (indefinite) and
        // more than four bytes are refused. On success at moves past the whole element.
        if (failed || end - at < 2) return !(failed = true);
        *tag = bytes[at];
        size_t length = bytes[at + 1];
        size_t p = at + 2;
        if (length & 0x80) {
            size_t count = length & 0x7F;
            if (count == 0 || count > 4 || end - p < count) return !(failed = true);
            length = 0;
            while (count--) length = length << 8 | bytes[p++];
        }
        if (length > end - p) return !(failed = true);
        *content = Der{bytes, p, p + length, false};
        at = p + length;
        return true;
    }
    // The next element, which must have `tag`.
    bool Expect(uint8_t want, Der* content) {
        uint8_t tag;
        // A wrong tag sets failed (!(failed = true) is false), and the element counts as consumed
        // all the same.
        return Next(&tag, content) && (tag == want || !(failed = true));
    }
    bool Is(const uint8_t* value, size_t size) const {
        return end - at == size && memcmp(bytes + at, value, size) == 0;
    }
    std::vector<uint8_t> Bytes() const { return std::vector<uint8_t>(bytes + at, bytes + end); }
};

// OID contents without tag or length, compared whole by Der::Is against a parsed OID element.
const uint8_t kSha256[] = {0x60, 0x86, 0x48, 0x01, 0x65, 0x03, 0x04, 0x02, 0x01};
const uint8_t kSha1[] = {0x2B, 0x0E, 0x03, 0x02, 0x1A};
const uint8_t kCommonName[] = {0x55, 0x04, 0x03};

// Groups of seven bits; a set high bit means more bytes follow. The first value holds two arcs:
// below 80 it splits into value/40 and value%40, otherwise into 2 and value-80. For example, 0x2A
// 0x03 gives 42, which is "1.2", then 3, which gives "1.2.3".
std::string DottedOid(const Der& oid) {
    std::string text;
    uint32_t value = 0;
    for (size_t i = oid.at; i < oid.end; ++i) {
        value = value << 7 | (oid.bytes[i] & 0x7F);
        if (oid.bytes[i] & 0x80) continue;
        if (text.empty())
            text = std::to_string(value < 80 ? value / 40 : 2) + "." +
                   std::to_string(value < 80 ? value % 40 : value - 80);
        else
            text += "." + std::to_string(value);
        value = 0;
    }
    return text;
}

// The CN of a Name (SEQUENCE of SETs of SEQUENCE {OID, value}).
std::string CommonName(Der name) {
    // Walks the SETs and pairs in order and returns the first attribute whose OID matches, as raw
    // value bytes whatever its string type. It returns "" when there is none, or when a malformed
    // element stops the loops.
    Der set, pair, oid, value;
    uint8_t tag;
    while (name.at < name.end && name.Expect(0x31, &set))
        while (set.at < set.end && set.Expect(0x30, &pair))
            if (pair.Expect(0x06, &oid) && pair.Next(&tag, &value) && oid.Is(kCommonName, sizeof kCommonName))
                return std::string(reinterpret_cast<const char*>(value.bytes + value.at),
                                   value.end - value.at);
    return "";
}

// The signer's certificate among `certificates`, by the issuer and serial number of its
// SignerInfo; its subject's CN.
std::string SignerName(Der certificates, const Der& issuer, const Der& serial) {
    // Walks tbsCertificate as an optional [0] version, serial, signature algorithm, issuer,
    // validity and subject. A certificate matches when the full contents of its serial and issuer
    // equal those of the SignerInfo. Malformed certificates are skipped, but a failed outer Expect
    // ends the search.
    Der certificate;
    while (certificates.at < certificates.end && certificates.Expect(0x30, &certificate)) {
        Der tbs, field, certSerial, certIssuer, subject;
        uint8_t tag;
        if (!certificate.Expect(0x30, &tbs) || !tbs.Next(&tag, &field)) continue;
        if (tag == 0xA0 && !tbs.Next(&tag, &field)) continue;  // the version comes first
        // The serial is taken by position; its INTEGER tag is not checked.
        certSerial = field;
        if (!tbs.Expect(0x30, &field) || !tbs.Expect(0x30, &certIssuer) || !tbs.Expect(0x30, &field) ||
            !tbs.Expect(0x30, &subject))
            continue;
        if (certSerial.Bytes() == serial.Bytes() && certIssuer.Bytes() == issuer.Bytes())
            return CommonName(subject);
    }
    return "";
}

// Reads the PKCS#7 SignedData in `der`: the digest of its SpcIndirectDataContent and the signer.
bool ReadSignedData(Der der, PeSignature* signature) {
    // Path: ContentInfo, contentType OID (unchecked), [0], SignedData, version, digestAlgorithms
    // SET, encapContentInfo, its OID (unchecked), [0], SpcIndirectDataContent, skipped first
    // SEQUENCE, DigestInfo, algorithm OID, OCTET STRING. Any mismatch returns false, and readable
    // stays false.
    Der info, oid, wrapped, data, skip, content, spcWrapped, spc, digestInfo, algorithm, digestOid, digest;
    if (!der.Expect(0x30, &info) || !info.Expect(0x06, &oid) || !info.Expect(0xA0, &wrapped) ||
        !wrapped.Expect(0x30, &data) || !data.Expect(0x02, &skip) || !data.Expect(0x31, &skip) ||
        !data.Expect(0x30, &content) || !content.Expect(0x06, &oid) || !content.Expect(0xA0, &spcWrapped) ||
        !spcWrapped.Expect(0x30, &spc) || !spc.Expect(0x30, &skip) || !spc.Expect(0x30, &digestInfo) ||
        !digestInfo.Expect(0x30, &algorithm) || !algorithm.Expect(0x06, &digestOid) ||
        !digestInfo.Expect(0x04, &digest))
        return false;
    signature->signedDigest = digest.Bytes();
    signature->digestName = digestOid.Is(kSha256, sizeof kSha256) ? "SHA-256"
                            : digestOid.Is(kSha1, sizeof kSha1)   ? "SHA-1"
                                                                  : DottedOid(digestOid);
    // [0] certificates, [1] CRLs, then the SignerInfos.
    Der certificates, signers, signer, sid, issuer, serial;
    uint8_t tag;
    // The rest of SignedData is scanned by tag; a later element with the same tag replaces an
    // earlier one.
    while (data.at < data.end && data.Next(&tag, &skip)) {
        if (tag == 0xA0) certificates = skip;
        if (tag == 0x31) signers = skip;
    }
    // Only the first SignerInfo is read, as version, then sid as issuer and serial. When
    // certificates or signers are missing, signer stays "" but the signature still counts as
    // readable.
    if (certificates.bytes && signers.bytes && signers.Expect(0x30, &signer) && signer.Expect(0x02, &skip) &&
        signer.Expect(0x30, &sid) && sid.Expect(0x30, &issuer) && sid.Expect(0x02, &serial))
        signature->signer = SignerName(certificates, issuer, serial);
    return true;
}

// Copies four bytes in host byte order; PE fields are little-endian.
uint32_t ReadU32(const std::vector<uint8_t>& file, size_t at) {
    uint32_t value;
    memcpy(&value, file.data() + at, 4);
    return value;
}

void PutU32(std::vector<uint8_t>* file, size_t at, uint32_t value) { memcpy(file->data() + at, &value, 4); }

}  // namespace

// The table opens with an 8-byte header, so the DER starts at tableOffset + 8. The result is
// relative to the table: a table at 0x1000 whose signature ends at 0x1A13 gives (0xA13 + 7) & ~7 =
// 0xA18. The bounds check runs before the reader is used.
uint32_t SignatureSpan(const std::vector<uint8_t>& file, uint32_t tableOffset, uint32_t tableSize) {
    Der table{file.data(), size_t(tableOffset) + 8, size_t(tableOffset) + tableSize, false};
    Der signature;
    if (tableSize < 8 || size_t(tableOffset) + tableSize > file.size() || !table.Expect(0x30, &signature))
        return 0;
    return uint32_t((signature.end - tableOffset + 7) & ~size_t(7));
}

// A file over 4 GiB has its size clamped. A missing table, or one outside the file, leaves present
// false. The file digest is computed only for a readable SHA-256 or SHA-1 signature whose table
// starts at least eight bytes after its directory entry.
PeSignature ReadPeSignature(const std::vector<uint8_t>& file) {
    PeSignature signature;
    PeCertificateTable table;
    uint32_t size = file.size() > 0xFFFFFFFFu ? 0xFFFFFFFFu : uint32_t(file.size());
    if (!FindCertificateTable(file.data(), size, &table) || table.offset > size ||
        size - table.offset < table.size)
        return signature;
    signature.present = true;
    signature.tableOffset = table.offset;
    signature.tableSize = table.size;
    Der der{file.data(), size_t(table.offset) + 8, size_t(table.offset) + table.size, false};
    signature.readable = ReadSignedData(der, &signature);
    if (!signature.readable || table.offset < table.entryAt + 8 ||
        (signature.digestName != "SHA-256" && signature.digestName != "SHA-1"))
        return signature;
    // Everything but the checksum, the security directory entry and the table, in file order.
    uint32_t checksumAt = ReadU32(file, 0x3C) + 24 + 64;
    ShaDigest digest(signature.digestName == "SHA-256");
    const uint8_t* bytes = file.data();
    // Four ranges in file order: the start up to the checksum, then up to the directory entry,
    // then past the 8-byte entry up to the table, then from the table's end to the file's end.
    digest.Add(bytes, checksumAt);
    digest.Add(bytes + checksumAt + 4, table.entryAt - checksumAt - 4);
    digest.Add(bytes + table.entryAt + 8, table.offset - table.entryAt - 8);
    digest.Add(bytes + table.offset + table.size, size - table.offset - table.size);
    signature.fileDigest = digest.Finish();
    return signature;
}

// The table must end the image exactly and start at or after PeImageEnd. The image is then cut to
// offset + span, and span goes into both the directory entry's size (entryAt + 4) and the table's
// own length field. For example, a span of 0xA18 is written to both.
bool FitSignedUninstaller(std::vector<uint8_t>* image, std::string* why) {
    PeCertificateTable table;
    uint32_t size = uint32_t(image->size());
    if (!FindCertificateTable(image->data(), size, &table) || table.offset > size ||
        size - table.offset != table.size || table.offset < PeImageEnd(image->data(), size)) {
        *why = "has no certificate table at its end after signing";
        return false;
    }
    uint32_t span = SignatureSpan(*image, table.offset, table.size);
    if (span == 0) {
        *why = "holds no readable signature after signing";
        return false;
    }
    // Whatever a signer left after the signature goes; the rounding is zeros.
    Der der{image->data(), size_t(table.offset) + 8, image->size(), false}, signature;
    der.Expect(0x30, &signature);
    image->resize(table.offset + span);
    // The resize can also add up to seven bytes when the signature reached the old end; fill
    // zeroes everything from the signature's end onward.
    std::fill(image->begin() + signature.end, image->end(), 0);
    PutU32(image, table.entryAt + 4, span);
    PutU32(image, table.offset, span);
    return true;
}

// For example, "signed by Example (SHA-256)".
std::string SignatureText(const PeSignature& signature) {
    if (!signature.present) return "not signed";
    if (!signature.readable) return "a certificate table without a readable signature";
    return "signed by " +
           (signature.signer.empty() ? std::string("(a certificate without a common name)")
                                     : signature.signer) +
           " (" + signature.digestName + ")";
}

// Returns "" both for an unsigned file and for matching digests. An empty fileDigest means an
// algorithm other than SHA-256 or SHA-1, or a table placed too close to its directory entry.
std::string SignatureProblem(const PeSignature& signature) {
    if (!signature.present) return "";
    if (!signature.readable) return "its certificate table holds no readable signature";
    if (signature.fileDigest.empty())
        return "its signature's digest (" + signature.digestName + ") cannot be checked here";
    if (signature.fileDigest != signature.signedDigest)
        return "its " + signature.digestName +
               " digest does not match the signature: the file was changed after it was signed";
    return "";
}

// Takes the first decoded uninstaller block; undecoded ones are skipped. With none, present is
// false.
PeSignature UninstallerImageSignature(const SetupContents& contents) {
    for (const ReadBlockInfo& block : contents.blocks)
        if (block.header.id == BlockUninstallerImage && block.decoded) return ReadPeSignature(block.value);
    return PeSignature();
}
