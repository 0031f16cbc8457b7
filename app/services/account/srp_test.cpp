/*
 * Checks the SRP arithmetic in three ways: against published vectors, in a whole exchange with
 * random secrets, and with inputs that must be refused. SrpServerSide plays the server, supplying
 * the verifier, the server's public value and its own premaster. The two sides share only the
 * group, the salt, the public values and the scrambler, so an equal premaster shows that the
 * client's formula matches the server's.
 */
#include "app/services/account/srp.h"

#include <gtest/gtest.h>

#include "app/services/account/fake_identity_service.h"
#include "engine/base/errors.h"

namespace kestrova::app::srp {
namespace {

// The 1024-bit group of RFC 5054 appendix A with SHA-1, as its appendix B test vectors use.
Group rfc5054Group() {
  // The joined literals have no blank between the rows, which does not matter because fromHex
  // skips blanks. The order is modulus, generator, hash.
  return {fromHex("EEAF0AB9 ADB38DD6 9C33F80A FA8FC5E8 60726187 75FF3C0B 9EA2314C"
                  "9C256576 D674DF74 96EA81D3 383B4813 D692C6E0 E0D5D8E2 50B98BE4"
                  "8E495C1D 6089DAD1 5DC7D7B4 6154D6B6 CE8EF4AD 69B15D49 82559B29"
                  "7BCF1885 C529F566 660E57EC 68EDBC3C 05726CC0 2FD4CBF4 976EAA9A"
                  "FD5138FE 8376435B 9FC61D2F C0EB06E3"),
          fromHex("2"), EVP_sha1()};
}

std::string plain(std::string_view grouped) {
  // Sends the published digits through the same parser and printer as the computed value, so
  // grouping cannot cause a mismatch.
  return toHex(*fromHex(grouped));
}

// RFC 5054 appendix B: I = "alice", P = "password123".
TEST(SrpTest, Rfc5054AppendixBVectors) {
  const Group group = rfc5054Group();
  // toBytes drops leading zero bytes. This salt starts with BE, so all 16 bytes survive.
  const Bytes salt = toBytes(*fromHex("BEB25379 D1A8581E B5A72767 3A2441EE"));
  const Bignum a = fromHex("60975527 035CF2AD 1989806F 0407210B C81EDC04 E2762A56 AFD529DD DA2D4393");
  const Bignum b = fromHex("E487CB59 D31AC550 471E81F0 0F6928E0 1DDA08E9 74A004F4 9E61F5D1 05284D20");
  const Bignum x = privateKey(group, salt, "alice", "password123");
  const Bignum v = testing::SrpServerSide::verifier(group, salt, "alice", "password123");
  const Bignum A = clientPublic(group, *a);
  const Bignum B = testing::SrpServerSide::serverPublic(group, *v, *b);
  // The scrambler needs both public values, so it can only follow A and B.
  const Bignum u = scrambler(group, *A, *B);
  const Bignum clientS = clientPremaster(group, *B, *x, *a, *u);
  const Bignum serverS = testing::SrpServerSide::premaster(group, *A, *v, *u, *b);

  // Each case holds a name, the computed hex and the published digits. The values build on each
  // other, so the first failing name points to the step that went wrong.
  const std::vector<std::pair<const char*, std::pair<std::string, const char*>>> cases = {
      {"k", {toHex(*multiplier(group)), "7556AA04 5AEF2CDD 07ABAF0F 665C3E81 8913186F"}},
      {"x", {toHex(*x), "94B7555A ABE9127C C58CCF49 93DB6CF8 4D16C124"}},
      {"v",
       {toHex(*v),
        "7E273DE8 696FFC4F 4E337D05 B4B375BE B0DDE156 9E8FA00A 9886D812 9BADA1F1 822223CA 1A605B53"
        "0E379BA4 729FDC59 F105B478 7E5186F5 C671085A 1447B52A 48CF1970 B4FB6F84 00BBF4CE BFBB1681"
        "52E08AB5 EA53D15C 1AFF87B2 B9DA6E04 E058AD51 CC72BFC9 033B564E 26480D78 E955A5E2 9E7AB245"
        "DB2BE315 E2099AFB"}},
      {"A",
       {toHex(*A),
        "61D5E490 F6F1B795 47B0704C 436F523D D0E560F0 C64115BB 72557EC4 4352E890 3211C046 92272D8B"
        "2D1A5358 A2CF1B6E 0BFCF99F 921530EC 8E393561 79EAE45E 42BA92AE ACED8251 71E1E8B9 AF6D9C03"
        "E1327F44 BE087EF0 6530E69F 66615261 EEF54073 CA11CF58 58F0EDFD FE15EFEA B349EF5D 76988A36"
        "72FAC47B 0769447B"}},
      {"B",
       {toHex(*B),
        "BD0C6151 2C692C0C B6D041FA 01BB152D 4916A1E7 7AF46AE1 05393011 BAF38964 DC46A067 0DD125B9"
        "5A981652 236F99D9 B681CBF8 7837EC99 6C6DA044 53728610 D0C6DDB5 8B318885 D7D82C7F 8DEB75CE"
        "7BD4FBAA 37089E6F 9C6059F3 88838E7A 00030B33 1EB76840 910440B1 B27AAEAE EB4012B7 D7665238"
        "A8E3FB00 4B117B58"}},
      {"u", {toHex(*u), "CE38B959 3487DA98 554ED47D 70A7AE5F 462EF019"}},
      {"S (client)",
       {toHex(*clientS),
        "B0DC82BA BCF30674 AE450C02 87745E79 90A3381F 63B387AA F271A10D 233861E3 59B48220"
        "F7C4693C 9AE12B0A 6F67809F 0876E2D0 13800D6C 41BB59B6 D5979B5C 00A172B4 A2A5903A"
        "0BDCAF8A 709585EB 2AFAFA8F 3499B200 210DCC1F 10EB3394 3CD67FC8 8A2F39A4 BE5BEC4E"
        "C0A3212D C346D7E4 74B29EDE 8A469FFE CA686E5A"}},
  };
  for (const auto& [name, values] : cases) EXPECT_EQ(values.first, plain(values.second)) << name;
  // The server's premaster is compared with the client's, which the table has already checked
  // against the published one.
  EXPECT_EQ(toHex(*serverS), toHex(*clientS));
}

TEST(SrpTest, ProofDependsOnThePassword) {
  const Group group = Group::standard();
  const Bytes salt = bytesOf("salt");
  const Bignum v = testing::SrpServerSide::verifier(group, salt, "user-1", "Right1234");
  // New secrets on each run keep the result from depending on particular numbers.
  const Bignum a = randomSecret();
  const Bignum b = randomSecret();
  const Bignum A = clientPublic(group, *a);
  const Bignum B = testing::SrpServerSide::serverPublic(group, *v, *b);
  const Bignum u = scrambler(group, *A, *B);
  const Bignum serverS = testing::SrpServerSide::premaster(group, *A, *v, *u, *b);
  // The expected proof is built from the server's premaster, so a client proof matches only if the
  // client reached the same secret.
  const Bytes expected = sessionProof(group, "user-1", salt, *A, *B, *serverS);
  // Only the password varies: the private key and the premaster are computed again, while A, B and
  // the scrambler stay those of the one exchange.
  const auto proofWith = [&](std::string_view password) {
    const Bignum x = privateKey(group, salt, "user-1", password);
    return sessionProof(group, "user-1", salt, *A, *B, *clientPremaster(group, *B, *x, *a, *u));
  };
  EXPECT_EQ(proofWith("Right1234"), expected);
  EXPECT_NE(proofWith("Wrong1234"), expected);
}

TEST(SrpTest, ServerValueOfZeroModuloNIsRefused) {
  const Group group = Group::standard();
  const Bignum a = randomSecret();
  const Bignum x = privateKey(group, bytesOf("s"), "u", "p");
  // A scrambler of 1 is accepted, so the first two refusals must come from the server's value.
  const Bignum u = fromHex("1");
  EXPECT_THROW(clientPremaster(group, *fromHex("0"), *x, *a, *u), engine::ArgumentError);
  // The modulus is not zero itself but is zero after reduction, which shows that the check comes
  // after the reduction.
  EXPECT_THROW(clientPremaster(group, *group.modulus, *x, *a, *u), engine::ArgumentError);
  // Here the server's value 5 is acceptable and the zero scrambler is what gets refused.
  EXPECT_THROW(clientPremaster(group, *fromHex("5"), *x, *a, *fromHex("0")), engine::ArgumentError);
}

}  // namespace
}  // namespace kestrova::app::srp
