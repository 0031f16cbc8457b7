/*
 * Wraps a text in a password-protected JSON container and opens it again. Encryption draws a salt
 * and a nonce, derives a key with Argon2id and seals the text with AES-256-GCM. The header that
 * records these settings is the associated data, so the tag covers it too. Decryption checks size,
 * shape, parameter limits and field lengths before it derives the key, then rebuilds the header
 * and opens the ciphertext. Both directions depend on header() giving the same bytes for the same
 * values.
 */
#include "app/data/backup/backup_container.h"

#include <argon2.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <limits>
#include <memory>
#include <optional>

#include "app/data/backup/backup_errors.h"
#include "app/data/backup/backup_limits.h"
#include "app/data/backup/base64.h"
#include "app/data/backup/utf8.h"
#include "engine/base/errors.h"
#include "engine/base/json_document.h"
#include "engine/base/json_read.h"

namespace kestrova::app::backupcontainer {

using engine::FormatError;
using engine::Json;

namespace {

// Sizes in raw bytes, before Base64. The 32 key bytes are the 256 bits that AES-256 needs. decrypt
// insists on the other three, so changing one makes existing containers fail its length check.
constexpr size_t saltBytes = 16;
constexpr size_t nonceBytes = 12;
constexpr size_t tagBytes = 16;
constexpr size_t keyBytes = 32;

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

[[noreturn]] void cipherFailed() {
  throw engine::StateError("The backup cipher failed.");
}

void check(int result) {
  // The EVP calls used here report success as 1, so comparing with 1 catches both zero and
  // negative results.
  if (result != 1) cipherFailed();
}

std::string randomBytes(size_t count) {
  std::string bytes(count, '\0');
  if (RAND_bytes(reinterpret_cast<unsigned char*>(bytes.data()), static_cast<int>(count)) != 1) {
    throw engine::StateError("No secure random bytes are available.");
  }
  return bytes;
}

const unsigned char* bytesOf(std::string_view text) {
  return reinterpret_cast<const unsigned char*>(text.data());
}

int intSize(size_t size) {
  // Texts are bounded by the backup size limit, far below INT_MAX.
  if (size > static_cast<size_t>(std::numeric_limits<int>::max())) cipherFailed();
  return static_cast<int>(size);
}

CipherContext newContext() {
  CipherContext context(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
  if (!context) cipherFailed();
  return context;
}

// Starts AES-256-GCM with a 12-byte nonce and feeds the associated data.
void begin(EVP_CIPHER_CTX* context, bool encrypting, const SecretBytes& key, std::string_view nonce,
           std::string_view associatedData) {
  const auto init = encrypting ? EVP_EncryptInit_ex : EVP_DecryptInit_ex;
  const auto update = encrypting ? EVP_EncryptUpdate : EVP_DecryptUpdate;
  // Set up in two steps, because the nonce length can be set only once the GCM cipher is chosen,
  // and it must be set before the nonce is handed over.
  check(init(context, EVP_aes_256_gcm(), nullptr, nullptr, nullptr));
  check(EVP_CIPHER_CTX_ctrl(context, EVP_CTRL_GCM_SET_IVLEN, intSize(nonce.size()), nullptr));
  check(init(context, nullptr, nullptr, key.data(), bytesOf(nonce)));
  int written = 0;
  // A null output buffer tells GCM that the input is associated data: covered by the tag but not
  // encrypted. It has to be fed before any of the text.
  check(update(context, nullptr, &written, bytesOf(associatedData), intSize(associatedData.size())));
}

struct Sealed {
  std::string ciphertext;
  std::string tag;
};

Sealed seal(std::string_view plaintext, const SecretBytes& key, std::string_view nonce,
            std::string_view associatedData) {
  CipherContext context = newContext();
  begin(context.get(), true, key, nonce, associatedData);
  // GCM adds no padding, so the ciphertext is as long as the plaintext and the final call writes
  // no further bytes; a 100-byte text needs exactly 100 bytes here.
  Sealed sealed{std::string(plaintext.size(), '\0'), std::string(tagBytes, '\0')};
  int written = 0;
  auto* out = reinterpret_cast<unsigned char*>(sealed.ciphertext.data());
  check(EVP_EncryptUpdate(context.get(), out, &written, bytesOf(plaintext), intSize(plaintext.size())));
  int last = 0;
  check(EVP_EncryptFinal_ex(context.get(), out + written, &last));
  // The tag can be fetched only after the final call has completed it.
  check(EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, static_cast<int>(tagBytes), sealed.tag.data()));
  return sealed;
}

std::string open(std::string_view ciphertext, std::string_view tag, const SecretBytes& key, std::string_view nonce,
                 std::string_view associatedData) {
  CipherContext context = newContext();
  begin(context.get(), false, key, nonce, associatedData);
  std::string plaintext(ciphertext.size(), '\0');
  int written = 0;
  auto* out = reinterpret_cast<unsigned char*>(plaintext.data());
  check(EVP_DecryptUpdate(context.get(), out, &written, bytesOf(ciphertext), intSize(ciphertext.size())));
  // The control call wants a pointer to mutable data, hence the copy. It reads tagBytes bytes from
  // it, so the tag must have that length, which decrypt checks beforehand.
  std::string tagCopy(tag);
  check(EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, static_cast<int>(tagBytes), tagCopy.data()));
  int last = 0;
  // This call compares the tag. A wrong password fails here, and so does a changed ciphertext,
  // header or tag; GCM cannot tell these apart, so they share one error. Until it succeeds the
  // plaintext is unverified and must not leave this function.
  if (EVP_DecryptFinal_ex(context.get(), out + written, &last) != 1) throw WrongBackupPassword();
  return plaintext;
}

[[noreturn]] void notAContainer() {
  throw FormatError("Not a password-protected backup.");
}

const Json& member(const Json& object, std::string_view key) {
  const Json* value = engine::jsonread::find(object, key);
  if (value == nullptr) notAContainer();
  return *value;
}

std::string textMember(const Json& object, std::string_view key) {
  const Json& value = member(object, key);
  if (!value.is_string()) notAContainer();
  return value.get<std::string>();
}

void requireText(const Json& object, std::string_view key, std::string_view expected) {
  if (textMember(object, key) != expected) notAContainer();
}

// Only integers count: 19456.0 is refused.
int64_t integerMember(const Json& object, std::string_view key) {
  const Json& value = member(object, key);
  if (!value.is_number_integer()) notAContainer();
  // Unsigned values are handled apart because they can exceed int64: 9223372036854775808 comes
  // back as 9223372036854775807 instead of turning negative.
  if (value.is_number_unsigned()) {
    const auto number = value.get<uint64_t>();
    // Past int64 is out of every limit; the limit check reports it.
    return number > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) ? std::numeric_limits<int64_t>::max()
                                                                               : static_cast<int64_t>(number);
  }
  return value.get<int64_t>();
}

const Json& objectMember(const Json& object, std::string_view key) {
  const Json& value = member(object, key);
  if (!value.is_object()) notAContainer();
  return value;
}

// The fields of a container whose shape is right, before any limit is checked.
struct ContainerFields {
  BackupKdfParameters parameters;
  // These four are still Base64 text; decrypt decodes them once the parameters have passed their
  // limits.
  std::string salt;
  std::string nonce;
  std::string ciphertext;
  std::string mac;
};

ContainerFields readShape(const Json& container) {
  if (!container.is_object()) notAContainer();
  requireText(container, "format", formatName);
  if (integerMember(container, "version") != 1) notAContainer();
  const Json& kdf = objectMember(container, "kdf");
  requireText(kdf, "name", "argon2id");
  ContainerFields fields;
  fields.parameters = {.memoryKiB = integerMember(kdf, "memoryKiB"),
                       .iterations = integerMember(kdf, "iterations"),
                       .parallelism = integerMember(kdf, "parallelism")};
  fields.salt = textMember(kdf, "salt");
  const Json& cipher = objectMember(container, "cipher");
  requireText(cipher, "name", "aes-256-gcm");
  fields.nonce = textMember(cipher, "nonce");
  fields.ciphertext = textMember(container, "ciphertext");
  fields.mac = textMember(container, "mac");
  return fields;
}

}  // namespace

// The dump of this object is the associated data, so any change to its keys, their order or their
// values makes existing containers fail the tag check. Salt and nonce come in as raw bytes and are
// encoded here.
Json header(const BackupKdfParameters& parameters, std::string_view salt, std::string_view nonce) {
  Json kdf = Json::object();
  kdf["name"] = "argon2id";
  kdf["memoryKiB"] = parameters.memoryKiB;
  kdf["iterations"] = parameters.iterations;
  kdf["parallelism"] = parameters.parallelism;
  kdf["salt"] = base64::encode(salt);
  Json cipher = Json::object();
  cipher["name"] = "aes-256-gcm";
  cipher["nonce"] = base64::encode(nonce);
  Json json = Json::object();
  json["format"] = formatName;
  json["version"] = 1;
  json["kdf"] = std::move(kdf);
  json["cipher"] = std::move(cipher);
  return json;
}

// The casts narrow the parameters to 32 bits, so they must be in range already: decrypt checks
// withinLimits first and encrypt uses the defaults. The same password, parameters and salt give
// the same key, which is how decrypt recovers it.
SecretBytes deriveKey(std::string_view password, const BackupKdfParameters& parameters, std::string_view salt) {
  SecretBytes key(keyBytes);
  const int result =
      argon2id_hash_raw(static_cast<uint32_t>(parameters.iterations), static_cast<uint32_t>(parameters.memoryKiB),
                        static_cast<uint32_t>(parameters.parallelism), password.data(), password.size(), salt.data(),
                        salt.size(), key.data(), key.size());
  if (result != ARGON2_OK) {
    throw engine::StateError(std::string("The backup key could not be derived: ") + argon2_error_message(result));
  }
  return key;
}

std::string encrypt(std::string_view text, std::string_view password) {
  // Salt and nonce are drawn anew for each call, so the same text and password give a different
  // container each time. GCM must not meet the same nonce twice under one key.
  const std::string salt = randomBytes(saltBytes);
  const std::string nonce = randomBytes(nonceBytes);
  const BackupKdfParameters parameters;
  Json container = header(parameters, salt, nonce);
  // Dumped before ciphertext and mac are added, since decrypt rebuilds the header without them;
  // taken any later, the associated data would not match.
  const std::string associatedData = container.dump();
  const SecretBytes key = deriveKey(password, parameters, salt);
  const Sealed sealed = seal(text, key, nonce, associatedData);
  container["ciphertext"] = base64::encode(sealed.ciphertext);
  container["mac"] = base64::encode(sealed.tag);
  return container.dump();
}

std::string decrypt(std::string_view container, std::string_view password) {
  // Measured before parsing, so an oversized input costs no parse.
  if (static_cast<int64_t>(container.size()) > maxBackupFileBytes) throw FormatError("Backup file is too large.");
  // The parsed document is a temporary that lasts until readShape has returned. That is long
  // enough, because the fields are copies and not references into it.
  const ContainerFields fields = readShape(engine::parseJsonDocument(container));
  // Must precede deriveKey: memory and iterations come from the container and would otherwise set
  // the cost of the derivation.
  if (!fields.parameters.withinLimits()) throw FormatError("Unsupported backup encryption settings.");
  const std::string salt = base64::decode(fields.salt);
  const std::string nonce = base64::decode(fields.nonce);
  const std::string tag = base64::decode(fields.mac);
  // Lengths count decoded bytes: a 12-byte nonce is 16 Base64 characters in the container.
  if (salt.size() != saltBytes || nonce.size() != nonceBytes || tag.size() != tagBytes) {
    throw FormatError("Malformed encrypted backup.");
  }
  // Rebuilt from the parsed values and not cut from the input, so reindenting a container does not
  // matter, while an altered iteration count changes these bytes.
  const std::string associatedData = header(fields.parameters, salt, nonce).dump();
  const SecretBytes key = deriveKey(password, fields.parameters, salt);
  std::string plaintext = open(base64::decode(fields.ciphertext), tag, key, nonce, associatedData);
  // The tag has matched by now, so a failure here does not mean a wrong password.
  requireValidUtf8(plaintext);
  return plaintext;
}

bool isEncrypted(std::string_view text) {
  // A cheap search that spares the parse for texts without the name. A hit proves nothing yet, as
  // a plain backup may contain the name inside some string; the top-level field decides below.
  if (text.find(formatName) == std::string_view::npos) return false;
  if (static_cast<int64_t>(text.size()) > maxBackupFileBytes) return false;
  Json document;
  try {
    document = engine::parseJsonDocument(text);
  } catch (const FormatError&) {
    return false;
  }
  // Just the format name is compared. A container with another version or without its kdf still
  // counts as encrypted, and decrypt then reports the problem.
  const Json* format = engine::jsonread::find(document, "format");
  return format != nullptr && format->is_string() && format->get_ref<const std::string&>() == formatName;
}

}  // namespace kestrova::app::backupcontainer
