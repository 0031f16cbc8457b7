/*
 * Answers a client's account requests from memory, driven by the Qt event loop of the test.
 * serve() collects a request from the socket and records it, dispatch() picks the handler, and the
 * handler's Answer is written back after `delay`. Signing in takes two requests: the first stores
 * an Exchange under a secret block, the second uses it up to check the proof and issue tokens.
 * Refreshing and changing a password then work from the tokens remembered in the maps.
 */
#pragma once

// A stand-in for the identity service in tests: HTTP/1.1 on 127.0.0.1, one JSON operation per
// POST named by the "X-Amz-Target" header. It keeps users as salts and verifiers and runs the
// server's side of the password exchange itself, so a client's proof is really checked.

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

#include <chrono>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/services/account/srp.h"
#include "engine/base/date_time.h"
#include "engine/base/json.h"

namespace kestrova::app::testing {

// The server's side of the exchange, written apart from the client's.
struct SrpServerSide {
  // Raises the generator to the private key derived from salt, identity and password. The same
  // three inputs give the same verifier, which is how passwordOpens() tests a password without one
  // being stored.
  static srp::Bignum verifier(const srp::Group& group, const srp::Bytes& salt, const std::string& identity,
                              const std::string& password) {
    return group.power(*group.generator, *srp::privateKey(group, salt, identity, password));
  }
  // B = (k * v + g^b) mod N.
  static srp::Bignum serverPublic(const srp::Group& group, const BIGNUM& verifier, const BIGNUM& serverSecret) {
    // Scratch space for the OpenSSL calls. It is a raw pointer, unlike the Bignum values, so it
    // needs the BN_CTX_free below; a new early return would have to free it too.
    BN_CTX* context = BN_CTX_new();
    srp::Bignum kv(BN_new());
    BN_mod_mul(kv.get(), srp::multiplier(group).get(), &verifier, group.modulus.get(), context);
    srp::Bignum result(BN_new());
    BN_mod_add(result.get(), kv.get(), group.power(*group.generator, serverSecret).get(), group.modulus.get(), context);
    BN_CTX_free(context);
    return result;
  }
  // S = (A * v^u) ^ b mod N.
  static srp::Bignum premaster(const srp::Group& group, const BIGNUM& clientPublic, const BIGNUM& verifier,
                               const BIGNUM& scrambler, const BIGNUM& serverSecret) {
    BN_CTX* context = BN_CTX_new();
    srp::Bignum base(BN_new());
    // With A = g^a and v = g^x the base is g^(a + u * x), and raising it to b gives g^(b * (a + u
    // * x)). A client reaches the same value from B with its own a and x, so the two sides agree
    // only if the password matches.
    BN_mod_mul(base.get(), &clientPublic, group.power(verifier, scrambler).get(), group.modulus.get(), context);
    BN_CTX_free(context);
    return group.power(*base, serverSecret);
  }
};

// The segments of a JWT use the URL alphabet without padding: the text "a" gives "YQ", not "YQ==".
inline std::string base64Url(const std::string& text) {
  return QByteArray::fromStdString(text)
      .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)
      .toStdString();
}

// A JWT-shaped token (the signature is not checked by anyone) with the claims given.
inline std::string makeToken(const engine::Json& claims) {
  return base64Url(R"({"alg":"none","typ":"JWT"})") + "." + base64Url(claims.dump()) + ".c2lnbmF0dXJl";
}

// Whole seconds, the fraction dropped by the integer division, as the "iat" and "exp" claims of
// the tokens use them.
inline int64_t nowSeconds() {
  return engine::DateTime::now().microsecondsSinceEpoch() / engine::DateTime::microsecondsPerSecond;
}

// Tests steer it through the public members and read `requests` afterwards. Nothing is locked, so
// they have to do so on the thread whose event loop serves the sockets. A new instance has no
// users and no tokens.
class FakeIdentityService {
 public:
  static constexpr const char* signUpCode = "123456";
  static constexpr const char* resetCode = "654321";

  struct User {
    std::string identity;  // USER_ID_FOR_SRP
    srp::Bytes salt;
    std::string verifierHex;
    bool confirmed = true;
  };

  FakeIdentityService() {
    // Port 0 lets the system choose a free port, so several instances can run side by side;
    // endpoint() reads the chosen one back.
    server_.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0);
    QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] {
      while (QTcpSocket* socket = server_.nextPendingConnection()) serve(socket);
    });
  }

  QUrl endpoint() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(server_.serverPort())); }

  // For an email already stored this replaces the whole user, with a new salt and verifier;
  // password reset and change rely on that. Unless told otherwise the user is confirmed.
  void addUser(const std::string& email, const std::string& password, bool confirmed = true) {
    User user;
    user.identity = "user-" + std::to_string(users_.size() + 1);
    user.salt = srp::toBytes(*srp::randomSecret());
    user.verifierHex = srp::toHex(*SrpServerSide::verifier(group_, user.salt, user.identity, password));
    user.confirmed = confirmed;
    users_[email] = user;
  }
  bool hasUser(const std::string& email) const { return users_.count(email) > 0; }
  // The email must belong to a user: at() throws std::out_of_range for an unknown one.
  // passwordOpens() has the same precondition.
  bool isConfirmed(const std::string& email) const { return users_.at(email).confirmed; }
  // Whether `password` opens the account now.
  bool passwordOpens(const std::string& email, const std::string& password) const {
    const User& user = users_.at(email);
    return srp::toHex(*SrpServerSide::verifier(group_, user.salt, user.identity, password)) == user.verifierHex;
  }
  // A later refresh fails with NotAuthorizedException, while access tokens already issued still
  // work for ChangePassword.
  void revokeRefreshTokens() { refreshTokens_.clear(); }

  // Every operation received, in order, with its request body.
  std::vector<std::pair<std::string, engine::Json>> requests;
  // The next request of an operation fails with this error code.
  std::map<std::string, std::string> failNext;
  // Requests of these operations lose their connection without an answer.
  std::set<std::string> dropOperations;
  // Holds back only the writing of the answer: the operation has already taken effect when the
  // wait starts. Dropped requests do not wait.
  std::chrono::milliseconds delay{0};
  // Lifetime of issued identity and access tokens, in seconds; negative issues expired ones.
  int64_t tokenLifetime = 3600;

  // Includes requests that were dropped or given an injected failure, since serve() records them
  // before either is decided.
  int count(const std::string& operation) const {
    int n = 0;
    for (const auto& request : requests) n += request.first == operation ? 1 : 0;
    return n;
  }

 private:
  // The defaults are a success with an empty object, so a handler with nothing to report returns
  // {}.
  struct Answer {
    int status = 200;
    engine::Json body = engine::Json::object();
  };

  static Answer failure(const std::string& code, const std::string& message) {
    return {400, {{"__type", code}, {"message", message}}};
  }

  void serve(QTcpSocket* socket) {
    // TCP may deliver a request in pieces, so the bytes gather here across readyRead signals. The
    // buffer belongs to this connection and lives as long as the handler holding it.
    auto buffer = std::make_shared<QByteArray>();
    QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
      buffer->append(socket->readAll());
      const qsizetype headerEnd = buffer->indexOf("\r\n\r\n");
      if (headerEnd < 0) return;
      QByteArray target;
      qsizetype length = 0;
      for (const QByteArray& line : buffer->left(headerEnd).split('\n')) {
        const QByteArray trimmed = line.trimmed();
        const qsizetype colon = trimmed.indexOf(':');
        if (colon < 0) continue;
        // Header names are case-insensitive in HTTP, so they are compared in lower case; the value
        // keeps its case because the operation name is taken from it.
        const QByteArray name = trimmed.left(colon).trimmed().toLower();
        const QByteArray value = trimmed.mid(colon + 1).trimmed();
        if (name == "x-amz-target") target = value;
        if (name == "content-length") length = value.toLongLong();
      }
      // The 4 is the length of the "\r\n\r\n" that ends the header. Until the whole body is there,
      // nothing is cleared and the next readyRead parses the header again.
      if (buffer->size() < headerEnd + 4 + length) return;
      // Keeps what follows the first dot: "Service.SignUp" gives "SignUp". Without a dot, indexOf
      // gives -1 and the whole value is kept.
      const std::string operation = target.mid(target.indexOf('.') + 1).toStdString();
      // Parsing without exceptions: a malformed body gives a discarded value, which is no object,
      // and dispatch() answers it with SerializationException.
      const engine::Json body = engine::Json::parse(buffer->mid(headerEnd + 4, length).toStdString(), nullptr, false);
      buffer->clear();
      requests.emplace_back(operation, body);
      if (dropOperations.count(operation) > 0) {
        // Closes the connection at once. The operation never reaches dispatch(), so users and
        // tokens stay as they were.
        socket->abort();
        return;
      }
      const Answer answer = dispatch(operation, body);
      // The socket is the timer's context, so if the client disconnects during the wait and the
      // socket is deleted, the answer is not written. `answer` is captured by copy because the
      // local is gone by then.
      QTimer::singleShot(delay, socket, [socket, answer] {
        const QByteArray payload = QByteArray::fromStdString(answer.body.dump());
        // The connection stays open after the answer, so the client needs Content-Length to tell
        // where the body ends.
        const QByteArray head =
            "HTTP/1.1 " + QByteArray::number(answer.status) + (answer.status == 200 ? " OK" : " Bad Request") +
            "\r\nContent-Type: application/x-amz-json-1.1\r\nContent-Length: " + QByteArray::number(payload.size()) +
            "\r\n\r\n";
        socket->write(head + payload);
      });
    });
  }

  Answer dispatch(const std::string& operation, const engine::Json& body) {
    // Comes before the handlers, so a failed operation changes nothing. The entry is used up, and
    // the next request of that operation is handled normally.
    if (const auto injected = failNext.find(operation); injected != failNext.end()) {
      // Copied before the erase, which destroys the string in the map.
      const std::string code = injected->second;
      failNext.erase(injected);
      return failure(code, "Injected failure");
    }
    if (!body.is_object()) return failure("SerializationException", "Not JSON");
    if (operation == "SignUp") return signUp(body);
    if (operation == "ConfirmSignUp") return confirm(body);
    if (operation == "InitiateAuth") return initiate(body);
    if (operation == "RespondToAuthChallenge") return respond(body);
    if (operation == "ForgotPassword") return forgot(body);
    if (operation == "ConfirmForgotPassword") return confirmForgot(body);
    if (operation == "ChangePassword") return changePassword(body);
    return failure("UnknownOperationException", operation);
  }

  // A missing key and a value that is no string both read as empty, so the handlers need no
  // separate check for them.
  static std::string field(const engine::Json& object, const char* key) {
    const auto found = object.find(key);
    return found != object.end() && found->is_string() ? found->get<std::string>() : std::string();
  }

  Answer signUp(const engine::Json& body) {
    const std::string email = field(body, "Username");
    if (users_.count(email) > 0) return failure("UsernameExistsException", "User already exists");
    // The key has to be tested first, because [] on a const object requires it to exist. The
    // attributes must be exactly one entry, the email, equal to the user name.
    if (!body.contains("UserAttributes") ||
        body["UserAttributes"] != engine::Json::array({{{"Name", "email"}, {"Value", email}}})) {
      return failure("InvalidParameterException", "The email attribute is missing");
    }
    // Unconfirmed: initiate() refuses the sign-in until ConfirmSignUp arrives with signUpCode.
    addUser(email, field(body, "Password"), false);
    return {200, {{"UserConfirmed", false}, {"UserSub", users_[email].identity}}};
  }

  Answer confirm(const engine::Json& body) {
    const auto user = users_.find(field(body, "Username"));
    if (user == users_.end()) return failure("UserNotFoundException", "User does not exist.");
    // The code is fixed and not used up, so confirming the same user again succeeds too.
    if (field(body, "ConfirmationCode") != signUpCode) return failure("CodeMismatchException", "Invalid code");
    user->second.confirmed = true;
    return {};
  }

  Answer initiate(const engine::Json& body) {
    if (!body.contains("AuthParameters") || !body["AuthParameters"].is_object()) {
      return failure("InvalidParameterException", "No parameters");
    }
    const engine::Json& parameters = body["AuthParameters"];
    // Any other flow is handled as the start of a password sign-in.
    if (field(body, "AuthFlow") == "REFRESH_TOKEN_AUTH") {
      const auto holder = refreshTokens_.find(field(parameters, "REFRESH_TOKEN"));
      if (holder == refreshTokens_.end()) return failure("NotAuthorizedException", "Invalid Refresh Token");
      // No new refresh token is issued here; the one the client sent stays valid and has to be
      // kept.
      return {200, {{"AuthenticationResult", tokensFor(holder->second, false)}}};
    }
    const auto user = users_.find(field(parameters, "USERNAME"));
    if (user == users_.end()) return failure("UserNotFoundException", "User does not exist.");
    if (!user->second.confirmed) return failure("UserNotConfirmedException", "User is not confirmed.");
    const srp::Bignum clientPublic = srp::fromHex(field(parameters, "SRP_A"));
    srp::Bignum serverSecret = srp::randomSecret();
    const srp::Bignum verifier = srp::fromHex(user->second.verifierHex);
    const srp::Bignum serverPublic = SrpServerSide::serverPublic(group_, *verifier, *serverSecret);
    // The block is the key to the stored exchange, and the rising number keeps sign-ins that
    // overlap apart.
    const std::string block = "block-" + std::to_string(++issued_);
    exchanges_[block] = {user->first, srp::toHex(*clientPublic), srp::toHex(*serverSecret), srp::toHex(*serverPublic)};
    const QByteArray salt(reinterpret_cast<const char*>(user->second.salt.data()), user->second.salt.size());
    return {200,
            {{"ChallengeName", "PASSWORD_VERIFIER"},
             {"ChallengeParameters",
              {{"USER_ID_FOR_SRP", user->second.identity},
               {"SALT", salt.toBase64().toStdString()},
               {"SRP_B", srp::toHex(*serverPublic)},
               {"SECRET_BLOCK", block}}}}};
  }

  Answer respond(const engine::Json& body) {
    if (!body.contains("ChallengeResponses") || !body["ChallengeResponses"].is_object()) {
      return failure("InvalidParameterException", "No responses");
    }
    const engine::Json& responses = body["ChallengeResponses"];
    const auto exchange = exchanges_.find(field(responses, "PASSWORD_CLAIM_SECRET_BLOCK"));
    if (exchange == exchanges_.end()) return failure("NotAuthorizedException", "Incorrect username or password.");
    // Copied, then erased before the proof is checked: a block works once, even when the proof is
    // wrong, and a new attempt has to start with InitiateAuth.
    const Exchange started = exchange->second;
    exchanges_.erase(exchange);
    const User& user = users_.at(started.email);
    const srp::Bignum clientPublic = srp::fromHex(started.clientPublicHex);
    const srp::Bignum serverPublic = srp::fromHex(started.serverPublicHex);
    const srp::Bignum scrambler = srp::scrambler(group_, *clientPublic, *serverPublic);
    const srp::Bignum premaster = SrpServerSide::premaster(group_, *clientPublic, *srp::fromHex(user.verifierHex),
                                                           *scrambler, *srp::fromHex(started.serverSecretHex));
    const srp::Bytes expected =
        srp::sessionProof(group_, user.identity, user.salt, *clientPublic, *serverPublic, *premaster);
    const QByteArray claimed =
        QByteArray::fromBase64(QByteArray::fromStdString(field(responses, "PASSWORD_CLAIM_SIGNATURE")));
    // The name expected here is the identity sent as USER_ID_FOR_SRP, not the email. A wrong name,
    // a wrong proof and an unknown block give the same error.
    if (field(responses, "USERNAME") != user.identity ||
        claimed != QByteArray(reinterpret_cast<const char*>(expected.data()), expected.size())) {
      return failure("NotAuthorizedException", "Incorrect username or password.");
    }
    return {200, {{"AuthenticationResult", tokensFor(started.email, true)}}};
  }

  // Only checks that the user exists. Nothing is sent or remembered, so ConfirmForgotPassword
  // accepts resetCode without this step before it.
  Answer forgot(const engine::Json& body) {
    if (users_.count(field(body, "Username")) == 0) return failure("UserNotFoundException", "User does not exist.");
    return {200, {{"CodeDeliveryDetails", {{"DeliveryMedium", "EMAIL"}}}}};
  }

  Answer confirmForgot(const engine::Json& body) {
    const auto user = users_.find(field(body, "Username"));
    if (user == users_.end()) return failure("UserNotFoundException", "User does not exist.");
    if (field(body, "ConfirmationCode") != resetCode) return failure("CodeMismatchException", "Invalid code");
    // The default of addUser() applies, so a reset also confirms an account that was not confirmed
    // yet.
    addUser(user->first, field(body, "Password"));
    return {};
  }

  Answer changePassword(const engine::Json& body) {
    const auto holder = accessTokens_.find(field(body, "AccessToken"));
    if (holder == accessTokens_.end()) return failure("NotAuthorizedException", "Invalid Access Token");
    // The current password is tested before the proposed one, so if both are bad the answer is
    // NotAuthorizedException.
    if (!passwordOpens(holder->second, field(body, "PreviousPassword"))) {
      return failure("NotAuthorizedException", "Incorrect username or password.");
    }
    const std::string proposed = field(body, "ProposedPassword");
    if (proposed.size() < 8) return failure("InvalidPasswordException", "Password does not conform to policy");
    addUser(holder->second, proposed);
    return {};
  }

  engine::Json tokensFor(const std::string& email, bool withRefresh) {
    const int64_t now = nowSeconds();
    // Goes into both tokens as "jti", so tokens issued to one user within the same second still
    // differ, and a refresh gives a new string.
    const int64_t number = ++issued_;
    const std::string idToken = makeToken({{"sub", users_.at(email).identity},
                                           {"email", email},
                                           {"token_use", "id"},
                                           {"iat", now},
                                           {"exp", now + tokenLifetime},
                                           {"jti", number}});
    const std::string accessToken = makeToken({{"sub", users_.at(email).identity},
                                               {"token_use", "access"},
                                               {"iat", now},
                                               {"exp", now + tokenLifetime},
                                               {"jti", number}});
    // Remembered so that changePassword() can find the user by the token text alone; it does not
    // read the claims.
    accessTokens_[accessToken] = email;
    engine::Json result = {{"IdToken", idToken}, {"AccessToken", accessToken}, {"ExpiresIn", tokenLifetime}};
    if (withRefresh) {
      const std::string refreshToken = "refresh-" + std::to_string(number);
      refreshTokens_[refreshToken] = email;
      result["RefreshToken"] = refreshToken;
    }
    return result;
  }

  // What the server must keep between the two requests of a sign-in: both public values and its
  // own secret, from which respond() recomputes the premaster and the expected proof.
  struct Exchange {
    std::string email;
    std::string clientPublicHex;
    std::string serverSecretHex;
    std::string serverPublicHex;
  };

  srp::Group group_ = srp::Group::standard();
  QTcpServer server_;
  // Users are keyed by email, exchanges by secret block, and both token maps lead from the token
  // text to the user's email.
  std::map<std::string, User> users_;
  std::map<std::string, Exchange> exchanges_;
  std::map<std::string, std::string> refreshTokens_;
  std::map<std::string, std::string> accessTokens_;
  // Shared by secret blocks and tokens and raised before use, so the first number is 1. After one
  // sign-in the block has number 1 and its tokens number 2.
  int64_t issued_ = 0;
};

}  // namespace kestrova::app::testing
