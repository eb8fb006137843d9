/*
 * Signs files by one of two routes: a user command with {in} and {out} replaced by shell-quoted
 * paths, or osslsigncode with a PKCS#12 certificate. SignFile removes any old output first and
 * picks the route; for the certificate route it owns a private temporary folder that holds the
 * password file for the length of the call. SignImage wraps SignFile for bytes in memory by
 * writing them into a private folder and reading the signed copy back into the same vector.
 * Failure reasons are one line, with the password masked in osslsigncode output.
 */
#include "builder/signing.h"

#include <filesystem>
#include <sstream>
#include <system_error>

#include "builder/file_sources.h"
#include "builder/run_program.h"

namespace fs = std::filesystem;

namespace {

// `text` without the secret, should a tool ever show it.
std::string Hide(std::string text, const std::string& secret) {
    // An empty secret is excluded because find would match it at every position.
    for (size_t at; !secret.empty() && (at = text.find(secret)) != std::string::npos;)
        text.replace(at, secret.size(), "***");
    return text;
}

// osslsigncode's own words in one line: its first line that is neither its verdict, its progress
// nor one of OpenSSL's error-stack lines ("4070...:error:11800071:PKCS12 routines:...").
std::string Condensed(const std::string& output) {
    // Password and MAC failures get a fixed message before any line parsing.
    if (output.find("Wrong password") != std::string::npos ||
        output.find("mac verify failure") != std::string::npos)
        return "wrong password for the certificate (or it is no PKCS#12 file)";
    std::istringstream lines(output);
    std::string line, first;
    while (std::getline(lines, line)) {
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
        if (line.empty() || line == "Failed" || line == "Succeeded" || line.rfind("Connecting to", 0) == 0 ||
            line.find(":error:") != std::string::npos)
            continue;
        // Only the first remaining line is kept; later ones are read but ignored.
        if (first.empty()) first = line;
    }
    return first.empty() ? "no reason given" : first;
}

// The last line the command wrote, to say why it failed.
std::string LastLine(const std::string& output) {
    std::istringstream lines(output);
    std::string line, last;
    // Whitespace-only lines do not count, so a trailing blank line does not hide the last message.
    while (std::getline(lines, line))
        if (line.find_first_not_of(" \t\r") != std::string::npos) last = line;
    while (!last.empty() && last.back() == '\r') last.pop_back();
    return last;
}

bool SignWithCommand(const SigningSettings& sign, const std::string& in, const std::string& out,
                     std::string* why) {
    std::string command = sign.command;
    // Each placeholder may occur any number of times; at moves past the inserted text so a path
    // that itself contains {in} or {out} is not replaced again.
    for (const auto& [mark, path] : {std::pair<std::string, std::string>{"{in}", in}, {"{out}", out}})
        for (size_t at = 0; (at = command.find(mark, at)) != std::string::npos;) {
            std::string quoted = ShellQuote(path);
            command.replace(at, mark.size(), quoted);
            at += quoted.size();
        }
    std::string output;
    // The exit code decides failure; the output is kept only to quote its last line.
    int code = RunShell(command, &output);
    if (code != 0) {
        std::string last = LastLine(output);
        *why = "the signing command failed (exit code " + std::to_string(code) + ")" +
               (last.empty() ? "" : ": " + last);
        return false;
    }
    std::error_code error;
    // A zero exit code is not enough: the command must also have left a non-empty regular file at
    // out. The error_code forms turn a missing file into false instead of an exception.
    if (!fs::is_regular_file(out, error) || fs::file_size(out, error) == 0) {
        *why = "the signing command ended without writing the signed file {out}";
        return false;
    }
    return true;
}

bool SignWithCertificate(const SigningSettings& sign, const std::string& in, const std::string& out,
                         const std::string& folder, std::string* why) {
    // SHA-256 is always requested as the digest.
    std::vector<std::string> args = {"osslsigncode", "sign", "-pkcs12", sign.pkcs12, "-h", "sha256"};
    std::string passwordFile = sign.passwordFile;
    // An explicit password file is used as it is; otherwise a set password is written into the
    // private folder and passed with -readpass. With neither, no password option is given.
    if (passwordFile.empty() && !sign.password.empty()) {
        passwordFile = folder + "/password";
        if (!WritePrivateFile(passwordFile, sign.password)) {
            *why = "cannot write the password into a private temporary file";
            return false;
        }
    }
    if (!passwordFile.empty()) args.insert(args.end(), {"-readpass", passwordFile});
    if (!sign.description.empty()) args.insert(args.end(), {"-n", sign.description});
    if (!sign.url.empty()) args.insert(args.end(), {"-i", sign.url});
    if (!sign.timestamp.empty()) args.insert(args.end(), {"-t", sign.timestamp});
    // -in and -out go last, after the optional fields.
    args.insert(args.end(), {"-in", in, "-out", out});
    std::string output;
    bool missing = false;
    int code = RunProgram(args, &output, &missing);
    // A -1 code with missing set means the program could not be started, told apart from
    // osslsigncode itself failing.
    if (code == -1 && missing) {
        *why = "osslsigncode is not installed (Debian: apt-get install osslsigncode)";
        return false;
    }
    if (code != 0) {
        *why = "osslsigncode: " + Hide(Condensed(output), sign.password);
        return false;
    }
    return true;
}

}  // namespace

bool SignFile(const SigningSettings& sign, const std::string& in, const std::string& out, std::string* why) {
    std::error_code error;
    // Earlier output is removed first, so a leftover file cannot satisfy the existence check in
    // SignWithCommand; removal errors are ignored.
    fs::remove(out, error);
    if (!sign.command.empty()) return SignWithCommand(sign, in, out, why);
    // The folder is made only for the certificate route and removed afterwards whatever the
    // result.
    std::string folder = MakePrivateFolder();
    if (folder.empty()) {
        *why = "cannot make a private temporary folder for the password";
        return false;
    }
    bool ok = SignWithCertificate(sign, in, out, folder, why);
    RemovePrivateFolder(folder);
    return ok;
}

bool SignImage(const SigningSettings& sign, const std::string& name, std::vector<uint8_t>* image,
               std::string* why) {
    std::string folder = MakePrivateFolder();
    if (folder.empty()) {
        *why = "cannot make a temporary folder";
        return false;
    }
    // The signer sees the given name; the signed copy goes beside it with a signed- prefix.
    std::string in = folder + "/" + name, out = folder + "/signed-" + name;
    FILE* file = fopen(in.c_str(), "wb");
    // Success needs every byte written and fclose to report no error, since buffered data can fail
    // only on close.
    bool ok = file && fwrite(image->data(), 1, image->size(), file) == image->size();
    if (file && fclose(file) != 0) ok = false;
    if (!ok)
        *why = "cannot be written into a temporary folder";
    else
        ok = SignFile(sign, in, out, why) && ReadWholeFile(out, image, why);
    RemovePrivateFolder(folder);
    return ok;
}
