#pragma once

#include <openssl/bn.h>
#include <openssl/evp.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The arithmetic of the secure remote password exchange (SRP-6a) on OpenSSL big numbers. Byte
// strings are big-endian; "PAD" widens a number to the byte length of the modulus.
namespace kestrova::app::srp {

struct BignumFree {
  void operator()(BIGNUM* number) const { BN_clear_free(number); }
};
using Bignum = std::unique_ptr<BIGNUM, BignumFree>;
using Bytes = std::vector<unsigned char>;

// Hex digits, blanks allowed between groups; anything else throws an ArgumentError.
Bignum fromHex(std::string_view hex);
// Upper-case hex without leading zeros ("0" for zero).
std::string toHex(const BIGNUM& number);
Bignum fromBytes(const Bytes& bytes);
// The shortest big-endian bytes (none for zero).
Bytes toBytes(const BIGNUM& number);
Bytes bytesOf(std::string_view text);

// The modulus N, the generator g and the hash H of one exchange.
struct Group {
  Bignum modulus;
  Bignum generator;
  const EVP_MD* hash;

  // The 3072-bit group with generator 5 and SHA-256, which sign-in uses.
  static Group standard();

  Bytes pad(const BIGNUM& number) const;
  // H of the parts joined.
  Bytes hashOf(const std::vector<Bytes>& parts) const;
  Bignum hashNumber(const std::vector<Bytes>& parts) const;
  // (base ^ exponent) mod N.
  Bignum power(const BIGNUM& base, const BIGNUM& exponent) const;
};

// k = H(N | PAD(g)).
Bignum multiplier(const Group& group);
// u = H(PAD(A) | PAD(B)).
Bignum scrambler(const Group& group, const BIGNUM& clientPublic, const BIGNUM& serverPublic);
// x = H(s | H(I | ":" | P)).
Bignum privateKey(const Group& group, const Bytes& salt, std::string_view identity, std::string_view password);
// A = g^a.
Bignum clientPublic(const Group& group, const BIGNUM& clientSecret);
// A fresh 256-bit secret a.
Bignum randomSecret();
// S = (B - k * g^x) ^ (a + u * x); throws an ArgumentError when B mod N or u is zero.
Bignum clientPremaster(const Group& group, const BIGNUM& serverPublic, const BIGNUM& privateKey,
                       const BIGNUM& clientSecret, const BIGNUM& scrambler);
// M1 = H(H(N) xor H(g) | H(I) | s | A | B | H(S)), the proof that the client knows S.
Bytes sessionProof(const Group& group, std::string_view identity, const Bytes& salt, const BIGNUM& clientPublic,
                   const BIGNUM& serverPublic, const BIGNUM& premaster);

}  // namespace kestrova::app::srp
