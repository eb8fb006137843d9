// `[setup] sign`: how the uninstaller image and the setup file are signed.
#include <cstdlib>

#include "builder/file_sources.h"
#include "builder/project_tables.h"

namespace project_reading {

// Reads the optional sign table, which takes one of two shapes: a command template, or a PKCS#12
// certificate for osslsigncode with a password and optional extras. An absent key leaves `sign` as
// it was.
void ReadSigning(Context& ctx, const toml::table& setupTable, SigningSettings* sign) {
    const toml::node* node = Find(setupTable, "sign");
    if (!node) return;
    const toml::table* table = node->as_table();
    if (!table) {
        Error(ctx, node->source(),
              "'sign' must be a table: { pkcs12 = \"cert.pfx\", password_env = \"NAME\" } or { command = "
              "\"... {in} ... {out}\" }");
        return;
    }
    // Unknown keys are reported and reading goes on, so a typo and a missing certificate both show
    // up in one run.
    CheckKeys(ctx, *table,
              {"pkcs12", "password_env", "password_file", "timestamp", "description", "url", "command"},
              "'sign'");
    // Set before any of the checks below, so any table-shaped value leaves `enabled` true,
    // whatever errors follow.
    sign->enabled = true;
    sign->at = Location(node->source());
    const toml::node* command = Find(*table, "command");
    const toml::node* pkcs12 = Find(*table, "pkcs12");
    // The command shape wins. Both placeholders must appear, so "signtool sign {in}" is reported
    // for lacking {out}. Each certificate key given next to a command is an error at that key
    // rather than being silently ignored.
    if (command) {
        if (GetString(ctx, *table, "command", &sign->command) &&
            (sign->command.find("{in}") == std::string::npos ||
             sign->command.find("{out}") == std::string::npos))
            Error(ctx, command->source(),
                  "the signing command must name the file to sign as {in} and the signed file as {out}");
        for (const char* other :
             {"pkcs12", "password_env", "password_file", "timestamp", "description", "url"})
            if (const toml::node* given = Find(*table, other))
                Error(ctx, given->source(),
                      std::string("'") + other + "' is for osslsigncode; a signing command brings its own");
        return;
    }
    // With neither shape given, one error is reported at the sign table itself.
    if (!pkcs12) {
        Error(ctx, node->source(),
              "'sign' needs 'pkcs12' (a certificate for osslsigncode) or 'command' (a signing command)");
        return;
    }
    // `given` is reused below for password_file once the certificate's message no longer needs it.
    std::string given;
    if (GetString(ctx, *table, "pkcs12", &given)) {
        sign->pkcs12 = Resolve(ctx, given);
        std::string why = NotARegularFile(sign->pkcs12);
        if (!why.empty()) Error(ctx, pkcs12->source(), "certificate '" + given + "' " + why);
    }
    const toml::node* env = Find(*table, "password_env");
    const toml::node* file = Find(*table, "password_file");
    // Both password keys are reported here, yet both are still read below, so each can also report
    // its own fault.
    if (env && file) Error(ctx, file->source(), "give the password once: 'password_env' or 'password_file'");
    std::string name;
    if (env && GetString(ctx, *table, "password_env", &name)) {
        // The password comes from the builder's environment at read time; the project file holds
        // only the variable's name.
        const char* value = std::getenv(name.c_str());
        if (!value)
            Error(ctx, env->source(),
                  "environment variable '" + name +
                      "' (the certificate's password) is not set; export it before building, or use "
                      "'password_file'");
        else
            sign->password = value;
    }
    if (file && GetString(ctx, *table, "password_file", &given)) {
        sign->passwordFile = Resolve(ctx, given);
        std::string why = NotARegularFile(sign->passwordFile);
        if (!why.empty()) Error(ctx, file->source(), "password file '" + given + "' " + why);
    }
    // Optional extras; an absent key leaves its field as it was.
    GetString(ctx, *table, "timestamp", &sign->timestamp);
    GetString(ctx, *table, "description", &sign->description);
    GetString(ctx, *table, "url", &sign->url);
}

}  // namespace project_reading
