/*
 * Checks the password-protected backup format from its building blocks upwards: base64 and UTF-8
 * strictness, key derivation against reference vectors, then whole containers. Most container
 * tests seal a text with encrypt, parse the result as JSON, change or inspect single fields and
 * pass the dumped text back to decrypt. The type of the error, and for damaged shapes its message,
 * shows which check stopped the container. One test opens a container with OpenSSL alone, which
 * pins the byte layout independently of decrypt.
 */
#include "app/data/backup/backup_container.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <functional>
#include <string>
#include <vector>

#include "app/data/backup/backup_errors.h"
#include "app/data/backup/base64.h"
#include "app/data/backup/utf8.h"
#include "engine/base/errors.h"

namespace kestrova::app {
namespace {

using engine::FormatError;
using engine::Json;

// Writes the high four bits first, so byte 0x9d becomes "9d". The bytes are unsigned, which keeps
// the shifted value within 0 to 15 as an index into the digits.
std::string hex(const unsigned char* bytes, size_t size) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string text;
  for (size_t i = 0; i < size; ++i) {
    text.push_back(digits[bytes[i] >> 4]);
    text.push_back(digits[bytes[i] & 15]);
  }
  return text;
}

// A document with text beyond ASCII, as a backup file holds it.
const std::string backupText = "{\n  \"plans\": [\n    {\n      \"name\": \"Überschuss 2031 — 退休\"\n    }\n  ]\n}";

TEST(Base64Test, EncodesAndDecodesTheRfcVectorsAndRefusesAnythingLoose) {
  // RFC 4648, section 10.
  const std::vector<std::pair<std::string, std::string>> vectors = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
  };
  for (const auto& [bytes, text] : vectors) {
    EXPECT_EQ(base64::encode(bytes), text);
    EXPECT_EQ(base64::decode(text), bytes);
  }
  // The bits of fb ff split into 62, 63 and 60, which covers the two characters where the
  // alphabets differ: + and / against - and _. The URL form also drops the padding.
  EXPECT_EQ(base64::encode("\xfb\xff"), "+/8=");
  EXPECT_EQ(base64::encodeUrl("\xfb\xff"), "-_8");

  // "Zh==" and "Zm9=" have the right length and alphabet but leave non-zero bits after the last
  // whole byte. A lenient decoder would read "Zh==" as "f", the same as "Zg==", so one value would
  // have two spellings.
  for (const char* loose : {"Zg", "Zg=", "Zm9v\n", "Zm-v", "Z===", "Zh==", "Zm9=", "Zg==Zg==", "=Zg=", "===="}) {
    SCOPED_TRACE(loose);
    EXPECT_THROW(base64::decode(loose), FormatError);
  }
}

TEST(Utf8Test, AcceptsWellFormedTextOnly) {
  EXPECT_NO_THROW(requireValidUtf8(backupText));
  EXPECT_NO_THROW(requireValidUtf8("\xf4\x8f\xbf\xbf"));  // U+10FFFF
  // The overlong forms c0 af and e0 80 af both spell "/", which has the one-byte form 2f. ed a0 80
  // would be U+D800, a surrogate, and f4 90 80 80 would be U+110000, one past the last code point
  // accepted above.
  const std::vector<std::pair<std::string, std::string>> malformed = {
      {"lone continuation", "a\x80"},           {"cut sequence", "\xe2\x82"},  {"overlong slash", "\xc0\xaf"},
      {"overlong three bytes", "\xe0\x80\xaf"}, {"surrogate", "\xed\xa0\x80"}, {"past U+10FFFF", "\xf4\x90\x80\x80"},
      {"bad continuation", "\xe2\x28\xa1"},
  };
  for (const auto& [name, bytes] : malformed) {
    SCOPED_TRACE(name);
    EXPECT_THROW(requireValidUtf8(bytes), FormatError);
  }
}

TEST(BackupContainerTest, DerivesTheReferenceArgon2idKeys) {
  // Reference vectors of the Argon2 authors' implementation (version 0x13, no secret, no data).
  const SecretBytes oneLane = backupcontainer::deriveKey("password", {256, 2, 1}, "somesalt");
  EXPECT_EQ(hex(oneLane.data(), oneLane.size()), "9dfeb910e80bad0311fee20f9c0e2b12c17987b4cac90c2ef54d5b3021c68bfe");
  const SecretBytes twoLanes = backupcontainer::deriveKey("password", {256, 2, 2}, "somesalt");
  EXPECT_EQ(hex(twoLanes.data(), twoLanes.size()), "6d093c501fd5999645e0ea3bf620d7b8be7fd2db59c20d9fff9539da2bf57037");
}

TEST(BackupContainerTest, RoundTripsByteForByteWithFreshSaltAndNonce) {
  const std::string first = backupcontainer::encrypt(backupText, "correct horse");
  const std::string second = backupcontainer::encrypt(backupText, "correct horse");
  // Text and password are equal, so only the fresh salt and nonce can make the two containers
  // differ. A nonce repeated under one key would break the protection that GCM gives.
  EXPECT_NE(first, second);
  EXPECT_EQ(backupcontainer::decrypt(first, "correct horse"), backupText);
  EXPECT_EQ(backupcontainer::decrypt(second, "correct horse"), backupText);

  // One compact line, keys in their order, the new container's costs.
  EXPECT_EQ(first.find('\n'), std::string::npos);
  // The backup text itself is full of spaces and line breaks, but it appears here only as base64,
  // so a space could come only from the JSON formatting.
  EXPECT_EQ(first.find(' '), std::string::npos);
  const Json container = Json::parse(first);
  std::vector<std::string> keys;
  for (const auto& [key, value] : container.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"format", "version", "kdf", "cipher", "ciphertext", "mac"}));
  // Comparing the dumped text rather than single values also fixes the order of the keys and the
  // integer form of the costs.
  EXPECT_EQ(container["kdf"].dump(), R"({"name":"argon2id","memoryKiB":19456,"iterations":2,"parallelism":1,"salt":")" +
                                         container["kdf"]["salt"].get<std::string>() + "\"}");
  // GCM does not pad, so the ciphertext is exactly as long as the text; the tag is kept apart in
  // "mac".
  EXPECT_EQ(base64::decode(container["ciphertext"].get<std::string>()).size(), backupText.size());
}

TEST(BackupContainerTest, TheCompactHeaderIsTheAssociatedData) {
  const Json container = Json::parse(backupcontainer::encrypt(backupText, "pw"));
  const std::string salt = base64::decode(container["kdf"]["salt"].get<std::string>());
  const std::string nonce = base64::decode(container["cipher"]["nonce"].get<std::string>());
  std::string tag = base64::decode(container["mac"].get<std::string>());
  const std::string ciphertext = base64::decode(container["ciphertext"].get<std::string>());
  // Spelled out by hand instead of calling header(), so a change of key order, spacing or number
  // form there fails this test. Such a change would also stop existing containers from opening.
  // Salt and nonce enter in their base64 form, while the key derivation and the cipher take the
  // decoded bytes.
  const std::string header = R"({"format":"kestrova-encrypted-backup","version":1,"kdf":{"name":"argon2id",)"
                             R"("memoryKiB":19456,"iterations":2,"parallelism":1,"salt":")" +
                             container["kdf"]["salt"].get<std::string>() +
                             R"("},"cipher":{"name":"aes-256-gcm",)"
                             R"("nonce":")" +
                             container["cipher"]["nonce"].get<std::string>() + R"("}})";
  const SecretBytes key = backupcontainer::deriveKey("pw", {}, salt);

  // Opened here with OpenSSL directly.
  EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
  // Only the cipher is chosen here; the nonce length has to be set before the key and nonce are
  // given in the second call.
  ASSERT_EQ(EVP_DecryptInit_ex(context, EVP_aes_256_gcm(), nullptr, nullptr, nullptr), 1);
  ASSERT_EQ(EVP_CIPHER_CTX_ctrl(context, EVP_CTRL_GCM_SET_IVLEN, 12, nullptr), 1);
  ASSERT_EQ(
      EVP_DecryptInit_ex(context, nullptr, nullptr, key.data(), reinterpret_cast<const unsigned char*>(nonce.data())),
      1);
  int length = 0;
  // A null output buffer marks the input as associated data: it is authenticated but yields no
  // plaintext. It has to go in before the ciphertext.
  ASSERT_EQ(EVP_DecryptUpdate(context, nullptr, &length, reinterpret_cast<const unsigned char*>(header.data()),
                              static_cast<int>(header.size())),
            1);
  std::string plaintext(ciphertext.size(), '\0');
  ASSERT_EQ(
      EVP_DecryptUpdate(context, reinterpret_cast<unsigned char*>(plaintext.data()), &length,
                        reinterpret_cast<const unsigned char*>(ciphertext.data()), static_cast<int>(ciphertext.size())),
      1);
  // The expected tag must be set before the final call, which returns 1 only if the tag matches
  // the header and the ciphertext. The plaintext written by the update above is unverified until
  // then.
  ASSERT_EQ(EVP_CIPHER_CTX_ctrl(context, EVP_CTRL_GCM_SET_TAG, 16, tag.data()), 1);
  EXPECT_EQ(EVP_DecryptFinal_ex(context, reinterpret_cast<unsigned char*>(plaintext.data()) + length, &length), 1);
  EVP_CIPHER_CTX_free(context);
  EXPECT_EQ(plaintext, backupText);
}

TEST(BackupContainerTest, AWrongPasswordOrAnAlteredFileFailsTheTag) {
  const std::string text = backupcontainer::encrypt(backupText, "right");
  EXPECT_THROW(backupcontainer::decrypt(text, "wrong"), WrongBackupPassword);
  // An empty password is not a special case: a key is derived from it as from any other, and the
  // tag fails.
  EXPECT_THROW(backupcontainer::decrypt(text, ""), WrongBackupPassword);

  // Each alteration keeps the container well formed and within the limits, so it gets past the
  // earlier checks and only the tag can refuse it. Changed costs alter both the derived key and
  // the associated data.
  const std::vector<std::pair<std::string, std::function<void(Json&)>>> alterations = {
      {"memory within the limits", [](Json& c) { c["kdf"]["memoryKiB"] = 20000; }},
      {"one pass more", [](Json& c) { c["kdf"]["iterations"] = 3; }},
      {"one ciphertext byte",
       [](Json& c) {
         std::string bytes = base64::decode(c["ciphertext"].get<std::string>());
         bytes[0] = static_cast<char>(bytes[0] ^ 1);
         c["ciphertext"] = base64::encode(bytes);
       }},
      {"one tag byte",
       [](Json& c) {
         std::string bytes = base64::decode(c["mac"].get<std::string>());
         // Flips the top bit of the last of the 16 tag bytes, which a comparison of a shortened
         // tag would miss.
         bytes[15] = static_cast<char>(bytes[15] ^ 0x80);
         c["mac"] = base64::encode(bytes);
       }},
  };
  for (const auto& [name, alter] : alterations) {
    SCOPED_TRACE(name);
    // Parsed afresh for every case, so that alterations do not add up.
    Json container = Json::parse(text);
    alter(container);
    EXPECT_THROW(backupcontainer::decrypt(container.dump(), "right"), WrongBackupPassword);
  }
}

TEST(BackupContainerTest, RefusesContainersOfAnotherShapeOrBeyondTheLimits) {
  // A well-formed container of a tiny text, under the lowest costs the reader accepts.
  const Json valid = Json::parse(backupcontainer::encrypt("{}", "pw"));
  const std::string notContainer = "Not a password-protected backup.";
  const std::string unsupported = "Unsupported backup encryption settings.";
  const std::string malformed = "Malformed encrypted backup.";
  // Each case damages one field, and the message tells the kind of refusal: a wrong name, type or
  // missing field is no container, a cost out of range is unsupported, and a decoded salt, nonce
  // or tag of the wrong length is malformed. 19456.0 equals a valid cost but is written as a
  // decimal number, so it fails by type. 18446744073709551615 is an integer too large for int64
  // and must still count as out of range.
  const std::vector<std::tuple<std::string, std::function<void(Json&)>, std::string>> cases = {
      {"other format", [](Json& c) { c["format"] = "kestrova-backup"; }, notContainer},
      {"version 2", [](Json& c) { c["version"] = 2; }, notContainer},
      {"version as text", [](Json& c) { c["version"] = "1"; }, notContainer},
      {"argon2i", [](Json& c) { c["kdf"]["name"] = "argon2i"; }, notContainer},
      {"memory with a decimal point", [](Json& c) { c["kdf"]["memoryKiB"] = 19456.0; }, notContainer},
      {"no salt", [](Json& c) { c["kdf"].erase("salt"); }, notContainer},
      {"chacha", [](Json& c) { c["cipher"]["name"] = "chacha20-poly1305"; }, notContainer},
      {"cipher a list", [](Json& c) { c["cipher"] = Json::array(); }, notContainer},
      {"mac a number", [](Json& c) { c["mac"] = 16; }, notContainer},
      {"11 passes", [](Json& c) { c["kdf"]["iterations"] = 11; }, unsupported},
      {"no pass", [](Json& c) { c["kdf"]["iterations"] = 0; }, unsupported},
      {"8191 KiB", [](Json& c) { c["kdf"]["memoryKiB"] = 8191; }, unsupported},
      {"262145 KiB", [](Json& c) { c["kdf"]["memoryKiB"] = 262145; }, unsupported},
      {"5 lanes", [](Json& c) { c["kdf"]["parallelism"] = 5; }, unsupported},
      {"memory past int64", [](Json& c) { c["kdf"]["memoryKiB"] = 18446744073709551615ULL; }, unsupported},
      {"16-byte nonce", [](Json& c) { c["cipher"]["nonce"] = base64::encode(std::string(16, 'n')); }, malformed},
      {"15-byte salt", [](Json& c) { c["kdf"]["salt"] = base64::encode(std::string(15, 's')); }, malformed},
      {"12-byte mac", [](Json& c) { c["mac"] = base64::encode(std::string(12, 'm')); }, malformed},
      {"nonce not base64", [](Json& c) { c["cipher"]["nonce"] = "not base64!"; }, "Invalid base64 text."},
  };
  for (const auto& [name, damage, message] : cases) {
    SCOPED_TRACE(name);
    Json container = valid;
    damage(container);
    try {
      backupcontainer::decrypt(container.dump(), "pw");
      // Reached only if decrypt returns. An exception other than FormatError is not caught here
      // and fails the test as well.
      ADD_FAILURE() << "decrypted a damaged container";
    } catch (const FormatError& error) {
      EXPECT_EQ(std::string(error.what()), message);
    }
  }
  // The first text is cut off and fails in the parser; the second is valid JSON but not an object.
  EXPECT_THROW(backupcontainer::decrypt("[1, 2", "pw"), FormatError);
  EXPECT_THROW(backupcontainer::decrypt("[]", "pw"), FormatError);
}

TEST(BackupContainerTest, TooLargeTextFailsBeforeItIsParsed) {
  // Not JSON at all: only the size can fail it first.
  const std::string huge(67'108'865, '{');
  try {
    backupcontainer::decrypt(huge, "pw");
    ADD_FAILURE();
  } catch (const FormatError& error) {
    // The parser would throw FormatError too, so the message is what proves that the size was
    // checked first.
    EXPECT_STREQ(error.what(), "Backup file is too large.");
  }
}

TEST(BackupContainerTest, RecognisesContainersByTheirFormatField) {
  const std::string container = backupcontainer::encrypt("{}", "pw");
  EXPECT_TRUE(backupcontainer::isEncrypted(container));
  // The first four texts contain the format name and so get past the substring test; parsing must
  // then find it as the string value of the top-level "format". The last one is already turned
  // away by the substring test.
  const std::vector<std::pair<std::string, std::string>> plain = {
      {"a plan named after the format", R"({"plans": [{"plan": {"name": "kestrova-encrypted-backup"}}]})"},
      {"not JSON", "kestrova-encrypted-backup"},
      {"a list", R"(["kestrova-encrypted-backup"])"},
      {"format of another kind", R"({"format": ["kestrova-encrypted-backup"]})"},
      {"no format name at all", R"({"format": "other"})"},
  };
  for (const auto& [name, text] : plain) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(backupcontainer::isEncrypted(text));
  }
  // Past the size limit it is no container, whatever it holds.
  std::string padded = container;
  // Trailing spaces are valid JSON whitespace, so the text would still parse as a container; only
  // its size makes the answer false.
  padded.append(67'108'864, ' ');
  EXPECT_FALSE(backupcontainer::isEncrypted(padded));
}

}  // namespace
}  // namespace kestrova::app
