// The Authenticode signature of a PE file: who signed it, the digest it holds, and the digest of
// the file as it is now (over everything but the checksum, the security directory entry and the
// certificate table), so that a changed byte is found without any other tool.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

struct PeSignature {
    bool present = false;               // the file has a certificate table
    bool readable = false;              // it holds a signature whose digest could be read
    std::string signer;                 // the common name (CN) of the signer's certificate; "" when none
    std::string digestName;             // "SHA-256", "SHA-1", or the algorithm's dotted OID
    std::vector<uint8_t> signedDigest;  // the digest in the signature
    std::vector<uint8_t> fileDigest;    // the file's digest by the same algorithm; empty when
                                        // the algorithm is neither SHA-256 nor SHA-1
    uint32_t tableOffset = 0, tableSize = 0;
};

PeSignature ReadPeSignature(const std::vector<uint8_t>& file);

// The end of the signature (DER) inside a certificate table at `tableOffset`, relative to the
// table, rounded up to eight bytes; 0 when the table holds no readable signature.
uint32_t SignatureSpan(const std::vector<uint8_t>& file, uint32_t tableOffset, uint32_t tableSize);

// A signed uninstaller image, made ready to carry its records inside its certificate table: the
// table ends the image and ends at the signature's rounded end. False with `why` when the image
// is not signed that way.
bool FitSignedUninstaller(std::vector<uint8_t>* image, std::string* why);

// "signed by <CN> (SHA-256)", "not signed", or what keeps the signature from being read.
std::string SignatureText(const PeSignature& signature);

// Why the signature does not hold for the file, or "" when its digest matches.
std::string SignatureProblem(const PeSignature& signature);

// The signature of the uninstaller image among the blocks a setup holds (none: not present).
struct SetupContents;
PeSignature UninstallerImageSignature(const SetupContents& contents);
