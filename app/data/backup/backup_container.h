#pragma once

#include <string>
#include <string_view>

#include "app/data/backup/backup_kdf_parameters.h"
#include "app/data/backup/secret_bytes.h"
#include "engine/base/json.h"

// A backup sealed with a password: one line of compact JSON that holds the Argon2id and
// AES-256-GCM parameters in clear and the backup text encrypted under a key derived from the
// password. The header (format, version, kdf, cipher) is the associated data of the
// encryption, so none of its values can change without the tag failing. These functions do the
// work on the calling thread; nothing is written anywhere and the password is never kept.
namespace kestrova::app::backupcontainer {

inline constexpr std::string_view formatName = "kestrova-encrypted-backup";

// The header object, with base64 of the salt and the nonce.
engine::Json header(const BackupKdfParameters& parameters, std::string_view salt, std::string_view nonce);

// The 32-byte Argon2id key of the password's UTF-8 bytes with `salt` and `parameters`.
SecretBytes deriveKey(std::string_view password, const BackupKdfParameters& parameters, std::string_view salt);

// A new container of `text`, with a fresh 16-byte salt and 12-byte nonce and the default costs.
std::string encrypt(std::string_view text, std::string_view password);

// The backup text of `container`. FormatError "Backup file is too large." past the size limit,
// the JSON parser's FormatError, "Not a password-protected backup.", "Unsupported backup
// encryption settings.", "Malformed encrypted backup.", the base64 and UTF-8 decoders' errors;
// WrongBackupPassword when the tag does not verify.
std::string decrypt(std::string_view container, std::string_view password);

// Whether `text` is a container: it must name the format (a cheap test done first), stay within
// the size limit and parse as an object whose "format" is the format name. Text that is not
// JSON is no container; other errors pass.
bool isEncrypted(std::string_view text);

}  // namespace kestrova::app::backupcontainer
