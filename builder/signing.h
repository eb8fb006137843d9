// Signing the uninstaller image and the setup file with `[setup] sign`.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "builder/project.h"

// Signs the file `in` into the new file `out`: with osslsigncode and the certificate, the
// password handed over in a private file (never on a command line), or with the author's own
// command. False with `why`: one line, never holding the password.
bool SignFile(const SigningSettings& sign, const std::string& in, const std::string& out, std::string* why);

// Signs an image held in memory (`name` is the file name the signer sees).
bool SignImage(const SigningSettings& sign, const std::string& name, std::vector<uint8_t>* image,
               std::string* why);
