/*
 * Carries out the client's side of the SRP exchange on OpenSSL numbers. A client draws a secret,
 * derives its public value from it, and once it has the salt and the server's value computes the
 * scrambler and the private key, then the premaster secret, then the proof. The modulus, generator
 * and hash come from one Group, so both ends must use equal groups to reach the same result.
 * Numbers are owned by unique pointers, and failed arithmetic becomes an exception.
 */
#include "app/services/account/srp.h"

#include <openssl/rand.h>

#include <algorithm>
#include <cctype>

#include "engine/base/errors.h"

namespace kestrova::app::srp {
namespace {

struct ContextFree {
  void operator()(BN_CTX* context) const { BN_CTX_free(context); }
};
using Context = std::unique_ptr<BN_CTX, ContextFree>;

Context newContext() {
  Context context(BN_CTX_new());
  if (!context) throw engine::StateError("Out of memory for big-number arithmetic");
  return context;
}

Bignum newNumber() {
  Bignum number(BN_new());
  if (!number) throw engine::StateError("Out of memory for big-number arithmetic");
  return number;
}

void check(int result) {
  // The OpenSSL functions passed through here return 1 on success.
  if (result != 1) throw engine::StateError("Big-number arithmetic failed");
}

Bytes concatenated(const std::vector<Bytes>& parts) {
  Bytes joined;
  for (const Bytes& part : parts) joined.insert(joined.end(), part.begin(), part.end());
  return joined;
}

}  // namespace

Bignum fromHex(std::string_view hex) {
  std::string digits;
  for (const char c : hex) {
    if (c == ' ' || c == '\n') continue;
    // This check also refuses a leading minus sign, which BN_hex2bn would accept.
    if (!std::isxdigit(static_cast<unsigned char>(c))) throw engine::ArgumentError("Not a hex number", "hex");
    digits.push_back(c);
  }
  if (digits.empty()) throw engine::ArgumentError("Not a hex number", "hex");
  BIGNUM* number = nullptr;
  // BN_hex2bn returns how many digits it read, so a smaller count means that the number was not
  // taken in full.
  if (BN_hex2bn(&number, digits.c_str()) != static_cast<int>(digits.size())) {
    BN_free(number);
    throw engine::ArgumentError("Not a hex number", "hex");
  }
  return Bignum(number);
}

std::string toHex(const BIGNUM& number) {
  char* text = BN_bn2hex(&number);
  if (!text) throw engine::StateError("Out of memory for big-number arithmetic");
  std::string hex(text);
  // OpenSSL allocated the text, so its own free function has to release it.
  OPENSSL_free(text);
  return hex;
}

Bignum fromBytes(const Bytes& bytes) {
  Bignum number(BN_bin2bn(bytes.data(), static_cast<int>(bytes.size()), nullptr));
  if (!number) throw engine::StateError("Out of memory for big-number arithmetic");
  return number;
}

Bytes toBytes(const BIGNUM& number) {
  Bytes bytes(static_cast<std::size_t>(BN_num_bytes(&number)));
  BN_bn2bin(&number, bytes.data());
  return bytes;
}

Bytes bytesOf(std::string_view text) {
  return Bytes(text.begin(), text.end());
}

Group Group::standard() {
  Bignum generator = newNumber();
  check(BN_set_word(generator.get(), 5));
  return {Bignum(BN_get_rfc3526_prime_3072(nullptr)), std::move(generator), EVP_sha256()};
}

Bytes Group::pad(const BIGNUM& number) const {
  Bytes bytes(static_cast<std::size_t>(BN_num_bytes(modulus.get())));
  // BN_bn2binpad fills the front with zero bytes and returns -1 if the number does not fit. With
  // the 3072-bit modulus the generator 5 becomes 383 zero bytes and then 05.
  if (BN_bn2binpad(&number, bytes.data(), static_cast<int>(bytes.size())) < 0) {
    throw engine::ArgumentError("The number is wider than the modulus", "number");
  }
  return bytes;
}

Bytes Group::hashOf(const std::vector<Bytes>& parts) const {
  const Bytes joined = concatenated(parts);
  // The digest size follows the group's hash: 32 bytes for SHA-256, 20 for SHA-1.
  Bytes digest(static_cast<std::size_t>(EVP_MD_get_size(hash)));
  unsigned int length = 0;
  check(EVP_Digest(joined.data(), joined.size(), digest.data(), &length, hash, nullptr));
  return digest;
}

Bignum Group::hashNumber(const std::vector<Bytes>& parts) const {
  return fromBytes(hashOf(parts));
}

Bignum Group::power(const BIGNUM& base, const BIGNUM& exponent) const {
  Context context = newContext();
  Bignum result = newNumber();
  check(BN_mod_exp(result.get(), &base, &exponent, modulus.get(), context.get()));
  return result;
}

Bignum multiplier(const Group& group) {
  // The modulus needs no padding, since its shortest form already has the full length.
  return group.hashNumber({toBytes(*group.modulus), group.pad(*group.generator)});
}

Bignum scrambler(const Group& group, const BIGNUM& clientPublic, const BIGNUM& serverPublic) {
  return group.hashNumber({group.pad(clientPublic), group.pad(serverPublic)});
}

Bignum privateKey(const Group& group, const Bytes& salt, std::string_view identity, std::string_view password) {
  const Bytes inner = group.hashOf({bytesOf(identity), bytesOf(":"), bytesOf(password)});
  return group.hashNumber({salt, inner});
}

Bignum clientPublic(const Group& group, const BIGNUM& clientSecret) {
  return group.power(*group.generator, clientSecret);
}

Bignum randomSecret() {
  Bignum secret = newNumber();
  check(BN_priv_rand(secret.get(), 256, BN_RAND_TOP_ANY, BN_RAND_BOTTOM_ANY));
  return secret;
}

Bignum clientPremaster(const Group& group, const BIGNUM& serverPublic, const BIGNUM& privateKey,
                       const BIGNUM& clientSecret, const BIGNUM& scrambler) {
  Context context = newContext();
  Bignum reduced = newNumber();
  // Reducing first means that N itself and its multiples are refused along with a plain zero.
  check(BN_nnmod(reduced.get(), &serverPublic, group.modulus.get(), context.get()));
  if (BN_is_zero(reduced.get())) throw engine::ArgumentError("The server's public value is zero", "serverPublic");
  if (BN_is_zero(&scrambler)) throw engine::ArgumentError("The scrambling value is zero", "scrambler");
  // base = B - k * g^x (mod N); exponent = a + u * x.
  const Bignum k = multiplier(group);
  const Bignum gx = group.power(*group.generator, privateKey);
  Bignum kgx = newNumber();
  check(BN_mod_mul(kgx.get(), k.get(), gx.get(), group.modulus.get(), context.get()));
  Bignum base = newNumber();
  // BN_mod_sub keeps the result between 0 and N - 1 even when the subtracted value is larger: with
  // N = 23, 5 - 9 gives 19.
  check(BN_mod_sub(base.get(), reduced.get(), kgx.get(), group.modulus.get(), context.get()));
  Bignum exponent = newNumber();
  // The exponent stays a plain integer. Reducing it modulo N would change the power, because
  // exponents do not repeat with period N.
  check(BN_mul(exponent.get(), &scrambler, &privateKey, context.get()));
  check(BN_add(exponent.get(), exponent.get(), &clientSecret));
  return group.power(*base, *exponent);
}

Bytes sessionProof(const Group& group, std::string_view identity, const Bytes& salt, const BIGNUM& clientPublic,
                   const BIGNUM& serverPublic, const BIGNUM& premaster) {
  Bytes mixed = group.hashOf({toBytes(*group.modulus)});
  const Bytes generatorHash = group.hashOf({toBytes(*group.generator)});
  // Both digests come from the same hash and so have equal length, which this form of transform
  // relies on.
  std::transform(mixed.begin(), mixed.end(), generatorHash.begin(), mixed.begin(),
                 [](unsigned char a, unsigned char b) { return static_cast<unsigned char>(a ^ b); });
  // The public values go in at their shortest length here, while scrambler pads them. The server
  // must do the same, or the proofs differ whenever a public value starts with a zero byte.
  return group.hashOf({mixed, group.hashOf({bytesOf(identity)}), salt, toBytes(clientPublic), toBytes(serverPublic),
                       group.hashOf({toBytes(premaster)})});
}

}  // namespace kestrova::app::srp
